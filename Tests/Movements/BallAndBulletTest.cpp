// The bouncing ball and the bullet of a shot object.
#include <gtest/gtest.h>

#include <functional>

#include "CMoveBall.h"
#include "CMoveBullet.h"
#include "CObject.h"
#include "Movements/MovementFixture.h"

using namespace movetest;

namespace {

// Each case builds a small frame with one moving object, either a ball among painted obstacles or
// a bullet fired by a shooter, then drives the movement by hand and reads back its direction,
// speed and position. Ball cases call bounce or move directly, and the loop counter must advance
// between bounces because a second one in the same tick is ignored. Random outcomes are predicted
// by drawing from the run's generator beforehand and restoring its seed. Directions run from 0 to
// 31, with 0 to the right and 16 to the left.
constexpr int16_t STOP_AT_BACKDROPS = 0x10;

// A 1 x 1 ball in a 200 x 200 frame whose background the case fills with obstacles.
struct Ball : MovementFrame {
    CObject* ho = nullptr;
    Ball(std::unique_ptr<CMoveDefBall> def, int x, int y, int dir) : MovementFrame(200, 200) {
        int16_t type = objectType(only(std::move(def)), MOVES);
        start();
        limits(type, STOP_AT_BACKDROPS);
        ho = create(type, x, y, 0, -1, dir);
        box(ho, 1, 1);
        run->rhLoopCount = 1;
        run->rh3Graine = 1234;
    }
    CMoveBall& move() { return *dynamic_cast<CMoveBall*>(ho->rom->rmMovement.get()); }
    void wall(int x1, int y1, int x2, int y2) { frame->colMask->fillRectangle(x1, y1, x2, y2, 3); }
    // What the run's next random numbers will be, the generator left as it was.
    std::vector<int32_t> nextRandoms(std::initializer_list<uint32_t> ranges) {
        // The seed is the generator's whole state here, so putting it back makes the movement draw
        // these same values. The ranges must match the movement's own draws in order, and the call
        // must come before the bounce.
        uint16_t seed = run->rh3Graine;
        std::vector<int32_t> values;
        for (uint32_t n : ranges) values.push_back(run->random(n));
        run->rh3Graine = seed;
        return values;
    }
    void bounceNextTick() {
        run->rhLoopCount++;
        move().bounce();
    }
};

// Everything from x = 40 on; and everything but the lower right of (32, 32).
void rightWall(Ball& b) { b.wall(40, 0, 199, 199); }
// The two rectangles leave only x and y from 33 up free, so a ball at (32, 32) stands on an
// obstacle and can leave only down and to the right.
void openOnlyDownRight(Ball& b) {
    b.wall(0, 0, 199, 32);
    b.wall(0, 33, 32, 199);
}

}  // namespace

TEST(BallMovement, TheShapeAroundChoosesTheNewDirection) {
    // In the "right" rows the result is the mirrored direction, (16 - dir) & 31, cut to the
    // allowed angles. Direction 2 gives 14, and angles 0 keeps multiples of 4, hence 12; direction
    // 28 gives -12 & 31 = 20.
    struct Case {
        const char* wall;
        int angles, x, y, dir, after;
    } cases[] = {
        {"right", 2, 35, 30, 0, 16},  {"right", 2, 35, 30, 4, 12},  {"right", 0, 35, 30, 2, 12},
        {"right", 0, 35, 30, 28, 20}, {"corner", 2, 32, 32, 21, 27}, {"corner", 2, 32, 32, 22, 25},
        {"corner", 2, 32, 32, 23, 25}, {"none", 2, 100, 100, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wall << " dir " << c.dir << " angles " << c.angles);
        Ball b(ballDefinition(20, 0, c.angles, 0), c.x, c.y, c.dir);
        if (std::string(c.wall) == "right") rightWall(b);
        if (std::string(c.wall) == "corner") openOnlyDownRight(b);
        b.move().bounce();
        EXPECT_EQ(b.ho->roc->rcDir, c.after);
        EXPECT_EQ(b.ho->rom->rmBouncing, 1);
        EXPECT_TRUE(b.ho->rom->rmMoveFlag);
        // A second bounce in the same tick changes nothing.
        b.move().bounce();
        EXPECT_EQ(b.ho->roc->rcDir, c.after);
        EXPECT_EQ(b.move().MB_Blocked, 0);
    }
}

