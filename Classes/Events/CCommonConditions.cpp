// Conditions common to every object type from 2 up. Most test each object of the condition's list
// through one walker and keep those that pass; the comparison forms evaluate their expression once
// per object. The triggered ones take the object that raised them and guard against a collision,
// a border crossing or a background contact that goes on from loop to loop with the objects'
// no-repeat lists.
#include <cstdint>
#include <memory>
#include <string>

#include "CCollisionGrid.h"
#include "CCommonRoutines.h"
#include "CommonRoutineSupport.h"
#include "CEventProgram.h"
#include "CFontInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "CSystemConditions.h"
#include "CValue.h"
#include "ExpressionObjects.h"
#include "Helpers.h"

namespace commonroutines {
namespace {

constexpr int16_t PARAM_DIRECTION = 29;
constexpr int16_t PARAM_ANIMATION = 10;
constexpr int16_t PARAM_VALUE_EXPRESSION = 53;
constexpr int16_t PARAM_STRING_EXPRESSION = 62;
constexpr int32_t MVTYPE_PATH = 5;
constexpr uint16_t EVENTFLAG_ENTERED = 1, EVENTFLAG_LEAVING = 2;
// Exclusive upper bounds of the slot numbers: values run from 0 to 25 and strings from 0 to 9.
constexpr int32_t VALUES = 26, STRINGS = 10;


// The walker: keeps the objects whose test (inverted when `negate`) holds; true when any is kept.
template <typename Test>
bool walk(tagEVT cnd, CRun* rh, bool negate, Test&& test) {
    // The position of the walk lives in the event program, as evt_NextObject takes no argument, so
    // a test must not start another walk of its own. An object that fails is dropped from the
    // selection at once. An empty list gives false even when `negate` is set, because nothing was
    // kept.
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr) return false;
    bool kept = false;
    for (CObject* ho = prog->evt_FirstObject(cnd.evtOiList()); ho != nullptr; ho = prog->evt_NextObject()) {
        // With `negate` set, an object whose test is false is the one kept.
        if (test(ho) != negate)
            kept = true;
        else
            prog->evt_DeleteCurrentObject();
    }
    return kept;
}

// An integer of the object compared with an expression parameter's value by its comparison code;
// a code above 5 fails.
bool compareWith(int32_t left, const CValue& right, int comparison) {
    // Two integers are compared directly. Other types go through applyComparison on local copies,
    // which leaves the expression's own value untouched.
    if (right.getType() == CValue::TYPE_INT) {
        int32_t r = right.getInt();
        switch (comparison) {
            case 0: return left == r;
            case 1: return left != r;
            case 2: return left <= r;
            case 3: return left < r;
            case 4: return left >= r;
            case 5: return left > r;
            default: return false;
        }
    }
    CValue l(left);
    CValue r(right);
    return applyComparison(l, r, comparison);
}

// The second walker form: each object's number against the expression of the first parameter.
template <typename Number>
bool walkCompare(tagEVT cnd, CRun* rh, Number&& number) {
    // The comparison code is read once, but the expression is evaluated again inside the walk for
    // each object. The value comes back as a borrowed pointer, so it is used before the next
    // evaluation. A missing parameter fails without touching the selection. There is no negated
    // form here: the comparison code can express the opposite itself.
    tagEVP p = cnd.param(0);
    if (!p) return false;
    const int comparison = p.comparison();
    return walk(cnd, rh, false, [&](CObject* ho) {
        CValue* v = rh->get_EventExpressionAnyNoCopy(p);
        return v != nullptr && compareWith(number(ho), *v, comparison);
    });
}

// Fields of the parts, zero when the object lacks the part.
int32_t speedOf(const CObject* ho) { return ho->roc ? ho->roc->rcSpeed : 0; }
int32_t dirOf(const CObject* ho) { return ho->roc ? ho->roc->rcDir : 0; }
CMove* movementOf(const CObject* ho) { return ho->rom ? ho->rom->rmMovement.get() : nullptr; }
uint16_t eventFlagsOf(const CObject* ho) { return ho->rom ? ho->rom->rmEventFlags : 0; }
// An object without the `ros` part counts as not hidden, so cndVisible keeps it.
bool hidden(const CObject* ho) { return ho->ros && (ho->ros->rsFlags & CRSpr::RSFLAG_HIDDEN) != 0; }
uint32_t flagsOf(const CObject* ho) { return ho->rov ? ho->rov->rvValueFlags : 0; }

// An animation number: code 10 holds it, else an expression gives it.
int32_t animationNumber(CRun* rh, tagEVP p) {
    if (!p) return 0;
    if (p.evpCode() == PARAM_ANIMATION) return shortData(p);
    return rh->get_EventExpressionInt(p);
}

// An alterable value or string number: by an expression (its own code), else a 16-bit number.
int32_t slotNumber(CRun* rh, tagEVP p, int16_t expressionCode) {
    // The -1 of a missing parameter fails the range check of the callers, so no slot is read.
    if (!p) return -1;
    if (p.evpCode() == expressionCode) return rh->get_EventExpressionInt(p);
    return shortData(p);
}

// The walk of one object-list field: the plain index or the qualifier's; the sum of oilNObjects.
int32_t objectCount(CRun* rh, int16_t oiList) {
    // The count comes from the object infos and not from the current selection, so objects that
    // earlier conditions dropped are still counted. The qualifier walk keeps its position in the
    // event program.
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr) return 0;
    int32_t count = 0;
    for (int16_t oil = prog->qual_GetFirstOiList(oiList); oil != -1; oil = prog->qual_GetNextOiList())
        if (CObjInfo* info = prog->oilAt(oil)) count += info->oilNObjects;
    return count;
}

