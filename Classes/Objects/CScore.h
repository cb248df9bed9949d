// The score object (type 5): a player's score.
// Its behaviour comes with its own kind; here it is an object of the table with the parts its
// definition's flags choose, the player it shows, the value and the colour.
#pragma once

#include <cstdint>
#include <memory>

#include "CObject.h"
#include "CValue.h"

class CScore : public CObject {
public:
    int16_t rsPlayer = 0;  // 1 to 4
    std::unique_ptr<CValue> rsValue = std::make_unique<CValue>();
    int32_t rsColor1 = 0;  // 0x00RRGGBB

    int32_t getFontColor() const { return rsColor1; }
    // Stores the colour and pushes the change to the display.
    void setFontColor(int32_t color) {
        rsColor1 = color;
        redraw();
    }
};