TEST(BallMovement, BlockedAllRoundTakesARandomAllowedDirection) {
    for (int angles : {0, 1, 2}) {
        SCOPED_TRACE(angles);
        Ball b(ballDefinition(20, 0, angles, 0), 100, 100, 0);
        b.wall(0, 0, 199, 199);
        int32_t r = b.nextRandoms({32})[0];
        b.move().bounce();
        // Indexed by the angles setting: multiples of 4, multiples of 2, or all 32 directions. A
        // draw of 13 becomes 12, 12 or 13.
        const int32_t masks[] = {-4, -2, -1};
        EXPECT_EQ(b.ho->roc->rcDir, r & masks[angles]);
        EXPECT_EQ(b.move().MB_Blocked, 1);
        EXPECT_EQ(b.ho->rom->rmBouncing, 1);
    }
}

TEST(BallMovement, TheRandomBounceIgnoresTheDirection) {
    for (int dir : {0, 9, 24}) {
        SCOPED_TRACE(dir);
        Ball b(ballDefinition(20, 100, 2, 0), 100, 100, dir);
        int32_t r = b.nextRandoms({100})[0];
        b.move().bounce();
        // Adding 20 is subtracting 12 modulo 32. A draw of 60 gives 20 + 15 = 35, which wraps to 3
        // whatever the starting direction was.
        EXPECT_EQ(b.ho->roc->rcDir, (20 + r / 4) & 31);
    }
}

TEST(BallMovement, TheAntiLockGuardNudgesStraightBounces) {
    struct Case {
        int security, angles;
        int nudgedAt;  // the bounce that is nudged; 0 for none in 30
        // The nudge is one step of the allowed angles to either side of 16: 1 for angles 2, 4 for
        // angles 0. A higher security nudges sooner, and 0 does not nudge within the 30 bounces.
        std::vector<int> nudged;
    } cases[] = {
        {100, 2, 1, {15, 17}}, {100, 0, 1, {12, 20}}, {8, 2, 12, {15, 17}}, {4, 2, 0, {}}, {0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "security " << c.security << " angles " << c.angles);
        Ball b(ballDefinition(20, 0, c.angles, c.security), 35, 30, 16);
        rightWall(b);
        int at = 0;
        for (int n = 1; n <= 30 && at == 0; n++) {
            b.bounceNextTick();
            if (b.ho->roc->rcDir != 16) at = n;
        }
        EXPECT_EQ(at, c.nudgedAt);
        if (at != 0) {
            EXPECT_TRUE(b.ho->roc->rcDir == c.nudged[0] || b.ho->roc->rcDir == c.nudged[1]) << b.ho->roc->rcDir;
            // The nudge reloads the counter, so the next one has to build up again from the start.
            EXPECT_EQ(b.move().MB_SecuCpt, b.move().MB_Securite);
        }
    }
}

TEST(BallMovement, SpeedDecelerationStopAndStart) {
    Ball b(ballDefinition(10, 0, 2, 0, 10), 100, 100, 0);  // deceleration 10: 48 a tick
    b.ho->rom->move();
    // MB_Speed holds the speed in 256ths: 2560 - 48 = 2512, whose whole part is 9.
    EXPECT_EQ(b.move().MB_Speed, 2560 - 48);
    EXPECT_EQ(b.ho->roc->rcSpeed, 9);
    EXPECT_EQ(b.ho->hoX, 101);
    b.move().stop();
    // The stop keeps the whole speed with the high bit set as a marker. Starting again restores 9
    // * 256 = 2304, so the fraction of 208 left from 2512 is lost.
    EXPECT_EQ(b.move().rmStopSpeed, 9 | 0x8000);
    EXPECT_EQ(b.ho->roc->rcSpeed, 0);
    b.bounceNextTick();  // a stopped ball does not bounce
    EXPECT_EQ(b.ho->roc->rcDir, 0);
    b.move().reverse();
    EXPECT_EQ(b.ho->roc->rcDir, 0);
    b.move().start();
    EXPECT_EQ(b.ho->roc->rcSpeed, 9);
    EXPECT_EQ(b.move().MB_Speed, 9 * 256);
    b.move().reverse();
    EXPECT_EQ(b.ho->roc->rcDir, 16);
    b.move().setSpeed(300);
    // Speeds above 250 are held at 250.
    EXPECT_EQ(b.ho->roc->rcSpeed, 250);
}