bool compareCount(CRun* rh, tagEVT cnd, tagEVP p, int32_t count) {
    if (!p) return false;
    CValue* v = rh->get_EventExpressionAnyNoCopy(p);
    return v != nullptr && compareWith(count, *v, p.comparison());
}

// The no-repeat check of a trigger code for one object: fails when the object took part in the
// same trigger in this loop or in the previous one. Inlined: an object in a crowd asks it for every
// object it touches.
[[gnu::always_inline]] inline bool noRepeat(CObject* ho, uint32_t code) {
    // The sets are created on first use. The code is inserted before the previous loop's set is
    // consulted, so a contact that goes on stays recorded. Started in loop 10, it passes there;
    // loop 11 records it again but fails because loop 10 had it; loop 12 fails because of loop 11.
    // Testing the previous set first and returning early would let the contact fire again every
    // other loop.
    if (!ho->hoBaseNoRepeat) ho->hoBaseNoRepeat = std::make_unique<CNoRepeat>();
    if (!ho->hoBaseNoRepeat->insert(code)) return false;
    return !(ho->hoPrevNoRepeat && ho->hoPrevNoRepeat->contains(code));
}

// A repeated trigger: an event with stop or bounce actions still runs them alone.
bool repeated(CEventProgram* prog) {
    // True is returned without adding an object to the selection. The caller returns this result
    // directly, so its own selection step is skipped.
    if ((prog->rhEventGroup.evgFlags() & EVGFLAGS_STOPINGROUP) == 0) return false;
    prog->rh3DoStop = true;
    return true;
}

// Only the low 16 bits are kept, so a negative identifier such as -2 becomes 65534 and is not
// sign-extended over the upper half of the code.
uint32_t identifierCode(tagEVT cnd) { return static_cast<uint16_t>(cnd.evtIdentifier()); }
// The code includes the creation id of the other object, so a lasting contact with one object does
// not silence the same condition for a second one.
uint32_t pairCode(const CObject* other, tagEVT cnd) { return CNoRepeat::pairCode(other->hoCreationId, identifierCode(cnd)); }

bool noRepeatSelection(tagEVT cnd, CRun* rh, CObject* ho) {
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr || ho == nullptr) return false;
    // The no-repeat check comes first: a repeated trigger leaves the selection as it is, and only
    // a fresh one selects the object.
    if (!noRepeat(ho, identifierCode(cnd))) return repeated(prog);
    prog->evt_AddCurrentObject(ho);
    return true;
}

