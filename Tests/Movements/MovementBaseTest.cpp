// The movement base: how far a speed carries an object in sub-steps with a collision pass after each,
// time-based distances, the tables, the position test and the ways of backing out of an obstacle.
#include <gtest/gtest.h>

#include <cmath>

#include "CMove.h"
#include "CObject.h"
#include "Movements/MovementFixture.h"

using namespace movetest;

namespace {

// A mover of the static movement and, when asked, a large block it overlaps wherever it goes, so
// that every collision pass raises one collision event.
struct Mover : MovementFrame {
    int16_t moverType, blockType;
    CObject* mover = nullptr;
    CObject* block = nullptr;
    explicit Mover(bool withBlock = true) {
        std::vector<std::unique_ptr<CMoveDef>> defs;
        defs.push_back(plainDefinition(0));
        moverType = objectType(std::move(defs));
        blockType = objectType({});
        start();
        if (withBlock) {
            limits(moverType, OBJECTS | COLLIDES, {blockType});
            limits(blockType, COLLIDES);
        }
        int16_t small = solid(4, 4), big = solid(400, 400);
        mover = create(moverType, 100, 100, 0, small);
        if (withBlock) block = create(blockType, 0, 0, 0, big);
        triggers.raised.clear();
    }
    CMove& move() { return *mover->rom->rmMovement; }
};

}  // namespace

TEST(MovementBase, DistancesAndSubSteps) {
    struct Case {
        int speed, dir;
        int32_t x, fractionX, y, fractionY;
        size_t passes;
        bool changed;
    } cases[] = {
        {8, 0, 101, 0, 100, 0, 1, true},             // one pixel, the fraction unchanged
        {100, 0, 112, 0x8000, 100, 0, 2, true},      // 8 then 4.5 pixels
        {64, 0, 108, 0, 100, 0, 1, true},            // 8 pixels in one sub-step
        {0, 0, 100, 0, 100, 0, 1, false},            // one pass, not marked changed
        {100, 8, 100, 0, 87, 0x8000, 2, true},       // up
        {16, 4, 101, 0x6A00, 98, 0x9600, 1, true},   // 2 x 181 / 256 along both axes
        {250, 16, 68, 0xC000, 100, 0, 4, true},      // 31.25 pixels: three 8-pixel sub-steps and 7.25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " dir " << c.dir);
        Mover f;
        f.mover->roc->rcChanged = 0;
        EXPECT_FALSE(f.move().newMake_Move(c.speed, c.dir));
        EXPECT_EQ(f.triggers.raised.size(), c.passes);
        EXPECT_EQ(f.mover->hoX, c.x);
        EXPECT_EQ(f.mover->hoCalculX, c.fractionX);
        EXPECT_EQ(f.mover->hoY, c.y);
        EXPECT_EQ(f.mover->hoCalculY, c.fractionY);
        EXPECT_EQ(f.mover->roc->rcChanged, c.changed ? 1 : 0);
    }
}

TEST(MovementBase, AnEventThatStopsTheObjectEndsTheMoveAfterItsSubStep) {
    Mover f;
    f.triggers.onEvent = [](CRun&, CObject* ho, int32_t) { ho->rom->rmMoveFlag = true; };
    f.mover->roc->rcChanged = 0;
    f.run->rhVBLObjet = 1;
    EXPECT_TRUE(f.move().newMake_Move(100, 0));
    EXPECT_EQ(f.triggers.raised.size(), 1u);
    EXPECT_EQ(f.mover->hoX, 108);
    EXPECT_EQ(f.mover->roc->rcChanged, 1);
    EXPECT_EQ(f.run->rhVBLObjet, 1);  // the move did not run to its end
    // A pass that answers that the movement was replaced ends the move at once, unmarked.
    f.triggers.raised.clear();
    f.triggers.onEvent = [](CRun&, CObject* ho, int32_t) { ho->roc->rcCMoveChanged = 1; };
    f.mover->roc->rcChanged = 0;
    EXPECT_TRUE(f.move().newMake_Move(100, 0));
    EXPECT_EQ(f.triggers.raised.size(), 1u);
    EXPECT_EQ(f.mover->roc->rcChanged, 0);
    EXPECT_EQ(f.run->collisionMoveChanged, 1);
}

