// The platform movement in a frame of obstacles, platforms and ladders: walking, falling, steps,
// ledges, jumps through platforms, ladders and riding on other objects.
#include <gtest/gtest.h>

#include "CMovePlatform.h"
#include "CObject.h"
#include "Movements/MovementFixture.h"

namespace platformmovement_test {

using namespace movetest;

// Bits that tick() writes to rhPlayer; they combine, as in UP | RIGHT for a jump.
constexpr uint8_t UP = 1, LEFT = 4, RIGHT = 8;
constexpr int16_t STOP_AT_BACKDROPS = 0x10;
// Collision mask planes for fill(): an obstacle sets both bits, a platform only the second, which
// lets the character rise through it and still land on it.
constexpr int OBSTACLE = 3, PLATFORM = 2;

// A 10 x 30 character whose hot spot is the middle of its bottom edge, at (100, 200) on the ground
// (an obstacle from y = 200 down); its backdrop collisions stop it, as a game's events would.
struct Platformer : MovementFrame {
    CObject* ho = nullptr;
    int16_t type = 0, lift = 0;
    // Both types and their movements must exist before start(). Tests that need a gap or a drop
    // pass `ground` false, since the default ground spans the frame's whole width.
    explicit Platformer(std::unique_ptr<CMoveDefPlatform> def, bool ground = true) {
        type = objectType(only(std::move(def)));
        lift = objectType(only(plainDefinition(0)));
        start();
        limits(type, static_cast<int16_t>(BACKGROUND | STOP_AT_BACKDROPS | COLLIDES), {lift}, {lift});
        limits(lift, COLLIDES);
        if (ground) fill(0, 200, 639, 479, OBSTACLE);
        // With the hot spot at (5, 30) the image covers x - 5 to x + 4 and ends one row above hoY,
        // so at y 200 it rests on ground whose first row is 200.
        ho = create(type, 100, 200, 0, solid(10, 30, 0xFF0000FFu, 5, 30));
        // The event number is in the upper 16 bits of the code; -13 is the backdrop collision that
        // backdropEvents() counts.
        triggers.onEvent = [](CRun&, CObject* o, int32_t code) {
            if ((code >> 16) == -13) o->rom->rmMovement->stop();
        };
        run->rhLoopCount = 1;
    }
    CMovePlatform& move() { return *dynamic_cast<CMovePlatform*>(ho->rom->rmMovement.get()); }
    void fill(int x1, int y1, int x2, int y2, int planes) { frame->colMask->fillRectangle(x1, y1, x2, y2, planes); }
    // The input is written again before each move, so it counts as held for all `n` ticks. Only
    // the character moves; a lift stays where the test puts it.
    void tick(uint8_t input, int n = 1) {
        for (int i = 0; i < n; i++) {
            run->rhPlayer = input;
            ho->rom->move();
            run->rhLoopCount++;
        }
    }
    size_t backdropEvents() const {
        size_t n = 0;
        for (const RaisedEvent& e : triggers.raised) n += e.number == -13 ? 1 : 0;
        return n;
    }
};

TEST(PlatformMovement, WalkingTurningAndTheFootHeight) {
    Platformer f(platformDefinition(8, 100, 0, 0, 20, 10));
    // The comma runs calcMBFoot() first and compares only the field; the outer parentheses keep
    // both in one macro argument.
    EXPECT_EQ((f.move().calcMBFoot(), f.move().MP_HTFOOT), 11);
    for (int t = 1; t <= 5; t++) {
        f.tick(RIGHT);
        // Speeds are held in 256ths: 8 * 256 = 2048, which moves the object one pixel a tick.
        EXPECT_EQ(f.move().MP_XSpeed, 2048);
        EXPECT_EQ(f.ho->hoX, 100 + t);
        EXPECT_EQ(f.ho->hoY, 200);
        EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_WALK);
    }
    f.tick(LEFT);  // round at once, with the speed less the deceleration (2)
    EXPECT_EQ(f.move().MP_XSpeed, -2046);
    EXPECT_EQ(f.ho->roc->rcDir, 16);
    // 2046 / 256 is 7.99, cut to 7.
    EXPECT_EQ(f.ho->roc->rcSpeed, 7);
    // Only a rightward speed is lowered by a new top speed.
    f.move().setMaxSpeed(4);
    EXPECT_EQ(f.move().MP_XSpeed, -2046);
    f.move().MP_XSpeed = 2048;
    f.move().setMaxSpeed(4);
    // The new limit is 4 * 256 = 1024.
    EXPECT_EQ(f.move().MP_XSpeed, 1024);
}

