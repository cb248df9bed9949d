// Events raised from inside an action list, nested in one another: the list goes on after each
// raise as if the raised events had not run, whatever they selected, created or destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Events/EventEngineFixture.h"
#include "Support/LogCapture.h"

namespace eventraisenesting_test {

using namespace engine;

constexpr int G_DEPTH = 1;  // global value 1: the raise level under way

ExpressionWriter depth() { return ExpressionWriter().function(-1, 2).integer(G_DEPTH).close(); }
EventRecord addDepth(int32_t v) {
    return action(-1, 5, -1, {eventparam::shortValue(50, G_DEPTH - 1), arg(number(v))});
}
// The raise level under way is below `levels`.
EventRecord depthBelow(const ExpressionWriter& levels) {
    return condition(-1, -8, -1, {eventparam::shortValue(50, G_DEPTH - 1), eventparam::expression(22, 3, levels)});
}
EventRecord depthBelow(int32_t levels) { return depthBelow(number(levels)); }
ExpressionWriter plus(ExpressionWriter e, int32_t v) { return e.add().integer(v); }

struct Instance {
    int id;
    int32_t value;
};
std::vector<Instance> instancesOf(const EngineFrame& f, int16_t oi) {
    std::vector<Instance> out;
    for (Tally* t : f.instances(oi)) out.push_back({t->id, t->value});
    return out;
}

// What the listener of the test below records when it runs `levels` deep: level l (from 1) selects
// the instances of B holding at least 10 * (l - 1) - offset, with the raiser first when a qualifier is
// narrowed, records each before and after raising itself again from its first one.
std::vector<Ran> listenerRecords(int levels, bool qualifier, const Instance& raiser, const std::vector<Instance>& b,
                                 int32_t offset = 0) {
    std::vector<Ran> want;
    std::function<void(int)> level = [&](int l) {
        if (l > levels) return;
        std::vector<Instance> sel;
        if (qualifier) sel.push_back(raiser);  // 1000 is at least any bound
        for (const Instance& i : b)
            if (i.value >= 10 * (l - 1) - offset) sel.push_back(i);
        for (size_t k = 0; k < sel.size(); k++) {
            want.push_back({sel[k].id, sel[k].value});
            if (k == 0) level(l + 1);
            want.push_back({sel[k].id, sel[k].value + 5000});
            if (k == 0) want.push_back({raiser.id, 7});
        }
    };
    level(1);
    return want;
}

// The raiser, A's instance holding 1000, raises; the listener, below `levels` raise levels, keeps
// the instances of `narrowed` holding at least `bound` and records each before and after raising
// itself again from the raiser.
EventProgramWriter selfRaising(int narrowed, const ExpressionWriter& levels, const ExpressionWriter& bound) {
    EventProgramWriter w;
    w.groups.push_back(event({always(), equals(A, 1000)}, {ownAction(ACT_RAISE, A)}));
    w.groups.push_back(event({raised(A), depthBelow(levels), atLeast(narrowed, bound)},
                             {addDepth(1), record(narrowed, valueOf(narrowed)), ownAction(ACT_RAISE, A),
                              record(narrowed, plus(valueOf(narrowed), 5000)), record(A, 7), addDepth(-1)}));
    return w;
}
// 0, 10, 20, ...: `count` values.
std::vector<int32_t> tens(int count) {
    std::vector<int32_t> out;
    for (int i = 0; i < count; i++) out.push_back(10 * i);
    return out;
}

// The raiser, an instance of A holding 1000, raises; the listener, raised by it, selects at level l
// (from 1) the instances of `narrowed` holding at least 10 * (l - 1), records each of them before and
// after raising itself again from the raiser, `levels` deep. After each raise the level goes on with
// its own selection and its own repeat, as if the deeper levels had not run.
TEST(EventRaiseNesting, AnEventRaisedFromItsOwnActionsGoesOnWithItsSelectionAtEveryLevel) {
    struct Case {
        const char* name;
        int narrowed;  // B, or the qualifier listing A and B
    };
    const Case kinds[] = {{"one type narrowed", B}, {"a qualifier narrowed over both types", engine::QUALIFIER}};
    // The stamps go on from where the frame's start left them, or from just below 2^31 or 2^32, or
    // far past them.
    const int64_t starts[] = {-1, INT32_MAX - 2, UINT32_MAX - 2, int64_t{1} << 62};
    for (const Case& c : kinds) {
        for (int levels : {1, 2, 3, 5, 20}) {
            for (int countB : {1, 2, 3, 5}) {
              for (int64_t start : starts) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(levels) + " levels, " +
                             std::to_string(countB) + " of B, stamps from " + std::to_string(start));
                EngineFrame f(selfRaising(c.narrowed, number(levels), depth().mul().integer(10)), 2, countB);
                ASSERT_NE(f.run, nullptr);
                f.setValues(A, {1000, -1});
                f.setValues(B, tens(countB));
                if (start >= 0) f.prog->rh2EventCount = f.prog->rh2ActionCount = f.prog->rh4EventCountOR = start;
                const std::vector<Instance> a = instancesOf(f, A), b = instancesOf(f, B);
                const Instance raiser = a[0];
                const std::vector<Ran> want = listenerRecords(levels, c.narrowed == engine::QUALIFIER, raiser, b);
                EXPECT_EQ(f.ranOnTick(), want);
                EXPECT_EQ(f.run->rhApp->getGlobalValueAt(G_DEPTH - 1)->getInt(), 0);
                // A second tick runs the same.
                EXPECT_EQ(f.ranOnTick(), want);
              }
            }
        }
    }
}

