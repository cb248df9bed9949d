// The disappear movement (kind 11), installed while an object plays its disappearing animation: it
// animates the object and has it deleted once the animation is over.
#pragma once

#include "CMove.h"

class CMoveDisappear : public CMove {
public:
    CMoveDisappear() : CMove(true) {}
    void initMovement(CObject* ho, const CMoveDef* def) override { hoPtr = ho; }
    void move() override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    bool ignoresUnchangedPosition() const override { return true; }
};
