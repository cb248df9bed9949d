// The reader of an extension condition's parameters: pointed at each condition just before the
// extension object evaluates it. It points into the event program and owns nothing.
#pragma once

#include "CExtensionReaders.h"

class CValue;

class CCndExtension : public CExtensionReader {
public:
    // Records the condition and its parameters.
    void initialize(tagEVT evt);

    // Whether the condition is negated in the event (flags2 0x01): conditions that filter the
    // selection themselves apply it.
    bool isNegated() const { return pEvent.p != nullptr && (pEvent.evtFlags2() & EVFLAG2_NOT) != 0; }
    // The object parameter itself, for conditions that select instances themselves.
    tagEVP getParamObject(CRun* rh, int32_t num) const { return param(num); }
    // The object type as CObject::isOfType and ObjectSelection take it: the object-info handle, or
    // the linked qualifier reference (bit 15 set).
    int16_t getParamOi(CRun* rh, int32_t num) const;
    // The position parameter itself, unresolved.
    tagEVP getParamPosition(CRun* rh, int32_t num) const { return param(num); }
    // The value (on the left) against the parameter's expression by its comparison code; false for a
    // code outside 0 to 5 or a parameter that is no expression.
    bool compareValues(CRun* rh, int32_t num, const CValue& value) const;
    // The time (on the left) against the parameter's stored time by its comparison code.
    bool compareTime(CRun* rh, int32_t num, int32_t time) const;

    tagEVT pEvent{};
};
