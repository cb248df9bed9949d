/*
 * Supplies the condition, action and expression tables for work on whole groups of objects:
 * counting them, testing zones, narrowing the selection and creating new objects. Most conditions
 * are thin wrappers that pass a type, active or every, to a shared helper. Counting helpers read
 * their total from the event program right after the count, while picking helpers change its
 * selection, which makes the two kinds differ in side effects. Creation resolves a position, makes
 * the object and hands it to the event program.
 */
#include "CCreateRoutines.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "CEventProgram.h"
#include "CObject.h"
#include "CRVal.h"
#include "CRun.h"
#include "CSystemConditions.h"
#include "PositionParam.h"
#include "RoutineParams.h"

using namespace routineparams;

namespace {

constexpr int16_t ACTIVE = 2;     // the active objects' type
// "Every object" has two codes: 0 for the count and zone calls, -1 for the walks of filterObjects.
// They are not interchangeable.
constexpr int16_t EVERY_TYPE = 0;  // for the counts and zones
constexpr int16_t EVERY_WALK = -1;  // for the type-wide walks
constexpr int16_t PARAM_VALUE_EXPRESSION = 53;
// Passed as the stop index when the full total is wanted; randomPick passes a drawn index instead
// to get one object back.
constexpr int32_t NO_STOP = -1;
// Valid value numbers run from 0 to 25.
constexpr int32_t VALUES = 26;
// The four extra bytes are two 16-bit numbers, read in actCreateObject at offsets SIZE and SIZE +
// 2.
constexpr int32_t CREATE_DATA = tagPPA::SIZE + 4;  // the position, the level object, the object info

using Zone = CEventProgram::tagZONE;

Zone zoneOf(tagEVT cnd) { return Zone::fromParam(cnd.param(0)); }

// The count is the left operand: a count of 3 with "greater than 2" holds. param names the
// parameter that carries both the comparison and the value compared with.
bool compareCount(CRun* rh, tagEVT cnd, int param, int32_t count) {
    CValue left(count);
    return applyComparison(left, *anyParam(rh, cnd, param), comparisonOf(cnd, param));
}

// The total comes back through evtNSelectedObjects, a field shared by the counting calls, so it is
// read before another count can replace it.
int32_t countOf(CEventProgram* prog, int16_t type) {
    prog->count_ObjectsFromType(type, NO_STOP);
    return prog->evtNSelectedObjects;
}
int32_t countInZone(CEventProgram* prog, const Zone& zone, int16_t type) {
    prog->count_ZoneTypeObjects(zone, NO_STOP, type);
    return prog->evtNSelectedObjects;
}

// ---- counts and zones

bool noneInZone(tagEVT cnd, CRun* rh, int16_t type) {
    // Without an event program the answer is false, even though the question is whether there are
    // none.
    CEventProgram* prog = rh->rhEvtProg;
    return prog != nullptr && countInZone(prog, zoneOf(cnd), type) == 0;
}
// Parameter 0 is the zone, so the comparison is parameter 1; the counts without a zone take theirs
// from parameter 0.
bool countInZoneCompares(tagEVT cnd, CRun* rh, int16_t type) {
    CEventProgram* prog = rh->rhEvtProg;
    return prog != nullptr && compareCount(rh, cnd, 1, countInZone(prog, zoneOf(cnd), type));
}
// Unlike the two helpers above, this selects the objects it finds and holds when there is at least
// one.
bool pickInZone(tagEVT cnd, CRun* rh, int16_t type) {
    CEventProgram* prog = rh->rhEvtProg;
    return prog != nullptr && prog->select_ZoneTypeObjects(zoneOf(cnd), type) > 0;
}

bool cndNoActiveInZone(tagEVT cnd, CRun* rh, CObject*) { return noneInZone(cnd, rh, ACTIVE); }
bool cndActivesInZone(tagEVT cnd, CRun* rh, CObject*) { return countInZoneCompares(cnd, rh, ACTIVE); }
bool cndNumberOfActives(tagEVT cnd, CRun* rh, CObject*) {
    CEventProgram* prog = rh->rhEvtProg;
    return prog != nullptr && compareCount(rh, cnd, 0, countOf(prog, ACTIVE));
}
bool cndPickActivesInZone(tagEVT cnd, CRun* rh, CObject*) { return pickInZone(cnd, rh, ACTIVE); }
bool cndNoObjectInZone(tagEVT cnd, CRun* rh, CObject*) { return noneInZone(cnd, rh, EVERY_TYPE); }
bool cndObjectsInZone(tagEVT cnd, CRun* rh, CObject*) { return countInZoneCompares(cnd, rh, EVERY_TYPE); }
// Uses the run's own object total instead of a counting pass, so it needs no event program.
bool cndNumberOfObjects(tagEVT cnd, CRun* rh, CObject*) { return compareCount(rh, cnd, 0, rh->rhNObjects); }
bool cndPickObjectsInZone(tagEVT cnd, CRun* rh, CObject*) { return pickInZone(cnd, rh, EVERY_TYPE); }

// ---- random picks

enum class Clear { ALL, ACTIVES };

// One candidate drawn among those counted (in the zone when given) becomes the selection.
bool randomPick(CRun* rh, int16_t type, const Zone* zone, Clear clear) {
    // Works in two passes: the first counts the candidates, the second repeats the same count with
    // the drawn n as its stop and returns the object reached. Both passes must use the same type
    // and zone, or n would not belong to the group that was counted.
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr) return false;
    int32_t count = zone != nullptr ? countInZone(prog, *zone, type) : countOf(prog, type);
    // Leaves before drawing a number and before clearing anything, so a failed pick keeps the
    // earlier selection.
    if (count == 0) return false;
    int32_t n = rh->random(static_cast<uint16_t>(count));
    CObject* ho = zone != nullptr ? prog->count_ZoneTypeObjects(*zone, n, type) : prog->count_ObjectsFromType(type, n);
    if (ho == nullptr) return false;
    // Clearing waits until an object has been found and must come before evt_AddCurrentObject,
    // which would otherwise have its addition wiped out.
    if (clear == Clear::ALL)
        prog->evt_DeleteCurrent();
    else
        prog->evt_DeleteCurrentType(ACTIVE);
    prog->evt_AddCurrentObject(ho);
    return true;
}

