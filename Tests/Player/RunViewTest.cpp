// The delegate, the run view and its tick, the root view's view modes, the ad banner and the touch
// routing of the application object, on a headless view and a manual clock.
#include <gtest/gtest.h>

#include <functional>

#include "CEventProgram.h"
#include "CIAdViewController.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunView.h"
#include "CrashLogger.h"
#include "GLLayer.h"
#include "MainViewController.h"
#include "PixelReadback.h"
#include "LaunchedGame.h"
#include "PlayerSupport.h"
#include "Display/RendererTestSupport.h"
#include "RuntimeIPhoneAppDelegate.h"

namespace {

using platform::TouchPhase;

CTouch touch(int64_t id, double x, double y, int taps = 1) {
    CTouch t;
    t.identifier = id;
    t.x = x;
    t.y = y;
    t.tapCount = taps;
    return t;
}

// Counts the touch calls it receives. Returning true from touchBegan claims the touch, and refused
// beginnings are counted too.
class Joystick : public ITouches {
public:
    // Takes the touches that begin left of x = 50.
    bool touchBegan(const CTouch& t) override {
        began++;
        return t.x < 50;
    }
    void touchMoved(const CTouch&) override { moved++; }
    void touchEnded(const CTouch&) override { ended++; }
    void touchCancelled(const CTouch&) override { cancelled++; }
    int began = 0, moved = 0, ended = 0, cancelled = 0;
};

// Counts like its base but refuses each beginning, so it sees touches without taking them from the
// mouse button.
class MultiTouch : public Joystick {
public:
    bool touchBegan(const CTouch&) override {
        began++;
        return false;
    }
};

// Reports a fixed rectangle and visibility to the parent's touch routing. It keeps a plain pointer
// to the application, so whoever creates it must keep that application alive.
class SubApp : public ISubApplicationObject {
public:
    SubApp(CRunApp* app, CRect r, bool visible) : sub(app), rect(r), visible(visible) {}
    bool isVisible() override { return visible; }
    CRect subAppRect() override { return rect; }
    CRunApp* subApplication() override { return sub; }
    CRunApp* sub;
    CRect rect;
    bool visible;
};

// Two frames whose run views take several touches at once.
AppDescription multipleTouchGame() {
    AppDescription d = plainApplication(2);
    for (auto& f : d.frames) f.iPhoneOptions = 0x8;
    return d;
}

// Touches given to the view wait in its queues until the next tick replays them into the
// application. The checks on mouse, button and clicks therefore follow a tick each time.
TEST(TouchRouting, TapsBecomeMouseMovesClicksAndDoubleClicksInTheRunHeader) {
    Launched l(multipleTouchGame());
    ASSERT_NE(l.view, nullptr);
    l.tick();
    CRun* run = l.app->run.get();
    ASSERT_TRUE(run->running);
    l.view->touchesBegan({touch(7, 10.9, 20.2)});
    l.view->touchesEnded({touch(7, 12.5, 21.9)});
    l.tick();
    // The position comes from where the touch ended, with its fractions cut off: 12.5 gives 12 and
    // 21.9 gives 21.
    EXPECT_EQ(l.app->mouseX, 12);
    EXPECT_EQ(l.app->mouseY, 21);
    EXPECT_EQ(run->rh2MouseX, 12);
    EXPECT_EQ(run->rh2MouseY, 21);
    EXPECT_FALSE(l.app->bMouseDown);
    EXPECT_EQ(l.app->events->rh2CurrentClick, 0) << "a single click";
    EXPECT_EQ(l.app->sysEvents.size(), 0) << "the click ran after the loop";

    // The tap count of 2 carried by the touch makes this a double click; no earlier tap nearby is
    // needed.
    l.view->touchesBegan({touch(8, 30, 40, 2)});
    l.tick();
    EXPECT_EQ(l.app->events->rh2CurrentClick, 256) << "a double click";
    EXPECT_TRUE(l.app->bMouseDown);
    // A second finger does not move the mouse; lifting it releases the button all the same.
    l.view->touchesBegan({touch(9, 100, 100)});
    l.view->touchesMoved({touch(9, 110, 110)});
    l.view->touchesMoved({touch(8, 35, 45)});
    l.tick();
    // Touch 8 is the one the mouse follows, so its move to 35,45 counts and the move of touch 9 to
    // 110,110 is ignored.
    EXPECT_EQ(run->rh2MouseX, 35);
    EXPECT_EQ(run->rh2MouseY, 45);
    l.view->touchesEnded({touch(9, 110, 110)});
    l.tick();
    // Touch 8 is still down here, yet the end of touch 9 has released the button; the mouse stays
    // where touch 8 left it.
    EXPECT_FALSE(l.app->bMouseDown);
    EXPECT_EQ(run->rh2MouseX, 35);
}

TEST(TouchRouting, WithinATickBeginningsComeFirstAndTouchesBeforeTheApplicationAreDropped) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.tick();
    // Queued in the wrong order: the move of touch 1 is replayed after its beginning.
    l.view->touchesMoved({touch(1, 50, 60)});
    l.view->touchesBegan({touch(1, 5, 5)});
    l.tick();
    // In queued order the beginning would have come last and left the mouse at 5,5.
    EXPECT_EQ(l.app->mouseX, 50);
    EXPECT_EQ(l.app->mouseY, 60);
    EXPECT_EQ(l.app->currentTouch, 1);

