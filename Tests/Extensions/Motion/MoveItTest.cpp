// The move-it object: its moves in equal integer steps at a speed or in a number of ticks, its
// arrival events one object at a time, its stops and queue, its expressions and their -1, and
// objects destroyed while queued, while moving and after arriving (a newcomer in their slot is
// never moved for them).
#include <gtest/gtest.h>

#include "Extensions/Motion/MoversFixture.h"
#include "Motion/CRunMoveIt.h"

namespace moverstest {
namespace {

using motiontest::addGlobal;
using motiontest::atStep;
using motiontest::extExpression;
using motiontest::I;
using motiontest::intParam;
using motiontest::objectParam;
using motiontest::programWriter;
using motiontest::setGlobal;

constexpr int MOVEIT = 1, MA = 2, MB = 3;
constexpr int MOVEIT_KIND = 32;
// Globals of the arrival events: the count, the arrived objects' fixed values (weighted by order),
// and a value read inside the first arrival.
constexpr int G_ARRIVALS = 2, G_FIXED = 3, G_INSIDE = 4, G_RESULT = 5;

EventRecord moveItAction(int n, std::vector<EventParam> params = {}) {
    return action(MOVEIT_KIND, 80 + n, MOVEIT, std::move(params));
}
EventRecord queueObject(int oi) { return moveItAction(5, {objectParam(oi)}); }
ExpressionWriter moveItExp(int n, const std::vector<motiontest::Arg>& args = {}) {
    return extExpression(MOVEIT_KIND, MOVEIT, n, args);
}
// The arrival event counts the arrivals and notes the fixed value of the last one.
void arrivals(EventProgramWriter& w, std::vector<EventRecord> more = {}) {
    std::vector<EventRecord> acts = {addGlobal(G_ARRIVALS, ExpressionWriter().integer(1)),
                                     setGlobal(G_FIXED, moveItExp(11))};
    for (EventRecord& r : more) acts.push_back(std::move(r));
    w.event({condition(MOVEIT_KIND, -81, MOVEIT)}, acts);
}

struct MoveItFrame : MoversFrame {
    explicit MoveItFrame(EventProgramWriter w, int32_t ax = 0, int32_t ay = 0)
        : MoversFrame({{MOVEIT, u"MoveIt"}}, {{MA}, {MB}}, {},
                      {{10, MOVEIT, 0, 0, 0, 0, 0}, {11, MA, ax, ay, 0, 0, 0}, {12, MB, 200, 200, 0, 0, 0}},
                      std::move(w)) {}
    CRunMoveIt* moveIt() const { return ext<CRunMoveIt>(MOVEIT); }
};

TEST(MoveIt, MovesInEqualStepsAndArrivesOnce) {
    struct Case {
        const char* what;
        int action;     // 0 at a speed in tenths of a pixel, 1 in a number of ticks
        int32_t value;  // the speed or the count
        int32_t toX, toY;
        std::vector<std::pair<int32_t, int32_t>> trail;  // A's place after each tick, the arrival last
    };
    const Case cases[] = {
        {"10 pixels in 3 ticks", 1, 3, 10, 0, {{3, 0}, {6, 0}, {10, 0}}},
        {"a count of 1 is one step", 1, 1, -7, 9, {{-7, 9}}},
        {"a count of 0 is one step", 1, 0, 50, 50, {{50, 50}}},
        {"a count below 0 is one step", 1, -4, 5, 5, {{5, 5}}},
        {"steps truncate toward zero", 1, 4, -10, 3, {{-2, 0}, {-5, 1}, {-7, 2}, {-10, 3}}},
        // 10 pixels at 4 tenths a tick... 2.5 pixels: 4 steps.
        {"at a speed: distance / speed ticks", 0, 25, 0, 10, {{0, 2}, {0, 5}, {0, 7}, {0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {queueObject(MA), moveItAction(c.action, {intParam(c.toX), intParam(c.toY), intParam(c.value)})});
        arrivals(w);
        MoveItFrame f(w);
        ASSERT_NE(f.moveIt(), nullptr);
        f.step(1);  // queued and started: the object steps from the next tick
        EXPECT_EQ(f.at(MA), std::make_pair(0, 0));
        for (size_t k = 0; k < c.trail.size(); k++) {
            f.tick();
            EXPECT_EQ(f.at(MA), c.trail[k]) << "tick " << k + 1;
            EXPECT_EQ(f.g(G_ARRIVALS), k + 1 == c.trail.size() ? 1 : 0) << "tick " << k + 1;
        }
        f.tick();
        EXPECT_EQ(f.at(MA), c.trail.back());
        EXPECT_EQ(f.g(G_ARRIVALS), 1);
        EXPECT_EQ(f.g(G_FIXED), f.object(MA)->fixedValue());
        EXPECT_TRUE(f.moveIt()->moves().empty());
    }
}

TEST(MoveIt, ASpeedOf100PixelsAt25TenthsTakes40Steps) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {queueObject(MA), moveItAction(0, {intParam(60), intParam(80), intParam(25)})});
    arrivals(w);
    MoveItFrame f(w);
    f.step(1);
    ASSERT_EQ(f.moveIt()->moves().size(), 1u);
    EXPECT_EQ(f.moveIt()->moves()[0].cycles, 40);
}

TEST(MoveIt, ASpeedOfZeroOrLessKeepsTheQueue) {
    for (int32_t speed : {0, -10}) {
        SCOPED_TRACE(speed);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {queueObject(MA), queueObject(MB), moveItAction(0, {intParam(60), intParam(0), intParam(speed)})});
        // The next move in ticks takes the objects still queued.
        w.event({atStep(2)}, {moveItAction(1, {intParam(40), intParam(0), intParam(2)})});
        MoveItFrame f(w);
        f.step(1);
        f.tick();
        EXPECT_EQ(f.at(MA), std::make_pair(0, 0));
        EXPECT_EQ(f.moveIt()->queue.size(), 2u);
        EXPECT_TRUE(f.moveIt()->moves().empty());
        f.step(2);
        EXPECT_TRUE(f.moveIt()->queue.empty());
        EXPECT_EQ(f.moveIt()->moves().size(), 2u);
    }
}

TEST(MoveIt, AnObjectQueuedTwiceRestartsItsOneMove) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {queueObject(MA), moveItAction(1, {intParam(100), intParam(0), intParam(10)})});
    // After two steps (at 20), a new move in 4 ticks to 0: queued twice, one item restarted twice.
    w.event({atStep(3)}, {queueObject(MA), queueObject(MA), moveItAction(1, {intParam(0), intParam(0), intParam(4)})});
    arrivals(w);
    MoveItFrame f(w);
    f.step(1);
    f.tick();
    f.tick();
    EXPECT_EQ(f.at(MA), std::make_pair(20, 0));
    f.step(3);  // the tick's step ran before the events: 30, the move restarts from there
    ASSERT_EQ(f.moveIt()->moves().size(), 1u);
    const CRunMoveIt::Item& m = f.moveIt()->moves()[0];
    EXPECT_EQ(m.sourceX, 30);
    EXPECT_EQ(m.cycles, 4);
    EXPECT_EQ(m.step, 0);
    std::vector<int32_t> xs;
    for (int i = 0; i < 4; i++) {
        f.tick();
        xs.push_back(f.at(MA).first);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{23, 15, 8, 0}));
    EXPECT_EQ(f.g(G_ARRIVALS), 1);
}

