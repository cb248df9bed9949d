#include <gtest/gtest.h>

#include <vector>

#include "Events/EventRunSupport.h"

namespace eventtrigger_test {

using namespace eventrun;

// The system condition that holds only when evaluated for a trigger: it stands as the head of the
// lists registered under other codes.
EventRecord asTrigger() { return condition(-1, -15); }
EventRecord plainHead() { return condition(-1, -1); }

// An object whose turn in the loop raises its own condition n, at once or pushed.
class Raiser : public CObject {
public:
    void handle() override {
        if (push)
            pushEvent(n, param);
        else
            generateEvent(n, param);
    }
    bool push = false;
    int32_t n = 0;
    int32_t param = 0;
};

void place(Frame& f, CObject& ho, int slot, int16_t oi) {
    ho.hoAdRunHeader = f.run;
    ho.hoType = 2;
    ho.hoOi = oi;
    ho.hoNumber = static_cast<int16_t>(slot);
    ho.hoEvents = objectSlots(*f.prog);
    f.run->rhObjectList[static_cast<size_t>(slot)] = &ho;
    f.run->rhNObjects++;
}

TEST(EventTrigger, SystemCodesRunTheirListWithTheTriggerMark) {
    EventProgramWriter w;
    w.event({asTrigger()}, {addGlobal(0, 1)});
    w.event({everyTick(asTrigger())}, {addGlobal(1, 1)});
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    f.tick();
    EXPECT_EQ(f.global(0), 0);
    EXPECT_EQ(f.global(1), 0);  // evaluated without a trigger, the head fails
    f.prog->handle_GlobalEvents(code(-1, -15));
    EXPECT_EQ(f.global(0), 1);
    for (int32_t other : {code(-1, -14), code(-1, -400), code(-1, 3), code(-9, -1), code(2, -15)})
        f.prog->handle_GlobalEvents(other);
    EXPECT_EQ(f.global(0), 1);
}

TEST(EventTrigger, AnObjectRaisesItsConditionFromItsHandle) {
    EventProgramWriter w;
    w.event({asTrigger()}, {addGlobal(0, 1)});
    Frame f(w, {{0, code(2, -81)}});
    ASSERT_NE(f.prog, nullptr);
    Raiser ho;
    place(f, ho, 0, 7);
    ho.hoCallRoutine = 1;
    ho.param = 42;
    f.prog->rhCurParam[0] = -5;
    f.tick();
    EXPECT_EQ(f.global(0), 1);
    EXPECT_EQ(f.prog->rhCurCode, code(2, -81));
    EXPECT_EQ(f.prog->rhCurParam[0], -5);  // restored after the event

    EXPECT_TRUE(f.prog->handle_Event(&ho, code(2, -81)));
    EXPECT_FALSE(f.prog->handle_Event(&ho, code(2, -82)));  // nothing registered
    EXPECT_FALSE(f.prog->handle_Event(&ho, code(2, -300)));  // beyond the slots
    EXPECT_EQ(f.global(0), 2);

    f.run->pause();
    ho.generateEvent(0, 1);
    ho.pushEvent(0, 1);
    f.run->resume();
    f.prog->handle_PushedEvents();
    EXPECT_EQ(f.global(0), 2);
}

TEST(EventTrigger, PushedEventsRunAfterTheEveryTickList) {
    EventProgramWriter w;
    w.event({always()}, {setGlobal(0, 5)});
    w.event({asTrigger()}, {addGlobal(0, 1)});
    w.event({asTrigger()}, {addGlobal(0, 1)});  // under its own system code
    Frame f(w, {{1, code(2, -81)}});
    ASSERT_NE(f.prog, nullptr);
    Raiser ho;
    place(f, ho, 0, 9);
    ho.hoCallRoutine = 1;
    ho.push = true;
    ho.param = 77;
    f.tick();
    EXPECT_EQ(f.global(0), 6);
    EXPECT_EQ(f.prog->rhCurParam[0], 77);
    EXPECT_EQ(f.prog->rhCurOi, 9);
    EXPECT_TRUE(f.prog->rh2PushedEvents.empty());

    ho.hoCallRoutine = 0;
    f.prog->push_Event(1, 0, 0, &ho, 9);  // code 0: passed over
    f.prog->push_Event(0, code(-1, -15), 0, nullptr, 0);
    f.prog->push_Event(1, code(2, -81), 0, &ho, 9);
    f.prog->handle_PushedEvents();
    EXPECT_EQ(f.global(0), 8);
}

// Parts that push a system code once the loop is over, with the clicks.
class PushingParts : public Parts {
public:
    void executeSysEvents(CRun& run) override {
        if (pushAfterLoop) run.rhEvtProg->push_Event(0, code(-1, -15), 0, nullptr, 0);
        pushAfterLoop = false;
    }
    bool pushAfterLoop = false;
};

TEST(EventTrigger, PushedEventsDoNotOutliveTheFrame) {
    enum End { None, KillAndStart, Restart };
    for (End end : {None, KillAndStart, Restart}) {
        SCOPED_TRACE(static_cast<int>(end));
        EventProgramWriter w;
        w.event({asTrigger()}, {addGlobal(0, 1)});
        Frame f(w);
        ASSERT_NE(f.prog, nullptr);
        PushingParts parts;
        parts.eventsOn = true;
        f.run->setParts(&parts);
        if (end == Restart) f.run->rhQuit = CRun::LOOPEXIT_RESTART;
        parts.pushAfterLoop = true;
        f.tick();
        if (end == KillAndStart) {
            f.run->killRunLoop(0, false);
            f.run->initRunLoop(false);
            layOutLists(*f.prog);
        }
        f.tick();
        EXPECT_EQ(f.global(0), end == None ? 1 : 0);
        f.run->setParts(&f.parts);
    }
}

TEST(EventTrigger, ClicksRaiseTheClickCodesAndOneCodePerObjectUnderThePointer) {
    EventProgramWriter w;
    w.event({asTrigger()}, {addGlobal(0, 1)});
    w.event({asTrigger()}, {addGlobal(1, 1)});
    w.event({asTrigger()}, {addGlobal(2, 1)});
    Frame f(w, {{0, code(-6, -5)}, {1, code(-6, -6)}, {2, code(-6, -7)}});
    ASSERT_NE(f.prog, nullptr);
    struct Box {
        int x, y, w, h;
        uint16_t flags;
    };
    // The pointer is at (20, 20) in the frame, the window at (5, 5).
    const std::vector<Box> boxes = {
        {15, 15, 20, 20, 0},                          // under the pointer
        {30, 30, 5, 5, 0},                            // elsewhere
        {22, 22, 4, 4, 0},                            // under the pointer
        {15, 15, 20, 20, CObject::HOF_DESTROYED},     // being destroyed
        {15, 15, 20, 20, CObject::HOF_REALSPRITE},    // found through its sprite only
        {20, 20, 5, 5, 0},                            // its right and bottom edges are outside
    };
    std::vector<CObject> objects(boxes.size());
    for (size_t i = 0; i < boxes.size(); i++) {
        place(f, objects[i], static_cast<int>(i), static_cast<int16_t>(20 + i));
        objects[i].hoX = boxes[i].x;
        objects[i].hoY = boxes[i].y;
        objects[i].hoImgWidth = boxes[i].w;
        objects[i].hoImgHeight = boxes[i].h;
        objects[i].hoFlags = boxes[i].flags;
    }
    f.run->rhWindowX = f.run->rhWindowY = 5;
    f.run->rh2MouseX = f.run->rh2MouseY = 25;
    f.run->rh4TimeOut = 900;

    f.prog->onMouseButton(2);
    EXPECT_EQ(f.global(0), 1);
    EXPECT_EQ(f.global(1), 1);
    EXPECT_EQ(f.global(2), 2);
    EXPECT_EQ(f.prog->rh2CurrentClick, 0x100);
    EXPECT_EQ(f.prog->rhCurParam[0], 0x100);
    EXPECT_EQ(f.prog->rh4_2ndObject, &objects[2]);
    EXPECT_EQ(f.prog->rhCurParam[1], 22);
    EXPECT_EQ(f.run->rh4TimeOut, 0);

    f.prog->onMouseButton(1);
    EXPECT_EQ(f.prog->rh2CurrentClick, 0);
    EXPECT_EQ(f.global(2), 4);
    f.run->pause();
    f.prog->onMouseButton(1);
    f.run->resume();
    EXPECT_EQ(f.global(0), 2);
}

TEST(EventTrigger, TimerListsRunInTheirOrderAndTheStartOfFrameOnce) {
    EventProgramWriter w;
    w.event({asTrigger()}, {setGlobal(0, 10)});   // timer equals, with the trigger mark
    w.event({plainHead()}, {addGlobal(0, 1)});    // start of frame
    w.event({plainHead()}, {setGlobal(1, 7)});    // timer less or equal
    w.event({plainHead()}, {addGlobal(1, 1)});    // timer greater
    Frame f(w, {{0, code(-4, -3)}, {1, code(-3, -1)}, {2, code(-4, -2)}, {3, code(-4, -1)}});
    ASSERT_NE(f.prog, nullptr);
    f.tick();
    EXPECT_EQ(f.global(0), 11);
    EXPECT_EQ(f.global(1), 8);
    f.tick();
    EXPECT_EQ(f.global(0), 10);
    EXPECT_EQ(f.global(1), 8);
}

TEST(EventTrigger, AfterAFadeInOnlyTheStartActionsThatFoundNoObjectRunAgain) {
    EventProgramWriter w;
    w.event({plainHead()}, {addGlobal(0, 1), addGlobal(1, 1)});  // start of frame
    w.event({plainHead()}, {addGlobal(2, 1)});                // timer greater
    w.event({always()}, {addGlobal(3, 1)});
    const Registrations registered = {{0, code(-3, -1)}, {1, code(-4, -1)}};
    Frame f(w, registered);
    ASSERT_NE(f.prog, nullptr);
    // The first action found no object when it ran: the run marks it so.
    f.group(0).firstAction().setEvtFlags(ACTFLAGS_NOOBJECT);

    f.run->rhGameFlags |= CRun::GAMEFLAGS_FIRSTLOOPFADEIN;
    f.tick();
    EXPECT_EQ(f.global(0), 1);
    EXPECT_EQ(f.global(1), 1);
    EXPECT_EQ(f.global(2), 0);  // the timer lists wait for the fade-in's end
    EXPECT_EQ(f.global(3), 0);
    EXPECT_TRUE(f.prog->rh4CheckDoneInstart);

    // The fade-in's end links the program again; the heads registered here under other codes are
    // laid out again by hand over that link. The link itself is tested with the events of object
    // types in EventEngineTest.
    f.run->createRemainingFrameObjects();
    layOutLists(*f.prog, registered);
    f.tick();
    EXPECT_EQ(f.global(0), 2);
    EXPECT_EQ(f.global(1), 1);
    EXPECT_EQ(f.global(2), 1);
    EXPECT_EQ(f.global(3), 1);
    EXPECT_FALSE(f.prog->rh4CheckDoneInstart);
    tagEVT act = f.group(0).firstAction();
    EXPECT_EQ(act.next().evtFlags() & ACTFLAGS_NOTINSTART, 0);

    f.tick();
    EXPECT_EQ(f.global(0), 2);
    EXPECT_EQ(f.global(1), 1);
}

TEST(EventTrigger, RestartingTheTimerMarksTheTimesAlreadyReached) {
    struct Case {
        EventParam time;
        bool reached;
    };
    const std::vector<Case> cases = {
        {eventparam::time(1000), true},
        {eventparam::time(3000), false},
        {value(2000), true},  // an expression of the time
        {value(5000), false},
    };
    EventProgramWriter w;
    for (const Case& c : cases) w.event({condition(-4, -3, -1, {c.time})}, {addGlobal(0, 1)});
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    f.run->rhTimer = 2500;
    f.prog->restartTimerEvents();
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ((f.group(static_cast<int>(i)).firstEvent().evtFlags() & EVFLAGS_DONE) != 0, cases[i].reached);
    }
}

}  // namespace eventtrigger_test
