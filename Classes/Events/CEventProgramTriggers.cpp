// Events run when something happens: a system code raised by the run loop, a code raised by an
// object, the timer lists once a tick, and the codes pushed to run later in the same tick. Each finds
// the event list linking registered for its code and evaluates it.
#include <cstdint>
#include <vector>

#include "CEventProgram.h"
#include "CObject.h"
#include "CRun.h"
#include "Log.h"

namespace {

constexpr int32_t CND_START_OF_FRAME = evrec::makeCode(OBJ_GAME, -1);
constexpr int32_t CND_TIMER_GREATER = evrec::makeCode(OBJ_TIMER, -1);
constexpr int32_t CND_TIMER_LESSEQUAL = evrec::makeCode(OBJ_TIMER, -2);
constexpr int32_t CND_TIMER_EQUALS = evrec::makeCode(OBJ_TIMER, -3);
constexpr int16_t PARAM_TIME_EXPRESSION = 22;

// The code of an object's own condition n: its type, number -(81 + n).
int32_t ownConditionCode(int16_t type, int32_t n) {
    return evrec::makeCode(type, static_cast<int>(static_cast<int16_t>(-(81 + static_cast<int64_t>(n)))));
}

// The slot `ahead` places after the slice start `from` within `slots`; null when it lies outside.
template <typename Slot>
Slot* slotAt(Slot* from, int64_t ahead, const std::vector<uint32_t>& slots) {
    if (from == nullptr || slots.empty()) return nullptr;
    auto first = reinterpret_cast<uintptr_t>(slots.data());
    auto at = reinterpret_cast<uintptr_t>(from);
    if (at < first) return nullptr;
    int64_t index = static_cast<int64_t>((at - first) / sizeof(uint32_t)) + ahead;
    if (index < 0 || index >= static_cast<int64_t>(slots.size())) return nullptr;
    return from + ahead;
}

}  // namespace

CObject* CEventProgram::systemTrigger() {
    static CObject mark;
    return &mark;
}

uint32_t* CEventProgram::systemSlot(int32_t code) const {
    int type = evrec::codeType(code);
    int number = evrec::codeNumber(code);
    if (type < OBJ_PLAYER || type > OBJ_SYSTEM || number >= 0) return nullptr;
    // The slot counts come from the data file: a number beyond them has no list.
    return slotAt(rhEvents[static_cast<size_t>(-type)], -number, listPointers);
}

const uint32_t* CEventProgram::objectSlot(const CObject* ho, int32_t code) const {
    int number = evrec::codeNumber(code);
    if (ho == nullptr || ho->hoEvents == nullptr || number >= 0) return nullptr;
    return slotAt(ho->hoEvents, -number, listPointers);
}

void CEventProgram::handle_GlobalEvents(int32_t code) {
    const uint32_t* slot = systemSlot(code);
    if (slot != nullptr && *slot != 0) computeEventList(eventListAt(*slot), systemTrigger());
}

bool CEventProgram::handle_Event(CObject* ho, int32_t code) {
    rhCurCode = code;
    const uint32_t* slot = objectSlot(ho, code);
    if (slot == nullptr || *slot == 0) return false;
    computeEventList(eventListAt(*slot), ho);
    return true;
}

void CEventProgram::compute_TimerEvents() {
    if (rhPtr == nullptr) return;
    uint32_t* start = systemSlot(CND_START_OF_FRAME);
    if ((rhPtr->rhGameFlags & CRun::GAMEFLAGS_FIRSTLOOPFADEIN) != 0) {
        // The opening loop of a fade-in runs the start-of-frame events alone.
        if (start != nullptr && *start != 0) {
            const int32_t* list = eventListAt(*start);
            *start = 0;
            computeEventList(list, nullptr);
            rh4CheckDoneInstart = true;
        }
        return;
    }
    if (const uint32_t* slot = systemSlot(CND_TIMER_EQUALS); slot != nullptr && *slot != 0)
        computeEventList(eventListAt(*slot), systemTrigger());

    if (start != nullptr && *start != 0) {
        const int32_t* list = eventListAt(*start);
        *start = 0;
        // After a fade-in only the actions that found no object in the opening loop run again.
        auto markActions = [&](bool mark) {
            for (size_t i = 0; list[i] != -1; i += 2) {
                tagEVG evg{pEvents.get() + list[i]};
                tagEVT act = evg.firstAction();
                for (int n = 0; n < evg.evgNAct(); n++, act = act.next()) {
                    if (mark && (act.evtFlags() & ACTFLAGS_NOOBJECT) == 0)
                        act.setEvtFlags(act.evtFlags() | ACTFLAGS_NOTINSTART);
                    else if (!mark)
                        act.setEvtFlags(act.evtFlags() & ~ACTFLAGS_NOTINSTART);
                }
            }
        };
        if (rh4CheckDoneInstart) markActions(true);
        computeEventList(list, nullptr);
        if (rh4CheckDoneInstart) {
            markActions(false);
            rh4CheckDoneInstart = false;
        }
    }

    for (int32_t code : {CND_TIMER_LESSEQUAL, CND_TIMER_GREATER})
        if (const uint32_t* slot = systemSlot(code); slot != nullptr && *slot != 0)
            computeEventList(eventListAt(*slot), nullptr);
}

