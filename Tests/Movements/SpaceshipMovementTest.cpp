// The spaceship movement: turning by the joystick and by actions, the reactor's buttons, gravity and
// deceleration tick by tick (time-based steps included), stops, bounces, the numbered actions and the
// directions it stores.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CRunMvtspaceship.h"
#include "Movements/ExtensionMovementFixture.h"
#include "ObjectWriterMvtExtensions.h"

// Writer records are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace spaceshipmovement_test {

using namespace gvdwriter;
using namespace movetest;

constexpr uint8_t UP = 0x1, LEFT = 0x4, RIGHT = 0x8, FIRE1 = 0x10, FIRE2 = 0x20;
constexpr int32_t DIR(int d) { return int32_t{1} << d; }
constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();

// A ship at (300, 200) in a 640 x 480 frame.
struct ShipFrame : ExtensionFrame {
    explicit ShipFrame(const SpaceshipMovementData& d, int x = 300, int y = 200)
        : ExtensionFrame(mvtmodule::spaceship, spaceshipBlock(d), x, y) {}
    CRunMvtspaceship& m() { return *movement<CRunMvtspaceship>(); }
    std::pair<int, int> fly(uint8_t input = 0) {
        run->rhPlayer = input;
        tick();
        return at();
    }
};
TEST(SpaceshipMovement, TurnsOneStepEachTimeTheCounterPassesAHundred) {
    struct Case {
        const char* what;
        int rotation;
        double coef;  // 0: by ticks
        std::vector<uint8_t> inputs;
        std::vector<int> dirs;
    } cases[] = {
        {"50, left held", 50, 0, {LEFT, LEFT, LEFT, LEFT, LEFT, LEFT}, {0, 1, 1, 2, 2, 3}},
        {"100, left held", 100, 0, {LEFT, LEFT, LEFT}, {1, 2, 3}},
        {"100, right held", 100, 0, {RIGHT, RIGHT, RIGHT}, {31, 30, 29}},
        {"both ways", 100, 0, {LEFT | RIGHT, LEFT | RIGHT}, {0, 0}},
        // Any direction key counts toward the next step; only left and right turn.
        {"up first", 40, 0, {UP, UP, LEFT, LEFT, LEFT}, {0, 0, 1, 1, 2}},
        {"no key", 100, 0, {0, FIRE1, 0}, {0, 0, 0}},
        {"no rotation", 0, 0, {LEFT, LEFT, LEFT}, {0, 0, 0}},
        {"250 from the data", 250, 0, {LEFT, LEFT, LEFT}, {1, 2, 3}},  // still one step a tick
        {"time-based, twice", 50, 2.0, {LEFT, LEFT, LEFT}, {1, 2, 3}},
        {"time-based, half", 100, 0.5, {LEFT, LEFT, LEFT, LEFT}, {0, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipFrame f({.rotationSpeed = c.rotation});
        if (c.coef != 0) f.timeBased(c.coef);
        std::vector<int> dirs;
        for (uint8_t input : c.inputs) {
            f.fly(input);
            dirs.push_back(f.ho->roc->rcDir);
        }
        EXPECT_EQ(dirs, c.dirs);
    }
    // A turn asked by an action waits for the counter, then happens once.
    ShipFrame f({.rotationSpeed = 50});
    f.action(10);
    std::vector<int> dirs;
    for (int i = 0; i < 4; i++) dirs.push_back((f.fly(), f.ho->roc->rcDir));
    EXPECT_EQ(dirs, (std::vector<int>{0, 31, 31, 31}));
    f.action(11);
    f.fly();
    EXPECT_EQ(f.ho->roc->rcDir, 31);
    f.fly();
    EXPECT_EQ(f.ho->roc->rcDir, 0);
    // With no rotation speed it never comes.
    ShipFrame still({});
    still.action(10);
    for (int i = 0; i < 5; i++) still.fly();
    EXPECT_EQ(still.ho->roc->rcDir, 0);
    EXPECT_TRUE(still.m().m_autoRotateRight);
}

TEST(SpaceshipMovement, TheReactorFiresOnItsButton) {
    struct Case {
        int button;
        uint8_t input;
        bool fires;
    } cases[] = {
        {0, UP, true},     {0, FIRE1, false}, {1, FIRE1, true},  {1, UP, false},
        {2, FIRE2, true},  {2, FIRE1, false}, {7, UP, true},     {-1, FIRE2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button * 100 + c.input);
        ShipFrame f({.power = 100, .button = c.button});
        f.fly(c.input);
        EXPECT_NEAR(f.m().m_xVector, c.fires ? 100.0 / 150 : 0.0, 1e-12);
        EXPECT_NEAR(f.m().m_yVector, 0.0, 1e-12);
        EXPECT_EQ(f.ho->roc->rcAnim, c.fires ? 7 : 1);
    }
    // Along the ship's direction; an action fires it once on the next tick without the button.
    ShipFrame f({.power = 100, .initialDirs = DIR(8)});
    f.action(7);
    f.fly();
    EXPECT_NEAR(f.m().m_yVector, -100.0 / 150, 1e-12);
    EXPECT_NEAR(f.m().m_xVector, 0.0, 1e-12);
    f.fly();
    EXPECT_NEAR(f.m().m_yVector, -100.0 / 150, 1e-12);
    EXPECT_EQ(f.ho->roc->rcAnim, 1);
}

TEST(SpaceshipMovement, FliesTickByTick) {
    struct Case {
        const char* what;
        SpaceshipMovementData data;
        double coef;
        std::vector<std::pair<int, int>> track;
        int speed;  // after the last tick
    } cases[] = {
        {"right at 50", {.initialSpeed = 50}, 0, {{305, 200}, {310, 200}, {315, 200}}, 50},
        {"up at 50", {.initialSpeed = 50, .initialDirs = DIR(8)}, 0, {{300, 195}, {300, 190}}, 50},
        // A tenth of a pixel a tick less each tick.
        {"slowing", {.initialSpeed = 50, .deceleration = 25}, 0, {{304, 200}, {309, 200}, {314, 200}}, 49},
        {"time-based", {.initialSpeed = 50}, 2.0, {{310, 200}, {320, 200}}, 50},
        {"time-based, slowing", {.initialSpeed = 50, .deceleration = 25}, 2.0, {{309, 200}, {319, 200}}, 49},
        // Speeds above 100 fly as they are, the speed reported capped.
        {"fast", {.initialSpeed = 200}, 0, {{320, 200}, {340, 200}}, 100},
        // 0.4 tenths more each tick, downwards: 1.12 pixels after 7 ticks, 1.8 after 9.
        {"falling",
         {.gravity = 60, .gravityDirs = DIR(24)},
         0,
         {{300, 200}, {300, 200}, {300, 200}, {300, 200}, {300, 200}, {300, 200}, {300, 201}, {300, 201},
          {300, 201}},
         3},
        {"stopped by deceleration", {.initialSpeed = 1, .deceleration = 100}, 0, {{300, 200}, {300, 200}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipFrame f(c.data);
        if (c.coef != 0) f.timeBased(c.coef);
        std::vector<std::pair<int, int>> track;
        for (size_t i = 0; i < c.track.size(); i++) track.push_back(f.fly());
        EXPECT_EQ(track, c.track);
        EXPECT_EQ(f.ho->roc->rcSpeed, c.speed);
    }
    // Placed from outside, the ship keeps the fraction of its position.
    ShipFrame f({.initialSpeed = 4});
    EXPECT_EQ(f.fly(), (std::pair{300, 200}));
    f.ho->setX(50);
    f.ho->setY(70);
    EXPECT_EQ(f.at(), (std::pair{50, 70}));
    EXPECT_EQ(f.fly(), (std::pair{50, 70}));
    EXPECT_EQ(f.fly(), (std::pair{51, 70}));
}

TEST(SpaceshipMovement, StoppedItStaysButStillRunsItsCollisions) {
    ShipFrame f({.power = 100, .initialSpeed = 50});
    f.fly();
    f.ho->rom->rmMovement->stop();
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        int16_t before = f.run->rh3CollisionCount;
        f.run->rhPlayer = UP | LEFT;
        EXPECT_TRUE(f.m().move());
        EXPECT_EQ(f.at(), (std::pair{305, 200}));
        EXPECT_EQ(f.run->rh3CollisionCount, static_cast<int16_t>(before + 1));
        EXPECT_EQ(f.wrapper()->rmCollisionCount, f.run->rh3CollisionCount);
        EXPECT_EQ(f.ho->roc->rcAnim, 1);
        EXPECT_EQ(f.ho->roc->rcDir, 0);
    }
    f.ho->rom->rmMovement->start();
    EXPECT_EQ(f.fly(), (std::pair{310, 200}));
}

TEST(SpaceshipMovement, BouncesBackOutOfAWall) {
    // 6.4 pixels a tick toward a backdrop from x = 40 on; its collision event bounces the ship.
    ShipFrame f({.initialSpeed = 64}, 20, 30);
    MovementFrame::box(f.ho, 1, 1);
    f.info(f.ho->hoOi).oilLimitFlags = 0x10 | BACKGROUND;
    f.ho->hoLimitFlags = 0x10 | BACKGROUND;
    f.frame->colMask->fillRectangle(40, 0, 639, 479, 3);
    f.triggers.onEvent = [](CRun&, CObject* o, int32_t code) {
        if ((code >> 16) == -13) o->rom->rmMovement->bounce();
    };
    std::vector<int> xs;
    for (int i = 0; i < 6; i++) xs.push_back(f.fly().first);
    // Backed out to the last free column on the way back to where it was, then away.
    EXPECT_EQ(xs, (std::vector<int>{26, 32, 39, 39, 32, 26}));
    EXPECT_EQ(f.numbers(), std::vector<int32_t>{-13});
    // A bounce asked outside its collisions turns it round where it is.
    f.ho->rom->rmMovement->bounce();
    EXPECT_EQ(f.at(), (std::pair{26, 30}));
    EXPECT_EQ(f.fly().first, 32);
    f.ho->rom->rmMovement->reverse();
    EXPECT_EQ(f.fly().first, 26);
}

TEST(SpaceshipMovement, ActionsSetAndReadBack) {
    ShipFrame f({.power = 30, .rotationSpeed = 40, .deceleration = 20, .gravity = 10, .gravityDirs = DIR(24),
                 .player = 2});
    EXPECT_EQ(f.ho->roc->rcPlayer, 2);
    expectSetAndRead(f, {
        {0, 50.9, 16, 50}, {0, -5, 16, 10}, {0, 500, 16, 100},  // a negative power gives 10
        {3, 40, 14, 40},   {3, -1, 14, 0},  {3, 101, 14, 100},
        {4, 70, 15, 70},   {4, 300, 15, 100}, {4, -3, 15, 0},
        {5, 30, 12, 30},   {5, 200, 12, 100}, {5, -7, 12, 0},
        {6, 12, 13, 12},   {6, 40, 13, 40},
    });
    // The getters the movement actions' expressions read, and the setters the wrapper clamps first.
    CMove& m = *f.ho->rom->rmMovement;
    f.action(0, 64);
    f.action(3, 33);
    f.action(5, 44);
    EXPECT_EQ(m.getAcc(), 64);
    EXPECT_EQ(m.getDec(), 33);
    EXPECT_EQ(m.getGravity(), 44);
    m.setDec(300), m.setRotSpeed(-9), m.setGravity(120);
    EXPECT_DOUBLE_EQ(f.action(14), 100);
    EXPECT_DOUBLE_EQ(f.action(15), 0);
    EXPECT_DOUBLE_EQ(f.action(12), 100);
    EXPECT_DOUBLE_EQ(f.action(8, 3), 0);
    EXPECT_DOUBLE_EQ(f.action(17, 3), 0);
    // Speed: clamped, along the ship's direction.
    f.action(1, 150);
    EXPECT_EQ(m.getSpeed(), 100);
    EXPECT_NEAR(f.m().m_xVector, 100, 1e-12);
    f.action(1, -4);
    EXPECT_EQ(m.getSpeed(), 0);
    // After a new gravity direction, a new gravity keeps it.
    f.action(6, 8);
    f.action(5, 50);
    EXPECT_NEAR(f.m().m_xGravity, 0, 1e-9);
    EXPECT_NEAR(f.m().m_yGravity, -50, 1e-9);
    EXPECT_DOUBLE_EQ(f.action(13), 8);
}

TEST(SpaceshipMovement, DirectionsAreStoredWithinTheThirtyTwo) {
    struct Case {
        double dir;
        int stored;
    } cases[] = {
        {5, 5}, {33, 1}, {-1, 31}, {64, 0}, {1000, 8}, {kMin, 0}, {kMax, 31}, {1e300, 31}, {NAN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        // By the action and by the movement's direction setter; the velocity keeps its length.
        ShipFrame byAction({.initialSpeed = 50});
        byAction.action(2, c.dir);
        EXPECT_EQ(byAction.ho->roc->rcDir, c.stored);
        ShipFrame bySetter({.initialSpeed = 50});
        bySetter.ho->rom->rmMovement->setDir(truncToInt(c.dir));
        EXPECT_EQ(bySetter.ho->roc->rcDir, c.stored);
        const double a = c.stored * mvtext::PI / 16;
        EXPECT_NEAR(byAction.m().m_xVector, 50 * std::cos(a), 1e-9);
        EXPECT_NEAR(byAction.m().m_yVector, -50 * std::sin(a), 1e-9);
    }
    ShipFrame f({.initialSpeed = 50});
    f.action(2, 8);
    EXPECT_EQ(f.fly(), (std::pair{300, 195}));
}

TEST(SpaceshipMovement, ExtremeDataStaysFinite) {
    struct Case {
        const char* what;
        SpaceshipMovementData data;
    } cases[] = {
        {"largest", {kMax, kMax, kMax, -1, kMax, kMax, -1, kMax, 0, kMax}},
        {"smallest", {kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin}},
        {"mixed", {kMax, kMin, kMax, 0, kMin, kMax, 0x55555555, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipFrame f(c.data);
        for (int i = 0; i < 200; i++) {
            f.fly(static_cast<uint8_t>(UP | FIRE1 | (i % 2 != 0 ? LEFT : RIGHT)));
            if (i % 50 == 0) f.action(10), f.action(7), f.action(6, 1e12);
        }
        EXPECT_TRUE(std::isfinite(f.m().m_X));
        EXPECT_TRUE(std::isfinite(f.m().m_Y));
        EXPECT_TRUE(std::isfinite(f.m().m_xVector));
        EXPECT_GE(f.ho->roc->rcDir, 0);
        EXPECT_LT(f.ho->roc->rcDir, 32);
        EXPECT_LE(f.ho->roc->rcSpeed, 100);
    }
}

TEST(SpaceshipMovement, TheBlockWritersFieldsReachTheMovement) {
    const SpaceshipMovementData d{.power = 11, .rotationSpeed = 22, .initialSpeed = 33, .initialDirs = DIR(8),
                                  .deceleration = 44, .gravity = 55, .gravityDirs = DIR(16), .player = 3,
                                  .button = 2, .flags = 77};
    struct Case {
        size_t length;
        std::vector<int32_t> fields;
    } cases[] = {
        {41, {11, 22, 33, DIR(8), 44, 55, DIR(16), 3, 2, 77}},
        {9, {11, 22, 0, 0, 0, 0, 0, 0, 0, 0}},  // a short block reads zeros past its end
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ExtensionFrame f(mvtmodule::spaceship, spaceshipBlock(d, c.length));
        auto* m = f.movement<CRunMvtspaceship>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ((std::vector<int32_t>{m->m_dwPower, m->m_dwRotationSpeed, m->m_dwInitialSpeed, m->m_dwInitialDir,
                                        m->m_dwDeceleration, m->m_dwGravity, m->m_dwGravityDir, m->m_dwPlayer,
                                        m->m_dwButton, m->m_dwFlags}),
                  c.fields);
        EXPECT_EQ(f.ho->roc->rcDir, c.fields[3] != 0 ? 8 : 0);
        EXPECT_EQ(m->m_gravityAngle, c.fields[6] != 0 ? 16 : 0);
        EXPECT_EQ(f.ho->roc->rcSpeed, c.fields[2]);
    }
    // The module name in any case.
    for (const char16_t* name : {u"SPACESHIP", u"SpaceShip"}) {
        ExtensionFrame f(name, {});
        EXPECT_NE(f.movement<CRunMvtspaceship>(), nullptr);
    }
}

}  // namespace spaceshipmovement_test
