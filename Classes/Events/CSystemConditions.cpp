/*
 * Carries out the system object's conditions and actions: comparisons, limits on how often an
 * event runs, groups, fast loops, global values and the random seed. Most state lives in the event
 * records themselves, as flag bits and counters that these routines rewrite while the program
 * runs. A fast loop is instead a CLoop in the run's list: starting it raises the loop trigger once
 * per turn, cndOnLoop matches the current name, and a stop request is a flag read after each turn.
 * Groups are switched by walking their events and setting the inactive bit on each one that takes
 * part.
 */
#include "CSystemConditions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "CEventProgram.h"
#include "CLoop.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CValue.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {

constexpr int32_t CND_GROUP_START = evrec::makeCode(OBJ_SYSTEM, -10);
constexpr int32_t CND_GROUP_END = evrec::makeCode(OBJ_SYSTEM, -11);
constexpr int32_t CND_ON_LOOP = evrec::makeCode(OBJ_SYSTEM, -16);
constexpr int32_t CND_ONCE_PER_ACTIVATION = evrec::makeCode(OBJ_SYSTEM, -23);

constexpr int16_t PARAM_TIME_EXPRESSION = 22;
constexpr int16_t PARAM_GLOBAL_EXPRESSION = 52;

// Group flags, the first s16 of a group start's parameter.
constexpr uint16_t GRPFLAGS_PARENT_INACTIVE = 0x4;
// The group's own switch, held apart from the parent bit so that a group that was itself switched
// off stays off when the group around it is activated again.
constexpr uint16_t GRPFLAGS_INACTIVE = 0x8;

constexpr int32_t RESTRICTION_FIRST_RUN = -2;
constexpr int32_t MAX_PERIOD = 32767;  // hundredths of a second

// Parameters, read only when the record has them: a record written without the parameter its routine
// reads gives 0 or an empty text.
int32_t intParam(CRun* rh, tagEVT evt, int n) {
    tagEVP p = evt.param(n);
    return p ? rh->get_EventExpressionInt(p) : 0;
}
std::u16string stringParam(CRun* rh, tagEVT evt, int n) {
    tagEVP p = evt.param(n);
    return p ? rh->get_EventExpressionString(p) : std::u16string();
}
CValue* anyParam(CRun* rh, tagEVT evt, int n) {
    tagEVP p = evt.param(n);
    return p ? rh->get_EventExpressionAny(p) : rh->getTempValue(0);
}
int16_t shortData(tagEVP p) { return p && p.dataSize() >= 2 ? p.readShort(0) : 0; }
int32_t intData(tagEVP p) { return p && p.dataSize() >= 4 ? p.readInt(0) : 0; }
int comparisonOf(tagEVT evt, int n) { return shortData(evt.param(n)); }

// A global value or string number: given from 1 by an expression, else from 0 in the parameter.
int32_t globalNumber(CRun* rh, tagEVT evt, int n) {
    tagEVP p = evt.param(n);
    if (!p) return 0;
    // The two numberings meet here: an expression value of 1 gives 0, while a stored 0 is already
    // 0. The unsigned subtraction wraps for the smallest integer, and the range is not checked, so
    // an expression value of 0 gives -1.
    if (p.evpCode() == PARAM_GLOBAL_EXPRESSION || p.evpCode() == PARAM_GLOBALSTRINGEXP)
        return static_cast<int32_t>(static_cast<uint32_t>(rh->get_EventExpressionInt(p)) - 1u);
    return shortData(p);
}

// The parameter holding a group start's flags: the first s16 of its first parameter.
tagEVP groupFlagsParam(tagEVG evg) {
    tagEVT first = evg.firstEvent();
    // An event is a group start only if its first condition has that code, so an event without
    // conditions is ruled out as well.
    if (evg.evgNCond() == 0 || first.evtCode() != CND_GROUP_START) return tagEVP{};
    tagEVP p = first.param(0);
    return p && p.dataSize() >= 2 ? p : tagEVP{};
}
uint16_t groupFlags(tagEVG evg) {
    tagEVP p = groupFlagsParam(evg);
    return p ? p.readUShort(0) : 0;
}
void setGroupFlags(tagEVG evg, uint16_t flags) {
    // This writes into the loaded event record, so the change lasts beyond this call. For an event
    // that is no group start nothing is written.
    if (tagEVP p = groupFlagsParam(evg)) p.writeShort(0, flags);
}
int32_t firstCode(tagEVG evg) { return evg.evgNCond() > 0 ? evg.firstEvent().evtCode() : 0; }