TEST(MoveIt, EachArrivalRunsBeforeTheNextItemSteps) {
    // A and B both arrive in one tick. Inside each arrival the rest of the way of the item now at
    // index 0 is added up: at A's, B still 30 pixels away (not yet stepped); at B's, no item (-1).
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {queueObject(MA), moveItAction(1, {intParam(0), intParam(30), intParam(1)}),
                          queueObject(MB), moveItAction(1, {intParam(200), intParam(230), intParam(1)})});
    arrivals(w, {addGlobal(G_INSIDE, moveItExp(8, {I(0)})),
                 setGlobal(G_RESULT, ExpressionWriter().integer(0).add().append(moveItExp(0)))});
    MoveItFrame f(w);
    f.step(1);
    f.tick();
    EXPECT_EQ(f.g(G_ARRIVALS), 2);
    EXPECT_EQ(f.g(G_FIXED), f.object(MB)->fixedValue());  // B arrived last
    EXPECT_EQ(f.g(G_INSIDE), 30 - 1);
    EXPECT_EQ(f.g(G_RESULT), 0);  // each item was gone when its event ran
    EXPECT_EQ(f.at(MA), std::make_pair(0, 30));
    EXPECT_EQ(f.at(MB), std::make_pair(200, 230));
}

// "Global value `global` (from 1) equals v".
EventRecord moveItGlobalIs(int global, int32_t v) {
    return condition(-1, -8, -1, {eventparam::shortValue(50, global - 1), intParam(v)});
}

