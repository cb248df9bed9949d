// Parameter readers of the event routines. A parameter is read only when the record has it: a record
// written without the parameter its routine reads gives 0, an empty text or the integer value 0.
#pragma once

#include <cstdint>

#include "CRun.h"
#include "EventRecords.h"

namespace routineparams {

inline int32_t intParam(CRun* rh, tagEVT evt, int n) {
    tagEVP p = evt.param(n);
    return p ? rh->get_EventExpressionInt(p) : 0;
}
inline CValue* anyParam(CRun* rh, tagEVT evt, int n) {
    tagEVP p = evt.param(n);
    return p ? rh->get_EventExpressionAny(p) : rh->getTempValue(0);
}
// The first s16 of a parameter's data (a comparison code, a key mask, a number); 0 when absent.
inline int16_t shortData(tagEVP p) { return p && p.dataSize() >= 2 ? p.readShort(0) : 0; }
inline int comparisonOf(tagEVT evt, int n) { return shortData(evt.param(n)); }

}  // namespace routineparams