// The group start a group parameter points at: the byte offset in its first s32, counted from the
// parameter record. Only a group start of the program answers; any other offset names no group.
// The event is looked up in the program's table of event offsets, not walked to.
tagEVG groupOf(CEventProgram& prog, tagEVP p) {
    if (!p || p.dataSize() < 4) return tagEVG{};
    // The sum is formed in 64 bits, so a large stored offset cannot overflow. A parameter that
    // does not lie in the events gives -1 and names no group.
    int64_t from = prog.offsetInEvents(p.p);
    int32_t index = from < 0 ? -1 : prog.eventIndexAt(from + p.readInt(0));
    if (index < 0) return tagEVG{};
    tagEVG evg{prog.pEvents.get() + prog.eventOffsets[static_cast<size_t>(index)]};
    // An offset can hit a real event that is no group start, so the event found is checked once
    // more before it is returned.
    return groupFlagsParam(evg) ? evg : tagEVG{};
}

// The event after the group end matching the group start.
tagEVG skipGroup(tagEVG start) {
    int depth = 0;
    // The count includes the start itself. For start A, start B, end B, end A it runs 1, 2, 1, 0,
    // and the event after the last is returned. If the matching end is missing, the view returned
    // is null.
    for (tagEVG evg = start; !evg.isEnd(); evg = evg.next()) {
        int32_t code = firstCode(evg);
        if (code == CND_GROUP_START) depth++;
        if (code == CND_GROUP_END && --depth == 0) return evg.next();
    }
    return tagEVG{};
}

void setInactive(tagEVG evg, bool inactive) {
    uint16_t flags = evg.evgFlags();
    // Only the inactive bit changes; the restriction and once bits in the same field must survive
    // the switch.
    evg.setEvgFlags(inactive ? flags | EVGFLAGS_INACTIVE : flags & ~EVGFLAGS_INACTIVE);
}

// Both walks answer the event after the group's end (an end view at the program's end). Nested
// groups that take part are walked in the same pass, counted by depth, so deep nesting costs no stack.
tagEVG deactivateGroup(tagEVG start) {
    // The start event is marked here and counted by the initial depth of 1, so the loop begins at
    // the event after it.
    setInactive(start, true);
    int depth = 1;
    tagEVG evg = start.next();
    while (!evg.isEnd()) {
        int32_t code = firstCode(evg);
        if (code == CND_GROUP_START) {
            uint16_t flags = groupFlags(evg);
            // The parent bit is set on each nested group met, even on one whose events are then
            // skipped, so that activating that group later does not wake it inside an inactive
            // parent.
            setGroupFlags(evg, flags | GRPFLAGS_PARENT_INACTIVE);
            // The test uses the flags as they were before the parent bit was added; with the new
            // ones every nested group would be skipped. A group that was already off has inactive
            // events, so there is nothing to walk.
            if ((flags & (GRPFLAGS_INACTIVE | GRPFLAGS_PARENT_INACTIVE)) != 0) {
                evg = skipGroup(evg);
                if (evg.p == nullptr) break;
                continue;
            }
            depth++;
        }
        setInactive(evg, true);
        // The end event is marked before this return, so the group's closing event is switched
        // like the others.
        if (code == CND_GROUP_END && --depth == 0) return evg.next();
        evg = evg.next();
    }
    return evg;
}

tagEVG reactivateGroup(tagEVG start) {
    setInactive(start, false);
    int depth = 1;
    tagEVG evg = start.next();
    while (!evg.isEnd()) {
        int32_t code = firstCode(evg);
        if (code == CND_GROUP_START) {
            // The parent bit is cleared before the group's own switch is tested. A nested group
            // that is off by itself is skipped with its events still inactive, but can then be
            // activated on its own.
            auto flags = static_cast<uint16_t>(groupFlags(evg) & ~GRPFLAGS_PARENT_INACTIVE);
            setGroupFlags(evg, flags);
            if ((flags & GRPFLAGS_INACTIVE) != 0) {
                evg = skipGroup(evg);
                if (evg.p == nullptr) break;
                continue;
            }
            depth++;
        }
        setInactive(evg, false);
        // Lets a once-per-activation event run again after this activation. The flags are read
        // afresh because setInactive has just changed them.
        if (code == CND_ONCE_PER_ACTIVATION) evg.setEvgFlags(evg.evgFlags() & ~EVGFLAGS_ONCE);
        if (code == CND_GROUP_END && --depth == 0) return evg.next();
        evg = evg.next();
    }
    return evg;
}

