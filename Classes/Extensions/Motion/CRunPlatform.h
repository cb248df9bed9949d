// The event-driven platform object: moves one chosen object like the hero of a platform game
// (walking with acceleration and deceleration, gravity, jumps, climbing small steps, following
// slopes down, landing on platforms that can be jumped through from below) without testing
// collisions itself: each time it needs to know whether the object overlaps an obstacle or a
// jump-through platform it raises a test event, and the events answer with an action during it.
// Speeds are in hundredths of a pixel per tick; 100 of a move count is one pixel.
#pragma once

#include <cstdint>
#include <string_view>

#include "CRunExtension.h"

class CObject;

class CRunPlatform : public CRunExtension {
public:
    struct Move {
        int32_t XVelocity = 0, YVelocity = 0;
        int32_t MaxXVelocity = 0, MaxYVelocity = 0;
        int32_t AddXVelocity = 0, AddYVelocity = 0;
        int32_t XMoveCount = 0, YMoveCount = 0;
        int32_t XAccel = 0, XDecel = 0;
        int32_t Gravity = 0;
        int32_t JumpStrength = 0, JumpHoldHeight = 0;
        int32_t StepUp = 0, SlopeCorrection = 0;
        bool OnGround = false;
        bool RightKey = false, LeftKey = false;
        bool Paused = false;
    };
    struct Collisions {
        bool Obstacle = false, JumpThrough = false;
        bool JumpThroughColTop = false, EnableJumpThrough = false;
    };
    enum Condition : int32_t { CND_OBSTACLE = 0, CND_PLATFORM = 1 };

    int32_t getNumberOfConditions() override { return 7; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The tick's movement of the object (the keys are cleared after it).
    void tick();
    // The test events: whether the events answered that the object overlaps an obstacle, or a
    // jump-through platform.
    bool isOverObstacle();
    bool isOverJumpThrough();

    int32_t ObjFixed = 0;
    Collisions Col;
    Move PFMove;

private:
    void moveBy(int32_t dx, int32_t dy);
    void horizontal(int32_t vx);
    void vertical(int32_t vy);
    void slope(int32_t vy);
    // The moved object once more (the test events may have ended it); null when gone.
    CObject* hero = nullptr;
    bool heroLost();
    // Whether a loop may take one more turn of the run's budget.
    bool turn();
};
