/*
 * Plays small generated event programs tick by tick and checks how often their actions ran, with
 * global value 0 as the counter of runs. A program is collected in the writer, handed to a Frame
 * and driven by tick calls that advance the frame time. Tables of cases cover conditions that
 * limit when an event runs and events with several branches; two more tests cover events without
 * actions and the exchange of positions that ends a shuffle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "Events/EventRunSupport.h"

namespace eventeval_test {

using namespace eventrun;

struct RestrictionCase {
    const char* name;
    std::vector<EventRecord> restriction;  // conditions after the head
    std::vector<int> trueOn;               // loops on which the head holds; empty: every loop
    int ticks;
    double first;  // frame time of the first tick, ms
    double step;   // ms per later tick
    std::vector<int> runs;  // loops on which the actions ran
};

TEST(EventEval, RestrictionsOverRunsOfTicks) {
    const EventRecord repeat3 = condition(-1, -5, -1, {value(3)});
    auto every = [](int32_t ms) { return condition(-1, -4, -1, {eventparam::time(ms)}); };
    // The expected loops follow from the times. At 20 ms a tick, 500 ms is 25 ticks, so runs fall
    // on loops 1, 26 and 51; starting at 654860 ms, loop 26 is at exactly 655360 ms. With 10 s
    // ticks and a ceiling of 327.67 s, 32 ticks (320 s) are too few and 33 (330 s) are enough,
    // hence 1, 34 and 67.
    const std::vector<RestrictionCase> cases = {
        {"only once while true", {condition(-1, -7)}, {10, 11, 12, 15}, 16, 20, 20, {10, 15}},
        {"repeat three times", {repeat3}, {}, 8, 20, 20, {1, 2, 3}},
        {"every 500 ms", {every(500)}, {}, 60, 20, 20, {1, 26, 51}},
        {"every 500 ms as an expression", {condition(-1, -4, -1, {value(500)})}, {}, 60, 20, 20, {1, 26, 51}},
        // The frame time crosses 655.36 s, where the hundredths leave 16 bits.
        {"every 500 ms across 655.36 s", {every(500)}, {}, 60, 655000, 20, {1, 26, 51}},
        // The next run's time comes out as 0 modulo 65536.
        {"every 500 ms from 654.86 s", {every(500)}, {}, 60, 654860, 20, {1, 26, 51}},
        // False for 400 s, more than the 327.68 s a 16-bit difference of hundredths spans.
        {"every 2 s after a false spell of 400 s", {every(2000)}, {1, 402, 403, 404}, 404, 1000, 1000, {1, 402, 404}},
        {"every 40 s", {every(40000)}, {}, 100, 1000, 1000, {1, 41, 81}},
        // Periods are held to 327.67 s; the counter wraps between the runs.
        {"every 10000 s", {every(10000000)}, {}, 70, 10000, 10000, {1, 34, 67}},
        {"repeat and a time restriction", {repeat3, every(1000)}, {}, 10, 20, 20, {}},
    };
    for (const RestrictionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        // The head tests global 1, which the loop below sets before each tick; the restrictions
        // under test follow it in the same event.
        std::vector<EventRecord> conditions = {everyTick(globalIs(1, 1))};
        conditions.insert(conditions.end(), c.restriction.begin(), c.restriction.end());
        w.event(conditions, {addGlobal(0, 1)});
        Frame f(w);
        ASSERT_NE(f.prog, nullptr);
        std::vector<int> runs;
        for (int loop = 1; loop <= c.ticks; loop++) {
            bool holds = c.trueOn.empty() || std::count(c.trueOn.begin(), c.trueOn.end(), loop) > 0;
            f.setGlobal(1, holds ? 1 : 0);
            int32_t before = f.global(0);
            // After the false spell of 400 s, loop 402 runs at once, loop 403 comes only 1 s later
            // and does not run, and loop 404 completes the 2 s.
            f.tick(loop == 1 ? c.first : c.step);
            if (f.global(0) != before) runs.push_back(loop);
        }
        EXPECT_EQ(runs, c.runs);
    }
}

struct OrCase {
    const char* name;
    std::vector<EventRecord> conditions;  // heads are flagged for the every-tick list
    bool inactive;
    int runsPerTick;
    bool onceFlag;  // a run-once condition was evaluated
};

TEST(EventEval, OrEventsOfBothKinds) {
    const EventRecord never = condition(-1, -2);
    const EventRecord once = condition(-1, -6);
    const EventRecord plain = condition(-1, -24);
    const EventRecord logical = condition(-1, -25);
    const EventRecord yes = condition(-1, -1);
    auto head = [](EventRecord r) { return everyTick(r); };
    // Both kinds run the event when one branch holds. They differ in what a failing head does to
    // the rest of its branch, which shows in EVGFLAGS_ONCE being set or not.
    const std::vector<OrCase> cases = {
        {"logical: the second branch holds", {head(never), logical, head(yes)}, false, 1, false},
        {"logical: two branches hold, one run", {head(yes), logical, head(yes)}, false, 1, false},
        {"logical: no branch holds", {head(yes), never, logical, head(never)}, false, 0, false},
        {"logical: a failing head skips its branch", {head(never), once, logical, head(never)}, false, 0, false},
        {"plain: the second branch holds", {head(never), plain, head(yes)}, false, 1, false},
        {"plain: no branch holds", {head(never), plain, head(never)}, false, 0, false},
        {"plain: a failing head still evaluates its branch", {head(never), once, plain, head(never)}, false, 0, true},
        {"inactive, with both branches listed", {head(yes), logical, head(yes)}, true, 0, false},
        {"inactive plain event", {head(yes), plain, head(yes)}, true, 0, false},
    };
    for (const OrCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event(c.conditions, {addGlobal(0, 1)});
        Frame f(w);
        ASSERT_NE(f.prog, nullptr);
        tagEVG evg = f.group(0);
        // evg is a view on the frame's program, so the ticks below see this flag, and the flags
        // read at the end are those the evaluation left.
        if (c.inactive) evg.setEvgFlags(evg.evgFlags() | EVGFLAGS_INACTIVE);
        for (int i = 0; i < 3; i++) f.tick();
        // If two listed heads that hold each caused a run, three ticks would give 6 instead of 3.
        EXPECT_EQ(f.global(0), 3 * c.runsPerTick);
        EXPECT_EQ((evg.evgFlags() & EVGFLAGS_ONCE) != 0, c.onceFlag);
    }
}

TEST(EventEval, AnEventWithoutActionsLeavesTheNextOneAlone) {
    EventProgramWriter w;
    // Events without actions stand before and after the counting one, which still has to run
    // exactly once in each of the three ticks.
    w.event({always(), condition(-1, -7)});
    w.event({always()}, {addGlobal(0, 1)});
    w.event({always(), condition(-1, -1)});
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    for (int i = 0; i < 3; i++) f.tick();
    EXPECT_EQ(f.global(0), 3);
}

TEST(EventEval, ShuffleExchangesTwoOfTheGatheredObjects) {
    EventProgramWriter w;
    w.event({always()}, {addGlobal(0, 1)});
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    for (int count : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(count);
        // Sized once up front, because the shuffle buffer is given the addresses of the elements.
        std::vector<CObject> objects(static_cast<size_t>(count));
        f.prog->rh2ShuffleBuffer = std::make_unique<CArrayList<CObject>>();
        std::multiset<std::pair<int, int>> before;
        for (int i = 0; i < count; i++) {
            objects[i].hoX = 10 * i;
            objects[i].hoY = 100 + i;
            before.insert({objects[i].hoX, objects[i].hoY});
            f.prog->rh2ShuffleBuffer->add(&objects[i]);
        }
        f.prog->endShuffle();
        EXPECT_EQ(f.prog->rh2ShuffleBuffer, nullptr);
        int moved = 0;
        std::multiset<std::pair<int, int>> after;
        for (int i = 0; i < count; i++) {
            // Each object starts at a position of its own, so one exchange shows as exactly two
            // moved objects. The multiset comparison adds that x and y travelled together and no
            // position was lost.
            if (objects[i].hoX != 10 * i || objects[i].hoY != 100 + i) moved++;
            after.insert({objects[i].hoX, objects[i].hoY});
        }
        EXPECT_EQ(moved, count > 1 ? 2 : 0);
        EXPECT_EQ(after, before);
    }
}

}  // namespace eventeval_test
