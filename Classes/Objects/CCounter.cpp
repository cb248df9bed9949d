/*
 * Keeps a number within its limits and turns it into something to draw. The cpt_ methods that
 * change the value or a colour set rcChanged and notify the sprite routines; handle clears the
 * mark and pushes the sprite again. getZoneInfos turns the value into a size, a hot spot and
 * rsOldFrame, and draw only reads rsOldFrame, so the zone has to be computed before drawing.
 * Digits and text go through cachedString, which updateCachedData rebuilds when the value or its
 * type changes.
 */
#include "CCounter.h"

#include <algorithm>

#include "CDefCounter.h"
#include "CDefCounters.h"
#include "CImageBank.h"
#include "CObjectCommon.h"
#include "CRenderer.h"
#include "CServices.h"
#include "CSpriteGen.h"
#include "TextObjectSupport.h"

namespace {

// Tested in displayFlags by getZoneInfos, which moves the hot spot of a bar, and by drawBar, which
// swaps its colours.
constexpr int32_t FLAG_REVERSE = 0x100;

// The 64-bit result held to the 16-bit field's range of lengths and frames.
int16_t narrowIndex(int64_t v, int64_t low, int64_t high) { return static_cast<int16_t>(std::clamp(v, low, high)); }

// Renderer corner colour (bytes red, green, blue, 255 in memory) of a colour 0x00RRGGBB.
uint32_t corner(int32_t rgb) { return swapRedBlue(static_cast<uint32_t>(rgb) & 0xFFFFFFu) | 0xFF000000u; }

}  // namespace

CDefCounters* CCounter::display_() const { return hoCommon != nullptr ? hoCommon->ocCounters.get() : nullptr; }

void CCounter::initObject(CObjectCommon* oc, CCreateObjectInfo*) {
    rsFont = -1;
    rsColor1 = rsColor2 = 0;
    rsBoxCx = rsBoxCy = 1;
    hoImgWidth = hoImgHeight = 1;
    rsValue = std::make_unique<CValue>(0);
    tmp = std::make_unique<CValue>();
    cachedString.clear();
    // Dropping the previous value makes updateCachedData format the text anew, even if the new
    // value equals the old one.
    prevValue.reset();
    textSurface.reset();
    if (CDefCounters* def = display_()) {
        rsBoxCx = hoImgWidth = def->odCx;
        rsBoxCy = hoImgHeight = def->odCy;
        displayFlags = def->odDisplayFlags;
        if (def->odDisplayType == CDefCounters::CTA_VBAR || def->odDisplayType == CDefCounters::CTA_HBAR) {
            rsColor1 = static_cast<int32_t>(def->ocColor1);
            rsColor2 = static_cast<int32_t>(def->ocColor2);
        } else if (def->odDisplayType == CDefCounters::CTA_TEXT) {
            rsColor1 = static_cast<int32_t>(def->ocColor1);
            textSurface = CTextSurface::initWidthWidth(rsBoxCx, rsBoxCy);
        }
    }
    auto* values = oc != nullptr ? dynamic_cast<CDefCounter*>(oc->ocObject.get()) : nullptr;
    if (values != nullptr) {
        rsMini = values->ctMini, rsMaxi = values->ctMaxi;
        // Both forms of the limits are kept, because the value may later turn from integer to
        // double and cpt_Change picks the pair by type.
        rsMiniDouble = rsMini, rsMaxiDouble = rsMaxi;
        rsValue->forceInt(values->ctInit);
    }
    rsOldFrame = -1;
    // The box of what is shown, which the sprite made next takes.
    getZoneInfos();
    modif();
}

void CCounter::handle() {
    if (ros) ros->handle();
    if (roc && roc->rcChanged != 0) {
        roc->rcChanged = 0;
        if (ros) ros->modifRoutine();
    }
}

void CCounter::modif() {
    if (ros) ros->modifRoutine();
}

void CCounter::display() {
    if (ros) ros->displayRoutine();
}