// Whether an object-info handle of a qualifier reference (bit 15) lists the object's type.
bool inQualifier(CEventProgram* prog, int16_t oiList, const CObject* ho) {
    if (oiList == -1) return false;
    // The list holds pairs and ends with -1. The even entries are the type handles compared here,
    // hence the step of two; expCount uses the odd ones.
    CQualToOiList* q = prog->qualAt(oiList);
    if (q == nullptr || !q->qoiList) return false;
    for (int k = 0; q->qoiList[k] != -1; k += 2)
        if (q->qoiList[k] == ho->hoOi) return true;
    return false;
}
// The other object matches a handle: equal to it, or one of its qualifier's types.
bool matches(CEventProgram* prog, const CObject* s, int16_t oi, int16_t oiList) {
    // Direct equality settles a plain type. Only a negative handle goes on to the qualifier's
    // list.
    if (s->hoOi == oi) return true;
    return oi < 0 && inQualifier(prog, oiList, s);
}

bool pathTest(CRun* rh, const CObject* ho, int32_t mark) {
    // The mark is the loop number at which the event took place, and 0 stands for none. A mark of
    // 120 passes in loops 120 and 121 and fails from 122 on. The sum is made in 64 bits so that
    // the largest mark cannot overflow.
    if (!ho->roc || ho->roc->rcMovementType != MVTYPE_PATH || mark == 0) return false;
    int64_t loop = rh->rhLoopCount;
    return loop == mark || loop == int64_t{mark} + 1;
}

bool nodeNameIs(const CObject* ho, const std::u16string& name) {
    // An object with no node name matches nothing, not even an empty name.
    return ho->hoMT_NodeName && *ho->hoMT_NodeName == name;
}

template <typename Test>
bool fontTest(tagEVT cnd, CRun* rh, Test&& test) {
    return walk(cnd, rh, false, [&](CObject* ho) {
        // The font arrives as an owned object and is released after each test. An object that
        // yields none is dropped.
        std::unique_ptr<CFontInfo> font = CRun::getObjectFont(ho);
        return font != nullptr && test(*font);
    });
}

}  // namespace

// ---- Animations

bool cndCmpAnimFrame(tagEVT cnd, CRun* rh, CObject*) {
    return walkCompare(cnd, rh, [](CObject* ho) { return ho->roa ? ho->roa->raAnimFrame : 0; });
}

bool cndAnimFinished(tagEVT cnd, CRun* rh, CObject*) {
    // The number is evaluated once, before the walk, so it is the same for every object tested. A
    // finished animation is still the current one but has a frame count of 0; cndAnimPlaying asks
    // for the same number with a count other than 0.
    int32_t n = animationNumber(rh, cnd.param(0));
    return walk(cnd, rh, false, [n](CObject* ho) {
        return ho->roa && ho->roa->raAnimOn == n && ho->roa->raAnimNumberOfFrame == 0;
    });
}

bool trgAnimFinished(tagEVT cnd, CRun* rh, CObject* trigger) {
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr || trigger == nullptr) return false;
    // The number is compared with the one the raised event carries in rhCurParam[0], not with the
    // object's present animation.
    if (animationNumber(rh, cnd.param(0)) != prog->rhCurParam[0]) return false;
    prog->evt_AddCurrentObject(trigger);
    return true;
}

bool cndAnimPlaying(tagEVT cnd, CRun* rh, CObject*) {
    int32_t n = animationNumber(rh, cnd.param(0));
    return walk(cnd, rh, negated(cnd), [n](CObject* ho) {
        return ho->roa && ho->roa->raAnimOn == n && ho->roa->raAnimNumberOfFrame != 0;
    });
}

// ---- Overlaps

