// The reader of an extension condition's parameters: pointed at each condition just before the
// extension object evaluates it. It points into the event program and owns nothing.
#pragma once

#include "EventRecords.h"

class CCndExtension {
public:
    static constexpr int MAX_PARAMS = 16;

    // Records the addresses of the condition's parameters, in order.
    void initialize(tagEVT evt);

    tagEVP pParams[MAX_PARAMS] = {};
};
