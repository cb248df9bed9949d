// The circular (and spiral), regular-polygon and ellipse movements: positions tick by tick, end
// modes, time-based steps, numbered actions, moved paths and degenerate or extreme data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CRunMvtquandrel_circular.h"
#include "CRunMvtquandrel_regpolygon.h"
#include "CRunMvtquandrel_simple_ellipse.h"
#include "Movements/ExtensionMovementFixture.h"

using namespace movetest;

namespace {
using Points = std::vector<std::pair<int, int>>;

Points run(ExtensionFrame& f, int ticks) {
    Points p;
    for (int i = 0; i < ticks; i++) {
        f.tick();
        p.push_back(f.at());
    }
    return p;
}

// Circular block: cx, cy, radius, start angle, rmin, rmax, flags, end mode, angular speed, radial speed.
std::vector<uint8_t> circle(int radius, int angVel, int spiVel = 0, int onEnd = 0, int rmin = 0, int rmax = 1000,
                            int flags = 1) {
    return dataBlock({200, 200, radius, 0, rmin, rmax, flags, onEnd, angVel, spiVel});
}
// Polygon block: cx, cy, sides, radius, flags, rotation, speed.
std::vector<uint8_t> polygon(int sides, int radius, int rot, int speed) {
    return dataBlock({200, 200, sides, radius, 1, rot, speed});
}
}  // namespace

TEST(CircularMovement, AngularSpeedTurnsTheObjectDrawnAtThePreviousAngle) {
    ExtensionFrame f(u"quandrel-circular", circle(100, 100));
    EXPECT_EQ(run(f, 4), (Points{{300, 200}, {299, 196}, {299, 193}, {299, 189}}));
    EXPECT_EQ(f.ho->roc->rcSpeed, 100);
    EXPECT_EQ(f.ho->rom->rmMovement->getSpeed(), 100);
    EXPECT_EQ(f.ho->roc->rcAnim, 1);

    ExtensionFrame timed(u"quandrel-circular", circle(100, 100));
    timed.timeBased(2.5);
    EXPECT_EQ(run(timed, 3), (Points{{300, 200}, {299, 191}, {298, 182}}));
}

TEST(CircularMovement, SpiralEndModes) {
    struct Case {
        int onEnd;
        std::vector<int> xs;
        double angVelAfter;
    } cases[] = {
        {0, {300, 304, 309, 309, 309}, 25},   // stops when the radius passes the largest
        {1, {300, 304, 309, 300, 304}, 25},   // restarts from the start radius
        {2, {300, 304, 309, 314, 309}, 25},   // turns the radius back
        {3, {300, 304, 309, 314, 309}, -25},  // and the turning too
        {7, {300, 304, 309, 314, 319}, 25},   // an unknown mode goes on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onEnd);
        // Radius 100, 105, 110, then past the largest; half a degree a tick.
        ExtensionFrame f(u"quandrel-circular", circle(100, 25, 250, c.onEnd, 50, 110));
        std::vector<int> xs;
        for (auto [x, y] : run(f, 5)) xs.push_back(x);
        EXPECT_EQ(xs, c.xs);
        EXPECT_NEAR(f.action(3356), c.angVelAfter, 1e-9);
    }
    // Without radial speed the radius never changes and the end mode never comes.
    ExtensionFrame still(u"quandrel-circular", circle(100, 0, 0, 0, 0, 10));
    run(still, 3);
    EXPECT_DOUBLE_EQ(still.action(3358), 100.0);
    EXPECT_FALSE(still.movement<CRunMvtquandrel_circular>()->r_Stopped);
}

TEST(CircularMovement, ActionsSetAndReadBack) {
    ExtensionFrame f(u"quandrel-circular", circle(100, 100, 50, 1, 10, 500));
    expectSetAndRead(f, {
        {3345, 12.9, 3354, 12},   {3346, -7, 3355, -7},       {3347, 150, 3356, 150},
        {3348, 90, 3357, 90},     {3349, -5, 3358, 0},        {3349, 40.7, 3358, 40},
        {3350, 100, 3359, 100},   {3351, -3, 3360, 0},        {3352, 77, 3361, 77},
    });
    EXPECT_EQ(f.ho->roc->rcSpeed, 150);
    auto* m = f.movement<CRunMvtquandrel_circular>();
    f.action(3353, 4);
    EXPECT_EQ(m->r_OnEnd, 1);
    f.action(3353, 2);
    EXPECT_EQ(m->r_OnEnd, 2);
    EXPECT_DOUBLE_EQ(f.action(3344, 5), 0.0);
    EXPECT_DOUBLE_EQ(f.action(3362, 5), 0.0);
}

