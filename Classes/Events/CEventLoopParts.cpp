/*
 * Forwards the game loop's event steps to the event program held by the run passed in, keeping no
 * state of its own. A run without one makes the steps do nothing, and computeEveryTickList then
 * reports false. Where a step needs context, it is written into the program before the events are
 * run.
 */
#include "CEventLoopParts.h"

#include "CEventProgram.h"
#include "CRun.h"

void CEventLoopParts::compute_TimerEvents(CRun& run) {
    if (run.rhEvtProg != nullptr) run.rhEvtProg->compute_TimerEvents();
}

// The result tells the caller whether a list was run: false also when the program exists but has
// no every-tick list.
bool CEventLoopParts::computeEveryTickList(CRun& run) {
    CEventProgram* prog = run.rhEvtProg;
    if (prog == nullptr || prog->rhEventAlways == nullptr) return false;
    prog->computeEventList(prog->rhEventAlways, nullptr);
    return true;
}

void CEventLoopParts::handle_PushedEvents(CRun& run) {
    if (run.rhEvtProg != nullptr) run.rhEvtProg->handle_PushedEvents();
}

void CEventLoopParts::handle_GlobalEvents(CRun& run, int32_t code, int32_t param) {
    if (run.rhEvtProg == nullptr) return;
    // Stored before the handler is called, so that what it runs reads this call's parameter.
    run.rhEvtProg->rhCurParam[0] = param;
    // The input byte is the first player's: its triggers compare their player with rhCurOi, which a
    // pushed event may have left at another.
    if (code == CRun::EVENT_PLAYERINPUT) run.rhEvtProg->rhCurOi = 0;
    run.rhEvtProg->handle_GlobalEvents(code);
}

void CEventLoopParts::handle_Event(CRun& run, CObject* ho, int32_t code) {
    if (run.rhEvtProg != nullptr) run.rhEvtProg->handle_Event(ho, code);
}

void CEventLoopParts::push_Event(CRun& run, int32_t kind, int32_t code, int32_t param, CObject* object, int16_t oi) {
    if (run.rhEvtProg != nullptr) run.rhEvtProg->push_Event(kind, code, param, object, oi);
}

void CEventLoopParts::computeEventListForCode(CRun& run, int32_t code) {
    CEventProgram* prog = run.rhEvtProg;
    if (prog == nullptr) return;
    // A slot holding 0 means the code has no list; other values are positions that eventListAt
    // resolves.
    if (const uint32_t* slot = prog->systemSlot(code); slot != nullptr && *slot != 0)
        prog->computeEventList(prog->eventListAt(*slot), nullptr);
}

void CEventLoopParts::setCurrentClick(CRun& run, int32_t click) {
    if (run.rhEvtProg != nullptr) run.rhEvtProg->rh2CurrentClick = click;
}

void CEventLoopParts::resetLoopFlags(CRun& run) {
    if (run.rhEvtProg != nullptr) run.rhEvtProg->rh4CheckDoneInstart = false;
}
