// The ink-effect actions every object with a sprite part takes (effect, semi-transparency, effect by
// name, alpha and colour coefficients) and the active object's own actions: pasting into the
// background, display order, colour replacement, scale and angle.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "CAnimHeader.h"
#include "CCommonRoutines.h"
#include "CommonRoutineSupport.h"
#include "CEventProgram.h"
#include "CImage.h"
#include "CImageBank.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CSpriteGen.h"
#include "Helpers.h"

namespace commonroutines {
namespace {

constexpr int16_t PARAM_COLOUR = 24;
constexpr int32_t EFFECT_BLEND = 1;
constexpr int32_t EFFECT_COEFFICIENTS = 0x1000;
constexpr int32_t ACTIVE_SPRITE_PASTE = 1;

// Takes 64 bits so that callers can compute 255 - 2 * v for any 32-bit v without overflow; v = 200
// gives -145, which becomes 0.
int32_t clampByte(int64_t v, int64_t top = 255) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, top)); }
uint32_t colourParam(CRun* rh, tagEVT act, int n) {
    tagEVP p = act.param(n);
    if (!p) return 0;
    // A colour stored in the action is read as it is, and data shorter than four bytes counts as
    // 0. Any other parameter code is evaluated as an expression.
    if (p.evpCode() == PARAM_COLOUR) return p.dataSize() >= 4 ? static_cast<uint32_t>(p.readInt(0)) : 0;
    return static_cast<uint32_t>(rh->get_EventExpressionInt(p));
}

// The sprite shows the new ink.
void refreshSprite(CRun* rh, CObject* ho) {
    if (!ho->roc) return;
    ho->roc->rcChanged = 1;
    if (ho->roc->rcSprite != nullptr && rh->spriteGen != nullptr && ho->ros)
        rh->spriteGen->modifSpriteEffect(ho->roc->rcSprite, ho->ros->rsEffect, ho->ros->rsEffectParam);
}

// The object's sprite part for an ink action; null (nothing to do) without one.
CRSpr* inkOf(CObject* ho) { return ho != nullptr ? ho->ros.get() : nullptr; }

// Replaces the effect code and keeps the upper 16 bits: 0x10005 with code 1 becomes 0x10001.
// EFFECT_COEFFICIENTS lies in the low half, so choosing an effect this way also leaves coefficient
// mode.
void setLow16(int32_t& effect, int32_t code) {
    effect = static_cast<int32_t>((static_cast<uint32_t>(effect) & 0xFFFF0000u) | (static_cast<uint32_t>(code) & 0xFFFFu));
}
// Keeps the low 12 bits of the effect and drops everything above them before setting the
// coefficient bit: 0x10001 becomes 0x1001. From then on rsEffectParam is read as alpha in the top
// byte and a colour in the low 24 bits.
void setCoefficients(int32_t& effect) {
    effect = static_cast<int32_t>((static_cast<uint32_t>(effect) & 0xFFFu) | EFFECT_COEFFICIENTS);
}

// The box of the current image turned and scaled as the object is now.
void boxFromBank(CRun* rh, CObject* ho) {
    // The caller must have checked ho->roc, which is used without a test below. A destroyed
    // object, a missing bank or an image that is not found leaves the old box in place.
    if ((ho->hoFlags & CObject::HOF_DESTROYED) != 0 || rh->rhApp == nullptr || !rh->rhApp->imageBank) return;
    const CRCom& rc = *ho->roc;
    ImageInfo info = rh->rhApp->imageBank->getImageInfoEx(rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY);
    if (info.isFound == 0) return;
    ho->hoImgWidth = info.width;
    ho->hoImgHeight = info.height;
    ho->hoImgXSpot = info.xSpot;
    ho->hoImgYSpot = info.ySpot;
}

void setFlag(uint16_t& flags, uint16_t bit, bool on) {
    flags = on ? static_cast<uint16_t>(flags | bit) : static_cast<uint16_t>(flags & ~bit);
}