TEST(CircularMovement, StopStartAndMovedPath) {
    ExtensionFrame f(u"quandrel-circular", circle(100, 0));
    f.tick();
    EXPECT_EQ(f.at(), (std::pair{300, 200}));
    f.ho->rom->setXPosition(320);
    f.ho->rom->setYPosition(150);
    f.tick();
    EXPECT_EQ(f.at(), (std::pair{320, 150}));
    EXPECT_DOUBLE_EQ(f.action(3354), 220.0);
    EXPECT_DOUBLE_EQ(f.action(3355), 150.0);
    f.ho->rom->rmMovement->stop();
    f.ho->rom->setXPosition(10);
    f.tick();
    EXPECT_EQ(f.at(), (std::pair{10, 150}));
    EXPECT_EQ(f.ho->roc->rcAnim, 0);
    // Created stopped when bit 0 of the flags is clear.
    ExtensionFrame stopped(u"quandrel-circular", circle(100, 100, 0, 0, 0, 1000, 0), 5, 6);
    stopped.tick();
    EXPECT_EQ(stopped.at(), (std::pair{5, 6}));
    stopped.ho->rom->rmMovement->start();
    stopped.tick();
    EXPECT_EQ(stopped.at(), (std::pair{300, 200}));
}

TEST(PolygonMovement, WalksTheOutlineEitherWay) {
    // Four sides, radius 100, first vertex at 45 degrees: the upper-right corner, heading left.
    ExtensionFrame f(u"quandrel-regpolygon", polygon(4, 100, 45, 500));
    Points p = run(f, 16);
    EXPECT_EQ(p[0], (std::pair{260, 129}));
    EXPECT_EQ(p[13], (std::pair{130, 129}));
    EXPECT_EQ(p[14], (std::pair{129, 137}));  // past the upper-left corner, heading down
    EXPECT_EQ(p[15], (std::pair{129, 147}));
    EXPECT_EQ(f.ho->roc->rcSpeed, 500);
    EXPECT_EQ(f.ho->rom->rmMovement->getSpeed(), 500);

    ExtensionFrame back(u"quandrel-regpolygon", polygon(4, 100, 45, -500));
    p = run(back, 16);
    EXPECT_EQ(p[0], (std::pair{270, 139}));
    EXPECT_EQ(p[13], (std::pair{270, 269}));
    EXPECT_EQ(p[14], (std::pair{262, 270}));
    EXPECT_EQ(p[15], (std::pair{252, 270}));
    EXPECT_EQ(back.ho->rom->rmMovement->getSpeed(), 500);

    // Reversed halfway along the top side, it comes back to its first corner and turns down there.
    ExtensionFrame rev(u"quandrel-regpolygon", polygon(4, 100, 45, 500));
    run(rev, 5);
    rev.ho->rom->rmMovement->reverse();
    p = run(rev, 7);
    EXPECT_EQ(p[3], (std::pair{260, 129}));
    EXPECT_EQ(p[6], (std::pair{270, 149}));
}

TEST(PolygonMovement, DegenerateAndExtremeOutlinesStayFinite) {
    struct Case {
        int sides, radius, speed;
        bool stays;
    } cases[] = {
        {0, 100, 500, true},          {1, 100, 500, true},          {4, 0, 500, true},
        {-3, 100, 500, true},         {1000000000, 100, 500, true}, {3, 100, 2147483647, false},
        {2000000, 2000000000, 2000000000, false}, {2, 50, -900, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sides << " " << c.radius << " " << c.speed);
        ExtensionFrame f(u"quandrel-regpolygon", polygon(c.sides, c.radius, 0, c.speed), 7, 9);
        Points p = run(f, 20);
        if (c.stays) { EXPECT_EQ(p.back(), (std::pair{7, 9})); }
        auto* m = f.movement<CRunMvtquandrel_regpolygon>();
        if (!c.stays) {
            EXPECT_TRUE(std::isfinite(m->r_CurrentX) && std::isfinite(m->r_CurrentY));
            // Still on the circumscribed circle's box.
            EXPECT_LE(std::fabs(m->r_CurrentX - 200), c.radius * 1.0001 + 1);
            EXPECT_LE(std::fabs(m->r_CurrentY - 200), c.radius * 1.0001 + 1);
        }
    }
    // A corner that a later action makes whole starts the path again.
    ExtensionFrame f(u"quandrel-regpolygon", polygon(0, 100, 0, 500));
    f.action(3447, 4);
    f.tick();
    EXPECT_NE(f.at(), (std::pair{0, 0}));
}