// Brings both operands to one type before arithmetic: adding 0.5 to the integer 3 first makes the
// counter a double, so the sum is 3.5 and keeps its fraction. When the counter is already a
// double, the caller's v is converted in place.
void CCounter::cpt_ToFloat(CValue& v) {
    if (rsValue->getType() == CValue::TYPE_DOUBLE) {
        v.convertToDouble();
    } else if (v.getType() == CValue::TYPE_DOUBLE) {
        rsValue->convertToDouble();
        if (roc) roc->rcChanged = 1;
    }
}

// Takes v in the counter's own type, so an integer counter loses the fraction of a double unless
// cpt_ToFloat ran first. The upper limit is applied last and wins if the limits cross: with 10 and
// 5, a value of 7 becomes 10, then 5.
void CCounter::cpt_Change(CValue& v) {
    if (rsValue->getType() == CValue::TYPE_DOUBLE) {
        double x = v.getDouble();
        if (x < rsMiniDouble) x = rsMiniDouble;
        if (x > rsMaxiDouble) x = rsMaxiDouble;
        if (x == rsValue->getDouble()) return;
        rsValue->forceDouble(x);
    } else {
        int32_t x = v.getInt();
        if (x < rsMini) x = rsMini;
        if (x > rsMaxi) x = rsMaxi;
        if (x == rsValue->getInt()) return;
        rsValue->forceInt(x);
    }
    if (roc) roc->rcChanged = 1;
    modif();
}

void CCounter::cpt_Add(CValue& v) {
    cpt_ToFloat(v);
    // The sum is built in tmp because cpt_Change compares it with rsValue; adding into rsValue
    // directly would look like no change.
    tmp->forceValue(*rsValue);
    tmp->add(v);
    cpt_Change(*tmp);
}

void CCounter::cpt_Sub(CValue& v) {
    cpt_ToFloat(v);
    tmp->forceValue(*rsValue);
    tmp->sub(v);
    cpt_Change(*tmp);
}

// Runs the present value through cpt_Change again so that it obeys the new limit: a value of 3
// becomes 5 when the minimum rises to 5 and the maximum is 10.
void CCounter::cpt_SetMin(CValue& v) {
    rsMini = v.getInt();
    rsMiniDouble = v.getDouble();
    CValue copy(*rsValue);
    cpt_Change(copy);
}

void CCounter::cpt_SetMax(CValue& v) {
    rsMaxi = v.getInt();
    rsMaxiDouble = v.getDouble();
    CValue copy(*rsValue);
    cpt_Change(copy);
}

void CCounter::cpt_SetColor1(int32_t color) {
    rsColor1 = color;
    display();
    if (roc) roc->rcChanged = 1;
}

void CCounter::cpt_SetColor2(int32_t color) {
    rsColor2 = color;
    display();
    if (roc) roc->rcChanged = 1;
}

// Answers in the type of the current value, so the same limit comes back as an integer first and
// as a double once the counter has become one.
void CCounter::cpt_GetMin(CValue& out) const {
    if (rsValue->getType() == CValue::TYPE_DOUBLE)
        out.forceDouble(rsMiniDouble);
    else
        out.forceInt(rsMini);
}

void CCounter::cpt_GetMax(CValue& out) const {
    if (rsValue->getType() == CValue::TYPE_DOUBLE)
        out.forceDouble(rsMaxiDouble);
    else
        out.forceInt(rsMaxi);
}

CFont* CCounter::textFont() const { return textobjects::displayFont(this, display_(), rsFont); }

CFontInfo* CCounter::getFont() { return textobjects::displayFontInfo(this, display_(), rsFont, fontInfo_); }

void CCounter::setFont(const CFontInfo* font, const CRect* rect) {
    // The helper gets the box and the text surface as well as rsFont; a redraw follows only when
    // it answers true.
    if (textobjects::setDisplayFont(this, display_(), font, rect, rsFont, rsBoxCx, rsBoxCy, textSurface)) redraw();
}