// Stores a new scale and resampling choice, then recomputes the box. When neither scale nor the
// flag differs it returns early, so an action repeated on every loop does not mark the object
// changed.
void scale(CRun* rh, CObject* ho, double x, double y, bool quality) {
    if (!ho->roc || !ho->ros) return;
    auto toFloat = [](double d) {
        if (!(d == d)) return 0.0f;  // NaN
        // Converting a double outside the float range is undefined, so the value is first brought
        // within limits just under the largest float.
        return static_cast<float>(std::clamp(d, -3.4e38, 3.4e38));
    };
    float sx = toFloat(x), sy = toFloat(y);
    CRCom& rc = *ho->roc;
    bool was = (ho->ros->rsFlags & CRSpr::RSFLAG_SCALE_RESAMPLE) != 0;
    if (sx == rc.rcScaleX && sy == rc.rcScaleY && quality == was) return;
    rc.rcScaleX = sx;
    rc.rcScaleY = sy;
    setFlag(ho->ros->rsFlags, CRSpr::RSFLAG_SCALE_RESAMPLE, quality);
    // Reads the scale back from the object, so it has to follow the two assignments above.
    boxFromBank(rh, ho);
    rc.rcChanged = 1;
}

// Scale actions: the real value and the quality flag (the low byte of the second expression).
template <typename F>
void scaleAction(tagEVT act, CRun* rh, F&& scales) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr) return;
    tagEVP p = act.param(0);
    double v = p ? rh->get_EventExpressionDouble(p) : 0;
    bool quality = (intParam(rh, act, 1) & 0xFF) != 0;
    // Both expressions have been evaluated by now, even for an object that turns out to have no
    // part to scale. The callback gets the current values so that it can keep the axis it does not
    // change.
    if (!ho->roc) return;
    auto [x, y] = scales(*ho->roc, v);
    scale(rh, ho, x, y, quality);
}

}  // namespace

// The name need not be null-terminated: lengths are compared first, so memcmp stays within both
// strings. The match is exact and case-sensitive, and an unknown name gives 0.
int32_t inkEffectFromName(const char* name, size_t length) {
    struct Named {
        const char* name;
        int32_t code;
    };
    static constexpr Named names[] = {{"Add", 9},   {"Invert", 2}, {"Sub", 11}, {"Mno", 10}, {"Mono", 10},
                                      {"Blend", 1}, {"XOR", 3},    {"OR", 5},   {"AND", 4}};
    for (const Named& n : names)
        if (std::strlen(n.name) == length && std::memcmp(n.name, name, length) == 0) return n.code;
    return 0;
}

// ---- Ink effects

void actSetInkEffect(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    CRSpr* s = inkOf(ho);
    tagEVP p = act.param(0);
    if (s == nullptr || !p || p.dataSize() < 2) return;
    // The code is the first 16-bit value of the data and the blend amount the optional second one.
    // Effects other than a plain blend have their parameter reset to 0 below.
    setLow16(s->rsEffect, p.readShort(0));
    s->rsEffectParam = p.dataSize() >= 4 ? p.readShort(2) : 0;
    if (s->rsEffect != EFFECT_BLEND) s->rsEffectParam = 0;
    refreshSprite(rh, ho);
}

void actSemiTransparency(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    CRSpr* s = inkOf(ho);
    if (s == nullptr) return;
    // Widened to 64 bits because the value is doubled below. In coefficient mode 0 gives alpha
    // 255, 64 gives 127 and 128 or more gives 0, while the colour bits stay. Otherwise the object
    // becomes a blend whose parameter is the value held to 0..128.
    int64_t v = intParam(rh, act, 0);
    if ((s->rsEffect & EFFECT_COEFFICIENTS) != 0) {
        setCoefficients(s->rsEffect);
        uint32_t alpha = static_cast<uint32_t>(clampByte(255 - 2 * v));
        s->rsEffectParam = static_cast<int32_t>((static_cast<uint32_t>(s->rsEffectParam) & 0xFFFFFFu) | (alpha << 24));
    } else {
        setLow16(s->rsEffect, EFFECT_BLEND);
        s->rsEffectParam = clampByte(v, 128);
    }
    refreshSprite(rh, ho);
}

