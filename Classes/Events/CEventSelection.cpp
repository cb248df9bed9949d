// Object selection: how conditions start, walk and narrow the selection of object types and
// qualifiers, how OR events merge it, how actions and expressions take their objects from it, and
// the counting and zone operations. A selection costs no memory: it is a chain of object numbers
// through hoNextSelected, started lazily when a type's stamp differs from rh2EventCount.
//
// A chain ends at any negative link (the object chains end in 0x8000, and so do the selections
// written here); CObject::NO_OBJECT is the one value written at an end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "CEventProgram.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "ExpressionObjects.h"
#include "SelectionChain.h"

namespace {

constexpr int16_t NO_OBJECT = CObject::NO_OBJECT;
constexpr int16_t QUALIFIER = static_cast<int16_t>(0x8000);
constexpr int16_t NO_FIELD = -1;

// The ways the action iteration hands out a type's objects (oilCurrentRoutine, qoiCurrentRoutine).
constexpr int32_t WAY_NONE = 0, WAY_ONE = 1, WAY_SELECTED = 2, WAY_ALL = 3;

bool isQualifier(int16_t oiList) { return (oiList & QUALIFIER) != 0; }
int16_t linkOf(int32_t number) { return number < 0 ? NO_OBJECT : static_cast<int16_t>(number); }

// A double truncated towards zero, saturated to the int range (NaN gives 0).
int32_t truncSaturated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

bool isDestroyed(const CObject* ho) { return (ho->hoFlags & CObject::HOF_DESTROYED) != 0; }

// The (handle, object-list index) pairs of a qualifier, up to the end pair.
template <typename F>
void forEachPair(const CQualToOiList* qoil, F&& f) {
    if (qoil == nullptr || !qoil->qoiList) return;
    for (int32_t i = 0; i + 1 < qoil->nQoi && qoil->qoiList[i] != -1; i += 2) {
        if (!f(i, qoil->qoiList[i], qoil->qoiList[i + 1])) return;
    }
}

}  // namespace

CEventProgram::tagZONE CEventProgram::tagZONE::fromParam(tagEVP param) {
    tagZONE z;
    if (!param || param.dataSize() < 8) return z;
    z.left = param.readShort(0);
    z.top = param.readShort(2);
    z.right = param.readShort(4);
    z.bottom = param.readShort(6);
    return z;
}

// ---------------------------------------------------------------------------------------------
// Lookups

CObjInfo* CEventProgram::oilAt(int32_t oil) const {
    if (rhPtr == nullptr || oil < 0 || static_cast<size_t>(oil) >= rhPtr->rhOiList.size()) return nullptr;
    return rhPtr->rhOiList[static_cast<size_t>(oil)].get();
}

CQualToOiList* CEventProgram::qualAt(int16_t oiList) const {
    if (oiList == NO_FIELD || !isQualifier(oiList) || !qualToOiList) return nullptr;
    int32_t n = oiList & 0x7FFF;
    return n < nQualifiers ? &qualToOiList[static_cast<size_t>(n)] : nullptr;
}

// The steps of the action iteration and of the joining of new objects, which run once per object
// an action handles, look objects up inlined.
using eventselection::objectIn;

CObject* CEventProgram::objectAt(int32_t number) const { return objectIn(rhPtr, number); }

CEventProgram::ObjectTable CEventProgram::objectTable() const {
    if (rhPtr == nullptr) return {};
    return {rhPtr->rhObjectList.data(), rhPtr->rhObjectList.size()};
}

// ---------------------------------------------------------------------------------------------
// Starting and walking a selection

namespace {

// Stamps the type and starts its selection: empty once a condition of the branch failed, else
// every object of the type.
void startSelection(CEventProgram& prog, CObjInfo* oil) {
    if (oil->oilEventCount == prog.rh2EventCount) return;
    prog.stampSelection(oil);
    oil->oilListSelected = NO_OBJECT;
    oil->oilNumOfSelected = 0;
    if (prog.rh4ConditionsFalse) return;
    oil->oilListSelected = linkOf(oil->oilObject);
    int32_t n = 0;
    const bool keeping = prog.keepsLinksOf(oil);
    for (CObject* ho = prog.objectAt(oil->oilObject); ho != nullptr; ho = prog.objectAt(ho->hoNumNext)) {
        if (keeping) prog.keepLinkOfKeptType(ho->hoNumber, ho->hoNextSelected);
        ho->hoNextSelected = linkOf(ho->hoNumNext);
        n++;
    }
    oil->oilNumOfSelected = n;
}

// Empties the type's selection in this evaluation.
void emptySelection(CEventProgram& prog, CObjInfo* oil) { SelectionChain(prog, oil); }

bool hasSelection(const CEventProgram& prog, const CObjInfo* oil) {
    return oil != nullptr && oil->oilEventCount == prog.rh2EventCount && oil->oilListSelected >= 0;
}

}  // namespace