bool cndOverlapping(tagEVT cnd, CRun* rh, CObject*) {
    // Works in two passes. The first walks the condition's own list, drops the objects that do not
    // fit and marks each partner found; the second filters the parameter's list by those marks.
    // Both selections are therefore narrowed for the actions that follow.
    CEventProgram* prog = rh->rhEvtProg;
    tagEVP p = cnd.param(0);
    if (prog == nullptr || !p || p.dataSize() < 4) return false;
    const int16_t oiList2 = p.oiList(), oi2 = p.oi();
    // evt_FirstObject is called on both lists only for its effect on their selections; the objects
    // it returns are ignored and the condition fails.
    if (prog->rh4ConditionsFalse) {
        prog->evt_FirstObject(cnd.evtOiList());
        prog->evt_FirstObject(oiList2);
        return false;
    }
    const bool negate = negated(cnd);
    CObject* ho = prog->evt_FirstObject(cnd.evtOiList());
    // With no first object there can be no overlap, so the negated form holds and the plain one
    // fails. The second list is not filtered in this case.
    if (ho == nullptr) return negate;

    // A one-type list in the same form as a qualifier's: a pair of type and list, then the -1 end.
    // The collision query can thus take either kind.
    int16_t single[4] = {oi2, oiList2, -1, -1};
    const int16_t* colList = single;
    if (oi2 < 0) {
        CQualToOiList* q = prog->qualAt(oiList2);
        if (oiList2 == -1 || q == nullptr || !q->qoiList) {
            // An unusable qualifier leaves an empty list, so the query has no type to look for.
            single[0] = -1;
        } else {
            colList = q->qoiList.get();
        }
    }

    // Nothing moves while the selection is walked: one look at the table serves every query, and
    // the objects found are marked by number.
    CCollisionGrid& grid = rh->collisionGrid();
    CCollisionGrid::Batch batch(grid, *rh);
    // The marks are indexed by object number, so they are sized by the object table and must be
    // started before the first query marks anything.
    grid.startMarks(rh->rhObjectList.size());
    int32_t removed = 0, walked = 0;
    for (; ho != nullptr; ho = prog->evt_NextObject()) {
        walked++;
        const CRCom* rc = ho->roc.get();
        CRun::ObjectList list = rh->objectAllCol_IXY(ho, rc ? rc->rcImage : static_cast<int16_t>(-1), rc ? rc->rcAngle : 0,
                                                     rc ? rc->rcScaleX : 1.0f, rc ? rc->rcScaleY : 1.0f, ho->hoX,
                                                     ho->hoY, colList);
        bool any = false;
        for (size_t i = 0; i < list.size(); i++) {
            CObject* other = list[i];
            // A destroyed object may still be reported; it neither counts as an overlap nor gets a
            // mark.
            if ((other->hoFlags & CObject::HOF_DESTROYED) != 0) continue;
            any = true;
            grid.mark(other->hoNumber);
        }
        // The plain form drops objects that touch nothing, the negated form drops those that touch
        // something.
        if (any == negate) {
            prog->evt_DeleteCurrentObject();
            removed++;
        }
    }
    // The plain form needs one survivor, while the negated form fails as soon as one object
    // overlaps. With three objects of which one overlaps, the plain form has removed 2 of 3 and
    // goes on; the negated form has removed 1 and fails.
    if (negate ? removed > 0 : removed == walked) return false;
    bool kept = false;
    for (CObject* o = prog->evt_FirstObject(oiList2); o != nullptr; o = prog->evt_NextObject()) {
        // The plain form keeps the marked partners. The negated form gets here only when no
        // overlap was found, so nothing is marked, the whole second list is kept, and the result
        // is false only if that list is empty.
        if (grid.marked(o->hoNumber) == negate)
            prog->evt_DeleteCurrentObject();
        else
            kept = true;
    }
    return kept;
}