void actInkEffectByName(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    CRSpr* s = inkOf(ho);
    tagEVP p = act.param(0);
    if (s == nullptr || !p) return;
    const char* name = reinterpret_cast<const char*>(p.data());
    size_t size = static_cast<size_t>(std::max(p.dataSize(), 0));
    // strnlen stops at the end of the parameter data, so a name without a terminator is not read
    // past. Only the effect code changes; rsEffectParam keeps its value.
    setLow16(s->rsEffect, inkEffectFromName(name, strnlen(name, size)));
    refreshSprite(rh, ho);
}

void actAlphaCoefficient(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    CRSpr* s = inkOf(ho);
    if (s == nullptr) return;
    uint32_t alpha = static_cast<uint32_t>(clampByte(255 - int64_t{intParam(rh, act, 0)}));
    // Must be read before setCoefficients sets the very bit it tests. Without earlier coefficients
    // the low bits of the parameter are a blend amount, not a colour, so the colour starts as
    // white. A value of 100 gives alpha 155.
    bool had = (s->rsEffect & EFFECT_COEFFICIENTS) != 0;
    setCoefficients(s->rsEffect);
    uint32_t rgb = had ? static_cast<uint32_t>(s->rsEffectParam) & 0xFFFFFFu : 0xFFFFFFu;
    s->rsEffectParam = static_cast<int32_t>(rgb | (alpha << 24));
    refreshSprite(rh, ho);
}

void actColorCoefficient(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    CRSpr* s = inkOf(ho);
    if (s == nullptr) return;
    uint32_t c = colourParam(rh, act, 0);
    bool had = (s->rsEffect & EFFECT_COEFFICIENTS) != 0;
    setCoefficients(s->rsEffect);
    uint32_t alpha;
    // Alpha survives a change of colour. If the parameter was still a blend amount it is converted
    // on the scale actSemiTransparency uses, so 64 becomes 127.
    if (had)
        alpha = static_cast<uint32_t>(s->rsEffectParam) >> 24;
    else if (s->rsEffectParam == -1)
        alpha = 255;
    else
        alpha = static_cast<uint32_t>(clampByte(255 - 2 * int64_t{s->rsEffectParam}));
    // The colour is masked to 24 bits so that nothing from the parameter spills into the alpha
    // byte, and its red and blue are exchanged for the order kept in rsEffectParam.
    s->rsEffectParam = static_cast<int32_t>((alpha << 24) | swapRedBlue(c & 0xFFFFFFu));
    refreshSprite(rh, ho);
}

// ---- The active object's own actions

namespace {
// Shared by the paste and add-backdrop actions. Both end in activeToBackdrop; only a paste of an
// object on layer 0 that has a sprite first goes through activeSprite. A missing or short
// parameter means obstacle 0.
void toBackground(tagEVT act, CRun* rh, bool paste) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr) return;
    tagEVP p = act.param(0);
    int32_t obstacle = p && p.dataSize() >= 2 ? p.readShort(0) : 0;
    if ((ho->hoOEFlags & CObject::OEFLAG_ANIMATIONS) != 0 && ho->roa) ho->roa->animIn(false);
    if (paste && ho->hoLayer == 0 && ho->roc && ho->roc->rcSprite != nullptr && rh->spriteGen != nullptr)
        rh->spriteGen->activeSprite(ho->roc->rcSprite, ACTIVE_SPRITE_PASTE, CRect{});
    rh->activeToBackdrop(ho, obstacle, true);
}
void reorder(tagEVT act, CRun* rh, bool front) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr || !ho->roc || ho->roc->rcSprite == nullptr || rh->spriteGen == nullptr) return;
    if (front)
        rh->spriteGen->moveSpriteToFront(ho->roc->rcSprite);
    else
        rh->spriteGen->moveSpriteToBack(ho->roc->rcSprite);
}
}  // namespace

