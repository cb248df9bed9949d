// The counter object (type 7): a number between a lower and an upper limit, an integer until a
// real number reaches it, shown as digit images, a vertical or horizontal bar, one frame of an
// image sequence, or text, through an owner-drawn sprite.
#pragma once

#include <memory>
#include <string>

#include "CFontInfo.h"
#include "CObject.h"
#include "CTextSurface.h"
#include "CValue.h"

class CDefCounters;
class CFont;

class CCounter : public CObject {
public:
    uint16_t rsFlags = 0;
    int32_t rsMini = 0, rsMaxi = 0;
    std::unique_ptr<CValue> rsValue = std::make_unique<CValue>();
    int32_t rsBoxCx = 1, rsBoxCy = 1;
    double rsMiniDouble = 0, rsMaxiDouble = 0;
    // Bar length in pixels (bars) or frame index (image sequence); -1 at creation.
    int16_t rsOldFrame = -1;
    int16_t rsFont = -1;  // set at run time; -1: the display's font
    int32_t rsColor1 = 0, rsColor2 = 0;  // 0x00RRGGBB
    int32_t displayFlags = 0;
    std::unique_ptr<CTextSurface> textSurface;
    std::u16string cachedString;
    int32_t cachedLength = 0;
    std::unique_ptr<CValue> prevValue;
    std::unique_ptr<CValue> tmp = std::make_unique<CValue>();
    int32_t vInt = 0;
    double vDouble = 0;

    void initObject(CObjectCommon* oc, CCreateObjectInfo* cob) override;
    void handle() override;
    void modif() override;
    void display() override;
    void getZoneInfos() override;
    void draw(CRenderer* renderer) override;
    CFontInfo* getFont() override;
    void setFont(const CFontInfo* font, const CRect* rect) override;
    int32_t getFontColor() const { return rsColor1; }
    void setFontColor(int32_t color);

    // An integer counter reached by a double becomes a double; a double counter turns v into one.
    void cpt_ToFloat(CValue& v);
    // The value, held to the limits; a change marks the object changed and pushes it.
    void cpt_Change(CValue& v);
    void cpt_Add(CValue& v);
    void cpt_Sub(CValue& v);
    void cpt_SetMin(CValue& v);
    void cpt_SetMax(CValue& v);
    void cpt_SetColor1(int32_t color);
    void cpt_SetColor2(int32_t color);
    CValue* cpt_GetValue() { return rsValue.get(); }
    void cpt_GetMin(CValue& out) const;
    void cpt_GetMax(CValue& out) const;
    int32_t cpt_GetColor1() const { return rsColor1; }
    int32_t cpt_GetColor2() const { return rsColor2; }
    // vInt and vDouble from the value, and for digits and text the value as text when it changed.
    void updateCachedData();

    void spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank* bank, int32_t x, int32_t y) override;

private:
    CDefCounters* display_() const;
    CFont* textFont() const;
    void drawBar(CRenderer* renderer, const CDefCounters& def);
    CFontInfo fontInfo_;
};
