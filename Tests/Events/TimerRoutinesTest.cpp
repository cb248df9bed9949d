/*
 * Checks the timer object's expressions, conditions and set action against a run whose clock moves
 * only as the tests tell it. Two tests build an event program and step a frame with fixed ticks,
 * reading global values that the events change. The other two write the run's timer fields
 * directly and evaluate single expressions, conditions or actions, so their one-event program only
 * serves to get a frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Events/EventRunSupport.h"
#include "Events/RoutineTestSupport.h"

namespace {

using namespace eventrun;
using routinetest::exp;

constexpr int TIMER = OBJ_TIMER;

TEST(TimerRoutines, ExpressionsSplitTheTimer) {
    struct Case {
        double timer;
        int32_t whole, hundredths, seconds, hours, minutes;
    };
    // Seconds and minutes are remainders, while the whole value keeps the full count: 3661000 ms
    // is 1 h, 1 min and 1 s. The fraction of 1234.9 is cut, not rounded, and its 234 ms past the
    // second give 23 hundredths.
    const Case cases[] = {
        {61500, 61500, 50, 1, 0, 1},
        {3661000, 3661000, 0, 1, 1, 1},
        {7200000, 7200000, 0, 0, 2, 0},
        {1234.9, 1234, 23, 1, 0, 0},
    };
    EventProgramWriter w;
    w.event({condition(-1, -2)}, {action(-1, 0)});
    Frame f(w);
    ASSERT_NE(f.run, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        f.run->rhTimer = c.timer;
        const int32_t got[] = {routinetest::value(f.run, TIMER, 0), routinetest::value(f.run, TIMER, 1),
                               routinetest::value(f.run, TIMER, 2), routinetest::value(f.run, TIMER, 3),
                               routinetest::value(f.run, TIMER, 4)};
        const int32_t want[] = {c.whole, c.hundredths, c.seconds, c.hours, c.minutes};
        EXPECT_EQ(std::vector<int32_t>(got, got + 5), std::vector<int32_t>(want, want + 5));
    }
}

TEST(TimerRoutines, EveryHalfSecondOnSixteenMillisecondTicksCarriesTheOvershoot) {
    EventProgramWriter w;
    w.event({everyTick(condition(TIMER, -4, -1, {eventparam::every(500)}))}, {addGlobal(0, 1)});
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    std::vector<int> ran;
    // The 100 ticks cover 1600 ms, room for three periods. Starting each period from zero would
    // give ticks 32, 64 and 96 instead.
    for (int t = 1; t <= 100; t++) {
        int before = f.global(0);
        f.tick(16);
        if (f.global(0) != before) ran.push_back(t);
    }
    // 16 * 32 = 512 passes 500; the 12 ms over carry to the next period: 1008 and 1504.
    EXPECT_EQ(ran, (std::vector<int>{32, 63, 94}));
}

TEST(TimerRoutines, TimerEqualsRunsOnceAndAgainAfterTheTimerIsSetBack) {
    EventProgramWriter w;
    w.event({condition(TIMER, -3, -1, {eventparam::time(2000)})}, {addGlobal(0, 1)});
    // Global 9 is a one-shot switch: the event clears it while setting the timer to 0, so the
    // timer is not held there on later ticks.
    w.event({everyTick(globalIs(9, 1))}, {action(TIMER, 0, -1, {exp(0)}), setGlobal(9, 0)});
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    auto runFor = [&](int ms) {
        for (int t = 0; t < ms / 20; t++) f.tick(20);
    };
    runFor(1900);
    EXPECT_EQ(f.global(0), 0);
    runFor(200);
    EXPECT_EQ(f.global(0), 1);
    runFor(3000);
    EXPECT_EQ(f.global(0), 1);
    f.setGlobal(9, 1);
    f.tick(20);
    // From below 100, another 1800 ms stays short of 2000, and the 400 after that must pass it.
    EXPECT_LT(f.run->rhTimer, 100);
    runFor(1800);
    EXPECT_EQ(f.global(0), 1);
    runFor(400);
    EXPECT_EQ(f.global(0), 2);
}

TEST(TimerRoutines, ComparisonsAndInactivity) {
    EventProgramWriter w;
    w.event({condition(-1, -2)}, {action(-1, 0)});
    Frame f(w);
    ASSERT_NE(f.run, nullptr);
    CRun* rh = f.run;
    rh->rhTimer = 1000;
    struct Case {
        int number;
        EventParam time;
        bool holds;
    };
    const std::vector<Case> cases = {
        {-1, eventparam::time(999), true},  {-1, eventparam::time(1000), false}, {-1, exp(999), true},
        {-2, eventparam::time(1000), true}, {-2, exp(999), false},               {-5, eventparam::time(400), true},
        {-5, eventparam::time(500), false}, {-3, eventparam::time(0), false},  // timer equals is only a trigger
    };
    // The inactivity test is strict: 500 exceeds 400 but not 500.
    rh->rh4TimeOut = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(routinetest::test(rh, condition(TIMER, c.number, -1, {c.time})), c.holds);
    }
    // A parameter of another kind is not read as an expression: it gives 0.
    for (const EventParam& p : {eventparam::zone(-1, 0, 0x7FFF, 5), eventparam::raw(9, {0, 0, 0, 0, 0, 0})}) {
        // Restored on each pass, so that a 0 left by the previous parameter cannot satisfy the
        // check.
        rh->rhTimer = 1000;
        routinetest::run(rh, action(TIMER, 0, -1, {p}));
        EXPECT_EQ(rh->rhTimer, 0);
    }
    // Set timer: the timer runs on from the new value.
    routinetest::run(rh, action(TIMER, 0, -1, {exp(60000)}));
    EXPECT_EQ(rh->rhTimer, 60000);
    f.tick(20);
    EXPECT_EQ(rh->rhTimer, 60020);
}

}  // namespace
