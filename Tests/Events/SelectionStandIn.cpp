// Weak definitions of the selection operations the routine dispatch calls, for plain object types,
// so the dispatch tests link and run on their own. The engine's own selection, when it is linked in,
// replaces them.
#include "CEventProgram.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"

#define GVD_WEAK __attribute__((weak))

namespace {

// The one walk that the operations below share, so starting another ends the one in progress. A
// null pos with a type set means that the head of the selection was just removed.
struct Walk {
    CObjInfo* type = nullptr;
    CObject* pos = nullptr;
    CObject* prev = nullptr;
} walk;

// Answers null for a number outside the table, which is also how the -1 at the end of a chain
// stops the loops below.
CObject* objectAt(CRun* rh, int number) {
    if (number < 0 || static_cast<size_t>(number) >= rh->rhObjectList.size()) return nullptr;
    return rh->rhObjectList[static_cast<size_t>(number)];
}

CObjInfo* typeAt(CRun* rh, int16_t oiList) {
    if (oiList < 0 || static_cast<size_t>(oiList) >= rh->rhOiList.size()) return nullptr;
    return rh->rhOiList[static_cast<size_t>(oiList)].get();
}

// Builds a type's selection on its first use in an event. A type that already carries the current
// stamp is left alone, so what earlier conditions removed stays removed.
void startSelection(CEventProgram& prog, CObjInfo* info) {
    if (info->oilEventCount == prog.rh2EventCount) return;
    info->oilEventCount = prog.rh2EventCount;
    info->oilListSelected = -1;
    info->oilNumOfSelected = 0;
    // The type is stamped by now, so after a failed condition it counts as selected with no
    // objects.
    if (prog.rh4ConditionsFalse) return;
    info->oilListSelected = info->oilObject;
    info->oilNumOfSelected = info->oilNObjects;
    for (CObject* ho = objectAt(prog.rhPtr, info->oilObject); ho != nullptr; ho = objectAt(prog.rhPtr, ho->hoNumNext))
        ho->hoNextSelected = ho->hoNumNext < 0 ? -1 : ho->hoNumNext;
}

}  // namespace

GVD_WEAK CObject* CEventProgram::evt_FirstObject(int16_t sEvtOiList) {
    walk = {};
    CObjInfo* info = typeAt(rhPtr, sEvtOiList);
    if (info == nullptr) return nullptr;
    startSelection(*this, info);
    walk.type = info;
    walk.pos = objectAt(rhPtr, info->oilListSelected);
    return walk.pos;
}

GVD_WEAK CObject* CEventProgram::evt_NextObject() {
    if (walk.type == nullptr) return nullptr;
    // The head was removed, so the walk resumes at whatever is the head now.
    if (walk.pos == nullptr) {
        walk.pos = objectAt(rhPtr, walk.type->oilListSelected);
        return walk.pos;
    }
    CObject* next = objectAt(rhPtr, walk.pos->hoNextSelected);
    // At the end pos stays on the last object, which can therefore still be removed.
    if (next == nullptr) return nullptr;
    walk.prev = walk.pos;
    walk.pos = next;
    return next;
}

GVD_WEAK void CEventProgram::evt_DeleteCurrentObject() {
    if (walk.type == nullptr || walk.pos == nullptr) return;
    walk.type->oilNumOfSelected--;
    // Steps back so that the next call moves on to the right object: removing the second of three
    // links the first to the third and makes the first current, and evt_NextObject then gives the
    // third.
    if (walk.prev != nullptr) {
        walk.prev->hoNextSelected = walk.pos->hoNextSelected;
        walk.pos = walk.prev;
    } else {
        walk.type->oilListSelected = walk.pos->hoNextSelected;
        walk.pos = nullptr;
    }
}

GVD_WEAK void CEventProgram::evt_AddCurrentObject(CObject* pHo) {
    CObjInfo* info = pHo->hoOiList;
    // The first object added in an event replaces the selection left from an earlier one.
    if (info->oilEventCount != rh2EventCount) {
        info->oilEventCount = rh2EventCount;
        info->oilListSelected = pHo->hoNumber;
        info->oilNumOfSelected = 1;
        pHo->hoNextSelected = -1;
        return;
    }
    CObject* last = nullptr;
    for (CObject* ho = objectAt(rhPtr, info->oilListSelected); ho != nullptr; ho = objectAt(rhPtr, ho->hoNextSelected)) {
        // An object already in the chain isn't added again; a second link to it would cut off or
        // loop the chain.
        if (ho == pHo) return;
        last = ho;
    }
    if (last != nullptr)
        last->hoNextSelected = pHo->hoNumber;
    else
        info->oilListSelected = pHo->hoNumber;
    pHo->hoNextSelected = -1;
    info->oilNumOfSelected++;
}

// One object per action pass: the selected objects when the conditions selected the type, else all
// of its objects.
GVD_WEAK CObject* CEventProgram::get_ActionObjects(tagEVT pe) {
    CObjInfo* info = typeAt(rhPtr, pe.evtOiList());
    if (info == nullptr) return nullptr;
    bool selected = info->oilEventCount == rh2EventCount;
    // A new action run starts at the head, a new pass takes the successor noted last time, and a
    // further call within the same pass answers the same object again.
    if (info->oilActionCount != rh2ActionCount) {
        info->oilActionCount = rh2ActionCount;
        info->oilActionLoopCount = rh2ActionLoopCount;
        info->oilCurrentOi = selected ? info->oilListSelected : info->oilObject;
    } else if (info->oilActionLoopCount != rh2ActionLoopCount) {
        info->oilActionLoopCount = rh2ActionLoopCount;
        info->oilCurrentOi = info->oilNext;
    }
    CObject* ho = objectAt(rhPtr, info->oilCurrentOi);
    if (ho == nullptr) return nullptr;
    info->oilNext = selected ? ho->hoNextSelected : ho->hoNumNext;
    // Another object is waiting, so the record is marked and the loop flag raised; the driver of
    // the passes then calls this action again.
    if (objectAt(rhPtr, info->oilNext) != nullptr) {
        pe.setEvtFlags(pe.evtFlags() | ACTFLAGS_REPEAT);
        rh2ActionLoop = true;
    }
    return ho;
}

GVD_WEAK CObject* CEventProgram::get_ExpressionObjects(int16_t expoi) {
    CObjInfo* info = typeAt(rhPtr, expoi);
    if (info == nullptr) return nullptr;
    // A selection that is stamped but empty falls through to the type's first object, as an
    // unstamped one does.
    if (info->oilEventCount == rh2EventCount && info->oilNumOfSelected > 0)
        return objectAt(rhPtr, info->oilListSelected);
    return objectAt(rhPtr, info->oilObject);
}
