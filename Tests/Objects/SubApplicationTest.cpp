// The sub-application object in a launched game: which start frames give a child, frames that host
// each other, the child's frame control through its quit codes, global values and strings both
// ways, pause, visibility and display order, the child released when it ends and destroyed in each
// of its states, its screen read back as pixels, and a tap over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CGRB.h"
#include "CObject.h"
#include "CRun.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "Objects/SubAppGameWriter.h"
#include "Player/LaunchedGame.h"
#include "TransitionWriter.h"

namespace {

using namespace subapp_test;
namespace ev = subappevent;

CGRB* findHost(CRunApp* app, int oi) {
    if (app == nullptr || app->run == nullptr) return nullptr;
    for (CObject* o : app->run->rhObjectList)
        if (o != nullptr && o->hoOi == oi) return dynamic_cast<CGRB*>(o);
    return nullptr;
}

struct HostGame : Launched {
    explicit HostGame(const SubAppGame& g) : Launched(subAppGame(g)) {
        if (view != nullptr) view->captureFrames = true;
        tick();
    }
    CGRB* host() const { return findHost(app, HOST); }
    CRunApp* child() const {
        CGRB* h = host();
        return h != nullptr ? h->subApp.get() : nullptr;
    }
    void setGlobal(int global, int32_t v) { app->setGlobalValueAt(global - 1, CValue(v)); }
    int32_t global(int n) const { return app->getGlobalValueAt(n - 1)->getInt(); }
    // 0x00RRGGBB of the last presented frame's pixel.
    uint32_t pixel(int x, int y) const {
        if (view == nullptr || x < 0 || y < 0 || x >= view->capturedWidth || y >= view->capturedHeight) return 0xDEAD;
        const uint8_t* p = &view->capturedFrame[(static_cast<size_t>(y) * static_cast<size_t>(view->capturedWidth) +
                                                 static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
    }
};

SubAppGame gameStarting(int frame, int32_t options = subappoption::autoStart) {
    SubAppGame g;
    g.host.startFrame = frame;
    g.host.options = options;
    return g;
}

TEST(SubApplication, StartFramesThatGiveNoChild) {
    struct Case {
        const char* what;
        int startFrame;
        int32_t options;
        bool child;
    } cases[] = {
        {"frame 1", 1, subappoption::autoStart, true},
        {"frame 2", 2, subappoption::autoStart, true},
        {"the frame the parent shows", 0, subappoption::autoStart, false},
        {"one past the last frame", 3, subappoption::autoStart, false},
        {"the largest start frame", 32767, subappoption::autoStart, false},
        {"start frame -1", -1, subappoption::autoStart, false},
        {"the lowest start frame", -32768, subappoption::autoStart, false},
        {"a good frame without the start option", 1, subappoption::stretch, false},
    };
    for (const Case& c : cases) {
        HostGame game(gameStarting(c.startFrame, c.options));
        CGRB* host = game.host();
        ASSERT_NE(host, nullptr) << c.what;
        EXPECT_EQ(host->appFinished(), !c.child) << c.what;
        // A refused frame leaves the object hidden: it shows nothing, and taps go to the parent.
        EXPECT_EQ(host->isVisible(), c.child) << c.what;
        ASSERT_NE(host->sprite, nullptr) << c.what;
        EXPECT_EQ((host->sprite->sprFlags & SF_HIDDEN) != 0, !c.child) << c.what;
        if (!c.child) continue;
        ASSERT_NE(game.child(), nullptr) << c.what;
        EXPECT_EQ(game.child()->currentFrame, c.startFrame) << c.what;
        EXPECT_EQ(game.child()->appRunningState, CRunApp::SL_FRAMELOOP) << c.what;
        EXPECT_EQ(host->getFrameNumber(), c.startFrame + 1) << c.what;
    }
}

TEST(SubApplication, FramesThatHostEachOtherNestOnlyOnce) {
    SubAppGame g = gameStarting(1);
    g.nested = true;
    HostGame game(g);
    for (int i = 0; i < 10; i++) game.tick();
    // Frame 0 runs frame 1, which runs frame 2; frame 2's object would run frame 1 again, which an
    // ancestor shows.
    CRunApp* child = game.child();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->currentFrame, 1);
    CGRB* toOther = findHost(child, TO_OTHER);
    ASSERT_NE(toOther, nullptr);
    ASSERT_NE(toOther->subApp, nullptr);
    EXPECT_EQ(toOther->subApp->currentFrame, 2);
    CGRB* toChild = findHost(toOther->subApp.get(), TO_CHILD);
    ASSERT_NE(toChild, nullptr);
    EXPECT_TRUE(toChild->appFinished());
    EXPECT_EQ(toOther->subApp->run->nSubApps, 1);  // registered, without a child
}

// How many applications deep the sub-applications of the application go.
int nestingDepth(CRunApp* app) {
    int deepest = 0;
    if (app == nullptr || app->run == nullptr) return 0;
    for (CObject* o : app->run->rhObjectList)
        if (auto* grb = dynamic_cast<CGRB*>(o); grb != nullptr && grb->subApp)
            deepest = std::max(deepest, 1 + nestingDepth(grb->subApp.get()));
    return deepest;
}

// A child whose own event takes it to a frame that an application above it shows ends there, as
// at a frame past the last, instead of hosting one more application every tick.
TEST(SubApplication, AChildGoingToAFrameAnAncestorShowsEnds) {
    EventProgramWriter previousFrame = eventProgram();
    previousFrame.event({always()}, {action(-3, 1)});
    struct Case {
        const char* what;
        bool nested;
        bool fromChild;  // the child goes back to frame 0; else the grandchild to frame 1
        int depth;       // after the ticks
    } cases[] = {
        {"the frame its host shows", false, true, 0},
        {"the frame its host's host shows", true, false, 1},
    };
    for (const Case& c : cases) {
        SubAppGame g = gameStarting(1);
        g.nested = c.nested;
        if (c.fromChild)
            g.childEvents = previousFrame;
        else
            g.otherEvents = previousFrame;
        HostGame game(g);
        for (int i = 0; i < 20; i++) game.tick();
        EXPECT_EQ(nestingDepth(game.app), c.depth) << c.what;
        CGRB* host = game.host();
        ASSERT_NE(host, nullptr) << c.what;
        if (c.fromChild) {
            EXPECT_TRUE(host->appFinished()) << c.what;
            continue;
        }
        ASSERT_NE(game.child(), nullptr) << c.what;
        EXPECT_EQ(game.child()->currentFrame, 1) << c.what;
        CGRB* toOther = findHost(game.child(), TO_OTHER);
        ASSERT_NE(toOther, nullptr) << c.what;
        EXPECT_TRUE(toOther->appFinished()) << c.what;
    }
}

// The kinds that share one record across sub-applications reach the root application's storage
// from any sub-application's run; each run's own storage stays its application's.
TEST(SubApplication, ASubApplicationsRunReachesTheRootsStorage) {
    struct Shared : CExtStorage {};
    SubAppGame g = gameStarting(1);
    g.nested = true;
    HostGame game(g);
    CRun* root = game.app->run.get();
    ASSERT_NE(root, nullptr);
    CExtStorage* record = root->addStorage(std::make_unique<Shared>(), 0x41424344);
    CRunApp* child = game.child();
    ASSERT_NE(child, nullptr);
    CGRB* toOther = findHost(child, TO_OTHER);
    ASSERT_NE(toOther, nullptr);
    ASSERT_NE(toOther->subApp, nullptr);
    for (CRun* run : {child->run.get(), toOther->subApp->run.get()}) {
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->getStorage<Shared>(0x41424344), nullptr);
        EXPECT_EQ(run->rootStorage(), root);
        EXPECT_EQ(run->rootStorage()->getStorage<Shared>(0x41424344), record);
    }
    EXPECT_EQ(root->rootStorage(), root);
}

// Each event runs when the parent's global value 1 holds its number, and clears it.
EventProgramWriter onGlobal(const std::vector<EventRecord>& actions) {
    EventProgramWriter p = eventProgram();
    for (size_t k = 0; k < actions.size(); k++) p.event({whenGlobal(1, static_cast<int32_t>(k + 1))}, {actions[k], setGlobal(1, 0)});
    return p;
}

TEST(SubApplication, FrameControlThroughTheChildsQuitCode) {
    struct Case {
        const char* what;
        EventRecord act;
        int16_t quit;
        int32_t param;
        int frameAfter;  // -1: the child has ended
    } cases[] = {
        {"restart the frame", ev::command(ev::RESTART_FRAME, HOST), 101, 0, 1},
        {"next frame", ev::command(ev::NEXT_FRAME, HOST), 1, 0, 2},
        {"previous frame, the one its host shows", ev::command(ev::PREVIOUS_FRAME, HOST), 2, 0, -1},
        {"end", ev::command(ev::END_APP, HOST), -2, 0, -1},
        {"restart the application", ev::command(ev::RESTART_APP, HOST), 4, 0, 1},
        {"go to frame 1, the one its host shows", ev::jumpFrame(HOST, number(1)), 3, 0x8000, -1},
        {"go to frame 3", ev::jumpFrame(HOST, number(3)), 3, 0x8002, 2},
        {"go to frame 0", ev::jumpFrame(HOST, number(0)), 0, 0, 1},
        {"go to frame 4097", ev::jumpFrame(HOST, number(4097)), 0, 0, 1},
        {"the unused action", ev::command(ev::UNUSED, HOST), 0, 0, 1},
    };
    for (const Case& c : cases) {
        SubAppGame g = gameStarting(1);
        g.hostEvents = onGlobal({c.act});
        HostGame game(g);
        CRunApp* child = game.child();
        ASSERT_NE(child, nullptr) << c.what;
        game.setGlobal(1, 1);
        game.tick();
        ASSERT_EQ(game.global(1), 0) << c.what << ": the event did not run";
        ASSERT_EQ(game.child(), child) << c.what;
        EXPECT_EQ(child->run->rhQuit, c.quit) << c.what;
        EXPECT_EQ(child->run->rhQuitParam, c.param) << c.what;
        game.tick();
        CGRB* host = game.host();
        if (c.frameAfter < 0) {
            // Released in the tick it ended; the frame number stays the last one's.
            EXPECT_TRUE(host->appFinished()) << c.what;
            EXPECT_EQ(host->getFrameNumber(), 2) << c.what;
            continue;
        }
        ASSERT_NE(game.child(), nullptr) << c.what;
        EXPECT_EQ(game.child()->currentFrame, c.frameAfter) << c.what;
        EXPECT_EQ(host->getFrameNumber(), c.frameAfter + 1) << c.what;
    }
}

TEST(SubApplication, ConditionsAndTheirNegations) {
    // Global value 3 + k: 1 when condition k holds, 2 when its negation does.
    const int conditions[] = {ev::FRAME_CHANGED, ev::FINISHED, ev::VISIBLE, ev::PAUSED};
    EventProgramWriter p = eventProgram();
    for (int k = 0; k < 4; k++) {
        p.event({ev::test(conditions[k], HOST)}, {setGlobal(3 + k, 1)}).conditions[0].flags |= EVERY_TICK;
        p.event({ev::test(conditions[k], HOST, true)}, {setGlobal(3 + k, 2)}).conditions[0].flags |= EVERY_TICK;
    }
    SubAppGame g = gameStarting(1);
    g.hostEvents = p;
    HostGame game(g);
    CGRB* host = game.host();
    ASSERT_NE(host, nullptr);
    auto states = [&] { return std::vector<int32_t>{game.global(3), game.global(4), game.global(5), game.global(6)}; };
    // The first tick took the child's frame 1 after level 0.
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 2, 1, 2}));
    game.tick();
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 2, 1, 2}));
    host->hide();
    host->pause();
    game.tick();
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 2, 2, 1}));
    host->nextFrame();
    host->resume();
    game.tick();
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 2, 2, 2}));  // frame 2 after frame 1
    game.tick();
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 2, 2, 2}));
    host->endApp();
    game.tick();
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 1, 2, 2}));
}

