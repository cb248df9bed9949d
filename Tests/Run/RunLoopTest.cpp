#include <gtest/gtest.h>

#include <algorithm>

#include "Run/RunFixtures.h"

namespace {

// Object stand-ins: the loop only hands the table's entries to the objects' handle.
CObject* objectAt(std::vector<char>& storage, size_t i) { return reinterpret_cast<CObject*>(&storage[i]); }

class RunLoop : public ::testing::Test {
protected:
    // Starts the application with the recording parts and the manual clock; its first frame starts.
    void launch(const AppDescription& d) {
        endWithRecordingParts();
        app = loadedApp(d);
        ASSERT_NE(app, nullptr);
        app->startApplication();
        run = app->run.get();
        run->setParts(&parts);
        run->setClock(&clock);
        ASSERT_TRUE(app->playApplication(false));
    }
    void start(FrameDescription f = FrameDescription{}) {
        AppDescription d = runApplication(1);
        f.name = d.frames[0].name;
        d.frames[0] = f;
        launch(d);
        parts.clear();
    }
    // One tick of the frame, the clock moved on by ms first.
    int32_t tick(double ms = 20) {
        clock.advance(ms);
        return run->doRunLoop();
    }
    void placeObjects(size_t count) {
        storage.resize(64);
        for (size_t i = 0; i < count; i++) run->rhObjectList[i] = objectAt(storage, i);
        run->rhNObjects = static_cast<int32_t>(count);
    }

