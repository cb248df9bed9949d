// The counter object (type 7). Its display and value actions come with its own kind; here it holds
// its value and its limits, the data kept for a global counter between frames, and its colour.
#pragma once

#include <memory>

#include "CObject.h"
#include "CValue.h"

class CCounter : public CObject {
public:
    std::unique_ptr<CValue> rsValue = std::make_unique<CValue>();
    int32_t rsMini = 0, rsMaxi = 0;
    double rsMiniDouble = 0, rsMaxiDouble = 0;
    int32_t rsColor1 = 0;  // 0x00RRGGBB

    int32_t getFontColor() const { return rsColor1; }
    // Stores the colour and pushes the change to the display.
    void setFontColor(int32_t color) {
        rsColor1 = color;
        redraw();
    }
};