bool trgCollision(tagEVT cnd, CRun* rh, CObject* q) {
    CEventProgram* prog = rh->rhEvtProg;
    tagEVP p = cnd.param(0);
    if (prog == nullptr || q == nullptr || !p || p.dataSize() < 4) return false;
    // The trigger brings only one object; its partner is found through rh1stObjectNumber, which
    // must hold the partner's number when the event is raised.
    CObject* s = eventselection::objectIn(prog->rhPtr, prog->rh1stObjectNumber);
    if (s == nullptr) return false;
    const int16_t oi1 = cnd.evtOi(), l1 = cnd.evtOiList();
    const int16_t oi2 = p.oi(), l2 = p.oiList();
    // The pair can arrive in either order, so the handle that fits `q` decides which handle `s`
    // must match. A negative handle stands for a qualifier.
    bool pair;
    if (q->hoOi == oi1) {
        pair = matches(prog, s, oi2, l2);
    } else if (q->hoOi == oi2) {
        pair = matches(prog, s, oi1, l1);
    } else if (oi1 >= 0 && oi2 >= 0) {
        // With two plain types and `q` equal to neither, no pair is possible.
        pair = false;
    } else if (oi1 >= 0) {
        // `q` is not the plain type, so `s` has to be it; the next branch mirrors this for the
        // second handle.
        pair = s->hoOi == oi1;
    } else if (oi2 >= 0) {
        pair = s->hoOi == oi2;
    } else {
        // With two qualifiers both assignments are tried, since either object may belong to either
        // one.
        pair = (inQualifier(prog, l1, q) && inQualifier(prog, l2, s)) ||
               (inQualifier(prog, l2, q) && inQualifier(prog, l1, s));
    }
    if (!pair) return false;
    // The collision pass fetches ahead what the next triggers of the pair will read of the
    // partner's sets, for the identifier of this one.
    prog->rh4CollisionIdentifier = static_cast<int32_t>(identifierCode(cnd));
    // Each object records the pair under its partner's code. The second set is consulted only when
    // the first check passes, so a repeat found on `q` leaves the set of `s` unchanged.
    const uint32_t withS = pairCode(s, cnd), withQ = pairCode(q, cnd);
    if (!noRepeat(q, withS)) return repeated(prog);
    if (!noRepeat(s, withQ)) return repeated(prog);
    // Both objects are selected, so the actions of the event apply to exactly this pair.
    prog->evt_AddCurrentObject(q);
    prog->evt_AddCurrentObject(s);
    CMove* mq = movementOf(q);
    CMove* ms = movementOf(s);
    // If either movement already carries the current collision count, the other receives it too,
    // so both sides show the same collision as handled. An object without a movement is simply
    // passed over.
    if (ms != nullptr && rh->rh3CollisionCount == ms->rmCollisionCount) {
        if (mq != nullptr) mq->rmCollisionCount = ms->rmCollisionCount;
    } else if (mq != nullptr && rh->rh3CollisionCount == mq->rmCollisionCount) {
        if (ms != nullptr) ms->rmCollisionCount = mq->rmCollisionCount;
    }
    return true;
}

// ---- Movement

bool cndReversing(tagEVT cnd, CRun* rh, CObject*) {
    // An object without a movement part does not count as reversing, so the negated form keeps it.
    // The same holds for bouncing below.
    return walk(cnd, rh, negated(cnd), [](CObject* ho) { return ho->rom && ho->rom->rmReverse != 0; });
}
bool cndBouncing(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, negated(cnd), [](CObject* ho) { return ho->rom && ho->rom->rmBouncing != 0; });
}
bool cndStopped(tagEVT cnd, CRun* rh, CObject*) {
    // speedOf gives 0 for an object without the `roc` part, so such an object counts as stopped.
    return walk(cnd, rh, negated(cnd), [](CObject* ho) { return speedOf(ho) == 0; });
}

bool cndFacing(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP p = cnd.param(0);
    if (!p) return false;
    if (p.evpCode() == PARAM_DIRECTION) {
        // The parameter holds one bit per direction: a mask of 0x11 accepts directions 0 and 4.
        // The direction is limited to 0 to 31, because a shift by 32 or more is undefined.
        uint32_t mask = static_cast<uint32_t>(intData(p));
        return walk(cnd, rh, negated(cnd), [mask](CObject* ho) {
            return ((mask >> (static_cast<uint32_t>(dirOf(ho)) & 31u)) & 1u) != 0;
        });
    }
    return walk(cnd, rh, negated(cnd), [&](CObject* ho) {
        // The expression is evaluated for each object and wrapped into 0 to 31, so 33 means
        // direction 1 and -1 means 31.
        return (rh->get_EventExpressionInt(p) & 31) == dirOf(ho);
    });
}

bool cndCmpSpeed(tagEVT cnd, CRun* rh, CObject*) { return walkCompare(cnd, rh, speedOf); }
bool cndCmpY(tagEVT cnd, CRun* rh, CObject*) {
    return walkCompare(cnd, rh, [](CObject* ho) -> int32_t { return ho->hoY; });
}
bool cndCmpX(tagEVT cnd, CRun* rh, CObject*) {
    return walkCompare(cnd, rh, [](CObject* ho) -> int32_t { return ho->hoX; });
}
bool cndCmpDec(tagEVT cnd, CRun* rh, CObject*) {
    return walkCompare(cnd, rh, [](CObject* ho) {
        // The field is read directly, whereas the expression expDec asks the movement's getDec().
        // The acceleration test below does likewise.
        CMove* m = movementOf(ho);
        return m != nullptr ? m->rmDec : 0;
    });
}
bool cndCmpAcc(tagEVT cnd, CRun* rh, CObject*) {
    return walkCompare(cnd, rh, [](CObject* ho) {
        CMove* m = movementOf(ho);
        return m != nullptr ? m->rmAcc : 0;
    });
}