TEST(PlatformMovement, GravityAndLanding) {
    Platformer f(platformDefinition(8, 100, 0, 0, 20, 10), false);
    f.fill(0, 400, 639, 479, OBSTACLE);
    // The first tick without support only changes the state; the speed grows from the next one on,
    // by 640 a tick for gravity 20.
    f.tick(0);
    EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_FALL);
    std::vector<int32_t> speeds;
    for (int t = 0; t < 4; t++) {
        f.tick(0);
        speeds.push_back(f.move().MP_YSpeed);
    }
    EXPECT_EQ(speeds, (std::vector<int32_t>{640, 1280, 1920, 2560}));
    // At 2048 units a pixel the 200 pixels down take about 36 ticks, so 60 leave time to land.
    f.tick(0, 60);
    EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_WALK);
    EXPECT_EQ(f.ho->hoY, 400);
    EXPECT_EQ(f.move().MP_YSpeed, 0);

    // A long fall is capped at 64000 (250, 31.25 pixels a tick).
    Platformer deep(platformDefinition(8, 100, 0, 0, 250, 10), false);
    deep.tick(0, 20);
    EXPECT_EQ(deep.move().MP_YSpeed, 64000);
    EXPECT_EQ(deep.ho->roc->rcSpeed, 250);
}

TEST(PlatformMovement, StepsUpToTheFootHeightAreClimbed) {
    struct Case {
        int height;
        // The foot height is 11, so 11 is still climbed and 12 is a wall. There the character
        // stops at 115, its right column 119 touching the step at 120.
        int32_t x, y;
    } cases[] = {{5, 130, 195}, {11, 130, 189}, {12, 115, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Platformer f(platformDefinition(8, 100, 100, 0, 20, 10));
        f.fill(120, 200 - c.height, 639, 199, OBSTACLE);
        f.tick(RIGHT, 30);
        EXPECT_EQ(f.ho->hoX, c.x);
        EXPECT_EQ(f.ho->hoY, c.y);
        EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_WALK);
    }
}

TEST(PlatformMovement, WalkingOffALedge) {
    struct Case {
        int drop;
        int state;  // just past the edge
        // A drop of up to 9 is walked down within the tick. From 10 on the character starts to
        // fall, and y is still 200 because that tick only changes the state.
        int32_t y;  // then
    } cases[] = {{5, CMovePlatform::MPTYPE_WALK, 205}, {9, CMovePlatform::MPTYPE_WALK, 209},
                 {10, CMovePlatform::MPTYPE_FALL, 200}, {20, CMovePlatform::MPTYPE_FALL, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        Platformer f(platformDefinition(8, 100, 100, 0, 20, 10), false);
        f.fill(0, 200, 149, 479, OBSTACLE);
        f.fill(150, 200 + c.drop, 639, 479, OBSTACLE);
        f.tick(RIGHT, 55);  // at 155 the character is wholly past the edge
        ASSERT_EQ(f.ho->hoX, 155);
        EXPECT_EQ(f.move().MP_Type, c.state);
        EXPECT_EQ(f.ho->hoY, c.y);
        f.tick(0, 20);
        EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_WALK);
        EXPECT_EQ(f.ho->hoY, 200 + c.drop);
    }
}

