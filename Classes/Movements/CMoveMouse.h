// The mouse movement (kind 1): the object jumps to the touch pointer, held inside a box fixed when
// the movement starts, and shows the speed of its last motion for nine ticks of rest.
#pragma once

#include "CMove.h"

class CMoveMouse : public CMove {
public:
    CMoveMouse() : CMove(true) {}
    void initMovement(CObject* ho, const CMoveDef* def) override;
    void move() override;
    void stop() override;
    void start() override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    bool ignoresUnchangedPosition() const override { return true; }

    // The direction of a motion by (dx, dy), from the slope table.
    static int32_t directionOf(int32_t dx, int32_t dy);

    int32_t MM_DXMouse = 0, MM_DYMouse = 0;
    int32_t MM_FXMouse = 0, MM_FYMouse = 0;
    int32_t MM_Stopped = 0;
    int32_t MM_OldSpeed = 0;
};