// ---- The play area and the display

namespace {
int32_t quadran(CRun* rh, const CObject* ho) {
    // The box starts at the position less the hot spot: x 100 with spot 16 and width 32 runs from
    // 84 to 116. The edges are computed in 64 bits and saturated, so extreme positions do not wrap
    // round to the other side.
    int64_t left = int64_t{ho->hoX} - ho->hoImgXSpot, top = int64_t{ho->hoY} - ho->hoImgYSpot;
    return rh->quadran_In(saturate32(left), saturate32(top), saturate32(left + ho->hoImgWidth),
                          saturate32(top + ho->hoImgHeight));
}
}  // namespace

bool cndInPlayArea(tagEVT cnd, CRun* rh, CObject*) {
    // Zero from `quadran` means inside; cndOutOfPlayArea accepts whatever is not zero.
    return walk(cnd, rh, negated(cnd), [rh](CObject* ho) { return quadran(rh, ho) == 0; });
}
bool cndOutOfPlayArea(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, negated(cnd), [rh](CObject* ho) { return quadran(rh, ho) != 0; });
}
bool cndEntersPlayArea(tagEVT cnd, CRun* rh, CObject*) {
    // This form reads the flag bits kept with the movement and uses no no-repeat list. Objects
    // without a movement part have no flags and fail.
    return walk(cnd, rh, negated(cnd), [](CObject* ho) { return (eventFlagsOf(ho) & EVENTFLAG_ENTERED) != 0; });
}
bool cndLeavesPlayArea(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, negated(cnd), [](CObject* ho) { return (eventFlagsOf(ho) & EVENTFLAG_LEAVING) != 0; });
}

namespace {
bool borderTrigger(tagEVT cnd, CRun* rh, CObject* trigger) {
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr) return false;
    // The parameter is a mask of sides and the raised event carries the side crossed; one common
    // bit is enough. Mask 5 accepts a crossing of 4 but not of 2. The test precedes the no-repeat
    // check, so a crossing of an unwanted side is not recorded.
    uint16_t mask = static_cast<uint16_t>(shortData(cnd.param(0)));
    if ((mask & static_cast<uint32_t>(prog->rhCurParam[0])) == 0) return false;
    return noRepeatSelection(cnd, rh, trigger);
}
}  // namespace

bool trgEntersPlayArea(tagEVT cnd, CRun* rh, CObject* trigger) { return borderTrigger(cnd, rh, trigger); }
bool trgLeavesPlayArea(tagEVT cnd, CRun* rh, CObject* trigger) { return borderTrigger(cnd, rh, trigger); }
bool trgBackground(tagEVT cnd, CRun* rh, CObject* trigger) { return noRepeatSelection(cnd, rh, trigger); }

bool cndNearBorder(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP p = cnd.param(0);
    if (!p) return false;
    return walk(cnd, rh, negated(cnd), [&](CObject* ho) {
        // The margin is evaluated per object. An object is near unless its whole box lies strictly
        // inside the window shrunk by the margin: with a window from 0 to 640 and margin 10, a
        // left edge of 10 is near and 11 is not. Objects outside the window count as near too. The
        // sums are made in 64 bits, so a huge margin cannot overflow.
        int64_t m = rh->get_EventExpressionInt(p);
        int64_t left = int64_t{ho->hoX} - ho->hoImgXSpot, right = left + ho->hoImgWidth;
        int64_t top = int64_t{ho->hoY} - ho->hoImgYSpot, bottom = top + ho->hoImgHeight;
        bool inside = rh->rhWindowX + m < left && right < int64_t{rh->rhWindowX} + rh->rh3WindowSx - m &&
                      rh->rhWindowY + m < top && bottom < int64_t{rh->rhWindowY} + rh->rh3WindowSy - m;
        return !inside;
    });
}

bool cndOnBackground(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, negated(cnd), [rh](CObject* ho) {
        // An object without the `roc` part is tested with image -1, no rotation and a scale of 1.
        const CRCom* rc = ho->roc.get();
        return rh->colMask_TestObject_IXY(ho, rc ? rc->rcImage : static_cast<int16_t>(-1), rc ? rc->rcAngle : 0,
                                          rc ? rc->rcScaleX : 1.0f, rc ? rc->rcScaleY : 1.0f, ho->hoX, ho->hoY, 0,
                                          1) != 0;
    });
}

