// Data blocks of the widget family's native controls, in both encodings: the button (with its
// flags field from definition version 1 on), the single-line and the multi-line edit boxes. Fonts
// are 32-bit font records (60 bytes, 92 in a unicode file); strings end with a 0 in the file's
// encoding. The single-line box has 40 unused characters after its font, the multi-line box 40
// unused bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

struct WidgetFont {
    int height = 12, weight = 400, italic = 0;
    std::u16string face = u"Arial";
    void write(DataWriter& w) const { w.logFont(height, weight, italic, 0, 0, face); }
};

struct NativeButtonBlock {
    int32_t width = 100, height = 30;
    int16_t type = 0;              // 0 rounded rectangle, 1 detail disclosure, 2 info light, 3 info dark, 4 contact add
    int16_t flags = 0;             // written only when version > 0
    int32_t version = 1;           // the definition's version
    uint32_t textColor = 0x000000;  // 0x00RRGGBB
    int16_t vAlign = 0, hAlign = 0;  // 0 centre, 1 top / left, 2 bottom / right, 3 fill
    std::array<int16_t, 4> images{-1, -1, -1, -1};  // normal, highlighted, selected, disabled
    WidgetFont font;
    std::u16string text;

    std::vector<uint8_t> bytes(bool unicode) const {
        DataWriter w(unicode);
        w.i32(width).i32(height).i16(type);
        if (version > 0) w.i16(flags);
        w.color(textColor).i16(vAlign).i16(hAlign);
        for (int16_t image : images) w.i16(image);
        font.write(w);
        w.string(text);
        return w.bytes;
    }
};

// What both edit boxes have.
struct NativeEditCommon {
    int32_t width = 160, height = 30;
    uint32_t backColor = 0xFFFFFF, textColor = 0x000000;
    int16_t keyboard = 0, returnKey = 0, align = 0;
    int16_t flags = 0x02;  // visible
    int32_t gotoX = -1, gotoY = -1;
    int16_t gotoSpeed = 50;
    WidgetFont font;
    std::u16string text;
};

struct NativeSingleEditBlock : NativeEditCommon {
    int16_t border = 3, correction = 0, clear = 0;
    std::u16string placeholder;

    std::vector<uint8_t> bytes(bool unicode) const {
        DataWriter w(unicode);
        w.i32(width).i32(height).i16(border).color(backColor).color(textColor);
        w.i16(keyboard).i16(correction).i16(clear).i16(returnKey).i16(align).i16(flags);
        w.i32(gotoX).i32(gotoY).i16(gotoSpeed);
        font.write(w);
        w.zeros(unicode ? 80 : 40);
        w.string(text).string(placeholder);
        return w.bytes;
    }
};

struct NativeMultipleEditBlock : NativeEditCommon {
    NativeMultipleEditBlock() { flags = 0x02 | 0x08; }  // visible, editable

    std::vector<uint8_t> bytes(bool unicode) const {
        DataWriter w(unicode);
        w.i32(width).i32(height).color(backColor).color(textColor);
        w.i16(keyboard).i16(returnKey).i16(align).i16(flags);
        w.i32(gotoX).i32(gotoY).i16(gotoSpeed);
        font.write(w);
        w.zeros(40);
        w.string(text);
        return w.bytes;
    }
};

}  // namespace gvdwriter
