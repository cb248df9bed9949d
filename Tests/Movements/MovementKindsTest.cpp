// The movement slot and the static, mouse and disappear movements.
#include <gtest/gtest.h>

#include <map>

#include "CMove.h"
#include "CMoveMouse.h"
#include "CObject.h"
#include "Movements/MovementFixture.h"

using namespace movetest;

namespace {

// A mouse-moved object at (100, 100) whose box reaches 50 pixels each way.
struct MouseFrame : MovementFrame {
    CObject* ho = nullptr;
    explicit MouseFrame(int moveAtStart = 1, int16_t limitFlags = 0) {
        std::vector<std::unique_ptr<CMoveDef>> defs;
        defs.push_back(mouseDefinition(-50, 50, -50, 50, moveAtStart));
        int16_t type = objectType(std::move(defs));
        start();
        limits(type, limitFlags);
        ho = create(type, 100, 100, 0, solid(4, 4));
    }
    void pointer(int x, int y) { run->rh2MouseX = x, run->rh2MouseY = y; }
};

}  // namespace

TEST(MouseMovement, SlopesGiveTheDirection) {
    struct Case {
        int dx, dy, dir, speed;
    } cases[] = {
        {10, 10, 28, 80}, {10, -10, 4, 80}, {-10, 10, 20, 80}, {-10, -10, 12, 80},
        {0, 10, 24, 40},  {0, -10, 8, 40},  {11, 0, 0, 44},    {-11, 0, 16, 44},
        {10, 0, 31, 40},  {-10, 0, 17, 40}, {40, 40, 28, 250}, {3, 30, 25, 132},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        MouseFrame f;
        f.pointer(100 + c.dx, 100 + c.dy);
        f.ho->rom->move();
        EXPECT_EQ(f.ho->roc->rcDir, c.dir);
        EXPECT_EQ(f.ho->roc->rcSpeed, c.speed);
        EXPECT_EQ(f.ho->hoX, 100 + c.dx);
        EXPECT_EQ(f.ho->hoY, 100 + c.dy);
        EXPECT_EQ(CMoveMouse::directionOf(c.dx, c.dy), c.dir);
    }
}

TEST(MouseMovement, StaysInItsBoxAndHoldsItsSpeed) {
    MouseFrame f;
    f.pointer(500, -3);
    f.ho->rom->move();
    EXPECT_EQ(f.ho->hoX, 150);
    EXPECT_EQ(f.ho->hoY, 50);
    int32_t speed = f.ho->roc->rcSpeed;
    EXPECT_EQ(speed, 250);
    // At rest: the speed shows through nine ticks and is 0 on the tenth.
    for (int tick = 1; tick <= 10; tick++) {
        f.ho->rom->move();
        EXPECT_EQ(f.ho->roc->rcSpeed, tick < 10 ? speed : 0) << tick;
    }
    // Without input the object stays put, and is still tested for collisions once a tick.
    f.run->rh2InputMask = 0;
    int16_t count = f.run->rh3CollisionCount;
    f.pointer(120, 120);
    f.ho->rom->move();
    EXPECT_EQ(f.ho->hoX, 150);
    EXPECT_EQ(f.run->rh3CollisionCount, static_cast<int16_t>(count + 1));
}

TEST(MouseMovement, StopAndStart) {
    MouseFrame stopped(0);
    stopped.pointer(120, 120);
    stopped.ho->rom->move();
    EXPECT_EQ(stopped.ho->hoX, 100);  // a definition that does not move at start
    stopped.ho->rom->rmMovement->start();
    EXPECT_TRUE(stopped.ho->rom->rmMoveFlag);
    stopped.ho->rom->move();
    EXPECT_EQ(stopped.ho->hoX, 120);
    // A stop from an action keeps the speed and stops following; the game loop counts on after the
    // objects have moved.
    stopped.run->rh3CollisionCount++;
    stopped.ho->rom->rmMovement->stop();
    EXPECT_EQ(stopped.ho->rom->rmMovement->rmStopSpeed, 160 | 0x8000);
    EXPECT_EQ(stopped.ho->roc->rcSpeed, 0);

    // A stop from the object's own collision backs it out and it follows again next tick.
    MovementFrame f;
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(mouseDefinition(-50, 50, -50, 50));
    int16_t type = f.objectType(std::move(defs));
    int16_t wall = f.objectType({});
    f.start();
    f.limits(type, OBJECTS | COLLIDES, {wall}, {wall});
    f.limits(wall, COLLIDES);
    CObject* ho = f.create(type, 100, 100, 0, f.solid(4, 4));
    f.create(wall, 110, 90, 0, f.solid(20, 40));
    f.triggers.onEvent = [](CRun&, CObject* o, int32_t) { o->rom->rmMovement->stop(); };
    f.run->rh2MouseX = 112, f.run->rh2MouseY = 100;
    ho->rom->move();
    ASSERT_EQ(f.numbers(), std::vector<int32_t>{-14});
    EXPECT_EQ(ho->rom->rmMovement->rmStopSpeed, 0);
    EXPECT_EQ(ho->roc->rcSpeed, 0);
    // Group 0 tries vertical offsets, all in the wall, then 4 and 8 pixels left: 104 is free.
    EXPECT_EQ(ho->hoX, 104);
}