// ---- Paths

bool cndNodeReached(tagEVT cnd, CRun* rh, CObject*) {
    // hoMark1 is the mark of a node reached and hoMark2, used by cndPathEnd, that of the path's
    // end.
    return walk(cnd, rh, false, [rh](CObject* ho) { return pathTest(rh, ho, ho->hoMark1); });
}
bool cndPathEnd(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, false, [rh](CObject* ho) { return pathTest(rh, ho, ho->hoMark2); });
}
bool trgNodeReached(tagEVT, CRun* rh, CObject* trigger) {
    if (rh->rhEvtProg == nullptr || trigger == nullptr) return false;
    // The raised event already settles that a node was reached, so the trigger only has to be
    // selected.
    rh->rhEvtProg->evt_AddCurrentObject(trigger);
    return true;
}
bool cndNamedNode(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP p = cnd.param(0);
    if (!p) return false;
    return walk(cnd, rh, false, [&](CObject* ho) {
        // The node test comes first, so the name expression is evaluated only for objects that are
        // at a node.
        return pathTest(rh, ho, ho->hoMark1) && nodeNameIs(ho, rh->get_EventExpressionString(p));
    });
}
bool trgNamedNode(tagEVT cnd, CRun* rh, CObject* trigger) {
    tagEVP p = cnd.param(0);
    if (rh->rhEvtProg == nullptr || trigger == nullptr || !p) return false;
    // No mark is tested here: the event itself tells that a node was reached, and only its name is
    // left to check.
    if (!nodeNameIs(trigger, rh->get_EventExpressionString(p))) return false;
    rh->rhEvtProg->evt_AddCurrentObject(trigger);
    return true;
}

// ---- Values, flags and strings

bool cndFlagOff(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP p = cnd.param(0);
    if (!p) return false;
    return walk(cnd, rh, false, [&](CObject* ho) {
        // The flag number is evaluated per object and wrapped to 0 to 31, so 33 addresses flag 1
        // and the shift stays defined.
        uint32_t bit = static_cast<uint32_t>(rh->get_EventExpressionInt(p)) & 31u;
        // An object without values counts as having the flag off; cndFlagOn drops it.
        return !ho->rov || ((flagsOf(ho) >> bit) & 1u) == 0;
    });
}
bool cndFlagOn(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP p = cnd.param(0);
    if (!p) return false;
    return walk(cnd, rh, false, [&](CObject* ho) {
        uint32_t bit = static_cast<uint32_t>(rh->get_EventExpressionInt(p)) & 31u;
        return ho->rov && ((flagsOf(ho) >> bit) & 1u) != 0;
    });
}

bool cndCmpFixed(tagEVT cnd, CRun* rh, CObject*) {
    return walkCompare(cnd, rh, [](CObject* ho) { return ho->fixedValue(); });
}

bool cndCmpValue(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP number = cnd.param(0), p = cnd.param(1);
    if (!p) return false;
    const int comparison = p.comparison();
    return walk(cnd, rh, false, [&](CObject* ho) {
        // The slot number may be an expression, so it is evaluated again for each object; a number
        // outside the range drops the object.
        int32_t n = slotNumber(rh, number, PARAM_VALUE_EXPRESSION);
        if (!ho->rov || n < 0 || n >= VALUES) return false;
        CValue* mine = ho->rov->getValue(n);
        if (mine == nullptr || !rh->evaTmp) return false;
        // The object's value is placed in the shared evaTmp as the left operand before the
        // right-hand expression is evaluated.
        rh->evaTmp->forceValue(*mine);
        CValue* v = rh->get_EventExpressionAny(p);
        return v != nullptr && applyComparison(*rh->evaTmp, *v, comparison);
    });
}

bool cndCmpString(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP number = cnd.param(0), p = cnd.param(1);
    if (!p || !rh->evaTmp) return false;
    const int comparison = p.comparison();
    // evaTmp serves as the left operand during the walk, so its content is copied first and put
    // back afterwards, whether or not an object was kept.
    CValue saved(*rh->evaTmp);
    bool kept = walk(cnd, rh, false, [&](CObject* ho) {
        int32_t n = slotNumber(rh, number, PARAM_STRING_EXPRESSION);
        if (!ho->rov || n < 0 || n >= STRINGS) return false;
        rh->evaTmp->forceString(ho->rov->getString(n));
        CValue* v = rh->get_EventExpressionAny(p);
        return v != nullptr && applyComparison(*rh->evaTmp, *v, comparison);
    });
    rh->evaTmp->forceValue(saved);
    return kept;
}