bool cndPickActiveInZone(tagEVT cnd, CRun* rh, CObject*) {
    Zone zone = zoneOf(cnd);
    return randomPick(rh, ACTIVE, &zone, Clear::ALL);
}
// The only pick that clears just the active objects; the other three clear the whole selection.
bool cndPickActive(tagEVT, CRun* rh, CObject*) { return randomPick(rh, ACTIVE, nullptr, Clear::ACTIVES); }
bool cndPickObjectInZone(tagEVT cnd, CRun* rh, CObject*) {
    Zone zone = zoneOf(cnd);
    return randomPick(rh, EVERY_TYPE, &zone, Clear::ALL);
}
bool cndPickObject(tagEVT, CRun* rh, CObject*) { return randomPick(rh, EVERY_TYPE, nullptr, Clear::ALL); }

// ---- fixed values, alterable values and flags

bool cndPickByFixed(tagEVT cnd, CRun* rh, CObject*) {
    // Used in two slots of the table, for conditions -7 and -19.
    CEventProgram* prog = rh->rhEvtProg;
    return prog != nullptr && prog->pickFromId(intParam(rh, cnd, 0));
}

// Keeps the objects of the walk that pass; answers whether one did.
template <typename Keep>
bool filterObjects(CRun* rh, int16_t walkType, Keep&& keep) {
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr) return false;
    bool any = false;
    // Runs to the end even after a match, because each remaining object still has to be kept or
    // removed. keep is called once for each object and may evaluate parameters.
    for (CObject* ho = prog->evt_FirstObjectFromType(walkType); ho != nullptr; ho = prog->evt_NextObjectFromType()) {
        if (keep(ho))
            any = true;
        else
            prog->evt_DeleteCurrentObject();
    }
    return any;
}

// The value number: an expression for parameter code 53, else the parameter's s16.
int32_t valueNumber(CRun* rh, tagEVT cnd) {
    // A missing parameter gives value number 0, which is a valid number.
    tagEVP p = cnd.param(0);
    if (!p) return 0;
    return p.evpCode() == PARAM_VALUE_EXPRESSION ? rh->get_EventExpressionInt(p) : shortData(p);
}

bool valueFilter(tagEVT cnd, CRun* rh, int16_t walkType) {
    return filterObjects(rh, walkType, [&](CObject* ho) {
        // Both parameters are evaluated for each object before any check, so an object without
        // values, or a number such as -1 or 26, costs the same evaluations and is then dropped. An
        // absent value compares as 0.
        int32_t number = valueNumber(rh, cnd);
        CValue* compared = anyParam(rh, cnd, 1);
        if (!ho->rov || number < 0 || number >= VALUES) return false;
        CValue* value = ho->rov->getValue(number);
        CValue left(value != nullptr ? value->getInt() : 0);
        return applyComparison(left, *compared, comparisonOf(cnd, 1));
    });
}

bool flagFilter(tagEVT cnd, CRun* rh, int16_t walkType, bool on) {
    return filterObjects(rh, walkType, [&](CObject* ho) {
        uint32_t shift = static_cast<uint32_t>(intParam(rh, cnd, 0)) & 255u;
        // A shift of 32 or more is undefined for a 32-bit integer, so such numbers get an empty
        // mask. Number 33 gives no bit and reads as off, while 256 is first cut to 0 and tests
        // flag 0. An object without values also reads as off, so the flag-off conditions keep it.
        uint32_t bit = shift < 32 ? 1u << shift : 0u;
        bool set = ho->rov && (ho->rov->rvValueFlags & bit) != 0;
        return on ? set : !set;
    });
}