CObject* CEventProgram::evt_FirstObject(int16_t oiList) {
    evtNSelectedObjects = 0;
    rh2EventQualPos = nullptr;
    rh2EventQualPosNum = -1;
    rh2EventPos = nullptr;
    rh2EventPrev = nullptr;
    rh2EventPrevOiList = nullptr;
    if (isQualifier(oiList)) return oiList == NO_FIELD ? nullptr : qualProc(oiList);
    CObjInfo* oil = oilAt(oiList);
    if (oil == nullptr) return nullptr;
    startSelection(*this, oil);
    rh2EventPrevOiList = oil;
    rh2EventPosOiList = oiList;
    CObject* first = objectAt(oil->oilListSelected);
    if (first == nullptr) return nullptr;
    rh2EventPos = first;
    evtNSelectedObjects = oil->oilNumOfSelected;
    return first;
}

CObject* CEventProgram::qualProc(int16_t oiList) {
    CQualToOiList* qoil = qualAt(oiList);
    if (qoil == nullptr) return nullptr;
    int32_t total = 0;
    forEachPair(qoil, [&](int32_t, int16_t, int16_t index) {
        if (CObjInfo* oil = oilAt(index)) {
            startSelection(*this, oil);
            total += oil->oilNumOfSelected;
        }
        return true;
    });
    evtNSelectedObjects = total;
    rh2EventQualPos = qoil;
    CObject* first = nullptr;
    forEachPair(qoil, [&](int32_t pos, int16_t, int16_t index) {
        first = walkEnter(oilAt(index), index);
        if (first == nullptr) return true;
        rh2EventQualPosNum = pos;
        return false;
    });
    return first;
}

// Moves the walk to the head of a type's selection; null when it is empty.
CObject* CEventProgram::walkEnter(CObjInfo* oil, int16_t index) {
    CObject* first = hasSelection(*this, oil) ? objectAt(oil->oilListSelected) : nullptr;
    if (first == nullptr) return nullptr;
    rh2EventPrev = nullptr;
    rh2EventPrevOiList = oil;
    rh2EventPosOiList = index;
    rh2EventPos = first;
    return first;
}

// The next object of the current type's selection, null at its end.
CObject* CEventProgram::walkStep() {
    if (rh2EventPrevOiList == nullptr) return nullptr;
    if (rh2EventPos == nullptr) {
        // The head was removed: the type's new head comes next.
        CObject* head = objectAt(rh2EventPrevOiList->oilListSelected);
        rh2EventPos = head;
        return head;
    }
    CObject* next = objectAt(rh2EventPos->hoNextSelected);
    if (next != nullptr) {
        rh2EventPrev = rh2EventPos;
        rh2EventPos = next;
    }
    return next;
}

CObject* CEventProgram::evt_NextObject() {
    if (CObject* next = walkStep()) return next;
    if (rh2EventQualPos == nullptr) return nullptr;
    CObject* found = nullptr;
    forEachPair(rh2EventQualPos, [&](int32_t pos, int16_t, int16_t index) {
        if (pos <= rh2EventQualPosNum) return true;
        found = walkEnter(oilAt(index), index);
        if (found == nullptr) return true;
        rh2EventQualPosNum = pos;
        return false;
    });
    return found;
}

void CEventProgram::evt_DeleteCurrentObject() {
    CObjInfo* oil = rh2EventPrevOiList;
    if (oil == nullptr || rh2EventPos == nullptr) return;
    if (oil->oilNumOfSelected > 0) oil->oilNumOfSelected--;
    int16_t next = linkOf(rh2EventPos->hoNextSelected);
    if (rh2EventPrev != nullptr) {
        keepLink(rh2EventPrev);
        rh2EventPrev->hoNextSelected = next;
        rh2EventPos = rh2EventPrev;
    } else {
        oil->oilListSelected = next;
        rh2EventPos = nullptr;
    }
}

void CEventProgram::evt_AddCurrentObject(CObject* ho) {
    CObjInfo* oil = ho != nullptr ? ho->hoOiList : nullptr;
    if (oil == nullptr) return;
    if (oil->oilEventCount != rh2EventCount) {
        stampSelection(oil);
        oil->oilListSelected = ho->hoNumber;
        oil->oilNumOfSelected = 1;
        keepLink(ho);
        ho->hoNextSelected = NO_OBJECT;
        return;
    }
    CObject* last = nullptr;
    for (CObject* o = objectAt(oil->oilListSelected); o != nullptr; o = objectAt(o->hoNextSelected)) {
        if (o == ho) return;
        last = o;
    }
    appendSelected(oil, last, ho);
}

