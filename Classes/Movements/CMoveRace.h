// The race car movement (kind 2): left and right turn the car by its rotation speed through 4, 8,
// 16 or 32 directions, up accelerates and down brakes; where the definition allows it a fresh press
// of the brake at standstill puts the car into reverse, where the pedals swap. Nothing slows the car
// while no key is held. A bounce drives it back, slowing down, until its speed runs out; a bounce
// counts once a tick, so a car wedged against obstacles does not bounce to and fro within one tick.
#pragma once

#include "CMove.h"

class CMoveRace : public CMove {
public:
    CMoveRace() : CMove(true) {}
    void initMovement(CObject* ho, const CMoveDef* def) override;
    void move() override;
    void stop() override;
    void start() override;
    void bounce() override;
    void setSpeed(int32_t speed) override;
    void setMaxSpeed(int32_t speed) override;
    void setRotSpeed(int32_t speed) override { MR_RotSpeed = speed; }
    void setXPosition(int32_t x) override { changeXPosition(x); }
    void setYPosition(int32_t y) override { changeYPosition(y); }
    bool ignoresUnchangedPosition() const override { return true; }
    void setDir(int32_t dir) override;

    int32_t MR_Bounce = 0;    // 1 (forwards) or 2 (reversing) while driven back after a bounce
    int32_t MR_Speed = 0;     // the speed x 256
    int32_t MR_RotSpeed = 0;  // a turn step each time the counter passes 100
    int32_t MR_RotCpt = 0;
    int32_t MR_RotPos = 0;    // the heading before masking
    int32_t MR_RotMask = -4;  // -8, -4, -2 or -1: 4, 8, 16 or 32 directions
    int32_t MR_OkReverse = 0;
    int32_t MR_OldJoy = 0;    // the previous tick's joystick bits
    // The loop count of the last bounce counted: a car wedged between obstacles bounces once a tick.
    int32_t MR_LastBounce = -1;
};
