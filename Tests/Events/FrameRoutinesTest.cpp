/*
 * Runs the frame object's actions, conditions and expressions one record at a time against a
 * running frame, and checks the fields they change in the run header and the frame. The
 * FrameRoutines fixture supplies that frame, act() runs an action and expression() reads a value
 * back, often to confirm what an action has just stored. Leaving the frame, scrolling and
 * redrawing are only requested, through rhQuit and bits of rh3Scrolling, so the tests read these
 * fields directly and clear them between steps. The last test instead lets a whole event program
 * run over several loops.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CColMask.h"
#include "CRenderer.h"
#include "CLayer.h"
#include "CRunFrame.h"
#include "Events/EventRunSupport.h"
#include "Events/RoutineTestSupport.h"
#include "PositionParam.h"
#include "Support/LogCapture.h"
#include "SystemTypeRoutines.h"

namespace {

using namespace eventrun;
using routinetest::exp;
using routinetest::negated;
using routinetest::run;

constexpr int FRAME = OBJ_GAME;

// The fixture's tests do not rely on this event; they build the records they need and run them
// directly.
EventProgramWriter emptyProgram() {
    EventProgramWriter w;
    w.event({condition(-1, -2)}, {action(-1, 0)});
    return w;
}

// A 320 by 240 frame seen through a window of the same size, running.
class FrameRoutines : public ::testing::Test {
public:
    // A failed assertion here keeps the test body from running, so the tests use rh and frame
    // without checking them again.
    void SetUp() override {
        f = std::make_unique<Frame>(emptyProgram());
        ASSERT_NE(f->run, nullptr);
        rh = f->run;
        frame = rh->rhFrame;
        ASSERT_NE(frame, nullptr);
    }
    // Takes effect at once, without a tick of the loop.
    void act(int number, std::vector<EventParam> params = {}) { run(rh, action(FRAME, number, -1, std::move(params))); }
    int32_t expression(int number) { return routinetest::value(rh, FRAME, number); }

    std::unique_ptr<Frame> f;
    // Plain pointers into what f has set up; the fixture does not free them.
    CRun* rh = nullptr;
    CRunFrame* frame = nullptr;
};

// A quit of 0 means that the action was refused and no exit is pending. Action 2 accepts a
// computed number or a frame handle. A number n from 1 to 4096 is stored as 0x8000 plus n - 1, so
// 4096 gives 0x8FFF, while a handle is looked up and stored as a plain index, without the high
// bit.
TEST_F(FrameRoutines, LeavingTheFrame) {
    struct Case {
        int number;
        std::vector<EventParam> params;
        int16_t quit;
        int32_t param;
    };
    const std::vector<Case> cases = {
        {0, {}, 1, 0},
        {1, {}, 2, 0},
        {3, {}, 5, 0},
        {4, {}, -2, 0},
        {5, {}, 4, 0},
        {6, {}, 101, 0},
        {17, {}, 5, 0},
        {2, {exp(1)}, 3, 0x8000},
        {2, {exp(4096)}, 3, 0x8FFF},
        {2, {exp(0)}, 0, 0},     // frame numbers start at 1
        {2, {exp(-3)}, 0, 0},
        {2, {exp(4097)}, 0, 0},  // beyond the 4096 frames a number can give
        {2, {eventparam::frame(0)}, 3, 0},  // the frame of handle 0
        {2, {eventparam::frame(7)}, 0, 0},  // a handle the application does not know
        {2, {eventparam::frame(1)}, 0, 0},
        {2, {eventparam::frame(-1)}, 0, 0},
        {2, {}, 0, 0},  // no parameter
    };
    // Handle 0 names the frame, handle 1 is free.
    f->app->frameHandleToIndex = {0, -1};
    // With two handles, 7 and -1 fall outside the table, while 1 lies inside it but leads to no
    // frame.
    f->app->frameMaxHandle = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " quit " << c.quit);
        // Cleared for each case, so that a refused jump cannot pass or fail on the request of the
        // case before.
        rh->rhQuit = 0;
        rh->rhQuitParam = 0;
        act(c.number, c.params);
        EXPECT_EQ(rh->rhQuit, c.quit);
        EXPECT_EQ(rh->rhQuitParam, c.param);
    }
    rh->rhQuit = 0;
    // An arbitrary key, to show that action 18 replaces it with -1 besides asking for the same
    // exit as actions 3 and 17.
    rh->rh4PauseKey = 12;
    act(18);
    EXPECT_EQ(rh->rhQuit, 5);
    EXPECT_EQ(rh->rh4PauseKey, -1);
    rh->rhQuit = 0;
}

// Action 21 sets the virtual width and 22 the height. The kill edge lies 480 beyond the width and
// 300 beyond the height: 1000 gives 1480 and 700 gives 1000. A negative size becomes 0x7FFFF000,
// which still leaves room for the 480; sizes nearer the integer limit would overflow, so their
// kill edge stops at 0x7FFFFFFF.
TEST_F(FrameRoutines, VirtualSize) {
    struct Case {
        int number;
        int32_t value;
        int32_t level, edge, kill;
    };
    const Case cases[] = {
        {21, 1000, 1000, 1000, 1480},
        {21, -5, 0x7FFFF000, 0x7FFFF000, 0x7FFFF1E0},           // no scrolling limit in practice
        {21, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFFF},  // the kill edge saturates
        {22, 700, 700, 700, 1000},
        {22, 0x7FFFFF00, 0x7FFFFF00, 0x7FFFFF00, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        act(c.number, {exp(c.value)});
        bool width = c.number == 21;
        EXPECT_EQ(width ? rh->rhLevelSx : rh->rhLevelSy, c.level);
        EXPECT_EQ(width ? frame->leVirtualRect.right : frame->leVirtualRect.bottom, c.edge);
        EXPECT_EQ(width ? rh->rh3XMaximumKill : rh->rh3YMaximumKill, c.kill);
        EXPECT_EQ(expression(width ? 11 : 12), c.edge);
    }
    // The same value again changes nothing, the kill edge included.
    act(21, {exp(640)});
    // A false edge that a new calculation would overwrite with 640 + 480 = 1120; its survival
    // shows that the action stopped early.
    rh->rh3XMaximumKill = 5;
    act(21, {exp(640)});
    EXPECT_EQ(rh->rh3XMaximumKill, 5);
}

TEST_F(FrameRoutines, CentringTheDisplay) {
    // Two known layers replace those of the frame: index 0 with coefficient 1 and index 1, the
    // last, with coefficient 2.
    frame->layers.clear();
    for (double coef : {1.0, 2.0}) {
        frame->layers.push_back(std::make_unique<CLayer>());
        frame->layers.back()->xCoef = frame->layers.back()->yCoef = coef;
    }
    struct Case {
        const char* name;
        int number;
        int32_t levelSx, windowX, at, layer;
        bool requested;
        int32_t display;
    };
    // The display's left edge is the target less half the window, 500 - 160 = 340, held between 0
    // and the frame width less 320. For a layer of coefficient 2, the distance from the window's
    // present centre is halved first: the centre is at 260, the target 240 further, so the display
    // centres on 380 and starts at 220.
    const Case cases[] = {
        {"the middle of a wide frame", 8, 1000, 0, 500, -1, true, 340},
        {"near the left edge: held at 0", 8, 1000, 200, 30, -1, true, 0},
        {"near the left edge, already there: no request", 8, 1000, 0, 30, -1, false, 0},
        {"near the right edge: held at the last window", 8, 1000, 0, 990, -1, true, 680},
        {"a frame narrower than the display", 8, 200, 0, 150, -1, false, 0},
        {"a layer of coefficient 2 halves the distance", 7, 1000, 100, 500, 1, true, 220},
        {"a layer of coefficient 1 leaves it", 7, 1000, 100, 500, 0, true, 340},
        {"a layer past the count is the last one", 7, 1000, 100, 500, 5, true, 220},
    };
    rh->rh3WindowSx = 320;
    rh->rh3WindowSy = 240;
    rh->rhLevelSy = 240;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rh->rhLevelSx = c.levelSx;
        rh->rhWindowX = c.windowX;
        rh->rh3DisplayX = 0;
        // Bit 0 is the scroll request; it must be clear beforehand to tell whether this case sets
        // it.
        rh->rh3Scrolling = 0;
        // Action 8 takes a bare x coordinate; only the position given to action 7 carries a layer.
        if (c.number == 8) {
            act(8, {exp(c.at)});
        } else {
            EventPosition pos;
            pos.x = static_cast<int>(c.at);
            pos.y = 120;
            pos.layer = c.layer;
            act(7, {eventparam::position(pos)});
        }
        EXPECT_EQ((rh->rh3Scrolling & 1) != 0, c.requested);
        if (c.requested) { EXPECT_EQ(rh->rh3DisplayX, c.display); }
    }
    // A negative layer of a damaged record gets no correction.
    rh->rhLevelSx = 1000;
    rh->rhWindowX = 100;
    rh->rh3Scrolling = 0;
    // Called directly with the negative layer. The result is the plain 500 - 160 = 340, where
    // coefficient 2 would have given 220.
    centreDisplay(rh, 500, 120, -4, 1);
    EXPECT_EQ(rh->rh3DisplayX, 340);
    // Vertically only.
    rh->rh3Scrolling = 0;
    rh->rhLevelSy = 1000;
    rh->rhWindowY = 0;
    // 600 less half the window height of 240 is 480. The horizontal target keeps the 340 of the
    // call before.
    act(9, {exp(600)});
    EXPECT_EQ(rh->rh3DisplayY, 480);
    EXPECT_EQ(rh->rh3DisplayX, 340);
}

// Expressions 2 to 5 give the left, right, top and bottom edges, taken from the window position
// unless a scroll is pending.
TEST_F(FrameRoutines, DisplayEdgesReadAPendingScroll) {
    rh->rh3WindowSx = 320;
    rh->rh3WindowSy = 240;
    rh->rhLevelSx = 1000;
    rh->rhLevelSy = 600;
    rh->rhWindowX = 100;
    rh->rhWindowY = 50;
    rh->rh3Scrolling = 0;
    EXPECT_EQ((std::vector<int32_t>{expression(2), expression(3), expression(4), expression(5)}),
              (std::vector<int32_t>{100, 420, 50, 290}));
    // With the request pending, the edges come from these targets and are held inside the frame:
    // 900 + 320 = 1220 becomes 1000, and the top of -20 becomes 0. The bottom is still counted
    // from the unheld top, -20 + 240 = 220.
    rh->rh3DisplayX = 900;
    rh->rh3DisplayY = -20;
    rh->rh3Scrolling = 1;
    EXPECT_EQ((std::vector<int32_t>{expression(2), expression(3), expression(4), expression(5)}),
              (std::vector<int32_t>{900, 1000, 0, 220}));
    rh->rh3Scrolling = 0;
}

TEST_F(FrameRoutines, FrameSizeTakesAnyValue) {
    frame->colMask = CColMask::create(-64, -16, 384, 256, 1);
    // The virtual width follows the frame width only while the two are equal, so they are made
    // equal first.
    rh->rhLevelSx = frame->leVirtualRect.right = frame->leWidth;
    struct Case {
        int number;
        int32_t value;
        bool mask;  // a mask remains
        int32_t kill;
    };
    // A width that follows the frame is taken as it is, even when negative: the kill edge for -200
    // is -200 + 480 = 280, whereas action 21 would have put a huge width in its place.
    const Case cases[] = {
        {26, 640, true, 1120},
        {26, -200, true, 280},               // a reversed area: an empty mask
        {26, 0x7FFFFFF0, false, 0x7FFFFFFF},  // too large: no mask, and a log line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Every case starts with a mask, so one that is missing afterwards was dropped by the
        // action.
        if (!frame->colMask) frame->colMask = CColMask::create(-64, -16, 384, 256, 1);
        LogCapture log;
        act(c.number, {exp(c.value)});
        EXPECT_EQ(frame->leWidth, c.value);
        EXPECT_EQ(expression(6), c.value);
        EXPECT_EQ(rh->rhLevelSx, c.value);  // the virtual width followed the frame width
        EXPECT_EQ(rh->rh3XMaximumKill, c.kill);
        ASSERT_EQ(frame->colMask != nullptr, c.mask);
        EXPECT_EQ(log.contains("refused"), !c.mask);
        EXPECT_NE(rh->rh3Scrolling & 0x8, 0);  // a redraw with the mask is asked for
    }
    // A virtual width of its own no longer follows.
    act(21, {exp(5000)});
    act(26, {exp(800)});
    EXPECT_EQ(rh->rhLevelSx, 5000);
    // The last case above left no mask, and the height test needs one.
    frame->colMask = CColMask::create(-64, -16, 864, 256, 1);
    act(27, {exp(-100)});
    EXPECT_EQ(frame->leHeight, -100);
    EXPECT_EQ(expression(7), -100);
    ASSERT_TRUE(frame->colMask);
    // The new bottom at -100 lies above the mask's top at -16, which gives a mask of height 0
    // instead of none.
    EXPECT_EQ(frame->colMask->height, 0);
    rh->rh3Scrolling = 0;
}

// Action 23 takes its colour from a colour parameter or from an expression. Action 16 ignores the
// rates 0, 1001 and -5 but accepts 1000.
TEST_F(FrameRoutines, BackgroundColourRateAndFixedExpressions) {
    act(23, {eventparam::colour(0x00112233)});
    EXPECT_EQ(frame->leBackground, 0x00112233);  // stored as given, without exchanging red and blue
    EXPECT_EQ(expression(13), 0x00112233);
    act(23, {exp(0x00445566)});
    EXPECT_EQ(frame->leBackground, 0x00445566);
    for (int32_t rate : {0, 1001, -5}) {
        act(16, {exp(rate)});
        EXPECT_NE(f->app->gaFrameRate, rate);
    }
    act(16, {exp(1000)});
    EXPECT_EQ(f->app->gaFrameRate, 1000);
    EXPECT_EQ(expression(0), 0);
    EXPECT_EQ(expression(8), 1);
    EXPECT_EQ(expression(17), 0xFFFFFF);
    // The answer depends on the renderer in use: 4 when its openGLversion is 1, otherwise 1, also
    // when there is no renderer.
    EXPECT_EQ(expression(14), rh->renderer != nullptr && rh->renderer->openGLversion == 1 ? 4 : 1);
    rh->rh3Scrolling = 0;
}

TEST_F(FrameRoutines, ObstaclesAndLaddersAtAPointOfTheFrame) {
    frame->colMask = CColMask::create(-64, -16, 384, 256, 1);
    // Both corners belong to the rectangle: (109, 109) is an obstacle and x = 110 is not.
    frame->colMask->fillRectangle(100, 100, 109, 109, 1);
    // Scrolled to (150, 20). The mask is kept in frame coordinates; the ladders in window
    // coordinates: (200, 40) to (220, 80) of the frame.
    rh->rhWindowX = frame->leX = 150;
    rh->rhWindowY = frame->leY = 20;
    // The mask has to be told of the scrolling too, or its origin would not match the window.
    frame->colMask->setOrigin(rh->rhWindowX, rh->rhWindowY);
    if (frame->layers.empty()) frame->layers.push_back(std::make_unique<CLayer>());
    // The right edge is outside the ladder: frame x 205 is window x 55 and hits, while 220 is
    // window x 70 and misses.
    rh->y_Ladder_Add(0, 50, 20, 70, 60);
    auto obstacle = [&](int x, int y) { return routinetest::test(rh, condition(FRAME, -5, -1, {exp(x), exp(y)})); };
    auto ladder = [&](int x, int y) { return routinetest::test(rh, condition(FRAME, -6, -1, {exp(x), exp(y)})); };
    // Expression 9 combines the two conditions: 1 for an obstacle, 2 for a ladder, 0 for neither.
    auto whatIsAt = [&](int x, int y) {
        return routinetest::evaluate(rh, ExpressionWriter().function(FRAME, 9).integer(x).separator().integer(y).close()).getInt();
    };
    struct Case {
        int x, y;
        bool obstacle, ladder;
        int what;
    };
    // (250, 120) is (100, 100) in window coordinates. It would count as an obstacle if the mask
    // were read relative to the window.
    const Case cases[] = {
        {100, 100, true, false, 1},  {109, 109, true, false, 1}, {110, 105, false, false, 0},
        {250, 120, false, false, 0}, {205, 45, false, true, 2},  {220, 45, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(obstacle(c.x, c.y), c.obstacle);
        EXPECT_EQ(ladder(c.x, c.y), c.ladder);
        EXPECT_EQ(whatIsAt(c.x, c.y), c.what);
    }
    EXPECT_FALSE(routinetest::test(rh, negated(condition(FRAME, -5, -1, {exp(100), exp(100)}))));
    // Removes the ladder and undoes the scrolling before the fixture is torn down.
    rh->y_Ladder_Reset(0);
    rh->rhWindowX = frame->leX = 0;
    rh->rhWindowY = frame->leY = 0;
}

// Each event counts in its own global how many loops its condition held, so the totals after a
// known number of ticks tell when it was true.
TEST(FrameConditions, StartOfFrameResumeLoadAndSave) {
    EventProgramWriter w;
    w.event({everyTick(condition(FRAME, -1))}, {addGlobal(0, 1)});
    w.event({everyTick(condition(FRAME, -9))}, {addGlobal(1, 1)});
    w.event({everyTick(condition(FRAME, -10))}, {addGlobal(2, 1)});
    // The opposite of the event counting in global 1: nothing was loaded, so this one holds in
    // each of the five loops and that one in none.
    EventRecord notLoaded = condition(FRAME, -9);
    notLoaded.flags2 = EVFLAG2_NOT;
    w.event({everyTick(notLoaded)}, {addGlobal(3, 1)});
    w.event({everyTick(condition(FRAME, -8))}, {addGlobal(4, 1)});
    Frame f(w);
    ASSERT_NE(f.prog, nullptr);
    // The frame's opening loop ran before the lists were laid out: the next is loop 2.
    for (int t = 0; t < 5; t++) f.tick();
    EXPECT_EQ(f.run->rhLoopCount, 6);
    EXPECT_EQ(f.global(0), 1);  // loop 2 only
    EXPECT_EQ(f.global(1), 0);
    EXPECT_EQ(f.global(2), 0);
    EXPECT_EQ(f.global(3), 5);
    EXPECT_EQ(f.global(4), 0);
    // The start of frame also holds in loop 1, which the ticks could not reach; the count is put
    // back afterwards.
    f.run->rhLoopCount = 1;
    EXPECT_TRUE(routinetest::test(f.run, condition(FRAME, -1)));
    f.run->rhLoopCount = 6;
    // Marks a pause as having ended at loop 6. Of the two loops that follow, the condition holds
    // in just one.
    f.run->rh4EndOfPause = f.run->rhLoopCount;
    f.tick();
    f.tick();
    EXPECT_EQ(f.global(4), 1);
}

}  // namespace