    ~RunLoop() override { endWithRecordingParts(); }
    // An application let go of ends its running frame through its run's parts: the recording ones,
    // which leave the test's stand-in objects alone, and not parts a test made for itself.
    void endWithRecordingParts() {
        if (run != nullptr) run->setParts(&parts);
        app.reset();
        run = nullptr;
    }

    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    RecordingParts parts;
    ManualRunClock clock{1000};
    std::vector<char> storage;
};

TEST_F(RunLoop, FrameStartRunsItsStepsInOrder) {
    AppDescription d = runApplication(1);
    d.frames[0].levelObjects = std::vector<LevelObjectRecord>{{1, 2, 0, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0, 0}};
    launch(d);
    std::vector<std::string> start(parts.steps.begin(),
                                   std::find(parts.steps.begin(), parts.steps.end(), "checkPlaying"));
    EXPECT_EQ(start, (std::vector<std::string>{"clearClick", "resetFrameLayers", "createFrameObjects",
                                               "redrawLevel 258", "loadGlobalObjectsData", "prepareProgram",
                                               "assemblePrograms", "resetSounds"}));
    CRun& r = *app->run;
    EXPECT_EQ(r.rhMaxObjects, 500);
    EXPECT_EQ(r.rhObjectList.size(), 500u);
    EXPECT_EQ(r.rhDestroyList.size(), 500u / 32 + 1);
    EXPECT_EQ(r.rhGameFlags, CRun::GAMEFLAGS_LIMITEDSCROLL);
    // Object types above backdrops, in the order of the object-info list; the mouse movement is seen.
    ASSERT_EQ(r.rhMaxOI, 3);
    EXPECT_EQ(r.rhOiList[0]->oilOi, 2);
    EXPECT_EQ(r.rhOiList[1]->oilOi, 3);
    EXPECT_EQ(*r.rhOiList[1]->oilName, u"Label");
    EXPECT_EQ(r.rhOiList[2]->oilOi, 5);
    EXPECT_EQ(r.rhOiList[1]->oilHFII, 2);  // a text type takes its first level object's handle
    EXPECT_EQ(r.rhOiList[0]->oilHFII, -1);
    EXPECT_TRUE(r.rhMouseUsed);
    r.initRunLoop(false);
    EXPECT_EQ(r.getFrameRate(), 50);
}

TEST_F(RunLoop, TicksRunTheLoopStepsInOrder) {
    start();
    placeObjects(2);
    for (int i = 0; i < 3; i++) {
        parts.clear();
        EXPECT_EQ(tick(), 0);
        EXPECT_EQ(parts.steps,
                  (std::vector<std::string>{"checkPlaying", "handle", "compute_TimerEvents", "everyTick",
                                            "handle_PushedEvents", "modif_ChangedObjects", "destroy_List",
                                            "clearClick", "screen_Update", "sysEvents"}));
    }
    EXPECT_EQ(parts.handled, 6);
    // The frame's first tick ran when it started.
    EXPECT_EQ(run->rhLoopCount, 4);
    EXPECT_EQ(run->rh4EventCount, 4);
    EXPECT_EQ(run->rh3CollisionCount, 4);
}

TEST_F(RunLoop, TimersAndFrameRateFollowTheClock) {
    FrameDescription f;
    f.movementTimerBase = 60;
    start(f);
    for (int i = 0; i < 10; i++) tick(25);
    EXPECT_DOUBLE_EQ(run->rhTimer, 250);
    EXPECT_DOUBLE_EQ(run->rhTimerDelta, 25);
    EXPECT_DOUBLE_EQ(run->rh4MvtTimerCoef, 25 * 60 / 1000.0);
    EXPECT_EQ(run->rh4TimeOut, 250);
    EXPECT_EQ(run->getFrameRate(), 40);
    // A tick in which the clock does not move: whole milliseconds, and no division by zero.
    tick(0.4);
    EXPECT_DOUBLE_EQ(run->rhTimerDelta, 0);
    for (int i = 0; i < 10; i++) tick(0);
    EXPECT_EQ(run->getFrameRate(), 10000);
}

TEST_F(RunLoop, PausedTimeIsNotCounted) {
    start();
    tick(20);
    run->pause();
    run->pause();  // nested
    EXPECT_EQ(parts.steps.back(), "pauseSounds");
    parts.clear();
    tick(1000);
    EXPECT_EQ(parts.steps, (std::vector<std::string>{"screen_Update", "sysEvents"}));
    run->resume();
    EXPECT_TRUE(parts.globalEvents.empty());
    run->resume();
    run->resume();  // at 0: nothing
    EXPECT_EQ(parts.globalEvents, (std::vector<int32_t>{CRun::EVENT_RESUMED}));
    EXPECT_EQ(run->rh4EndOfPause, 2);  // the frame's first tick, then one
    tick(20);
    EXPECT_DOUBLE_EQ(run->rhTimer, 40);
    EXPECT_EQ(run->rhLoopCount, 3);
}

TEST_F(RunLoop, QuitCodesEndTheTickAsTheyShould) {
    struct Case {
        int16_t code;
        int32_t answer;
        std::vector<int32_t> events;
        bool captured;
    };
    const Case cases[] = {
        {1, 1, {CRun::EVENT_ENDOFFRAME}, true},
        {2, 2, {CRun::EVENT_ENDOFFRAME}, true},
        {3, 3, {CRun::EVENT_ENDOFFRAME}, true},
        {4, 4, {CRun::EVENT_ENDOFFRAME}, true},
        {100, 100, {CRun::EVENT_ENDOFFRAME, CRun::EVENT_ENDOFAPPLICATION}, true},
        {-2, -2, {CRun::EVENT_ENDOFFRAME, CRun::EVENT_ENDOFAPPLICATION}, true},
        {5, 0, {}, false},
    };
    for (const Case& c : cases) {
        parts.quitInEvents = 0;
        start();
        parts.quitInEvents = c.code;
        EXPECT_EQ(tick(), c.answer) << c.code;
        EXPECT_EQ(parts.globalEvents, c.events) << c.code;
        EXPECT_EQ(parts.has("captureFrameImage"), c.captured) << c.code;
        // The tick's deferred deletions and screen update still ran, before the capture.
        auto at = [&](const std::string& s) { return std::find(parts.steps.begin(), parts.steps.end(), s); };
        EXPECT_LT(at("destroy_List"), at("screen_Update"));
        if (c.captured) { EXPECT_LT(at("screen_Update"), at("captureFrameImage")); }
        parts.globalEvents.clear();
    }
    // Quit code 5 leaves the frame paused: the next tick only draws.
    EXPECT_EQ(run->rhQuit, 0);
    EXPECT_EQ(run->rh2PauseCompteur, 1);
    parts.quitInEvents = 0;
    parts.clear();
    EXPECT_EQ(tick(), 0);
    EXPECT_FALSE(parts.has("everyTick"));
}

TEST_F(RunLoop, RestartInPlaceRebuildsTheFrame) {
    FrameDescription f;
    f.layers = std::vector<LayerRecord>{{0x1, 1.0, 1.0, 0, 0, u"Only"}};
    start(f);
    app->frame->leX = 50;
    app->frame->leLastScrlY = 30;
    app->frame->layers[0]->xCoef = 3.0;
    app->frame->layers[0]->nZOrderMax = 9;
    for (int i = 0; i < 4; i++) tick();
    run->rhQuit = CRun::LOOPEXIT_RESTART;
    run->rhQuitParam = 7;
    parts.clear();
    EXPECT_EQ(tick(), 0);
    std::vector<std::string> rebuilt(std::find(parts.steps.begin(), parts.steps.end(), "stopAllSounds"),
                                     parts.steps.end());
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"stopAllSounds", "killFrameObjects", "resetFrameLayers",
                                                 "stopAllSounds", "unBranchPrograms", "clearClick",
                                                 "resetFrameLayers", "createFrameObjects", "redrawLevel 10",
                                                 "loadGlobalObjectsData", "prepareProgram", "assemblePrograms",
                                                 "resetSounds"}));
    EXPECT_EQ(app->frame->leX, 0);
    EXPECT_EQ(app->frame->leLastScrlY, 0);
    EXPECT_DOUBLE_EQ(app->frame->layers[0]->xCoef, 1.0);
    EXPECT_EQ(app->frame->layers[0]->nZOrderMax, 1);
    EXPECT_EQ(run->rhLoopCount, 0);
    EXPECT_EQ(run->rhQuit, 0);
    EXPECT_EQ(run->rhQuitParam, 0);
    EXPECT_EQ(app->frame->levelQuit, 0);
}

