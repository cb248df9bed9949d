// The eight-direction movement (kind 3): the player's joystick steers the object in the directions
// its mask allows, accelerating while a direction is held and slowing down when it is released. A
// bounce drives the object backwards, slowing down, until its speed runs out; the twelfth bounce of
// one such run stops it.
#pragma once

#include "CMove.h"

class CMoveGeneric : public CMove {
public:
    CMoveGeneric() : CMove(true) {}
    void initMovement(CObject* ho, const CMoveDef* def) override;
    void move() override;
    void bounce() override;
    void stop() override;
    void start() override;
    void setSpeed(int32_t speed) override;
    void setMaxSpeed(int32_t speed) override;
    void setXPosition(int32_t x) override { changeXPosition(x); }
    void setYPosition(int32_t y) override { changeYPosition(y); }
    bool ignoresUnchangedPosition() const override { return true; }
    void set8Dirs(int32_t dirs) override { MG_OkDirs = static_cast<uint32_t>(dirs); }

    int32_t MG_Bounce = 0;     // bounces counted since the object last ran out of speed
    uint32_t MG_OkDirs = 0;    // bit d allows direction d
    int32_t MG_Speed = 0;      // the speed x 256
    int32_t MG_LastBounce = -1;  // the loop count of the last counted bounce

private:
    // Drives the object backwards while it bounces; false once the tick is over.
    void bounceBack();
};
