// The bullet movement of a shot object (kind 13): the shot waits, hidden and out of collisions,
// while its shooter plays its shoot animation (6), or until the shooter is destroyed; then it flies
// straight on and is deleted once it is more than 64 pixels outside the frame.
#pragma once

#include <cstdint>

#include "CMove.h"

class CMoveBullet : public CMove {
public:
    static constexpr int32_t ANIMID_SHOOT = 6;
    static constexpr int32_t OUTSIDE_MARGIN = 64;

    CMoveBullet() : CMove(true) {}
    ~CMoveBullet() override;

    // The number of bullets waiting anywhere: with none, a destroyed object has none to let go.
    static int32_t waitingCount() { return waiting; }

    // Starts waiting: the object's sprite leaves the collisions, its sprite part is hidden and its
    // shown flag cleared, the position fractions and the speed go to 0, and the object is marked
    // changed and to be tested for collisions. There is no definition.
    void initMovement(CObject* ho, const CMoveDef* def) override;
    void move() override;
    void setXPosition(int32_t x) override { changeXPosition(x); }
    void setYPosition(int32_t y) override { changeYPosition(y); }
    bool ignoresUnchangedPosition() const override { return true; }
    // The shooter: the speed limits take the shot's speed.
    void init2(CObject* shooter);
    // Lets the shot go: collisions on, shown, no longer waiting, no shooter.
    void startBullet();

    uint8_t MBul_Wait = 0;  // changed through initMovement and startBullet, which keep the count
    // Plain reference: the run lets the bullet go (and so forgets it) when the shooter is destroyed.
    CObject* MBul_ShootObject = nullptr;

private:
    void setWaiting(bool on);
    static inline int32_t waiting = 0;
};
