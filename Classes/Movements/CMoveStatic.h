// The static movement (kind 0): the object stays where it is, is animated, and runs the collision
// pass once after it was moved from outside. Also the movement of every kind that has none of its own.
#pragma once

#include "CMove.h"

class CMoveStatic : public CMove {
public:
    CMoveStatic() : CMove(true) {}
    void initMovement(CObject* ho, const CMoveDef* def) override;
    void move() override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    bool ignoresUnchangedPosition() const override { return true; }
};
