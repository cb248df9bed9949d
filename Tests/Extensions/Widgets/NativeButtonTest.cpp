// The native button: its block in both encodings and definition versions (and cut short), drawn
// on both back ends (each kind, its images by state and alignment, hidden, disabled), laid over its
// object in a scrolled frame, and clicked by scripted touches: inside, released outside, hidden,
// disabled, on a paused run; its actions, conditions and expression.
#include <gtest/gtest.h>

#include "CFontInfo.h"
#include "CRenderer.h"
#include "Display/RendererTestSupport.h"
#include "ExtWidgetsBlocks.h"
#include "Player/PlayerSupport.h"
#include "Extensions/Widgets/NativeControlFixture.h"
#include "Widgets/CRuniOSButton.h"

namespace nativetest {
namespace {

// Object number shared by the buttons of these tests. It differs from the board's number 1, so
// conditions, actions and expressions addressed to it reach the button and not the board.
constexpr int BUTTON_OI = 20;

std::vector<uint8_t> buttonBytes(const gvdwriter::NativeButtonBlock& b, bool unicode = true) { return b.bytes(unicode); }

// Fields hold values that differ from one another, so a field read at a wrong offset shows up as a
// mismatch. The text ends in a character outside ASCII, which exercises the 8-bit form as well as
// the 16-bit one.
gvdwriter::NativeButtonBlock sampleButton() {
    gvdwriter::NativeButtonBlock b;
    b.width = 90;
    b.height = 30;
    b.type = 3;
    b.flags = 0x55;
    b.textColor = 0x123456;
    b.vAlign = 1;
    b.hAlign = 2;
    // One handle per state. The bank of the fixture holds handles 1 and 2 only, so the -1 and the
    // 7 both leave their state without a picture, while the outer two load.
    b.images = {RED_IMAGE, -1, 7, GREEN_IMAGE};
    b.font.face = u"Courier";
    b.font.height = 20;
    b.text = u"Caf\u00e9";
    return b;
}

TEST(NativeButton, TheBlockIsReadInBothEncodingsAndVersions) {
    struct Case {
        bool unicode;
        int32_t version;
    } cases[] = {{false, 0}, {false, 1}, {true, 0}, {true, 1}};
    for (const Case& c : cases) {
        gvdwriter::NativeButtonBlock b = sampleButton();
        b.version = c.version;
        // The version goes in twice, in the block's own bytes and in the object record that wraps
        // them, and so does the encoding, for the block and for the application. Each pair must
        // agree or the block is read in the wrong layout. The 5 and 6 are the object's place,
        // which the control's frame repeats below.
        NativeGame g({{BUTTON_OI, BUTTON, b.bytes(c.unicode), 5, 6, c.version}}, nativeProgram(), c.unicode);
        ASSERT_TRUE(g.ready());
        CRuniOSButton* button = g.kind<CRuniOSButton>();
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(std::string(c.unicode ? "unicode" : "8-bit") + " version " + std::to_string(c.version));
        EXPECT_EQ(button->ho->hoImgWidth, 90);
        EXPECT_EQ(button->ho->hoImgHeight, 30);
        EXPECT_EQ(button->type, 3);
        EXPECT_EQ(button->flags, c.version > 0 ? 0x55 : 0) << "version 0 has no flags: the colour follows the type";
        EXPECT_EQ(button->fontColor, 0x123456);
        EXPECT_EQ(button->vAlign, 1);
        EXPECT_EQ(button->hAlign, 2);
        // The handles are kept as read, even 7, which has no picture. Only the control's own image
        // pointers tell which of them were found.
        EXPECT_EQ(button->images, (std::array<int16_t, 4>{RED_IMAGE, -1, 7, GREEN_IMAGE}));
        EXPECT_EQ(button->fontInfo->lfFaceName, u"Courier");
        EXPECT_EQ(button->fontInfo->lfHeight, 20);
        EXPECT_EQ(button->text, u"Caf\u00e9");
        // -1 stands for a button that has not been clicked; the later tests compare against it
        // too.
        EXPECT_EQ(button->clickCount, -1);
        // The loaded images are the states'; handle 7 is not in the bank: that state has none.
        EXPECT_NE(button->button.images[0], nullptr);
        EXPECT_EQ(button->button.images[1], nullptr);
        EXPECT_EQ(button->button.images[2], nullptr);
        EXPECT_NE(button->button.images[3], nullptr);
        // The slots at 1 and 2 are both empty here, so the highlighted state falls back to the
        // picture of slot 0.
        EXPECT_EQ(button->button.imageOf(CButtonControl::HIGHLIGHTED), button->button.images[0]);
        EXPECT_EQ(button->button.frame[0], 5);
        EXPECT_EQ(button->button.frame[2], 90);
    }
}

TEST(NativeButton, ABlockCutShortReadsZerosAndOddCodesCentreOrDrawTheRoundedKind) {
    gvdwriter::NativeButtonBlock b = sampleButton();
    std::vector<uint8_t> bytes = buttonBytes(b);
    // The cut falls inside the colour. A value that is only partly there reads as 0, not as the
    // half that is left, and so do the image handles and the text after it, while the width before
    // the cut is kept.
    bytes.resize(14);  // width, height, type, flags, then half the colour
    NativeGame g({{BUTTON_OI, BUTTON, bytes}});
    ASSERT_TRUE(g.ready());
    CRuniOSButton* button = g.kind<CRuniOSButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ho->hoImgWidth, 90);
    EXPECT_EQ(button->fontColor, 0);
    EXPECT_EQ(button->images, (std::array<int16_t, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(button->text.empty());
    EXPECT_EQ(button->button.images[0], nullptr) << "handle 0 is no image of the bank";
    // Alignment codes go through the table 1, 0, 2, 3; others centre.
    const int32_t expected[] = {CButtonControl::CENTRE, CButtonControl::START, CButtonControl::END,
                                CButtonControl::FILL, CButtonControl::CENTRE, CButtonControl::CENTRE};
    const int32_t codes[] = {0, 1, 2, 3, 4, -1};
    // Codes 4 and -1 lie just outside the table at either end and must not index it. Code 0 gives
    // the centre through the table itself, the two others by the fallback.
    for (size_t i = 0; i < 6; i++) EXPECT_EQ(CRuniOSButton::alignmentOf(codes[i]), expected[i]) << codes[i];
}

// ---- Drawing, on both back ends

struct ButtonPicture {
    // The renderer can be null when the back end does not start, and draw() dereferences it, so
    // each test asserts on it before drawing.
    explicit ButtonPicture(bool es1) : h(es1, 160, 80) {}
    // The button drawn over a black target.
    void draw(CButtonControl& b) {
        // Clearing first lets one picture serve several draws: a pixel that reads 0 afterwards was
        // not touched by the latest draw, whatever an earlier one left there.
        h.renderer->clear(0, 0, 0);
        b.drawControl(*h.renderer);
    }
    // Packs a pixel as 0xRRGGBB and drops its alpha, so it compares directly with colours such as
    // 0x007AFF.
    uint32_t rgb(int x, int y) {
        auto p = h.pixel(x, y);
        return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
    }
    HeadlessRenderer h;
};

// The order is left, top, width, height. The third and fourth entries are sizes, not the right and
// bottom edges.
void frameOf(CButtonControl& b, double x, double y, double w, double hgt) {
    b.frame[0] = x;
    b.frame[1] = y;
    b.frame[2] = w;
    b.frame[3] = hgt;
}

TEST(NativeButtonDrawing, EachKindDrawsItsMarkAndOddKindsDrawTheRoundedOne) {
    for (bool es1 : {false, true}) {
        ButtonPicture p(es1);
        ASSERT_NE(p.h.renderer, nullptr);
        SCOPED_TRACE(es1 ? "ES 1" : "ES 2");
        struct Case {
            int32_t kind;
            uint32_t ring;  // the colour left of the mark's centre; 0 for no mark
        } cases[] = {{0, 0}, {1, 0x007AFF}, {2, 0xFFFFFF}, {3, 0x3A3A3C}, {4, 0x007AFF}, {5, 0}, {-1, 0}};
        for (const Case& c : cases) {
            CButtonControl b;
            // Kinds 5 and -1 lie outside the known range and leave the probed point black, just as
            // kind 0 does.
            b.kind = c.kind;
            frameOf(b, 10, 10, 60, 40);
            p.draw(b);
            // The 22-pixel mark is centred in the frame (no title): centre (40, 30).
            EXPECT_EQ(p.rgb(32, 30), c.ring) << "kind " << c.kind;
        }
    }
}

TEST(NativeButtonDrawing, TheTitleIsDrawnInItsColourOverAClearBackground) {
    for (bool es1 : {false, true}) {
        ButtonPicture p(es1);
        ASSERT_NE(p.h.renderer, nullptr);
        SCOPED_TRACE(es1 ? "ES 1" : "ES 2");
        CButtonControl b;
        b.title = u"Go";
        b.titleColour = 0x00FF00;
        frameOf(b, 0, 0, 160, 80);
        p.draw(b);
        // Counts the pixels of pure green in a 60 x 40 window around the frame's centre (80, 40).
        // Smoothed edges blend with the black and are not counted, so the check asks for more than
        // ten and not for an exact number.
        int green = 0;
        for (int y = 20; y < 60; y++)
            for (int x = 50; x < 110; x++) green += p.rgb(x, y) == 0x00FF00;
        EXPECT_GT(green, 10);
        EXPECT_EQ(p.rgb(2, 2), 0u);
    }
}

// Runs two games that differ only in the face and height stored in the block and compares their
// whole frames byte for byte. A title drawn with the block's font would differ between Courier 60
// and Arial 8.
TEST(NativeButton, TheBlockFontNeverChangesTheButton) {
    std::vector<std::vector<uint8_t>> shots;
    for (auto font : {std::pair<const char16_t*, int>{u"Courier", 60}, {u"Arial", 8}}) {
        gvdwriter::NativeButtonBlock blk;
        blk.width = 120;
        blk.height = 40;
        blk.textColor = 0x00FF00;
        blk.font.face = font.first;
        blk.font.height = font.second;
        blk.text = u"Go";
        NativeGame g({{BUTTON_OI, BUTTON, blk.bytes(true), 10, 10}});
        ASSERT_TRUE(g.ready());
        // The constructor has already run one tick, before capturing was on, so another is needed
        // to fill the captured frame.
        g.l.view->captureFrames = true;
        g.tick();
        shots.push_back(g.l.view->capturedFrame);
    }
    ASSERT_EQ(shots[0].size(), shots[1].size());
    size_t green = 0;
    // Pixels are four bytes each, red first. Without this count two frames that both lack the
    // title would compare equal and the test would prove nothing.
    for (size_t i = 0; i + 3 < shots[0].size(); i += 4) green += shots[0][i] == 0 && shots[0][i + 1] == 0xFF && shots[0][i + 2] == 0;
    EXPECT_GT(green, 10u);
    EXPECT_TRUE(shots[0] == shots[1]);
}

TEST(NativeButtonDrawing, StatesShowTheirImagesAlignedOrDimmedAndHiddenShowsNothing) {
    for (bool es1 : {false, true}) {
        ButtonPicture p(es1);
        ASSERT_NE(p.h.renderer, nullptr);
        SCOPED_TRACE(es1 ? "ES 1" : "ES 2");
        // The texture's words carry red in their lowest byte: 0xFF0000FF here reads back as
        // 0xFF0000 through rgb(), and 0xFFFF0000 as blue.
        TestTexture red(10, 10, [](int, int) { return 0xFF0000FFu; });
        TestTexture blue(10, 10, [](int, int) { return 0xFFFF0000u; });
        CButtonControl b;
        // The control keeps plain pointers, so the textures must outlive it; they are declared
        // before it. Slot 0 is the normal state and slot 3 the disabled one.
        b.images = {&red, nullptr, nullptr, &blue};
        frameOf(b, 20, 20, 100, 40);
        // Left and top: the image at the frame's corner.
        b.hAlign = CButtonControl::START;
        b.vAlign = CButtonControl::START;
        p.draw(b);
        // The 10 x 10 image covers 20 to 29 both ways, so (21, 21) is in it and (35, 35) is not,
        // though still inside the frame.
        EXPECT_EQ(p.rgb(21, 21), 0xFF0000u);
        EXPECT_EQ(p.rgb(35, 35), 0u);
        // Right and bottom.
        b.hAlign = CButtonControl::END;
        b.vAlign = CButtonControl::END;
        p.draw(b);
        // The frame ends at 120 across and 60 down, so the image now covers 110 to 119 and 50 to
        // 59.
        EXPECT_EQ(p.rgb(118, 58), 0xFF0000u);
        EXPECT_EQ(p.rgb(21, 21), 0u);
        // Filled across: the image stretches over the frame's width.
        b.hAlign = CButtonControl::FILL;
        // The vertical alignment is still END from the step before, which is why both probes are
        // on row 58: the stretched image fills the bottom ten rows from side to side.
        p.draw(b);
        EXPECT_EQ(p.rgb(21, 58), 0xFF0000u);
        EXPECT_EQ(p.rgb(118, 58), 0xFF0000u);
        // Disabled shows its own image; highlighted (a touch held inside) has none: the normal
        // one, dimmed.
        b.hAlign = b.vAlign = CButtonControl::CENTRE;
        b.enabled = false;
        p.draw(b);
        EXPECT_EQ(p.rgb(70, 40), 0x0000FFu);
        b.enabled = true;
        CTouch t;
        t.x = 70;
        t.y = 40;
        b.controlTouchBegan(t);
        p.draw(b);
        // The exact amount of dimming is left open: red has to be weaker than 0xFF but still
        // there, which rules out both the plain image and none at all.
        const uint32_t dimmed = p.rgb(70, 40);
        EXPECT_GT(dimmed >> 16, 0u);
        EXPECT_LT(dimmed >> 16, 0xFFu);
        // Ends the held touch first, so the black pixel below comes from the hidden flag and not
        // from a state left over by the touch.
        b.controlTouchCancelled(t);
        b.hidden = true;
        p.draw(b);
        EXPECT_EQ(p.rgb(70, 40), 0u);
    }
}

// ---- Over the game

EventProgramWriter clickProgram() {
    // Value 0: clicks raised; value 1: loops in which the tested condition held; value 2: the
    // enabled and visible conditions as digits; string 0 the expression.
    EventProgramWriter w = nativeProgram();
    // The same condition is used in two ways. Standing first in its event it runs when the button
    // raises the click; in the next event it stands behind one that is always true and is polled
    // in each loop.
    w.event({ownCondition(BUTTON, BUTTON_OI, CRuniOSButton::CND_CLICKED)}, {addValue(0, 1)});
    w.event(tested(ownCondition(BUTTON, BUTTON_OI, CRuniOSButton::CND_CLICKED)), {addValue(1, 1)});
    // Must come before the two events below: it puts value 2 back to 0 in each loop and they
    // append to it. Enabled and visible gives 0, 1, 12; visible alone gives 2; enabled alone gives
    // 1; neither leaves 0.
    w.event({always()}, {setValue(2, number(0)), setString(0, own(BUTTON, BUTTON_OI, 0))});
    w.event(tested(ownCondition(BUTTON, BUTTON_OI, CRuniOSButton::CND_ENABLED)), {appendDigit(2, 1)});
    w.event(tested(ownCondition(BUTTON, BUTTON_OI, CRuniOSButton::CND_VISIBLE)), {appendDigit(2, 2)});
    return w;
}

// At (40, 50) this button covers 40 to 119 across and 50 to 79 down, so the taps at (60, 60) in
// the tests fall on it.
NativeObject buttonAt(int32_t x, int32_t y) {
    gvdwriter::NativeButtonBlock b;
    b.width = 80;
    b.height = 30;
    b.text = u"Start";
    return {BUTTON_OI, BUTTON, b.bytes(true), x, y};
}

TEST(NativeButton, ATapInsideClicksAndTheConditionHoldsInTheLoopThatFollowsOnly) {
    NativeGame g({buttonAt(40, 50)}, clickProgram());
    ASSERT_TRUE(g.ready());
    CRuniOSButton* button = g.kind<CRuniOSButton>();
    ASSERT_NE(button, nullptr);
    g.tick();
    EXPECT_EQ(g.value(2), 12);
    // A marker no touch in the view would produce. If the game received the tap, it would be
    // overwritten with the touch's x.
    g.l.app->mouseX = -1;
    g.tap(60, 60);
    g.tick();
    EXPECT_EQ(g.value(0), 1);
    EXPECT_EQ(g.value(1), 1) << "tested in the loop after the tap";
    EXPECT_EQ(g.l.app->mouseX, -1) << "the game saw no touch";
    // The four entries are the button's place and size, not the point that was tapped.
    EXPECT_EQ(g.l.app->lastInteraction[0], 40);
    EXPECT_EQ(g.l.app->lastInteraction[1], 50);
    EXPECT_EQ(g.l.app->lastInteraction[2], 80);
    EXPECT_EQ(g.l.app->lastInteraction[3], 30);
    g.tick();
    EXPECT_EQ(g.value(1), 1) << "not in the loop after that";

    // Released outside: no click.
    g.touch(50, platform::TouchPhase::Began, 60, 60);
    g.touch(50, platform::TouchPhase::Moved, 200, 200);
    g.touch(50, platform::TouchPhase::Ended, 200, 200);
    g.tick();
    EXPECT_EQ(g.value(0), 1);
}

TEST(NativeButton, ActionsShowHideDisableAndRetitleIt) {
    EventProgramWriter w = clickProgram();
    // Value 3 picks the action run in the next loop: 1 disable, 2 hide, 3 set the text, 4 show, 5 enable.
    struct Step {
        int pick, action;
        std::vector<EventParam> params;
    } steps[] = {{1, CRuniOSButton::ACT_DISABLE, {}},
                 {2, CRuniOSButton::ACT_HIDE, {}},
                 {3, CRuniOSButton::ACT_SETTEXT, {text(u"Again")}},
                 {4, CRuniOSButton::ACT_SHOW, {}},
                 {5, CRuniOSButton::ACT_ENABLE, {}}};
    // These events are added after those of clickProgram(), so in the loop that runs an action the
    // conditions have already been read into value 2.
    for (const Step& s : steps) {
        w.event({always(), boardValueIs(3, s.pick)}, {ownAction(BUTTON, BUTTON_OI, s.action, s.params)});
    }
    NativeGame g({buttonAt(40, 50)}, w);
    ASSERT_TRUE(g.ready());
    CRuniOSButton* button = g.kind<CRuniOSButton>();
    ASSERT_NE(button, nullptr);
    // Two ticks are needed. The first runs the picked action; the second, with the pick back at 0
    // so that it does not run again, lets the earlier events read the new state into value 2 and
    // string 0.
    auto run = [&](int pick) {
        g.board()->rov->getValue(3)->forceInt(pick);
        g.tick();
        g.board()->rov->getValue(3)->forceInt(0);
        g.tick();
    };
    run(1);
    EXPECT_EQ(g.value(2), 2) << "visible, not enabled";
    g.tap(60, 60);
    // Setting the marker after tap() is fine, since touches are only queued there and handled in
    // the tick.
    g.l.app->mouseX = -1;
    g.tick();
    EXPECT_EQ(g.value(0), 0) << "a disabled button does not click";
    EXPECT_EQ(g.l.app->mouseX, -1) << "but it keeps the touch from the game";
    run(2);
    // The button is still disabled from the first step, so neither digit is appended.
    EXPECT_EQ(g.value(2), 0);
    g.tap(60, 60);
    g.tick();
    EXPECT_EQ(g.l.app->mouseX, 60) << "a hidden button lets the touch through";
    // The text is set while the button is both hidden and disabled, and still reaches the
    // expression and the control's title.
    run(3);
    EXPECT_EQ(g.string(0), u"Again");
    EXPECT_EQ(button->button.title, u"Again");
    run(4);
    run(5);
    EXPECT_EQ(g.value(2), 12);
    g.tap(60, 60);
    g.tick();
    // The first click counted in this test: the two earlier taps, on the disabled and on the
    // hidden button, added nothing.
    EXPECT_EQ(g.value(0), 1);
}

TEST(NativeButton, ATapOnAPausedRunResumesItAndClicksOnlyWhenTheRunGoesOn) {
    NativeGame g({buttonAt(40, 50)}, clickProgram());
    ASSERT_TRUE(g.ready());
    CRuniOSButton* button = g.kind<CRuniOSButton>();
    ASSERT_NE(button, nullptr);
    // Pauses nest: two calls bring the counter to 2, and each tap takes one off. The first tap
    // leaves the run at 1, still paused, and the second brings it to 0.
    g.run()->pause();
    g.run()->pause();
    g.tap(60, 60);
    g.tick();
    EXPECT_EQ(g.run()->rh2PauseCompteur, 1) << "one step resumed";
    EXPECT_EQ(button->clickCount, -1) << "the tap is dropped while the run stays paused";
    g.tap(60, 60);
    g.tick();
    EXPECT_EQ(g.run()->rh2PauseCompteur, 0);
    // Resuming, the click event and the polled condition all happen within the one tick that
    // handles the second tap.
    EXPECT_EQ(g.value(0), 1) << "the tap that resumes the run clicks";
    EXPECT_EQ(g.value(1), 1);
}

TEST(NativeButton, ItFollowsItsObjectInAScrolledFrame) {
    NativeGame g({buttonAt(400, 50)}, nativeProgram(), true, 800, 240);
    ASSERT_TRUE(g.ready());
    g.l.view->captureFrames = true;
    CRuniOSButton* button = g.kind<CRuniOSButton>();
    ASSERT_NE(button, nullptr);
    button->button.titleColour = 0xFF00FF;
    // The object stays at 400 in the frame; with the window's left edge at 350 its button must lie
    // at 400 - 350 = 50 in the view.
    g.run()->rhWindowX = 350;
    g.tick();
    EXPECT_EQ(button->button.frame[0], 50);
    EXPECT_EQ(button->button.frame[1], 50);
    int magenta = 0;
    // Scans the button's scrolled box, 80 x 30 from (50, 50), in the captured frame. The colour
    // was set on the control itself so that its pixels can be told from the rest.
    for (int y = 50; y < 80; y++)
        for (int x = 50; x < 130; x++) {
            const uint8_t* px = &g.l.view->capturedFrame[(static_cast<size_t>(y) * static_cast<size_t>(g.l.view->capturedWidth) +
                                                          static_cast<size_t>(x)) * 4];
            magenta += px[0] == 0xFF && px[1] == 0 && px[2] == 0xFF;
        }
    EXPECT_GT(magenta, 10) << "the title is drawn where the scrolled object is";
    // Touches are in view points. This one is inside the button only where scrolling has moved it;
    // its unscrolled place begins at 400.
    g.tap(60, 60);
    g.l.app->mouseX = -1;
    g.tick();
    EXPECT_NE(button->clickCount, -1) << "and is tapped there";
}

TEST(NativeButton, InASubApplicationItLiesOverItsObjectThroughTheSubApplicationsPlace) {
    // The demo's window frame runs the title frame in a sub-application object at (40, 30),
    // stretched; the title's button stands at (200, 110) of it.
    const int window = demoFrameNumber("Window");
    // Must be above 0, since one is taken off it to give the launcher its starting frame.
    ASSERT_GT(window, 0);
    Launched l(GVD_DEMO_FILE, window - 1);
    ASSERT_NE(l.view, nullptr);
    for (int i = 0; i < 4; i++) l.tick();
    CButtonControl* found = nullptr;
    // The layer may hold other kinds of control, so the cast picks out the buttons and the title
    // picks the one wanted.
    for (CControlView* c : l.view->controls.controls())
        if (auto* b = dynamic_cast<CButtonControl*>(c); b != nullptr && b->title == u"Scrolling") found = b;
    ASSERT_NE(found, nullptr) << "the sub-application's button is on the root view's layer";
    // The sub-application stretches the title's 320 x 240 screen into its 240 x 180 box.
    EXPECT_EQ(found->frame[0], 40 + 200 * 0.75);
    EXPECT_EQ(found->frame[1], 30 + 110 * 0.75);
    EXPECT_EQ(found->frame[2], 110 * 0.75);
    EXPECT_EQ(found->title, u"Scrolling");
}

}  // namespace
}  // namespace nativetest