    CRunView* view = l.view;
    CRunApp* app = view->pRunApp;
    // A view without an application must discard new touches at once; the queue stays empty, so
    // nothing stale is replayed when the application is put back.
    view->pRunApp = nullptr;
    view->touchesBegan({touch(2, 1, 1)});
    EXPECT_TRUE(view->touchesBeganQueue.empty());
    view->pRunApp = app;
}

// These calls go to the application directly, past the view's queues, so their effects can be
// checked without a tick in between.
TEST(TouchRouting, TheJoystickKeepsItsTouchesFromTheMouseButtonAndTheMultipleTouchObject) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.tick();
    Joystick joystick;
    MultiTouch multi;
    l.app->joystick = &joystick;
    l.app->touches = &multi;
    // A tap on the joystick moves the mouse but presses nothing and queues no click.
    l.app->touchesBegan({touch(1, 10, 10)});
    EXPECT_EQ(l.app->mouseX, 10);
    EXPECT_FALSE(l.app->bMouseDown);
    EXPECT_EQ(l.app->sysEvents.size(), 0);
    EXPECT_EQ(multi.began, 0);
    // A touch the joystick has claimed still moves the mouse, to 12, but its moves and its end are
    // kept from the multiple touch object.
    l.app->touchesMoved({touch(1, 12, 10)});
    EXPECT_EQ(multi.moved, 0);
    // A second touch elsewhere presses the button; the joystick touch ending keeps it pressed.
    l.app->touchesBegan({touch(2, 200, 100)});
    // At x = 200 the joystick refuses the touch, so it takes the ordinary path: button down, one
    // event queued and the multiple touch object told.
    EXPECT_TRUE(l.app->bMouseDown);
    EXPECT_EQ(l.app->sysEvents.size(), 1);
    EXPECT_EQ(multi.began, 1);
    l.app->touchesEnded({touch(1, 12, 10)});
    EXPECT_TRUE(l.app->bMouseDown);
    EXPECT_EQ(multi.ended, 0);
    // No record of the claimed touch may remain once it has ended, or a later touch with the same
    // identifier could be mistaken for it.
    EXPECT_FALSE(l.app->cancelledTouches[0].has_value());
    // A cancelled touch releases the button without moving the mouse.
    l.app->touchesCancelled({touch(2, 300, 200)});
    EXPECT_FALSE(l.app->bMouseDown);
    // The mouse is still at the 12 of the joystick touch: touch 2 neither moved it when it began
    // at 200 nor when it was cancelled at 300.
    EXPECT_EQ(l.app->mouseX, 12);
    EXPECT_FALSE(l.app->currentTouch.has_value());
    EXPECT_EQ(multi.cancelled, 1);
    // Both receivers are destroyed before the launched game, which was declared first, so the
    // application must not keep pointers to them.
    l.app->joystick = l.app->touches = nullptr;
}

