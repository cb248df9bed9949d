// The in-and-out movement: the outer point found or given, slides timed by the run's clock (linear,
// eased, or jumping at the end), the starting states, pausing, the numbered actions and the
// direction an object takes while it slides.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CRunMvtinandout.h"
#include "Movements/ExtensionMovementFixture.h"
#include "ObjectWriterMvtExtensions.h"

// Writer records are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
using namespace gvdwriter;
using namespace movetest;

namespace {
constexpr int MOVE_AT_START = 0x2, START_OUTSIDE = 0x1, PAUSED = 0x4;

// An object at (100, 200) in a 640 x 480 frame.
struct SlideFrame : ExtensionFrame {
    explicit SlideFrame(const InAndOutMovementData& d, int x = 100, int y = 200, int w = 0, int h = 0)
        : ExtensionFrame(mvtmodule::inandout, inAndOutBlock(d), x, y) {
        box(ho, w, h);
    }
    CRunMvtinandout& m() { return *movement<CRunMvtinandout>(); }
    // One tick at the run time `ms`; answers where the object is.
    std::pair<int, int> at(double ms) {
        run->rhTimer = ms;
        tick();
        return ExtensionFrame::at();
    }
    using ExtensionFrame::at;
};

using Track = std::vector<std::pair<double, std::pair<int, int>>>;  // run time, position after the tick

// Each tick also runs one collision pass of the object, whatever its state.
void expectTrack(SlideFrame& f, const Track& track) {
    for (const auto& [ms, where] : track) {
        SCOPED_TRACE(ms);
        const auto passes = static_cast<int16_t>(f.run->rh3CollisionCount + 1);
        EXPECT_EQ(f.at(ms), where);
        EXPECT_EQ(f.run->rh3CollisionCount, passes);
    }
}
}  // namespace

