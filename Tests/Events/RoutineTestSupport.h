// Records and expression parameters written alone and viewed in place, for calling routines through
// the dispatch on a running frame.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "CEventProgram.h"
#include "CRun.h"
#include "CValue.h"
#include "DataWriter.h"
#include "EventLinkFixtures.h"
#include "EventRoutines.h"
#include "EventWriter.h"

namespace routinetest {

// One condition or action, its parameters with it.
using eventlink::LooseRecord;

inline EventRecord negated(EventRecord r) {
    r.flags2 |= EVFLAG2_NOT;
    return r;
}

inline bool test(CRun* rh, const EventRecord& r) {
    LooseRecord l(r);
    return eventdispatch::callCondition(l.evt(), rh);
}
inline bool trigger(CRun* rh, const EventRecord& r) {
    LooseRecord l(r);
    return eventdispatch::callTriggerCondition(l.evt(), rh, CEventProgram::systemTrigger());
}
inline void run(CRun* rh, const EventRecord& r) {
    LooseRecord l(r);
    eventdispatch::callAction(l.evt(), rh);
}

// An integer expression parameter and a copy of its value.
inline EventParam exp(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); }
inline CValue evaluate(CRun* rh, const ExpressionWriter& e) {
    DataWriter w;
    EventProgramWriter::writeParam(w, eventparam::expression(PARAM_EXPRESSION, 0, e));
    std::vector<uint8_t> bytes = w.bytes;
    return *rh->get_EventExpressionAnyNoCopy(tagEVP{bytes.data()});
}
inline int32_t value(CRun* rh, int type, int number) {
    return evaluate(rh, ExpressionWriter().function(type, number)).getInt();
}

}  // namespace routinetest
