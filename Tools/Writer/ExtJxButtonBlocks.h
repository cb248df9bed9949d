// The data block of the button object with switch and bitmap kinds ("jxbutton"), in both encodings:
// 16-bit width, height, kind and count, 32-bit flags, a 32-bit font record (60 bytes, 92 in a
// unicode file), the title and background colours, three image handles, two unused fields, the
// image and text alignment and the title, ending with a 0 in the file's encoding. The kind that
// shows nothing (2) ends after the image handles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DataWriter.h"
#include "ExtWidgetsBlocks.h"

namespace gvdwriter {

struct JxButtonBlock {
    static constexpr int16_t NOTHING = 2;

    int16_t width = 100, height = 30;
    int16_t kind = 0;  // 0 push button, 1 switch, 2 nothing, 3 images sized to them, 4 images with a title
    int16_t count = 0;
    int32_t flags = 0;  // 0x1 hidden at start
    WidgetFont font;
    uint32_t foreColour = 0x000000, backColour = 0xFFFFFF;  // 0x00RRGGBB
    std::array<int16_t, 3> images{-1, -1, -1};              // normal, pressed, selected
    int16_t alignImageText = 0;
    std::u16string text;

    std::vector<uint8_t> bytes(bool unicode) const {
        DataWriter w(unicode);
        w.i16(width).i16(height).i16(kind).i16(count).i32(flags);
        font.write(w);
        w.color(foreColour).color(backColour);
        for (int16_t image : images) w.i16(image);
        if (kind == NOTHING) return w.bytes;
        w.i16(0).i32(0).i16(alignImageText).string(text);
        return w.bytes;
    }
};

}  // namespace gvdwriter