bool cndActivesByValue(tagEVT cnd, CRun* rh, CObject*) { return valueFilter(cnd, rh, ACTIVE); }
bool cndActivesFlagOn(tagEVT cnd, CRun* rh, CObject*) { return flagFilter(cnd, rh, ACTIVE, true); }
bool cndActivesFlagOff(tagEVT cnd, CRun* rh, CObject*) { return flagFilter(cnd, rh, ACTIVE, false); }
bool cndObjectsByValue(tagEVT cnd, CRun* rh, CObject*) { return valueFilter(cnd, rh, EVERY_WALK); }
bool cndObjectsFlagOn(tagEVT cnd, CRun* rh, CObject*) { return flagFilter(cnd, rh, EVERY_WALK, true); }
bool cndObjectsFlagOff(tagEVT cnd, CRun* rh, CObject*) { return flagFilter(cnd, rh, EVERY_WALK, false); }

// ---- line of sight

bool cndLineOfSight(tagEVT cnd, CRun* rh, CObject*) {
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr) return false;
    // Separate initialisers fix the evaluation order as x1, y1, x2, y2; evaluated inside the
    // call's argument list, the order would be left to the compiler.
    int32_t x1 = intParam(rh, cnd, 0), y1 = intParam(rh, cnd, 1);
    int32_t x2 = intParam(rh, cnd, 2), y2 = intParam(rh, cnd, 3);
    return prog->select_LineOfSight(x1, y1, x2, y2) > 0;
}

// Condition n at slot -n - 1.
constexpr std::array<CndRoutine, 23> conditions = {
    cndNoActiveInZone,    cndActivesInZone,     cndNumberOfActives, cndPickActiveInZone, cndPickActive,
    cndPickActivesInZone, cndPickByFixed,       cndActivesByValue,  cndFalse,            cndFalse,
    cndActivesFlagOn,     cndActivesFlagOff,    cndNoObjectInZone,  cndObjectsInZone,    cndNumberOfObjects,
    cndPickObjectInZone,  cndPickObject,        cndPickObjectsInZone, cndPickByFixed,    cndObjectsByValue,
    cndObjectsFlagOn,     cndObjectsFlagOff,    cndLineOfSight,
};

// Writes into the current result entry and takes no argument.
void expNumberOfObjects(CRun* rh) { rh->rh4Results[static_cast<size_t>(rh->rh4PosPile)]->forceInt(rh->rhNObjects); }

constexpr std::array<ActRoutine, 1> actions = {actCreateObject};
constexpr std::array<ExpRoutine, 1> expressions = {expNumberOfObjects};

}  // namespace

// The spans refer to arrays with static lifetime, so they stay valid after the call. Position is
// meaning in the condition table: the last entry, index 22, is condition -23, and removing one of
// the cndFalse entries at -9 and -10 would shift all that follow.
std::span<const CndRoutine> createConditionRoutines() { return conditions; }
std::span<const ActRoutine> createActionRoutines() { return actions; }
std::span<const ExpRoutine> createExpressionRoutines() { return expressions; }

void actCreateObject(tagEVT act, CRun* rh) {
    CEventProgram* prog = rh->rhEvtProg;
    if (prog == nullptr) return;
    // The creation parameter in place; one shorter than its layout is read from a copy, where what
    // it lacks reads as zeros.
    std::array<uint8_t, CREATE_DATA> padded{};
    tagEVP p = act.param(0);
    const uint8_t* data = padded.data();
    // Data of full length is read where it lies. A shorter block is under CREATE_DATA bytes, so
    // the copy below fits into padded, and a missing parameter leaves it all zeros.
    if (p && p.dataSize() >= CREATE_DATA) {
        data = p.data();
    } else if (p && p.dataSize() > 0) {
        std::memcpy(padded.data(), p.data(), static_cast<size_t>(p.dataSize()));
    }
    CPositionInfo info;
    // When no position can be resolved nothing is created, and neither the action's flags nor the
    // loop flag changes.
    if (!resolvePositionParam(rh, tagPPA{const_cast<uint8_t*>(data)}, PPA_DIRINFRAME | PPA_GETDIR, info)) return;
    // The repeat request is recorded twice, on the action and in the program's loop flag. The
    // other branch clears the action's flag, so one set by an earlier run does not linger, but
    // leaves rh2ActionLoop alone because this action may not be the one that set it.
    if (info.bRepeat) {
        act.setEvtFlags(act.evtFlags() | ACTFLAGS_REPEAT);
        prog->rh2ActionLoop = true;
    } else {
        act.setEvtFlags(act.evtFlags() & ~ACTFLAGS_REPEAT);
    }
    int16_t levelObject = evrec::readS16(data + tagPPA::SIZE);
    int16_t oi = evrec::readS16(data + tagPPA::SIZE + 2);
    int32_t number = rh->f_CreateObject(levelObject, oi, info.x, info.y, info.dir, 0, info.layer, -1);
    // A negative number means no object was made; the upper bound protects the list access that
    // follows.
    if (number < 0 || static_cast<size_t>(number) >= rh->rhObjectList.size()) return;
    prog->evt_AddNewObject(rh->rhObjectList[static_cast<size_t>(number)]);
}