void CEventProgram::restartTimerEvents() {
    if (rh4TimerEventsBase == nullptr || !pEvents || rhPtr == nullptr) return;
    for (size_t i = 0; rh4TimerEventsBase[i] != -1; i += 2) {
        tagEVT cnd{pEvents.get() + rh4TimerEventsBase[i + 1]};
        cnd.setEvtFlags(cnd.evtFlags() | EVFLAGS_DONE);
        tagEVP param = cnd.param(0);
        if (!param) continue;
        int32_t time = 0;
        if (param.evpCode() == PARAM_TIME_EXPRESSION)
            time = rhPtr->get_EventExpressionInt(param);
        else if (param.dataSize() >= 4)
            time = param.readInt(0);
        if (rhPtr->rhTimer < time) cnd.setEvtFlags(cnd.evtFlags() & ~EVFLAGS_DONE);
    }
}

void CEventProgram::push_Event(int32_t kind, int32_t code, int32_t param, CObject* ho, int16_t oi) {
    rh2PushedEvents.push_back(PushedEvent{kind, code, param, oi, ho});
}

void CEventProgram::dropPushedEvents(const CObject* ho) {
    if (ho == nullptr) return;
    // A record is emptied in place (code 0 is passed over), so a step walking the list meanwhile
    // keeps its place.
    for (PushedEvent& e : rh2PushedEvents) {
        if (e.object != ho) continue;
        if (e.kind == 1) e.code = 0;
        e.object = nullptr;
    }
}

void CEventProgram::handle_PushedEvents() {
    // Records pushed while this step runs are appended and run in this same step.
    for (size_t i = 0; i < rh2PushedEvents.size(); i++) {
        PushedEvent e = rh2PushedEvents[i];
        if (e.code == 0) continue;
        rhCurParam[0] = e.param;
        rhCurOi = e.oi;
        if (e.kind == 1)
            handle_Event(e.object, e.code);
        else
            handle_GlobalEvents(e.code);
    }
    rh2PushedEvents.clear();
}

void CEventProgram::onMouseMove() {
    if (rhPtr != nullptr && bReady && rhPtr->rh2PauseCompteur == 0) rhPtr->rh4TimeOut = 0;
}

void CRun::callEventExtension(CObject* ho, int32_t n, int32_t param) {
    if (ho == nullptr || rh2PauseCompteur != 0 || rhEvtProg == nullptr) return;
    if (rh4RaiseDepth >= MAX_FASTLOOP_DEPTH) {
        if (!rh4RaiseDepthLogged)
            platform::logLine("Events raised inside one another are nested too deeply; the raise is ignored");
        rh4RaiseDepthLogged = true;
        return;
    }
    CEventProgram* prog = rhEvtProg;
    const int32_t code = ownConditionCode(ho->hoType, n);
    // Raised from an action, the events run inside the action list under way, which goes on once
    // they end as if none had run: on its own selection, at its own place in its repeat.
    const uint32_t* slot = prog->objectSlot(ho, code);
    const bool nested = prog->rh2ActionOn && slot != nullptr && *slot != 0;
    rh4RaiseDepth++;
    if (nested) prog->keepActionList();
    int32_t saved = prog->rhCurParam[0];
    // Raised from an expression (an extension's, in a parameter), the events evaluate their own
    // parameters: the caller's expression goes on from its own token.
    const tagEXP savedToken = rh4ExpToken;
    const int32_t savedCurToken = rh4CurToken;
    prog->rhCurParam[0] = param;
    prog->handle_Event(ho, code);
    prog->rhCurParam[0] = saved;
    rh4ExpToken = savedToken;
    rh4CurToken = savedCurToken;
    if (nested) prog->restoreActionList();
    rh4RaiseDepth--;
}

bool CRun::eventExtensionHeard(const CObject* ho, int32_t n) const {
    if (ho == nullptr || rhEvtProg == nullptr) return false;
    const uint32_t* slot = rhEvtProg->objectSlot(ho, ownConditionCode(ho->hoType, n));
    return slot != nullptr && *slot != 0;
}

void CObject::generateEvent(int32_t n, int32_t param) {
    if (hoAdRunHeader != nullptr) hoAdRunHeader->callEventExtension(this, n, param);
}

void CObject::pushEvent(int32_t n, int32_t param) {
    CRun* run = hoAdRunHeader;
    if (run == nullptr || run->rh2PauseCompteur != 0 || run->rhEvtProg == nullptr) return;
    run->rhEvtProg->push_Event(1, ownConditionCode(hoType, n), param, this, hoOi);
}
