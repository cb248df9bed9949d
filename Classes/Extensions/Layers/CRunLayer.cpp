// The layer object's drawing order: finding objects and sprites, exchanges and moves within a
// layer's run, the sort, the order tests and the selection filter. The layer properties and the
// expressions are in CRunLayerProperties.cpp.
#include "Layers/CRunLayer.h"

#include <algorithm>
#include <cmath>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "CSpriteGen.h"
#include "DumpSink.h"
#include "SelectionChain.h"

namespace {

// A double truncated toward zero into 32 bits, saturated; 0 for NaN.
int32_t truncated(double v) {
    // NaN is the one value not equal to itself, so it is caught here. Casting an out-of-range
    // double to int32_t is undefined in C++, hence the two bounds before the cast: 3e9 gives
    // INT32_MAX, and -2.7 gives -2.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

bool CRunLayer::createRunObject(CFile*, CCreateObjectInfo*, int32_t) {
    // The current layer starts as the one the layer object itself sits on, or 0 when there is no
    // host object. It is kept counted from 0.
    wCurrentLayer = ho != nullptr ? ho->hoLayer : 0;
    return false;
}

void CRunLayer::dumpFields(DumpSink& sink) {
    // Written counted from 1, the way actions 38 and 39 take layer numbers, while the field itself
    // counts from 0.
    sink.integer("currentLayer", static_cast<int64_t>(wCurrentLayer) + 1);
    sink.integer("heldObject", holdFValue);
}

// ---------------------------------------------------------------------------------------------
// Objects and sprites

CSpriteGen* CRunLayer::sprites() const { return rh != nullptr ? rh->spriteGen : nullptr; }

CObject* CRunLayer::objectOf(int32_t fixedValue) const {
    if (rh == nullptr) return nullptr;
    // A fixed value of 0 stands for the held object, the one action 3 stored in holdFValue.
    return rh->getLiveObjectFromFixed(fixedValue == 0 ? holdFValue : fixedValue);
}

CSprite* CRunLayer::spriteOf(const CObject* ho) { return ho != nullptr && ho->roc ? ho->roc->rcSprite : nullptr; }

int32_t CRunLayer::ownerFixed(const CSprite* s) {
    return s != nullptr && s->sprExtraInfo != nullptr ? s->sprExtraInfo->fixedValue() : 0;
}

// Walks up from the back of the sprite list. The list is grouped by ascending layer key, so the
// walk can skip every lower key and then check once whether it stopped in the current layer.
// Sprites waiting for deletion are skipped at this end only; some may still lie further inside the
// run. Null when the layer has no live sprite.
CSprite* CRunLayer::firstLive() const {
    CSpriteGen* sg = sprites();
    if (sg == nullptr) return nullptr;
    const int32_t k = currentKey();
    CSprite* s = sg->firstSprite;
    while (s != nullptr && (s->sprLayer < k || pending(s))) s = s->objNext;
    return s != nullptr && s->sprLayer == k ? s : nullptr;
}

// The mirror of firstLive: it walks down from the front of the list and skips higher layer keys
// and sprites waiting for deletion. When the layer holds one live sprite both return that same
// sprite, which callers test for as nothing to reorder.
CSprite* CRunLayer::lastLive() const {
    CSpriteGen* sg = sprites();
    if (sg == nullptr) return nullptr;
    const int32_t k = currentKey();
    CSprite* s = sg->lastSprite;
    while (s != nullptr && (s->sprLayer > k || pending(s))) s = s->objPrev;
    return s != nullptr && s->sprLayer == k ? s : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Exchanges and moves

void CRunLayer::lyrSwapThem(CSprite* a, CSprite* b, bool mark) {
    CSpriteGen* sg = sprites();
    // Sprites of different layers are never exchanged, since that would break the grouping by
    // layer key that firstLive, lastLive and moveToN rely on. Null arguments are accepted and do
    // nothing, so callers may pass a neighbour or a lookup result unchecked.
    if (sg == nullptr || a == nullptr || b == nullptr || a == b || a->sprLayer != b->sprLayer) return;
    sg->swapSprites(a, b);
    if (!mark) return;
    for (CSprite* s : {a, b})
        if ((s->sprFlags & SF_HIDDEN) == 0) sg->activeSprite(s, 1, CRect{});
}

// Moves the sprite by exchanging it with its neighbour n times. The neighbour is read afresh each
// round because the exchange has changed the links. At the edge of the layer the walk stops early:
// in a run A B C D, moving B forward by 5 makes two exchanges and leaves it last. A zero or
// negative n does nothing.
void CRunLayer::stepBy(CSprite* s, int32_t n, bool forward) {
    if (s == nullptr) return;
    for (int32_t i = 0; i < n; i++) {
        CSprite* other = forward ? s->objNext : s->objPrev;
        if (other == nullptr || other->sprLayer != s->sprLayer) return;
        lyrSwapThem(s, other, true);
    }
}

// Puts the sprite at place n of its own layer's run, counted from 1 at the back. The walk finds
// the sprite now at that place, and the side to insert on depends on whether the moving sprite
// lies before it. In A B C D, moving A to 3 puts it after C, giving B C A D; moving D to 2 puts it
// before B, giving A D B C.
void CRunLayer::moveToN(CSprite* s, int32_t n) {
    CSpriteGen* sg = sprites();
    if (sg == nullptr || s == nullptr || n < 1) return;
    CSprite* target = sg->firstSprite;
    while (target != nullptr && target->sprLayer != s->sprLayer) target = target->objNext;
    bool passed = false;  // whether the walk met the object's sprite before the target
    for (int32_t position = 1; target != nullptr && target->sprLayer == s->sprLayer && position < n; position++) {
        passed = passed || target == s;
        target = target->objNext;
    }
    // A place beyond the end of the run leaves the order as it is rather than moving the sprite to
    // the front, and a sprite already at place n stays.
    if (target == nullptr || target->sprLayer != s->sprLayer || target == s) return;
    if (passed)
        sg->moveSpriteAfter(s, target);
    else
        sg->moveSpriteBefore(s, target);
}

// Reverses the current layer's run by exchanging its outermost live sprites and working inward.
// For A B C D it exchanges A with D, then B with C.
void CRunLayer::actReverse() {
    CSprite* first = firstLive();
    CSprite* last = lastLive();
    if (first == nullptr || last == nullptr || first == last) return;
    // Each exchange brings the pair one step closer from both ends; the list's length bounds them.
    for (int32_t guard = sprites()->getNSprites(); guard >= 0; guard--) {
        // The inner neighbours are read before the exchange, which rewrites the links of both
        // sprites.
        CSprite* afterFirst = first->objNext;
        CSprite* beforeLast = last->objPrev;
        bool neighbours = afterFirst == last;
        lyrSwapThem(first, last, true);
        // An even run ends when the pair just exchanged were neighbours, an odd one when a single
        // sprite is left between them. In A B C, after A and C are exchanged, both inner pointers
        // are B and it stays in the middle.
        if (neighbours || afterFirst == beforeLast) return;
        first = afterFirst;
        last = beforeLast;
    }
}

// Sorts the current layer's run without exchanging sprites one by one. Each sprite becomes a
// 64-bit entry with the rank of its value in the high half and its present place in the low half.
// The entries are sorted, and only the stretch that changed is relinked. d is the value used where
// a sprite has no alterable value i to offer.
void CRunLayer::lyrSortBy(int32_t kind, int32_t d, int32_t i) {
    CSpriteGen* sg = sprites();
    CSprite* first = firstLive();
    CSprite* last = lastLive();
    if (sg == nullptr || first == nullptr || last == nullptr || first == last) return;
    sortEntries.clear();
    sortPlaces.clear();
    // Kinds 0 and 1 sort by x, 2 and 3 by y, 4 and 5 by alterable value; 0, 2 and 4 put the largest
    // value at the back (the start), 1, 3 and 5 the smallest. Any other kind keeps the order.
    const int32_t by = kind >= 0 && kind <= 5 ? kind / 2 : -1;
    const uint32_t largestFirst = kind % 2 == 0 ? 0xFFFFFFFFu : 0u;
    // With an index out of range no alterable value is read, so every sprite gets d and the order
    // stays as it was.
    const bool useValue = by == 2 && i >= 0 && i < CDefValues::VALUES_NUMBEROF_ALTERABLE;
    bool entriesAscend = true, ordersAscend = true;
    uint64_t lastEntry = 0;
    int32_t lastOrder = INT32_MIN;
    // Every sprite from the run's first live one to its last carries the run's layer key, so their
    // values alone order them.
    for (CSprite* s = first; s != nullptr; s = s->objNext) {
        // A sprite being deleted is sorted by its own position and the default; another by its
        // owner's position and alterable value.
        int32_t x = s->sprX, y = s->sprY, value = d;
        CObject* owner = pending(s) ? nullptr : s->sprExtraInfo;
        if (owner != nullptr) {
            x = owner->hoX;
            y = owner->hoY;
            if (useValue && owner->rov)
                if (CValue* v = owner->rov->getValue(i)) value = truncated(v->getDouble());
        }
        // The value's rank: its bits with the sign flipped ascend as it does.
        const uint32_t rank = (static_cast<uint32_t>(by == 0 ? x : by == 1 ? y : value) ^ 0x80000000u) ^ largestFirst;
        // For x values 10, 30, 30 with the largest first, the ranks are 0x7FFFFFF5, 0x7FFFFFE1 and
        // 0x7FFFFFE1, so the places sort as 1, 2, 0. The two equal sprites keep their order
        // because their places decide between them.
        const uint64_t entry = (by < 0 ? 0 : uint64_t{rank} << 32) | static_cast<uint32_t>(sortPlaces.size());
        if (entry < lastEntry) entriesAscend = false;
        // Tracked apart from the entries: the sprites may already stand in sorted order while
        // their z-orders do not ascend, and then the z-orders still need to be handed out again.
        if (s->sprZOrder < lastOrder) ordersAscend = false;
        lastEntry = entry;
        lastOrder = s->sprZOrder;
        sortEntries.push_back(entry);
        sortPlaces.push_back({s, s->sprZOrder});
        if ((s->sprFlags & (SF_HIDDEN | SF_TOHIDE)) == 0) sg->activeSprite(s, 1, CRect{});
        if (s == last) break;
    }
    // The entries are distinct, their places differing, so their ascending order is the order
    // repeated exchanges of neighbours out of order would give: a stable sort of the values.
    if (!entriesAscend) std::sort(sortEntries.begin(), sortEntries.end());
    const size_t count = sortEntries.size();
    auto placeOf = [this](size_t n) { return static_cast<size_t>(sortEntries[n] & 0xFFFFFFFFu); };
    // The stretches at both ends whose sprites kept their places keep their links.
    size_t lo = 0, hi = count;
    while (lo < hi && placeOf(lo) == lo) lo++;
    while (hi > lo && placeOf(hi - 1) == hi - 1) hi--;
    // The run's z-orders are handed out again in ascending order along it, so the order tests and
    // later insertions agree with it; where they already ascend, a sprite that kept its place keeps
    // its own. From here, a place's z-order is the one handed out there.
    if (!ordersAscend) {
        sortOrders.clear();
        for (const SortPlace& p : sortPlaces) sortOrders.push_back(p.zOrder);
        std::sort(sortOrders.begin(), sortOrders.end());
        for (size_t n = 0; n < count; n++) {
            sortPlaces[n].zOrder = sortOrders[n];
            // Sprites outside the stretch lo to hi are not visited by the relinking below, so they
            // get their new z-order here.
            if (n < lo || n >= hi) sortPlaces[n].sprite->sprZOrder = sortOrders[n];
        }
    }
    // Reached with nothing to relink when no sprite changed place; any z-order repair has been
    // done by then.
    if (lo == hi) return;
    // The stretch between relinked in the new order.
    CSprite* prev = lo > 0 ? sortPlaces[lo - 1].sprite : first->objPrev;
    // Taken from the old links before the loop overwrites them. With values 5, 9, 7, 12 sorted
    // smallest first, the places become 0, 2, 1, 3, so lo is 1 and hi is 3: only the two middle
    // sprites are relinked, between the first and the fourth.
    CSprite* after = hi < count ? sortPlaces[hi].sprite : last->objNext;
    for (size_t n = lo; n < hi; n++) {
        CSprite* s = sortPlaces[placeOf(n)].sprite;
        // The z-order belongs to the place, not the sprite: the sprite now standing at n takes the
        // one recorded for n.
        s->sprZOrder = sortPlaces[n].zOrder;
        s->objPrev = prev;
        if (prev != nullptr)
            prev->objNext = s;
        else
            sg->firstSprite = s;
        prev = s;
    }
    // Closes the far end of the stretch. prev is not null here, because lo is less than hi and the
    // loop ran at least once.
    prev->objNext = after;
    if (after != nullptr)
        after->objPrev = prev;
    else
        sg->lastSprite = prev;
}

bool CRunLayer::pending(const CSprite* s) { return (s->sprFlags & SF_TOKILL) != 0; }

// ---------------------------------------------------------------------------------------------
// Order tests

bool CRunLayer::isAbove(int32_t a, int32_t b) const {
    CSprite* sa = spriteOfFixed(a);
    CSprite* sb = spriteOfFixed(b);
    return sa != nullptr && sb != nullptr && CSpriteGen::isSpriteAfter(sa, sb);
}

bool CRunLayer::isBelow(int32_t a, int32_t b) const {
    CSprite* sa = spriteOfFixed(a);
    CSprite* sb = spriteOfFixed(b);
    return sa != nullptr && sb != nullptr && CSpriteGen::isSpriteBefore(sa, sb);
}

bool CRunLayer::isBetween(int32_t a, int32_t b, int32_t c) const {
    CSpriteGen* sg = sprites();
    CSprite* s1 = spriteOfFixed(a);
    CSprite* s2 = spriteOfFixed(b);
    CSprite* s3 = spriteOfFixed(c);
    if (sg == nullptr || s1 == nullptr || s2 == nullptr || s3 == nullptr) return false;
    // Places are counted along the whole sprite list, so sprites of different layers can be
    // compared too. -1 marks a sprite the walk did not meet.
    int64_t p1 = -1, p2 = -1, p3 = -1, p = 0;
    for (CSprite* s = sg->firstSprite; s != nullptr; s = s->objNext, p++) {
        if (s == s1) p1 = p;
        if (s == s2) p2 = p;
        if (s == s3) p3 = p;
    }
    if (p1 < 0 || p2 < 0 || p3 < 0) return false;
    // The second and third objects may stand in either order. With places 4, 2 and 7 the first is
    // between them. The comparisons are strict, so naming the same object twice gives false.
    return (p2 < p1 && p1 < p3) || (p3 < p1 && p1 < p2);
}

bool CRunLayer::isAtBack(int32_t fixedValue) const {
    CSprite* s = firstLive();
    int32_t fv = fixedValue == 0 ? holdFValue : fixedValue;
    // The test is against the current layer, not the object's own, so an object on another layer
    // fails it. The owner is checked first because ownerFixed gives 0 for a sprite without one,
    // which would otherwise match a fixed value of 0.
    return s != nullptr && s->sprExtraInfo != nullptr && ownerFixed(s) == fv;
}

bool CRunLayer::isAtFront(int32_t fixedValue) const {
    CSprite* s = lastLive();
    int32_t fv = fixedValue == 0 ? holdFValue : fixedValue;
    return s != nullptr && s->sprExtraInfo != nullptr && ownerFixed(s) == fv;
}

// ---------------------------------------------------------------------------------------------
// Selection

bool CRunLayer::selectedNow(const CObjInfo* oil) const {
    // A type's selection counts only while its stamp equals the event program's current count.
    // With any other stamp its selection fields are left over, and callers take all instances of
    // the type instead.
    return rh != nullptr && rh->rhEvtProg != nullptr && oil->oilEventCount == rh->rhEvtProg->rh2EventCount;
}

// The instance serves only to reach its type. The result is the first selected instance of that
// type, or the first of all its instances when there is no current selection, so it may differ
// from the object passed in. On failure fixedValue is left untouched.
bool CRunLayer::lyrGetFVfromOIL(const CObject* instance, int32_t& fixedValue) const {
    if (instance == nullptr || instance->hoOiList == nullptr || rh == nullptr || rh->rhEvtProg == nullptr) return false;
    const CObjInfo* oil = instance->hoOiList;
    CObject* first = rh->rhEvtProg->objectAt(selectedNow(oil) ? oil->oilListSelected : oil->oilObject);
    if (first == nullptr) return false;
    fixedValue = first->fixedValue();
    return true;
}

CObjInfo* CRunLayer::typeOfParam(CCndExtension* cnd, int32_t num) const {
    if (rh == nullptr || rh->rhEvtProg == nullptr) return nullptr;
    tagEVP p = cnd->getParamObject(rh, num);
    // The type index is a 16-bit number, so a parameter with fewer than two bytes of data cannot
    // hold one.
    if (!p || p.dataSize() < 2) return nullptr;
    int16_t oiList = p.oiList();
    if (oiList < 0) return nullptr;  // a qualifier, or no type
    return rh->rhEvtProg->oilAt(oiList);
}

// Copies the type's instances into a vector, along the selection links when the type has a current
// selection and along the links of all instances otherwise. It uses rh and the event program
// unchecked: callers must pass a type obtained from typeOfParam, which returns null without them.
void CRunLayer::instancesOf(const CObjInfo* oil, std::vector<CObject*>& out) const {
    out.clear();
    CEventProgram* prog = rh->rhEvtProg;
    const bool selected = selectedNow(oil);
    const int64_t count = selected ? oil->oilNumOfSelected : oil->oilNObjects;
    // The walk is held to the recorded count and to the size of the object list, so links that
    // form a loop cannot keep it running.
    const int64_t bound = std::min<int64_t>(count, static_cast<int64_t>(rh->rhObjectList.size()));
    CObject* ho = prog->objectAt(selected ? oil->oilListSelected : oil->oilObject);
    for (int64_t n = 0; ho != nullptr && n < bound; n++) {
        out.push_back(ho);
        ho = prog->objectAt(selected ? ho->hoNextSelected : ho->hoNumNext);
    }
}

// Keeps those instances of parameter p's type that pass test t: 0 at the back, 1 at the front, 2
// above some instance of parameter q's type, 3 below one. One comparison with an extreme replaces
// testing each pair: with others at places 3 and 8, an object at 5 is above the one at 3 and below
// the one at 8, so it passes both 2 and 3.
bool CRunLayer::lyrProcessCondition(CCndExtension* cnd, int32_t t, int32_t p, int32_t q) {
    CObjInfo* t1 = typeOfParam(cnd, p);
    if (t1 == nullptr) return false;
    instancesOf(t1, candidates);
    if (candidates.empty()) return false;
    if (t >= 2) {
        CObjInfo* t2 = typeOfParam(cnd, q);
        if (t2 == nullptr) return false;
        instancesOf(t2, others);
        if (others.empty()) return false;
    }
    // Above some other object is above the lowest of them, below one below the highest.
    const CSprite* extreme = nullptr;
    if (t >= 2)
        for (CObject* o : others) {
            const CSprite* s = spriteOfFixed(o->fixedValue());
            if (s != nullptr && (extreme == nullptr || (t == 2 ? CSpriteGen::isSpriteBefore(s, extreme)
                                                               : CSpriteGen::isSpriteAfter(s, extreme))))
                extreme = s;
        }
    passed.clear();
    for (CObject* c : candidates) {
        const int32_t fv = c->fixedValue();
        bool pass = false;
        switch (t) {
            case 0: pass = isAtBack(fv); break;
            case 1: pass = isAtFront(fv); break;
            case 2: pass = CSpriteGen::isSpriteAfter(spriteOfFixed(fv), extreme); break;
            default: pass = CSpriteGen::isSpriteBefore(spriteOfFixed(fv), extreme); break;
        }
        if (pass) passed.push_back(c);
    }
    if (passed.empty()) {
        t1->oilListSelected = -1;
        t1->oilNumOfSelected = 0;
        return false;
    }
    // Built only after the tests are done, from the passing instances in the order they were
    // listed. The next condition of the event then sees the narrowed selection.
    SelectionChain chain(*rh->rhEvtProg, t1);
    for (CObject* c : passed) chain.add(c);
    return true;
}

bool CRunLayer::cndBetweenObj(CCndExtension* cnd) {
    // T1's selection as the condition found it, put back should the first orientation fail, so
    // that the other orientation starts from the same instances (the objects an earlier condition
    // of the event excluded stay excluded).
    CObjInfo* t1 = typeOfParam(cnd, 0);
    int16_t keptHead = -1;
    int32_t keptCount = 0;
    int64_t keptStamp = -1;
    bool hadSelection = false;
    keptChain.clear();
    if (t1 != nullptr) {
        keptHead = t1->oilListSelected;
        keptCount = t1->oilNumOfSelected;
        keptStamp = t1->oilEventCount;
        hadSelection = selectedNow(t1);
        if (hadSelection) {
            instancesOf(t1, candidates);
            // The links are saved along with the head and count, because the first orientation may
            // rebuild the chain through these same objects.
            for (CObject* c : candidates) keptChain.push_back({c, c->hoNextSelected});
        }
    }
    // The second call starts from the selection the first one left, so an instance must pass both:
    // above some object of the second type and below some object of the third.
    if (lyrProcessCondition(cnd, 2, 0, 1) && lyrProcessCondition(cnd, 3, 0, 2)) return true;
    if (t1 != nullptr) {
        if (hadSelection) {
            t1->oilListSelected = keptHead;
            t1->oilNumOfSelected = keptCount;
            t1->oilEventCount = keptStamp;
            for (const KeptLink& l : keptChain) l.ho->hoNextSelected = l.next;
        } else {
            // No selection was current on entry, so the stamp is made stale. selectedNow then
            // fails and the other orientation starts from all instances of the type.
            t1->oilEventCount = -1;
        }
    }
    return lyrProcessCondition(cnd, 3, 0, 1) && lyrProcessCondition(cnd, 2, 0, 2);
}

// ---------------------------------------------------------------------------------------------
// Dispatch

bool CRunLayer::condition(int32_t num, CCndExtension* cnd) {
    if (cnd == nullptr || rh == nullptr) return false;
    auto fv = [&](int32_t n) { return cnd->getParamExpression(rh, n); };
    switch (num) {
        case 0: return isAtBack(fv(0));
        case 1: return isAtFront(fv(0));
        case 2: {
            // Read into a local first because C++ does not fix the order in which function
            // arguments are evaluated, and parameter expressions should be evaluated in their own
            // order.
            int32_t a = fv(0);
            return isAbove(a, fv(1));
        }
        case 3: {
            int32_t a = fv(0);
            return isBelow(a, fv(1));
        }
        case 4: {
            int32_t a = fv(0);
            int32_t b = fv(1);
            return isBetween(a, b, fv(2));
        }
        case 5: return lyrProcessCondition(cnd, 0, 0, 0);
        case 6: return lyrProcessCondition(cnd, 1, 0, 0);
        case 7: return lyrProcessCondition(cnd, 2, 0, 1);
        case 8: return lyrProcessCondition(cnd, 3, 0, 1);
        case 9: return cndBetweenObj(cnd);
        case 10: return isLayerVisible(cnd->getParamExpression(rh, 0));
        case 11: return isLayerVisible(FindLayerByName(cnd->getParamExpString(rh, 0)));
        default: return false;
    }
}

void CRunLayer::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    CSpriteGen* sg = sprites();
    auto expr = [&](int32_t n) { return act->getParamExpression(rh, n); };
    // The fixed value of the first selected instance of object parameter n's type.
    auto firstOf = [&](int32_t n, int32_t& out) { return lyrGetFVfromOIL(act->getParamObject(rh, n), out); };
    int32_t a = 0, b = 0;
    // Many actions come in two forms that share a case: one takes a fixed value as an expression,
    // the other an object parameter. In the first form the comma expression stores the value and
    // yields true; in the second, firstOf may fail, and then nothing is done.
    switch (num) {
        case 16:
        case 0:
            if (num == 0 ? (a = expr(0), true) : firstOf(0, a)) {
                CSprite* s = spriteOfFixed(a);
                // The previous sprite lies one step toward the back. At the back of the layer it
                // is null or belongs to another layer, and lyrSwapThem then does nothing.
                if (s != nullptr) lyrSwapThem(s, s->objPrev, true);
            }
            return;
        case 17:
        case 1:
            if (num == 1 ? (a = expr(0), true) : firstOf(0, a)) {
                CSprite* s = spriteOfFixed(a);
                if (s != nullptr) lyrSwapThem(s, s->objNext, true);
            }
            return;
        case 2:
            a = expr(0);
            b = expr(1);
            lyrSwapThem(spriteOfFixed(a), spriteOfFixed(b), true);
            return;
        case 18:
            if (firstOf(0, a) && firstOf(1, b)) lyrSwapThem(spriteOfFixed(a), spriteOfFixed(b), true);
            return;
        case 3:
            if (firstOf(0, a)) holdFValue = a;
            return;
        case 4:
        case 19:
            if (sg != nullptr && (num == 4 ? (a = expr(0), true) : firstOf(0, a)))
                if (CSprite* s = spriteOfFixed(a)) sg->moveSpriteToFront(s);
            return;
        case 5:
        case 20:
            if (sg != nullptr && (num == 5 ? (a = expr(0), true) : firstOf(0, a)))
                if (CSprite* s = spriteOfFixed(a)) sg->moveSpriteToBack(s);
            return;
        case 6:
        case 7:
        case 21:
        case 22:
            if (num < 8 ? (a = expr(0), true) : firstOf(0, a)) {
                int32_t n = expr(1);
                // Actions 7 and 22 step toward the front, 6 and 21 toward the back.
                stepBy(spriteOfFixed(a), n, num == 7 || num == 22);
            }
            return;
        case 8: actReverse(); return;
        case 9:
        case 10:
        case 23:
        case 24: {
            bool ok = num < 11 ? (a = expr(0), b = expr(1), true) : (firstOf(0, a) && firstOf(1, b));
            if (!ok || sg == nullptr) return;
            CSprite* s = spriteOfFixed(a);
            CSprite* other = spriteOfFixed(b);
            if (s == nullptr || other == nullptr) return;
            if (num == 9 || num == 23)
                sg->moveSpriteAfter(s, other);
            else
                sg->moveSpriteBefore(s, other);
            return;
        }
        case 11:
        case 25:
            if (num == 11 ? (a = expr(0), true) : firstOf(0, a)) {
                int32_t n = expr(1);
                moveToN(spriteOfFixed(a), n);
            }
            return;
        case 12: lyrSortBy(0, 0, 0); return;
        case 13: lyrSortBy(2, 0, 0); return;
        case 14: lyrSortBy(1, 0, 0); return;
        case 15: lyrSortBy(3, 0, 0); return;
        case 26:
        case 27: {
            int32_t index = act->getParamAltValue(rh, 0);
            int32_t d = expr(1);
            // Action 26 puts the largest alterable value at the back, 27 the smallest. Sprites
            // without that value are ranked by d.
            lyrSortBy(num == 26 ? 4 : 5, d, index);
            return;
        }
        default: break;
    }
    // Actions 28 to 43: the frame's layers.
    switch (num) {
        case 28:
        case 29:
        case 30: {
            int32_t layer = expr(0);
            int32_t x = expr(1);
            // Actions 28 and 29 carry a single coordinate, in parameter 1, so it is read once and
            // used for whichever axis applies: 28 passes only x, 29 only y, 30 both. A null
            // pointer marks the axis the action does not give.
            int32_t y = num == 30 ? expr(2) : x;
            setLayerPosition(layer, num != 29 ? &x : nullptr, num != 28 ? &y : nullptr);
            return;
        }
        case 33:
        case 34:
        case 35: {
            std::u16string name = act->getParamExpString(rh, 0);
            int32_t x = expr(1);
            int32_t y = num == 35 ? expr(2) : x;
            setLayerPosition(FindLayerByName(name), num != 34 ? &x : nullptr, num != 33 ? &y : nullptr);
            return;
        }
        case 31:
        case 32: showLayer(expr(0), num == 31); return;
        case 36:
        case 37: showLayer(FindLayerByName(act->getParamExpString(rh, 0)), num == 36); return;
        case 38:
        case 39: {
            int32_t layer = num == 38 ? expr(0) : FindLayerByName(act->getParamExpString(rh, 0));
            // Layer numbers in parameters count from 1. A number or name that matches no layer
            // leaves the current layer unchanged.
            if (layerAt(layer) != nullptr) wCurrentLayer = layer - 1;
            return;
        }
        case 40:
        case 41: {
            int32_t layer = expr(0);
            double coef = act->getParamExpDouble(rh, 1);
            setLayerCoef(layer, coef, num == 41);
            return;
        }
        case 42:
        case 43: {
            std::u16string name = act->getParamExpString(rh, 0);
            double coef = act->getParamExpDouble(rh, 1);
            setLayerCoef(FindLayerByName(name), coef, num == 43);
            return;
        }
        default: return;
    }
}