TEST(PolygonMovement, ActionsSetAndReadBack) {
    ExtensionFrame f(u"quandrel-regpolygon", polygon(4, 100, 45, 500));
    f.tick();
    f.action(3445, 250);  // the whole path moves 50 pixels right
    f.action(3446, 200);
    f.tick();
    EXPECT_EQ(f.at(), (std::pair{300, 129}));
    EXPECT_DOUBLE_EQ(f.action(3451), 250);
    EXPECT_DOUBLE_EQ(f.action(3452), 200);
    f.action(3450, -1000);
    EXPECT_DOUBLE_EQ(f.action(3456), 1000);
    // Restarts from the first vertex of the smaller outline, with the block's centre and speed.
    f.action(3448, 50);
    EXPECT_DOUBLE_EQ(f.action(3454), 50);
    f.action(3449, -30);
    EXPECT_DOUBLE_EQ(f.action(3455), 0);
    f.action(3447, 6);
    EXPECT_DOUBLE_EQ(f.action(3453), 6);
    f.tick();
    EXPECT_EQ(f.at(), (std::pair{245, 191}));
    f.ho->rom->setXPosition(100);
    EXPECT_DOUBLE_EQ(f.action(3451), 55);
}

TEST(EllipseMovement, QuarterTurnsWithAndWithoutTilt) {
    struct Case {
        int tilt;
        Points expected;
    } cases[] = {
        {0, {{200, 150}, {100, 200}, {199, 250}, {300, 200}}},
        {90, {{150, 200}, {200, 300}, {250, 200}, {200, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tilt);
        ExtensionFrame f(u"quandrel-simple_ellipse", dataBlock({200, 200, 100, 50, 90, 1, 4500, c.tilt}));
        EXPECT_EQ(run(f, 4), c.expected);
    }
    ExtensionFrame f(u"quandrel-simple_ellipse", dataBlock({200, 200, 100, 50, 90, 1, 4500, 0}));
    f.ho->rom->rmMovement->reverse();
    f.tick();
    f.tick();
    EXPECT_EQ(f.at(), (std::pair{300, 200}));
}

TEST(EllipseMovement, ActionsSetAndReadBack) {
    ExtensionFrame f(u"quandrel-simple_ellipse", dataBlock({200, 200, 100, 50, 0, 1, 100, 0}));
    expectSetAndRead(f, {
        {3645, 10, 3652, 10}, {3646, 20, 3653, 20},   {3647, 30, 3654, 30}, {3648, -40, 3655, -40},
        {3649, 75, 3656, 75}, {3650, 180, 3657, 180}, {3651, 45, 3658, 45},
    });
    EXPECT_EQ(f.ho->roc->rcSpeed, 75);
}

TEST(GeometricMovements, ShortOrExtremeBlocksGiveFinitePositions) {
    const int32_t big = std::numeric_limits<int32_t>::max(), low = std::numeric_limits<int32_t>::min();
    struct Case {
        std::u16string module;
        std::vector<uint8_t> data;
    } cases[] = {
        {u"quandrel-circular", {}},
        {u"quandrel-circular", dataBlock({1, 2, 3})},
        {u"quandrel-circular", dataBlock({big, low, big, big, low, big, 1, 3, big, big})},
        {u"quandrel-regpolygon", dataBlock({big, low, 3, big, 1, low, big})},
        {u"quandrel-simple_ellipse", dataBlock({big, big, low, big, low, 1, big, big})},
        {u"quandrel-simple_ellipse", {0}},
        {u"quandrel-sinewave", dataBlock({1, big, low, big, big, big, low, 3})},
        {u"quandrel-sinewave", dataBlock({1, 7})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(std::string(c.module.begin(), c.module.end()));
        ExtensionFrame f(c.module, c.data, 3, 4);
        f.timeBased(1e6);
        run(f, 10);
        for (int a = 0; a < 20; a++) EXPECT_TRUE(std::isfinite(f.action(3345 + a + 100 * (a % 4))));
    }
}
