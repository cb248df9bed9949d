/*
 * Answers expressions about an object's position, movement, animation, values, effect and font,
 * and carries out actions on its text style, display order and layer. An expression finds its
 * object from the current token and writes its answer into the result slot at the current stack
 * position. Functions with arguments must find the object first, since evaluating the arguments
 * moves the token on. With no object the answer is a zero or an empty string, and an action does
 * nothing. Font actions all go through one copy, change and store helper, and order actions need
 * an object that has a sprite.
 */
#include "CCommonExpressions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "CEventProgram.h"
#include "CFontInfo.h"
#include "CImage.h"
#include "CImageBank.h"
#include "CLayer.h"
#include "CMove.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CQualToOiList.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "CommonRoutineSupport.h"
#include "Helpers.h"

namespace commonroutines {
namespace {

constexpr int16_t PARAM_COLOUR = 24;
constexpr int32_t EFFECT_BLEND_CODE = 13;
constexpr int32_t EFFECT_COEFFICIENTS = 0x1000;
constexpr int16_t NO_LIST = -1;
// Two bits are tested together: a layer is shown when 0x10 is set and 0x20000 is clear.
constexpr uint32_t LAYER_SHOWN_MASK = 0x20010, LAYER_SHOWN = 0x10;

CValue& result(CRun* rh) { return *rh->rh4Results[static_cast<size_t>(rh->rh4PosPile)]; }
CObject* expressionObject(CRun* rh) {
    // The list comes from the token under the cursor, so this must be called before arguments()
    // moves the cursor.
    return rh->rhEvtProg != nullptr ? rh->rhEvtProg->get_ExpressionObjects(rh->rh4ExpToken.expOiList()) : nullptr;
}
// The 16-bit number at byte 10 of the token; 0 for a token too short to hold it.
int32_t tokenNumber(tagEXP token) {
    // The number takes bytes 4 and 5 of the data, so six bytes must follow the header.
    return token.expSize() >= tagEXP::HEADER + 6 ? evrec::readS16(token.data() + 4) : 0;
}
// The arguments of a function token, evaluated as integers: the cursor ends at its closing token.
template <size_t N>
std::array<int32_t, N> arguments(CRun* rh) {
    // For two arguments the order is: skip the function token, evaluate the first, skip the
    // separator, evaluate the second. Leaving out an evaluation would leave the cursor in the
    // wrong place for the rest of the expression.
    std::array<int32_t, N> args{};
    for (size_t i = 0; i < N; i++) {
        rh->skipExpToken();  // the function token, then each separator
        args[i] = rh->get_ExpressionInt();
    }
    return args;
}

template <typename F>
void intOf(CRun* rh, F&& read) {
    CObject* ho = expressionObject(rh);
    result(rh).forceInt(ho != nullptr ? read(*ho) : 0);
}
template <typename F>
void movementValue(CRun* rh, F&& read) {
    intOf(rh, [&](CObject& ho) {
        // An object without a movement answers 0, the same as a missing object.
        CMove* m = ho.rom ? ho.rom->rmMovement.get() : nullptr;
        return m != nullptr ? read(*m) : 0;
    });
}
// The sum is made unsigned because signed overflow is undefined; 2147483647 plus 1 wraps to
// -2147483648. `diff` does the same for subtraction.
int32_t sum(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t diff(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// For these inks rsEffectParam is a packed value, with the alpha in the top byte and the colour in
// the low 24 bits. For the others it is a plain number, so the readers below must ask this first.
bool coefficientInk(const CRSpr& s) { return (s.rsEffect & 0xFFF) == EFFECT_BLEND_CODE || (s.rsEffect & EFFECT_COEFFICIENTS) != 0; }
uint32_t unsignedParam(const CRSpr& s) { return static_cast<uint32_t>(s.rsEffectParam); }

// The action point of the current image, as shown, minus its hot spot; zero when it has none.
int32_t actionPointOffset(CRun* rh, const CObject& ho, bool y) {
    if ((ho.hoOEFlags & CObject::OEFLAG_ANIMATIONS) == 0 || !ho.roc || ho.roc->rcImage < 0) return 0;
    CImageBank* bank = rh->rhApp != nullptr ? rh->rhApp->imageBank.get() : nullptr;
    if (bank == nullptr) return 0;
    const CRCom& rc = *ho.roc;
    // The angle and scale are passed on, so both points belong to the turned and scaled image. An
    // action point at 40 with a hot spot at 16 gives an offset of 24, which expActionX adds to the
    // object's x.
    ImageInfo info = bank->getImageInfoEx(rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY);
    if (info.isFound == 0) return 0;
    return y ? info.yAP - info.ySpot : info.xAP - info.xSpot;
}

// Alterable value n (0 to 25) or string n (0 to 9) of the object; 0 or "" when it has none.
void answerValue(CRun* rh, CObject* ho, int32_t n) {
    // The range is checked before getValue is called, so a negative or too large number from an
    // expression answers 0.
    CValue* v = ho != nullptr && ho->rov && n >= 0 && n < 26 ? ho->rov->getValue(n) : nullptr;
    if (v != nullptr)
        result(rh).forceValue(*v);
    else
        result(rh).forceInt(0);
}
void answerString(CRun* rh, CObject* ho, int32_t n) {
    if (ho != nullptr && ho->rov && n >= 0 && n < 10)
        result(rh).forceString(ho->rov->getString(n));
    else
        result(rh).forceString(u"");
}

// ---- Font actions: each works on a copy of the object's font and hands it back.
template <typename F>
void changeFont(tagEVT act, CRun* rh, F&& change) {
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr) return;
    std::unique_ptr<CFontInfo> font = CRun::getObjectFont(ho);
    // The rectangle starts empty and is filled only by a change that also wants a new object size.
    // If it stays empty, a null pointer is handed over in its place. The font copy remains owned
    // here and is released on return.
    CRect rect{};
    change(*font, rect);
    bool resize = rect.right != rect.left || rect.bottom != rect.top;
    CRun::setObjectFont(ho, font.get(), resize ? &rect : nullptr);
}
uint8_t lowByte(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFFu); }
int32_t truncated(double v) {
    // NaN is dealt with first because clamping would let it through and its conversion to an
    // integer is undefined. Other values are limited to the 32-bit range and lose their fraction:
    // 31.9 becomes 31.
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

CSpriteGen* spritesOf(CRun* rh, const CObject* ho) {
    // A generator is returned only when the object has a sprite, so callers that get one may use
    // ho->roc->rcSprite without another check.
    return ho != nullptr && ho->roc && ho->roc->rcSprite != nullptr ? rh->spriteGen : nullptr;
}
void reorderBy(tagEVT act, CRun* rh, bool after) {
    CObject* ho = actionObject(act, rh);
    tagEVP p = act.param(0);
    if (ho == nullptr || !p || p.dataSize() < 2 || rh->rhEvtProg == nullptr) return;
    CObject* other = rh->rhEvtProg->get_ParamActionObjects(p.oiList(), act);
    CSpriteGen* gen = spritesOf(rh, ho);
    // Both objects need a sprite, as the order is defined between two sprites; otherwise nothing
    // moves.
    if (gen == nullptr || spritesOf(rh, other) == nullptr) return;
    if (after)
        gen->moveSpriteAfter(ho->roc->rcSprite, other->roc->rcSprite);
    else
        gen->moveSpriteBefore(ho->roc->rcSprite, other->roc->rcSprite);
}

}  // namespace

// ---- Expressions

void expY(CRun* rh) { intOf(rh, [](CObject& ho) -> int32_t { return ho.hoY; }); }
void expAnimFrame(CRun* rh) { intOf(rh, [](CObject& ho) { return ho.roa ? ho.roa->raAnimFrame : 0; }); }
void expSpeed(CRun* rh) { movementValue(rh, [](CMove& m) { return m.getSpeed(); }); }
void expAcc(CRun* rh) { movementValue(rh, [](CMove& m) { return m.getAcc(); }); }
void expDec(CRun* rh) { movementValue(rh, [](CMove& m) { return m.getDec(); }); }
void expGravity(CRun* rh) { movementValue(rh, [](CMove& m) { return m.getGravity(); }); }
void expDir(CRun* rh) { intOf(rh, [](CObject& ho) { return ho.roc ? ho.roc->rcDir : 0; }); }
void expLeft(CRun* rh) { intOf(rh, [](CObject& ho) { return diff(ho.hoX, ho.hoImgXSpot); }); }
// The right edge is the position plus the width less the hot spot: 100 + 32 - 16 gives 116.
void expRight(CRun* rh) { intOf(rh, [](CObject& ho) { return diff(sum(ho.hoX, ho.hoImgWidth), ho.hoImgXSpot); }); }
void expTop(CRun* rh) { intOf(rh, [](CObject& ho) { return diff(ho.hoY, ho.hoImgYSpot); }); }
void expBottom(CRun* rh) { intOf(rh, [](CObject& ho) { return diff(sum(ho.hoY, ho.hoImgHeight), ho.hoImgYSpot); }); }
void expX(CRun* rh) { intOf(rh, [](CObject& ho) -> int32_t { return ho.hoX; }); }
void expFixed(CRun* rh) {
    intOf(rh, [](CObject& ho) {
        // The creation id fills the upper half and the object number the lower: id 2 and number 5
        // give 131077. Both are cut to 16 unsigned bits first, since a sign-extended number would
        // overwrite the id.
        uint32_t id = static_cast<uint16_t>(ho.hoCreationId), number = static_cast<uint16_t>(ho.hoNumber);
        return static_cast<int32_t>((id << 16) | number);
    });
}
void expFlag(CRun* rh) {
    CObject* ho = expressionObject(rh);
    // The argument is evaluated even when there is no object, because the cursor has to reach the
    // closing token either way.
    int32_t k = arguments<1>(rh)[0];
    bool on = ho != nullptr && ho->rov && ((ho->rov->rvValueFlags >> (static_cast<uint32_t>(k) & 31u)) & 1u) != 0;
    result(rh).forceInt(on ? 1 : 0);
}
void expAnim(CRun* rh) { intOf(rh, [](CObject& ho) { return ho.roa ? ho.roa->raAnimOn : 0; }); }
void expCount(CRun* rh) {
    int32_t count = 0;
    int16_t list = rh->rh4ExpToken.expOiList();
    CEventProgram* prog = rh->rhEvtProg;
    auto add = [&](int32_t oil) {
        if (CObjInfo* info = prog->oilAt(oil)) count = sum(count, info->oilNObjects);
    };
    if (prog != nullptr && list != NO_LIST) {
        if (CQualToOiList* q = prog->qualAt(list)) {
            // The qualifier's list holds pairs of type and list index; the second of each pair
            // leads to the object info. The walk ends at -1 or at the bound taken from nQoi,
            // whichever comes first.
            for (int k = 0; q->qoiList && k + 1 < q->nQoi + 2 && q->qoiList[k] != -1; k += 2) add(q->qoiList[k + 1]);
        } else if (list >= 0) {
            add(list);
        }
    }
    result(rh).forceInt(count);
}
// The value number is stored in the token itself, so no argument is evaluated; expValueN takes it
// from an argument.
void expValue(CRun* rh) { answerValue(rh, expressionObject(rh), tokenNumber(rh->rh4ExpToken)); }
void expSemiTransparency(CRun* rh) {
    intOf(rh, [](CObject& ho) {
        if (!ho.ros) return 0;
        const CRSpr& s = *ho.ros;
        // The top seven bits hold the opacity and the answer runs the other way: an alpha byte of
        // 0x80 gives 64 and so 63, and 255 gives 0.
        if (coefficientInk(s)) return 127 - static_cast<int32_t>(unsignedParam(s) >> 25);
        return s.rsEffectParam == -1 ? 0 : s.rsEffectParam;
    });
}
void expMovement(CRun* rh) { intOf(rh, [](CObject& ho) { return ho.rom ? ho.rom->rmMvtNum : 0; }); }
void expString(CRun* rh) { answerString(rh, expressionObject(rh), tokenNumber(rh->rh4ExpToken)); }
void expFontName(CRun* rh) {
    CObject* ho = expressionObject(rh);
    if (ho == nullptr) {
        result(rh).forceString(u"");
        return;
    }
    result(rh).forceString(CRun::getObjectFont(ho)->lfFaceName);
}
void expFontSize(CRun* rh) {
    intOf(rh, [](CObject& ho) { return CRun::getObjectFont(&ho)->lfHeight; });
}
void expTextColor(CRun* rh) { intOf(rh, [](CObject& ho) { return CRun::getObjectTextColor(&ho); }); }
// Layers are stored from 0 and answered from 1, which matches the number actMoveToLayer takes.
void expLayer(CRun* rh) { intOf(rh, [](CObject& ho) { return sum(ho.hoLayer, 1); }); }
void expActionX(CRun* rh) { intOf(rh, [rh](CObject& ho) { return sum(ho.hoX, actionPointOffset(rh, ho, false)); }); }
void expActionY(CRun* rh) { intOf(rh, [rh](CObject& ho) { return sum(ho.hoY, actionPointOffset(rh, ho, true)); }); }
void expAlpha(CRun* rh) {
    intOf(rh, [](CObject& ho) {
        if (!ho.ros) return 0;
        const CRSpr& s = *ho.ros;
        // Same direction as above on the full byte: alpha 255 answers 0, and 0x80 answers 127.
        if (coefficientInk(s)) return 255 - static_cast<int32_t>(unsignedParam(s) >> 24);
        // Without packed coefficients the stored number is doubled, so 64 answers 128; -1 answers
        // 0.
        return s.rsEffectParam == -1 ? 0 : static_cast<int32_t>(unsignedParam(s) * 2u);
    });
}
void expRgbCoefficient(CRun* rh) {
    intOf(rh, [](CObject& ho) {
        // The alpha byte is cut off and red and blue change places: 0x112233 answers 0x332211. An
        // ink without coefficients answers 0xFFFFFF.
        if (ho.ros && coefficientInk(*ho.ros)) return static_cast<int32_t>(swapRedBlue(unsignedParam(*ho.ros) & 0xFFFFFFu));
        return 0xFFFFFF;
    });
}
void expValueN(CRun* rh) {
    CObject* ho = expressionObject(rh);
    answerValue(rh, ho, arguments<1>(rh)[0]);
}
void expStringN(CRun* rh) {
    CObject* ho = expressionObject(rh);
    answerString(rh, ho, arguments<1>(rh)[0]);
}

void expPixel(CRun* rh) {
    CObject* ho = expressionObject(rh);
    // Both arguments are evaluated before anything is looked up, so the cursor ends correctly even
    // without an object or image.
    auto [x, y] = arguments<2>(rh);
    CImageBank* bank = rh->rhApp != nullptr ? rh->rhApp->imageBank.get() : nullptr;
    // The pixel is read from the stored image of the handle; the object's angle and scale play no
    // part.
    CImage* image = ho != nullptr && ho->roc && bank != nullptr ? bank->getImageFromHandle(ho->roc->rcImage) : nullptr;
    // Only the 24 colour bits are answered.
    result(rh).forceInt(image != nullptr ? static_cast<int32_t>(static_cast<uint32_t>(image->getPixel(x, y)) & 0xFFFFFFu) : 0);
}
void expScaleX(CRun* rh) {
    CObject* ho = expressionObject(rh);
    result(rh).forceDouble(ho != nullptr && ho->roc ? ho->roc->rcScaleX : 0.0);
}
void expScaleY(CRun* rh) {
    CObject* ho = expressionObject(rh);
    result(rh).forceDouble(ho != nullptr && ho->roc ? ho->roc->rcScaleY : 0.0);
}
void expAngle(CRun* rh) { intOf(rh, [](CObject& ho) { return ho.roc ? ho.roc->rcAngle : 0; }); }

// ---- Text style

void actSetFontName(tagEVT act, CRun* rh) {
    tagEVP p = act.param(0);
    std::u16string name = p ? rh->get_EventExpressionString(p) : std::u16string();
    changeFont(act, rh, [&](CFontInfo& font, CRect&) { font.setName(name); });
}
void actSetFontSize(tagEVT act, CRun* rh) {
    int32_t size = intParam(rh, act, 0);
    bool resize = intParam(rh, act, 1) != 0;
    CObject* ho = actionObject(act, rh);
    if (ho == nullptr) return;
    changeFont(act, rh, [&](CFontInfo& font, CRect& rect) {
        // The old height is widened to 64 bits so that the smallest 32-bit number can be negated.
        int64_t old = font.lfHeight;
        font.lfHeight = size;
        // Without a resize the rectangle stays empty, and changeFont then passes no new size.
        if (!resize) return;
        // The ratio uses the magnitude of the old height, as it may be negative. Going from 20 to
        // 30 gives 1.5, so a 100 by 40 object becomes 150 by 60. An old height of 0 keeps the
        // size.
        double ratio = old == 0 ? 1.0 : static_cast<double>(size) / static_cast<double>(old < 0 ? -old : old);
        rect.right = truncated(ratio * ho->hoImgWidth);
        rect.bottom = truncated(ratio * ho->hoImgHeight);
    });
}
void actSetBold(tagEVT act, CRun* rh) {
    int32_t v = intParam(rh, act, 0);
    // Any number other than 0 means bold.
    changeFont(act, rh, [v](CFontInfo& font, CRect&) { font.lfWeight = v != 0 ? 600 : 400; });
}
void actSetItalic(tagEVT act, CRun* rh) {
    int32_t v = intParam(rh, act, 0);
    // Only the low byte is kept, so 256 turns the style off just as 0 does.
    changeFont(act, rh, [v](CFontInfo& font, CRect&) { font.lfItalic = lowByte(v); });
}
void actSetUnderline(tagEVT act, CRun* rh) {
    int32_t v = intParam(rh, act, 0);
    changeFont(act, rh, [v](CFontInfo& font, CRect&) { font.lfUnderline = lowByte(v); });
}
void actSetStrikeOut(tagEVT act, CRun* rh) {
    int32_t v = intParam(rh, act, 0);
    changeFont(act, rh, [v](CFontInfo& font, CRect&) { font.lfStrikeOut = lowByte(v); });
}
void actSetTextColor(tagEVT act, CRun* rh) {
    tagEVP p = act.param(0);
    uint32_t c = 0;
    // A colour parameter holds its number directly, any other code is an expression. Red and blue
    // are swapped before the colour is stored, and a missing parameter gives 0.
    if (p) c = p.evpCode() == PARAM_COLOUR ? static_cast<uint32_t>(intData(p)) : static_cast<uint32_t>(rh->get_EventExpressionInt(p));
    CObject* ho = actionObject(act, rh);
    if (ho != nullptr) CRun::setObjectTextColor(ho, static_cast<int32_t>(swapRedBlue(c)));
}

// ---- Display order and layers

void actBringToFront(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (CSpriteGen* gen = spritesOf(rh, ho)) gen->moveSpriteToFront(ho->roc->rcSprite);
}
void actSendToBack(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    if (CSpriteGen* gen = spritesOf(rh, ho)) gen->moveSpriteToBack(ho->roc->rcSprite);
}
void actMoveBefore(tagEVT act, CRun* rh) { reorderBy(act, rh, false); }
void actMoveAfter(tagEVT act, CRun* rh) { reorderBy(act, rh, true); }

void actMoveToLayer(tagEVT act, CRun* rh) {
    CObject* ho = actionObject(act, rh);
    int32_t n = intParam(rh, act, 0);
    if (ho == nullptr || n < 1 || rh->rhFrame == nullptr) return;
    // The number counts from 1, so 1 is layer 0. A number past the last layer, or the layer the
    // object is already on, changes nothing.
    int32_t l = n - 1;
    const auto& layers = rh->rhFrame->layers;
    if (static_cast<size_t>(l) >= layers.size() || l == ho->hoLayer) return;
    CLayer& layer = *layers[static_cast<size_t>(l)];
    ho->hoLayer = l;
    // The layer's highest order number is raised first and then given to the object, which places
    // it on top: with a maximum of 7 it gets 8.
    layer.nZOrderMax = sum(layer.nZOrderMax, 1);
    // An object without sprite support has its layer number changed but needs none of the display
    // steps below.
    if ((ho->hoOEFlags & CObject::OEFLAG_SPRITES) == 0 || !ho->ros) return;
    CRSpr& s = *ho->ros;
    s.rsLayer = static_cast<int16_t>(l);
    s.rsZOrder = layer.nZOrderMax;
    CSpriteGen* gen = spritesOf(rh, ho);
    if (gen != nullptr) {
        CSprite* sprite = ho->roc->rcSprite;
        gen->setSpriteLayer(sprite, l);
        // The order number is written after setSpriteLayer, so it replaces whatever that call
        // leaves in the sprite.
        sprite->sprZOrder = layer.nZOrderMax;
        s.rsZOrder = sprite->sprZOrder;
    }
    // The object takes on the visibility of its new layer: on a layer that is not shown it is
    // hidden at once.
    if ((static_cast<uint32_t>(layer.dwOptions) & LAYER_SHOWN_MASK) != LAYER_SHOWN) {
        if (gen != nullptr) gen->activeSprite(ho->roc->rcSprite, 1, CRect{});
        s.obHide();
    } else if ((s.rsFlags & CRSpr::RSFLAG_HIDDEN) != 0 && (s.rsFlags & CRSpr::RSFLAG_SHOWN) != 0) {
        // On a shown layer only an object carrying both flags is brought back; one that is hidden
        // without RSFLAG_SHOWN stays hidden.
        s.obShow();
    }
}

}  // namespace commonroutines
