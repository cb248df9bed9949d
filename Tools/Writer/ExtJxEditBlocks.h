// The data block of the text box with text files ("jxedit"): width and height (16 bits), the font,
// 64 unused bytes, the text and background colours, 40 unused characters and the option bits. A
// unicode file holds a 32-bit font record (92 bytes) and 80 unused bytes; an 8-bit file a 16-bit
// font record (50 bytes) and 40 unused bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

struct JxEditBlock {
    int16_t width = 160, height = 30;
    int fontHeight = 12, weight = 400, italic = 0;  // the font
    std::u16string face = u"Arial";
    uint32_t textColor = 0x000000, backColor = 0xFFFFFF;  // 0x00RRGGBB
    int32_t flags = 0;

    std::vector<uint8_t> bytes(bool unicode) const {
        DataWriter w(unicode);
        w.i16(width).i16(height);
        if (unicode)
            w.logFont(fontHeight, weight, italic, 0, 0, face);
        else
            w.logFont16(fontHeight, weight, italic, 0, 0, face);
        w.zeros(64);
        w.color(textColor).color(backColor);
        w.zeros(unicode ? 80 : 40);
        w.i32(flags);
        return w.bytes;
    }
};

}  // namespace gvdwriter
