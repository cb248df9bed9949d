// The counter's own condition, actions and expressions.
#include <cstdint>

#include "CCommonExpressions.h"
#include "CCounter.h"
#include "CEventProgram.h"
#include "CObject.h"
#include "CRun.h"
#include "CSystemConditions.h"
#include "CValue.h"
#include "CommonRoutineSupport.h"
#include "Helpers.h"

namespace textroutines {
namespace {

// counterOf compares hoType with this before it casts.
constexpr int16_t OBJ_COUNTER_TYPE = 7;
// The parameter code under which a colour is stored as plain data; colourParam evaluates a
// parameter of any other code as an expression.
constexpr int16_t PARAM_COLOUR = 24;

// Refers to the entry at the current stack position, looked up anew at each call. An expression
// must therefore write its answer while rh4PosPile still points at its own entry.
CValue& result(CRun* rh) { return *rh->rh4Results[static_cast<size_t>(rh->rh4PosPile)]; }
// Null stands for no object, an object of another type, and one of type 7 that is not a CCounter,
// so callers need a single null test.
CCounter* counterOf(CObject* ho) {
    return ho != nullptr && ho->hoType == OBJ_COUNTER_TYPE ? dynamic_cast<CCounter*>(ho) : nullptr;
}
CCounter* actionCounter(tagEVT act, CRun* rh) { return counterOf(commonroutines::actionObject(act, rh)); }
CCounter* expressionCounter(CRun* rh) {
    if (rh->rhEvtProg == nullptr) return nullptr;
    return counterOf(rh->rhEvtProg->get_ExpressionObjects(rh->rh4ExpToken.expOiList()));
}

// The action's value, copied out of the evaluator (the integer 0 without a parameter).
CValue valueParam(tagEVT act, CRun* rh) {
    // The pointer from the evaluator still refers to the evaluator's own value. The copy gives
    // withValue something it can pass on as a modifiable reference.
    tagEVP p = act.param(0);
    CValue* v = p ? rh->get_EventExpressionAnyNoCopy(p) : nullptr;
    CValue out;
    if (v != nullptr) out.forceValue(*v);
    return out;
}

// Evaluates the parameter first and looks for the counter second, so the expression runs even when
// no counter is found. f is called at most once, with a value that lives only for that call.
template <typename F>
void withValue(tagEVT act, CRun* rh, F&& f) {
    CValue v = valueParam(act, rh);
    if (CCounter* c = actionCounter(act, rh)) f(*c, v);
}

int32_t colourParam(tagEVT act, CRun* rh) {
    tagEVP p = act.param(0);
    if (!p) return 0;
    // Both kinds of parameter go through the same red and blue swap, so 0x112233 becomes 0x332211
    // whether it was stored or computed. A missing parameter has already answered 0.
    uint32_t c = p.evpCode() == PARAM_COLOUR ? static_cast<uint32_t>(commonroutines::intData(p))
                                             : static_cast<uint32_t>(rh->get_EventExpressionInt(p));
    return static_cast<int32_t>(swapRedBlue(c));
}

}  // namespace

// Filters the selection as it tests: with counters at 3, 7 and 9 and the test "greater than 5",
// the first is dropped, the other two stay selected and the answer is true. Without a program or
// parameter it answers false and leaves the selection alone.
bool cndCmpCounter(tagEVT cnd, CRun* rh, CObject*) {
    CEventProgram* prog = rh->rhEvtProg;
    tagEVP p = cnd.param(0);
    if (prog == nullptr || !p) return false;
    const int comparison = p.comparison();
    int kept = 0;
    CValue mine;
    for (CObject* ho = prog->evt_FirstObject(cnd.evtOiList()); ho != nullptr; ho = prog->evt_NextObject()) {
        CCounter* c = counterOf(ho);
        bool holds = false;
        if (c != nullptr) {
            mine.forceValue(*c->rsValue);
            // Evaluated again for each counter, after the counter's own value has been copied to
            // mine, and used at once because the evaluator keeps ownership of it.
            CValue* v = rh->get_EventExpressionAnyNoCopy(p);
            holds = v != nullptr && applyComparison(mine, *v, comparison);
        }
        // The removal applies to the object the walk stands on, so it must come before
        // evt_NextObject moves on. Objects that are not counters are dropped as well.
        if (holds)
            kept++;
        else
            prog->evt_DeleteCurrentObject();
    }
    return kept > 0;
}

void actSetCounter(tagEVT act, CRun* rh) {
    withValue(act, rh, [](CCounter& c, CValue& v) {
        // The value passes through cpt_ToFloat before cpt_Change receives it; the order matters
        // because both work on the same v. The other value actions hand v over directly.
        c.cpt_ToFloat(v);
        c.cpt_Change(v);
    });
}
void actAddCounter(tagEVT act, CRun* rh) {
    withValue(act, rh, [](CCounter& c, CValue& v) { c.cpt_Add(v); });
}
void actSubCounter(tagEVT act, CRun* rh) {
    withValue(act, rh, [](CCounter& c, CValue& v) { c.cpt_Sub(v); });
}
void actSetMin(tagEVT act, CRun* rh) {
    withValue(act, rh, [](CCounter& c, CValue& v) { c.cpt_SetMin(v); });
}
void actSetMax(tagEVT act, CRun* rh) {
    withValue(act, rh, [](CCounter& c, CValue& v) { c.cpt_SetMax(v); });
}
void actSetColor1(tagEVT act, CRun* rh) {
    // Read before the counter is looked up, as in withValue, so an expression parameter is
    // evaluated even when there is no counter to colour.
    int32_t colour = colourParam(act, rh);
    if (CCounter* c = actionCounter(act, rh)) c->cpt_SetColor1(colour);
}
void actSetColor2(tagEVT act, CRun* rh) {
    int32_t colour = colourParam(act, rh);
    if (CCounter* c = actionCounter(act, rh)) c->cpt_SetColor2(colour);
}

void expCounterValue(CRun* rh) {
    // The answer takes whatever type rsValue holds, whereas the answer without a counter is the
    // integer 0.
    CCounter* c = expressionCounter(rh);
    if (c != nullptr)
        result(rh).forceValue(*c->rsValue);
    else
        result(rh).forceInt(0);
}
void expCounterMin(CRun* rh) {
    // cpt_GetMin writes straight into the result entry, so the branch without a counter has to
    // fill that entry itself.
    if (CCounter* c = expressionCounter(rh))
        c->cpt_GetMin(result(rh));
    else
        result(rh).forceInt(0);
}
void expCounterMax(CRun* rh) {
    if (CCounter* c = expressionCounter(rh))
        c->cpt_GetMax(result(rh));
    else
        result(rh).forceInt(0);
}
void expColor1(CRun* rh) {
    CCounter* c = expressionCounter(rh);
    result(rh).forceInt(c != nullptr ? c->cpt_GetColor1() : 0);
}
void expColor2(CRun* rh) {
    CCounter* c = expressionCounter(rh);
    result(rh).forceInt(c != nullptr ? c->cpt_GetColor2() : 0);
}

}  // namespace textroutines
