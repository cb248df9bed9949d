// Box A and the pointer: presses, releases and clicks on, off and across the box, the button's
// pressed, toggled and highlighted states, a disabled box, a scrolled frame, a box made under a held
// touch, and the click conditions raised, tested in the loop and reset.
#include <gtest/gtest.h>

#include "CRunFrame.h"
#include "Extensions/Boxes/BoxFixture.h"

namespace boxtest {
namespace pointertest {

constexpr uint32_t BUTTON = CRunJxBox::FLAG_BUTTON, TOGGLE = CRunJxBox::FLAG_TOGGLE;
constexpr int LEFT_CLICKS = 1, CLICKS = 2;

gvdwriter::BoxBlock buttonBlock(uint32_t flags) {
    gvdwriter::BoxBlock b;
    b.width = 40, b.height = 20;
    b.flags = flags;
    return b;
}

// Box type 1 at (20, 20), 40 by 20; its presses count into global 1 and its clicks into global 2.
EventProgramWriter countingProgram() {
    EventProgramWriter w = boxProgram();
    w.event({boxCondition(1, CRunJxBoxA::CND_LEFTCLICK)}, {addGlobal(LEFT_CLICKS, 1)});
    w.event({boxCondition(1, CRunJxBoxA::CND_ISCLICKED)}, {addGlobal(CLICKS, 1)});
    return w;
}

struct Step {
    int32_t x, y;
    bool down;
};

TEST(BoxPointer, PressReleaseAndClickScripts) {
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<Step> steps;
        int leftClicks, clicks;
    } cases[] = {
        {"press and release on", BUTTON, {{30, 30, true}, {30, 30, false}}, 1, 1},
        {"on a plain box", 0, {{30, 30, true}, {30, 30, false}}, 1, 1},
        {"press and release off", BUTTON, {{100, 100, true}, {100, 100, false}}, 0, 0},
        {"pressed on, released off", BUTTON, {{30, 30, true}, {100, 100, false}}, 1, 0},
        {"pressed off, released on", BUTTON, {{100, 100, true}, {30, 30, false}}, 0, 1},
        {"right and bottom edges are inside", BUTTON, {{60, 40, true}, {60, 40, false}}, 1, 1},
        {"disabled", BUTTON | CRunJxBox::FLAG_DISABLED, {{30, 30, true}, {30, 30, false}}, 0, 0},
        {"two clicks", 0, {{30, 30, true}, {30, 30, false}, {35, 25, true}, {35, 25, false}}, 2, 2},
    };
    for (const Case& c : cases) {
        BoxFrame f({{1, buttonBlock(c.flags)}}, {{1, 20, 20}}, countingProgram());
        ASSERT_NE(f.boxA(0), nullptr) << c.name;
        for (const Step& s : c.steps) f.pointer(s.x, s.y, s.down);
        f.tick();
        EXPECT_EQ(f.global(LEFT_CLICKS), c.leftClicks) << c.name;
        EXPECT_EQ(f.global(CLICKS), c.clicks) << c.name;
    }
}

TEST(BoxPointer, ButtonStatesFollowThePointer) {
    BoxFrame f({{1, buttonBlock(BUTTON | TOGGLE)}}, {{1, 20, 20}});
    CRunJxBoxA* b = f.boxA(0);
    ASSERT_NE(b, nullptr);
    auto has = [&](uint32_t bit) { return (b->rData.dwFlags & bit) != 0; };
    f.pointer(30, 30, false);
    EXPECT_TRUE(has(CRunJxBox::FLAG_OVER));
    EXPECT_FALSE(has(CRunJxBox::FLAG_PRESSED));
    f.pointer(100, 100, false);
    EXPECT_FALSE(has(CRunJxBox::FLAG_OVER));
    // The toggle flips at the press, not at the release.
    f.pointer(30, 30, true);
    EXPECT_TRUE(has(CRunJxBox::FLAG_PRESSED));
    EXPECT_TRUE(has(CRunJxBox::FLAG_CHECKED));
    f.pointer(30, 30, true);
    EXPECT_TRUE(has(CRunJxBox::FLAG_CHECKED));
    // The release clears the pressed and highlighted states; the same step finds the pointer over
    // the box again.
    f.pointer(30, 30, false);
    EXPECT_FALSE(has(CRunJxBox::FLAG_PRESSED));
    EXPECT_TRUE(has(CRunJxBox::FLAG_OVER));
    EXPECT_TRUE(has(CRunJxBox::FLAG_CHECKED));
    f.pointer(30, 30, true);
    EXPECT_FALSE(has(CRunJxBox::FLAG_CHECKED));
    // Released away from the box: both cleared.
    f.pointer(100, 100, false);
    EXPECT_FALSE(has(CRunJxBox::FLAG_PRESSED));
    EXPECT_FALSE(has(CRunJxBox::FLAG_OVER));
    EXPECT_FALSE(has(CRunJxBox::FLAG_CHECKED));
}

TEST(BoxPointer, DisabledBoxKeepsItsHighlightUntilTheNextRelease) {
    BoxFrame f({{1, buttonBlock(BUTTON)}}, {{1, 20, 20}});
    CRunJxBoxA* b = f.boxA(0);
    ASSERT_NE(b, nullptr);
    f.pointer(30, 30, false);
    ASSERT_NE(b->rData.dwFlags & CRunJxBox::FLAG_OVER, 0u);
    b->action(3, nullptr);  // Disable
    f.pointer(100, 100, false);
    EXPECT_NE(b->rData.dwFlags & CRunJxBox::FLAG_OVER, 0u);
    f.pointer(100, 100, true);
    EXPECT_EQ(b->rData.dwFlags & CRunJxBox::FLAG_PRESSED, 0u);
    f.pointer(100, 100, false);
    EXPECT_EQ(b->rData.dwFlags & CRunJxBox::FLAG_OVER, 0u);
    f.pointer(30, 30, false);
    EXPECT_EQ(b->rData.dwFlags & CRunJxBox::FLAG_OVER, 0u);
    b->action(2, nullptr);  // Enable
    f.tick();
    EXPECT_NE(b->rData.dwFlags & CRunJxBox::FLAG_OVER, 0u);
}

TEST(BoxPointer, HyperlinkIsHighlightedAtThePress) {
    BoxFrame f({{1, buttonBlock(CRunJxBox::FLAG_HYPERLINK)}}, {{1, 20, 20}}, countingProgram());
    CRunJxBoxA* b = f.boxA(0);
    ASSERT_NE(b, nullptr);
    f.pointer(30, 30, true);
    EXPECT_NE(b->rData.dwFlags & CRunJxBox::FLAG_OVER, 0u);
    EXPECT_EQ(b->rData.dwFlags & CRunJxBox::FLAG_PRESSED, 0u);  // not a button
    f.pointer(30, 30, false);
    EXPECT_EQ(f.global(CLICKS), 1);
}

// The box under the pointer is looked for once per tick and point, and again at once when a box
// joins or leaves the list or the pointer moves.
TEST(BoxPointer, TheHitFollowsTheListAndThePointerWithinATick) {
    BoxFrame f({{1, buttonBlock(BUTTON)}}, {{1, 20, 20}}, boxProgram());
    CRunJxBoxA* box = f.boxA(0);
    ASSERT_NE(box, nullptr);
    f.pointer(30, 30, false);
    EXPECT_TRUE(box->pointerOver());
    {
        // A box made over it takes the hit, in the same tick; its destruction gives it back.
        LooseBox<CRunJxBoxA> above(f.run, buttonBlock(BUTTON), 20, 20);
        EXPECT_TRUE(above.box.pointerOver());
        EXPECT_FALSE(box->pointerOver());
        above.destroy();
        EXPECT_TRUE(box->pointerOver());
    }
    // The run's pointer moved away.
    f.run->rh2MouseX = 100, f.run->rh2MouseY = 100;
    EXPECT_FALSE(box->pointerOver());
}

// Each tick the box is handled where it stands, at (20, 20), 40 by 20, then an event moves or
// resizes it, a second tests the pointer over it and a third puts it back: the test sees the box
// where the action left it, not where the handling found it.
TEST(BoxPointer, PointerOverSeesABoxMovedOrResizedEarlierInTheTick) {
    constexpr int32_t POSITION = 1, DIMENSIONS = 0;
    const struct {
        const char* name;
        int32_t action, a, b;
        int32_t x, y;
        bool over;
    } cases[] = {
        {"moved away from the pointer", POSITION, 200, 20, 30, 30, false},
        {"moved under the pointer", POSITION, 200, 20, 210, 30, true},
        {"shrunk away from the pointer", DIMENSIONS, 5, 5, 30, 30, false},
        {"grown under the pointer", DIMENSIONS, 100, 20, 100, 30, true},
        {"moved, the pointer on it both times", POSITION, 25, 20, 30, 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w = boxProgram();
        w.event({boxAlways()}, {boxAction(1, c.action, {boxInt(c.a), boxInt(c.b)})});
        w.event({boxAlways(), boxCondition(1, CRunJxBoxA::CND_MOUSEOVER)}, {addGlobal(3, 1)});
        w.event({boxAlways()}, {boxAction(1, c.action, {boxInt(c.action == POSITION ? 20 : 40), boxInt(20)})});
        BoxFrame f({{1, buttonBlock(BUTTON)}}, {{1, 20, 20}}, w);
        ASSERT_NE(f.boxA(0), nullptr);
        f.pointer(c.x, c.y, false);
        const int before = f.global(3);
        for (int k = 0; k < 3; k++) f.tick();
        EXPECT_EQ(f.global(3) - before, c.over ? 3 : 0);
        // Where the box stands between ticks, the handling's answer.
        EXPECT_EQ(f.box(0)->pointerOver(), c.x < 60 && c.y < 40);
    }
}

TEST(BoxPointer, ScrolledFrameHitsInFrameCoordinates) {
    EventProgramWriter w = countingProgram();
    w.event({boxAlways(), boxCondition(1, CRunJxBoxA::CND_MOUSEOVER)}, {addGlobal(3, 1)});
    BoxFrame f({{1, buttonBlock(0)}}, {{1, 150, 20}}, w, false, 640);
    ASSERT_NE(f.boxA(0), nullptr);
    f.box(0)->ho->setWidth(20);
    const CRunFrame& frame = *f.run->rhFrame;
    f.run->setDisplay(100 + frame.leEditWinWidth / 2, frame.leEditWinHeight / 2, -1, 3);
    f.tick();
    ASSERT_EQ(f.run->rhWindowX, 100);
    // Frame x 160 is window x 60.
    f.pointer(60, 30, false);
    EXPECT_TRUE(f.box(0)->pointerOver());
    const int overs = f.global(3);
    EXPECT_GT(overs, 0);
    f.pointer(60, 30, true);
    f.pointer(60, 30, false);
    EXPECT_EQ(f.global(LEFT_CLICKS), 1);
    EXPECT_EQ(f.global(CLICKS), 1);
    f.pointer(160, 30, false);  // frame x 260
    EXPECT_FALSE(f.box(0)->pointerOver());
}

TEST(BoxPointer, BoxMadeUnderAHeldTouchIsNeitherPressedNorClicked) {
    BoxFrame f({{1, buttonBlock(BUTTON)}}, {{1, 20, 20}}, countingProgram());
    ASSERT_NE(f.run, nullptr);
    f.pointer(30, 30, true);
    ASSERT_EQ(f.global(LEFT_CLICKS), 1);
    // A second box made over the first while the touch is held.
    CExtension host;
    host.hoAdRunHeader = f.run;
    host.hoIdentifier = ID_A;
    CRunJxBoxA late;
    late.initialize(&host);
    late.createRunObject(nullptr, nullptr, 0);
    host.setX(20), host.setY(20), host.setWidth(40), host.setHeight(20);
    late.rData.dwFlags = BUTTON;
    EXPECT_TRUE(late.oldKMouse);
    late.handleRunObject();
    EXPECT_EQ(late.rData.dwFlags & CRunJxBox::FLAG_PRESSED, 0u);
    f.app->mouseDown(false);
    late.handleRunObject();
    EXPECT_EQ(late.rClickCount, -1);
    EXPECT_EQ(late.rLeftClickCount, -1);
    // Released now over the late box, which holds the higher slot: the first box is not clicked.
    f.tick();
    EXPECT_EQ(f.global(CLICKS), 0);
    // The next touch presses and clicks it.
    f.app->mouseDown(true);
    late.handleRunObject();
    EXPECT_NE(late.rData.dwFlags & CRunJxBox::FLAG_PRESSED, 0u);
    EXPECT_NE(late.rLeftClickCount, -1);
    f.app->mouseDown(false);
    late.handleRunObject();
    EXPECT_NE(late.rClickCount, -1);
    late.destroyRunObject(false);
}

TEST(BoxPointer, ClickConditionsRaisedTestedInTheLoopAndReset) {
    for (bool reset : {false, true}) {
        EventProgramWriter w = countingProgram();
        // Tested in the event list: the press counted into global 3 while it holds, the click into
        // global 4 after the reset click state action when there is one.
        w.event({boxAlways(), boxCondition(1, CRunJxBoxA::CND_LEFTCLICK)}, {addGlobal(3, 1)});
        if (reset) w.event({boxAlways(), boxCondition(1, CRunJxBoxA::CND_ISCLICKED)}, {boxAction(1, CRunJxBoxA::ACT_RESET_CLICK)});
        w.event({boxAlways(), boxCondition(1, CRunJxBoxA::CND_ISCLICKED)}, {addGlobal(4, 1)});
        BoxFrame f({{1, buttonBlock(0)}}, {{1, 20, 20}}, w);
        CRunJxBoxA* b = f.boxA(0);
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(reset ? "reset" : "no reset");
        f.pointer(30, 30, true);
        EXPECT_EQ(f.global(LEFT_CLICKS), 1);
        EXPECT_EQ(f.global(3), 1);  // true in the loop of the press...
        f.tick();
        f.tick();
        EXPECT_EQ(f.global(3), 1);  // ...and only there
        EXPECT_FALSE(b->condition(CRunJxBoxA::CND_LEFTCLICK, nullptr));
        f.pointer(30, 30, false);
        EXPECT_EQ(f.global(CLICKS), 1);
        EXPECT_EQ(f.global(4), reset ? 0 : 1);
        EXPECT_EQ(b->rClickCount == -1, reset);
        EXPECT_NE(b->rLeftClickCount, -1);  // the reset leaves the press
        f.tick();
        EXPECT_EQ(f.global(4), reset ? 0 : 1);
        EXPECT_FALSE(b->condition(CRunJxBoxA::CND_ISCLICKED, nullptr));
        EXPECT_FALSE(b->condition(CRunJxBoxA::CND_RIGHTCLICK, nullptr));
    }
}

}  // namespace
}  // namespace boxtest
