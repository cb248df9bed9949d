// The sine-wave movement: the line and its wave tick by tick, the end modes, time-based steps and the
// numbered actions.
#include <gtest/gtest.h>

#include <cmath>

#include "CRunMvtquandrel_sinewave.h"
#include "Movements/ExtensionMovementFixture.h"

using namespace movetest;

namespace {
// Block: flags, speed, end x, end y, amplitude, angular speed, start phase, end mode.
std::vector<uint8_t> wave(int speed, int fx, int fy, int amp, int angVel, int phase, int onEnd, int flags = 1) {
    return dataBlock({flags, speed, fx, fy, amp, angVel, phase, onEnd});
}
struct WaveFrame : ExtensionFrame {
    WaveFrame(std::vector<uint8_t> data, int x, int y) : ExtensionFrame(u"quandrel-sinewave", std::move(data), x, y) {}
    CRunMvtquandrel_sinewave& m() { return *movement<CRunMvtquandrel_sinewave>(); }
    std::pair<int, int> ticks(int n) {
        for (int i = 0; i < n; i++) tick();
        return at();
    }
};
}  // namespace

TEST(SineWaveMovement, RunsTheLineToItsEndAndStops) {
    // Speed 100: 2 pixels a tick for 100 ticks, 20 pixels below the line at a phase of 90 degrees.
    WaveFrame f(wave(100, 200, 100, 20, 0, 90, 0), 0, 100);
    EXPECT_EQ(f.ticks(1), (std::pair{2, 120}));
    EXPECT_EQ(f.ticks(98), (std::pair{198, 120}));
    EXPECT_EQ(f.ticks(1), (std::pair{200, 120}));
    EXPECT_TRUE(f.m().r_Stopped);
    EXPECT_EQ(f.ticks(3), (std::pair{200, 120}));
    EXPECT_EQ(f.ho->roc->rcAnim, 0);
    EXPECT_EQ(f.ho->rom->rmMovement->getSpeed(), 100);

    // A vertical line takes its steps from the y distance.
    WaveFrame v(wave(50, 50, 100, 0, 0, 0, 0), 50, 0);
    EXPECT_DOUBLE_EQ(v.m().r_Steps, 100.0);
    EXPECT_EQ(v.ticks(10), (std::pair{50, 10}));

    // Time-based: twice the step and twice the count down each tick.
    WaveFrame t(wave(100, 200, 100, 0, 0, 0, 0), 0, 100);
    t.timeBased(2.0);
    EXPECT_EQ(t.ticks(3), (std::pair{12, 100}));
    EXPECT_DOUBLE_EQ(t.m().r_Steps, 94.0);
}

TEST(SineWaveMovement, TheWaveSwingsAcrossTheLine) {
    // 900 a second: 18 degrees a tick, the phase going down from 90.
    WaveFrame f(wave(100, 200, 100, 20, 900, 90, 0), 0, 100);
    std::vector<int> ys;
    for (int i = 0; i < 11; i++) ys.push_back(f.ticks(1).second);
    EXPECT_EQ(ys, (std::vector<int>{119, 116, 111, 106, 100, 93, 88, 83, 80, 80, 80}));
}

TEST(SineWaveMovement, EndModes) {
    struct Case {
        int onEnd;
        std::pair<int, int> afterThree;  // three ticks past the end
        double angVelAfter;
    } cases[] = {
        {0, {200, 100}, 450},
        {1, {6, 100}, 450},     // from the start again (the object is put back there at the end)
        {2, {194, 100}, 450},   // back along the line, the wave the same way
        {3, {194, 100}, -450},  // back along the wave it came by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onEnd);
        WaveFrame f(wave(100, 200, 100, 0, 450, 0, c.onEnd), 0, 100);
        f.ticks(100);
        EXPECT_EQ(f.ticks(3), c.afterThree);
        EXPECT_NEAR(f.action(3560), c.angVelAfter, 1e-9);
    }
    // A mode that neither stops nor recomputes repeats its last partial step every tick, and never
    // places the object there.
    WaveFrame f(wave(100, 200, 100, 0, 0, 0, 9), 0, 100);
    f.ticks(100);
    EXPECT_EQ(f.at(), (std::pair{198, 100}));
    EXPECT_NEAR(f.m().r_CurrentX, 200.0, 1e-9);
    EXPECT_DOUBLE_EQ(f.m().r_Steps, 0.1);
    EXPECT_EQ(f.ticks(6), (std::pair{198, 100}));
    EXPECT_NEAR(f.m().r_CurrentX, 201.2, 1e-9);
}

TEST(SineWaveMovement, ActionsSetAndReadBack) {
    WaveFrame f(wave(100, 200, 100, 20, 900, 90, 0), 0, 100);
    expectSetAndRead(f, {
        {3545, 50.6, 3554, 50}, {3545, -5, 3554, 0},  {3546, 11, 3555, 11},  {3547, 12, 3556, 12},
        {3548, 13, 3557, 13},   {3549, 14, 3558, 14}, {3550, -1, 3559, 0},   {3550, 33, 3559, 33},
        {3551, 100, 3560, 100}, {3552, 45, 3561, 45}, {3552, -45, 3561, 0},
        // Whole radians: 90 degrees is 1.57 radians, kept as 1.
        {3553, 90, 3562, 57.29577951308232},        {3553, -10, 3562, 0},
    });
    // Setting the end point changes neither the direction nor the steps until a reset.
    WaveFrame g(wave(100, 200, 100, 0, 0, 0, 0), 0, 100);
    g.ticks(10);
    g.action(3549, 300);
    g.action(3548, 0);
    EXPECT_EQ(g.ticks(1), (std::pair{22, 100}));
    g.action(3563);
    EXPECT_EQ(g.at(), (std::pair{0, 100}));
    EXPECT_EQ(g.ticks(1), (std::pair{0, 102}));
    g.action(3564, 8);
    EXPECT_EQ(g.m().r_OnEnd, 0);
    g.action(3564, 3);
    EXPECT_EQ(g.m().r_OnEnd, 3);
}

TEST(SineWaveMovement, PlacedFromOutsideItCarriesOn) {
    WaveFrame f(wave(100, 200, 100, 0, 0, 0, 0), 0, 100);
    f.ticks(5);
    f.ho->rom->setYPosition(150);
    EXPECT_EQ(f.ticks(1), (std::pair{12, 150}));
    EXPECT_DOUBLE_EQ(f.m().r_Steps, 94.0);
    // With no speed it does not move.
    WaveFrame still(wave(0, 200, 100, 10, 100, 90, 0), 7, 8);
    EXPECT_EQ(still.ticks(3), (std::pair{7, 8}));
}