TEST(SubApplication, GlobalValuesAndStringsBothWays) {
    ExpressionWriter hi(true);
    hi.string(u"hi");
    ExpressionWriter readValue(true), readString(true), readFrame(true);
    ev::globalValue(readValue, HOST, number(2));
    ev::globalString(readString, HOST, number(1));
    ev::frameNumber(readFrame, HOST);
    EventRecord storeString = action(-1, 19, -1, {eventparam::shortValue(50, 1), eventparam::expression(45, 0, readString)});
    SubAppGame g = gameStarting(1);
    g.hostEvents = onGlobal({
        ev::setGlobalValue(HOST, number(2), number(77)),
        ev::setGlobalString(HOST, number(1), hi),
        setGlobal(2, readValue),
        storeString,
        setGlobal(2, readFrame),
    });
    HostGame game(g);
    CRunApp* child = game.child();
    ASSERT_NE(child, nullptr);
    // The child keeps values of its own, from the application's initial ones.
    EXPECT_NE(child->getGlobalValues(), game.app->getGlobalValues());
    auto run = [&](int k) {
        game.setGlobal(1, k);
        game.tick();
        EXPECT_EQ(game.global(1), 0) << "event " << k;
    };
    run(1);
    EXPECT_EQ(child->getGlobalValueAt(1)->getInt(), 77);
    EXPECT_EQ(game.app->getGlobalValueAt(1)->getInt(), 20);
    run(2);
    EXPECT_EQ(child->getGlobalStringAt(0), u"hi");
    EXPECT_EQ(game.app->getGlobalStringAt(0), u"one");
    run(3);
    EXPECT_EQ(game.global(2), 77);
    run(4);
    EXPECT_EQ(game.app->getGlobalStringAt(1), u"hi");
    run(5);
    EXPECT_EQ(game.global(2), 2);
    // Without a child: 0 and the empty text.
    game.host()->endApp();
    game.tick();
    ASSERT_TRUE(game.host()->appFinished());
    run(3);
    EXPECT_EQ(game.global(2), 0);
    run(4);
    EXPECT_EQ(game.app->getGlobalStringAt(1), u"");
    run(5);
    EXPECT_EQ(game.global(2), 2);  // the last frame's number
}

