#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Events/EventEngineFixture.h"

namespace eventengine_test {

using namespace engine;

struct EventCase {
    const char* name;
    std::vector<EventGroup> events;
    std::vector<std::pair<Who, int32_t>> ran;  // in order
};

// Each row: A holds 10, 20, 30 and B holds 5, 25; one tick runs the program.
void runCases(const std::vector<EventCase>& cases) {
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        playTicks(c.events, {c.ran});
    }
}

TEST(EventEngine, ActionsRunOncePerSelectedInstanceAndReadTheInstanceOfTheirPass) {
    runCases({
        {"every instance, each reading its own value",
         {event({always()}, {record(A, valueOf(A))})},
         {{{A, 0}, 10}, {{A, 1}, 20}, {{A, 2}, 30}}},
        {"another type's value: its instances follow the passes and start over",
         {event({always()}, {record(A, valueOf(B))})},
         {{{A, 0}, 5}, {{A, 1}, 25}, {{A, 2}, 5}}},
        {"an action on a type of fewer instances stops while the other goes on",
         {event({always()}, {record(B, valueOf(B)), record(A, valueOf(A))})},
         {{{B, 0}, 5}, {{A, 0}, 10}, {{B, 1}, 25}, {{A, 1}, 20}, {{A, 2}, 30}}},
    });
}

TEST(EventEngine, ConditionsNarrowTheSelection) {
    runCases({
        {"two conditions narrow one type",
         {event({always(), atLeast(A, 20), negated(equals(A, 30))}, {record(A, valueOf(A))})},
         {{{A, 1}, 20}}},
        {"a type the conditions leave alone runs on all its instances",
         {event({always(), equals(A, 30)}, {record(B, valueOf(B)), record(A, valueOf(A))})},
         {{{B, 0}, 5}, {{A, 2}, 30}, {{B, 1}, 25}}},
        {"an expression on the selected type during conditions reads its first selected instance",
         {event({always(), atLeast(A, 20), atLeast(B, valueOf(A))}, {record(B, valueOf(A))})},
         {{{B, 1}, 20}}},
        {"a condition that keeps no instance ends the event", {event({always(), atLeast(A, 31)}, {record(B, 0)})}, {}},
        {"an empty selection left by a failed plain OR branch: its type runs on none",
         {event({always(), atLeast(B, 0), orMarker(false), always(), atLeast(A, 99)},
                {record(A, 1), record(B, 2)})},
         {{{B, 0}, 2}, {{B, 1}, 2}}},
    });
}

TEST(EventEngine, OrEventsRunOnTheUnionOfTheirBranches) {
    for (bool logical : {true, false}) {
        SCOPED_TRACE(logical ? "logical" : "plain");
        EventRecord m = orMarker(logical);
        runCases({
            {"two branches on one type",
             {event({always(), equals(A, 10), m, always(), equals(A, 30)}, {record(A, valueOf(A))})},
             {{{A, 0}, 10}, {{A, 2}, 30}}},
            {"branches on two types",
             {event({always(), equals(A, 20), m, always(), equals(B, 25)}, {record(A, 1), record(B, 2)})},
             {{{A, 1}, 1}, {{B, 1}, 2}}},
            {"a branch that fails adds nothing",
             {event({always(), equals(A, 10), m, always(), equals(A, 99)}, {record(A, valueOf(A))})},
             {{{A, 0}, 10}}},
            {"the same instance from both branches runs once",
             {event({always(), atLeast(A, 10), m, always(), equals(A, 20)}, {record(A, valueOf(A))})},
             {{{A, 0}, 10}, {{A, 1}, 20}, {{A, 2}, 30}}},
            {"no branch holds", {event({always(), equals(A, 99), m, always(), equals(B, 99)}, {record(B, 0)})}, {}},
        });
    }
}

TEST(EventEngine, QualifierSpreadsTheSelectionOverItsTypes) {
    runCases({
        {"a condition on the qualifier narrows both types; actions on it run on each kept instance",
         {event({always(), atLeast(QUALIFIER, 20)}, {record(QUALIFIER, valueOf(QUALIFIER))})},
         {{{A, 1}, 20}, {{A, 2}, 30}, {{B, 1}, 25}}},
        {"actions on the types see the qualifier's selection",
         {event({always(), atLeast(QUALIFIER, 20)}, {record(B, valueOf(B)), record(A, valueOf(A))})},
         {{{B, 1}, 25}, {{A, 1}, 20}, {{A, 2}, 30}}},
        {"a condition on one of its types: an action on the qualifier runs on that type's selection alone",
         {event({always(), equals(A, 30)}, {record(QUALIFIER, valueOf(QUALIFIER))})},
         {{{A, 2}, 30}}},
        {"the qualifier's selection keeps none of one type",
         {event({always(), atLeast(QUALIFIER, 21)}, {record(A, valueOf(A)), record(B, valueOf(B))})},
         {{{A, 2}, 30}, {{B, 1}, 25}}},
    });
}