TEST(MoveIt, AnArrivalsEventChangesWhatTheRestOfItsWalkSteps) {
    // A arrives in one step, first of the walk; B, behind it, is 30 pixels from (200, 200) in 3
    // steps. What A's event does to B is what B does in the rest of the same walk.
    struct Case {
        const char* what;
        std::vector<EventRecord> inArrival;
        std::pair<int32_t, int32_t> b;  // B's place after the tick
        size_t moving;                  // items left after the tick
    };
    const Case cases[] = {
        {"nothing: B steps", {}, {210, 200}, 1},
        {"all stopped", {moveItAction(7)}, {200, 200}, 0},
        {"B stopped by its index, now 0", {moveItAction(3, {intParam(0)})}, {200, 200}, 0},
        {"an index read: the list closes up behind A, B steps", {setGlobal(G_INSIDE, moveItExp(6, {I(0)}))}, {210, 200}, 1},
        {"B's index read, then an action 8 step of B alone",
         {setGlobal(G_INSIDE, moveItExp(6, {I(0)})), moveItAction(8)}, {220, 200}, 1},
        {"B stopped by object", {moveItAction(4, {objectParam(MB)})}, {200, 200}, 0},
        {"B restarted: it takes its first step of the new way",
         {queueObject(MB), moveItAction(1, {intParam(200), intParam(260), intParam(2)})}, {200, 230}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {queueObject(MA), moveItAction(1, {intParam(30), intParam(0), intParam(1)}),
                              queueObject(MB), moveItAction(1, {intParam(230), intParam(200), intParam(3)})});
        // Only A's arrival (the first) does it.
        std::vector<EventRecord> more = c.inArrival;
        w.event({condition(MOVEIT_KIND, -81, MOVEIT), moveItGlobalIs(G_ARRIVALS, 0)}, std::move(more));
        arrivals(w);
        MoveItFrame f(w);
        f.step(1);
        f.tick();
        EXPECT_EQ(f.at(MA), std::make_pair(30, 0));
        EXPECT_EQ(f.at(MB), c.b);
        EXPECT_EQ(f.moveIt()->moves().size(), c.moving);
        EXPECT_EQ(f.g(G_ARRIVALS), 1);
    }
}

// Expression n with expression m of index k of the object as its argument (the fixed value of the
// item at k, through expression 6).
ExpressionWriter ofFixedAt(int n, int32_t index) {
    ExpressionWriter e;
    e.object(MOVEIT_KIND, 80 + n, MOVEIT);
    e.append(moveItExp(6, {I(index)}));
    e.close();
    return e;
}

