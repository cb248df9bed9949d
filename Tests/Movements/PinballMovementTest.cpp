// The pinball movement: gravity, deceleration and time-based steps tick by tick, the bounce's search
// for a free direction (from the ball's own collision and from elsewhere), the object's direction kept
// among the 32, the setters and the numbered actions, which all set the gravity.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "CRunMvtpinball.h"
#include "Movements/ExtensionMovementFixture.h"
#include "ObjectWriterMvtExtensions.h"

using gvdwriter::PinballMovementData;
using gvdwriter::pinballBlock;

namespace pinballmovement_test {

using namespace movetest;

using Points = std::vector<std::pair<int, int>>;
constexpr int16_t STOP_AT_BACKDROPS = 0x10;
constexpr double DEG = 3.141592653589793 / 180;

struct PinballFrame : ExtensionFrame {
    explicit PinballFrame(const PinballMovementData& d, int x = 100, int y = 100)
        : ExtensionFrame(gvdwriter::mvtmodule::pinball, pinballBlock(d), x, y) {}
    CRunMvtpinball& m() { return *movement<CRunMvtpinball>(); }
    // The velocity's direction in degrees and its length.
    double angle() { return CRunMvtpinball::getAngle(m().m_xVector, m().m_yVector) / DEG; }
    double length() { return CRunMvtpinball::getVector(m().m_xVector, m().m_yVector); }
    // A 1 x 1 ball that stops at the background the case fills.
    void stopAtBackground() {
        info(ho->hoOi).oilLimitFlags = STOP_AT_BACKDROPS | BACKGROUND;
        ho->hoLimitFlags = STOP_AT_BACKDROPS | BACKGROUND;
        box(ho, 1, 1);
    }
    void wall(int x1, int y1, int x2, int y2) { frame->colMask->fillRectangle(x1, y1, x2, y2, 3); }
};
TEST(PinballMovement, GravityDecelerationAndTimeTickByTick) {
    struct Case {
        const char* what;
        PinballMovementData data;
        double coef;  // 0: steps by tick
        Points expected;
        int speed, dir;  // the object's, after the last tick
    } cases[] = {
        {"speed 30 to the right: 3 pixels a tick", {30, 0, 0, 1, 1}, 0, {{103, 100}, {106, 100}, {109, 100}}, 30, 0},
        {"speed 20 up", {20, 0, 0, 1 << 8, 1}, 0, {{100, 98}, {100, 96}}, 20, 8},
        {"gravity 100: one pixel a tick more each tick", {0, 0, 100, 1, 1}, 0, {{100, 101}, {100, 103}, {100, 106}}, 30, 24},
        {"deceleration 50: one unit of speed a tick", {30, 50, 0, 1, 1}, 0, {{102, 100}, {105, 100}, {108, 100}}, 27, 0},
        {"the speed never goes below 0", {1, 100, 0, 1, 1}, 0, {{100, 100}, {100, 100}}, 0, 0},
        {"above 100 the object's speed is 100", {200, 0, 0, 1, 1}, 0, {{120, 100}}, 100, 0},
        {"time-based: the gravity step is not scaled", {0, 0, 100, 1, 1}, 2, {{100, 102}, {100, 106}, {100, 112}}, 30, 24},
        {"time-based: the deceleration is", {30, 50, 0, 1, 1}, 2, {{105, 100}, {110, 100}}, 26, 0},
        {"created stopped", {30, 0, 100, 1, 0}, 0, {{100, 100}, {100, 100}}, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PinballFrame f(c.data);
        if (c.coef != 0) f.timeBased(c.coef);
        EXPECT_EQ(f.trail(static_cast<int>(c.expected.size())), c.expected);
        EXPECT_EQ(f.ho->roc->rcSpeed, c.speed);
        EXPECT_EQ(f.ho->rom->rmMovement->getSpeed(), c.speed);
        EXPECT_EQ(f.ho->roc->rcDir, c.dir);
        EXPECT_EQ(f.ho->roc->rcAnim, c.data.flags & 1);
    }
    // Gravity 10 adds a tenth of a pixel a tick to the downward velocity.
    PinballFrame f({0, 0, 10, 1, 1});
    f.trail(3);
    EXPECT_NEAR(f.m().m_yVector, 3.0, 1e-12);
    EXPECT_EQ(f.at(), (std::pair{100, 100}));
}

TEST(PinballMovement, BouncesToTheFirstFreeDirection) {
    // The offsets of the search are the 64 directions, in twice their number of degrees.
    const double fallAngle = 360 - std::atan(0.1) / DEG;  // a velocity of (1, 0.1)
    struct Case {
        const char* what;
        int dir;
        double gravity;
        std::vector<std::array<int, 4>> walls;
        int dirAfter;
        double angleAfter;
    } cases[] = {
        // Straight ahead blocked: the first free way is 56.25 degrees round, so twice that.
        {"a wall ahead", 0, 0, {{110, 0, 199, 199}}, 10, 112.5},
        {"nothing in the way", 28, 0, {}, 28, 315},
        {"nothing in the way, falling a little", 0, 1, {}, 31, fallAngle},
        // Free only to the left: 185.625 degrees round from a hair below the x axis; the turn by
        // twice that passes two whole circles.
        {"free only behind", 0, 1, {{87, 0, 199, 199}, {0, 0, 86, 98}}, 0, fallAngle + 371.25 - 720},
        {"blocked all round: sent back", 0, 0, {{0, 0, 199, 199}}, 0, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A tenth of a pixel a tick: the ball stays on its pixel, the way back is where it is.
        PinballFrame t({1, 0, 0, 1 << c.dir, 1}, 100, 100);
        t.stopAtBackground();
        for (auto [x1, y1, x2, y2] : c.walls) t.wall(x1, y1, x2, y2);
        t.action(0, c.gravity);
        t.tick();
        t.ho->rom->rmMovement->bounce();  // straight after its own collision pass
        EXPECT_EQ(t.ho->roc->rcDir, c.dirAfter);
        EXPECT_NEAR(t.angle(), c.angleAfter, 1e-9);
        EXPECT_NEAR(t.length(), c.gravity != 0 ? std::sqrt(1.01) : 1.0,
                    1e-12);
        EXPECT_EQ(t.at(), (std::pair{100, 100}));
    }
    // Asked from elsewhere (another object's pass came between): sent straight back.
    PinballFrame t({1, 0, 0, 1, 1}, 100, 100);
    t.stopAtBackground();
    t.wall(110, 0, 199, 199);
    t.tick();
    t.run->rh3CollisionCount = static_cast<int16_t>(t.run->rh3CollisionCount + 1);
    t.ho->rom->rmMovement->bounce();
    EXPECT_NEAR(t.angle(), 180, 1e-9);
    EXPECT_EQ(t.ho->roc->rcDir, 0);
}

TEST(PinballMovement, BouncesOffAWallThroughItsCollisionEvent) {
    PinballFrame t({30, 0, 0, 1, 1}, 30, 100);
    t.stopAtBackground();
    t.wall(40, 0, 199, 199);
    t.triggers.onEvent = [](CRun&, CObject* o, int32_t code) {
        if ((code >> 16) == -13) o->rom->rmMovement->bounce();
    };
    std::vector<std::array<int, 3>> seen;
    for (int i = 0; i < 5; i++) {
        t.tick();
        seen.push_back({t.ho->hoX, t.ho->hoY, t.ho->roc->rcDir});
    }
    // Into the wall at 42, back to the last free column, turned by twice the first free way (up).
    EXPECT_EQ(seen, (std::vector<std::array<int, 3>>{{33, 100, 0}, {36, 100, 0}, {39, 100, 0}, {39, 100, 16},
                                                       {36, 100, 16}}));
    EXPECT_EQ(t.numbers(), std::vector<int32_t>{-13});
}

TEST(PinballMovement, TheObjectsDirectionStaysAmongThe32) {
    // A velocity a hair below the x axis has the angle 2 pi: direction 0, not 32.
    PinballFrame f({100, 0, 0, 1, 1});
    f.action(1, 1e-9);
    f.tick();
    EXPECT_GT(f.m().m_yVector, 0.0);
    EXPECT_NEAR(f.angle(), 360.0, 1e-9);
    EXPECT_EQ(f.ho->roc->rcDir, 0);
    // Set directions beyond 31, and below 0, are taken modulo 32.
    struct Case {
        int set, dir;
        double angle;
    } cases[] = {{40, 8, 90}, {-8, 24, 270}, {16, 16, 180}, {32, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        PinballFrame g({50, 0, 0, 1, 1});
        g.ho->rom->rmMovement->setDir(c.set);
        EXPECT_EQ(g.ho->roc->rcDir, c.dir);
        EXPECT_NEAR(g.angle(), c.angle, 1e-9);
        EXPECT_NEAR(g.length(), 50.0, 1e-12);
    }
}

TEST(PinballMovement, SettersAndGetters) {
    PinballFrame f({20, 50, 30, 1 << 8, 1});
    CMove& m = *f.ho->rom->rmMovement;
    EXPECT_EQ(m.getDec(), 50);
    EXPECT_EQ(m.getGravity(), 30);
    // A new speed in the present direction (up).
    m.setSpeed(70);
    EXPECT_EQ(f.ho->roc->rcSpeed, 70);
    EXPECT_NEAR(f.angle(), 90, 1e-9);
    EXPECT_NEAR(f.length(), 70.0, 1e-12);
    m.reverse();
    EXPECT_NEAR(f.angle(), 270, 1e-9);
    // Placed from outside: the exact position follows.
    f.ho->rom->setXPosition(300);
    f.ho->rom->setYPosition(200);
    EXPECT_DOUBLE_EQ(f.m().m_X, 300.0);
    EXPECT_DOUBLE_EQ(f.m().m_Y, 200.0);
    m.setGravity(0);
    m.stop();
    EXPECT_EQ(f.trail(2), (Points{{300, 200}, {300, 200}}));
    EXPECT_EQ(f.ho->roc->rcAnim, 0);
    m.start();
    EXPECT_EQ(f.trail(1), (Points{{300, 206}}));  // 70, less one for the deceleration, downward
    // The wrapper's gravity is clamped to 0..250.
    m.setGravity(900);
    EXPECT_EQ(m.getGravity(), 250);
}

TEST(PinballMovement, EveryActionNumberSetsTheGravity) {
    struct Case {
        int number;
        double param, gravity;
        int truncated;
    } cases[] = {
        {0, 2.5, 2.5, 2},
        {3845, -1.25, -1.25, -1},
        {-7, 1e300, 2147483647.0, 2147483647},
        {12, -1e300, -2147483648.0, std::numeric_limits<int32_t>::min()},
        {99999, std::nan(""), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        PinballFrame f({0, 0, 40, 1, 1});
        EXPECT_DOUBLE_EQ(f.action(c.number, c.param), 0.0);
        EXPECT_DOUBLE_EQ(f.m().m_gravity, c.gravity);
        EXPECT_EQ(f.ho->rom->rmMovement->getGravity(), c.truncated);
        f.trail(2);
        EXPECT_NEAR(f.m().m_yVector, c.gravity / 5, 1e-9 * (std::fabs(c.gravity) + 1));
    }
}

TEST(PinballMovement, BlocksAndExtremeValues) {
    // The block's fields reach the movement; a short block reads zeros past its end.
    struct Case {
        size_t length;
        std::vector<int32_t> fields;
        bool stopped;
        int dir;
    } cases[] = {
        {21, {30, 50, 100, 1 << 8, 1}, false, 8}, {13, {30, 50, 100, 0, 0}, true, 0}, {2, {0, 0, 0, 0, 0}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ExtensionFrame f(gvdwriter::mvtmodule::pinball, pinballBlock({30, 50, 100, 1 << 8, 1}, c.length));
        auto* m = f.movement<CRunMvtpinball>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ((std::vector<int32_t>{m->m_dwInitialSpeed, m->m_dwDeceleration, m->m_dwGravity, m->m_dwInitialDir,
                                        m->m_dwFlags}),
                  c.fields);
        EXPECT_EQ((m->m_flags & CRunMvtpinball::STOPPED) != 0, c.stopped);
        EXPECT_EQ(f.ho->roc->rcDir, c.dir);
        EXPECT_DOUBLE_EQ(m->m_gravity, c.fields[2]);
    }
    // The module name in any case.
    for (const char16_t* name : {u"Pinball", u"PINBALL"}) {
        ExtensionFrame f(name, pinballBlock({}));
        EXPECT_NE(f.movement<CRunMvtpinball>(), nullptr);
    }
    // Any values give finite positions and a direction among the 32, through bounces too.
    const int32_t big = std::numeric_limits<int32_t>::max(), low = std::numeric_limits<int32_t>::min();
    for (const PinballMovementData& d : {PinballMovementData{big, low, big, -1, 1}, PinballMovementData{low, big, low, 0, -1}}) {
        PinballFrame f(d);
        f.timeBased(1e6);
        for (int i = 0; i < 30; i++) {
            f.tick();
            if (i % 3 == 0) f.ho->rom->rmMovement->bounce();
            if (i % 5 == 0) f.action(i, i % 2 != 0 ? 1e308 : -1e308);
            EXPECT_TRUE(std::isfinite(f.m().m_X) && std::isfinite(f.m().m_Y));
            EXPECT_TRUE(std::isfinite(f.m().m_xVector) && std::isfinite(f.m().m_yVector));
            EXPECT_GE(f.ho->roc->rcDir, 0);
            EXPECT_LT(f.ho->roc->rcDir, 32);
            EXPECT_LE(f.ho->roc->rcSpeed, 100);
        }
    }
}

}  // namespace pinballmovement_test