// ---------------------------------------------------------------------------------------------
// Conditions

bool cndCompare(tagEVT cnd, CRun* rh, CObject*) {
    // The left value is placed in evaTmp before the right parameter is evaluated, so the
    // comparison does not depend on the first returned pointer staying valid.
    rh->evaTmp->forceValue(*anyParam(rh, cnd, 0));
    // Parameter 1 serves twice: its first 16-bit field selects the comparison, and its expression
    // gives the right-hand value.
    return applyComparison(*rh->evaTmp, *anyParam(rh, cnd, 1), comparisonOf(cnd, 1));
}

bool cndRestrictForTime(tagEVT cnd, CRun* rh, CObject*) {
    tagEVG evg = rh->rhEvtProg->rhEventGroup;
    uint16_t flags = evg.evgFlags();
    // The bit shows that the period has already been set up, so the parameter is not evaluated
    // again and the counters are left as they are.
    if ((flags & EVGFLAGS_NOMORE) != 0) return true;
    // The other two restrictions use the same inhibit fields of the event, so this one refuses to
    // overwrite them.
    if ((flags & (EVGFLAGS_NOTALWAYS | EVGFLAGS_REPEAT)) != 0) return false;
    tagEVP p = cnd.param(0);
    // The period is either an expression or a stored 32-bit number, in milliseconds. 1500 becomes
    // 150 hundredths, 9 becomes 0, a negative number becomes 0, and 400000 becomes 40000, which is
    // held at 32767.
    int32_t milliseconds = p && p.evpCode() == PARAM_TIME_EXPRESSION ? rh->get_EventExpressionInt(p) : intData(p);
    // The period in hundredths: divided first, then held to what the 16-bit counter compares.
    evg.setEvgInhibit(std::clamp(milliseconds / 10, 0, MAX_PERIOD));
    evg.setEvgInhibitCpt(0);
    // The event may have no such entry, hence the test; where there is one, it is reset together
    // with the counter.
    if (uint32_t* next = rh->rhEvtProg->everyNextTimeOf(evg)) *next = 0;
    evg.setEvgFlags(flags | EVGFLAGS_NOMORE);
    return true;
}

bool cndRepeat(tagEVT cnd, CRun* rh, CObject*) {
    tagEVG evg = rh->rhEvtProg->rhEventGroup;
    uint16_t flags = evg.evgFlags();
    // On later evaluations the count is left alone; storing it each time would restart the
    // repetition.
    if ((flags & EVGFLAGS_REPEAT) != 0) return true;
    if ((flags & EVGFLAGS_NOMORE) != 0) return false;
    evg.setEvgInhibitCpt(intParam(rh, cnd, 0));
    evg.setEvgFlags(flags | EVGFLAGS_REPEAT);
    return true;
}

bool cndOnce(tagEVT, CRun* rh, CObject*) {
    tagEVG evg = rh->rhEvtProg->rhEventGroup;
    // The first evaluation sets the bit and holds; later ones fail until the bit is cleared, as
    // reactivateGroup does for the once-per-activation condition, which shares this routine.
    if ((evg.evgFlags() & EVGFLAGS_ONCE) != 0) return false;
    evg.setEvgFlags(evg.evgFlags() | EVGFLAGS_ONCE);
    return true;
}

bool cndNotAlways(tagEVT, CRun* rh, CObject*) {
    tagEVG evg = rh->rhEvtProg->rhEventGroup;
    uint16_t flags = evg.evgFlags();
    if ((flags & EVGFLAGS_NOTALWAYS) != 0) return true;
    if ((flags & EVGFLAGS_NOMORE) != 0) return false;
    // Stores a negative mark, which cndRestrictForTime cannot produce since it clamps its period
    // to 0 or more.
    evg.setEvgInhibit(RESTRICTION_FIRST_RUN);
    evg.setEvgFlags(flags | EVGFLAGS_NOTALWAYS);
    return true;
}

bool cndCompareGlobalValue(tagEVT cnd, CRun* rh, CObject*) {
    if (rh->rhApp == nullptr) return false;
    rh->evaTmp->forceValue(*rh->rhApp->getGlobalValueAt(globalNumber(rh, cnd, 0)));
    return applyComparison(*rh->evaTmp, *anyParam(rh, cnd, 1), comparisonOf(cnd, 1));
}