TEST_F(RunLoop, ObjectWalkIsBoundedByCountAndTable) {
    start();
    storage.resize(600);
    run->rhObjectList[1] = objectAt(storage, 1);
    run->rhObjectList[4] = objectAt(storage, 4);
    run->rhObjectList[9] = objectAt(storage, 9);
    run->rhNObjects = 2;
    tick();
    EXPECT_EQ(parts.handled, 2);  // stops at the count
    // A count beyond what the table holds ends with the table.
    parts.handled = 0;
    run->rhNObjects = 1000;
    tick();
    EXPECT_EQ(parts.handled, 3);
}

// Creates one object during the first object's handle, above or below it in the table.
class CreatingParts : public RecordingParts {
public:
    std::vector<char>* storage = nullptr;
    size_t creatorSlot = 5, createdSlot = 0;
    std::vector<int32_t> order;
    bool created = false;
    void handleObject(CRun& run, CObject* object) override {
        order.push_back(run.rh4ObjectCurCreate);
        if (created || run.rh4ObjectCurCreate != static_cast<int32_t>(creatorSlot)) return;
        created = true;
        run.rhObjectList[createdSlot] = reinterpret_cast<CObject*>(&(*storage)[createdSlot]);
        run.rhNObjects++;
        if (createdSlot > creatorSlot) run.rh4ObjectAddCreate++;
    }
};

TEST_F(RunLoop, ObjectsCreatedAboveAreHandledInTheSameTick) {
    for (size_t createdSlot : {8u, 2u}) {
        start();
        CreatingParts creating;
        creating.storage = &storage;
        storage.resize(16);
        creating.createdSlot = createdSlot;
        run->setParts(&creating);
        run->rhObjectList[5] = objectAt(storage, 5);
        run->rhNObjects = 1;
        tick();
        if (createdSlot == 8)
            EXPECT_EQ(creating.order, (std::vector<int32_t>{5, 8}));
        else
            EXPECT_EQ(creating.order, (std::vector<int32_t>{5}));
        creating.order.clear();
        tick();
        EXPECT_EQ(creating.order, (std::vector<int32_t>{static_cast<int32_t>(std::min<size_t>(createdSlot, 5)),
                                                        static_cast<int32_t>(std::max<size_t>(createdSlot, 5))}));
    }
}