TEST(TouchRouting, SubApplicationsTakeTheirTapsAndHiddenOnesAreSkipped) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.tick();
    auto subApp = CRunApp::initAsSubApp(l.app);
    // Covers the whole 320 x 240 window, so a hidden object that was not skipped would catch the
    // taps meant for the one behind it.
    SubApp hidden(nullptr, CRect{0, 0, 320, 240}, false);
    // The rectangle is left, top, right, bottom: it covers x and y from 100 up to but not
    // including 150.
    SubApp shown(subApp.get(), CRect{100, 100, 150, 150}, true);
    CRun* run = l.app->run.get();
    run->subApps[0] = &hidden;
    run->subApps[1] = &shown;
    // Over the visible one behind the hidden one: button pressed, no click in the parent.
    l.app->touchesBegan({touch(1, 120, 120)});
    EXPECT_TRUE(l.app->bMouseDown);
    EXPECT_EQ(l.app->sysEvents.size(), 0);
    EXPECT_TRUE(subApp->bMouseDown) << "the sub-application receives the same touches";
    l.app->touchesEnded({touch(1, 120, 120)});
    EXPECT_FALSE(subApp->bMouseDown);
    // The right and bottom edges are outside.
    l.app->touchesBegan({touch(2, 150, 120)});
    // At x = 150 the tap misses the sub-application and queues a click in the parent, where the
    // tap at 120,120 queued none.
    EXPECT_EQ(l.app->sysEvents.size(), 1);
    // Detached before the two local objects and the sub-application go out of scope.
    run->subApps[0] = run->subApps[1] = nullptr;
}

// Runs the same touches with the frame's option off and on. With it off, a second finger is
// dropped for as long as the first is down, together with its moves and its end.
TEST(TouchRouting, TheFramesMultipleTouchOptionDecidesWhetherASecondFingerIsDelivered) {
    for (bool multiple : {false, true}) {
        AppDescription d = plainApplication(1);
        d.frames[0].iPhoneOptions = multiple ? 0x8 : 0;
        Launched l(d);
        ASSERT_NE(l.view, nullptr);
        l.tick();
        EXPECT_EQ(l.view->multiTouch, multiple);
        MultiTouch receiver;
        l.app->touches = &receiver;
        l.view->touchesBegan({touch(1, 10, 10)});
        l.view->touchesBegan({touch(2, 100, 100)});
        // The second finger is listed first, so the view has to pick by touch and not by position:
        // with the option off, the move of touch 1 alone gets through.
        l.view->touchesMoved({touch(2, 110, 110), touch(1, 12, 12)});
        l.view->touchesEnded({touch(2, 110, 110)});
        l.tick();
        // With the option on, two beginnings, two moves and one end arrive; with it off, one
        // beginning, one move and no end.
        EXPECT_EQ(receiver.began, multiple ? 2 : 1) << multiple;
        EXPECT_EQ(receiver.moved, multiple ? 2 : 1) << multiple;
        EXPECT_EQ(receiver.ended, multiple ? 1 : 0) << multiple;
        // Lifting the second finger releases the button only where it was delivered.
        EXPECT_EQ(l.app->bMouseDown, !multiple) << multiple;
        EXPECT_EQ(l.app->mouseX, 12);
        // Once the first finger is up, the next one is delivered either way.
        l.view->touchesEnded({touch(1, 12, 12)});
        l.tick();
        l.view->touchesBegan({touch(3, 50, 60)});
        l.tick();
        // Touch 3 adds one beginning to either count, 2 + 1 or 1 + 1, because the view no longer
        // holds a first finger.
        EXPECT_EQ(receiver.began, multiple ? 3 : 2) << multiple;
        EXPECT_EQ(l.app->mouseX, 50);
        EXPECT_TRUE(l.app->bMouseDown);
        l.app->touches = nullptr;
    }
}

// One pause raises the counter to 1, and the touch has to bring it back to 0 for the run to go on.
TEST(TouchRouting, ATouchResumesAPausedRun) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.tick();
    l.app->run->pause();
    l.app->touchesBegan({touch(1, 1, 1)});
    EXPECT_EQ(l.app->run->rh2PauseCompteur, 0);
}

TEST(RunView, TheTickRunsAtTheFrameRateOrTheDisplayRefreshAndStartsOnce) {
    AppDescription d = plainApplication(1);
    d.header.frameRate = 20;
    Launched timed(d);
    ASSERT_NE(timed.view, nullptr);
    EXPECT_EQ(timed.ticksOver(1000000), 0) << "no tick before the application is active";
    // Pausing before the start, activating and then resuming must leave a single timer. A second
    // one would show as 40 ticks in the next second instead of 20.
    timed.view->pauseTimer();
    timed.delegate.applicationDidBecomeActive();
    timed.view->resumeTimer();
    EXPECT_EQ(timed.ticksOver(1000000), 20);
    // The new rate takes effect on the running timer: the period goes from 50 ms to 20 ms.
    timed.app->setFrameRate(50);
    EXPECT_EQ(timed.ticksOver(1000000), 50);

    // A rate that does not divide a second keeps its period exactly over many ticks.
    timed.app->setFrameRate(60);
    // A period rounded up to 16667 microseconds would fit only 599 times, as 600 x 16667 is
    // 10000200.
    EXPECT_EQ(timed.ticksOver(10000000), 600);

    // This option ties the tick to the display, so the frame rate of 20 in the same header no
    // longer counts.
    d.header.newFlags = 0x1000;
    Launched linked(d);
    ASSERT_NE(linked.view, nullptr);
    linked.delegate.applicationDidBecomeActive();
    EXPECT_TRUE(linked.view->usesDisplayLink);
    EXPECT_EQ(linked.ticksOver(1000000), CRunView::DISPLAY_REFRESH_RATE);
}