TEST(MoveIt, ExpressionsAnswerForItemsAndMinusOneWithout) {
    // After one tick A (0, 0) -> (10, 0) in 5 is at (2, 0); B (200, 200) -> (200, 100) in 10 at
    // (200, 190).
    struct Case {
        const char* what;
        ExpressionWriter e;
        int32_t expected;  // INT32_MIN: the fixed value of A
    };
    const Case cases[] = {
        {"0: items", moveItExp(0), 2},
        {"1: always 0", moveItExp(1, {I(0)}), 0},
        {"2: whole way", ofFixedAt(2, 0), 10},
        {"2: no such fixed value", moveItExp(2, {I(12345)}), -1},
        {"3: rest of the way", ofFixedAt(3, 0), 8},
        {"3: none", moveItExp(3, {I(-1)}), -1},
        {"4: right", ofFixedAt(4, 0), 360},
        {"4: none", moveItExp(4, {I(7)}), -1},
        {"5: right", ofFixedAt(5, 0), 32},
        {"5: none", moveItExp(5, {I(7)}), -1},
        {"6: fixed value", moveItExp(6, {I(0)}), INT32_MIN},
        {"6: past the end", moveItExp(6, {I(2)}), -1},
        {"6: negative", moveItExp(6, {I(-1)}), -1},
        {"7: whole way", moveItExp(7, {I(1)}), 100},
        {"7: none", moveItExp(7, {I(2)}), -1},
        {"8: rest", moveItExp(8, {I(1)}), 90},
        {"8: none", moveItExp(8, {I(-1)}), -1},
        {"9: up", moveItExp(9, {I(1)}), 450},
        {"9: none", moveItExp(9, {I(9)}), -1},
        {"10: up", moveItExp(10, {I(1)}), 40},
        {"10: none", moveItExp(10, {I(9)}), -1},
        {"11: nothing arrived", moveItExp(11), -1},
        {"12: no such expression", moveItExp(12), 0},
    };
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {queueObject(MA), moveItAction(1, {intParam(10), intParam(0), intParam(5)}), queueObject(MB),
                          moveItAction(1, {intParam(200), intParam(100), intParam(10)})});
    std::vector<EventRecord> reads;
    for (size_t k = 0; k < std::size(cases); k++) reads.push_back(setGlobal(10 + static_cast<int>(k), cases[k].e));
    w.event({atStep(2)}, reads);
    MoveItFrame f(w);
    f.step(1);
    f.step(2);  // the objects' first step comes before the tick's events
    for (size_t k = 0; k < std::size(cases); k++) {
        SCOPED_TRACE(cases[k].what);
        const int32_t expected = cases[k].expected == INT32_MIN ? f.object(MA)->fixedValue() : cases[k].expected;
        EXPECT_EQ(f.g(10 + static_cast<int>(k)), expected);
    }
}

TEST(MoveIt, WaysKeepTheirAngleAndDirectionUnreduced) {
    struct Case {
        int32_t dx, dy, angle, direction;
    };
    const Case cases[] = {{10, 0, 360, 32}, {0, -10, 450, 40}, {-10, 0, 180, 16}, {0, 10, 270, 24}, {0, 0, 270, 24},
                          {10, -10, 405, 36}};
    for (const Case& c : cases) {
        CRunMoveIt::Item m{0, 5, 5, 5 + c.dx, 5 + c.dy, 1, 0};
        EXPECT_EQ(CRunMoveIt::wayAngle(m), c.angle) << c.dx << "," << c.dy;
        EXPECT_EQ(CRunMoveIt::wayDirection(m), c.direction) << c.dx << "," << c.dy;
    }
}

TEST(MoveIt, StepsWrapAtTheEndsOfTheRange) {
    // Source and destination at the ends of the int32 range: defined, wrapping as 32-bit integers.
    EXPECT_EQ(CRunMoveIt::stepPosition(INT32_MIN, INT32_MAX, 1, 1), INT32_MAX);
    EXPECT_EQ(CRunMoveIt::stepPosition(0, 10, 3, 3), 10);
    EXPECT_EQ(CRunMoveIt::stepPosition(0, -10, 1, 3), -3);
}