TEST(MovementBase, TimeBasedDistances) {
    struct Case {
        double coefficient;
        int speed;
        int32_t x, fraction;
        size_t passes;
    } cases[] = {
        {0.5, 100, 106, 0x4000, 1},  // trunc(1600) units, 6.25 pixels
        {2.0, 100, 125, 0, 4},       // 25 pixels
        {0.01, 100, 100, 0x2000, 1}, // 32 units, 1/8 pixel
        {1e12, 100, 100 + 4096, 0, 0},  // a huge coefficient goes no further than the bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coefficient);
        Mover f;
        f.frame->leFlags |= 0x8000;
        f.run->rh4MvtTimerCoef = c.coefficient;
        f.move().newMake_Move(c.speed, 0);
        EXPECT_EQ(f.mover->hoX, c.x);
        EXPECT_EQ(f.mover->hoCalculX, c.fraction);
        // The block covers the first 400 pixels: beyond them the passes raise nothing.
        if (c.passes != 0) { EXPECT_EQ(f.triggers.raised.size(), c.passes); }
    }
}

TEST(MovementBase, AMovingPositionIsSigned16Bit) {
    Mover f(false);
    f.mover->hoX = 32767;
    f.move().newMake_Move(8, 0);
    EXPECT_EQ(f.mover->hoX, -32768);
}

TEST(MovementBase, Tables) {
    EXPECT_EQ(CMove::Cosinus32[2], 236);
    EXPECT_EQ(CMove::Cosinus32[3], 212);
    EXPECT_EQ(CMove::Cosinus32[6], 97);
    EXPECT_EQ(CMove::Cosinus32[7], 49);
    EXPECT_EQ(CMove::Cosinus32[16], -256);
    EXPECT_EQ(CMove::Sinus32[8], -256);
    EXPECT_EQ(CMove::Sinus32[24], 256);
    for (int d = 0; d < 32; d++) {
        double a = d * 11.25 * 3.14159265358979323846 / 180.0;
        EXPECT_EQ(CMove::Cosinus32[d], static_cast<int>(std::trunc(256 * std::cos(a)))) << d;
    }
    struct Accel {
        int value, answer;
    } accels[] = {{0, 2}, {27, 256}, {80, 4096}, {81, 6544}, {82, 4914}, {100, 25600}, {101, 25856}, {250, 64000}};
    for (const Accel& a : accels) EXPECT_EQ(CMove::getAccelerator(a.value), a.answer) << a.value;
    struct Delta {
        int distance, dir, dx, dy;
    } deltas[] = {{10, 2, 9, -3}, {-10, 2, -9, 3}, {256, 8, 0, -256}, {100, 20, -70, 70}};
    for (const Delta& d : deltas) {
        EXPECT_EQ(CMove::getDeltaX(d.distance, d.dir), d.dx) << d.distance << " " << d.dir;
        EXPECT_EQ(CMove::getDeltaY(d.distance, d.dir), d.dy) << d.distance << " " << d.dir;
    }
    EXPECT_EQ(CMove::Joy2Dir[1 | 8], 4);
    EXPECT_EQ(CMove::Joy2Dir[2 | 4], 20);
    EXPECT_EQ(CMove::Joy2Dir[1 | 2], -1);
    EXPECT_EQ(CMove::Joy2Dir[1 | 2 | 8], 0);
    EXPECT_EQ(CMove::dummy(), 2599);
}

namespace {

// A 1 x 1 mover whose type stops at the backdrops and the frame's borders, in a 64 x 64 frame whose
// background is an obstacle from column 4 on.
struct Blocked : MovementFrame {
    int16_t moverType;
    CObject* mover = nullptr;
    Blocked() : MovementFrame(64, 64) {
        std::vector<std::unique_ptr<CMoveDef>> defs;
        defs.push_back(plainDefinition(0));
        moverType = objectType(std::move(defs), MOVES);
        start();
        limits(moverType, 0x10 | 0xF);
        mover = create(moverType, 0, 0);
        box(mover, 1, 1);
        // Everything from column 4 on is an obstacle.
        frame->colMask->fillRectangle(4, 0, 63, 63, 3);  // obstacles are in both planes
    }
    CMove& move() { return *mover->rom->rmMovement; }
};

}  // namespace

