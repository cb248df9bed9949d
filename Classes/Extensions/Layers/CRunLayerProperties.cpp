// The layer object's layers (position, visibility, current layer, scroll coefficients) and its
// expressions: objects by order, the description text of a layer's objects, layer properties.
#include <cfloat>
#include <cstdint>
#include <string>

#include "CExtension.h"
#include "CLayer.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CServices.h"
#include "CSpriteGen.h"
#include "CValue.h"
#include "Layers/CRunLayer.h"
#include "StringUtilities.h"

namespace {

// The low three bits describe the layer's state, the high three are requests this code leaves for
// later handling: a change sets LAYER_REDRAW and, for visibility, one of LAYER_TOHIDE or
// LAYER_TOSHOW.
constexpr int32_t LAYER_XCOEF = 0x1, LAYER_YCOEF = 0x2, LAYER_VISIBLE = 0x10;
constexpr int32_t LAYER_REDRAW = 0x10000, LAYER_TOHIDE = 0x20000, LAYER_TOSHOW = 0x40000;
constexpr uint8_t SCROLL_LAYERS = 2;

// Saturates instead of wrapping: negating INT32_MIN or adding two large offsets passes the 32-bit
// range, so callers work in 64 bits and narrow last.
int32_t narrow(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The layer's position as the object reads and writes it.
int32_t positionX(const CLayer& l) { return narrow(-(static_cast<int64_t>(l.x) + l.dx)); }
// The pending change counts as already made and the sign is turned: y = -30 with dy = -20 reads as
// 50.
int32_t positionY(const CLayer& l) { return narrow(-(static_cast<int64_t>(l.y) + l.dy)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layers

int32_t CRunLayer::nLayers() const {
    // Takes the smaller of the declared count and the real length of the vector, and 0 for a
    // negative count, so a number from 1 to this result is a valid index once lowered by 1.
    if (rh == nullptr || rh->rhFrame == nullptr) return 0;
    const CRunFrame& f = *rh->rhFrame;
    return std::max(0, std::min<int32_t>(f.nLayers, static_cast<int32_t>(f.layers.size())));
}

// Besides a number out of range, an empty slot of the vector also gives null, so callers test the
// result even for numbers within nLayers().
CLayer* CRunLayer::layerAt(int32_t number) const {
    if (number < 1 || number > nLayers()) return nullptr;
    return rh->rhFrame->layers[static_cast<size_t>(number - 1)].get();
}

// Case is ignored and the lowest matching number wins. The 0 for no match is a number layerAt
// refuses, so the two can be chained without a test between them.
int32_t CRunLayer::FindLayerByName(const std::u16string& name) const {
    if (name.empty()) return 0;
    for (int32_t n = 1; n <= nLayers(); n++) {
        const CLayer* l = layerAt(n);
        if (l != nullptr && !l->pName.empty() && equalsCaseInsensitive(l->pName, name)) return n;
    }
    return 0;
}

bool CRunLayer::isLayerVisible(int32_t number) const {
    const CLayer* l = layerAt(number);
    if (l == nullptr) return false;
    // Pending requests outweigh the current state: 0x20010 (visible, to be hidden) answers false,
    // while LAYER_TOSHOW answers true even with the visible bit clear.
    return (l->dwOptions & (LAYER_TOHIDE | LAYER_VISIBLE)) == LAYER_VISIBLE || (l->dwOptions & LAYER_TOSHOW) != 0;
}

// A null pointer leaves that coordinate alone, so one axis can be moved without the other.
void CRunLayer::setLayerPosition(int32_t number, const int32_t* x, const int32_t* y) {
    CLayer* l = layerAt(number);
    if (l == nullptr) return;
    // A coordinate equal to the layer's position with no change pending is left alone; the action
    // does nothing when every coordinate it names is.
    bool moveX = x != nullptr && !(*x == positionX(*l) && l->dx == 0);
    bool moveY = y != nullptr && !(*y == positionY(*l) && l->dy == 0);
    if (!moveX && !moveY) return;
    // Only the pending change is written; l->x stays as it is. With l->x = -100 and 150 asked for,
    // dx becomes -50, and positionX then reads -(-100 - 50) = 150. A named coordinate that is
    // already in place gets 0 again.
    if (x != nullptr) l->dx = narrow(-static_cast<int64_t>(*x) - l->x);
    if (y != nullptr) l->dy = narrow(-static_cast<int64_t>(*y) - l->y);
    l->dwOptions |= LAYER_REDRAW;
    rh->rh3Scrolling |= SCROLL_LAYERS;
}

void CRunLayer::showLayer(int32_t number, bool show) {
    CLayer* l = layerAt(number);
    if (l == nullptr) return;
    const bool visible = (l->dwOptions & LAYER_VISIBLE) != 0;
    if (show == visible) return;
    if (show)
        l->dwOptions = (l->dwOptions & ~LAYER_TOHIDE) | LAYER_REDRAW | LAYER_TOSHOW;
    else
        l->dwOptions = (l->dwOptions & ~LAYER_TOSHOW) | LAYER_REDRAW | LAYER_TOHIDE;
    // The visible bit is not touched here: the request bits carry the change, each clearing its
    // opposite, and this flag reports that layers have changed.
    rh->rh3Scrolling |= SCROLL_LAYERS;
}

void CRunLayer::setLayerCoef(int32_t number, double coef, bool vertical) {
    CLayer* l = layerAt(number);
    if (l == nullptr) return;
    // Held as a 32-bit float (a value past its range becomes its largest).
    if (coef > FLT_MAX) coef = FLT_MAX;
    if (coef < -FLT_MAX) coef = -FLT_MAX;
    // The comparison below must use the rounded value: 0.1 is not exact as a float, so comparing
    // the raw double with the stored one would find a change each time the same coefficient is
    // set.
    const double stored = static_cast<float>(coef);
    double& current = vertical ? l->yCoef : l->xCoef;
    if (stored == current) return;
    current = stored;
    const int32_t bit = vertical ? LAYER_YCOEF : LAYER_XCOEF;
    // The axis bit says that the coefficient differs from 1.0, so it has to be cleared when the
    // value returns to 1.0.
    if (stored != 1.0)
        l->dwOptions |= bit;
    else
        l->dwOptions &= ~bit;
}

// ---------------------------------------------------------------------------------------------
// Expressions

int32_t CRunLayer::expGetFV(const std::u16string& name) const {
    // An empty name stands for the object held by action 3. Otherwise the first object of a
    // matching type answers, case ignored; one whose sprite is being deleted is passed over, one
    // without a sprite is accepted.
    if (name.empty()) return holdFValue;
    for (CObject* o : rh->rhObjectList) {
        if (o == nullptr || o->hoOiList == nullptr || !o->hoOiList->oilName) continue;
        if (!equalsCaseInsensitive(*o->hoOiList->oilName, name)) continue;
        CSprite* s = spriteOf(o);
        if (s != nullptr && pending(s)) continue;
        return o->fixedValue();
    }
    return 0;
}

// Sprites of one key lie together in the list, so the walk can stop at the first different key.
int32_t CRunLayer::expGetNumLevels() const {
    int32_t count = 0;
    for (CSprite* s = firstLive(); s != nullptr && s->sprLayer == currentKey(); s = s->objNext)
        if (!pending(s)) count++;
    return count;
}

// Searches every layer, not just the current one, and counts from 1 at the back of the target's
// own run. With keys 1, 1, 2, 3, 3 the last sprite gets level 2, because the count restarts at the
// first 3 and the even key is skipped. A target that is being deleted or has an even key gives 0.
int32_t CRunLayer::expGetLevel(int32_t fixedValue) const {
    CSprite* target = spriteOfFixed(fixedValue);
    CSpriteGen* sg = sprites();
    if (target == nullptr || sg == nullptr) return 0;
    int32_t count = 1;
    int32_t key = -1;
    for (CSprite* s = sg->firstSprite; s != nullptr; s = s->objNext) {
        if ((s->sprLayer & 1) == 0) continue;
        if (s->sprLayer != key) {
            key = s->sprLayer;
            count = 1;
        }
        if (pending(s)) continue;
        if (s == target) return count;
        count++;
    }
    return 0;
}

int32_t CRunLayer::expGetLevelFV(int32_t n) const {
    CSpriteGen* sg = sprites();
    if (sg == nullptr) return 0;
    const int32_t k = currentKey();
    CSprite* s = sg->firstSprite;
    while (s != nullptr && s->sprLayer != k) s = s->objNext;
    // Sprites being deleted do take a position here, but are never the answer: if the second is
    // being deleted, n = 2 gives the owner of the third. An n of 1 or less gives the first live
    // one.
    for (int64_t position = 1; s != nullptr && s->sprLayer == k; s = s->objNext, position++)
        if (position >= n && !pending(s)) return ownerFixed(s);
    return 0;
}

std::u16string CRunLayer::lyrGetList(int32_t start, int32_t count) const {
    std::u16string text = u"Lvl\tName\tFV\n\n";
    // The end is exclusive: start 3 with count 2 stops on reaching position 5, listing 3 and 4.
    // The sum is 64-bit because a start near INT32_MAX would overflow.
    const int64_t end = static_cast<int64_t>(start) + count;
    int64_t position = 0;
    for (CSprite* s = firstLive(); s != nullptr && s->sprLayer == currentKey(); s = s->objNext) {
        // From the start position on, a sprite being deleted takes no position.
        if (position + 1 >= start && pending(s)) continue;
        position++;
        if (position >= end) break;
        // A sprite without an owner has already taken its position, so it uses up one of the
        // entries without adding a line.
        if (position < start || pending(s) || s->sprExtraInfo == nullptr) continue;
        const CObject* owner = s->sprExtraInfo;
        text += u'\t';
        if (owner->hoOiList != nullptr && owner->hoOiList->oilName) text += *owner->hoOiList->oilName;
        text += u'\t';
        text += CServices::intToString(owner->fixedValue(), 0);
        text += u'\n';
    }
    return text;
}

CValue* CRunLayer::expression(int32_t num) {
    // expGetFV walks the object list through rh without a test of its own, so this one must come
    // first.
    if (rh == nullptr || ho == nullptr) return nullptr;
    auto intParam = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getInt() : 0;
    };
    // A parameter that is not a string reads as an empty one, which makes expression 0 answer the
    // held object and the searches by layer name find nothing.
    auto stringParam = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr && v->getType() == CValue::TYPE_STRING ? v->getString() : std::u16string();
    };
    switch (num) {
        case 0: return rh->getTempValue(expGetFV(stringParam()));
        case 1: return rh->getTempValue(ownerFixed(lastLive()));
        case 2: return rh->getTempValue(ownerFixed(firstLive()));
        case 3: return rh->getTempString(lyrGetList(intParam(), 1));
        case 4: return rh->getTempString(lyrGetList(intParam(), 10));
        case 5: return rh->getTempValue(expGetNumLevels());
        case 6: return rh->getTempValue(expGetLevel(intParam()));
        case 7: return rh->getTempValue(expGetLevelFV(intParam()));
        case 8:
        case 9:
        case 10:
        case 11: {
            // Numbers below 10 take a layer number, 10 and 11 a name; even ones give x, odd ones
            // y. So 11 is the y of a named layer. An unknown layer answers 0, the same as a layer
            // placed at 0.
            const CLayer* l = layerAt(num < 10 ? intParam() : FindLayerByName(stringParam()));
            if (l == nullptr) return rh->getTempValue(0);
            return rh->getTempValue(num % 2 == 0 ? positionX(*l) : positionY(*l));
        }
        case 12: return rh->getTempValue(nLayers());
        case 13: {
            const CLayer* l = layerAt(intParam());
            return rh->getTempString(l != nullptr ? l->pName : std::u16string());
        }
        case 14: return rh->getTempValue(FindLayerByName(stringParam()));
        case 15: return rh->getTempValue(wCurrentLayer + 1);
        case 16:
        case 17:
        case 18:
        case 19: {
            // Same scheme as for positions, with the split at 18: 16 and 17 by number, 18 and 19
            // by name.
            const CLayer* l = layerAt(num < 18 ? intParam() : FindLayerByName(stringParam()));
            if (l == nullptr) return rh->getTempValue(0);
            return rh->getTempDouble(num % 2 == 0 ? l->xCoef : l->yCoef);
        }
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
            ho->getExpParam();
            return rh->getTempValue(0);
        default: return nullptr;
    }
}