bool cndInvisible(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, false, [](CObject* ho) { return hidden(ho); });
}
bool cndVisible(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, false, [](CObject* ho) { return !hidden(ho); });
}

// ---- Counting and picking

bool cndCmpZoneCount(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP zone = cnd.param(0);
    // The zone needs 8 bytes of data, so the size is checked before fromParam reads it.
    if (rh->rhEvtProg == nullptr || !zone || zone.dataSize() < 8) return false;
    int32_t count = rh->rhEvtProg->count_ZoneOneObject(cnd.evtOiList(), CEventProgram::tagZONE::fromParam(zone));
    return compareCount(rh, cnd, cnd.param(1), count);
}
bool cndNoneInZone(tagEVT cnd, CRun* rh, CObject*) {
    tagEVP zone = cnd.param(0);
    if (rh->rhEvtProg == nullptr || !zone || zone.dataSize() < 8) return false;
    return rh->rhEvtProg->count_ZoneOneObject(cnd.evtOiList(), CEventProgram::tagZONE::fromParam(zone)) == 0;
}
bool cndCmpCount(tagEVT cnd, CRun* rh, CObject*) {
    return compareCount(rh, cnd, cnd.param(0), objectCount(rh, cnd.evtOiList()));
}
bool cndNoneLeft(tagEVT cnd, CRun* rh, CObject*) {
    // A list field of -1 names no type; it fails here and is not taken for a count of 0.
    if (cnd.evtOiList() == -1) return false;
    return objectCount(rh, cnd.evtOiList()) == 0;
}
bool trgNoneLeft(tagEVT cnd, CRun* rh, CObject* trigger) {
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr || trigger == nullptr) return false;
    // For a plain type the trigger itself is proof enough; only its type has to match.
    if (cnd.evtOi() >= 0) return cnd.evtOi() == trigger->hoOi;
    if (cnd.evtOiList() == -1) return false;
    // A qualifier spans several types, so their objects are added up. The test expects the object
    // that raised the trigger to be still counted, hence 1 here and 0 in cndNoneLeft.
    return objectCount(rh, cnd.evtOiList()) == 1;
}

bool cndPickRandom(tagEVT cnd, CRun* rh, CObject*) {
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr) return false;
    // Picking takes two passes over the same list. The first, with -1, only counts and leaves the
    // total in evtNSelectedObjects; the second returns the object at the random position.
    prog->count_ObjectsFromOiList(cnd.evtOiList(), -1);
    int32_t count = prog->evtNSelectedObjects;
    // An empty selection leaves before a random number is drawn from a range of 0.
    if (count <= 0) return false;
    int32_t n = rh->random(static_cast<uint32_t>(count));
    CObject* ho = prog->count_ObjectsFromOiList(cnd.evtOiList(), n);
    if (ho == nullptr) return false;
    // The selection is reduced to the picked object, so later conditions and actions see only that
    // one.
    prog->evt_ForceOneObject(cnd.evtOiList(), ho);
    return true;
}

// ---- Text style

bool cndBold(tagEVT cnd, CRun* rh, CObject*) {
    // The limit of 500 lies between the two weights that actSetBold writes, 400 and 600.
    return fontTest(cnd, rh, [](const CFontInfo& f) { return f.lfWeight >= 500; });
}
bool cndItalic(tagEVT cnd, CRun* rh, CObject*) {
    return fontTest(cnd, rh, [](const CFontInfo& f) { return f.lfItalic != 0; });
}
bool cndUnderline(tagEVT cnd, CRun* rh, CObject*) {
    return fontTest(cnd, rh, [](const CFontInfo& f) { return f.lfUnderline != 0; });
}
bool cndStrikeOut(tagEVT cnd, CRun* rh, CObject*) {
    return fontTest(cnd, rh, [](const CFontInfo& f) { return f.lfStrikeOut != 0; });
}

}  // namespace commonroutines