// The same listener with no bound of its own but the raise depth, which stops at 256 levels: the
// raise beyond is ignored with one log line for the run, and every level, the deepest ones narrowing
// B further (level l keeps B's instances holding at least 10 * (l - 255)), goes on with its own
// selection. Two ticks run the same.
TEST(EventRaiseNesting, RaisesNestedToTheDepthLimitEachGoOnWithTheirSelection) {
    constexpr int LIMIT = CRun::MAX_FASTLOOP_DEPTH, OFFSET = 10 * (LIMIT - 2);
    for (bool qualifier : {false, true}) {
        for (int levels : {LIMIT - 1, LIMIT, LIMIT + 1, LIMIT + 44}) {
            SCOPED_TRACE(std::to_string(levels) + " levels" + (qualifier ? ", a qualifier narrowed" : ""));
            const int narrowed = qualifier ? engine::QUALIFIER : B;
            EngineFrame f(selfRaising(narrowed, number(levels), depth().mul().integer(10).sub().integer(OFFSET)), 2, 3);
            ASSERT_NE(f.run, nullptr);
            f.setValues(A, {1000, -1000000});
            f.setValues(B, tens(3));
            const std::vector<Instance> a = instancesOf(f, A), b = instancesOf(f, B);
            const std::vector<Ran> want = listenerRecords(std::min(levels, LIMIT), qualifier, a[0], b, OFFSET);
            LogCapture log;
            for (int t = 0; t < 2; t++) {
                EXPECT_EQ(f.ranOnTick(), want) << "tick " << t;
                EXPECT_EQ(f.run->rhApp->getGlobalValueAt(G_DEPTH - 1)->getInt(), 0);
                EXPECT_EQ(f.run->rh4RaiseDepth, 0);
            }
            size_t refused = 0;
            for (const std::string& line : log.lines) refused += line.find("nested too deeply") != std::string::npos;
            EXPECT_EQ(refused, levels >= LIMIT ? 1u : 0u);
        }
    }
}