void CCounter::setFontColor(int32_t color) {
    rsColor1 = color;
    redraw();
}

void CCounter::updateCachedData() {
    bool isDouble = rsValue->getType() == CValue::TYPE_DOUBLE;
    // Refreshed on every call, because bars and image sequences are computed from vInt even when
    // the value is a double.
    vInt = rsValue->getInt();
    if (isDouble) vDouble = rsValue->getDouble();
    CDefCounters* def = display_();
    if (def == nullptr || (def->odDisplayType != CDefCounters::CTA_DIGITS && def->odDisplayType != CDefCounters::CTA_TEXT))
        return;
    // The type is compared too: 5 and 5.0 are formatted by different functions and may give
    // different text.
    if (prevValue && prevValue->getType() == rsValue->getType() &&
        (isDouble ? prevValue->getDouble() == vDouble : prevValue->getInt() == vInt))
        return;
    cachedString = isDouble ? CServices::doubleToString(vDouble, displayFlags) : CServices::intToString(vInt, displayFlags);
    cachedLength = static_cast<int32_t>(cachedString.size());
    if (!prevValue) prevValue = std::make_unique<CValue>();
    prevValue->forceValue(*rsValue);
}

void CCounter::getZoneInfos() {
    updateCachedData();
    CDefCounters* def = display_();
    if (def == nullptr) {
        hoImgWidth = hoImgHeight = 1;
        return;
    }
    const bool reverse = (displayFlags & FLAG_REVERSE) != 0;
    // Equal or crossed limits give length or frame 0, which also keeps the divisions below from
    // dividing by zero.
    const bool ordered = rsMini < rsMaxi;
    switch (def->odDisplayType) {
        case CDefCounters::CTA_DIGITS: textobjects::digitsBox(this, *def, cachedString); break;
        case CDefCounters::CTA_VBAR:
        case CDefCounters::CTA_HBAR: {
            bool vertical = def->odDisplayType == CDefCounters::CTA_VBAR;
            int64_t length = vertical ? rsBoxCy : rsBoxCx;
            // In 64 bits; a value outside the limits (an initial one) draws no negative bar.
            int64_t bar = ordered ? (int64_t{vInt} - rsMini) * length / (int64_t{rsMaxi} - rsMini) : 0;
            // With limits 0 and 200, a value of 50 and a box 80 long, the bar is 50 * 80 / 200 =
            // 20 pixels.
            rsOldFrame = narrowIndex(bar, 0, INT16_MAX);
            if (vertical) {
                hoImgWidth = rsBoxCx, hoImgHeight = rsOldFrame;
                hoImgXSpot = 0;
                // A reversed bar shifts its hot spot by the empty part of the box: 20 pixels out
                // of 80 give 20 - 80 = -60.
                hoImgYSpot = reverse ? rsOldFrame - rsBoxCy : 0;
            } else {
                hoImgHeight = rsBoxCy, hoImgWidth = rsOldFrame;
                hoImgYSpot = 0;
                hoImgXSpot = reverse ? rsOldFrame - rsBoxCx : 0;
            }
            break;
        }
        case CDefCounters::CTA_ANIM: {
            int64_t n = def->nFrames;
            // No frames: nothing to show. The index stays within the frames whatever the value.
            if (n == 0 || !def->frames) {
                rsOldFrame = -1;
                break;
            }
            // Within the limits, the last frame is reached only at the upper one: with 11 frames
            // and limits 0 to 100, 57 gives 10 * 57 / 100 = 5, the fraction being cut, and 100
            // gives 10.
            int64_t frame = ordered ? (n - 1) * (int64_t{vInt} - rsMini) / (int64_t{rsMaxi} - rsMini) : 0;
            rsOldFrame = narrowIndex(frame, 0, n - 1);
            CImageBank* bank = textobjects::imageBankOf(this);
            CImage* image = bank != nullptr ? bank->getImageFromHandle(def->frames[static_cast<size_t>(rsOldFrame)]) : nullptr;
            // An image that is not found leaves the previous size and hot spot in place.
            if (image != nullptr) {
                hoImgWidth = rsBoxCx = image->width;
                hoImgHeight = rsBoxCy = image->height;
                hoImgXSpot = image->xSpot;
                hoImgYSpot = image->ySpot;
            }
            break;
        }
        case CDefCounters::CTA_TEXT: textobjects::textBox(this, rsBoxCx, rsBoxCy, cachedString, rsColor1, textFont()); break;
        default: hoImgWidth = hoImgHeight = 1; break;
    }
}