void CEventProgram::appendSelected(CObjInfo* oil, CObject* last, CObject* ho) {
    // An object joining a selection that the running actions iterate stays out of that iteration:
    // it ends at the object that was last before the first one joined.
    if (rh2ActionOn && oil->oilExtentCount == rh2ActionCount && oil->oilExtentSelLast == NO_OBJECT &&
        last != nullptr)
        oil->oilExtentSelLast = last->hoNumber;
    if (last != nullptr) {
        keepLink(last);
        last->hoNextSelected = ho->hoNumber;
    } else {
        oil->oilListSelected = ho->hoNumber;
    }
    keepLink(ho);
    ho->hoNextSelected = NO_OBJECT;
    oil->oilNumOfSelected++;
}

void CEventProgram::evt_AddNewObject(CObject* ho) {
    CObjInfo* oil = ho != nullptr ? ho->hoOiList : nullptr;
    if (oil == nullptr) return;
    if (oil->oilEventCount != rh2EventCount) {
        evt_AddCurrentObject(ho);
        addedTail = {oil, rh2EventCount, rh2ActionCount, oil->oilListSelected, oil->oilNumOfSelected, -1, ho->hoNumber};
        return;
    }
    AddedTail& t = addedTail;
    CObject* last = nullptr;
    if (rh2ActionOn && t.oil == oil && t.eventCount == rh2EventCount && t.actionCount == rh2ActionCount &&
        t.head == oil->oilListSelected && t.count == oil->oilNumOfSelected) {
        CObject* end = objectIn(rhPtr, t.tail);
        CObject* before = objectIn(rhPtr, t.prev);
        bool linked = t.prev == -1 ? t.head == t.tail : before != nullptr && before->hoNextSelected == t.tail;
        if (end != nullptr && end != ho && end->hoOiList == oil && objectIn(rhPtr, end->hoNextSelected) == nullptr && linked)
            last = end;
    }
    if (last == nullptr) {
        for (CObject* o = objectIn(rhPtr, oil->oilListSelected); o != nullptr; o = objectIn(rhPtr, o->hoNextSelected)) {
            if (o == ho) return;
            last = o;
        }
    }
    appendSelected(oil, last, ho);
    t = {oil, rh2EventCount, rh2ActionCount, oil->oilListSelected, oil->oilNumOfSelected,
         static_cast<int16_t>(last != nullptr ? last->hoNumber : -1), ho->hoNumber};
}

void CEventProgram::evt_AddCurrentQualifier(int16_t oiList) {
    forEachPair(qualAt(oiList), [&](int32_t, int16_t, int16_t index) {
        CObjInfo* oil = oilAt(index);
        if (oil != nullptr && oil->oilEventCount != rh2EventCount) emptySelection(*this, oil);
        return true;
    });
}

void CEventProgram::deselectThem(int16_t oil) {
    if (CObjInfo* info = oilAt(oil)) emptySelection(*this, info);
}

void CEventProgram::evt_ForceOneObject(int16_t oiList, CObject* ho) {
    if (isQualifier(oiList)) {
        forEachPair(qualAt(oiList), [&](int32_t, int16_t, int16_t index) {
            deselectThem(index);
            return true;
        });
    } else {
        deselectThem(oiList);
    }
    if (ho == nullptr || ho->hoOiList == nullptr) return;
    emptySelection(*this, ho->hoOiList);
    evt_AddCurrentObject(ho);
}

// ---------------------------------------------------------------------------------------------
// Type-wide walks

bool CEventProgram::bts(std::span<uint32_t> bits, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= bits.size() * 32) return false;
    uint32_t& word = bits[static_cast<size_t>(index) / 32];
    uint32_t bit = 1u << (static_cast<uint32_t>(index) % 32);
    bool was = (word & bit) != 0;
    word |= bit;
    return was;
}

namespace {
bool ofType(const CObjInfo* oil, int16_t type) { return oil != nullptr && (type == -1 || oil->oilType == type); }
}  // namespace

// Enters the first entry from `from` on, of the walk's type, with a selection in this evaluation.
CObject* CEventProgram::walkEnterTypeFrom(int32_t from) {
    size_t count = rhPtr != nullptr ? rhPtr->rhOiList.size() : 0;
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < count; i++) {
        CObjInfo* oil = rhPtr->rhOiList[i].get();
        if (!ofType(oil, rh2EventType)) continue;
        if (CObject* first = walkEnter(oil, static_cast<int16_t>(i))) return first;
    }
    return nullptr;
}

