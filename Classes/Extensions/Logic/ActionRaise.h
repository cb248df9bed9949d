// Raising one of an object's own conditions from inside one of its actions, as a fast loop runs its
// turns: the caller's temporary values survive the events raised, and the state of the action list
// that raised them (its event, the action under way, its repeat over further selected objects) is
// given back once they end, so the list goes on as if nothing had run in between.
#pragma once

#include <cstdint>

#include "CEventProgram.h"
#include "CExtension.h"
#include "CRun.h"

class ActionRaise {
public:
    explicit ActionRaise(CRun* run) : rh(run), prog(run != nullptr ? run->rhEvtProg : nullptr) {
        if (prog == nullptr) return;
        group = prog->rhEventGroup;
        actionStart = prog->rh4ActionStart;
        loopCount = prog->rh2ActionLoopCount;
        actionLoop = prog->rh2ActionLoop;
        actionOn = prog->rh2ActionOn;
        base = rh->rhBaseTempValues;
        rh->rhBaseTempValues = rh->rhCurTempValue;
    }
    ~ActionRaise() {
        if (prog == nullptr) return;
        rh->rhBaseTempValues = base;
        prog->rhEventGroup = group;
        prog->rh4ActionStart = actionStart;
        prog->rh2ActionLoopCount = loopCount;
        prog->rh2ActionLoop = actionLoop;
        prog->rh2ActionOn = actionOn;
    }
    ActionRaise(const ActionRaise&) = delete;
    ActionRaise& operator=(const ActionRaise&) = delete;

    // Whether any event of the frame begins with the object's condition n: raising it otherwise
    // runs nothing.
    bool heard(const CExtension* ho, int32_t n) const {
        if (prog == nullptr || ho == nullptr) return false;
        const uint32_t* slot = prog->objectSlot(ho, evrec::makeCode(ho->hoType, static_cast<int16_t>(-(81 + n))));
        return slot != nullptr && *slot != 0;
    }
    // The object's condition n, raised at once with the parameter.
    void raise(CExtension* ho, int32_t n, int32_t param) {
        if (prog == nullptr || ho == nullptr) return;
        prog->rh2ActionOn = false;
        ho->generateEvent(n, param);
    }

private:
    CRun* rh;
    CEventProgram* prog;
    tagEVG group{};
    tagEVT actionStart{};
    int32_t loopCount = 0;
    bool actionLoop = false, actionOn = false;
    int32_t base = 0;
};
