// The event steps of the game loop, done by the frame's event program: the timer events, the
// every-tick list, the pushed events (and the run header's pushes), the global codes the run raises
// and the per-tick click reset.
// Nothing runs while the run has no event program.
#pragma once

#include "CPlayfieldParts.h"

class CEventLoopParts : public CPlayfieldParts {
public:
    void compute_TimerEvents(CRun& run) override;
    bool computeEveryTickList(CRun& run) override;
    void handle_PushedEvents(CRun& run) override;
    void handle_GlobalEvents(CRun& run, int32_t code, int32_t param) override;
    void handle_Event(CRun& run, CObject* ho, int32_t code) override;
    void push_Event(CRun& run, int32_t kind, int32_t code, int32_t param, CObject* object, int16_t oi) override;
    void computeEventListForCode(CRun& run, int32_t code) override;
    void setCurrentClick(CRun& run, int32_t click) override;
    void resetLoopFlags(CRun& run) override;
};
