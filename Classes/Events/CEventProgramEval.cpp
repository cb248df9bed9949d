// Evaluation of one event list: the conditions of each listed event against the current selection,
// plain and OR events, the restrictions on how often actions run, the action passes, the stop-only
// run of collisions and the end of the shuffle action.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "CEventProgram.h"
#include "CObject.h"
#include "CRun.h"
#include "EventRoutines.h"

namespace {

constexpr int32_t CND_OR_PLAIN = evrec::makeCode(OBJ_SYSTEM, -24);
constexpr int32_t CND_OR_LOGICAL = evrec::makeCode(OBJ_SYSTEM, -25);
constexpr int16_t ACT_STOP = 4;
constexpr int16_t ACT_BOUNCE = 9;

// The end of an event's records: an event without actions ends right after its last condition.
uint8_t* groupEnd(tagEVG evg) { return evg.p - evg.evgSize(); }

bool isConditionOf(tagEVT evt, const uint8_t* end) { return evt.p < end && evt.isCondition(); }

// A head linking also put in the every-tick list (flag 0x20). The walk of that list tests it once a
// tick; another walk that tests it the same way, without a trigger (the timer step's lists), passes
// over it, so that it is tested once a tick. Raised (a trigger, the timer's "equals", a pushed or
// generated condition), it runs each time.
[[gnu::always_inline]] inline bool runsEveryTick(const uint8_t* base, int32_t conditionOffset) {
    return (tagEVT{const_cast<uint8_t*>(base) + conditionOffset}.evtFlags() & EVFLAGS_ALWAYS) != 0;
}

[[gnu::always_inline]] inline bool headHolds(tagEVT cnd, CRun* rh, CObject* trigger) {
    return trigger != nullptr ? eventdispatch::callTriggerCondition(cnd, rh, trigger)
                              : eventdispatch::callCondition(cnd, rh);
}

// Milliseconds of the frame timer as an unsigned 32-bit count.
uint32_t timerMilliseconds(double timer) {
    if (!(timer > 0)) return 0;
    if (timer >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(timer);
}

}  // namespace

void CEventProgram::computeEventList(const int32_t* list, CObject* trigger) {
    if (list == nullptr || !pEvents || rhPtr == nullptr) return;
    rh3DoStop = false;
    rhPtr->rhCurTempValue = rhPtr->rhBaseTempValues;
    uint8_t* base = pEvents.get();
    // The lists the timer step walks without a trigger test their heads as the every-tick walk does.
    const bool passEveryTick = trigger == nullptr && list != rhEventAlways;
    size_t i = 0;
    while (list[i] != -1) {
        const int32_t groupOffset = list[i];
        tagEVG evg{base + groupOffset};
        const uint16_t flags = evg.evgFlags();
        if ((flags & EVGFLAGS_INACTIVE) != 0) {
            while (list[i] == groupOffset) i += 2;
            continue;
        }
        if (passEveryTick && runsEveryTick(base, list[i + 1])) {
            i += 2;
            continue;
        }
        rhEventGroup = evg;
        std::memset(rh4PickFlags, 0, sizeof rh4PickFlags);
        if ((flags & EVGFLAGS_ORINGROUP) != 0) {
            i = computeOrGroup(list, i, trigger, passEveryTick);
            continue;
        }
        rh2EventCount++;
        rh4ConditionsFalse = false;
        const uint8_t* end = groupEnd(evg);
        tagEVT evt{base + list[i + 1]};
        bool holds = headHolds(evt, rhPtr, trigger);
        while (holds) {
            evt = evt.next();
            if (!isConditionOf(evt, end)) {
                if (!rh3DoStop)
                    call_Actions(evt);
                else if (trigger != nullptr)
                    call_Stops(evt, trigger);
                break;
            }
            holds = eventdispatch::callCondition(evt, rhPtr);
        }
        i += 2;
    }
}

size_t CEventProgram::computeOrGroup(const int32_t* list, size_t i, CObject* trigger, bool passEveryTick) {
    uint8_t* base = pEvents.get();
    const int32_t groupOffset = list[i];
    tagEVG evg{base + groupOffset};
    const uint16_t flags = evg.evgFlags();
    const uint8_t* end = groupEnd(evg);
    bool logical = (flags & EVGFLAGS_ORLOGICAL) != 0;
    const int32_t marker = logical ? CND_OR_LOGICAL : CND_OR_PLAIN;
    bool anyBranch = false;
    rh4EventCountOR++;
    if (logical) rh4ConditionsFalse = false;
    for (; list[i] == groupOffset; i += 2) {
        if (passEveryTick && runsEveryTick(base, list[i + 1])) continue;
        rh2EventCount++;
        tagEVT evt{base + list[i + 1]};
        if (logical) {
            bool holds = headHolds(evt, rhPtr, trigger);
            if (holds) {
                for (evt = evt.next(); isConditionOf(evt, end) && evt.evtCode() != marker; evt = evt.next()) {
                    if (!eventdispatch::callCondition(evt, rhPtr)) {
                        holds = false;
                        break;
                    }
                }
            }
            if (holds) {
                evt_MarkSelectedObjects();
                anyBranch = true;
            }
        } else {
            // Every condition of the branch is evaluated, so that the failing ones leave empty
            // selections behind them.
            rh4ConditionsFalse = false;
            if (!headHolds(evt, rhPtr, trigger)) rh4ConditionsFalse = true;
            for (evt = evt.next(); isConditionOf(evt, end) && evt.evtCode() != marker; evt = evt.next())
                if (!eventdispatch::callCondition(evt, rhPtr)) rh4ConditionsFalse = true;
            evt_MarkSelectedObjects();
            if (!rh4ConditionsFalse) anyBranch = true;
        }
    }
    if (anyBranch) {
        rhEventGroup = evg;
        rh2EventCount++;
        evt_BranchSelectedObjects();
        call_Actions(evg.firstAction());
    }
    return i;
}

void CEventProgram::call_Actions(tagEVT firstAction) {
    tagEVG evg = rhEventGroup;
    const uint16_t flags = evg.evgFlags();
    if ((flags & EVGFLAGS_NOMORE) != 0) {
        // Every period: the next run's time in hundredths of a second, compared unsigned. It is kept
        // in 32 bits beside the program (the record's counter takes it modulo 65536), so neither the
        // counter's wrap nor a long spell without a run holds the event back.
        uint32_t t = timerMilliseconds(rhPtr->rhTimer) / 10;
        uint32_t* due = everyNextTimeOf(evg);
        uint32_t next = due != nullptr ? *due : evg.evgInhibitCpt();
        if (next != 0 && t < next) return;
        // t is at most 2^32 / 10 and the period at most 32767: the sum stays in 32 bits.
        next = t + static_cast<uint32_t>(std::max<int16_t>(evg.evgInhibit(), 0));
        if (due != nullptr) *due = next;
        evg.setEvgInhibitCpt(static_cast<uint16_t>(next));
    } else {
        if ((flags & EVGFLAGS_NOTALWAYS) != 0) {
            uint16_t last = static_cast<uint16_t>(evg.evgInhibit());
            uint16_t loop = static_cast<uint16_t>(rhPtr->rhLoopCount);
            evg.setEvgInhibit(loop);
            if (last == loop || last == static_cast<uint16_t>(loop - 1)) return;
        }
        if ((flags & EVGFLAGS_REPEAT) != 0) {
            uint16_t count = evg.evgInhibitCpt();
            if (count == 0) return;
            evg.setEvgInhibitCpt(count - 1);
        }
    }

    // A run nested in the caller's actions (a fast loop, an event an action raised) has a shuffle
    // list of its own, or none: the caller's waits for its own end.
    std::unique_ptr<CArrayList<CObject>> callerShuffle = std::move(rh2ShuffleBuffer);
    if ((flags & EVGFLAGS_SHUFFLE) != 0) rh2ShuffleBuffer = std::make_unique<CArrayList<CObject>>();

    const tagEVT savedStart = rh4ActionStart;
    rh2ActionCount++;
    rh2ActionLoop = false;
    rh2ActionLoopCount = 0;
    rh2ActionOn = true;
    const int nActions = evg.evgNAct();
    tagEVT act = firstAction;
    for (int n = 0; n < nActions; n++, act = act.next()) {
        if ((act.evtFlags() & (ACTFLAGS_NOTINSTART | ACTFLAGS_DISABLED)) != 0) continue;
        rh4ActionStart = act;
        eventdispatch::callAction(act, rhPtr);
    }
    while (rh2ActionLoop) {
        rh2ActionLoop = false;
        rh2ActionLoopCount++;
        act = firstAction;
        for (int n = 0; n < nActions; n++, act = act.next()) {
            if ((act.evtFlags() & (ACTFLAGS_REPEAT | ACTFLAGS_DISABLED)) != ACTFLAGS_REPEAT) continue;
            rh4ActionStart = act;
            eventdispatch::callAction(act, rhPtr);
        }
    }
    rh2ActionOn = false;
    if (rh2ShuffleBuffer) endShuffle();
    rh2ShuffleBuffer = std::move(callerShuffle);
    rh4ActionStart = savedStart;
}

void CEventProgram::call_Stops(tagEVT firstAction, CObject* ho) {
    rh2EventCount++;
    evt_AddCurrentObject(ho);
    rh2ActionCount++;
    rh2ActionLoop = false;
    rh2ActionLoopCount = 0;
    rh2ActionOn = true;
    tagEVT act = firstAction;
    for (int n = 0; n < rhEventGroup.evgNAct(); n++, act = act.next()) {
        if (act.evtNum() != ACT_STOP && act.evtNum() != ACT_BOUNCE) continue;
        bool applies = act.evtOi() == ho->hoOi;
        int16_t oiList = act.evtOiList();
        if (!applies && (oiList & 0x8000) != 0) {
            int q = oiList & 0x7FFF;
            if (q < nQualifiers && qualToOiList && qualToOiList[q].qoiList) {
                const int16_t* pairs = qualToOiList[q].qoiList.get();
                for (int k = 0; pairs[k] != -1; k += 2)
                    if (pairs[k] == ho->hoOi) applies = true;
            }
        }
        if (applies) eventdispatch::callAction(act, rhPtr);
    }
    rh2ActionOn = false;
}

void CEventProgram::endShuffle() {
    std::unique_ptr<CArrayList<CObject>> list = std::move(rh2ShuffleBuffer);
    if (!list || list->size() <= 1 || rhPtr == nullptr) return;
    uint32_t count = static_cast<uint32_t>(list->size());
    int32_t a = rhPtr->random(count);
    int32_t b;
    do {
        b = rhPtr->random(count);
    } while (b == a);
    CObject* first = list->get(a);
    CObject* second = list->get(b);
    if (first == nullptr || second == nullptr) return;
    int32_t x = first->hoX, y = first->hoY;
    CRun::setXPosition(first, second->hoX);
    CRun::setYPosition(first, second->hoY);
    CRun::setXPosition(second, x);
    CRun::setYPosition(second, y);
}