TEST(InAndOutMovement, FindsOrTakesItsOuterPoint) {
    struct Case {
        const char* what;
        int direction, destX, destY, x, y, w, h;
        std::pair<int, int> outer;
        double length, angle;
    } cases[] = {
        // The first 5-pixel step whose x passes the frame's width.
        {"right", 0, 0, 0, 100, 200, 0, 0, {645, 200}, 545, 0},
        // Upwards the object's whole box must be above the frame.
        {"up", 90, 0, 0, 100, 200, 32, 32, {100, -35}, 235, mvtext::PI / 2},
        {"already out", 0, 0, 0, 700, 200, 0, 0, {700, 200}, 5, 0},
        // A given point lower on the screen: the angle measured the other way round.
        {"given below", 45, 400, 600, 100, 200, 0, 0, {400, 600}, 500, mvtext::TWO_PI - std::acos(0.6)},
        {"given above", 0, 400, -200, 100, 200, 0, 0, {400, -200}, 500, std::acos(0.6)},
        {"given here", 0, 100, 200, 100, 200, 0, 0, {100, 200}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlideFrame f({.direction = c.direction, .duration = 1000, .destX = c.destX, .destY = c.destY}, c.x, c.y,
                     c.w, c.h);
        f.action(1);  // put outside at once
        EXPECT_EQ(f.at(0), c.outer);
        EXPECT_DOUBLE_EQ(f.m().m_maxPente, c.length);
        EXPECT_NEAR(f.m().m_angle, c.angle, 1e-12);
        EXPECT_EQ(f.m().m_startX, c.x);
        EXPECT_EQ(f.m().m_startY, c.y);
        f.action(0);
        EXPECT_EQ(f.at(0), (std::pair{c.x, c.y}));
    }
    // Halfway along a given point's path.
    SlideFrame f({.duration = 1000, .flags = MOVE_AT_START, .destX = 400, .destY = 600});
    f.at(0);
    auto [x, y] = f.at(500);
    EXPECT_NEAR(x, 250, 1);
    EXPECT_NEAR(y, 400, 1);
}

TEST(InAndOutMovement, SlidesByTheClockWhateverTheFrameRate) {
    struct Case {
        const char* what;
        int type;
        bool in;
        Track track;
    } cases[] = {
        {"linear out", 0, false,
         {{0, {100, 200}}, {250, {236, 200}}, {500, {372, 200}}, {999, {644, 200}}, {1000, {645, 200}},
          {1500, {645, 200}}}},
        // Fewer, longer ticks: the slide still ends on the first tick at or after its time.
        {"linear out, slow ticks", 0, false, {{0, {100, 200}}, {400, {318, 200}}, {800, {536, 200}}, {1200, {645, 200}}}},
        {"eased out", 1, false, {{0, {100, 200}}, {250, {141, 200}}, {500, {259, 200}}, {1000, {645, 200}}}},
        {"linear in", 0, true, {{0, {645, 200}}, {250, {508, 200}}, {500, {372, 200}}, {1000, {100, 200}}}},
        {"eased in", 1, true, {{0, {645, 200}}, {250, {436, 200}}, {500, {259, 200}}, {1000, {100, 200}}}},
        // Another type waits where it started and jumps when the time is over.
        {"jump out", 7, false, {{0, {100, 200}}, {500, {100, 200}}, {1000, {645, 200}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlideFrame f({.type = c.type, .duration = 1000, .flags = MOVE_AT_START | (c.in ? START_OUTSIDE : 0)});
        expectTrack(f, c.track);
        EXPECT_EQ(f.m().m_moveStatus, c.in ? CRunMvtinandout::WAITING_INSIDE : CRunMvtinandout::WAITING_OUTSIDE);
    }
    // Sliding, the object runs at speed 100 and animates; waiting, it stands.
    SlideFrame f({.duration = 1000, .flags = MOVE_AT_START});
    f.at(0);
    f.at(10);
    EXPECT_EQ(f.ho->roc->rcSpeed, 100);
    EXPECT_EQ(f.ho->rom->rmMovement->getSpeed(), 100);
    EXPECT_EQ(f.ho->roc->rcAnim, 1);
    f.at(2000);
    f.at(2010);
    EXPECT_EQ(f.ho->roc->rcAnim, 0);
    // A slide of no time ends at once.
    SlideFrame none({.duration = 0, .flags = MOVE_AT_START});
    expectTrack(none, {{0, {100, 200}}, {0, {645, 200}}});
}

TEST(InAndOutMovement, StartingStates) {
    struct Case {
        int flags, state;
        bool paused;
        std::pair<int, int> afterFirstTick;
    } cases[] = {
        {0, CRunMvtinandout::WAITING_INSIDE, false, {100, 200}},
        {START_OUTSIDE, CRunMvtinandout::WAITING_OUTSIDE, false, {645, 200}},
        {MOVE_AT_START, CRunMvtinandout::START_OUT, false, {100, 200}},
        {MOVE_AT_START | START_OUTSIDE, CRunMvtinandout::START_IN, false, {645, 200}},
        {MOVE_AT_START | PAUSED, CRunMvtinandout::START_OUT, false, {100, 200}},
        {PAUSED, CRunMvtinandout::WAITING_INSIDE, true, {100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SlideFrame f({.duration = 1000, .flags = c.flags});
        EXPECT_EQ(f.m().m_moveStatus, c.state);
        EXPECT_EQ((f.m().m_flags & PAUSED) != 0, c.paused);
        EXPECT_EQ(f.at(0), c.afterFirstTick);
        EXPECT_EQ(f.m().m_flags & START_OUTSIDE, 0);
    }
    // What a tick answers: true while sliding or put at once; a start answers whether the object
    // jumped outside; waiting answers the object's change flag.
    SlideFrame f({.duration = 1000, .flags = MOVE_AT_START});
    CRunMvtinandout& m = f.m();
    f.run->rhTimer = 0;
    EXPECT_FALSE(m.move());
    EXPECT_TRUE(m.move());
    f.run->rhTimer = 1000;
    EXPECT_TRUE(m.move());
    f.ho->roc->rcChanged = 0;
    EXPECT_FALSE(m.move());
    f.ho->roc->rcChanged = 1;
    EXPECT_TRUE(m.move());
    f.action(0);
    f.ho->roc->rcChanged = 0;
    EXPECT_TRUE(m.move());
}

TEST(InAndOutMovement, PausedItContinuesFromWhereItStopped) {
    SlideFrame f({.duration = 1000, .flags = MOVE_AT_START});
    expectTrack(f, {{0, {100, 200}}, {250, {236, 200}}});
    f.ho->rom->rmMovement->stop();
    int32_t collisions = f.run->rh3CollisionCount;
    expectTrack(f, {{1250, {236, 200}}, {2250, {236, 200}}});
    EXPECT_EQ(f.run->rh3CollisionCount, collisions + 2);  // its collision pass runs while paused
    EXPECT_EQ(f.ho->roc->rcAnim, 0);
    f.ho->rom->rmMovement->start();
    expectTrack(f, {{2500, {372, 200}}, {2999, {644, 200}}, {3000, {645, 200}}});
    // Started again while waiting, it slides the other way.
    f.ho->rom->rmMovement->start();
    expectTrack(f, {{4000, {645, 200}}, {4500, {372, 200}}, {5000, {100, 200}}});
}

TEST(InAndOutMovement, ActionsPutAndSlide) {
    SlideFrame f({.duration = 1000});
    expectTrack(f, {{0, {100, 200}}, {500, {100, 200}}});
    struct Step {
        int action;  // -1: none
        Track track;
    } steps[] = {
        {3, {{600, {100, 200}}, {1100, {372, 200}}}},  // slides out
        {0, {{1200, {100, 200}}, {1700, {100, 200}}}}, // back inside at once, mid-slide
        {1, {{1800, {645, 200}}, {2000, {645, 200}}}}, // outside at once
        {2, {{2100, {645, 200}}, {2600, {372, 200}}, {3100, {100, 200}}}},  // slides in
        {9, {{3200, {100, 200}}}},                                         // an unknown number
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        EXPECT_DOUBLE_EQ(f.action(s.action, 12.5), 0.0);
        expectTrack(f, s.track);
    }
    // Each known action also ends a pause.
    f.ho->rom->rmMovement->stop();
    f.action(9);
    EXPECT_NE(f.m().m_flags & PAUSED, 0);
    f.action(3);
    EXPECT_EQ(f.m().m_flags & PAUSED, 0);
    expectTrack(f, {{4000, {100, 200}}, {4500, {372, 200}}});
}

TEST(InAndOutMovement, SlidingDirectionStaysWithinTheThirtyTwo) {
    struct Case {
        int direction, out, in;
    } cases[] = {
        {0, 0, 16},     {90, 8, 24},  {359, 31, 15}, {360, 0, 16},
        {-90, 24, 8},   {720, 0, 16}, {-400, 29, 13}, {std::numeric_limits<int32_t>::max(), 11, 27},
        {std::numeric_limits<int32_t>::min(), 21, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        SlideFrame f({.direction = c.direction, .duration = 1000, .flags = MOVE_AT_START});
        f.at(0);
        f.at(10);
        EXPECT_EQ(f.ho->roc->rcDir, c.out);
        f.action(2);
        f.at(20);
        f.at(30);
        EXPECT_EQ(f.ho->roc->rcDir, c.in);
        // The path stays finite.
        EXPECT_TRUE(std::isfinite(f.m().m_maxPente));
        EXPECT_GE(f.m().m_maxPente, 5.0);
    }
}

TEST(InAndOutMovement, TheBlockWritersFieldsReachTheMovement) {
    const InAndOutMovementData d{.type = 1, .direction = 45, .duration = 750, .flags = 0, .destX = -60, .destY = 70};
    struct Case {
        size_t length;
        std::vector<int32_t> fields;
    } cases[] = {
        {25, {1, 45, 750, 0, -60, 70}},
        {13, {1, 45, 750, 0, 0, 0}},  // a short block reads zeros past its end
        {3, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ExtensionFrame f(mvtmodule::inandout, inAndOutBlock(d, c.length));
        auto* m = f.movement<CRunMvtinandout>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ((std::vector<int32_t>{m->m_type, m->m_direction, m->m_speed, m->m_flags, m->m_destX, m->m_destY}),
                  c.fields);
        EXPECT_DOUBLE_EQ(m->m_angle, c.fields[1] * mvtext::PI / 180);
    }
    // The module name in any case.
    for (const char16_t* name : {u"INANDOUT", u"InAndOut"}) {
        ExtensionFrame f(name, {});
        EXPECT_NE(f.movement<CRunMvtinandout>(), nullptr);
    }
}
