/*
 * Keeps a text object's paragraph choice, colour, font and box, and draws them through a text
 * surface. Values set at run time take precedence over the definition's: rsFont over the first
 * paragraph's font, rsTextColor over its colour. A flagged change goes from handle through modif
 * to the sprite part, while drawing arrives through spriteDraw. The alignment comes from the first
 * paragraph, whichever one is shown.
 */
#include "CText.h"

#include <algorithm>

#include "CCreateObjectInfo.h"
#include "CDefTexts.h"
#include "CFontBank.h"
#include "CObjectCommon.h"
#include "CRun.h"
#include "TextObjectSupport.h"
#include "Helpers.h"

CDefTexts* CText::texts() const { return hoCommon != nullptr ? dynamic_cast<CDefTexts*>(hoCommon->ocObject.get()) : nullptr; }

void CText::initObject(CObjectCommon* oc, CCreateObjectInfo* cob) {
    CDefTexts* def = texts();
    rsBoxCx = hoImgWidth = def != nullptr ? def->otCx : 0;
    rsBoxCy = hoImgHeight = def != nullptr ? def->otCy : 0;
    rsMaxi = def != nullptr ? static_cast<int32_t>(def->otTexts.size()) : 0;
    // A count above 0 also proves that def is not null, so it can be dereferenced here.
    rsTextColor = rsMaxi > 0 ? static_cast<int32_t>(def->otTexts[0]->tsColor) : 0;
    int16_t flags = cob != nullptr ? cob->cobFlags : 0;
    rsHidden = static_cast<uint8_t>(flags & 0xFF);
    rsTextBuffer.clear();
    if ((flags & CCreateObjectInfo::COF_FIRSTTEXT) != 0 && rsMaxi > 0) rsTextBuffer = def->otTexts[0]->tsText;
    rsFont = -1;
    rsMini = 0;
    textSurface = CTextSurface::initWidthWidth(rsBoxCx, rsBoxCy);
}

void CText::handle() {
    if (ros) ros->handle();
    if (roc && roc->rcChanged != 0) {
        // Cleared before modif runs, so a change flagged during that call is kept for the next
        // tick.
        roc->rcChanged = 0;
        modif();
    }
}

void CText::modif() {
    if (ros) ros->modifRoutine();
}

void CText::display() {
    if (ros) ros->displayRoutine();
}

int16_t CText::fontHandle() const {
    if (rsFont != -1) return rsFont;
    CDefTexts* def = texts();
    return def != nullptr && !def->otTexts.empty() ? def->otTexts[0]->tsFont : -1;
}

std::u16string_view CText::shownText() const {
    CDefTexts* def = texts();
    // With no such paragraph, as with rsMini 0 in a definition that has none, the buffer is shown
    // instead.
    if (rsMini >= 0 && def != nullptr && static_cast<size_t>(rsMini) < def->otTexts.size())
        return def->otTexts[static_cast<size_t>(rsMini)]->tsText;
    return rsTextBuffer;
}

void CText::draw(CRenderer* renderer) {
    CDefTexts* def = texts();
    if (def == nullptr || def->otTexts.empty() || !textSurface) return;
    CFont* font = textobjects::fontOf(this, fontHandle());
    int16_t flags = static_cast<int16_t>(def->otTexts[0]->tsFlags & ALIGNMENT_FLAGS);
    textSurface->setText(shownText(), flags, rsTextColor, font);
    int32_t wx = hoAdRunHeader != nullptr ? hoAdRunHeader->rhWindowX : 0;
    int32_t wy = hoAdRunHeader != nullptr ? hoAdRunHeader->rhWindowY : 0;
    textSurface->draw(renderer, windowRelative(hoX, wx), windowRelative(hoY, wy), textobjects::inkEffectOf(this),
                      textobjects::inkParamOf(this));
}

CFontInfo* CText::getFont() {
    CDefTexts* def = texts();
    if (def == nullptr || def->otTexts.empty()) return nullptr;
    return textobjects::fontInfoOf(this, fontHandle(), fontInfo_) ? &fontInfo_ : nullptr;
}

void CText::setFont(const CFontInfo* font, const CRect* rect) {
    if (font != nullptr) rsFont = textobjects::addFont(this, *font);
    if (textobjects::isSet(rect)) {
        // Subtracted in 64 bits, since the difference of two extreme edges would overflow 32.
        rsBoxCx = hoImgWidth = static_cast<int32_t>(static_cast<int64_t>(rect->right) - rect->left);
        rsBoxCy = hoImgHeight = static_cast<int32_t>(static_cast<int64_t>(rect->bottom) - rect->top);
        // The surface takes the new box: its size and the rectangle the text is drawn in.
        textobjects::fitSurface(textSurface, rsBoxCx, rsBoxCy);
    }
    redraw();
}

void CText::setFontColor(int32_t color) {
    rsTextColor = color;
    redraw();
}

bool CText::txtChange(int32_t n) {
    // The inner max keeps the upper bound from falling below -1. With three paragraphs 7 becomes 2
    // and -5 becomes -1; with none, every n becomes -1.
    n = std::clamp(n, -1, std::max(rsMaxi - 1, -1));
    if (n == rsMini) return false;
    rsMini = n;
    CDefTexts* def = texts();
    // The buffer takes a copy too, so a later switch to -1 goes on showing this paragraph until
    // txtSetString replaces it.
    if (n >= 0 && def != nullptr && static_cast<size_t>(n) < def->otTexts.size()) txtSetString(def->otTexts[static_cast<size_t>(n)]->tsText);
    // A hidden object answers false even though its paragraph did change.
    return !(ros && (ros->rsFlags & CRSpr::RSFLAG_HIDDEN) != 0);
}

// The text becomes visible only while rsMini selects no paragraph, so a caller showing paragraph 0
// also needs txtChange(-1).
void CText::txtSetString(std::u16string_view text) { rsTextBuffer.assign(text); }

void CText::spriteDraw(CRenderer* renderer, CSprite*, CImageBank*, int32_t, int32_t) { draw(renderer); }
