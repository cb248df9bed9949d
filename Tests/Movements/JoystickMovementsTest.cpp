// The movements steered by the player's joystick: eight directions and the race car.
#include <gtest/gtest.h>

#include "CMoveGeneric.h"
#include "CMoveRace.h"
#include "CObject.h"
#include "Movements/MovementFixture.h"

using namespace movetest;

namespace {

constexpr uint8_t UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8;
constexpr uint32_t ALL_DIRECTIONS = 0xFFFFFFFFu;

// One object of the given movement at (100, 100), with no limits.
template <typename Move, typename Def>
struct Steered : MovementFrame {
    CObject* ho = nullptr;
    explicit Steered(std::unique_ptr<Def> def) {
        int16_t type = objectType(only(std::move(def)));
        start();
        limits(type, 0);
        ho = create(type, 100, 100);
        box(ho, 4, 4);
        run->rhLoopCount = 1;
    }
    Move& move() { return *dynamic_cast<Move*>(ho->rom->rmMovement.get()); }
    void tick(uint8_t input) {
        run->rhPlayer = input;
        ho->rom->move();
        run->rhLoopCount++;
    }
};

using Generic = Steered<CMoveGeneric, CMoveDefGeneric>;
using Race = Steered<CMoveRace, CMoveDefRace>;

}  // namespace

TEST(EightDirectionMovement, TheJoystickThroughTheMask) {
    // Acceleration 100 (25600 a tick) against a top speed of 50; deceleration 10 (48 a tick) from
    // a speed of 20.
    constexpr uint32_t AXES = (1u << 0) | (1u << 8) | (1u << 16) | (1u << 24);
    struct Case {
        uint8_t input;
        uint32_t mask;
        int dir, speed;
        int32_t x, y;
    } cases[] = {
        {UP | RIGHT, ALL_DIRECTIONS, 4, 50, 104, 95},  // 6.25 px along direction 4
        {UP | RIGHT, AXES, 0, 19, 102, 100},           // not allowed: slows down on its way
        {UP | DOWN, ALL_DIRECTIONS, 0, 19, 102, 100},  // opposite keys are no input
        {UP | DOWN | LEFT, ALL_DIRECTIONS, 16, 50, 93, 100},
        {0, ALL_DIRECTIONS, 0, 19, 102, 100},
        {DOWN, AXES, 24, 50, 100, 106},
        {RIGHT, 0, 0, 19, 102, 100},  // an empty mask allows nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << int{c.input});
        Generic f(genericDefinition(50, 100, 10, c.mask));
        f.move().MG_Speed = 20 * 256;
        f.tick(c.input);
        EXPECT_EQ(f.ho->roc->rcDir, c.dir);
        EXPECT_EQ(f.ho->roc->rcSpeed, c.speed);
        EXPECT_EQ(f.ho->hoX, c.x);
        EXPECT_EQ(f.ho->hoY, c.y);
        EXPECT_LE(f.move().MG_Speed, 50 * 256);
    }
}

TEST(EightDirectionMovement, BouncesDriveItBackUntilTheSpeedRunsOutAndTheTwelfthStopsIt) {
    Generic f(genericDefinition(40, 100, 20, ALL_DIRECTIONS));  // deceleration 144 a tick
    f.tick(RIGHT);
    ASSERT_EQ(f.ho->roc->rcSpeed, 40);
    // Two bounces in one tick count once; each sets the bounce and motion flags.
    f.move().bounce();
    f.move().bounce();
    EXPECT_EQ(f.move().MG_Bounce, 1);
    EXPECT_EQ(f.ho->rom->rmBouncing, 1);
    EXPECT_TRUE(f.ho->rom->rmMoveFlag);
    // Driven back: the joystick is ignored, the object goes left and slows down.
    int32_t x = f.ho->hoX;
    f.tick(RIGHT);
    EXPECT_EQ(f.move().MG_Speed, 40 * 256 - 144);
    EXPECT_EQ(f.ho->roc->rcSpeed, (40 * 256 - 144) >> 8);
    EXPECT_EQ(f.ho->roc->rcDir, 0);
    EXPECT_LT(f.ho->hoX, x);
    EXPECT_EQ(f.ho->rom->rmBouncing, 1);  // kept while driven back
    // Eleven more bounces in eleven ticks: the twelfth counted stops it.
    for (int n = 2; n <= 12; n++) {
        f.move().bounce();
        if (n < 12) {
            EXPECT_EQ(f.move().MG_Bounce, n);
            f.tick(0);
        }
    }
    EXPECT_EQ(f.move().MG_Bounce, 0);
    EXPECT_EQ(f.move().MG_Speed, 0);
    EXPECT_EQ(f.ho->roc->rcSpeed, 0);

    // A bounce that is left to run out returns the object to steering.
    Generic g(genericDefinition(8, 100, 100, ALL_DIRECTIONS));  // deceleration 25600
    g.tick(RIGHT);
    g.move().bounce();
    g.tick(0);
    EXPECT_EQ(g.move().MG_Bounce, 0);
    EXPECT_EQ(g.ho->roc->rcSpeed, 0);
    g.tick(LEFT);
    EXPECT_EQ(g.ho->roc->rcDir, 16);
    EXPECT_EQ(g.ho->roc->rcSpeed, 8);
}

