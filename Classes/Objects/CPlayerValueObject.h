// What the score and lives objects share: the player they follow (its score or lives, as the
// application keeps them for players 1 to 4), the value shown, the box, the font and colour of the
// text display and its text surface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CFontInfo.h"
#include "CObject.h"
#include "CTextSurface.h"
#include "CValue.h"

class CDefCounters;
class CFont;

class CPlayerValueObject : public CObject {
public:
    int16_t rsPlayer = 0;  // 1 to 4
    std::unique_ptr<CValue> rsValue = std::make_unique<CValue>();
    int32_t rsBoxCx = 1, rsBoxCy = 1;
    int16_t rsFont = -1;   // set at run time; -1: the display's font
    int32_t rsColor1 = 0;  // 0x00RRGGBB
    int32_t displayFlags = 0;
    std::unique_ptr<CTextSurface> textSurface;

    void initObject(CObjectCommon* oc, CCreateObjectInfo* cob) override;
    // Follows the player's value within the tick it changes.
    void handle() override;
    void modif() override;
    void display() override;
    CFontInfo* getFont() override;
    void setFont(const CFontInfo* font, const CRect* rect) override;
    int32_t getFontColor() const { return rsColor1; }
    // Stores the colour and pushes the change to the display.
    void setFontColor(int32_t color);
    // The player's current score or lives; 0 for a player outside 1 to 4, which has no entry.
    int32_t playerValue() const;

    void spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank* bank, int32_t x, int32_t y) override;

protected:
    // The application's entries of this kind (four), or null.
    virtual const int32_t* entries() const = 0;
    CDefCounters* display_() const;
    CFont* textFont() const;

private:
    CFontInfo fontInfo_;
};
