// What the score and lives objects share: the player they show, the value and the colour.
// Their behaviour comes with their own kinds; here they are objects of the table with the parts their
// definition's flags choose.
#pragma once

#include <cstdint>
#include <memory>

#include "CObject.h"
#include "CValue.h"

class CPlayerValueObject : public CObject {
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