// Rates above 1000 are held to a period of 1000 microseconds, and zero or negative rates fall back
// to 60 a second, 1000000 / 60 = 16666. Without the limit, dividing by INT32_MAX would give a
// period of zero.
TEST(RunView, TheTickRateIsHeldToAThousandAndKeepsItsPeriodOverHours) {
    struct Case {
        int32_t frameRate;
        int64_t period;  // microseconds to the first tick
    } cases[] = {{INT32_MAX, 1000}, {5000, 1000}, {1000, 1000}, {25, 40000}, {0, 16666}, {-7, 16666}};
    for (const Case& c : cases) {
        AppDescription d = plainApplication(1);
        d.header.frameRate = c.frameRate;
        Launched l(d);
        ASSERT_NE(l.view, nullptr);
        l.delegate.applicationDidBecomeActive();
        EXPECT_EQ(l.view->nextTimerTime() - l.clock.now, c.period) << c.frameRate;
        // Seventy-three minutes later a tick is due, and the next one lies one period ahead.
        l.clock.now += 73LL * 60 * 1000000;
        int64_t before = l.view->ticks;
        l.view->fireTimers();
        // Missed periods are not made up for: at 1000 microseconds over four million have gone by,
        // and still one tick runs.
        EXPECT_EQ(l.view->ticks, before + 1) << c.frameRate;
        // A view that has lost its timer gives -1, which fails the next check instead of reading
        // through a null pointer.
        int64_t next = l.view->timer != nullptr ? l.view->timer->next : -1;
        EXPECT_GT(next, l.clock.now) << c.frameRate;
        EXPECT_LE(next, l.clock.now + c.period) << c.frameRate;
    }
}

TEST(RunView, WhenTheGameEndsTheViewLetsGoOfItsApplicationAndTicksNoMore) {
    AppDescription d = plainApplication(1);
    d.frames.clear();  // the first frame cannot be loaded: the application ends at once
    Launched l(d);
    ASSERT_NE(l.view, nullptr);
    l.delegate.applicationDidBecomeActive();
    // The first tick finds that the game has ended and stops the timer, so the rest of the second
    // brings no further tick.
    EXPECT_EQ(l.ticksOver(1000000), 1);
    EXPECT_EQ(l.view->pRunApp, nullptr);
    EXPECT_FALSE(l.view->bTimer);
    EXPECT_NE(l.delegate.runApp, nullptr) << "the delegate still owns it";
}

// Resigning runs one last loop, then pauses the run and stops the timer; becoming active undoes
// both. The loop depends on the application's running state.
TEST(Delegate, ResignActiveRunsOneMoreLoopOnlyWhileTheFrameLoopRuns) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.delegate.applicationDidBecomeActive();
    l.tick();
    CRun* run = l.app->run.get();
    int loops = run->rhLoopCount;
    l.delegate.applicationWillResignActive();
    EXPECT_EQ(run->rhLoopCount, loops + 1);
    EXPECT_EQ(run->rh2PauseCompteur, 1);
    EXPECT_FALSE(l.view->bTimer);
    l.delegate.applicationDidBecomeActive();
    EXPECT_EQ(run->rh2PauseCompteur, 0);
    EXPECT_TRUE(l.view->bTimer);
    // Between frames there is no loop to run.
    l.app->appRunningState = CRunApp::SL_ENDFRAME;
    loops = run->rhLoopCount;
    l.delegate.applicationWillResignActive();
    EXPECT_EQ(run->rhLoopCount, loops);
    EXPECT_FALSE(l.view->bTimer);
}