ExpressionWriter loopIndexTimes10Plus10() {
    return ExpressionWriter().function(-1, 46).string(u"n").close().mul().integer(10).add().integer(10);
}

TEST(EventEngine, FastLoopTurnsSelectInstancesAndTheCallerSeesTheLastTurnsSelection) {
    auto startLoop = [](int32_t count) {
        return action(-1, 14, -1, {eventparam::expression(45, 0, ExpressionWriter().string(u"n")), arg(number(count))});
    };
    EventRecord onLoop = condition(-1, -16, -1, {eventparam::expression(45, 0, ExpressionWriter().string(u"n"))});
    // The turns keep the instances of A whose value is at least 10 * (index + 1).
    EventGroup turn = event({onLoop, atLeast(A, loopIndexTimes10Plus10())}, {record(A, valueOf(A))});
    runCases({
        {"the caller's later action runs on the last turn's selection",
         {event({always(), equals(A, 10)}, {record(A, -1), startLoop(3), record(A, 100)}), turn},
         {{{A, 0}, -1}, {{A, 0}, 10}, {{A, 1}, 20}, {{A, 2}, 30}, {{A, 1}, 20}, {{A, 2}, 30}, {{A, 2}, 30},
          {{A, 2}, 100}}},
        // The action stamps are not restored either: after a last turn that ran no action, the caller's
        // later action goes on with the object of the last turn that did.
        {"a last turn that keeps nothing: the caller's later action takes the last turn that ran actions",
         {event({always(), equals(A, 10)}, {startLoop(4), record(A, 100), record(B, 200)}), turn},
         {{{A, 0}, 10}, {{A, 1}, 20}, {{A, 2}, 30}, {{A, 1}, 20}, {{A, 2}, 30}, {{A, 2}, 30}, {{A, 2}, 100},
          {{B, 0}, 200}, {{B, 1}, 200}}},
    });
    // Turns that only evaluate an event of another loop leave no selection of A: the caller's later
    // action reaches every instance of A, not only the one its conditions kept. Turns that evaluate
    // no event leave the caller's selection.
    EventGroup otherLoop = event({condition(-1, -16, -1, {eventparam::expression(45, 0, ExpressionWriter().string(u"m"))})},
                                 {record(B, 1)});
    runCases({
        {"turns evaluating another loop's event: the caller's later action reaches every instance",
         {event({always(), equals(A, 10)}, {startLoop(2), record(A, 100)}), otherLoop},
         {{{A, 0}, 100}, {{A, 1}, 100}, {{A, 2}, 100}}},
        {"turns evaluating no event: the caller's later action keeps its selection",
         {event({always(), equals(A, 10)}, {startLoop(2), record(A, 100)})},
         {{{A, 0}, 100}}},
        // The last turn's action walked the qualifier over A's 30 and B's 25: the caller's action, in
        // its own first pass, takes the walk from its start.
        {"a qualifier the last turn narrowed",
         {event({always(), equals(A, 10)}, {startLoop(1), record(engine::QUALIFIER, 100)}),
          event({onLoop, atLeast(engine::QUALIFIER, 25)}, {record(engine::QUALIFIER, valueOf(engine::QUALIFIER))})},
         {{{A, 2}, 30}, {{B, 1}, 25}, {{A, 2}, 100}, {{B, 1}, 100}}},
    });
    // The last turn is an OR event: the caller's later action takes the union of its branches.
    for (bool logical : {true, false}) {
        SCOPED_TRACE(logical ? "logical OR" : "plain OR");
        runCases({{"an OR event as the last turn",
                   {event({always(), equals(A, 20)}, {startLoop(1), record(A, 100)}),
                    event({onLoop, equals(A, 10), orMarker(logical), onLoop, equals(A, 30)}, {record(A, valueOf(A))})},
                   {{{A, 0}, 10}, {{A, 2}, 30}, {{A, 0}, 100}, {{A, 2}, 100}}}});
    }
    // The last turn picks one instance of A at random: the caller's later action takes that one.
    EventProgramWriter w;
    w.groups = {event({always(), equals(A, 20)}, {startLoop(1), record(A, 100)}),
                event({onLoop, condition(KIND, -34, A)}, {record(A, valueOf(A))})};
    EngineFrame f(w);
    ASSERT_NE(f.run, nullptr);
    f.setValues(A, {10, 20, 30});
    for (int t = 0; t < 8; t++) {
        const std::vector<Ran> ran = f.ranOnTick();
        ASSERT_EQ(ran.size(), 2u) << "tick " << t;
        EXPECT_EQ(ran[1], (Ran{ran[0].id, 100})) << "tick " << t;
    }
}

