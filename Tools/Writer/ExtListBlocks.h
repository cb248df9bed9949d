// Data blocks of the list object ("jxlist") and the picture object ("jxpica"), and the picture
// files the picture object loads (PNG and JPEG, encoded in memory for tests and the packer).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

// ---- List ("jxlist").
struct ListBlock {
    int16_t width = 120, height = 100;
    int fontHeight = 12, fontWeight = 400;
    std::u16string fontFace = u"Arial";
    uint32_t textColour = 0x000000, backColour = 0xFFFFFF;
    int32_t flags = 0;  // 0x04 kept sorted, 0x10 hidden at start
    bool oneBased = false;
    std::vector<std::u16string> lines;
    // The line count as written; the number of lines when not set (a test may write another).
    std::optional<int> count;
};
// i16 width, i16 height, the font record (the 92-byte form when the writer's strings are UTF-16,
// else the 50-byte 16-bit form), colour, 40 characters, 64 bytes, colour, i32 flags, i16 line count,
// i32 index base (1 for one-based), 12 bytes, then the lines, each ended by a 0.
inline void writeListBlock(DataWriter& w, const ListBlock& b) {
    w.i16(b.width).i16(b.height);
    if (w.unicode)
        w.logFont(b.fontHeight, b.fontWeight, 0, 0, 0, b.fontFace);
    else
        w.logFont16(b.fontHeight, b.fontWeight, 0, 0, 0, b.fontFace);
    w.color(b.textColour).fixedString(u"", 40).zeros(64).color(b.backColour).i32(b.flags);
    w.i16(b.count ? *b.count : static_cast<int>(b.lines.size())).i32(b.oneBased ? 1 : 0).zeros(12);
    for (const std::u16string& line : b.lines) w.string(line);
}
inline std::vector<uint8_t> listBlock(const ListBlock& b, bool unicode) {
    DataWriter w(unicode);
    writeListBlock(w, b);
    return w.bytes;
}

// ---- Picture ("jxpica").
struct PictureBlock {
    int32_t width = 64, height = 64;
    int32_t flags = 0;  // 0x1 fit, 0x80 smooth, 0x100 wrap off, 0x10000 angle follows the direction
    std::u16string name;
};
// i32 width, i32 height, i32 flags, 4 bytes, the name in a field of 260 characters.
inline void writePictureBlock(DataWriter& w, const PictureBlock& b) {
    w.i32(b.width).i32(b.height).i32(b.flags).zeros(4).fixedString(b.name, 260);
}
inline std::vector<uint8_t> pictureBlock(const PictureBlock& b, bool unicode) {
    DataWriter w(unicode);
    writePictureBlock(w, b);
    return w.bytes;
}

// Pixels 0xAARRGGBB of a picture file, rows top to bottom.
struct PictureFile {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
// A picture of the size whose pixel (x, y) is colour(x, y).
template <typename F>
PictureFile pictureOf(int width, int height, F colour) {
    PictureFile p{width, height, {}};
    p.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) p.pixels.push_back(colour(x, y));
    return p;
}
// The picture as a PNG file (alpha kept) and as a JPEG file of the quality (alpha dropped); empty
// when it cannot be encoded.
std::vector<uint8_t> pngFile(const PictureFile& picture);
std::vector<uint8_t> jpegFile(const PictureFile& picture, int quality = 95);

}  // namespace gvdwriter