// The caller keeps B's 10 and 20 and raises; one listener raises itself again below `levels` (so
// one level more runs, up to the limit) without touching B, another, at the 256th level alone,
// keeps B's 0 and 10: B's links are first changed by the deepest level, and go back for the
// caller's repeat over its two instances.
TEST(EventRaiseNesting, LinksFirstChangedByTheDeepestRaisesGoBackToTheCaller) {
    constexpr int LIMIT = CRun::MAX_FASTLOOP_DEPTH;
    for (int levels : {LIMIT - 2, LIMIT - 1, LIMIT, LIMIT + 44}) {
        SCOPED_TRACE(std::to_string(levels) + " levels");
        const EventRecord deep =
            condition(-1, -8, -1, {eventparam::shortValue(50, G_DEPTH - 1), eventparam::expression(22, 4, number(LIMIT - 1))});
        EventProgramWriter w;
        w.groups.push_back(event({always(), equals(A, 1000), atLeast(B, 10)}, {ownAction(ACT_RAISE, A), record(B, valueOf(B))}));
        w.groups.push_back(event({raised(A), deep, negated(atLeast(B, 20))}, {record(B, plus(valueOf(B), 9000))}));
        w.groups.push_back(event({raised(A), depthBelow(levels)}, {addDepth(1), ownAction(ACT_RAISE, A), addDepth(-1)}));
        EngineFrame f(w, 2, 3);
        ASSERT_NE(f.run, nullptr);
        f.setValues(A, {1000, -1});
        f.setValues(B, {0, 10, 20});
        const int b0 = f.id(B, 0), b10 = f.id(B, 1), b20 = f.id(B, 2);
        std::vector<Ran> want;
        for (int l = LIMIT; l <= std::min(levels + 1, LIMIT); l++) want.insert(want.end(), {{b0, 9000}, {b10, 9010}});
        want.insert(want.end(), {{b10, 10}, {b20, 20}});
        for (int t = 0; t < 2; t++) EXPECT_EQ(f.ranOnTick(), want) << "tick " << t;
    }
}

// The same listener over 5,000 instances of B, as deep as global value 2 tells from tick to tick:
// three levels note some 15,000 links, more than the notes' room kept between raises, and one
// level notes a third of them. Each tick records what its depth gives.
TEST(EventRaiseNesting, RaisesNotingMoreLinksThanTheKeptRoomAndThenFewerKeepEachSelection) {
    constexpr int G_LIMIT = 2, COUNT_B = 5000;
    const ExpressionWriter limit = ExpressionWriter().function(-1, 2).integer(G_LIMIT).close();
    EventProgramWriter w = selfRaising(B, limit, depth().mul().integer(10));
    w.maxObjects = COUNT_B + 10;
    EngineFrame f(w, 2, COUNT_B);
    ASSERT_NE(f.run, nullptr);
    f.setValues(A, {1000, -1});
    f.setValues(B, tens(COUNT_B));
    const std::vector<Instance> a = instancesOf(f, A), b = instancesOf(f, B);
    for (int levels : {3, 1, 3, 2, 1}) {
        SCOPED_TRACE(std::to_string(levels) + " levels");
        f.run->rhApp->getGlobalValueAt(G_LIMIT - 1)->forceInt(levels);
        EXPECT_EQ(f.ranOnTick(), listenerRecords(levels, false, a[0], b));
    }
}

// The caller keeps B's 10 and 20 and raises; the listener keeps the instances of B below 10,
// destroys them and makes a new one for each, which holds 0: from the second tick on, the new
// instance takes the number of one destroyed at the end of the tick before. The caller's repeat
// reaches its own two instances every tick.
TEST(EventRaiseNesting, InstancesMadeInTheNumbersOfDestroyedOnesLeaveTheCallersSelection) {
    EventProgramWriter w;
    w.groups.push_back(event({always(), equals(A, 1000), atLeast(B, 10)}, {ownAction(ACT_RAISE, A), record(B, valueOf(B))}));
    w.groups.push_back(event({raised(A), negated(atLeast(B, 10))},
                             {record(B, plus(valueOf(B), 9000)), action(KIND, 24, B), ownAction(ACT_CREATE, B)}));
    EngineFrame f(w, 2, 3);
    ASSERT_NE(f.run, nullptr);
    f.setValues(A, {1000, -1});
    f.setValues(B, {0, 10, 20});
    const int b10 = f.id(B, 1), b20 = f.id(B, 2);
    int low = f.id(B, 0);
    std::vector<int16_t> numbers;  // the number of the instance below 10, tick by tick
    for (int t = 0; t < 6; t++) {
        numbers.push_back(f.instances(B).front()->host()->hoNumber);
        EXPECT_EQ(f.ranOnTick(), (std::vector<Ran>{{low, 9000}, {b10, 10}, {b20, 20}})) << "tick " << t;
        low = static_cast<int>(Tally::made().size()) - 1;  // the one made in this tick
    }
    // The new instances took the numbers the destroyed ones left.
    EXPECT_NE(std::find(numbers.begin() + 1, numbers.end(), numbers[0]), numbers.end());
}

