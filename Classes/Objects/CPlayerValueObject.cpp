/*
 * Shows one player's number from the application's entries and keeps the shown copy in step with
 * it. initObject takes box, colour, player and flags from the counters definition; handle compares
 * the copy with the entry and raises rcChanged when they differ. That flag leads to modif, which
 * passes the change to the sprite part. Sprite drawing goes through the virtual draw.
 */
#include "CPlayerValueObject.h"

#include "CDefCounters.h"
#include "CObjectCommon.h"
#include "TextObjectSupport.h"

CDefCounters* CPlayerValueObject::display_() const { return hoCommon != nullptr ? hoCommon->ocCounters.get() : nullptr; }

// Entries are numbered from 0, so player 2 reads values[1].
int32_t CPlayerValueObject::playerValue() const {
    const int32_t* values = entries();
    if (values == nullptr || rsPlayer < 1 || rsPlayer > 4) return 0;
    return values[rsPlayer - 1];
}

void CPlayerValueObject::initObject(CObjectCommon*, CCreateObjectInfo*) {
    rsFont = -1;
    CDefCounters* def = display_();
    rsBoxCx = hoImgWidth = def != nullptr ? def->odCx : 1;
    rsBoxCy = hoImgHeight = def != nullptr ? def->odCy : 1;
    rsColor1 = def != nullptr ? static_cast<int32_t>(def->ocColor1) : 0;
    rsPlayer = def != nullptr ? static_cast<int16_t>(def->odPlayer) : 0;
    displayFlags = def != nullptr ? def->odDisplayFlags : 0;
    // playerValue reads rsPlayer, so the player is set before this; likewise the box sizes before
    // the surface is made from them.
    rsValue->forceInt(playerValue());
    textSurface = CTextSurface::initWidthWidth(rsBoxCx, rsBoxCy);
}

void CPlayerValueObject::handle() {
    if (rsPlayer > 0) {
        int32_t current = playerValue();
        // A value that is no longer an integer is replaced too, even when its number matches.
        if (current != rsValue->getInt() || rsValue->getType() != CValue::TYPE_INT) {
            rsValue->forceInt(current);
            if (roc) roc->rcChanged = 1;
        }
    }
    if (ros) ros->handle();
    if (roc && roc->rcChanged != 0) {
        // Cleared before modif, so a change flagged during it stays for the next tick.
        roc->rcChanged = 0;
        modif();
    }
}

void CPlayerValueObject::modif() {
    if (ros) ros->modifRoutine();
}

void CPlayerValueObject::display() {
    if (ros) ros->displayRoutine();
}

CFont* CPlayerValueObject::textFont() const { return textobjects::displayFont(this, display_(), rsFont); }

CFontInfo* CPlayerValueObject::getFont() { return textobjects::displayFontInfo(this, display_(), rsFont, fontInfo_); }

void CPlayerValueObject::setFont(const CFontInfo* font, const CRect* rect) {
    if (textobjects::setDisplayFont(this, display_(), font, rect, rsFont, rsBoxCx, rsBoxCy, textSurface)) redraw();
}

void CPlayerValueObject::setFontColor(int32_t color) {
    rsColor1 = color;
    redraw();
}

void CPlayerValueObject::spriteDraw(CRenderer* renderer, CSprite*, CImageBank*, int32_t, int32_t) { draw(renderer); }