TEST(EventEngine, ActionsAfterAnInstancesRaiseGoOnWithTheirEventsSelectionAndRepeat) {
    EventGroup listener = event({raised(A)}, {record(A, valueOf(A))});
    runCases({
        {"the later action keeps the event's selection of another type",
         {event({always(), equals(A, 20), equals(B, 25)}, {ownAction(ACT_RAISE, A), record(B, 100)}), listener},
         {{{A, 1}, 20}, {{B, 1}, 100}}},
        {"each instance raises once, the later action following it",
         {event({always()}, {ownAction(ACT_RAISE, A), record(A, 100)}), listener},
         {{{A, 0}, 10}, {{A, 0}, 100}, {{A, 1}, 20}, {{A, 1}, 100}, {{A, 2}, 30}, {{A, 2}, 100}}},
        {"an expression after the raise reads the instance of the pass",
         {event({always(), atLeast(A, 20)}, {ownAction(ACT_RAISE, A), record(B, valueOf(A))}), listener},
         {{{A, 1}, 20}, {{B, 0}, 20}, {{A, 2}, 30}, {{B, 1}, 30}}},
        {"the event's selection keeps its links although the raised event narrowed the same type",
         {event({always(), atLeast(A, 20)}, {ownAction(ACT_RAISE, B), record(A, valueOf(A))}),
          event({raised(B), equals(A, 20)}, {record(B, 7)})},
         {{{B, 0}, 7}, {{A, 1}, 20}, {{B, 1}, 7}, {{A, 2}, 30}}},
        {"unheard, the same",
         {event({always(), equals(A, 20), equals(B, 25)}, {ownAction(ACT_RAISE, A), record(B, 100)})},
         {{{B, 1}, 100}}},
    });
}

TEST(EventEngine, AnEveryTickEventHeadedByATimerConditionRunsOnceATick) {
    struct Case {
        const char* name;
        EventRecord head;
        bool (*holds)(double timer);
    };
    const Case cases[] = {
        {"the timer above 0", condition(OBJ_TIMER, -1, -1, {eventparam::time(0)}), [](double t) { return t > 0; }},
        {"the timer at most 10 s", condition(OBJ_TIMER, -2, -1, {eventparam::time(10000)}),
         [](double t) { return t <= 10000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({everyTick(c.head)}, {record(B, 1)});
        EngineFrame f(w);
        ASSERT_NE(f.run, nullptr);
        for (int t = 0; t < 10; t++) {
            std::vector<Ran> ran = f.ranOnTick();
            // Once for each of the two instances of B, in the ticks where the timer holds.
            EXPECT_EQ(ran.size(), c.holds(f.run->rhTimer) ? 2u : 0u) << "tick " << t << " at " << f.run->rhTimer;
        }
    }
}

TEST(EventEngine, InstancesRaiseTheirTriggeredConditionAtOnceOrPushed) {
    struct Case {
        const char* name;
        bool push;
    };
    for (const Case c : {Case{"raised from the handle", false}, Case{"pushed from the handle", true}}) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always(), atLeast(A, 0)}, {record(A, 1)});
        // Raised for one instance: it alone is selected; the other type is untouched.
        w.event({raised(A)}, {record(A, valueOf(A)), record(B, valueOf(B))});
        // Raised again in the pushed-events step by an action of that step: runs in the same step.
        w.event({raised(B)}, {record(B, 7)});
        EngineFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.setValues(A, {10, 20, 30});
        f.setValues(B, {5, 25});
        Tally* raiser = f.instances(A)[1];
        (c.push ? raiser->pushOnHandle : raiser->raiseOnHandle) = true;
        std::vector<std::pair<Who, int32_t>> raisedRun = {{{A, 1}, 20}, {{B, 0}, 5}, {{B, 1}, 25}};
        std::vector<std::pair<Who, int32_t>> everyTick = {{{A, 0}, 1}, {{A, 1}, 1}, {{A, 2}, 1}};
        std::vector<std::pair<Who, int32_t>> ran = c.push ? everyTick : raisedRun;
        ran.insert(ran.end(), (c.push ? raisedRun : everyTick).begin(), (c.push ? raisedRun : everyTick).end());
        EXPECT_EQ(f.ranOnTick(), expected(f, ran));

        // The raised event's actions push B's condition for every instance of B.
        w.groups[1].actions = {ownAction(ACT_PUSH, B)};
        EngineFrame g(w);
        ASSERT_NE(g.run, nullptr);
        g.setValues(A, {10, 20, 30});
        (c.push ? g.instances(A)[0]->pushOnHandle : g.instances(A)[0]->raiseOnHandle) = true;
        EXPECT_EQ(g.ranOnTick(), expected(g, {{{A, 0}, 1}, {{A, 1}, 1}, {{A, 2}, 1}, {{B, 0}, 7}, {{B, 1}, 7}}));
        EXPECT_TRUE(g.prog->rh2PushedEvents.empty());
    }
}