void CCounter::draw(CRenderer* renderer) {
    CDefCounters* def = display_();
    if (def == nullptr) return;
    updateCachedData();
    switch (def->odDisplayType) {
        case CDefCounters::CTA_DIGITS: textobjects::drawDigits(this, renderer, *def, cachedString); break;
        case CDefCounters::CTA_ANIM: {
            CSpriteGen* gen = textobjects::spriteGenOf(this);
            // rsOldFrame is -1 when getZoneInfos found no frames, so the index is tested before
            // the table is read.
            if (gen == nullptr || rsOldFrame < 0 || rsOldFrame >= def->nFrames || !def->frames) break;
            gen->pasteSpriteEffect(renderer, def->frames[static_cast<size_t>(rsOldFrame)], hoRect.left, hoRect.top, 0,
                                   textobjects::inkEffectOf(this), textobjects::inkParamOf(this));
            break;
        }
        case CDefCounters::CTA_TEXT:
            textobjects::drawTextDisplay(this, renderer, textSurface.get(), cachedString, rsColor1, textFont());
            break;
        case CDefCounters::CTA_VBAR:
        case CDefCounters::CTA_HBAR: drawBar(renderer, *def); break;
        default: break;
    }
}

// A partial gradient ends at the colour a full-length one would have at that point. With channel
// values 0 and 200 and a bar of 20 pixels out of 80, the channel of g is 200 * 20 / 80 = 50.
void CCounter::drawBar(CRenderer* renderer, const CDefCounters& def) {
    if (renderer == nullptr) return;
    const bool reverse = (displayFlags & FLAG_REVERSE) != 0;
    int32_t s = reverse ? rsColor2 : rsColor1, f = reverse ? rsColor1 : rsColor2;
    // A solid bar is one colour, its first.
    if (def.ocFillType == CShapeFill::FILLTYPE_SOLID) s = f = rsColor1;
    int64_t length = def.odDisplayType == CDefCounters::CTA_VBAR ? rsBoxCy : rsBoxCx;
    int32_t g = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int64_t a = (s >> shift) & 0xFF, b = (f >> shift) & 0xFF;
        int64_t c = length != 0 ? a + (b - a) * rsOldFrame / length : a;
        g |= static_cast<int32_t>(c & 0xFF) << shift;
    }
    int32_t x = hoRect.left, y = hoRect.top;
    int32_t w = static_cast<int32_t>(int64_t{hoRect.right} - hoRect.left), h = static_cast<int32_t>(int64_t{hoRect.bottom} - hoRect.top);
    uint32_t cs = corner(s), cg = corner(g);
    if (def.ocFillType == CShapeFill::FILLTYPE_SOLID) {
        const uint32_t colors[4] = {cs, cs, cs, cs};
        renderer->renderGradient(colors, x, y, w, h, 0, textobjects::inkParamOf(this));
    } else if (def.ocFillType == CShapeFill::FILLTYPE_GRADIENT) {
        const uint32_t vertical[4] = {cs, cs, cg, cg}, horizontal[4] = {cs, cg, cs, cg};
        renderer->renderGradient(def.ocGradientFlags != 0 ? vertical : horizontal, x, y, w, h,
                                 textobjects::inkEffectOf(this), textobjects::inkParamOf(this));
    }
}

// The position handed in is ignored, since draw works from hoRect.
void CCounter::spriteDraw(CRenderer* renderer, CSprite*, CImageBank*, int32_t, int32_t) { draw(renderer); }