TEST(EightDirectionMovement, Setters) {
    Generic f(genericDefinition(50, 100, 10, ALL_DIRECTIONS));
    f.tick(RIGHT);
    f.move().setMaxSpeed(30);
    EXPECT_EQ(f.ho->roc->rcSpeed, 30);
    EXPECT_EQ(f.move().MG_Speed, 30 * 256);
    f.move().setSpeed(200);  // no more than the top speed
    EXPECT_EQ(f.ho->roc->rcSpeed, 30);
    f.ho->roc->rcChanged = 0;
    f.ho->rom->rmMoveFlag = false;
    f.move().setXPosition(f.ho->hoX);
    EXPECT_EQ(f.ho->roc->rcChanged, 0);
    EXPECT_FALSE(f.ho->rom->rmMoveFlag);
    f.move().setXPosition(f.ho->hoX + 1);
    EXPECT_EQ(f.ho->roc->rcChanged, 1);
    EXPECT_EQ(f.ho->roc->rcCheckCollides, 1);
    EXPECT_TRUE(f.ho->rom->rmMoveFlag);
}

TEST(RaceCarMovement, TheTurningCounter) {
    struct Case {
        int rot;
        uint8_t input;
        int angles;
        std::vector<int> headings;  // MR_RotPos after each tick
        std::vector<int> counters;
        int dirAtEnd;
    } cases[] = {
        {50, LEFT, 3, {0, 0, 1, 1, 2}, {50, 100, 50, 100, 50}, 2},
        {250, LEFT, 3, {2, 4, 7}, {50, 100, 50}, 7},
        {250, RIGHT, 3, {30, 28, 25}, {50, 100, 50}, 25},
        {250, LEFT, 1, {2, 4, 7}, {50, 100, 50}, 4},  // 8 directions: heading 7 shows 4
        {250, LEFT | RIGHT, 3, {2, 4, 7}, {50, 100, 50}, 7},  // left wins
        {50, UP, 3, {0, 0}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rot << " input " << int{c.input});
        Race f(raceDefinition(50, 10, 10, c.rot, c.angles, 0));
        for (size_t t = 0; t < c.headings.size(); t++) {
            f.tick(c.input);
            EXPECT_EQ(f.move().MR_RotPos, c.headings[t]) << t;
            EXPECT_EQ(f.move().MR_RotCpt, c.counters[t]) << t;
        }
        EXPECT_EQ(f.ho->roc->rcDir, c.dirAtEnd);
    }
    Race f(raceDefinition(50, 10, 10, 50, 1, 0));
    f.move().setDir(5);
    EXPECT_EQ(f.move().MR_RotPos, 5);
    EXPECT_EQ(f.ho->roc->rcDir, 4);
}

