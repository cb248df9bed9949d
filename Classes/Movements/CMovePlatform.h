// The platform movement (kind 9): the side view of a platform game. Left and right walk with
// acceleration and deceleration, a jump key launches the object, gravity pulls it down, obstacles
// and platforms of the backdrop stop it; it climbs small steps, ladders, crouches and stands up when
// it has those animations, and rides on the object it stands on. The collision pass hands its
// backdrop test to mpHandle_Background, and the stop and bounce actions of collision events place
// the object against what it hit according to its state.
#pragma once

#include <cstdint>

#include "CMove.h"

class CMovePlatform : public CMove {
public:
    CMovePlatform() : CMove(true) {}
    enum State : int32_t { MPTYPE_WALK = 0, MPTYPE_CLIMB, MPTYPE_JUMP, MPTYPE_FALL, MPTYPE_CROUCH, MPTYPE_UNCROUCH };
    static constexpr int32_t NO_LADDER = INT32_MIN;

    void initMovement(CObject* ho, const CMoveDef* def) override;
    void move() override;
    void stop() override;
    void bounce() override { stop(); }
    void setXPosition(int32_t x) override { changeXPosition(x); }
    void setYPosition(int32_t y) override { changeYPosition(y); }
    bool ignoresUnchangedPosition() const override { return true; }
    void setSpeed(int32_t speed) override;
    void setMaxSpeed(int32_t speed) override;
    void setGravity(int32_t gravity) override { MP_Gravity = gravity; }
    int32_t getGravity() override { return MP_Gravity; }
    void setDir(int32_t dir) override;

    void mpStopIt();
    void calcMBFoot();
    // The top of the ladder at the window point, NO_LADDER when there is none.
    int32_t check_Ladder(int32_t layer, int32_t x, int32_t y);
    // The backdrop test of the collision pass: raises the backdrop collision when the object meets
    // an obstacle, or, unless it is jumping upwards, a platform with its foot.
    void mpHandle_Background();

    int32_t MP_Type = MPTYPE_WALK;
    int32_t MP_XSpeed = 0;  // x 256, negative leftwards
    int32_t MP_Gravity = 0;
    int32_t MP_Jump = 0;
    int32_t MP_YSpeed = 0;  // x 256, negative upwards
    int32_t MP_XMB = 0, MP_YMB = 0;  // from the object's position to its foot, in window coordinates
    int32_t MP_HTFOOT = 0;
    int32_t MP_JumpControl = 0;  // 0 never, 1 up with left or right, 2 fire 1, 3 fire 2
    int32_t MP_JumpStopped = 0;
    // The object stood on, by its fixed value (0 for none): a destroyed one is not taken for the
    // object that later fills its slot.
    int32_t MP_ObjectUnder = 0;
    int32_t MP_XObjectUnder = 0, MP_YObjectUnder = 0;
    uint8_t MP_NoJump = 0;

private:
    bool ladderAtFoot(int32_t dy = 0);
    // Places the object at a window-relative point.
    void placeAt(CPoint windowPoint);
    void lastResort();
    void ride();
};
