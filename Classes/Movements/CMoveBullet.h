// The bullet movement of a shot object (kind 13): the shot waits, hidden and out of collisions,
// until it is let go, either by its own move once the shooter's shoot animation is over or by the
// run when the shooter is destroyed. This holds the wait and its link to the shooter; the flight
// itself comes with the movement kinds.
#pragma once

#include <cstdint>

class CObject;

class CMoveBullet {
public:
    CMoveBullet() = default;
    ~CMoveBullet();
    CMoveBullet(const CMoveBullet&) = delete;
    CMoveBullet& operator=(const CMoveBullet&) = delete;

    // The number of bullets waiting anywhere: with none, a destroyed object has none to let go.
    static int32_t waitingCount() { return waiting; }

    // Starts waiting: the object's sprite leaves the collisions, its sprite part is hidden and its
    // shown flag cleared, the position fractions and the speed go to 0, and the object is marked
    // changed and to be tested for collisions.
    void initMovement(CObject* ho);
    // The shooter: the speed limits take the shot's speed.
    void init2(CObject* shooter);
    // Lets the shot go: collisions on, shown, no longer waiting, no shooter.
    void startBullet();

    CObject* hoPtr = nullptr;
    uint8_t MBul_Wait = 0;  // changed through initMovement and startBullet, which keep the count
    CObject* MBul_ShootObject = nullptr;  // plain reference; null once the shot flies

private:
    void setWaiting(bool on);
    static inline int32_t waiting = 0;
};