TEST_F(RunLoop, FirstTickOfAFadeInFrame) {
    AppDescription d = runApplication(1);
    d.frames[0].fadeIn = std::vector<uint8_t>{1, 2, 3};
    // The state machine runs the first tick at once, then the fade (none can be made here) ends.
    launch(d);
    auto first = std::find(parts.steps.begin(), parts.steps.end(), "checkPlaying");
    auto remaining = std::find(parts.steps.begin(), parts.steps.end(), "createRemainingObjects");
    std::vector<std::string> tickSteps(first, remaining);
    EXPECT_EQ(std::find(tickSteps.begin(), tickSteps.end(), "everyTick"), tickSteps.end());
    EXPECT_EQ(std::find(tickSteps.begin(), tickSteps.end(), "screen_Update"), tickSteps.end());
    EXPECT_NE(std::find(tickSteps.begin(), tickSteps.end(), "compute_TimerEvents"), tickSteps.end());
    EXPECT_NE(std::find(tickSteps.begin(), tickSteps.end(), "handle_PushedEvents"), tickSteps.end());
    EXPECT_NE(std::find(tickSteps.begin(), tickSteps.end(), "unBranchPrograms"), tickSteps.end());
    EXPECT_NE(remaining, parts.steps.end());
    EXPECT_EQ(run->rhGameFlags & CRun::GAMEFLAGS_FIRSTLOOPFADEIN, 0);
}

TEST_F(RunLoop, FadeInTimeIsNotCounted) {
    AppDescription d = runApplication(1);
    d.frames[0].fadeIn = std::vector<uint8_t>{1};
    launch(d);
    // Replay the fade-in by hand: the first tick takes 30 ms, the fade 500 more.
    run->initRunLoop(true);
    clock.advance(30);
    run->doRunLoop();
    EXPECT_EQ(app->frame->fadeTimerDelta, 30);
    clock.advance(500);
    run->createRemainingFrameObjects();
    clock.advance(20);
    run->doRunLoop();
    EXPECT_DOUBLE_EQ(run->rhTimer, 50);
}

TEST_F(RunLoop, PlayerInputAndItsEvents) {
    start();
    parts.withJoystick = true;
    parts.joystick = 0x10;  // fire 1 pressed
    tick();
    EXPECT_EQ(run->rhPlayer, 0x10);
    EXPECT_EQ(parts.globalEvents, (std::vector<int32_t>{CRun::EVENT_PLAYERINPUT}));
    parts.globalEvents.clear();
    parts.joystick = 0x11;  // up as well: no newly pressed fire bit
    parts.clear();
    tick();
    EXPECT_TRUE(parts.has("inputList"));
    EXPECT_TRUE(parts.globalEvents.empty());
    // Fire 2 and left together: the event is raised for the fire bits and once more for the direction.
    parts.joystick = 0x24;
    tick();
    EXPECT_EQ(parts.globalEvents.size(), 2u);
    // The input mask hides bits.
    run->rh2InputMask = 0x0F;
    parts.joystick = 0xFF;
    tick();
    EXPECT_EQ(run->rhPlayer, 0x0F);
}

TEST_F(RunLoop, JoystickFlagsFromTheFrameOptions) {
    struct Case {
        int type, options;
        int32_t flags;  // -1: no on-screen joystick
    };
    const Case cases[] = {{1, 0x1 | 0x4, 11}, {2, 0, -1}, {3, 0x3, -1}, {0, 0x2, 4}};
    for (const Case& c : cases) {
        FrameDescription f;
        f.joystick = c.type;
        f.iPhoneOptions = c.options;
        parts.joystickFlags.clear();
        start(f);
        ASSERT_EQ(parts.joystickFlags.empty(), false);
        EXPECT_EQ(parts.joystickFlags.back(), c.flags) << c.type << " " << c.options;
    }
}

TEST_F(RunLoop, KillRunLoopTearsDownAndAnswersCodeAndParameter) {
    start();
    run->rhQuitParam = 3;
    parts.clear();
    int32_t result = run->killRunLoop(105, false);
    EXPECT_EQ(result, makeLong(-2, 3));
    EXPECT_EQ(parts.steps, (std::vector<std::string>{"saveGlobalObjectsData", "killFrameObjects", "resetFrameLayers",
                                                     "stopAllSounds", "unBranchPrograms"}));
    EXPECT_TRUE(run->rhObjectList.empty());
    EXPECT_TRUE(run->rhOiList.empty());
    EXPECT_FALSE(run->running);
}

}  // namespace