bool cndGroupActive(tagEVT cnd, CRun* rh, CObject*) {
    tagEVG group = groupOf(*rh->rhEvtProg, cnd.param(0));
    // A parameter that names no group is false before the negation is looked at, so the negated
    // condition is false too.
    if (group.p == nullptr) return false;
    // This reads the event's bit and not the group's own switch, so a group that is off only
    // because of its parent counts as inactive.
    bool active = (group.evgFlags() & EVGFLAGS_INACTIVE) == 0;
    return (cnd.evtFlags2() & EVFLAG2_NOT) != 0 ? !active : active;
}

bool cndOnLoop(tagEVT cnd, CRun* rh, CObject*) {
    CEventProgram* prog = rh->rhEvtProg;
    tagEVP p = cnd.param(0);
    if (!p) return false;
    tagEXP token = p.firstToken();
    bool matches;
    // Shortcut for the common case: when the name is a single string constant found in the
    // program's table, it is compared directly and no expression is evaluated. A name built from
    // several tokens takes the other branch.
    if (token.expCode() == EXP_STRING && token.next().isEnd() && prog->allocatedStrings &&
        prog->allocatedStrings->get(token.expStringIndex()) != nullptr)
        matches = equalsCaseInsensitive(*prog->allocatedStrings->get(token.expStringIndex()), rh->rh4CurrentFastLoop);
    else
        matches = equalsCaseInsensitive(rh->get_EventExpressionString(p), rh->rh4CurrentFastLoop);
    if (matches) prog->rh2ActionOn = false;
    return matches;
}

bool cndCompareGlobalString(tagEVT cnd, CRun* rh, CObject*) {
    if (rh->rhApp == nullptr) return false;
    // evaTmp is shared by the run, so its value is saved here and put back after the comparison.
    CValue saved = *rh->evaTmp;
    rh->evaTmp->forceString(rh->rhApp->getGlobalStringAt(globalNumber(rh, cnd, 0)));
    bool result = applyComparison(*rh->evaTmp, *anyParam(rh, cnd, 1), comparisonOf(cnd, 1));
    rh->evaTmp->forceValue(saved);
    return result;
}

bool cndChance(tagEVT cnd, CRun* rh, CObject*) {
    int32_t a = intParam(rh, cnd, 0);
    int32_t b = intParam(rh, cnd, 1);
    // Chances of a in b: with 1 and 4 the condition holds when random(4) gives less than 1. Zero
    // or negative numbers and an a above b never hold, while equal numbers are let through.
    if (a <= 0 || b <= 0 || b < a) return false;
    return rh->random(static_cast<uint32_t>(b)) < a;
}

// ---------------------------------------------------------------------------------------------
// Actions

void actSetGlobalValue(tagEVT act, CRun* rh) {
    if (rh->rhApp == nullptr) return;
    // The number is worked out in its own statement, so its expression runs before the one for the
    // value.
    int32_t number = globalNumber(rh, act, 0);
    rh->rhApp->setGlobalValueAt(number, *anyParam(rh, act, 1));
}

void actSubGlobalValue(tagEVT act, CRun* rh) {
    if (rh->rhApp == nullptr) return;
    int32_t number = globalNumber(rh, act, 0);
    // The subtraction works on the stored value itself, so no separate store follows.
    rh->rhApp->getGlobalValueAt(number)->sub(*anyParam(rh, act, 1));
}

void actAddGlobalValue(tagEVT act, CRun* rh) {
    if (rh->rhApp == nullptr) return;
    int32_t number = globalNumber(rh, act, 0);
    rh->rhApp->getGlobalValueAt(number)->add(*anyParam(rh, act, 1));
}

void actActivateGroup(tagEVT act, CRun* rh) {
    tagEVG group = groupOf(*rh->rhEvtProg, act.param(0));
    if (group.p == nullptr) return;
    uint16_t flags = groupFlags(group);
    setGroupFlags(group, static_cast<uint16_t>(flags & ~GRPFLAGS_INACTIVE));
    // Events are walked only if this call really turns the group on. If the parent is off,
    // clearing the group's own switch is enough: reactivating the parent will then include this
    // group.
    if ((flags & GRPFLAGS_INACTIVE) != 0 && (flags & GRPFLAGS_PARENT_INACTIVE) == 0) reactivateGroup(group);
}