CObject* CEventProgram::evt_FirstObjectFromType(int16_t type) {
    rh2EventType = type;
    rh2EventQualPos = nullptr;
    rh2EventPos = nullptr;
    rh2EventPrev = nullptr;
    rh2EventPrevOiList = nullptr;
    if (rhPtr == nullptr) return nullptr;
    if (type == -1) {
        for (const auto& info : rhPtr->rhOiList) {
            if (info && !bts(rh4PickFlags, info->oilType)) evt_SelectAllFromType(info->oilType, false);
        }
    } else if (!bts(rh4PickFlags, type)) {
        evt_SelectAllFromType(type, false);
    }
    // The walk covers every entry of the type with a selection, whether this pick started it or a
    // condition before it did.
    return walkEnterTypeFrom(0);
}

CObject* CEventProgram::evt_NextObjectFromType() {
    if (CObject* next = walkStep()) return next;
    if (rh2EventPrevOiList == nullptr) return nullptr;
    return walkEnterTypeFrom(rh2EventPosOiList + 1);
}

CObject* CEventProgram::evt_SelectAllFromType(int16_t type, bool flag) {
    CObject* first = nullptr;
    if (rhPtr == nullptr) return nullptr;
    for (size_t i = 0; i < rhPtr->rhOiList.size(); i++) {
        CObjInfo* oil = rhPtr->rhOiList[i].get();
        if (oil == nullptr || oil->oilType != type || oil->oilEventCount == rh2EventCount) continue;
        startSelection(*this, oil);
        if (flag && first == nullptr) {
            rh2EventType = type;
            first = walkEnter(oil, static_cast<int16_t>(i));
        }
    }
    return first;
}

void CEventProgram::evt_DeleteCurrentType(int16_t type) {
    if (rhPtr == nullptr) return;
    for (const auto& info : rhPtr->rhOiList)
        if (info && info->oilType == type) emptySelection(*this, info.get());
}

void CEventProgram::evt_DeleteCurrent() {
    if (rhPtr == nullptr) return;
    for (const auto& info : rhPtr->rhOiList)
        if (info) emptySelection(*this, info.get());
}

// ---------------------------------------------------------------------------------------------
// OR events

void CEventProgram::evt_MarkSelectedObjects() {
    if (rhPtr == nullptr) return;
    for (const auto& info : rhPtr->rhOiList) {
        CObjInfo* oil = info.get();
        if (oil == nullptr || oil->oilEventCount != rh2EventCount) continue;
        if (oil->oilEventCountOR != rh4EventCountOR) {
            oil->oilEventCountOR = rh4EventCountOR;
            for (CObject* ho = objectAt(oil->oilObject); ho != nullptr; ho = objectAt(ho->hoNumNext)) ho->hoSelectedInOR = 0;
        }
        for (CObject* ho = objectAt(oil->oilListSelected); ho != nullptr; ho = objectAt(ho->hoNextSelected))
            ho->hoSelectedInOR = 1;
    }
}

void CEventProgram::evt_BranchSelectedObjects() {
    if (rhPtr == nullptr) return;
    for (const auto& info : rhPtr->rhOiList) {
        CObjInfo* oil = info.get();
        if (oil == nullptr || oil->oilEventCountOR != rh4EventCountOR) continue;
        // The union of what the branches selected, in chain order; empty when no branch that held
        // selected any of the type's objects.
        SelectionChain chain(*this, oil);
        for (CObject* ho = objectAt(oil->oilObject); ho != nullptr; ho = objectAt(ho->hoNumNext))
            if (ho->hoSelectedInOR != 0) chain.add(ho);
    }
}

// ---------------------------------------------------------------------------------------------
// Picking by fixed value

