// The bouncing ball movement (kind 4): the object goes straight on at a speed that may slowly fall,
// and a bounce chooses its new direction from the obstacles around it, with an optional random
// deviation and a guard that keeps it from bouncing for ever along a horizontal or vertical line.
#pragma once

#include <array>

#include "CMove.h"

class CMoveBall : public CMove {
public:
    CMoveBall() : CMove(true) {}
    // The direction after a bounce, by the pattern of blocked corners (bit 0 up-left, 1 up-right,
    // 2 down-right, 3 down-left) and the direction before it.
    static const std::array<std::array<int8_t, 32>, 16> bounceTable;

    void initMovement(CObject* ho, const CMoveDef* def) override;
    void move() override;
    void stop() override;
    void start() override;
    void bounce() override;
    void setSpeed(int32_t speed) override;
    void setMaxSpeed(int32_t speed) override { setSpeed(speed); }
    void reverse() override;
    void setXPosition(int32_t x) override { changeXPosition(x); }
    void setYPosition(int32_t y) override { changeYPosition(y); }
    bool ignoresUnchangedPosition() const override { return true; }
    // Whether the point 8 pixels ahead along the direction is free.
    bool mvb_Test(int32_t dir);

    int32_t MB_Angles = 0;     // 0, 1, 2: 8, 16 or 32 directions
    int32_t MB_Securite = 0;   // the anti-lock period
    int32_t MB_SecuCpt = 0;
    int32_t MB_Bounce = 0;     // the random-bounce percentage
    int32_t MB_Speed = 0;      // the speed x 256
    int32_t MB_MaskBounce = -4;
    int32_t MB_LastBounce = -1;
    uint8_t MB_Blocked = 0;    // the last bounce found no free direction
};