TEST(RaceCarMovement, PedalsAndReverse) {
    // Acceleration 50 (768 a tick), deceleration 20 (144), top speed 10.
    Race f(raceDefinition(10, 50, 20, 0, 3, 1));
    // Down held at standstill flips into reverse on a fresh press only.
    f.move().MR_OldJoy = DOWN;
    f.tick(DOWN);
    EXPECT_EQ(f.ho->rom->rmReverse, 0);
    EXPECT_EQ(f.move().MR_Speed, 0);
    f.tick(0);
    f.tick(DOWN);
    EXPECT_EQ(f.ho->rom->rmReverse, 1);
    EXPECT_EQ(f.move().MR_Speed, 768);
    EXPECT_EQ(f.ho->roc->rcSpeed, 3);
    int32_t x = f.ho->hoX;
    f.tick(DOWN);  // down now accelerates backwards
    EXPECT_EQ(f.move().MR_Speed, 1536);
    EXPECT_LT(f.ho->hoX, x);
    for (int i = 0; i < 5; i++) f.tick(DOWN);
    EXPECT_EQ(f.move().MR_Speed, 10 * 256);  // capped at the top speed
    // No key: the speed stays.
    for (int i = 0; i < 20; i++) f.tick(0);
    EXPECT_EQ(f.move().MR_Speed, 10 * 256);
    // Up brakes in reverse.
    f.tick(UP);
    EXPECT_EQ(f.move().MR_Speed, 10 * 256 - 144);
    EXPECT_EQ(f.ho->rom->rmReverse, 1);

    // A bounce while reversing leaves reverse, and the car goes on being driven along its heading
    // + 16: the way it was going.
    x = f.ho->hoX;
    f.move().bounce();
    EXPECT_EQ(f.move().MR_Bounce, 2);
    EXPECT_EQ(f.ho->rom->rmReverse, 0);
    EXPECT_EQ(f.ho->rom->rmBouncing, 1);
    f.tick(UP);
    EXPECT_EQ(f.move().MR_Speed, 10 * 256 - 2 * 144);
    EXPECT_LT(f.ho->hoX, x);
    // Until the speed is gone.
    for (int i = 0; i < 20; i++) f.tick(0);
    EXPECT_EQ(f.move().MR_Bounce, 0);
    EXPECT_EQ(f.move().MR_Speed, 0);

    // Without reverse allowed, down at standstill does nothing.
    Race g(raceDefinition(10, 50, 20, 0, 3, 0));
    g.tick(DOWN);
    EXPECT_EQ(g.ho->rom->rmReverse, 0);
    EXPECT_EQ(g.move().MR_Speed, 0);
    g.move().setSpeed(200);
    EXPECT_EQ(g.move().MR_Speed, 10 * 256);
    g.move().setMaxSpeed(4);
    EXPECT_EQ(g.move().MR_Speed, 4 * 256);
}

TEST(EightDirectionMovement, AWallsCollisionEventDrivesItBack) {
    // A 1 x 1 object steered right at 5 pixels a tick toward an obstacle from x = 120 on.
    Generic f(genericDefinition(40, 100, 20, ALL_DIRECTIONS));
    f.info(f.ho->hoOi).oilLimitFlags = 0x10 | BACKGROUND;
    f.ho->hoLimitFlags = 0x10 | BACKGROUND;
    MovementFrame::box(f.ho, 1, 1);
    f.frame->colMask->fillRectangle(120, 0, 639, 479, 3);
    f.triggers.onEvent = [](CRun&, CObject* o, int32_t code) {
        if ((code >> 16) == -13) o->rom->rmMovement->bounce();
    };
    int32_t furthest = 0;
    int bounced = 0;
    for (int t = 0; t < 30; t++) {
        f.tick(RIGHT);
        if (t == 3) { EXPECT_EQ(f.ho->hoX, 111); }
        furthest = std::max<int32_t>(furthest, f.ho->hoX);
        EXPECT_LT(f.ho->hoX, 120) << t;  // never left inside the wall
        bounced = std::max(bounced, f.move().MG_Bounce);
    }
    // 115 at the end of the third tick; the fourth meets the wall, backs out to 116 and, driven
    // back in the same tick, ends at 111.
    EXPECT_EQ(furthest, 115);
    EXPECT_GE(bounced, 1);
    EXPECT_FALSE(f.triggers.raised.empty());
    for (const RaisedEvent& e : f.triggers.raised) EXPECT_EQ(e.number, -13);
}

TEST(RaceCarMovement, AWedgedCarBouncesOnceATick) {
    // A 1 x 1 car at full speed between two walls 8 pixels apart, with no deceleration to end its
    // drive back: each tick counts one bounce, and a second collision in the tick only backs it out.
    Race f(raceDefinition(250, 100, 0, 0, 3, 0));
    f.info(f.ho->hoOi).oilLimitFlags = 0x10 | BACKGROUND;
    f.ho->hoLimitFlags = 0x10 | BACKGROUND;
    MovementFrame::box(f.ho, 1, 1);
    f.frame->colMask->fillRectangle(104, 0, 639, 479, 3);
    f.frame->colMask->fillRectangle(0, 0, 96, 479, 3);
    f.triggers.onEvent = [](CRun&, CObject* o, int32_t code) {
        if ((code >> 16) == -13) o->rom->rmMovement->bounce();
    };
    for (int t = 0; t < 20; t++) {
        SCOPED_TRACE(t);
        f.triggers.raised.clear();
        f.tick(UP);
        // The move that meets a wall and the drive back, each of at most four sub-steps.
        EXPECT_LE(f.triggers.raised.size(), 8u);
        EXPECT_GT(f.ho->hoX, 96);
        EXPECT_LT(f.ho->hoX, 104);
    }
    EXPECT_NE(f.move().MR_Bounce, 0);
    // The speed of the first tick (acceleration 100), less two for each drive back: at most two
    // a tick.
    EXPECT_GE(f.move().MR_Speed, 100 * 256 - 20 * 2 * 2);
}