TEST(StaticMovement, AMovedObjectRunsItsCollisionPassOnceOnItsNextTick) {
    MovementFrame f;
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(plainDefinition(0));
    int16_t type = f.objectType(std::move(defs));
    int16_t block = f.objectType({});
    f.start();
    f.limits(type, OBJECTS | COLLIDES, {block});
    f.limits(block, COLLIDES);
    CObject* ho = f.create(type, 100, 100, 0, f.solid(4, 4));
    f.create(block, 300, 100, 0, f.solid(10, 10));
    ho->rom->move();
    ho->rom->move();
    EXPECT_TRUE(f.triggers.raised.empty());
    ho->setX(302);
    EXPECT_TRUE(ho->rom->rmMoveFlag);
    ho->rom->move();
    ho->rom->move();
    EXPECT_EQ(f.numbers(), std::vector<int32_t>{-14});
}

TEST(MovementSlot, KindsAndStartDirections) {
    struct Case {
        int kind;
        int32_t mask;
        int cobDir;
        int type, dir;
    } cases[] = {
        {0, 1 << 16, 5, 0, 5},   {0, 1 << 16, -1, 0, 16}, {0, 0, -1, 0, 0},  {1, 1 << 3, -1, 1, 3},
        {2, 1 << 7, -1, 2, 7},   {3, 0, 9, 3, 9},         {9, 0, 2, 9, 2},   {42, 1 << 30, -1, 0, 30},
        {14, 0, 4, 0, 4},        {-3, 0, 1, 0, 1},        {4, 1 << 5, -1, 4, 5},
        {5, 1 << 6, -1, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        MovementFrame f;
        std::vector<std::unique_ptr<CMoveDef>> defs;
        defs.push_back(c.kind == 1 ? mouseDefinition(0, 0, 0, 0) : plainDefinition(c.kind, c.mask));
        defs.back()->mvDirAtStart = c.mask;
        int16_t type = f.objectType(std::move(defs));
        f.start();
        CObject* ho = f.create(type, 10, 10, 0, -1, c.cobDir);
        EXPECT_EQ(ho->roc->rcMovementType, c.type);
        EXPECT_EQ(ho->roc->rcDir, c.dir);
        EXPECT_EQ(ho->rom->rmMvtNum, 0);
        ASSERT_NE(ho->rom->rmMovement, nullptr);
        ho->rom->move();
    }
    // Without definitions: a static movement heading in direction 0.
    MovementFrame f;
    int16_t bare = f.objectType({});
    f.start();
    CObject* ho = f.create(bare, 10, 10, 0, -1, 12);
    EXPECT_EQ(ho->roc->rcMovementType, 0);
    EXPECT_EQ(ho->roc->rcDir, 0);
}

TEST(MovementSlot, AMaskOfTwoDirectionsChoosesByTheRandomGenerator) {
    std::map<int, int> seen;
    for (uint16_t seed = 0; seed < 40; seed++) {
        MovementFrame f;
        std::vector<std::unique_ptr<CMoveDef>> defs;
        defs.push_back(plainDefinition(0, (1 << 3) | (1 << 9)));
        int16_t type = f.objectType(std::move(defs));
        f.start();
        f.run->rh3Graine = seed;
        uint16_t before = f.run->rh3Graine;
        CObject* ho = f.create(type, 10, 10, 0, -1, -1);
        f.run->rh3Graine = before;
        int expected = f.run->random(2) == 0 ? 3 : 9;
        EXPECT_EQ(ho->roc->rcDir, expected) << seed;
        seen[ho->roc->rcDir]++;
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST(MovementSlot, SwitchingMovements) {
    MovementFrame f;
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(plainDefinition(0));
    defs.push_back(mouseDefinition(0, 10, 0, 10));
    int16_t type = f.objectType(std::move(defs));
    f.start();
    CObject* ho = f.create(type, 10, 10, 0, -1, 7);
    CRMvt& slot = *ho->rom;
    slot.previousMovement(ho);
    EXPECT_EQ(slot.rmMvtNum, 0);
    slot.nextMovement(ho);
    EXPECT_EQ(slot.rmMvtNum, 1);
    EXPECT_EQ(ho->roc->rcMovementType, 1);
    EXPECT_EQ(ho->roc->rcDir, 7);  // a switch keeps the direction
    slot.nextMovement(ho);
    EXPECT_EQ(slot.rmMvtNum, 1);
    slot.selectMovement(ho, 5);
    EXPECT_EQ(slot.rmMvtNum, 1);
    slot.selectMovement(ho, 0);
    EXPECT_EQ(ho->roc->rcMovementType, 0);
}

namespace {

// A movement that moves through the base, and reads its own fields after the passes, as the kinds
// that end their tick on a replaced movement do.
struct ProbeMove : CMove {
    int32_t* after = nullptr;  // outside the movement, which the slot releases once its move returns
    void move() override {
        newMake_Move(100, 0);
        *after = rmStopSpeed + rmAcc + 1;
    }
};

}  // namespace

TEST(MovementSlot, MovementsReplacedInsideAMoveLiveUntilItReturns) {
    MovementFrame f;
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(plainDefinition(0));
    defs.push_back(plainDefinition(0));
    int16_t type = f.objectType(std::move(defs));
    int16_t block = f.objectType({});
    f.start();
    f.limits(type, OBJECTS | COLLIDES, {block});
    f.limits(block, COLLIDES);
    CObject* ho = f.create(type, 100, 100, 0, f.solid(4, 4));
    f.create(block, 0, 0, 0, f.solid(300, 300));
    int32_t after = 0;
    auto probe = std::make_unique<ProbeMove>();
    probe->hoPtr = ho;
    probe->after = &after;
    ho->rom->rmMovement = std::move(probe);
    // Each collision event destroys the object (its disappearing movement) and switches movements:
    // two replacements, and more, before the probe's move has returned.
    f.triggers.onEvent = [](CRun&, CObject* o, int32_t) {
        o->rom->initSimple(o, 11, false);
        o->rom->selectMovement(o, 1);
    };
    ho->rom->move();
    EXPECT_EQ(after, 1);  // the probe read its own fields after the passes
    EXPECT_EQ(f.triggers.raised.size(), 1u);  // the replaced movement ended the move
    EXPECT_EQ(ho->rom->rmMovementBackup, nullptr);
    EXPECT_TRUE(ho->rom->rmRetired.empty());
}

TEST(DisappearMovement, DeletesTheObjectOnTheTickAfterItsAnimationEnds) {
    MovementFrame f;
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(plainDefinition(0));
    int16_t type = f.objectType(std::move(defs));
    f.start();
    CObject* ho = f.create(type, 10, 10, 0, f.solid(4, 4));
    ho->rom->initSimple(ho, 11, false);
    EXPECT_EQ(ho->roc->rcMovementType, 11);
    EXPECT_EQ(ho->roc->rcCMoveChanged, 1);
    ho->roa->raAnimForced = 5;  // animation 4 forced, still playing
    ho->rom->move();
    EXPECT_EQ(f.run->rhDestroyPos, 0);
    ho->roa->raAnimForced = 0;  // over
    ho->rom->move();
    EXPECT_EQ(f.run->rhDestroyPos, 1);
    // A position set is stored without asking for a collision test.
    ho->roc->rcCheckCollides = 0;
    ho->rom->setXPosition(40);
    EXPECT_EQ(ho->hoX, 40);
    EXPECT_EQ(ho->roc->rcCheckCollides, 0);
}

TEST(MovementSlot, TheSpeedActionLeavesEachKindItsOwnSpeed) {
    // The set-speed action asks 60 of the slot: each kind takes it its own way, and a kind that keeps
    // no speed (a standing object, a pointer-driven one, a run-time movement) takes nothing.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CMoveDef>()> definition;
        int runTimeKind;  // 0: none; 11 or 13 installed over a static movement
        int32_t speed;    // the object's speed after the action
        bool moveFlag;
        int32_t afterTick;  // and after one tick without input (-1: not ticked)
    } cases[] = {
        {"static", [] { return plainDefinition(0); }, 0, 0, false, 0},
        {"mouse", [] { return mouseDefinition(0, 0, 0, 0); }, 0, 0, false, -1},
        {"race car, top 50: the speed follows on the next move", [] { return raceDefinition(50, 10, 10, 0, 3, 0); }, 0, 0,
         true, 50},
        {"eight directions, top 40", [] { return genericDefinition(40, 10, 10, 0xFFFFFFFFu); }, 0, 40, true, -1},
        {"ball", [] { return ballDefinition(20, 0, 2, 50); }, 0, 60, true, -1},
        {"path", [] { return pathDefinition({{20, 0, 100, 0, 100}}); }, 0, 60, true, -1},
        {"platform, top 30", [] { return platformDefinition(30, 10, 10, 0, 0, 0); }, 0, 30, true, -1},
        {"disappearing", [] { return plainDefinition(0); }, 11, 0, false, -1},
        {"bullet", [] { return plainDefinition(0); }, 13, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovementFrame f;
        std::vector<std::unique_ptr<CMoveDef>> defs;
        defs.push_back(c.definition());
        int16_t type = f.objectType(std::move(defs));
        f.start();
        f.limits(type, 0);
        CObject* ho = f.create(type, 100, 100, 0, f.solid(4, 4));
        ASSERT_NE(ho, nullptr);
        if (c.runTimeKind != 0) ho->rom->initSimple(ho, c.runTimeKind, false);
        ho->roc->rcSpeed = 0;
        ho->rom->rmMoveFlag = false;
        ho->rom->setSpeed(60);
        EXPECT_EQ(ho->roc->rcSpeed, c.speed);
        EXPECT_EQ(ho->rom->rmMoveFlag, c.moveFlag);
        if (c.afterTick >= 0) {
            f.run->rhPlayer = 0;
            ho->rom->move();
            EXPECT_EQ(ho->roc->rcSpeed, c.afterTick);
        }
    }
}
