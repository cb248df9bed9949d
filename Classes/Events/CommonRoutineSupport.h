// Readers the common, active and ink-effect routines share: the object of an action run, and the
// data of parameters, each 0 when the record lacks the parameter or its data is short.
#pragma once

#include <cstdint>

#include "CEventProgram.h"
#include "CRun.h"
#include "EventRecords.h"

namespace commonroutines {

inline CObject* actionObject(tagEVT act, CRun* rh) {
    return rh->rhEvtProg != nullptr ? rh->rhEvtProg->get_ActionObjects(act) : nullptr;
}
inline int16_t shortData(tagEVP p) { return p && p.dataSize() >= 2 ? p.readShort(0) : 0; }
inline int32_t intData(tagEVP p) { return p && p.dataSize() >= 4 ? p.readInt(0) : 0; }
// Expression parameter n of the record as an integer.
inline int32_t intParam(CRun* rh, tagEVT evt, int n) {
    tagEVP p = evt.param(n);
    return p ? rh->get_EventExpressionInt(p) : 0;
}
inline bool negated(tagEVT cnd) { return (cnd.evtFlags2() & EVFLAG2_NOT) != 0; }

}  // namespace commonroutines