TEST(PlatformMovement, JumpingUpThroughAPlatformAndLandingOnIt) {
    Platformer f(platformDefinition(8, 100, 100, 1, 20, 60));
    f.fill(0, 150, 639, 155, PLATFORM);
    f.tick(UP);  // up alone does not jump
    EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_WALK);
    f.tick(UP | RIGHT);
    EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_JUMP);
    EXPECT_EQ(f.move().MP_YSpeed, -60 * 256);
    int32_t highest = f.ho->hoY;
    // Ends at the top of the jump, so the event count below covers the rise alone. Gravity takes
    // 640 a tick from 15360, which is about 24 ticks and 90 pixels; 60 is only a bound.
    for (int t = 0; t < 60 && f.move().MP_YSpeed < 0; t++) {
        f.tick(0);
        highest = std::min<int32_t>(highest, f.ho->hoY);
    }
    EXPECT_LT(highest, 150);  // its feet rose above the platform
    EXPECT_EQ(f.backdropEvents(), 0u);
    f.tick(0, 40);
    EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_WALK);
    EXPECT_EQ(f.ho->hoY, 150);
    EXPECT_GT(f.backdropEvents(), 0u);
}

TEST(PlatformMovement, Ladders) {
    Platformer f(platformDefinition(8, 100, 100, 1, 5, 10));
    f.run->y_Ladder_Add(0, 90, 100, 110, 200);
    f.tick(UP);  // up grabs the ladder 4 pixels above the foot
    EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_CLIMB);
    EXPECT_EQ(f.ho->roc->rcDir, 8);
    // The tick that grabs the ladder already climbs one pixel, so ten more lead to 189.
    EXPECT_EQ(f.ho->hoY, 199);
    f.tick(UP, 10);
    EXPECT_EQ(f.ho->hoY, 189);
    EXPECT_EQ(f.ho->hoX, 100);
    f.tick(0);
    EXPECT_EQ(f.ho->hoY, 189);  // no key: the climb stops
    f.tick(RIGHT);  // left or right ends it
    EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_WALK);
}

TEST(PlatformMovement, RidingWhatItStandsOn) {
    struct Case {
        bool ownType;
        int32_t x;
    } cases[] = {{false, 109}, {true, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownType);
        Platformer f(platformDefinition(8, 100, 100, 0, 20, 10), false);
        // The hot spot in the middle of the top edge puts the lift's first row at y 200, right
        // under the character's feet.
        CObject* lift = f.create(c.ownType ? f.type : f.lift, 100, 200, 0, f.solid(40, 5, 0xFF00FF00u, 20, 0));
        if (c.ownType) f.limits(f.type, static_cast<int16_t>(BACKGROUND | STOP_AT_BACKDROPS | COLLIDES), {f.type}, {f.type});
        // Lets the movement note what it stands on before that object first shifts.
        f.tick(0);
        for (int t = 0; t < 3; t++) {
            lift->hoX += 3;
            f.tick(0);
        }
        if (!c.ownType) { EXPECT_EQ(f.move().MP_Type, CMovePlatform::MPTYPE_WALK); }
        EXPECT_EQ(f.ho->hoX, c.x);
    }
}

TEST(PlatformMovement, AnObjectMadeInTheSlotOfTheOneItStoodOnIsNotTakenForIt) {
    Platformer f(platformDefinition(8, 100, 100, 0, 20, 10), false);
    CObject* lift = f.create(f.lift, 100, 200, 0, f.solid(40, 5, 0xFF00FF00u, 20, 0));
    // Image and number are read now, because `lift` must not be used once the object is killed.
    int16_t image = lift->roc->rcImage;
    int16_t number = lift->hoNumber;
    f.tick(0);
    ASSERT_NE(f.move().MP_ObjectUnder, 0);
    f.run->f_KillObject(number, false);
    CObject* other = f.create(f.lift, 103, 200, 0, image);
    // Without the same number the slot was not reused and the test would show nothing.
    ASSERT_EQ(other->hoNumber, number);
    f.tick(0);
    EXPECT_EQ(f.ho->hoX, 100);  // not carried by the 3 pixels between the two
    // The number alone cannot tell the two objects apart; the fixed value can. This tick takes the
    // new object as the one underneath, so its next shift of 2 carries the character to 102.
    EXPECT_EQ(f.move().MP_ObjectUnder, other->fixedValue());
    other->hoX += 2;
    f.tick(0);
    EXPECT_EQ(f.ho->hoX, 102);
}

}  // namespace platformmovement_test