TEST(SubApplication, PauseVisibilityAndOrderThroughActions) {
    SubAppGame g = gameStarting(1);
    g.hostEvents = onGlobal({ev::command(ev::HIDE, HOST), ev::command(ev::SHOW, HOST), ev::command(ev::PAUSE, HOST),
                             ev::command(ev::RESUME, HOST)});
    g.secondHost = true;
    HostGame game(g);
    CGRB* host = game.host();
    ASSERT_NE(host, nullptr);
    CRunApp* child = game.child();
    ASSERT_NE(child, nullptr);
    auto run = [&](int k) {
        game.setGlobal(1, k);
        game.tick();
        EXPECT_EQ(game.global(1), 0) << "event " << k;
    };
    auto hidden = [&] { return (host->sprite->sprFlags & SF_HIDDEN) != 0; };
    run(1);
    run(1);
    EXPECT_FALSE(host->isVisible());
    EXPECT_TRUE(hidden());
    run(2);
    EXPECT_TRUE(host->isVisible());
    EXPECT_FALSE(hidden());
    run(2);  // already shown: nothing changes
    EXPECT_TRUE(host->isVisible());

    run(3);
    EXPECT_TRUE(host->isPaused());
    int32_t loops = child->run->rhLoopCount;
    game.tick();
    game.tick();
    EXPECT_EQ(child->run->rhLoopCount, loops);
    // Paused, the child draws its own screen from the object's handle, at the screen's corner; the
    // parent's screen update then draws over it, the child's screen in the object's box.
    EXPECT_EQ(game.pixel(10, 10), BLUE);
    EXPECT_EQ(game.pixel(HOST_X + 5, HOST_Y + 5), RED);
    EXPECT_EQ(game.pixel(HOST_X + 100, HOST_Y + 80), GREEN);
    run(4);
    EXPECT_FALSE(host->isPaused());
    game.tick();
    EXPECT_GT(child->run->rhLoopCount, loops);

    // The parent's pause pauses the child with it.
    game.app->run->pause();
    EXPECT_TRUE(host->isPaused());
    game.app->run->resume();
    EXPECT_FALSE(host->isPaused());

    // The second object's sprite came after the first; brought to the front, the first is drawn last.
    CSpriteGen* sprites = game.app->spriteGen.get();
    CGRB* second = findHost(game.app, TO_OTHER);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(sprites->lastSprite, second->sprite);
    host->bringToFront();
    EXPECT_EQ(sprites->lastSprite, host->sprite);
}

}  // namespace

