/*
 * Runs small event programs through the engine and checks what system conditions and actions leave
 * in the global values. A test writes events with an EventProgramWriter, loads them into a Frame,
 * ticks it and compares counters that the events raised. Group pointers can only be filled in once
 * the program is loaded, so the group tests call pointAtGroup between building the Frame and the
 * tick that uses the pointer. Counters add up over the ticks of one Frame, so expected numbers are
 * running totals; the table-driven tests give each case its own writer and Frame.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Events/EventRunSupport.h"
#include "Support/LogCapture.h"

namespace systemcondition_test {

using namespace eventrun;

constexpr int GROUP_PARAM = 38;  // a group start's flags, or an offset to a group start

EventParam groupFlags(int flags) { return eventparam::shortValue(GROUP_PARAM, flags); }
// Pointed at its group once the program is loaded (pointAtGroup).
EventParam groupPointer() { return eventparam::raw(GROUP_PARAM, {0, 0, 0, 0}); }
// The offset counts bytes from the parameter itself to the group's first byte, and is negative for
// a group that lies earlier, as for events 12 and 13 below. Both must belong to the same loaded
// program, since the distance is a plain pointer difference.
void pointAtGroup(tagEVP param, tagEVG group) { param.writeInt(0, group.p - param.p); }

TEST(SystemConditions, GroupsDeactivatedAndActivatedWithANestedGroup) {
    EventProgramWriter w;
    // The request events stand before the groups, so a change already counts for the group's
    // events later in the same tick: request 3 in the second step leaves global 1 at 1 while
    // global 0 goes on to 2.
    w.event({everyTick(globalIs(9, 1))}, {action(-1, 7, -1, {groupPointer()})});  // 0: deactivate outer
    w.event({everyTick(globalIs(9, 2))}, {action(-1, 6, -1, {groupPointer()})});  // 1: activate outer
    w.event({everyTick(globalIs(9, 3))}, {action(-1, 7, -1, {groupPointer()})});  // 2: deactivate inner
    w.event({everyTick(globalIs(9, 4))}, {action(-1, 6, -1, {groupPointer()})});  // 3: activate inner
    w.event({condition(-1, -10, -1, {groupFlags(0)})});                           // 4: outer group
    w.event({always()}, {addGlobal(0, 1)});
    w.event({everyTick(condition(-1, -23))}, {addGlobal(2, 1)});  // once per activation
    w.event({everyTick(condition(-1, -6))}, {addGlobal(3, 1)});   // once
    w.event({condition(-1, -10, -1, {groupFlags(0)})});           // 8: inner group
    w.event({always()}, {addGlobal(1, 1)});
    w.event({condition(-1, -11)});
    w.event({condition(-1, -11)});
    EventRecord innerActive = everyTick(condition(-1, -12, -1, {groupPointer()}));
    w.event({innerActive}, {addGlobal(4, 1)});  // 12
    // The event above already holds its own copy of the record, so this negates only the second
    // use. One of the two events passes per tick, so globals 4 and 5 together equal the number of
    // ticks: 3 + 4 = 7 after the last step.
    innerActive.flags2 = EVFLAG2_NOT;
    w.event({innerActive}, {addGlobal(5, 1)});  // 13
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    // Event numbers count group starts and ends too, which puts the outer start at 4 and the inner
    // one at 8. Events 0 and 1 aim at the outer group, 2 and 3 at the inner.
    const int targets[] = {4, 4, 8, 8};
    for (int i = 0; i < 4; i++) pointAtGroup(f.group(i).firstAction().firstParam(), f.group(targets[i]));
    pointAtGroup(f.group(12).firstEvent().firstParam(), f.group(8));
    pointAtGroup(f.group(13).firstEvent().firstParam(), f.group(8));

    struct Step {
        int request;  // global 9: 1 deactivate outer, 2 activate outer, 3 deactivate inner, 4 activate inner
        std::array<int, 6> globals;
    };
    // In the fourth step the outer group returns: global 0 goes from 2 to 3 and global 2 from 1 to
    // 2, but global 1 stays at 1 because request 3 had switched the inner group off on its own.
    // Global 3 stays at 1 throughout, since condition -6 passes once for the whole run and not
    // once per activation.
    const std::vector<Step> steps = {
        {0, {1, 1, 1, 1, 1, 0}},
        {3, {2, 1, 1, 1, 1, 1}},
        {1, {2, 1, 1, 1, 1, 2}},
        {2, {3, 1, 2, 1, 1, 3}},  // the inner group stays inactive; once per activation runs again
        {4, {4, 2, 2, 1, 2, 3}},
        {1, {4, 2, 2, 1, 2, 4}},  // the active inner group goes with the outer one
        {2, {5, 3, 3, 1, 3, 4}},  // and comes back with it
    };
    for (size_t i = 0; i < steps.size(); i++) {
        SCOPED_TRACE(i);
        f.setGlobal(9, steps[i].request);
        f.tick();
        std::array<int, 6> globals;
        for (int g = 0; g < 6; g++) globals[g] = f.global(g);
        EXPECT_EQ(globals, steps[i].globals);
    }
}

TEST(SystemConditions, DeeplyNestedGroupsGoAndComeBackTogether) {
    // A walk that called itself once per level would need 20000 nested calls here, so this depth
    // shows up a group switch that leans on the call stack.
    constexpr int DEPTH = 20000;
    EventProgramWriter w;
    w.event({everyTick(globalIs(9, 1))}, {action(-1, 7, -1, {groupPointer()})});  // deactivate the outermost
    w.event({everyTick(globalIs(9, 2))}, {action(-1, 6, -1, {groupPointer()})});  // activate it
    for (int i = 0; i < DEPTH; i++) w.event({condition(-1, -10, -1, {groupFlags(0)})});
    w.event({always()}, {addGlobal(0, 1)});
    for (int i = 0; i < DEPTH; i++) w.event({condition(-1, -11)});
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    for (int i = 0; i < 2; i++) pointAtGroup(f.group(i).firstAction().firstParam(), f.group(2));
    const int expected[] = {0, 1, 2};  // the innermost event comes after the deactivation
    // Request 3 matches neither event and leaves the groups as request 2 set them, so the
    // innermost counter simply goes on from 1 to 2.
    for (int request = 1; request <= 3; request++) {
        SCOPED_TRACE(request);
        f.setGlobal(9, request);
        f.tick();
        EXPECT_EQ(f.global(0), expected[request - 1]);
    }
}

TEST(SystemConditions, AGroupPointerThatNamesNoGroupStartChangesNothing) {
    EventProgramWriter w;
    w.event({always()}, {action(-1, 7, -1, {groupPointer()})});
    w.event({always()}, {addGlobal(0, 1)});
    w.event({condition(-1, -10, -1, {groupFlags(0)})});  // 2
    w.event({always()}, {addGlobal(1, 1)});
    w.event({condition(-1, -11)});
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    tagEVP param = f.group(0).firstAction().firstParam();
    // Offset 0 is the parameter itself and 2 lies inside it; the two large ones fall far before
    // and far beyond this small program. An offset has to be checked before it is followed, or
    // these would read outside the program's memory.
    for (int32_t offset : {0, 2, -100000, 1 << 30}) {
        param.writeInt(0, offset);
        f.tick();
    }
    pointAtGroup(param, f.group(1));  // an event, not a group start
    f.tick();
    // Inside the group start, at its first condition, or one byte before or after it.
    tagEVG start = f.group(2);
    for (const uint8_t* at : {start.p + 1, start.p + tagEVG::HEADER, start.p - 1}) {
        param.writeInt(0, static_cast<int32_t>(at - param.p));
        f.tick();
    }
    // Four raw offsets, one plain event and three near misses make 8 ticks. Global 1 is counted
    // inside the group, so its 8 shows that the group stayed active through them.
    EXPECT_EQ(f.global(0), 8);
    EXPECT_EQ(f.global(1), 8);
    pointAtGroup(param, start);  // the group start itself
    f.tick();
    // With the exact start the action works: the event outside the group goes on to 9 and the one
    // inside stays at 8. The earlier ticks therefore failed on the pointer, not on the action.
    EXPECT_EQ(f.global(0), 9);
    EXPECT_EQ(f.global(1), 8);
}

// A count of -1 starts a loop without a bound. The cases below stop and answer loops under names
// in another case, so names must match without regard to case.
EventRecord startLoop(std::u16string_view name, int32_t count) {
    return action(-1, 14, -1, {text(name), value(count)});
}
EventRecord onLoop(std::u16string_view name) { return condition(-1, -16, -1, {text(name)}); }

struct LoopCase {
    const char* name;
    std::vector<std::pair<std::vector<EventRecord>, std::vector<EventRecord>>> events;
    int32_t global0, global1;
};

// A start action runs the turns of its loop before the calling event goes on. In the case with a
// next action, the turns bring global 0 to 3 and only then is it set to 100; turns run afterwards
// would end at 103.
TEST(SystemConditions, FastLoops) {
    // Nested: 3 turns of a start 2 turns of b each, so global 1 gets 6. Index moved on: the first
    // turn sets 5, the loop steps to 6, still below 7, so one more turn runs and global 0 is 2.
    // Started again: the inner start runs 2 turns on the shared record, the first outer turn then
    // adds the third, and the outer loop finds itself finished; separate records would give 5.
    const std::vector<LoopCase> cases = {
        {"three turns", {{{always()}, {startLoop(u"a", 3)}}, {{onLoop(u"a")}, {addGlobal(0, 1)}}}, 3, 0},
        {"no turn", {{{always()}, {startLoop(u"a", 0)}}, {{onLoop(u"a")}, {addGlobal(0, 1)}}}, 0, 0},
        {"nested",
         {{{always()}, {startLoop(u"a", 3)}},
          {{onLoop(u"a")}, {startLoop(u"b", 2)}},
          {{onLoop(u"b")}, {addGlobal(1, 1)}},
          {{onLoop(u"a")}, {addGlobal(0, 1)}}},
         3, 6},
        {"stopped in its second turn",
         {{{always()}, {startLoop(u"a", 10)}},
          {{onLoop(u"a")}, {addGlobal(0, 1)}},
          {{onLoop(u"a"), globalIs(0, 2)}, {action(-1, 15, -1, {text(u"A")})}}},
         2, 0},
        {"without a bound until stopped",
         {{{always()}, {startLoop(u"Loop", -1)}},
          {{onLoop(u"LOOP")}, {addGlobal(0, 1)}},
          {{onLoop(u"loop"), globalIs(0, 5)}, {action(-1, 15, -1, {text(u"loop")})}}},
         5, 0},
        {"index moved on in a turn",
         {{{always()}, {startLoop(u"a", 7)}},
          {{onLoop(u"a")}, {addGlobal(0, 1)}},
          {{onLoop(u"a"), globalIs(0, 1)}, {action(-1, 16, -1, {text(u"a"), value(5)})}}},
         2, 0},
        {"the calling event's next action runs after the turns",
         {{{always()}, {startLoop(u"a", 3), setGlobal(0, 100), addGlobal(1, 1)}}, {{onLoop(u"a")}, {addGlobal(0, 1)}}},
         100, 1},
        {"a loop started again by its own turn shares its record",
         {{{always()}, {startLoop(u"a", 3)}},
          {{onLoop(u"a"), globalIs(1, 0)}, {setGlobal(1, 1), startLoop(u"a", 2)}},
          {{onLoop(u"a")}, {addGlobal(0, 1)}}},
         3, 1},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        for (const auto& [conditions, actions] : c.events) w.event(conditions, actions);
        Frame f(w);
        ASSERT_NE(f.prog, nullptr);
        f.tick();
        EXPECT_EQ(f.global(0), c.global0);
        EXPECT_EQ(f.global(1), c.global1);
        // Once the tick is over, nothing of a loop may stay behind: a leftover record or current
        // name would be taken for a running loop in the next tick.
        EXPECT_EQ(f.run->rh4FastLoops->size(), 0);
        EXPECT_TRUE(f.run->rh4CurrentFastLoop.empty());
        EXPECT_EQ(f.run->rhBaseTempValues, 0);
    }
}

TEST(SystemConditions, FastLoopsThatNeverEndAreCutOff) {
    // A loop whose turn starts it again would nest without end; the nesting is cut off.
    {
        EventProgramWriter w;
        w.event({always()}, {startLoop(u"a", 2)});
        w.event({onLoop(u"a")}, {addGlobal(0, 1), startLoop(u"a", 2)});
        Frame f(w);
        ASSERT_NE(f.prog, nullptr);
        LogCapture log;
        f.tick();
        // Only a lower bound is checked. Each turn counts before it starts the loop again, so the
        // count passes the depth limit, and turns that still run while the nesting unwinds may add
        // more.
        EXPECT_GT(f.global(0), CRun::MAX_FASTLOOP_DEPTH);
        EXPECT_EQ(f.run->rh4FastLoopDepth, 0);
        EXPECT_EQ(f.run->rh4FastLoops->size(), 0);
        EXPECT_TRUE(log.contains("Fast loops nested too deeply"));
        EXPECT_EQ(log.lines.size(), 1u);
    }
    // A loop without a bound and no turn that stops it runs until the host's turn budget is spent.
    {
        EventProgramWriter w;
        w.event({always()}, {startLoop(u"a", -1)});
        w.event({onLoop(u"a")}, {addGlobal(0, 1)});
        Frame f(w);
        ASSERT_NE(f.prog, nullptr);
        // The budget is set by hand to keep the test short. A turn costs one, so 1000 turns run
        // and the budget ends at exactly 0, not below.
        f.run->fastLoopTurnsLeft = 1000;
        f.tick();
        EXPECT_EQ(f.global(0), 1000);
        EXPECT_EQ(f.run->fastLoopTurnsLeft, 0);
        EXPECT_TRUE(f.run->rh4CurrentFastLoop.empty());
    }
}

TEST(SystemConditions, ActionsOnGlobalValuesStringsAndTheSeed) {
    EventProgramWriter w;
    // Global 0 goes 5, 8, -2. A number given as an expression counts from 1, so 3 means the value
    // at index 2, which is set to 9 and then raised to 10; the strings follow the same rule, with
    // "there" at index 2.
    w.event({always()},
            {setGlobal(0, 5), addGlobal(0, 3), action(-1, 4, -1, {globalNumber(0), value(10)}),
             action(-1, 3, -1, {eventparam::expression(52, 0, number(3)), value(9)}),
             action(-1, 5, -1, {eventparam::expression(52, 0, number(3)), value(1)}),
             action(-1, 19, -1, {globalNumber(0), text(u"hi")}),
             action(-1, 19, -1, {eventparam::expression(59, 0, number(3)), text(u"there")}),
             action(-1, 17, -1, {value(0x12345)})});
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    f.tick();
    EXPECT_EQ(f.global(0), -2);
    EXPECT_EQ(f.global(2), 10);
    EXPECT_EQ(f.app->getGlobalStringAt(0), u"hi");
    EXPECT_EQ(f.app->getGlobalStringAt(2), u"there");
    // The seed keeps the low 16 bits of the number given: 0x12345 becomes 0x2345.
    EXPECT_EQ(f.run->rh3Graine, 0x2345);
}

TEST(SystemConditions, ComparisonsAndChance) {
    auto compare = [](EventParam a, EventParam b) { return condition(-1, -3, -1, {a, b}); };
    // The chance cases use only numbers whose outcome doesn't depend on the draw, so the test
    // can't fail at random: none in 5, 4 in 4, more than the total, and a total of 0, which must
    // not be divided by.
    auto chance = [](int a, int b) { return condition(-1, -26, -1, {value(a), value(b)}); };
    auto globalText = [](EventParam n, EventParam s) { return condition(-1, -20, -1, {n, s}); };
    struct Case {
        const char* name;
        EventRecord condition;
        bool holds;
    };
    // The second argument of value and text picks the comparison: 0 equal, 1 different, 2 at most,
    // 3 less, 5 greater. A code outside the known ones, such as 9, makes the condition fail.
    const std::vector<Case> cases = {
        {"3 < 5", compare(value(3), value(5, 3)), true},
        {"3 > 5", compare(value(3), value(5, 5)), false},
        {"3 <= 3", compare(value(3), value(3, 2)), true},
        {"unknown comparison", compare(value(3), value(3, 9)), false},
        {"equal texts", compare(text(u"ab"), text(u"ab")), true},
        {"different texts", compare(text(u"ab"), text(u"ab", 1)), false},
        {"global value 2 is 7", globalIs(2, 7), true},
        {"global value 2 is not 7", globalIs(2, 7, 1), false},
        {"global value 3 given from 1", condition(-1, -8, -1, {eventparam::expression(52, 0, number(3)), value(7)}), true},
        {"global string 0", globalText(globalNumber(0), text(u"abc")), true},
        {"global string 0 differs", globalText(globalNumber(0), text(u"abd")), false},
        {"global string 1 given from 1", globalText(eventparam::expression(52, 0, number(1)), text(u"abc")), true},
        {"chance 0 in 5", chance(0, 5), false},
        {"chance 4 in 4", chance(4, 4), true},
        {"chance 5 in 4", chance(5, 4), false},
        {"chance 1 in 0", chance(1, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({everyTick(c.condition)}, {addGlobal(9, 1)});
        Frame f(w);
        ASSERT_NE(f.prog, nullptr);
        f.setGlobal(2, 7);
        f.app->setGlobalStringAt(0, u"abc");
        // A marker value: comparing a global string (condition -20) has to leave evaTmp as it
        // found it, which is checked after the tick. The other conditions are free to overwrite
        // it.
        f.run->evaTmp->forceInt(11);
        f.tick();
        EXPECT_EQ(f.global(9), c.holds ? 1 : 0);
        if (c.condition.number == -20) { EXPECT_EQ(f.run->evaTmp->getInt(), 11); }
    }
}

}  // namespace systemcondition_test