// An extension's expression in an action's parameter raises an event, whose actions evaluate their
// own expressions: the parameter goes on from the tokens after the call.
TEST(EventRaiseNesting, AnExpressionThatRaisesAnEventLeavesTheRestOfItsParameterToBeRead) {
    struct Case {
        const char* name;
        ExpressionWriter e;
        int32_t value;  // with A's raiser holding 20
    };
    const Case cases[] = {
        {"alone", raiseValueOf(A), 20},
        {"before operators", plus(raiseValueOf(A).mul().integer(2), 1000), 1040},
        {"after operators", ExpressionWriter().integer(1000).add().integer(2).mul().append(raiseValueOf(A)), 1040},
        {"in parentheses", ExpressionWriter().integer(1000).add().open().append(raiseValueOf(A)).sub().integer(3).close().mul().integer(2), 1034},
        {"in a function's argument", ExpressionWriter().function(-1, 41).append(raiseValueOf(A)).separator().integer(3).close().add().integer(1), 21},
    };
    for (bool heard : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (heard ? ", heard" : ", unheard"));
            EventProgramWriter w;
            w.groups.push_back(event({always(), equals(A, 20)}, {record(B, c.e), record(A, 9)}));
            if (heard) w.groups.push_back(event({raised(A)}, {record(A, plus(valueOf(A), 57))}));
            EngineFrame f(w);
            ASSERT_NE(f.run, nullptr);
            f.setValues(A, {10, 20, 30});
            f.setValues(B, {5, 25});
            const int raiser = f.id(A, 1), b0 = f.id(B, 0), b1 = f.id(B, 1);
            std::vector<Ran> want;
            for (int b : {b0, b1}) {
                if (heard) want.push_back({raiser, 77});
                want.push_back({b, c.value});
                if (b == b0) want.push_back({raiser, 9});
            }
            EXPECT_EQ(f.ranOnTick(), want);
        }
    }
}

