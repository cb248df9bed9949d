// The vector movement: velocity and acceleration tick by tick (time-based steps included), the speed
// limits, the direction of travel, the bounce off a surface and the numbered actions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CRunMvtquandrel_vector.h"
#include "Movements/ExtensionMovementFixture.h"
#include "ObjectWriterMvtExtensions.h"

using namespace movetest;
using gvdwriter::VectorMovementData;
using gvdwriter::vectorBlock;

namespace {
using Points = std::vector<std::pair<int, int>>;

struct VectorFrame : ExtensionFrame {
    explicit VectorFrame(const VectorMovementData& d, int x = 10, int y = 20)
        : ExtensionFrame(gvdwriter::mvtmodule::vector, vectorBlock(d), x, y) {}
    CRunMvtquandrel_vector& m() { return *movement<CRunMvtquandrel_vector>(); }
};
}  // namespace

TEST(VectorMovement, VelocityAndAccelerationTickByTick) {
    struct Case {
        const char* what;
        VectorMovementData data;
        double coef;      // 0: steps by tick
        double maxSpeed;  // -1: none
        Points expected;
    } cases[] = {
        {"speed 100 to the right: a pixel a tick", {1, 100, 0, 0, 0}, 0, -1, {{11, 20}, {12, 20}, {13, 20}}},
        {"up", {1, 200, 90, 0, 0}, 0, -1, {{10, 18}, {10, 16}, {10, 14}}},
        {"a hundred hundredths down each tick", {1, 0, 0, 10000, 270}, 0, -1, {{10, 21}, {10, 23}, {10, 26}}},
        {"thrown up and falling back", {1, 300, 90, 10000, 270}, 0, -1,
         {{10, 18}, {10, 17}, {10, 17}, {10, 18}}},
        {"twice the time: twice the step and the pull", {1, 100, 0, 10000, 270}, 2, -1,
         {{12, 24}, {14, 32}, {16, 44}}},
        {"the limit holds the velocity after the tick's step", {1, 100, 0, 10000, 0}, 0, 150,
         {{12, 20}, {15, 20}, {17, 20}, {20, 20}}},
        {"created stopped", {0, 100, 0, 10000, 0}, 0, -1, {{10, 20}, {10, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VectorFrame f(c.data);
        if (c.coef != 0) f.timeBased(c.coef);
        if (c.maxSpeed != -1) f.action(3860, c.maxSpeed);
        EXPECT_EQ(f.trail(static_cast<int>(c.expected.size())), c.expected);
        EXPECT_EQ(f.ho->roc->rcAnim, c.data.flags & 1);
    }
    // An acceleration of 100 adds one hundredth of a pixel a tick to the downward velocity.
    VectorFrame slow({1, 0, 0, 100, 270});
    slow.trail(3);
    EXPECT_NEAR(slow.action(3870), 3.0, 1e-9);
    EXPECT_NEAR(slow.action(3869), 0.0, 1e-9);
    EXPECT_EQ(slow.at(), (std::pair{10, 20}));
    // Stopped and started again.
    VectorFrame f({1, 100, 0, 0, 0});
    f.trail(2);
    f.ho->rom->rmMovement->stop();
    EXPECT_EQ(f.trail(2), (Points{{12, 20}, {12, 20}}));
    f.ho->rom->rmMovement->start();
    EXPECT_EQ(f.trail(1), (Points{{13, 20}}));
}

TEST(VectorMovement, SpeedLimits) {
    struct Case {
        const char* what;
        double minSpeed, maxSpeed;
        double speedAfter;  // starting at 50 to the right
    } cases[] = {
        {"no limits", -1, -1, 50},
        {"a minimum raises it", 80, -1, 80},
        {"a minimum below it leaves it", 20, -1, 50},
        {"with a maximum the minimum is not looked at", 80, 1000, 50},
        {"a maximum lowers it", -1, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VectorFrame f({1, 50, 0, 0, 0});
        f.action(3860, c.maxSpeed);
        f.action(3859, c.minSpeed);
        EXPECT_NEAR(f.action(3868), c.speedAfter, 1e-9);
        f.tick();
        EXPECT_NEAR(f.action(3868), c.speedAfter, 1e-9);
        EXPECT_NEAR(f.action(3869), c.speedAfter, 1e-9);  // still to the right
    }
    // The wrapper's maximum speed and speed reach the same limits.
    VectorFrame f({1, 50, 0, 0, 0});
    CMove& m = *f.ho->rom->rmMovement;
    m.setMaxSpeed(40);
    EXPECT_NEAR(f.action(3868), 40.0, 1e-9);
    m.setSpeed(90);
    EXPECT_EQ(m.getSpeed(), 40);
    EXPECT_NEAR(f.action(3872), 40.0, 1e-9);
}

TEST(VectorMovement, TheObjectTurnsToItsNearestDirection) {
    struct Case {
        int degrees, flags, dir;
    } cases[] = {
        {80, 3, 7},   {85, 3, 8},  {0, 3, 0},   {180, 3, 16}, {270, 3, 24},
        {354, 3, 31}, {355, 3, 0}, {85, 1, 5},  // without direction handling the direction stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        VectorFrame f({c.flags, 100, c.degrees, 0, 0});
        f.ho->roc->rcDir = 5;
        f.tick();
        EXPECT_EQ(f.ho->roc->rcDir, c.dir);
        EXPECT_NEAR(f.action(3867), c.degrees, 1e-9);
    }
}

TEST(VectorMovement, BouncesOffASurfaceOneTickBack) {
    // Moving at 315 degrees off a horizontal surface: away at 45, one tick back from where it was.
    VectorFrame f({1, 100, 315, 0, 0}, 100, 100);
    f.trail(10);
    const double x = f.action(3865), y = f.action(3866);
    EXPECT_NEAR(x, 100 + 10 * std::sqrt(0.5), 1e-9);
    EXPECT_DOUBLE_EQ(f.action(3864, 0), 0.0);
    EXPECT_NEAR(f.action(3865), x - std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(f.action(3866), y - std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(f.action(3867), 45.0, 1e-9);
    EXPECT_NEAR(f.action(3868), 100.0, 1e-9);
    EXPECT_NEAR(f.action(3870), -std::sqrt(0.5) * 100, 1e-9);  // now going up
    // Off a vertical surface: 315 becomes 225.
    VectorFrame g({1, 100, 315, 0, 0}, 100, 100);
    g.tick();
    g.action(3864, 90);
    EXPECT_NEAR(g.action(3867), 225.0, 1e-9);
    // Reversed: the other way, the direction recomputed.
    g.ho->rom->rmMovement->reverse();
    EXPECT_NEAR(g.action(3867), 45.0, 1e-9);
}

TEST(VectorMovement, ActionsSetAndReadBack) {
    VectorFrame f({1, 100, 0, 200, 270});
    expectSetAndRead(f, {
        {3845, 12.7, 3865, 12},     {3846, -4.9, 3866, -4},  {3848, 250, 3865, 14.5},
        {3849, 150, 3866, -5.5},    {3854, 250, 3868, 250},  {3850, 90, 3867, 90},
        {3855, 30, 3869, 30},       {3856, -40, 3870, -40},  {3857, 1000, 3869, 40},
        {3858, 1000, 3870, -50},    {3859, 5, 3871, 5},      {3860, 1000, 3872, 1000},
        {3861, 250, 3873, 250},     {3862, 45, 3874, 45},    {3862, -90, 3874, 270},
    });
    // The gravity keeps its new direction; the velocity its new components.
    EXPECT_NEAR(f.action(3869), 40.0, 1e-9);
    EXPECT_NEAR(f.action(3868), std::hypot(40.0, 50.0), 1e-9);
    // Numbers that only read their parameter, and those outside the block, change nothing.
    for (int n : {3847, 3851, 3852, 3853, 3863, 3844, 3875, 0}) {
        SCOPED_TRACE(n);
        EXPECT_DOUBLE_EQ(f.action(n, 77), 0.0);
        EXPECT_DOUBLE_EQ(f.action(3865), 14.5);
        EXPECT_DOUBLE_EQ(f.action(3869), 40.0);
        EXPECT_DOUBLE_EQ(f.action(3871), 5.0);
    }
    // The wrapper's gravity, clamped to 0..250, keeps the acceleration's direction.
    CMove& m = *f.ho->rom->rmMovement;
    m.setGravity(900);
    EXPECT_EQ(m.getGravity(), 250);
    EXPECT_NEAR(f.action(3874), 270.0, 1e-9);
    f.action(3861, 1234);
    EXPECT_EQ(m.getGravity(), 1234);
    // An angle set below 0 reads back with one turn added.
    f.action(3850, -30);
    EXPECT_NEAR(f.action(3867), 330.0, 1e-9);
}

TEST(VectorMovement, PlacedFromOutsideItCarriesOn) {
    VectorFrame f({1, 100, 0, 0, 0});
    f.trail(2);
    f.ho->rom->setXPosition(100);
    f.ho->rom->setYPosition(50);
    EXPECT_NEAR(f.action(3865), 100.0, 1e-9);
    EXPECT_EQ(f.trail(2), (Points{{101, 50}, {102, 50}}));
}

TEST(VectorMovement, BlocksAndExtremeValues) {
    // The block's fields reach the movement; a short block reads zeros past its end.
    struct Case {
        size_t length;
        std::vector<int32_t> fields;
        bool stopped;
    } cases[] = {
        {21, {3, 250, 90, 40, 180}, false}, {13, {3, 250, 90, 0, 0}, false}, {3, {0, 0, 0, 0, 0}, true}, {0, {0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ExtensionFrame f(gvdwriter::mvtmodule::vector, vectorBlock({3, 250, 90, 40, 180}, c.length));
        auto* m = f.movement<CRunMvtquandrel_vector>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ((std::vector<int32_t>{m->m_dwFlags, m->m_dwVel, m->m_dwVelAngle, m->m_dwAcc, m->m_dwAccAngle}), c.fields);
        EXPECT_EQ(m->r_Stopped, c.stopped);
        EXPECT_DOUBLE_EQ(f.action(3871), -1.0);
        EXPECT_DOUBLE_EQ(f.action(3872), -1.0);
    }
    // The module name in any case.
    for (const char16_t* name : {u"Quandrel-Vector", u"QUANDREL-VECTOR"}) {
        ExtensionFrame f(name, vectorBlock({}));
        EXPECT_NE(f.movement<CRunMvtquandrel_vector>(), nullptr);
    }
    // Any values give finite positions, saturated into the object's coordinates.
    const int32_t big = std::numeric_limits<int32_t>::max(), low = std::numeric_limits<int32_t>::min();
    for (const VectorMovementData& d : {VectorMovementData{3, big, low, big, big}, VectorMovementData{-1, low, big, low, 7}}) {
        VectorFrame f(d);
        f.timeBased(1e6);
        for (int i = 0; i < 20; i++) {
            f.tick();
            f.action(3845 + i, i % 2 != 0 ? 1e300 : -1e300);
        }
        for (int n = 3865; n <= 3874; n++) EXPECT_TRUE(std::isfinite(f.action(n))) << n;
        EXPECT_GE(f.ho->rom->rmMovement->getSpeed(), big - 1);  // held to the maximum set last
    }
}