void actDeactivateGroup(tagEVT act, CRun* rh) {
    tagEVG group = groupOf(*rh->rhEvtProg, act.param(0));
    if (group.p == nullptr) return;
    uint16_t flags = groupFlags(group);
    setGroupFlags(group, flags | GRPFLAGS_INACTIVE);
    // The walk is skipped when the group was already off, by itself or through its parent, because
    // its events are then inactive already; only the switch is recorded.
    if ((flags & (GRPFLAGS_INACTIVE | GRPFLAGS_PARENT_INACTIVE)) == 0) deactivateGroup(group);
}

void actStartLoop(tagEVT act, CRun* rh) {
    CEventProgram* prog = rh->rhEvtProg;
    std::u16string name = stringParam(rh, act, 0);
    int32_t count = intParam(rh, act, 1);
    // A count of 0 runs no turn, while a negative count passes on and loops until it is stopped or
    // takeLoopTurn refuses.
    if (name.empty() || count == 0 || !rh->rh4FastLoops) return;
    // Each nested start calls back into the event program and uses more of the stack, so the depth
    // is limited. The message is written only while rh4FastLoopDepthLogged is unset, so that
    // repeated starts do not flood the log.
    if (rh->rh4FastLoopDepth >= CRun::MAX_FASTLOOP_DEPTH) {
        if (!rh->rh4FastLoopDepthLogged)
            platform::logFormat("Fast loops nested too deeply: the start of \"%@\" is ignored", textToUtf8(name));
        rh->rh4FastLoopDepthLogged = true;
        return;
    }

    // The lookup ignores case, so starting "loop" within the turns of "Loop" finds the same record
    // and shares its index and stop flag.
    CLoop* loop = findLoop(rh, name);
    if (loop == nullptr) {
        loop = new CLoop();
        loop->name = name;
        rh->rh4FastLoops->add(loop);
    }
    loop->users++;
    // Clears a stop request left on a shared record, which would otherwise end this start after
    // its first turn.
    loop->flags = static_cast<int16_t>(loop->flags & ~CLoop::FLFLAG_STOP);

    // The turns run other events, which overwrite this state. Keeping the caller's values in
    // locals lets starts nest, each restoring what it found.
    std::u16string savedLoop = rh->rh4CurrentFastLoop;
    tagEVG savedGroup = prog->rhEventGroup;
    int32_t savedLoopCount = prog->rh2ActionLoopCount;
    bool savedActionLoop = prog->rh2ActionLoop;
    int32_t savedBase = rh->rhBaseTempValues;
    // The caller's temporary values stay valid while the turns evaluate theirs.
    rh->rhBaseTempValues = rh->rhCurTempValue;
    loop->index = 0;
    rh->rh4FastLoopDepth++;
    // The index is read again for each turn, so actSetLoopIndex can shorten or lengthen the loop:
    // with a count of 10, setting it to 7 makes the next turn 8. takeLoopTurn is asked only when
    // the count allows another turn.
    while ((count < 0 || loop->index < count) && rh->takeLoopTurn()) {
        rh->rh4CurrentFastLoop = loop->name;
        prog->rh2ActionOn = false;
        // Raises the loop trigger for this turn; cndOnLoop compares each event's name with the
        // current one set just above.
        prog->handle_GlobalEvents(CND_ON_LOOP);
        // Tested after the turn and before the increment, so a stop takes effect once the trigger
        // call returns, and the index stays at the turn that was stopped.
        if ((loop->flags & CLoop::FLFLAG_STOP) != 0) break;
        // A loop without an end can pass the largest index; the unsigned sum makes it wrap to a
        // negative number where signed overflow would be undefined.
        loop->index = static_cast<int32_t>(static_cast<uint32_t>(loop->index) + 1u);
    }
    rh->rh4FastLoopDepth--;
    rh->rhBaseTempValues = savedBase;
    prog->rhEventGroup = savedGroup;
    prog->rh2ActionLoopCount = savedLoopCount;
    prog->rh2ActionLoop = savedActionLoop;
    rh->rh4CurrentFastLoop = savedLoop;
    // Set to true and not to a saved value, because this routine is itself running as an action.
    prog->rh2ActionOn = true;

    // A start of the same loop within its turns shares the record: the last one to end frees it.
    if (--loop->users == 0) {
        // Taken out of the list before it is deleted, so that findLoop cannot meet a freed record.
        rh->rh4FastLoops->removeObject(loop);
        delete loop;
    }
}