// Counts two of the notices the application passes on to those registered with it.
class Subscriber : public IAppEventSubscriber {
public:
    void applicationWillResignActive(CRunApp*) override { resigned++; }
    void applicationDidReceiveMemoryWarning(CRunApp*) override { warnings++; }
    int resigned = 0, warnings = 0;
};

TEST(Delegate, ForwardsNoticesToSubscribersAndAlwaysOffersPortrait) {
    AppDescription d = plainApplication(1);
    d.header2Options = 0;
    d.orientation = 4;
    Launched l(d);
    ASSERT_NE(l.view, nullptr);
    // Orientation code 4 gives the two landscape bits, 8 + 16 = 24, and the delegate adds the
    // portrait bit 2 to whatever the game asks for.
    EXPECT_EQ(l.delegate.supportedInterfaceOrientationsForWindow(), 24 | 2);
    Subscriber s;
    l.app->registerForiOSEvents(&s);
    l.delegate.applicationDidReceiveMemoryWarning();
    l.delegate.applicationWillResignActive();
    EXPECT_EQ(s.warnings, 1);
    EXPECT_EQ(s.resigned, 1);
    // Unregistering must come before the subscriber is destroyed; the count staying at 1 shows
    // that it no longer hears notices.
    l.app->unregisterForiOSEvents(&s);
    l.delegate.applicationDidReceiveMemoryWarning();
    EXPECT_EQ(s.warnings, 1);
    l.delegate.applicationWillTerminate();
    // The delegate gives up the application on termination, so the pointer held by the fixture is
    // not used after this.
    EXPECT_EQ(l.delegate.runApp, nullptr);
    l.delegate.applicationDidBecomeActive();  // nothing left to act on
}

// Counts the memory warnings it hears and does what it is told to while it hears one.
class Listener : public IAppEventSubscriber {
public:
    void applicationDidReceiveMemoryWarning(CRunApp* app) override {
        warnings++;
        // The callback is optional, and calling an empty std::function would throw.
        if (onWarning) onWarning(app);
    }
    int warnings = 0;
    std::function<void(CRunApp*)> onWarning;
};

TEST(Delegate, SubscribersMayRegisterAndUnregisterWhileTheyHearANotice) {
    Launched l;
    ASSERT_NE(l.view, nullptr);
    l.tick();
    // The first registers twenty more while it hears the notice: the list grows under the walk.
    {
        Listener first, second;
        // The application is given plain pointers, so each listener lives in its own allocation;
        // growing this vector moves the owners but not the listeners.
        std::vector<std::unique_ptr<Listener>> added;
        first.onWarning = [&](CRunApp* app) {
            for (int i = 0; i < 20; i++)
                app->registerForiOSEvents(added.emplace_back(std::make_unique<Listener>()).get());
            // Cleared so that the second notice does not register twenty more, which would then
            // fail the count of 1. It stands last because it destroys the lambda that is running.
            first.onWarning = nullptr;
        };
        l.app->registerForiOSEvents(&first);
        l.app->registerForiOSEvents(&second);
        l.delegate.applicationDidReceiveMemoryWarning();
        EXPECT_EQ(first.warnings, 1);
        EXPECT_EQ(second.warnings, 1);
        // A notice goes to those registered when it started, so the twenty newcomers first hear
        // the next one.
        for (const auto& a : added) EXPECT_EQ(a->warnings, 0) << "registered during the notice";
        l.delegate.applicationDidReceiveMemoryWarning();
        for (const auto& a : added) EXPECT_EQ(a->warnings, 1);
        l.app->unregisterForiOSEvents(&first);
        l.app->unregisterForiOSEvents(&second);
        for (const auto& a : added) l.app->unregisterForiOSEvents(a.get());
    }
    // One unregisters itself, and the next still hears the notice; one unregisters and destroys a
    // later one, which is not reached.
    {
        Listener leaving, staying, killer, last;
        // Held by a pointer so that another listener can destroy it in the middle of a notice.
        auto doomed = std::make_unique<Listener>();
        leaving.onWarning = [&](CRunApp* app) { app->unregisterForiOSEvents(&leaving); };
        killer.onWarning = [&](CRunApp* app) {
            app->unregisterForiOSEvents(doomed.get());
            doomed.reset();
        };
        // The order matters: the doomed listener stands after its killer, so it is still waiting
        // its turn when it is destroyed, and another follows each listener that is removed.
        for (Listener* s : {&leaving, &staying, &killer, doomed.get(), &last}) l.app->registerForiOSEvents(s);
        l.delegate.applicationDidReceiveMemoryWarning();
        EXPECT_EQ(leaving.warnings, 1);
        // Removing the entry before this one moves the list up by one place, where a walk by plain
        // index would step over it.
        EXPECT_EQ(staying.warnings, 1);
        EXPECT_EQ(killer.warnings, 1);
        EXPECT_EQ(doomed, nullptr);
        EXPECT_EQ(last.warnings, 1);
        // The killer's callback runs again with the doomed pointer now null, so this also covers
        // unregistering a null subscriber.
        l.delegate.applicationDidReceiveMemoryWarning();
        EXPECT_EQ(leaving.warnings, 1);
        EXPECT_EQ(staying.warnings, 2);
        for (Listener* s : {&staying, &killer, &last}) l.app->unregisterForiOSEvents(s);
    }
}