namespace {

TEST(SubApplication, RestartKeepsARunningChildAndStartsOneOnlyWithoutIt) {
    HostGame game(gameStarting(1));
    CGRB* host = game.host();
    ASSERT_NE(host, nullptr);
    CRunApp* child = game.child();
    ASSERT_NE(child, nullptr);
    host->setGlobalValue(0, CValue(55));
    host->nextFrame();
    game.tick();
    ASSERT_EQ(child->currentFrame, 2);
    // A running child restarts on its start frame with its initial values; no second one starts.
    host->restartApp();
    EXPECT_EQ(game.child(), child);
    EXPECT_EQ(child->run->rhQuit, 4);
    game.tick();
    ASSERT_EQ(game.child(), child);
    EXPECT_EQ(child->currentFrame, 1);
    EXPECT_EQ(child->getGlobalValueAt(0)->getInt(), 10);
    EXPECT_EQ(game.app->run->nSubApps, 1);

    // Once it has ended, a new one starts, shown as the definition says, even after a hide.
    host->endApp();
    game.tick();
    ASSERT_TRUE(host->appFinished());
    host->hide();
    host->restartApp();
    ASSERT_NE(game.child(), nullptr);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->sprite->sprFlags & SF_HIDDEN, 0);
    game.tick();
    EXPECT_EQ(game.child()->currentFrame, 1);
    EXPECT_EQ(game.child()->appRunningState, CRunApp::SL_FRAMELOOP);
}