namespace {

// A shooter and its shot: the shot at (x, y) flies right at speed 16.
struct Shot : MovementFrame {
    CObject* shooter = nullptr;
    CObject* shot = nullptr;
    int32_t number = -1;
    explicit Shot(int x = 100, int y = 100) {
        int16_t type = objectType({});
        start();
        limits(type, 0);
        shooter = create(type, 50, 50, 0, solid(4, 4));
        shot = create(type, x, y, 0, solid(2, 2));
        // Copied while the shot exists, since gone() looks at the slot after the object may have
        // been deleted.
        number = shot->hoNumber;
        shot->roc->rcDir = 0;
        shot->rom->initSimple(shot, 13, false);
        shot->roc->rcSpeed = 16;
        shot->rom->bullet()->init2(shooter);
    }
    bool gone() {
        // Pending deletions are carried out first; the slot is null only after that.
        run->destroy_List();
        return run->rhObjectList[static_cast<size_t>(number)] == nullptr;
    }
};

}  // namespace

TEST(BulletMovement, WaitsForTheShootersShootAnimation) {
    Shot s;
    ASSERT_NE(s.shooter->roa, nullptr);
    s.shooter->roa->raAnimOn = 6;
    for (int i = 0; i < 3; i++) s.shot->rom->move();
    EXPECT_EQ(s.shot->hoX, 100);
    EXPECT_EQ(s.shot->rom->bullet()->MBul_Wait, 1);
    EXPECT_NE(s.shot->ros->rsFlags & CRSpr::RSFLAG_HIDDEN, 0);
    s.shooter->roa->raAnimOn = 1;
    s.shot->rom->move();
    // The move that finds the shoot animation over also flies: speed 16 is two pixels a tick.
    EXPECT_EQ(s.shot->hoX, 102);
    EXPECT_EQ(s.shot->rom->bullet()->MBul_Wait, 0);
    EXPECT_EQ(s.shot->rom->bullet()->MBul_ShootObject, nullptr);
    EXPECT_EQ(s.shot->ros->rsFlags & CRSpr::RSFLAG_HIDDEN, 0);
    EXPECT_NE(s.shot->ros->rsFlags & CRSpr::RSFLAG_SHOWN, 0);
    EXPECT_EQ(s.shot->roc->rcMaxSpeed, 16);
}

TEST(BulletMovement, IsDeletedBeyondItsMargin) {
    struct Case {
        // The margin is 64 pixels around the 640 x 480 frame. The x values subtract 2 because the
        // shot moves two pixels right before it is tested, so -67 ends at -65 and goes, while -66
        // ends at -64 and stays.
        int x, y;
        bool deleted;
    } cases[] = {
        {-65 - 2, 100, true}, {-64 - 2, 100, false}, {640 + 65 - 2, 100, true}, {640 + 64 - 2, 100, false},
        {100, -65, true},     {100, -64, false},     {100, 480 + 65, true},     {100, 480 + 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Shot s(c.x, c.y);
        // With no shooter there is no animation to wait for, so the first move already flies.
        s.shot->rom->bullet()->MBul_ShootObject = nullptr;
        s.shot->rom->move();  // two pixels right
        EXPECT_EQ(s.gone(), c.deleted);
    }
}

TEST(BallMovement, BouncesOffAWallThroughItsCollisionEvent) {
    // Eight pixels a tick toward a wall from x = 40 on; the backdrop collision's event bounces it.
    Ball b(ballDefinition(64, 0, 2, 0), 30, 30, 0);
    b.info(b.ho->hoOi).oilLimitFlags = STOP_AT_BACKDROPS | BACKGROUND;
    // The object already exists with the limits set at its creation, so its own copy is changed
    // along with its type's.
    b.ho->hoLimitFlags = STOP_AT_BACKDROPS | BACKGROUND;
    rightWall(b);
    b.triggers.onEvent = [](CRun&, CObject* o, int32_t code) {
        // The event number is the signed upper half of the code.
        if ((code >> 16) == -13) o->rom->rmMovement->bounce();
    };
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (int t = 0; t < 3; t++) {
        b.ho->rom->move();
        // Advanced after each move so that a bounce in the next one counts as a new tick.
        b.run->rhLoopCount++;
        seen.emplace_back(b.ho->hoX, b.ho->roc->rcDir);
    }
    // Backed out to the last free column on the way back to where it was, then away.
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{38, 0}, {39, 16}, {31, 16}}));
    EXPECT_EQ(b.numbers(), std::vector<int32_t>{-13});
}