TEST(EventEngine, AHeadMarkedForEveryTickRunsEachTimeItIsRaised) {
    // The head is in the every-tick list too, where it is tested without a trigger (and fails): it
    // runs once for each raise, whoever raises it.
    EventParam loopName = eventparam::expression(45, 0, ExpressionWriter().string(u"n"));
    struct Case {
        const char* name;
        EventRecord head;
        std::vector<EventGroup> others;
        bool raiseOnHandle, pushOnHandle;
        size_t runs;  // of the marked event in one tick
    };
    const Case cases[] = {
        {"raised from an instance's handle", raised(A), {}, true, false, 1},
        {"pushed from an instance's handle", raised(A), {}, false, true, 1},
        {"raised from an action, for each instance", raised(A), {event({always()}, {ownAction(ACT_RAISE, A)})}, false, false, 3},
        {"a fast loop's turns", condition(-1, -16, -1, {loopName}),
         {event({always()}, {action(-1, 14, -1, {loopName, arg(number(4))})})}, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        for (const EventGroup& g : c.others) w.groups.push_back(g);
        w.event({everyTick(c.head)}, {record(B, 9)});
        EngineFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.instances(A)[1]->raiseOnHandle = c.raiseOnHandle;
        f.instances(A)[1]->pushOnHandle = c.pushOnHandle;
        for (int t = 0; t < 3; t++) {
            std::vector<Ran> ran = f.ranOnTick();
            EXPECT_EQ(ran.size(), 2 * c.runs) << "tick " << t;  // each run records for both instances of B
        }
    }
}

TEST(EventEngine, SelectionsStayRightPastTheThirtyTwoBitStamps) {
    // The counts start just below 2^31: the selections and a raise's give-back keep working as they
    // pass it.
    {
        EventProgramWriter w;
        w.event({always(), atLeast(A, 20)}, {ownAction(ACT_RAISE, B), record(A, valueOf(A))});
        w.event({raised(B), equals(A, 20)}, {record(B, 7)});
        EngineFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.setValues(A, {10, 20, 30});
        f.prog->rh2EventCount = f.prog->rh2ActionCount = INT32_MAX - 3;
        for (int t = 0; t < 4; t++)
            EXPECT_EQ(f.ranOnTick(), expected(f, {{{B, 0}, 7}, {{A, 1}, 20}, {{B, 1}, 7}, {{A, 2}, 30}})) << "tick " << t;
        EXPECT_GT(f.prog->rh2EventCount, INT32_MAX);
        EXPECT_GT(f.prog->rh2ActionCount, INT32_MAX);
    }
    // A type left with a stamp 2^32 before the one its next event takes holds no selection in it.
    {
        EventProgramWriter w;
        w.event({always()}, {record(A, valueOf(A))});
        EngineFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.setValues(A, {10, 20, 30});
        CObjInfo* info = f.linked->type(A);
        ASSERT_NE(info, nullptr);
        const int64_t next = f.prog->rh2EventCount + 1;
        CObject* only = f.run->rhObjectList[static_cast<size_t>(info->oilObject)];
        info->oilEventCount = next - (int64_t{1} << 32);
        info->oilListSelected = only->hoNumber;
        info->oilNumOfSelected = 1;
        only->hoNextSelected = CObject::NO_OBJECT;
        EXPECT_EQ(f.ranOnTick(), expected(f, {{{A, 0}, 10}, {{A, 1}, 20}, {{A, 2}, 30}}));
        EXPECT_EQ(f.prog->rh2EventCount, next);  // the event took the stamp 2^32 after the type's
    }
}

TEST(EventEngine, ObjectsCreatedDuringTheFrameTakeTheirTypesEventLists) {
    EventProgramWriter w;
    // Once: an instance of A holding 20 makes a new instance of A.
    EventGroup& once = w.event({always(), equals(A, 20)}, {ownAction(ACT_CREATE, A)});
    once.flags = 0x4;  // repeat n times
    once.restrictionCount = 1;
    w.event({always(), atLeast(A, 0)}, {record(A, valueOf(A))});
    w.event({raised(A)}, {record(A, -1)});
    EngineFrame f(w, 2, 1);
    ASSERT_NE(f.run, nullptr);
    f.setValues(A, {10, 20});
    f.tick();
    std::vector<Tally*> now = f.instances(A);
    ASSERT_EQ(now.size(), 3u);
    Tally* made = nullptr;
    for (Tally* t : now)
        if (t->value == 0) made = t;
    ASSERT_NE(made, nullptr);
    CObject* host = made->host();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->hoEvents, f.instances(A)[0]->host()->hoEvents);
    made->value = 5;
    made->raiseOnHandle = true;
    std::vector<Ran> ran = f.ranOnTick();
    std::vector<Ran> want = {{made->id, -1}};
    for (Tally* t : f.instances(A)) want.push_back({t->id, t->value});
    EXPECT_EQ(ran, want);
}

