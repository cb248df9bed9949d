// Data block of the drawn boxes ("JxBoxA", "JxBoxB"), in both encodings: an 8-bit file has the
// 50-byte font record and 2 bytes of padding before the text size (at 128), a unicode file the
// 92-byte record and none (the size at 208). The text size counts bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

struct BoxBlock {
    int16_t width = 0, height = 0;
    uint32_t flags = 0;
    // Stored colour words: bit 31 marks 0x00RRGGBB, otherwise a system colour index; 0xFFFF none.
    uint32_t fillColor = 0xFFFF, borderColor1 = 0xFFFF, borderColor2 = 0xFFFF, textColor = 0x80000000;
    int16_t image = -1;
    int16_t free = 0;
    int16_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int fontHeight = 12, fontWeight = 400;
    bool fontItalic = false, fontUnderline = false;
    std::u16string fontFace = u"Arial";
    std::u16string text;
    // The text size written in place of the text's own (for damaged blocks).
    std::optional<int32_t> textSizeOverride;
    uint32_t version = 1;
    uint32_t hyperlinkColor = 0xFFFF;
};

inline void writeBoxBlock(DataWriter& w, const BoxBlock& b) {
    w.i16(b.width).i16(b.height);
    w.i32(b.flags).i32(b.fillColor).i32(b.borderColor1).i32(b.borderColor2);
    w.i16(b.image).i16(b.free).i32(b.textColor);
    w.i16(b.marginLeft).i16(b.marginTop).i16(b.marginRight).i16(b.marginBottom);
    if (w.unicode)
        w.logFont(b.fontHeight, b.fontWeight, b.fontItalic ? 1 : 0, b.fontUnderline ? 1 : 0, 0, b.fontFace);
    else
        w.logFont16(b.fontHeight, b.fontWeight, b.fontItalic ? 1 : 0, b.fontUnderline ? 1 : 0, 0, b.fontFace);
    w.zeros(w.unicode ? 80 : 40);
    while (w.size() % 8 != 0) w.u8(0);
    DataWriter text(w.unicode);
    if (!b.text.empty()) text.string(b.text);
    w.i32(b.textSizeOverride ? *b.textSizeOverride : static_cast<int64_t>(text.size()));
    w.raw(text.bytes);
    w.i32(b.version).i32(b.hyperlinkColor);
}

inline std::vector<uint8_t> boxBlock(const BoxBlock& b, bool unicode) {
    DataWriter w(unicode);
    writeBoxBlock(w, b);
    return w.bytes;
}

}  // namespace gvdwriter