bool CEventProgram::pickFromId(int32_t fixed) {
    if (rhPtr == nullptr) return false;
    uint32_t index = static_cast<uint32_t>(fixed) & 0xFFFFu;
    if (index >= static_cast<uint32_t>(std::max(rhPtr->rhMaxObjects, 0))) return false;
    CObject* ho = objectAt(static_cast<int32_t>(index));
    if (ho == nullptr || ho->hoCreationId != static_cast<int16_t>(static_cast<uint32_t>(fixed) >> 16)) return false;
    CObjInfo* oil = ho->hoOiList;
    if (oil == nullptr) return false;
    if (oil->oilEventCount == rh2EventCount) {
        bool found = false;
        for (CObject* o = objectAt(oil->oilListSelected); o != nullptr && !found; o = objectAt(o->hoNextSelected))
            found = o == ho;
        if (!found) return false;
    }
    emptySelection(*this, oil);
    keepLink(ho);
    ho->hoNextSelected = NO_OBJECT;
    evt_AddCurrentObject(ho);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Counting and zones

// Calls f on the objects a count of the type visits: its selection in this evaluation, else all its
// objects (none once a condition failed), skipping those being destroyed; f answers false to stop.
template <typename F>
void CEventProgram::forCounted(CObjInfo* oil, F&& f) {
    if (oil == nullptr) return;
    bool selected = oil->oilEventCount == rh2EventCount;
    if (!selected && rh4ConditionsFalse) return;
    CObject* ho = objectAt(selected ? oil->oilListSelected : oil->oilObject);
    for (; ho != nullptr; ho = objectAt(selected ? ho->hoNextSelected : ho->hoNumNext)) {
        if (isDestroyed(ho)) continue;
        if (!f(ho)) return;
    }
}

CObject* CEventProgram::countThem(int16_t oil, int32_t stop) {
    CObject* found = nullptr;
    forCounted(oilAt(oil), [&](CObject* ho) {
        evtNSelectedObjects++;
        if (evtNSelectedObjects != stop) return true;
        found = ho;
        return false;
    });
    return found;
}

CObject* CEventProgram::count_ObjectsFromOiList(int16_t oiList, int32_t stop) {
    evtNSelectedObjects = 0;
    if (!isQualifier(oiList)) return countThem(oiList, stop + 1);
    CObject* found = nullptr;
    forEachPair(qualAt(oiList), [&](int32_t, int16_t, int16_t index) {
        found = countThem(index, stop + 1);
        return found == nullptr;
    });
    return found;
}

CObject* CEventProgram::count_ObjectsFromType(int16_t type, int32_t stop) {
    evtNSelectedObjects = 0;
    if (rhPtr == nullptr) return nullptr;
    for (size_t i = 0; i < rhPtr->rhOiList.size(); i++) {
        CObjInfo* oil = rhPtr->rhOiList[i].get();
        if (oil == nullptr || (type != 0 && oil->oilType != type)) continue;
        if (CObject* found = countThem(static_cast<int16_t>(i), stop + 1)) return found;
    }
    return nullptr;
}

bool CEventProgram::czaCompare(const tagZONE& zone, const CObject* ho) {
    return ho->hoX >= zone.left && ho->hoX < zone.right && ho->hoY >= zone.top && ho->hoY < zone.bottom;
}

bool CEventProgram::ctoCompare(const tagZONE& zone, const CObject* ho) {
    return ho->hoImgWidth != 0 && ho->hoImgHeight != 0 && czaCompare(zone, ho);
}

CObject* CEventProgram::count_ZoneTypeObjects(const tagZONE& zone, int32_t stop, int16_t type) {
    evtNSelectedObjects = 0;
    if (rhPtr == nullptr) return nullptr;
    CObject* found = nullptr;
    for (const auto& info : rhPtr->rhOiList) {
        if (!info || (type != 0 && info->oilType != type)) continue;
        forCounted(info.get(), [&](CObject* ho) {
            if (!ctoCompare(zone, ho)) return true;
            evtNSelectedObjects++;
            if (evtNSelectedObjects != stop + 1) return true;
            found = ho;
            return false;
        });
        if (found != nullptr) return found;
    }
    return nullptr;
}

int32_t CEventProgram::czoCountThem(int16_t oil, const tagZONE& zone) {
    int32_t n = 0;
    forCounted(oilAt(oil), [&](CObject* ho) {
        if (czaCompare(zone, ho)) n++;
        return true;
    });
    return n;
}

int32_t CEventProgram::count_ZoneOneObject(int16_t oiList, const tagZONE& zone) {
    int32_t n = 0;
    if (isQualifier(oiList)) {
        forEachPair(qualAt(oiList), [&](int32_t, int16_t, int16_t index) {
            n += czoCountThem(index, zone);
            return true;
        });
    } else {
        n = czoCountThem(oiList, zone);
    }
    evtNSelectedObjects = n;
    return n;
}

// Narrows the selection of every entry of the type (every type for 0) to the objects passing the
// test; an entry not yet selected in this evaluation receives the objects of the type passing it.
// Answers the number kept.
template <typename Test>
int32_t CEventProgram::narrowTypes(int16_t type, Test&& test) {
    int32_t kept = 0;
    if (rhPtr == nullptr) return 0;
    for (const auto& info : rhPtr->rhOiList) {
        CObjInfo* oil = info.get();
        if (oil == nullptr || (type != 0 && oil->oilType != type)) continue;
        bool selected = oil->oilEventCount == rh2EventCount;
        CObject* ho = selected ? objectAt(oil->oilListSelected)
                               : (rh4ConditionsFalse ? nullptr : objectAt(oil->oilObject));
        SelectionChain chain(*this, oil);
        while (ho != nullptr) {
            CObject* next = objectAt(selected ? ho->hoNextSelected : ho->hoNumNext);
            if (!isDestroyed(ho) && test(ho)) chain.add(ho);
            ho = next;
        }
        kept += oil->oilNumOfSelected;
    }
    return kept;
}

int32_t CEventProgram::select_ZoneTypeObjects(const tagZONE& zone, int16_t type) {
    return narrowTypes(type, [&](const CObject* ho) { return czaCompare(zone, ho); });
}

int32_t CEventProgram::select_LineOfSight(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return narrowTypes(0, [&](const CObject* ho) { return losCompare(x1, y1, x2, y2, ho); });
}

namespace {

// Whether the line from (a1, b1) to (a2, b2), taken along its first axis, meets the box whose sides
// on that axis are lo1, hi1 and on the other lo2, hi2: the box must lie across the line's span on
// the first axis, and the line's other coordinate at one of the box's sides must fall inside it.
bool lineMeetsBox(double a1, double b1, double a2, double b2, int64_t lo1, int64_t hi1, int64_t lo2, int64_t hi2) {
    double start = a2 > a1 ? a1 : a2;
    double end = a2 > a1 ? a2 : a1;
    if (static_cast<double>(hi1) < start || !(static_cast<double>(lo1) < end)) return false;
    double da = a2 - a1;
    double slope = da != 0 ? (b2 - b1) / da : 0.0;
    auto inside = [&](int64_t side) {
        int64_t v = truncSaturated(b1 + slope * (static_cast<double>(side) - a1));
        return v >= lo2 && v < hi2;
    };
    return inside(lo1) || inside(hi1);
}

}  // namespace

bool CEventProgram::losCompare(double x1, double y1, double x2, double y2, const CObject* ho) {
    int64_t left = static_cast<int64_t>(ho->hoX) - ho->hoImgXSpot;
    int64_t top = static_cast<int64_t>(ho->hoY) - ho->hoImgYSpot;
    int64_t right = left + ho->hoImgWidth;
    int64_t bottom = top + ho->hoImgHeight;
    double dx = x2 - x1;
    double dy = y2 - y1;
    // The line is followed along x when dx is the greater (signed). A line with no extent along the
    // axis chosen (straight up, straight left, or a single point) would divide by zero: it meets
    // nothing. Along either axis the line is tried at both sides of the box, so a line leaving it
    // through its bottom is seen too.
    bool alongX = dx > dy;
    if (alongX ? dx == 0 : dy == 0) return false;
    if (alongX) return lineMeetsBox(x1, y1, x2, y2, left, right, top, bottom);
    return lineMeetsBox(y1, x1, y2, x2, top, bottom, left, right);
}

// ---------------------------------------------------------------------------------------------
// Actions and expressions

// Fixes the objects an action run can hand out of the type, once per action run: objects created
// afterwards (by the run's own actions) do not join the iteration. The heads are taken now; no tail
// is looked for, which would cost a walk of the type per run. A new object goes in front of its
// type's chain, so the chain from the head taken now never reaches it. It joins a selection at its
// end (evt_AddCurrentObject): the selection's last object is fixed at that moment, once per run.
void CEventProgram::takeActionExtent(CObjInfo* oil) {
    if (oil->oilExtentCount == rh2ActionCount) return;
    oil->oilExtentCount = rh2ActionCount;
    noteActionStamped(oil);
    oil->oilExtentSelFirst = hasSelection(*this, oil) ? oil->oilListSelected : NO_OBJECT;
    oil->oilExtentSelLast = NO_OBJECT;
    oil->oilExtentFirst = linkOf(oil->oilObject);
}

// The object after ho in the type's iteration (selected objects or all objects), null past the
// iteration's last object.
[[gnu::always_inline]] inline CObject* CEventProgram::extentNext(const ObjectTable& objects, const CObjInfo* oil,
                                                                 const CObject* ho, bool selected) {
    if (!selected) return objects.at(ho->hoNumNext);
    if (ho->hoNumber == oil->oilExtentSelLast) return nullptr;
    return objects.at(ho->hoNextSelected);
}

// The action iteration of a type or a qualifier, with its state `it` and three steps: `start`
// fixes the extents and answers whether the conditions selected the type (or one of the types);
// `first` answers the first object of the selected objects or of all objects, with its pair
// position; `after` the object after one, null past the last.
template <typename Start, typename First, typename After>
CObject* CEventProgram::actionIterate(const ObjectTable& objects, ActionIteration it, Start&& start, First&& first,
                                      After&& after) {
    repeatFlag = false;
    if (it.actionCount != rh2ActionCount) {
        it.actionCount = rh2ActionCount;
        it.loopCount = rh2ActionLoopCount;
        it.way = WAY_NONE;
        it.nextFlag = 0;
        bool stamped = start();
        int32_t pos = -1;
        bool selected = stamped;
        CObject* o = selected ? first(true, pos) : nullptr;
        if (o == nullptr) {
            if (stamped && rh2EnablePick) return nullptr;
            selected = false;
            o = first(false, pos);
        }
        if (o == nullptr) return nullptr;
        it.current = o->hoNumber;
        if (CObject* next = after(o, selected, pos)) {
            it.next = next->hoNumber;
            it.pos = pos;
            it.nextFlag = 1;
            it.way = selected ? WAY_SELECTED : WAY_ALL;
        } else {
            it.way = WAY_ONE;
        }
        repeatFlag = it.nextFlag != 0;
        return o;
    }
    if (it.way == WAY_NONE) return nullptr;
    if (it.loopCount != rh2ActionLoopCount) {
        it.loopCount = rh2ActionLoopCount;
        if (it.way != WAY_ONE) {
            bool selected = it.way == WAY_SELECTED;
            int32_t pos = it.pos;
            CObject* current = objects.at(it.next);
            if (current == nullptr) current = first(selected, pos);
            if (current == nullptr) {
                it.way = WAY_NONE;
                return nullptr;
            }
            it.current = current->hoNumber;
            CObject* next = after(current, selected, pos);
            it.nextFlag = next != nullptr ? 1 : 0;
            // At the end the iteration starts over, for actions whose other types have more objects.
            if (next == nullptr) next = first(selected, pos);
            it.next = next != nullptr ? next->hoNumber : NO_OBJECT;
            it.pos = pos;
        }
    }
    repeatFlag = it.nextFlag != 0;
    return objects.at(it.current);
}

CObject* CEventProgram::get_CurrentObject(int16_t oilIndex) {
    CObjInfo* oil = oilAt(oilIndex);
    repeatFlag = false;
    if (oil == nullptr) return nullptr;
    int32_t pos = 0;  // one type: no pair position
    const ObjectTable objects = objectTable();
    if (oil->oilActionCount != rh2ActionCount) noteActionStamped(oil);
    return actionIterate(
        objects,
        {oil->oilActionCount, oil->oilActionLoopCount, oil->oilCurrentRoutine, oil->oilCurrentOi, oil->oilNext,
         oil->oilNextFlag, pos},
        [&] {
            takeActionExtent(oil);
            return oil->oilEventCount == rh2EventCount;
        },
        [&](bool selected, int32_t&) { return objects.at(selected ? oil->oilExtentSelFirst : oil->oilExtentFirst); },
        [&](const CObject* ho, bool selected, int32_t&) { return extentNext(objects, oil, ho, selected); });
}

// The first object from pair position `from` on of a qualifier's iteration (the selected objects of
// its types, or all their objects), with its pair position; null when none.
CObject* CEventProgram::qualExtentFrom(CQualToOiList* qoil, int32_t from, bool selected, int32_t& pos) {
    CObject* found = nullptr;
    forEachPair(qoil, [&](int32_t p, int16_t, int16_t index) {
        if (p < from) return true;
        CObjInfo* oil = oilAt(index);
        if (oil == nullptr) return true;
        found = objectAt(selected ? oil->oilExtentSelFirst : oil->oilExtentFirst);
        if (found == nullptr) return true;
        pos = p;
        return false;
    });
    return found;
}

CObject* CEventProgram::get_CurrentObjectQualifier(int16_t oiList) {
    CQualToOiList* qoil = qualAt(oiList);
    repeatFlag = false;
    if (qoil == nullptr) return nullptr;
    int32_t actionPos = qoil->qoiActionPos;
    const ObjectTable objects = objectTable();
    if (qoil->qoiActionCount != rh2ActionCount) noteActionStamped(qoil);
    CObject* ho = actionIterate(
        objects,
        {qoil->qoiActionCount, qoil->qoiActionLoopCount, qoil->qoiCurrentRoutine, qoil->qoiCurrentOi, qoil->qoiNext,
         qoil->qoiNextFlag, actionPos},
        [&] {
            bool anySelected = false;
            forEachPair(qoil, [&](int32_t, int16_t, int16_t index) {
                if (CObjInfo* oil = oilAt(index)) {
                    takeActionExtent(oil);
                    anySelected = anySelected || oil->oilEventCount == rh2EventCount;
                }
                return true;
            });
            qoil->qoiSelectedFlag = anySelected ? 1 : 0;
            return anySelected;
        },
        [&](bool selected, int32_t& pos) { return qualExtentFrom(qoil, 0, selected, pos); },
        [&](const CObject* o, bool selected, int32_t& pos) -> CObject* {
            if (pos >= 0 && pos + 1 < qoil->nQoi) {
                if (CObjInfo* oil = oilAt(qoil->qoiList[pos + 1]))
                    if (CObject* next = extentNext(objects, oil, o, selected)) return next;
            }
            return qualExtentFrom(qoil, pos + 2, selected, pos);
        });
    qoil->qoiActionPos = actionPos;
    return ho;
}

CObject* CEventProgram::get_CurrentObjects(int16_t oiList) {
    if (oiList == NO_FIELD) {
        repeatFlag = false;
        return nullptr;
    }
    return isQualifier(oiList) ? get_CurrentObjectQualifier(oiList) : get_CurrentObject(oiList);
}

CObject* CEventProgram::get_ParamActionObjects(int16_t oiList, tagEVT act) {
    rh2EnablePick = true;
    CObject* ho = get_CurrentObjects(oiList);
    int flags = act.evtFlags();
    if (ho == nullptr) {
        flags = (flags | ACTFLAGS_NOOBJECT) & ~ACTFLAGS_REPEAT;
    } else if (repeatFlag) {
        flags |= ACTFLAGS_REPEAT;
        rh2ActionLoop = true;
    } else {
        flags &= ~ACTFLAGS_REPEAT;
    }
    act.setEvtFlags(flags);
    return ho;
}

// Flattened: every action that works on objects starts here, in a crowd once for every pair that touches.
[[gnu::flatten]] CObject* CEventProgram::get_ActionObjects(tagEVT act) {
    act.setEvtFlags(act.evtFlags() & ~ACTFLAGS_NOOBJECT);
    return get_ParamActionObjects(act.evtOiList(), act);
}

namespace {

// From the qualifier's cursor on, the head of the next type's selection in this evaluation (or, for
// `selected` false, of its objects); the cursor moves past that type. Negative at the end.
int16_t nextTypeHead(const CEventProgram& prog, CQualToOiList* qoil, bool selected) {
    int16_t found = -1;
    int32_t after = qoil != nullptr ? qoil->qoiActionPos : 0;
    forEachPair(qoil, [&](int32_t pos, int16_t, int16_t index) {
        if (pos < after) return true;
        qoil->qoiActionPos = pos + 2;
        CObjInfo* oil = prog.oilAt(index);
        if (oil == nullptr || (selected && !hasSelection(prog, oil))) return true;
        int16_t head = selected ? oil->oilListSelected : oil->oilObject;
        if (prog.objectAt(head) == nullptr) return true;
        found = head;
        return false;
    });
    return found;
}

}  // namespace

int16_t CEventProgram::qoi_GetNextListSelected(CQualToOiList* qoil) { return nextTypeHead(*this, qoil, true); }
int16_t CEventProgram::qoi_GetNextList(CQualToOiList* qoil) { return nextTypeHead(*this, qoil, false); }

int16_t CEventProgram::qoi_GetFirstListSelected(CQualToOiList* qoil) {
    if (qoil == nullptr) return -1;
    qoil->qoiActionPos = 0;
    return qoi_GetNextListSelected(qoil);
}

int16_t CEventProgram::qoi_GetFirstList(CQualToOiList* qoil) {
    if (qoil == nullptr) return -1;
    qoil->qoiActionPos = 0;
    return qoi_GetNextList(qoil);
}

CObject* CEventProgram::get_ExpressionObjects(int16_t oiList) {
    if (rh2ActionOn) {
        rh2EnablePick = false;
        return get_CurrentObjects(oiList);
    }
    if (oiList == NO_FIELD) return nullptr;
    if (isQualifier(oiList)) {
        CQualToOiList* qoil = qualAt(oiList);
        if (qoil == nullptr) return nullptr;
        int16_t first = qoi_GetFirstListSelected(qoil);
        if (first < 0) first = qoi_GetFirstList(qoil);
        return objectAt(first);
    }
    return eventselection::typeExpressionObject(*this, oiList);
}