void actPaste(tagEVT act, CRun* rh) { toBackground(act, rh, true); }
void actAddBackdrop(tagEVT act, CRun* rh) { toBackground(act, rh, false); }
void actToFront(tagEVT act, CRun* rh) { reorder(act, rh, true); }
void actToBack(tagEVT act, CRun* rh) { reorder(act, rh, false); }

// Works on the frames of every direction of the current animation. The list of replacements is
// kept on the bank's image, not on the object, so it stays with the image for any later user of
// the same handle.
void actReplaceColor(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr) return;
    if ((ho->hoOEFlags & CObject::OEFLAG_ANIMATIONS) != 0 && ho->roa) ho->roa->animIn(false);
    uint32_t from = swapRedBlue(colourParam(rh, act, 0));
    uint32_t to = swapRedBlue(colourParam(rh, act, 1));
    CImageBank* bank = rh->rhApp != nullptr ? rh->rhApp->imageBank.get() : nullptr;
    if (ho->roa && ho->roa->raAnimOffset != nullptr && bank != nullptr) {
        const ReplacedColor record{static_cast<uint8_t>(getColorRed(from)), static_cast<uint8_t>(getColorGreen(from)),
                                   static_cast<uint8_t>(getColorBlue(from)), static_cast<uint8_t>(getColorRed(to)),
                                   static_cast<uint8_t>(getColorGreen(to)),   static_cast<uint8_t>(getColorBlue(to)),
                                   0};
        for (const auto& dir : ho->roa->raAnimOffset->anDirs) {
            if (!dir || !dir->adFrames) continue;
            for (int f = 0; f < dir->adNumberOfFrame; f++) {
                CImage* image = bank->getImageFromHandle(dir->adFrames[f]);
                if (image == nullptr) continue;
                if (!image->replacedColors) image->replacedColors = std::make_unique<std::vector<ReplacedColor>>();
                std::vector<ReplacedColor>& list = *image->replacedColors;
                // The same replacement again as the image's last one changes no pixel.
                const bool same = !list.empty() && std::memcmp(&list.back(), &record, 6) == 0;
                if (!same) list.push_back(record);
                image->replaceColors();
            }
        }
    }
    if (ho->roc) ho->roc->rcChanged = 1;
}

void actSetScale(tagEVT act, CRun* rh) {
    scaleAction(act, rh, [](const CRCom&, double v) { return std::pair{v, v}; });
}
void actSetScaleX(tagEVT act, CRun* rh) {
    // The kept axis goes from float to double and back without loss, so the unchanged test in
    // scale still recognises it.
    scaleAction(act, rh, [](const CRCom& rc, double v) { return std::pair{v, static_cast<double>(rc.rcScaleY)}; });
}
void actSetScaleY(tagEVT act, CRun* rh) {
    scaleAction(act, rh, [](const CRCom& rc, double v) { return std::pair{static_cast<double>(rc.rcScaleX), v}; });
}

void actSetAngle(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr) return;
    // The remainder keeps the sign of the value, so negative angles need the addition: -90 gives
    // 270, and 725 gives 5. The stored angle is therefore in 0..359, which makes the comparison
    // below reliable for equivalent angles.
    int32_t a = intParam(rh, act, 0) % 360;
    if (a < 0) a += 360;
    bool quality = (intParam(rh, act, 1) & 0xFF) != 0;
    if (!ho->roc || !ho->ros) return;
    bool was = (ho->ros->rsFlags & CRSpr::RSFLAG_ROTATE_ANTIA) != 0;
    if (a == ho->roc->rcAngle && quality == was) return;
    ho->roc->rcAngle = a;
    setFlag(ho->ros->rsFlags, CRSpr::RSFLAG_ROTATE_ANTIA, quality);
    // Runs after the new angle is stored, as the box is computed from the object's own fields.
    boxFromBank(rh, ho);
    ho->roc->rcChanged = 1;
}

}  // namespace commonroutines
