// Every object on this movement marches in one formation: every few ticks all of them step sideways
// together; when one of them reaches a side limit the whole formation steps down once and turns back.
// The formation is one record in the run's storage, shared by its members; the first live member
// leads it and counts the ticks.
#pragma once

#include <cstdint>
#include <vector>

#include "CExtStorage.h"
#include "CRunMvtExtension.h"

class CRunMvtInvaderData : public CExtStorage {
public:
    static constexpr int32_t STORAGE_ID = 2;

    int32_t count = 0;
    int32_t tillSpeedIncrease = 0;
    int32_t dx = 0, dy = 0;
    int32_t cdx = 0, cdy = 0;
    int32_t speed = 1;  // the step interval in ticks, at least 1
    int32_t frames = 0;
    int32_t initialSpeed = 0;
    int32_t minX = 0, maxX = 0;
    bool isMoving = false;
    bool autoSpeed = false;  // kept; it has no effect
    // The members' fixed values, in the order they joined.
    std::vector<int32_t> myList;
    // Step ticks made so far: a member stepped on this one carries it, so an object listed twice
    // for a moment (its old movement not yet released) steps once.
    uint32_t steps = 0;
    // Steps running now: the record outlives them even when its last member leaves meanwhile.
    int32_t stepping = 0;
};

class CRunMvtquandrel_invaders : public CRunMvtExtension {
public:
    void initialize(CFile& file) override;
    void kill() override;
    bool move() override;
    void setPosition(int32_t x, int32_t y) override;
    void setXPosition(int32_t x) override;
    void setYPosition(int32_t y) override;
    void stop(bool fromCollision) override;
    void start() override;
    void reverse() override;
    void setSpeed(int32_t speed) override;
    double actionEntry(int32_t action) override;

    // The formation's record, or null.
    CRunMvtInvaderData* record() const;

private:
    // The member's movement when it is on this movement now (not one replaced by a switch).
    static CRunMvtquandrel_invaders* formationMovement(CObject* member);
    void step(CRunMvtInvaderData& d);
    void releaseIfLeft(const CRunMvtInvaderData& d) const;

    // The object's fixed value when it joined: `kill` may run while the object is being destroyed,
    // and then it reads nothing of the object.
    int32_t joined = 0;
    bool member = false;
    uint32_t steppedAt = 0;
};