// A head marked for every tick runs once a tick from the every-tick walk where it holds when tested
// there, and again each time it is raised (from the handle, pushed, or both in one tick); the timer
// step's own lists pass over it. An unmarked head runs from its code's list alone.
TEST(EventRaiseNesting, HeadsMarkedForEveryTickRunOnceATickAndOnceForEachRaise) {
    struct Case {
        const char* name;
        EventRecord head;
        bool marked, raise, push;
        int (*runs)(double timer, double before);  // in the tick that took the timer from `before` to `timer`
    };
    auto mark = [](EventRecord r, bool m) { return m ? everyTick(r) : r; };
    const Case cases[] = {
        {"raised and pushed in one tick", raised(A), true, true, true, [](double, double) { return 2; }},
        {"raised and pushed, unmarked", raised(A), false, true, true, [](double, double) { return 2; }},
        {"pushed twice over by both instances' handles", raised(A), true, false, true, [](double, double) { return 2; }},
        {"the timer above 50 ms", condition(OBJ_TIMER, -1, -1, {eventparam::time(50)}), true, false, false,
         [](double t, double) { return t > 50 ? 1 : 0; }},
        {"the timer above 50 ms, unmarked", condition(OBJ_TIMER, -1, -1, {eventparam::time(50)}), false, false, false,
         [](double t, double) { return t > 50 ? 1 : 0; }},
        {"the timer at most 50 ms", condition(OBJ_TIMER, -2, -1, {eventparam::time(50)}), true, false, false,
         [](double t, double) { return t <= 50 ? 1 : 0; }},
        {"the timer at 100 ms", condition(OBJ_TIMER, -3, -1, {eventparam::time(100)}), true, false, false,
         [](double t, double b) { return b < 100 && t >= 100 ? 1 : 0; }},
        {"the timer at 100 ms, unmarked", condition(OBJ_TIMER, -3, -1, {eventparam::time(100)}), false, false, false,
         [](double t, double b) { return b < 100 && t >= 100 ? 1 : 0; }},
        {"every 60 ms", condition(OBJ_TIMER, -4, -1, {eventparam::every(60)}), true, false, false,
         [](double t, double b) { return static_cast<int>(t) / 60 != static_cast<int>(b) / 60 ? 1 : 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({mark(c.head, c.marked)}, {record(B, 9)});
        EngineFrame f(w, 2, 2);
        ASSERT_NE(f.run, nullptr);
        for (Tally* a : f.instances(A)) a->pushOnHandle = c.push && !c.raise;
        f.instances(A)[0]->raiseOnHandle = c.raise;
        f.instances(A)[0]->pushOnHandle = c.push;
        for (int t = 0; t < 12; t++) {
            const double before = f.run->rhTimer;
            std::vector<Ran> ran = f.ranOnTick();
            // Each run records for both instances of B.
            EXPECT_EQ(ran.size(), 2u * static_cast<size_t>(c.runs(f.run->rhTimer, before)))
                << "tick " << t << " from " << before << " to " << f.run->rhTimer;
        }
    }
}

// A holds 10, 20, 30 and B 5, 25; each row plays its ticks in turn.
TEST(EventRaiseNesting, TheActionsAfterARaiseKeepTheirEventsStateWhateverTheRaisedEventsDid) {
    struct Case {
        const char* name;
        std::vector<EventGroup> events;
        std::vector<std::vector<std::pair<Who, int32_t>>> ticks;
    };
    auto selfRaising = [](EventRecord restriction) {
        return event({raised(A), restriction, depthBelow(5)},
                     {addDepth(1), record(A, valueOf(A)), ownAction(ACT_RAISE, A), record(A, plus(valueOf(A), 5000)), addDepth(-1)});
    };
    std::vector<Case> cases = {
        {"the raised event makes an instance of the type the event selected",
         {event({always(), atLeast(A, 20)}, {ownAction(ACT_RAISE, A), record(A, valueOf(A))}),
          event({raised(A)}, {ownAction(ACT_CREATE, A)})},
         {{{{A, 1}, 20}, {{A, 2}, 30}}}},
        {"the raised event destroys the instance that raised it",
         {event({always(), atLeast(A, 20)}, {ownAction(ACT_RAISE, A), record(A, valueOf(A))}),
          event({raised(A)}, {action(KIND, 24, A)})},
         {{{{A, 1}, 20}, {{A, 2}, 30}}, {}}},
        {"the raised event narrows a type the event reached without selecting it",
         {event({always(), equals(A, 20)}, {record(B, valueOf(B)), ownAction(ACT_RAISE, A), record(B, plus(valueOf(B), 100))}),
          event({raised(A), equals(B, 25)}, {record(B, 7)})},
         {{{{B, 0}, 5}, {{B, 1}, 7}, {{B, 0}, 105}, {{B, 1}, 25}, {{B, 1}, 125}}}},
        {"the raised event narrows a type the event reaches only after the raise",
         {event({always(), equals(A, 20)}, {ownAction(ACT_RAISE, A), record(B, valueOf(B))}),
          event({raised(A), equals(B, 25)}, {record(B, 7)})},
         {{{{B, 1}, 7}, {{B, 0}, 5}, {{B, 1}, 25}}}},
        {"only one action when the event loops: the raised run of the same event runs nothing",
         {event({always(), equals(A, 20)}, {ownAction(ACT_RAISE, A)}), selfRaising(condition(-1, -7))},
         {{{{A, 1}, 20}, {{A, 1}, 5020}}, {}}},
        {"repeat twice: the second level runs, the third does not",
         {event({always(), equals(A, 20)}, {ownAction(ACT_RAISE, A)}), selfRaising(condition(-1, -5, -1, {arg(number(2))}))},
         {{{{A, 1}, 20}, {{A, 1}, 20}, {{A, 1}, 5020}, {{A, 1}, 5020}}, {}}},
    };
    for (bool logical : {true, false}) {
        EventRecord m = orMarker(logical);
        // Each event's actions run once for the union of its branches.
        cases.push_back({logical ? "a logical OR event raising one" : "a plain OR event raising one",
                         {event({always(), equals(A, 10), m, always(), equals(A, 30)},
                                {ownAction(ACT_RAISE, A), record(A, valueOf(A))}),
                          event({raised(A), equals(B, 5), m, raised(A), equals(B, 25)}, {record(B, valueOf(B))})},
                         {{{{B, 0}, 5}, {{B, 1}, 25}, {{A, 0}, 10}, {{B, 0}, 5}, {{B, 1}, 25}, {{A, 2}, 30}}}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playTicks(c.events, c.ticks);
    }
}

// A fast loop started from an action leaves the caller's selection stale (its turns evaluated
// events), while the caller's repeat over the instances it selected goes on. A raise after the loop
// whose listener narrows that type leaves its links as the caller had them: the repeat reaches every
// instance it selected. A holds 10, 20, 30 and B 5, 25.
TEST(EventRaiseNesting, ARaiseAfterAFastLoopLeavesTheCallersRepeatItsInstances) {
    auto loopName = [](const char16_t* n) { return eventparam::expression(45, 0, ExpressionWriter().string(n)); };
    auto startLoop = [&](int32_t turns) { return action(-1, 14, -1, {loopName(u"n"), arg(number(turns))}); };
    auto onLoop = [&](const char16_t* n) { return condition(-1, -16, -1, {loopName(n)}); };
    // The listener keeps only A's 20: its chain ends there while it runs.
    const EventGroup narrowsA = event({raised(B), equals(A, 20)}, {record(B, 7)});
    struct Case {
        const char* name;
        std::vector<EventGroup> events;
        std::vector<std::pair<Who, int32_t>> ran;
    };
    const std::vector<std::pair<Who, int32_t>> everyA = {{{A, 0}, 10}, {{B, 0}, 7}, {{A, 1}, 20}, {{B, 1}, 7}, {{A, 2}, 30}};
    const std::vector<Case> cases = {
        {"no fast loop",
         {event({always(), atLeast(A, 10)}, {record(A, valueOf(A)), ownAction(ACT_RAISE, B)}), narrowsA},
         everyA},
        {"the turns evaluate an event of another loop, which holds no condition",
         {event({always(), atLeast(A, 10)}, {record(A, valueOf(A)), startLoop(2), ownAction(ACT_RAISE, B)}),
          event({onLoop(u"other")}, {record(B, 1)}), narrowsA},
         everyA},
        {"the turns narrow the same type to nothing",
         {event({always(), atLeast(A, 10)}, {record(A, valueOf(A)), startLoop(1), ownAction(ACT_RAISE, B)}),
          event({onLoop(u"n"), atLeast(A, 99)}, {record(B, 1)}), narrowsA},
         everyA},
        {"the repeat over a qualifier listing the type",
         {event({always(), atLeast(A, 10)}, {record(engine::QUALIFIER, valueOf(engine::QUALIFIER)), startLoop(1), ownAction(ACT_RAISE, B)}),
          event({onLoop(u"other")}, {record(B, 1)}), narrowsA},
         everyA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playTicks(c.events, {c.ran, c.ran});
    }
}

// Fast loops and raises inside one another, each level on its own selection. A holds 10, 20, 30
// and B 5, 25; the caller keeps A's 20 and 30 and raises from each B in turn.
TEST(EventRaiseNesting, FastLoopsAndRaisesInsideOneAnotherLeaveEachLevelItsOwnSelection) {
    auto loopName = [](const char16_t* n) { return eventparam::expression(45, 0, ExpressionWriter().string(n)); };
    auto startLoop = [&](const char16_t* n, int32_t turns) { return action(-1, 14, -1, {loopName(n), arg(number(turns))}); };
    auto onLoop = [&](const char16_t* n) { return condition(-1, -16, -1, {loopName(n)}); };
    const EventGroup caller = event({always(), atLeast(A, 20)}, {ownAction(ACT_RAISE, B), record(A, valueOf(A))});
    struct Case {
        const char* name;
        std::vector<EventGroup> events;
        std::vector<std::vector<std::pair<Who, int32_t>>> ticks;
    };
    // What one raise of the first case records: 2 x 2 inner turns keeping A's 10, then, the last
    // event the turns evaluated having selected no B, every B.
    const std::vector<std::pair<Who, int32_t>> nested = {{{A, 0}, 1}, {{A, 0}, 1}, {{A, 0}, 1}, {{A, 0}, 1}, {{B, 0}, 5}, {{B, 1}, 25}};
    auto then = [](std::vector<std::pair<Who, int32_t>> v, std::pair<Who, int32_t> last) {
        v.push_back(last);
        return v;
    };
    auto selfRaised = [] {
        std::vector<std::pair<Who, int32_t>> out;
        for (size_t k = 0; k < 3; k++) {
            const int32_t v = 10 * static_cast<int32_t>(k + 1);
            out.push_back({{A, k}, v});
            for (int l = 0; l < 3; l++) out.push_back({{A, k}, v + 100});
            for (int l = 0; l < 3; l++) out.push_back({{A, k}, v + 200});
        }
        return out;
    };
    std::vector<std::pair<Who, int32_t>> twice = then(nested, {{A, 1}, 20});
    for (const auto& r : then(nested, {{A, 2}, 30})) twice.push_back(r);
    const std::vector<Case> cases = {
        {"nested fast loops started from the listener",
         {caller, event({raised(B)}, {startLoop(u"n", 2), record(B, valueOf(B))}), event({onLoop(u"n")}, {startLoop(u"m", 2)}),
          event({onLoop(u"m"), equals(A, 10)}, {record(A, 1)})},
         {twice}},
        // The caller's repeat over every A is under way when it raises (after a fast loop): the
        // listener starts a loop whose turn raises again from B's 25, and both levels keep A's 20.
        {"a raise inside a fast loop inside a raise, narrowing A",
         {event({always(), atLeast(A, 10)}, {record(A, valueOf(A)), startLoop(u"x", 1), ownAction(ACT_RAISE, B)}),
          event({raised(B), depthBelow(1)}, {addDepth(1), startLoop(u"n", 1), addDepth(-1)}),
          event({onLoop(u"n"), equals(B, 25)}, {ownAction(ACT_RAISE, B)}), event({raised(B), equals(A, 20)}, {record(A, 3)})},
         {{{{A, 0}, 10}, {{A, 1}, 3}, {{A, 1}, 3}, {{A, 1}, 20}, {{A, 1}, 3}, {{A, 1}, 3}, {{A, 2}, 30}}}},
        {"the listener destroys the instances the caller walks",
         {caller, event({raised(B), atLeast(A, 0)}, {action(KIND, 24, A)})},
         {{{{A, 1}, 20}, {{A, 2}, 30}}, {}}},
        // Each instance of A raises, after a fast loop; the listener, which keeps the raiser alone,
        // raises again from it after a fast loop of its own, three levels deep.
        {"the listener raises itself after a fast loop, three levels deep",
         {event({always(), atLeast(A, 10)}, {record(A, valueOf(A)), startLoop(u"x", 1), ownAction(ACT_RAISE, A)}),
          event({onLoop(u"other")}, {record(B, 1)}),
          event({raised(A), depthBelow(3)},
                {addDepth(1), record(A, plus(valueOf(A), 100)), startLoop(u"x", 1), ownAction(ACT_RAISE, A),
                 record(A, plus(valueOf(A), 200)), addDepth(-1)})},
         {selfRaised()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playTicks(c.events, c.ticks);
    }
}

}  // namespace eventraisenesting_test
