// The for-each loops object in a running frame: loops over selected objects and over groups, their
// index, pause and resume, groups and membership, and objects held by fixed value across ticks.
#include <gtest/gtest.h>

#include <algorithm>

#include "Extensions/Logic/LogicFixture.h"
#include "Logic/CRunForEach.h"
#include "Support/LogCapture.h"

namespace logictest {
namespace foreach_test {

constexpr int OUT = 1, SHIP = 2, ROCK = 3, FE = 5;
constexpr int T_FE = 32;

// One Out object serves as the shared scoreboard: its values hold the counters and step flags the
// tests read. One Rock gives loops over a second type, and the ships stand at x 0, 10, 20 and so
// on with handles from 10 up, clear of the fixed handles 1 to 3.
FrameLayout loopFrame(int ships = 3) {
    FrameLayout layout;
    layout.types = {activeType(OUT, u"Out"), activeType(SHIP, u"Ship"), activeType(ROCK, u"Rock"), extensionType(FE, 0, u"Loops")};
    layout.extensions = {u"ForEach"};
    layout.objects = {{1, OUT, 0, 0, 0, 0, 0}, {2, FE, 0, 0, 0, 0, 0}, {3, ROCK, 0, 0, 0, 0, 0}};
    for (int k = 0; k < ships; k++) layout.objects.push_back({10 + k, SHIP, 10 * k, 0, 0, 0, 0});
    return layout;
}

EventParam objectOf(int oi) { return eventparam::object(oi, ACTIVE); }
// Used on OUT as a gate: an event runs only in the step its value stands for, and an action of
// that event then changes the value so that it does not run again.
EventRecord valueIs(int oi, int n, int32_t v) { return condition(ACTIVE, -27, oi, {eventparam::valueNumber(n), expr(v)}); }
EventRecord onLoop(std::u16string_view name) { return ownCondition(T_FE, FE, CRunForEach::CND_ONLOOP, {text(name)}); }
EventRecord onObject(std::u16string_view name) { return ownCondition(T_FE, FE, CRunForEach::CND_ONLOOPOBJECT, {text(name)}); }
// Action 0 loops over the selected objects of a type; action 4, used through act below, loops over
// a group instead.
EventRecord startLoop(std::u16string_view name, int oi) { return ownAction(T_FE, FE, 0, {text(name), objectOf(oi)}); }
// The numbers used below: 1 pauses a loop, 2 resumes it, 3 sets its index, 4 loops over a group, 5
// and 7 add and remove selected objects of a group, 6 and 8 add and remove a plain value.
EventRecord act(int n, std::vector<EventParam> params) { return ownAction(T_FE, FE, n, std::move(params)); }
// Expressions as the tests read them: 0 is the fixed value of the turn's object, 1 the loop's
// index, 2 the loop's count of objects, 3 the size of a group.
ExpressionWriter fe(int n, std::u16string_view name) { return own(T_FE, FE, n, {ExpressionWriter().string(name)}); }
ExpressionWriter outValue(int n) { return ExpressionWriter().objectNumbered(ACTIVE, 16, OUT, n); }

TEST(ForEach, ALoopVisitsEachSelectedObjectOnceAndAlone) {
    EventProgramWriter p = programWriter();
    // The start action names the ship type: it repeats for each ship, and the loop starts once.
    p.event({always()}, {startLoop(u"L", SHIP)});
    // Out is a single object, so its value 0 counts turns; the ships' own values in the next event
    // show which ship each turn selected.
    p.event({onLoop(u"L")}, {addValue(OUT, 0, 1)});
    p.event({onObject(u"L")}, {addValue(SHIP, 0, 1), setValue(SHIP, 1, fe(1, u"L")), setValue(SHIP, 2, fe(0, u"L")),
                               setValue(SHIP, 4, fe(2, u"L"))});
    // On the trigger of a turn, the object of the turn before.
    p.event({onLoop(u"L"), onObject(u"L")}, {addValue(SHIP, 3, 1)});
    LogicFrame f(loopFrame(), p);
    ASSERT_NE(f.run, nullptr);
    // Building the LogicFrame has already run a first tick, so results can be read without calling
    // tick().
    EXPECT_EQ(LogicFrame::intValue(f.object(OUT), 0), 3);
    std::vector<int32_t> indexes;
    for (CObject* ship : f.objects(SHIP)) {
        EXPECT_EQ(LogicFrame::intValue(ship, 0), 1);
        EXPECT_EQ(LogicFrame::intValue(ship, 2), ship->fixedValue());
        EXPECT_EQ(LogicFrame::intValue(ship, 4), 3);
        // The turn of index 1 finds ship 0 as the previous object and the turn of index 2 finds
        // ship 1. The ship of index 2 has no turn after it, so its value 3 stays 0.
        EXPECT_EQ(LogicFrame::intValue(ship, 3), LogicFrame::intValue(ship, 1) < 2 ? 1 : 0);
        indexes.push_back(LogicFrame::intValue(ship, 1));
    }
    // Sorted because the test asks that the indexes 0, 1 and 2 are each given once, not which ship
    // gets which.
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (std::vector<int32_t>{0, 1, 2}));
    auto* loops = f.kind<CRunForEach>(FE);
    ASSERT_NE(loops, nullptr);
    EXPECT_TRUE(loops->forEachLoops.empty());
    EXPECT_EQ(loops->currentForEach, nullptr);
}

TEST(ForEach, AGroupLoopSkipsDestroyedObjectsAndNewerOnesInTheirSlots) {
    EventProgramWriter p = programWriter();
    // This runs at every tick, yet the group stays at three entries: a selected object already in
    // the group is not added a second time. Otherwise the turn counts below would grow by more
    // than 3 a tick.
    p.event({always()}, {act(5, {objectOf(SHIP), text(u"G")}), setValue(OUT, 2, fe(3, u"G"))});
    p.event({always()}, {act(4, {text(u"L"), text(u"G")})});
    p.event({onLoop(u"L")}, {addValue(OUT, 0, 1)});
    p.event({onObject(u"L")}, {addValue(SHIP, 0, 1), addValue(OUT, 1, 1)});
    LogicFrame f(loopFrame(), p);
    ASSERT_NE(f.run, nullptr);
    CObject* out = f.object(OUT);
    EXPECT_EQ(LogicFrame::intValue(out, 0), 3);
    EXPECT_EQ(LogicFrame::intValue(out, 1), 3);
    EXPECT_EQ(LogicFrame::intValue(out, 2), 3);
    // A ship destroyed: its turn comes, without an object.
    CObject* gone = f.object(SHIP, 0);
    // The slot is noted before the kill, so that the rock created later can be checked to land in
    // the same one.
    const int16_t slot = gone->hoNumber;
    f.run->f_KillObject(slot, true);
    f.tick();
    // The destroyed ship's value stays in the group, so the tick still adds three turns (3 + 3),
    // while only two of them have an object (3 + 2).
    EXPECT_EQ(LogicFrame::intValue(out, 0), 6);
    EXPECT_EQ(LogicFrame::intValue(out, 1), 5);
    // A rock in its slot does not answer for it: were it handed to the turn, the ships' action would
    // find their type unselected and run on all of them.
    ASSERT_EQ(f.run->f_CreateObject(-1, ROCK, 0, 0, -1, 0, -1, -1), slot);
    f.tick();
    EXPECT_EQ(LogicFrame::intValue(out, 0), 9);
    EXPECT_EQ(LogicFrame::intValue(out, 1), 7);
    // Only the two surviving ships are listed, each visited once in each of the three ticks. A
    // turn that ran on the whole type would push them past 3.
    for (CObject* ship : f.objects(SHIP)) EXPECT_EQ(LogicFrame::intValue(ship, 0), 3);
}

TEST(ForEach, TheIndexSetToTheEndEndsTheLoopAfterTheTurn) {
    EventProgramWriter p = programWriter();
    p.event({always()}, {startLoop(u"L", SHIP)});
    // Expression 2 gives 3, the count, so the index lands just past the last valid one, 2. The
    // turn under way finishes, and no other follows.
    p.event({onLoop(u"L")}, {addValue(OUT, 0, 1), act(3, {text(u"L"), expr(fe(2, u"L"))})});
    LogicFrame f(loopFrame(), p);
    ASSERT_NE(f.run, nullptr);
    EXPECT_EQ(LogicFrame::intValue(f.object(OUT), 0), 1);
}

TEST(ForEach, AnIndexOutsideTheListGivesTurnsWithoutObject) {
    EventProgramWriter p = programWriter();
    p.event({always()}, {startLoop(u"L", SHIP)});
    // This event has to come before the next one: the first turn then already has index -3 when
    // the sum is taken, and adds 0 instead of the first ship's fixed value. The gate on value 4
    // keeps the index from being moved again.
    p.event({onLoop(u"L"), valueIs(OUT, 4, 0)}, {setValue(OUT, 4, number(1)), act(3, {text(u"L"), expr(-3)})});
    // Builds value 3 of Out plus the fixed value of the turn's object; a turn without an object
    // adds 0.
    ExpressionWriter sum = outValue(3);
    sum.add().append(fe(0, u"L"));
    p.event({onLoop(u"L")}, {addValue(OUT, 0, 1), setValue(OUT, 3, sum)});
    p.event({onObject(u"L")}, {addValue(OUT, 1, 1)});
    LogicFrame f(loopFrame(), p);
    ASSERT_NE(f.run, nullptr);
    CObject* out = f.object(OUT);
    // The first turn moves the index to -3; -2 and -1 have no object; 0 to 2 visit the ships.
    EXPECT_EQ(LogicFrame::intValue(out, 0), 6);
    // The first turn lost its object when its index was moved, so the first ship is counted only
    // once, when the index comes back to 0.
    EXPECT_EQ(LogicFrame::intValue(out, 1), 3);
    // Added up unsigned because the sum of fixed values can pass the range of int32_t, where
    // signed overflow is undefined. The cast below compares the same 32 bits.
    uint32_t fixedSum = 0;
    for (CObject* ship : f.objects(SHIP)) fixedSum += static_cast<uint32_t>(ship->fixedValue());
    EXPECT_EQ(LogicFrame::intValue(out, 3), static_cast<int32_t>(fixedSum));
}

TEST(ForEach, APausedLoopWaitsAndResumesAtItsNextTurn) {
    EventProgramWriter p = programWriter();
    // One step a tick: start, nothing, resume.
    p.event({always(), valueIs(OUT, 5, 2)}, {setValue(OUT, 5, number(3)), act(2, {text(u"L")})});
    // The steps are written last to first on purpose. If the event for 0 came first, it would set
    // 1, and the event for 1 would then match in the same tick, running several steps at once.
    p.event({always(), valueIs(OUT, 5, 1)}, {setValue(OUT, 5, number(2))});
    p.event({always(), valueIs(OUT, 5, 0)}, {setValue(OUT, 5, number(1)), startLoop(u"L", SHIP)});
    p.event({onLoop(u"L")}, {addValue(OUT, 0, 1)});
    // The event above has already counted this turn, so the value 2 means the second turn. The
    // pause does not cut that turn short: the events below still run for it.
    p.event({onLoop(u"L"), valueIs(OUT, 0, 2)}, {act(1, {text(u"L")})});
    p.event({onLoop(u"L"), ownCondition(T_FE, FE, CRunForEach::CND_PAUSED, {text(u"L")})}, {addValue(OUT, 3, 1)});
    p.event({onObject(u"L")}, {addValue(SHIP, 0, 1)});
    LogicFrame f(loopFrame(), p);
    ASSERT_NE(f.run, nullptr);
    CObject* out = f.object(OUT);
    auto* loops = f.kind<CRunForEach>(FE);
    ASSERT_NE(loops, nullptr);
    f.tick();  // the second tick does nothing
    EXPECT_EQ(LogicFrame::intValue(out, 0), 2);
    EXPECT_EQ(LogicFrame::intValue(out, 3), 1);  // paused until its next step
    ASSERT_EQ(loops->pausedLoops.count(u"L"), 1u);
    // The index is already that of the turn to come: the second turn, index 1, was completed, so
    // the resumed loop visits only the last ship.
    EXPECT_EQ(loops->pausedLoops[u"L"]->loopIndex, 2);
    EXPECT_TRUE(loops->forEachLoops.empty());
    f.tick();
    EXPECT_EQ(LogicFrame::intValue(out, 0), 3);
    EXPECT_TRUE(loops->pausedLoops.empty());
    // Pausing neither skipped a ship nor gave one a second turn.
    for (CObject* ship : f.objects(SHIP)) EXPECT_EQ(LogicFrame::intValue(ship, 0), 1);
}

TEST(ForEach, ALoopOfTheSameNameInsideATurnLeavesTheOuterRunning) {
    EventProgramWriter p = programWriter();
    p.event({always()}, {startLoop(u"L", SHIP)});
    // The flag is set before the inner loop starts because the inner turns run inside the start
    // action. Set afterwards, the rock's own turn would pass the gate and start yet another loop
    // of the name.
    p.event({onObject(u"L"), valueIs(OUT, 4, 0)}, {setValue(OUT, 4, number(1)), startLoop(u"L", ROCK)});
    // With two loops named L running, the expression answers for the innermost: 1 during the
    // rock's turn, 3 again once the outer loop goes on.
    p.event({onLoop(u"L")}, {addValue(OUT, 0, 1), setValue(OUT, 3, fe(2, u"L"))});
    LogicFrame f(loopFrame(), p);
    ASSERT_NE(f.run, nullptr);
    CObject* out = f.object(OUT);
    // Three turns of the outer loop, one of the inner; the outer's last turn reads its own count.
    EXPECT_EQ(LogicFrame::intValue(out, 0), 4);
    EXPECT_EQ(LogicFrame::intValue(out, 3), 3);
    EXPECT_TRUE(f.kind<CRunForEach>(FE)->forEachLoops.empty());
}

TEST(ForEach, GroupsKeepDuplicatesOfValuesAndEndWhenEmptied) {
    EventProgramWriter p = programWriter();
    p.event({always(), valueIs(OUT, 5, 0)},
            {setValue(OUT, 5, number(1)), act(6, {expr(77), text(u"H")}), act(6, {expr(77), text(u"H")}),
             act(5, {objectOf(SHIP), text(u"G")}), act(5, {objectOf(SHIP), text(u"G")}), setValue(OUT, 0, fe(3, u"H")),
             setValue(OUT, 1, fe(3, u"G")), act(8, {expr(77), text(u"H")}), setValue(OUT, 2, fe(3, u"H")),
             act(8, {expr(77), text(u"H")}), setValue(OUT, 3, fe(3, u"H")), act(7, {objectOf(SHIP), text(u"G")}),
             setValue(OUT, 4, fe(3, u"G")), act(6, {expr(0), text(u"Z")}), act(8, {expr(0), text(u"Q")}),
             act(4, {text(u"L"), text(u"Nope")})});
    p.event({onLoop(u"L")}, {addValue(OUT, 6, 1)});
    LogicFrame f(loopFrame(), p);
    ASSERT_NE(f.run, nullptr);
    CObject* out = f.object(OUT);
    // Plain values are kept twice, so 77 added two times gives 2, then 1 and 0 as each removal
    // takes one copy. Ships added twice still count 3.
    EXPECT_EQ(LogicFrame::intValue(out, 0), 2);
    EXPECT_EQ(LogicFrame::intValue(out, 1), 3);
    EXPECT_EQ(LogicFrame::intValue(out, 2), 1);
    EXPECT_EQ(LogicFrame::intValue(out, 3), 0);
    EXPECT_EQ(LogicFrame::intValue(out, 4), 2);  // read after the first pass: the others follow it
    EXPECT_EQ(LogicFrame::intValue(out, 6), 0);
    // G and H end when their last value leaves. Adding 0 to Z, removing from the unknown Q and
    // looping over the unknown Nope create no group either.
    EXPECT_TRUE(f.kind<CRunForEach>(FE)->groups.empty());
}

// A group holds a value as long as one of its copies is left, and loses only the first copy at a
// removal.
TEST(ForEach, AGroupHoldsAValueUntilItsLastCopyLeaves) {
    FixedValueList g{5, 7, 5};
    // The steps run on one list, each from the state the last one left. Removing 5 from {5, 7, 5}
    // leaves {7, 5}, which still holds 5; removing the absent 9 changes nothing; once the second 5
    // goes, only 7 is held.
    const struct {
        bool push;
        int32_t value;
        std::vector<int32_t> after;
        bool holds5, holds7;
    } steps[] = {
        {false, 5, {7, 5}, true, true}, {false, 9, {7, 5}, true, true}, {true, 7, {7, 5, 7}, true, true},
        {false, 5, {7, 7}, false, true}, {false, 7, {7}, false, true},   {false, 7, {}, false, false},
    };
    for (const auto& s : steps) {
        if (s.push)
            g.push(s.value);
        else
            g.removeFirst(s.value);
        EXPECT_EQ(g.values(), s.after) << s.value;
        EXPECT_EQ(g.holds(5), s.holds5) << s.value;
        EXPECT_EQ(g.holds(7), s.holds7) << s.value;
    }
    EXPECT_TRUE(g.empty());
}

TEST(ForEach, MembershipOfGroupsAndLoopsNegatedOrNot) {
    EventProgramWriter p = programWriter();
    // The condition names the ship type, so it narrows the selection to the ships that pass, and
    // the action after it marks just those.
    auto member = [](int n, std::u16string_view name, bool negated) {
        return ownCondition(T_FE, FE, n, {objectOf(SHIP), text(name)}, negated);
    };
    p.event({everyTick(member(CRunForEach::CND_PARTOFGROUP, u"G", false))}, {addValue(SHIP, 0, 1)});
    p.event({everyTick(member(CRunForEach::CND_PARTOFGROUP, u"G", true))}, {addValue(SHIP, 1, 1)});
    p.event({everyTick(member(CRunForEach::CND_PARTOFGROUP, u"Missing", false))}, {addValue(SHIP, 2, 1)});
    p.event({everyTick(member(CRunForEach::CND_PARTOFGROUP, u"Missing", true))}, {addValue(SHIP, 3, 1)});
    // In the tick run by the constructor G does not exist yet, so no loop starts there.
    p.event({always()}, {act(4, {text(u"L"), text(u"G")})});
    p.event({onLoop(u"L"), member(CRunForEach::CND_PARTOFLOOP, u"L", false)}, {addValue(SHIP, 4, 1)});
    p.event({onLoop(u"L"), member(CRunForEach::CND_PARTOFLOOP, u"L", true)}, {addValue(SHIP, 5, 1)});
    LogicFrame f(loopFrame(), p);
    ASSERT_NE(f.run, nullptr);
    auto* loops = f.kind<CRunForEach>(FE);
    ASSERT_NE(loops, nullptr);
    std::vector<CObject*> ships = f.objects(SHIP);
    ASSERT_EQ(ships.size(), 3u);
    // The group is written directly, leaving out the middle ship, so that members and non-members
    // are tested side by side.
    loops->groups[u"G"] = {ships[0]->fixedValue(), ships[2]->fixedValue()};
    // The constructor's tick has already raised the negated counters, as no group existed. They
    // are cleared so that the next tick alone is measured.
    for (CObject* ship : ships)
        for (int n = 0; n < 6; n++) LogicFrame::value(ship, n)->forceInt(0);
    f.tick();
    // Values 4 and 5 reach 2 because the loop over G has two turns, and membership is tested
    // against the whole loop in each of them, not just the turn's object. A missing group has no
    // members, so its negated test passes for all three ships.
    const std::vector<std::vector<int32_t>> expected = {{1, 0, 0, 1, 2, 0}, {0, 1, 0, 1, 0, 2}, {1, 0, 0, 1, 2, 0}};
    for (size_t k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        std::vector<int32_t> got;
        for (int n = 0; n < 6; n++) got.push_back(LogicFrame::intValue(ships[k], n));
        EXPECT_EQ(got, expected[k]);
    }
}

TEST(ForEach, TurnsSpendTheRunsBudgetAndNestedStartsStopAtTheCap) {
    {
        EventProgramWriter p = programWriter();
        // Started by the test: a loop that keeps moving its index back.
        p.event({always(), valueIs(OUT, 5, 7)}, {setValue(OUT, 5, number(1)), startLoop(u"L", SHIP)});
        // From -1 the index steps to 0 again, so the loop cannot reach its end by itself and only
        // the budget stops it.
        p.event({onLoop(u"L")}, {addValue(OUT, 0, 1), act(3, {text(u"L"), expr(-1)})});
        LogicFrame f(loopFrame(), p);
        ASSERT_NE(f.run, nullptr);
        // The start waits for value 7, which the constructor's tick does not see, so the budget
        // can be lowered before the loop begins.
        f.run->fastLoopTurnsLeft = 50;
        LogicFrame::value(f.object(OUT), 5)->forceInt(7);
        f.tick();
        EXPECT_EQ(LogicFrame::intValue(f.object(OUT), 0), 50);
        EXPECT_EQ(f.run->fastLoopTurnsLeft, 0);
    }
    // A loop that starts itself from its own turn.
    LogCapture log;
    EventProgramWriter p = programWriter();
    p.event({always(), valueIs(OUT, 5, 0)}, {setValue(OUT, 5, number(1)), startLoop(u"L", ROCK)});
    // There is no gate here, so each turn opens a further loop inside itself. The rock is a single
    // object, which makes one turn per level, and the count on Out is then the depth reached.
    p.event({onObject(u"L")}, {addValue(OUT, 0, 1), startLoop(u"L", ROCK)});
    // The nesting happens during this construction, so the log capture has to exist before it.
    LogicFrame f(loopFrame(), p);
    ASSERT_NE(f.run, nullptr);
    EXPECT_GT(LogicFrame::intValue(f.object(OUT), 0), 100);
    // The test pins the depth to a range, above 100 and below 257, rather than to one exact
    // number.
    EXPECT_LT(LogicFrame::intValue(f.object(OUT), 0), 257);
    EXPECT_TRUE(log.contains("nested too deeply"));
    EXPECT_TRUE(f.kind<CRunForEach>(FE)->forEachLoops.empty());
    // The run must still be able to tick after the cap was hit; value 5 is now 1, so the loop is
    // not started again.
    f.tick();
}

}  // namespace foreach_test
}  // namespace logictest