EventRecord addGlobal(int n, int32_t v) { return action(-1, 5, -1, {eventparam::shortValue(50, n), arg(number(v))}); }

TEST(EventEngine, AfterTheLinkThatEndsAFadeInActionsTakeTheInstancesOfTheirType) {
    EventProgramWriter w;
    // Raised for the system in the frame's opening loop, while A's instances are held back by the
    // fade-in: the loop's one action run on A finds no instance.
    w.event({condition(-1, -15)}, {addGlobal(0, 1), record(A, 1)});
    // Every tick, once the fade-in has ended and the program is linked again.
    w.event({always()}, {record(A, 2)});
    w.event({always(), atLeast(A, 0)}, {record(A, 3)});
    EngineFrame f(w, 3, 2, true, [](CRun& run) { run.rhEvtProg->handle_GlobalEvents(evrec::makeCode(-1, -15)); });
    ASSERT_NE(f.run, nullptr);
    ASSERT_EQ(f.instances(A).size(), 3u);
    EXPECT_EQ(f.linked->app->getGlobalValueAt(0)->getInt(), 1);  // the opening loop ran the raised event
    const std::vector<Ran> everyTick = expected(f, {{{A, 0}, 2}, {{A, 1}, 2}, {{A, 2}, 2}, {{A, 0}, 3}, {{A, 1}, 3}, {{A, 2}, 3}});
    EXPECT_EQ(f.startLog, everyTick) << "the first tick after the link";
    EXPECT_EQ(f.ranOnTick(), everyTick);
}

TEST(EventEngine, AnEventPushedByAnInstanceDestroyedBeforeItRunsIsDropped) {
    EventProgramWriter w;
    w.event({raised(A)}, {record(A, valueOf(A))});
    EngineFrame f(w);
    ASSERT_NE(f.run, nullptr);
    f.setValues(A, {10, 20, 30});
    CObject* doomed = f.instances(A)[0]->host();
    CObject* other = f.instances(A)[2]->host();
    doomed->pushEvent(CND_RAISED, 0);
    other->pushEvent(CND_RAISED, 0);
    // The deferred deletion frees the instance while its event waits for the next tick.
    f.run->destroy_Add(doomed->hoNumber);
    f.run->destroy_List();
    ASSERT_EQ(f.instances(A).size(), 2u);
    for (const CEventProgram::PushedEvent& e : f.prog->rh2PushedEvents)
        ASSERT_FALSE(e.code != 0 && e.object == doomed) << "a pending event names the freed instance";
    EXPECT_EQ(f.ranOnTick(), (std::vector<Ran>{{f.tally(other)->id, 30}}));
}

}  // namespace eventengine_test
