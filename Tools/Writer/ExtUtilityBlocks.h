// Data blocks of the utility extension kinds, for tests, fuzz seeds and the packer: the active
// backdrop (size, flags, image handles), the INI object (flags, file name) and the high-score
// table (entries, font, colour, size, flags, file name).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

struct ActiveBackdropBlock {
    int32_t width = 0, height = 0;
    int32_t flags = 0x1;  // 0x1 visible
    std::vector<int16_t> images;
    std::optional<int16_t> count;  // the stored count when it must differ from the handles
    std::vector<uint8_t> bytes() const {
        DataWriter w;
        w.i32(width).i32(height).i16(count ? *count : static_cast<int>(images.size())).i32(flags);
        for (int16_t h : images) w.i16(h);
        return w.bytes;
    }
};

// The INI object's block: its flags and the file name, ended by a 0, in the data file's encoding.
inline std::vector<uint8_t> jxiniBlock(int16_t flags, std::u16string_view fileName, bool unicode) {
    DataWriter w(unicode);
    w.i16(flags).string(fileName);
    return w.bytes;
}

struct HiScoreBlock {
    static constexpr size_t ENTRIES = 20, NAME_FIELD = 41, FILE_FIELD = 260;
    int16_t nbScores = 10;
    int16_t nameSize = 16;
    int16_t flags = 0;  // 0x1 hidden, 0x2 names first, 0x4 check the players at start, 0x8 names only
    int fontHeight = 12, fontWeight = 400, fontItalic = 0;
    std::u16string fontFace = u"Arial";
    uint32_t colour = 0xFFFFFF;  // 0x00RRGGBB
    std::array<std::u16string, ENTRIES> names;
    std::array<int32_t, ENTRIES> scores{};
    int16_t width = 200, height = 200;
    std::u16string fileName;
    // The font record is the 32-bit one in a unicode data file, the 16-bit one otherwise.
    std::vector<uint8_t> bytes(bool unicode) const {
        DataWriter w(unicode);
        w.i16(nbScores).i16(nameSize).i16(flags);
        if (unicode)
            w.logFont(fontHeight, fontWeight, fontItalic, 0, 0, fontFace);
        else
            w.logFont16(fontHeight, fontWeight, fontItalic, 0, 0, fontFace);
        w.color(colour).zeros(40);
        for (const std::u16string& n : names) w.fixedString(n, NAME_FIELD);
        for (int32_t s : scores) w.i32(s);
        w.i16(width).i16(height).fixedString(fileName, FILE_FIELD);
        return w.bytes;
    }
};

}  // namespace gvdwriter
