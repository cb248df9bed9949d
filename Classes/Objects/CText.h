// The text object (type 3). Its drawing and paragraphs come with its own kind; here it holds the text
// it shows and its paragraph number, the data kept for a global text between frames, and its colour.
#pragma once

#include <string>

#include "CObject.h"

class CText : public CObject {
public:
    std::u16string rsTextBuffer;
    int32_t rsMini = 0;
    int32_t rsTextColor = 0;  // 0x00RRGGBB

    int32_t getFontColor() const { return rsTextColor; }
    // Stores the colour and pushes the change to the display.
    void setFontColor(int32_t color) {
        rsTextColor = color;
        redraw();
    }
};