// Each mask is the sum of 1 << orientation over the accepted ones: 3 and 4 give 8 + 16 = 24, 1 and
// 2 give 2 + 4 = 6.
TEST(Orientation, CodesGiveMasksAndAcceptedOrientations) {
    CRunApp app;
    struct Case {
        int code, mask;
        std::vector<int> accepted;
    } cases[] = {{0, 2, {1}}, {1, 16, {4}}, {2, 8, {3}}, {4, 24, {3, 4}}, {5, 6, {1, 2}}, {6, 2, {1}}};
    for (const Case& c : cases) {
        app.orientation = c.code;
        EXPECT_EQ(app.supportedOrientations(), c.mask) << c.code;
        for (int o = 1; o <= 4; o++) {
            // Orientations outside the list are expected to be refused, so each code is checked
            // against all four.
            bool expected = std::find(c.accepted.begin(), c.accepted.end(), o) != c.accepted.end();
            EXPECT_EQ(app.supportsOrientation(o), expected) << c.code << " " << o;
        }
    }
    MainViewController controller(&app);
    // The pairs are interface orientation and the code stored for it. Apart from 2, which gives 6,
    // each stored code is one that accepts that same orientation in the table above.
    for (auto [interface, actual] : {std::pair{1, 0}, {2, 6}, {3, 2}, {4, 1}}) {
        controller.didRotateFromInterfaceOrientation(interface);
        EXPECT_EQ(app.actualOrientation, actual);
    }
}

TEST(ViewModes, TheRunViewIsScaledAndCentredByTheViewMode) {
    // A 480 x 320 window on a 1024 x 768 screen: the ratios are 2.13 across and 2.4 down.
    const double across = 1024.0 / 480, down = 768.0 / 320;
    struct Case {
        int mode;
        double sx, sy;
    } cases[] = {{2, across, across}, {3, across, across}, {4, across, across},
                 {5, across, down},   {0, 1, 1},           {1, 1, 1}};
    // Modes 2, 3 and 4 take the smaller ratio for both axes so that the whole window fits: 320 x
    // 2.13 is about 683 of the 768 rows. Mode 5 scales each axis by its own ratio, and modes 0 and
    // 1 do not scale.
    for (const Case& c : cases) {
        ViewTransform t = MainView::transformFor(c.mode, 1024, 768, 480, 320, 1024, 768);
        EXPECT_DOUBLE_EQ(t.scaleX, c.sx) << c.mode;
        EXPECT_DOUBLE_EQ(t.scaleY, c.sy) << c.mode;
        EXPECT_DOUBLE_EQ(t.centerX, 512);
        EXPECT_DOUBLE_EQ(t.centerY, 384);
    }
}