TEST(SubApplication, DestroyedInEachStateOfTheChild) {
    // The run's clock is the machine's: a long fade stays, a fade of 1 ms is over in a tick or two.
    Bytes longFade = transitionRecord("FADE", 100000, 0, 0, u"twtrans.dll", {}, true);
    Bytes shortFade = transitionRecord("FADE", 1, 0, 0, u"twtrans.dll", {}, true);
    struct Case {
        const char* what;
        int32_t state;
    } cases[] = {
        {"started, its frame not yet", CRunApp::SL_STARTFRAME},
        {"fading in", CRunApp::SL_FRAMEFADEINLOOP},
        {"running", CRunApp::SL_FRAMELOOP},
        {"fading out", CRunApp::SL_FRAMEFADEOUTLOOP},
    };
    for (const Case& c : cases) {
        SubAppGame g = gameStarting(1);
        AppDescription d = subAppGame(g);
        if (c.state == CRunApp::SL_FRAMEFADEINLOOP) d.frames[1].fadeIn = longFade;
        if (c.state == CRunApp::SL_FRAMEFADEOUTLOOP) d.frames[1].fadeIn = shortFade, d.frames[1].fadeOut = longFade;
        Launched launched(d);
        launched.view->captureFrames = true;
        launched.tick();
        CGRB* host = findHost(launched.app, HOST);
        ASSERT_NE(host, nullptr) << c.what;
        ASSERT_NE(host->subApp, nullptr) << c.what;
        if (c.state == CRunApp::SL_STARTFRAME) {
            host->endApp();
            launched.tick();
            host->restartApp();
        } else if (c.state == CRunApp::SL_FRAMEFADEOUTLOOP) {
            for (int i = 0; i < 1000 && host->subApp->appRunningState != CRunApp::SL_FRAMELOOP; i++) launched.tick();
            host->nextFrame();
            launched.tick();
        }
        ASSERT_NE(host->subApp, nullptr) << c.what;
        EXPECT_EQ(host->subApp->appRunningState, c.state) << c.what;
        CRun* run = launched.app->run.get();
        run->f_KillObject(host->hoNumber, false);
        EXPECT_EQ(run->nSubApps, 0) << c.what;
        // The parent goes on drawing without it.
        launched.tick();
        launched.tick();
        EXPECT_EQ(findHost(launched.app, HOST), nullptr) << c.what;
    }
}