TEST(MoveIt, StopsRemoveItemsWithoutEvents) {
    struct Case {
        const char* what;
        EventRecord stop;
        std::vector<int> left;  // the types still moving, in order
    };
    const Case cases[] = {
        {"by fixed value", moveItAction(2, {eventparam::expression(22, 0, moveItExp(6, {I(0)}))}), {MB}},
        {"by an unknown fixed value", moveItAction(2, {intParam(-3)}), {MA, MB}},
        {"by index", moveItAction(3, {intParam(1)}), {MA}},
        {"by an index past the end", moveItAction(3, {intParam(2)}), {MA, MB}},
        {"by a negative index", moveItAction(3, {intParam(-1)}), {MA, MB}},
        {"by object", moveItAction(4, {objectParam(MB)}), {MA}},
        {"all", moveItAction(7), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {queueObject(MA), queueObject(MB), moveItAction(1, {intParam(50), intParam(50), intParam(3)})});
        w.event({atStep(2)}, {c.stop});
        arrivals(w);
        MoveItFrame f(w);
        f.step(1);
        f.step(2);
        std::vector<int> left;
        for (const CRunMoveIt::Item& m : f.moveIt()->moves())
            left.push_back(m.fixed == f.object(MA)->fixedValue() ? MA : MB);
        EXPECT_EQ(left, c.left);
        const auto a = f.at(MA);
        for (int i = 0; i < 4; i++) f.tick();
        EXPECT_EQ(f.g(G_ARRIVALS), static_cast<int32_t>(c.left.size()));
        if (std::find(c.left.begin(), c.left.end(), MA) == c.left.end()) {
            EXPECT_EQ(f.at(MA), a);
        }
    }
}

TEST(MoveIt, ClearingTheQueueMovesNothing) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {queueObject(MA), moveItAction(6), moveItAction(1, {intParam(50), intParam(50), intParam(1)})});
    MoveItFrame f(w);
    f.step(1);
    f.tick();
    EXPECT_EQ(f.at(MA), std::make_pair(0, 0));
    EXPECT_TRUE(f.moveIt()->moves().empty());
}

TEST(MoveIt, AnExtraStepFromAnActionRaisesTheArrivalThere) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {queueObject(MA), moveItAction(1, {intParam(8), intParam(0), intParam(2)})});
    // Two extra steps: the move ends inside one of them, its event runs before the next action.
    w.event({atStep(2)}, {moveItAction(8), moveItAction(8), setGlobal(G_INSIDE, moveItExp(11)),
                          setGlobal(G_RESULT, ExpressionWriter().integer(0).add().append(moveItExp(0)))});
    arrivals(w);
    MoveItFrame f(w);
    f.setG(G_INSIDE, 0);
    f.step(1);
    f.step(2);
    EXPECT_EQ(f.g(G_ARRIVALS), 1);
    EXPECT_EQ(f.g(G_INSIDE), f.object(MA)->fixedValue());
    EXPECT_EQ(f.g(G_RESULT), 0);
    EXPECT_EQ(f.at(MA), std::make_pair(8, 0));
}

TEST(MoveIt, ObjectsDestroyedAreDroppedAndTheirSlotsNewcomersLeftAlone) {
    enum When { QUEUED, MOVING, ARRIVED };
    for (When when : {QUEUED, MOVING, ARRIVED}) {
        SCOPED_TRACE(when);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {queueObject(MA)});
        w.event({atStep(2)}, {moveItAction(1, {intParam(40), intParam(0), intParam(when == ARRIVED ? 1 : 4)})});
        w.event({atStep(3)}, {setGlobal(G_RESULT, moveItExp(11))});
        arrivals(w);
        MoveItFrame f(w);
        const int32_t fixedA = f.object(MA)->fixedValue();
        f.step(1);
        CObject* newcomer = nullptr;
        if (when == QUEUED) newcomer = f.replace(f.object(MA), true);
        f.step(2);
        f.tick();
        if (when != QUEUED) newcomer = f.replace(f.object(MA), true);
        ASSERT_NE(newcomer, nullptr);
        EXPECT_NE(newcomer->fixedValue(), fixedA);
        for (int i = 0; i < 5; i++) f.tick();
        EXPECT_EQ(newcomer->hoX, 300);
        EXPECT_EQ(newcomer->hoY, 300);
        EXPECT_TRUE(f.moveIt()->moves().empty());
        EXPECT_EQ(f.g(G_ARRIVALS), when == ARRIVED ? 1 : 0);
        // The last arrived keeps its value once its object is gone.
        f.step(3);
        EXPECT_EQ(f.g(G_RESULT), when == ARRIVED ? fixedA : -1);
    }
}

}  // namespace
}  // namespace moverstest