TEST(ViewModes, AResizedWindowKeepsTheViewModesScalingWithBlackBars) {
    AppDescription d = plainApplication(1);
    d.header2Options = 0;
    d.viewMode = 2;
    // A background other than black, so that the game's pixels can be told from the bars.
    d.frames[0].background = 0x336699;
    Launched l(d);
    ASSERT_NE(l.view, nullptr);
    l.tick();
    l.delegate.windowResized(800, 480);  // 320 x 240 scaled by 2, bars left and right
    MainView* main = l.delegate.mainViewController->mainView.get();
    EXPECT_DOUBLE_EQ(main->transform.scaleX, 2);
    EXPECT_DOUBLE_EQ(main->transform.scaleY, 2);
    double x = 0, y = 0;
    // The mapping takes off the 80 pixel bar, (800 - 640) / 2, and divides by the scale: (100 -
    // 80) / 2 = 10 across and 40 / 2 = 20 down.
    main->windowToRunView(80 + 2 * 10, 2 * 20, x, y);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 20);
    // The off-screen drawable keeps the size it was made with, so the pixels are checked in a window
    // no larger than it: 160 x 240 shows the game at half size, bars above and below.
    l.delegate.windowResized(160, 240);
    // The smaller of 160 / 320 and 240 / 240 wins, so the game is 160 x 120 and fills rows 60 to
    // 179.
    EXPECT_DOUBLE_EQ(main->transform.scaleX, 0.5);
    // Set before the tick, as the frame is captured while it is drawn.
    l.view->captureFrames = true;
    l.tick();
    ASSERT_EQ(l.view->capturedWidth, 160);
    ASSERT_EQ(l.view->capturedHeight, 240);
    // Reads one pixel as 0xRRGGBB, counting rows from the top. The row length of 160 relies on the
    // width asserted above.
    auto at = [&](int px, int py) {
        const uint8_t* p = &l.view->capturedFrame[(static_cast<size_t>(py) * 160 + static_cast<size_t>(px)) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(at(80, 30), 0x000000) << "bar";
    EXPECT_EQ(at(80, 59), 0x000000) << "bar";
    EXPECT_EQ(at(80, 210), 0x000000) << "bar";
    EXPECT_EQ(at(0, 60), 0x336699);
    EXPECT_EQ(at(159, 179), 0x336699);
    EXPECT_EQ(at(80, 180), 0x000000) << "bar";
    // Stretched, the game fills the window.
    l.app->viewMode = 5;
    // The transform is worked out again on a resize, so the new view mode is set first. The axes
    // then scale apart, 640 / 320 = 2 and 720 / 240 = 3.
    l.delegate.windowResized(640, 720);
    EXPECT_DOUBLE_EQ(main->transform.scaleX, 2);
    EXPECT_DOUBLE_EQ(main->transform.scaleY, 3);
}

TEST(ViewModes, TheLaunchAdaptsTheGamesWindowToTheUsableAreaOfTheDisplay) {
    int sw = 0, sh = 0;
    ASSERT_TRUE(platform::usableScreenSize(true, sw, sh));
    // With a display of 3 to 2 the modes that adapt one side would have nothing to change, and the
    // checks below could not tell them from the others.
    ASSERT_NE(int64_t{sw} * 320, int64_t{sh} * 480) << "the display has proportions of its own";
    for (int mode : {0, 1, 2, 3, 4, 5}) {
        AppDescription d = plainApplication(1);
        d.header.cxWin = 480;
        d.header.cyWin = 320;
        d.header2Options = 0;
        d.viewMode = mode;
        Launched l(d);
        ASSERT_NE(l.view, nullptr) << mode;
        // Proportions are compared by cross products in 64 bits, without division. One pixel more
        // in x shifts the difference by sh and one in y by sw, hence the limit of the larger of
        // the two.
        int x = l.app->gaCxWin, y = l.app->gaCyWin;
        // Within a pixel, the display's proportions.
        bool proportioned = std::abs(int64_t{x} * sh - int64_t{y} * sw) < std::max(sw, sh);
        switch (mode) {
            case 1:
                EXPECT_EQ(x, sw);
                EXPECT_EQ(y, sh);
                break;
            // On a 1920 x 1080 display 320 rows stay and the width grows to about 569, since 320 x
            // 16 / 9 = 568.9.
            case 3:  // one side grows
                EXPECT_TRUE(proportioned) << x << " x " << y;
                EXPECT_TRUE((x == 480 && y >= 320) || (y == 320 && x >= 480)) << x << " x " << y;
                break;
            // On the same display the width of 480 stays and the height shrinks to 480 x 9 / 16 =
            // 270.
            case 4:  // one side shrinks
                EXPECT_TRUE(proportioned) << x << " x " << y;
                EXPECT_TRUE((x == 480 && y <= 320) || (y == 320 && x <= 480)) << x << " x " << y;
                break;
            // Modes 0, 2 and 5 leave the game's window size alone; any scaling they do is left to
            // the view's transform.
            default:
                EXPECT_EQ(x, 480) << mode;
                EXPECT_EQ(y, 320) << mode;
        }
        // The window the player opens has the game's window size and is the screen from then on.
        EXPECT_EQ(l.view->appRect[2], x) << mode;
        EXPECT_EQ(l.view->appRect[3], y) << mode;
        double w = 0, h = 0;
        l.app->screenSize(w, h);
        EXPECT_EQ(w, x) << mode;
        EXPECT_EQ(h, y) << mode;
        EXPECT_EQ(l.delegate.mainViewController->mainView->screenRect[2], x) << mode;
    }
}

// The banner needs both a loaded ad and permission to show. Either may come first, and losing
// permission hides the banner but keeps the loaded ad.
TEST(AdBanner, ShowsOnlyWhenAllowedAndLoadedAndWaitsOffScreen) {
    AppDescription d = plainApplication(1);
    d.header2Options = 0x100 | 0x200;  // ads, at the bottom
    Launched l(d);
    ASSERT_NE(l.view, nullptr);
    CIAdViewController* ad = l.delegate.iAdViewController.get();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(l.app->iAdViewController, ad);
    double w = 0, h = 0;
    ad->getiADSize(w, h);
    // The centre lies half a banner below the 240 rows of the window, so the banner's top edge
    // just touches the bottom.
    EXPECT_DOUBLE_EQ(ad->center[1], 240 + h / 2) << "hidden below the bottom edge";
    ad->bannerViewDidLoadAd();
    EXPECT_FALSE(ad->bShown) << "ads are refused";
    ad->setAdAuthorised(true);
    EXPECT_TRUE(ad->bShown);
    // Shown, it has moved up by its full height and rests on the bottom edge.
    EXPECT_DOUBLE_EQ(ad->center[1], 240 - h / 2);
    ad->setAdAuthorised(false);
    EXPECT_FALSE(ad->bShown);
    EXPECT_TRUE(ad->bAdOK);
    // A full-screen ad pauses the run and the tick until it closes.
    l.delegate.applicationDidBecomeActive();
    l.tick();
    // Returning true lets the ad open; the pause and the stopped timer come from this call and are
    // undone when the action finishes.
    EXPECT_TRUE(ad->bannerViewActionShouldBegin(false));
    EXPECT_FALSE(l.view->bTimer);
    EXPECT_EQ(l.app->run->rh2PauseCompteur, 1);
    ad->bannerViewActionDidFinish();
    EXPECT_TRUE(l.view->bTimer);
    EXPECT_EQ(l.app->run->rh2PauseCompteur, 0);

    // A game without the ads option gets no banner controller, so users of the pointer have to
    // allow for null.
    Launched none;
    EXPECT_EQ(none.delegate.iAdViewController, nullptr);
}

TEST(AdBanner, EachFrameAllowsOrRefusesAdsByItsOption) {
    AppDescription d = plainApplication(2);
    d.header2Options = 0x100;
    d.frames[0].iPhoneOptions = 0x20;
    Launched l(d);
    ASSERT_NE(l.view, nullptr);
    CIAdViewController* ad = l.delegate.iAdViewController.get();
    ASSERT_NE(ad, nullptr);
    // The ad loads before the first frame has started, so it has to wait for the frame's
    // permission, which the next tick brings.
    ad->bannerViewDidLoadAd();
    EXPECT_FALSE(ad->bShown);
    l.tick();
    EXPECT_TRUE(ad->bAdAuthorised);
    EXPECT_TRUE(ad->bShown) << "the loaded ad slides in when the frame allows ads";
    // Asks the loop to leave for the next frame; a single tick then ends frame 0 and starts frame
    // 1, which lacks the ads option.
    l.app->run->rhQuit = CRun::LOOPEXIT_NEXTLEVEL;
    l.tick();
    ASSERT_EQ(l.app->currentFrame, 1);
    EXPECT_FALSE(ad->bAdAuthorised);
    EXPECT_FALSE(ad->bShown);
}

TEST(CrashLogger, AnUncaughtExceptionLogsTheCrashAndTheStack) {
    // The threadsafe style runs the test binary anew for the dying process instead of going on
    // from a bare fork, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The logger is installed inside the statement, so it affects the child process and not the
    // tests that follow. The pattern stops before the stack's entries, which differ from build to
    // build.
    EXPECT_DEATH(
        {
            platform::installCrashLogger();
            // What the runtime does with an exception nothing catches.
            try {
                throw std::runtime_error("the frame table is gone");
            } catch (...) {
                // Called inside the handler, where the exception is still the current one, so the
                // logger can get at its message.
                std::terminate();
            }
        },
        "CRASH: the frame table is gone\nStack Trace: ");
}

}  // namespace
