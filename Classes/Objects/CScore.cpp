/*
 * Turns a player's score into cached text and measures or draws it as digit images or as text.
 * Both measuring and drawing go through updateText first, so the text is formatted again only
 * after the score has changed. Without a display definition the object measures 1 by 1 and draws
 * nothing.
 */
#include "CScore.h"

#include "CDefCounters.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CServices.h"
#include "TextObjectSupport.h"

const int32_t* CScore::entries() const {
    if (hoAdRunHeader == nullptr || hoAdRunHeader->rhApp == nullptr) return nullptr;
    return hoAdRunHeader->rhApp->getScores();
}

void CScore::initObject(CObjectCommon* oc, CCreateObjectInfo* cob) {
    CPlayerValueObject::initObject(oc, cob);
    // One below the current score can't equal it, so the first updateText is sure to build the
    // text: score 0 gives -1. The unsigned subtraction lets INT32_MIN wrap instead of overflowing.
    oldScore = static_cast<int32_t>(static_cast<uint32_t>(rsValue->getInt()) - 1u);
    cachedString.clear();
    getZoneInfos();
}

void CScore::updateText() {
    vInt = rsValue->getInt();
    if (vInt == oldScore) return;
    oldScore = vInt;
    cachedString = CServices::intToString(vInt, displayFlags);
    cachedLength = static_cast<int32_t>(cachedString.size());
}

void CScore::getZoneInfos() {
    CDefCounters* def = display_();
    if (def == nullptr) {
        hoImgWidth = hoImgHeight = 1;
        return;
    }
    updateText();
    if (def->odDisplayType == CDefCounters::CTA_DIGITS)
        textobjects::digitsBox(this, *def, cachedString);
    else if (def->odDisplayType == CDefCounters::CTA_TEXT)
        textobjects::textBox(this, rsBoxCx, rsBoxCy, cachedString, rsColor1, textFont());
    else
        hoImgWidth = hoImgHeight = 1;
}

void CScore::draw(CRenderer* renderer) {
    CDefCounters* def = display_();
    if (def == nullptr) return;
    updateText();
    if (def->odDisplayType == CDefCounters::CTA_DIGITS)
        textobjects::drawDigits(this, renderer, *def, cachedString);
    else if (def->odDisplayType == CDefCounters::CTA_TEXT)
        textobjects::drawTextDisplay(this, renderer, textSurface.get(), cachedString, rsColor1, textFont());
}
