// The reader of an extension action's parameters: pointed at each action just before the extension
// object runs it. It points into the event program and owns nothing.
#pragma once

#include "EventRecords.h"

class CActExtension {
public:
    static constexpr int MAX_PARAMS = 16;

    // Records the action and the addresses of its parameters, in order.
    void initialize(tagEVT evt);

    tagEVP pParams[MAX_PARAMS] = {};
    tagEVT pEvent{};
};