void actStopLoop(tagEVT act, CRun* rh) {
    if (CLoop* loop = findLoop(rh, stringParam(rh, act, 0)))
        loop->flags = static_cast<int16_t>(loop->flags | CLoop::FLFLAG_STOP);
}

void actSetLoopIndex(tagEVT act, CRun* rh) {
    std::u16string name = stringParam(rh, act, 0);
    int32_t index = intParam(rh, act, 1);
    // The loop is looked up only after both parameters are evaluated, so no pointer to a record is
    // held while expressions run. The new index counts from the next test: the increment after the
    // turn is added to it.
    if (CLoop* loop = findLoop(rh, name)) loop->index = index;
}

// Only the low 16 bits are kept: 65537 gives a seed of 1.
void actSetSeed(tagEVT act, CRun* rh) { rh->rh3Graine = static_cast<uint16_t>(intParam(rh, act, 0)); }

void actSetGlobalString(tagEVT act, CRun* rh) {
    if (rh->rhApp == nullptr) return;
    int32_t number = globalNumber(rh, act, 0);
    rh->rhApp->setGlobalStringAt(number, stringParam(rh, act, 1));
}

// Conditions -1 to -26 by slot -n - 1. The trigger table differs in -15, which holds only for a
// trigger, and -16, the turn of a fast loop, which is raised only as a trigger.
constexpr std::array<CndRoutine, 26> conditionTable(bool trigger) {
    // Condition -4 is in slot 3 and -26 in slot 25. The group start and end, -10 and -11, sit in
    // slots 9 and 10 as cndFalse, so those marker events never hold.
    std::array<CndRoutine, 26> t = {
        cndTrue,  cndFalse,       cndCompare, cndRestrictForTime, cndRepeat, cndOnce,  cndNotAlways,
        cndCompareGlobalValue,    cndFalse,   cndFalse,           cndFalse,  cndGroupActive,
        cndFalse, cndFalse,       cndFalse,   cndFalse,           cndFalse,  cndFalse, cndFalse,
        cndCompareGlobalString,   cndFalse,   cndFalse,           cndOnce,   cndFalse, cndFalse,
        cndChance,
    };
    // Slots 14 and 15 are conditions -15 and -16. In the other table both stay cndFalse.
    if (trigger) {
        t[14] = cndTrue;
        t[15] = cndOnLoop;
    }
    return t;
}
constexpr std::array<CndRoutine, 26> triggerConditions = conditionTable(true);
constexpr std::array<CndRoutine, 26> conditions = conditionTable(false);
const ActRoutine actions[27] = {
    actNothing,         actNothing,        actNothing,        actSetGlobalValue, actSubGlobalValue,
    actAddGlobalValue,  actActivateGroup,  actDeactivateGroup, actNothing,       actNothing,
    actNothing,         actNothing,        actNothing,        actNothing,        actStartLoop,
    actStopLoop,        actSetLoopIndex,   actSetSeed,        actNothing,        actSetGlobalString,
    actNothing,         actNothing,        actNothing,        actNothing,        actNothing,
    actNothing,         actNothing,
};

}  // namespace

// Searches the list from its start and returns the first record whose name matches, ignoring case.
// The pointer stays owned by the run: it is valid only until the last start action using the
// record ends and deletes it.
CLoop* findLoop(CRun* rh, std::u16string_view name) {
    if (!rh->rh4FastLoops) return nullptr;
    for (void* entry : *rh->rh4FastLoops) {
        auto* loop = static_cast<CLoop*>(entry);
        if (equalsCaseInsensitive(loop->name, name)) return loop;
    }
    return nullptr;
}

std::span<const CndRoutine> systemTriggerConditionRoutines() { return triggerConditions; }
std::span<const CndRoutine> systemConditionRoutines() { return conditions; }
std::span<const ActRoutine> systemActionRoutines() { return actions; }

// The left value is the one tested against the right, so swapping them changes the result for
// codes 2 to 5. A code outside 0 to 5 gives false. Both operands are passed as references that are
// not const, so callers hand in a copy or a temporary on the left.
bool applyComparison(CValue& left, CValue& right, int comparison) {
    switch (comparison) {
        case 0: return left.equal(right);
        case 1: return left.notEqual(right);
        case 2: return left.lower(right);
        case 3: return left.lowerThan(right);
        case 4: return left.greater(right);
        case 5: return left.greaterThan(right);
        default: return false;
    }
}