TEST(MovementBase, HalvingSearchOnTheBackgroundMask) {
    Blocked f;
    EXPECT_TRUE(f.move().tst_Position(3, 0, false));
    EXPECT_FALSE(f.move().tst_Position(4, 0, false));
    CApproach a = f.move().mbApproachSprite(10, 0, 0, 0, false);
    EXPECT_TRUE(a.found);
    EXPECT_EQ(a.point.x, 3);
    EXPECT_EQ(a.point.y, 0);
    // Both ends blocked: not found.
    CApproach b = f.move().mbApproachSprite(20, 0, 10, 0, false);
    EXPECT_FALSE(b.found);
    // The window-relative form: the background mask follows the window, so a window-relative search
    // finds the same window point wherever the window is.
    f.run->rhWindowX = 2;
    CApproach c = f.move().mpApproachSprite(10, 0, 0, 0, 0, 1);
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.point.x, 3);
    // Its frame borders do not follow the window: with them, the window at -2 frees only x < 2.
    f.run->rhWindowX = -2;
    f.run->rhLevelSx = 0;
    f.info(f.moverType).oilLimitFlags = 0x2;
    CApproach d = f.move().mpApproachSprite(10, 0, -10, 0, 0, 1);
    EXPECT_TRUE(d.found);
    EXPECT_EQ(d.point.x, 1);
}

TEST(MovementBase, ApproachGroupsAndTheWayBack) {
    // The object stands in the obstacle at x = 5; its direction chooses the offsets tried.
    struct Case {
        int dir;
        int16_t condition;
        bool flag;
        int32_t x, y;
        int16_t image;
    } cases[] = {
        {0, -13, false, 1, 0, 9},   // group 0: vertical moves stay in the obstacle; x - 4 is free
        {16, -13, false, 0, 0, 7},  // group 4 moves right, into it: back to the old place and image
        {16, -14, true, 3, 0, 9},   // the halving search toward the old place
        {16, -11, false, 5, 0, 9},  // another condition: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir << " condition " << c.condition);
        Blocked f;
        f.mover->hoX = 5;
        f.mover->roc->rcDir = c.dir;
        f.mover->roc->rcOldX = 0;
        f.mover->roc->rcOldY = 0;
        f.mover->roc->rcOldImage = 7;
        f.mover->roc->rcImage = 9;
        f.program.rhCurCode = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(c.condition)) << 16);
        f.move().mv_Approach(c.flag);
        EXPECT_EQ(f.mover->hoX, c.x);
        EXPECT_EQ(f.mover->hoY, c.y);
        EXPECT_EQ(f.mover->roc->rcImage, c.image);
    }
}

TEST(MovementBase, LeavingThePlayAreaPutsTheObjectBackInside) {
    Blocked f;
    MovementFrame::box(f.mover, 10, 6, 2, 3);
    f.program.rhCurCode = static_cast<int32_t>(0xFFF40000u | 2);
    f.mover->hoX = -5, f.mover->hoY = 70;
    f.move().mv_Approach(false);
    EXPECT_EQ(f.mover->hoX, 2);
    EXPECT_EQ(f.mover->hoY, 64 - 6 + 3);
    f.mover->hoX = 60, f.mover->hoY = -1;
    f.move().mb_Approach(true);
    EXPECT_EQ(f.mover->hoX, 64 - 10 + 2);
    EXPECT_EQ(f.mover->hoY, 3);
}

TEST(MovementBase, TheObstacleListOfTheTypeBlocksThePosition) {
    MovementFrame f;
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(plainDefinition(0));
    int16_t mover = f.objectType(std::move(defs));
    int16_t wall = f.objectType({});
    int16_t other = f.objectType({});
    f.start();
    f.limits(mover, COLLIDES, {wall, other}, {wall});
    f.limits(wall, COLLIDES);
    f.limits(other, COLLIDES);
    int16_t image = f.solid(10, 10);
    CObject* ho = f.create(mover, 0, 0, 0, image);
    f.create(wall, 100, 0, 0, image);
    f.create(other, 0, 100, 0, image);
    CMove& m = *ho->rom->rmMovement;
    EXPECT_TRUE(m.tst_Position(50, 50, false));
    EXPECT_FALSE(m.tst_Position(95, 0, false));  // the wall
    EXPECT_TRUE(m.tst_Position(0, 95, false));   // overlapped, but not an obstacle
    // Frame borders of the limit flags.
    f.info(mover).oilLimitFlags = COLLIDES | 0x1;
    EXPECT_FALSE(m.tst_Position(-1, 50, false));
    EXPECT_TRUE(m.tst_Position(635, 50, false));
}
