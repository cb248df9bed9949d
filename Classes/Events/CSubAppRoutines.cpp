/*
 * Connects events to sub-application objects by finding the CGRB an event means and calling one of
 * its methods. Conditions go through walk, which tests each selected object and removes those that
 * do not qualify. Actions and expressions ask the event program for one object and cast it; if
 * that fails, the action does nothing and the expression gives 0 or an empty text. Expressions
 * must find their object while their own token is still current, and only then move on to the
 * argument.
 */
#include "CSubAppRoutines.h"

#include <limits>
#include <string>

#include "CEventProgram.h"
#include "CGRB.h"
#include "CRun.h"

namespace subapproutines {

namespace {

CValue& result(CRun* rh) { return *rh->rh4Results[static_cast<size_t>(rh->rh4PosPile)]; }

// Event numbers count from 1; the object counts from 0.
int32_t fromOneBased(int32_t n) { return n == std::numeric_limits<int32_t>::min() ? -1 : n - 1; }

// Keeps the selected sub-application objects that pass the test (that fail it, negated).
bool walk(tagEVT cnd, CRun* rh, bool (*test)(CGRB&)) {
    CEventProgram* prog = rh != nullptr ? rh->rhEvtProg : nullptr;
    if (prog == nullptr) return false;
    bool negate = (cnd.evtFlags2() & EVFLAG2_NOT) != 0;
    int kept = 0;
    // The position of the walk is kept by the event program, not here, so a test must not start
    // another walk over objects.
    for (CObject* ho = prog->evt_FirstObject(cnd.evtOiList()); ho != nullptr; ho = prog->evt_NextObject()) {
        auto* grb = dynamic_cast<CGRB*>(ho);
        // An object of another class fails the test, so it is removed from the selection, but kept
        // when the condition is negated.
        bool holds = grb != nullptr && test(*grb);
        // The two flags are equal exactly when the object is unwanted: it fails a plain condition
        // (false, false) or passes a negated one (true, true).
        if (holds == negate)
            prog->evt_DeleteCurrentObject();
        else
            kept++;
    }
    // Negation is applied to each object and not to this result, so an empty selection gives false
    // for the negated condition too.
    return kept > 0;
}

CGRB* actionObject(tagEVT act, CRun* rh) {
    if (rh == nullptr || rh->rhEvtProg == nullptr) return nullptr;
    // The cast gives null both when there is no object and when it is of another class, so callers
    // need a single test.
    return dynamic_cast<CGRB*>(rh->rhEvtProg->get_ActionObjects(act));
}

CGRB* expressionObject(CRun* rh) {
    if (rh->rhEvtProg == nullptr) return nullptr;
    // The object list comes from the current token, so this must be called before skipExpToken
    // moves past it.
    return dynamic_cast<CGRB*>(rh->rhEvtProg->get_ExpressionObjects(rh->rh4ExpToken.expOiList()));
}

template <void (CGRB::*Operation)()>
void forward(tagEVT act, CRun* rh) {
    if (CGRB* grb = actionObject(act, rh)) (grb->*Operation)();
}

}  // namespace

bool cndFrameChanged(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, [](CGRB& o) { return o.frameChanged(); });
}
bool cndAppFinished(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, [](CGRB& o) { return o.appFinished(); });
}
bool cndVisible(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, [](CGRB& o) { return o.isVisible(); });
}
bool cndPaused(tagEVT cnd, CRun* rh, CObject*) {
    return walk(cnd, rh, [](CGRB& o) { return o.isPaused(); });
}

void actRestartApp(tagEVT act, CRun* rh) { forward<&CGRB::restartApp>(act, rh); }
void actRestartFrame(tagEVT act, CRun* rh) { forward<&CGRB::restartFrame>(act, rh); }
void actNextFrame(tagEVT act, CRun* rh) { forward<&CGRB::nextFrame>(act, rh); }
void actPreviousFrame(tagEVT act, CRun* rh) { forward<&CGRB::previousFrame>(act, rh); }
void actEndApp(tagEVT act, CRun* rh) { forward<&CGRB::endApp>(act, rh); }
void actShow(tagEVT act, CRun* rh) { forward<&CGRB::show>(act, rh); }
void actHide(tagEVT act, CRun* rh) { forward<&CGRB::hide>(act, rh); }
void actPause(tagEVT act, CRun* rh) { forward<&CGRB::pause>(act, rh); }
void actResume(tagEVT act, CRun* rh) { forward<&CGRB::resume>(act, rh); }

void actJumpFrame(tagEVT act, CRun* rh) {
    CGRB* grb = actionObject(act, rh);
    if (grb == nullptr) return;
    // Frame 1 in the event is frame 0 for the object. The expression is evaluated only once a
    // target has been found.
    grb->jumpFrame(fromOneBased(rh->get_EventExpressionInt(act.param(0))));
}

void actSetGlobalValue(tagEVT act, CRun* rh) {
    CGRB* grb = actionObject(act, rh);
    if (grb == nullptr) return;
    int32_t index = fromOneBased(rh->get_EventExpressionInt(act.param(0)));
    CValue* value = rh->get_EventExpressionAny(act.param(1));
    // When the value parameter yields nothing, the global value keeps its content.
    if (value != nullptr) grb->setGlobalValue(index, *value);
}

void actSetGlobalString(tagEVT act, CRun* rh) {
    CGRB* grb = actionObject(act, rh);
    if (grb == nullptr) return;
    int32_t index = fromOneBased(rh->get_EventExpressionInt(act.param(0)));
    grb->setGlobalString(index, rh->get_EventExpressionString(act.param(1)));
}

void expFrameNumber(CRun* rh) {
    CGRB* grb = expressionObject(rh);
    result(rh).forceInt(grb != nullptr ? grb->getFrameNumber() : 0);
}

void expGlobalValue(CRun* rh) {
    CGRB* grb = expressionObject(rh);
    // The index is evaluated even when no object was found, so the argument's tokens are consumed
    // in every case.
    rh->skipExpToken();
    int32_t index = fromOneBased(rh->get_ExpressionInt());
    CValue* value = grb != nullptr ? grb->getGlobalValue(index) : nullptr;
    // Null stands both for a missing object and for an index the object has no value for; either
    // gives the integer 0.
    if (value != nullptr)
        result(rh).forceValue(*value);
    else
        result(rh).forceInt(0);
}

void expGlobalString(CRun* rh) {
    CGRB* grb = expressionObject(rh);
    rh->skipExpToken();
    int32_t index = fromOneBased(rh->get_ExpressionInt());
    result(rh).forceString(grb != nullptr ? grb->getGlobalString(index) : std::u16string());
}

}  // namespace subapproutines