TEST(SubApplication, TheChildsScreenStretchedOrCut) {
    struct Point {
        int x, y;
        uint32_t rgb;
    };
    struct Case {
        const char* what;
        int32_t cx, cy, options;
        bool layers;
        std::vector<Point> points;
    } cases[] = {
        {"1:1 in a box of the child's size", 160, 120, subappoption::autoStart, true,
         {{45, 35, RED}, {119, 89, RED}, {125, 95, GREEN}, {199, 149, GREEN}, {205, 155, BLUE}, {39, 29, BLUE}}},
        {"1:1 cut to a smaller box", 80, 60, subappoption::autoStart, true,
         {{45, 35, RED}, {119, 89, RED}, {125, 95, BLUE}, {150, 50, BLUE}}},
        {"stretched into a smaller box", 80, 60, subappoption::autoStart | subappoption::stretch, true,
         {{42, 32, RED}, {78, 58, RED}, {85, 65, GREEN}, {118, 88, GREEN}, {125, 95, BLUE}}},
        {"stretched into a larger box", 240, 180, subappoption::autoStart | subappoption::stretch, true,
         {{45, 35, RED}, {155, 115, RED}, {165, 125, GREEN}, {275, 205, GREEN}, {285, 215, BLUE}}},
        {"on a frame without layers", 160, 120, subappoption::autoStart, false, {{45, 35, RED}, {125, 95, GREEN}}},
        {"a box of no size", 0, 0, subappoption::autoStart, true, {{45, 35, BLUE}, {125, 95, BLUE}}},
        {"a box of negative size", -50, -70, subappoption::autoStart | subappoption::stretch, true,
         {{45, 35, BLUE}, {20, 10, BLUE}}},
        {"every option bit", 160, 120, -1, true, {{45, 35, RED}, {125, 95, GREEN}, {205, 155, BLUE}}},
    };
    for (const Case& c : cases) {
        SubAppGame g = gameStarting(1, c.options);
        g.host.cx = c.cx, g.host.cy = c.cy;
        g.hostFrameLayers = c.layers;
        HostGame game(g);
        for (int i = 0; i < 3; i++) game.tick();
        ASSERT_NE(game.child(), nullptr) << c.what;
        for (const Point& p : c.points)
            EXPECT_EQ(game.pixel(p.x, p.y), p.rgb) << c.what << " at " << p.x << "," << p.y;
    }
}

TEST(SubApplication, ATapOverAVisibleChildReachesIt) {
    for (bool visible : {true, false}) {
        HostGame game(gameStarting(1));
        CGRB* host = game.host();
        CRunApp* child = game.child();
        ASSERT_NE(child, nullptr);
        if (!visible) host->hide();
        game.app->sysEvents.clearRelease();
        CTouch touch;
        touch.identifier = 7;
        touch.x = HOST_X + 25, touch.y = HOST_Y + 15;
        game.app->touchesBegan({touch});
        // Over a shown child the parent presses its button but queues no click; the child, placed at
        // the object's left and top, sees the touch in its own coordinates.
        EXPECT_TRUE(game.app->bMouseDown);
        EXPECT_EQ(game.app->sysEvents.size(), visible ? 0 : 1) << visible;
        EXPECT_TRUE(child->bMouseDown);
        EXPECT_EQ(child->sysEvents.size(), 1);
        EXPECT_EQ(child->run->rh2MouseX, 25);
        EXPECT_EQ(child->run->rh2MouseY, 15);
        game.app->touchesEnded({touch});
        EXPECT_FALSE(child->bMouseDown);
    }
}

}  // namespace
