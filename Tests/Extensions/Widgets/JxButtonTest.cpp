// The button object with switch and bitmap kinds: its block in both encodings (the short block of
// the kind that shows nothing, a block cut short, kinds outside the list), each kind's control drawn
// and read back, the switch on both back ends, scripted taps on a push button, an image button and a
// switch (hidden, on a paused run), the switch's actions, the position actions in a scrolled frame,
// the expressions and the dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "CRenderer.h"
#include "ES1Renderer.h"
#include "Display/RendererTestSupport.h"
#include "ExtJxButtonBlocks.h"
#include "Extensions/Widgets/NativeControlFixture.h"
#include "Player/PlayerDump.h"
#include "Player/PlayerSupport.h"
#include "Widgets/CRunjxbutton.h"

namespace jxbuttontest {
namespace {

using nativetest::always;
using nativetest::BOARD;
using nativetest::expr;
using nativetest::GREEN_IMAGE;
using nativetest::RED_IMAGE;
using nativetest::setString;
using nativetest::setValue;
using nativetest::tested;

// Handle of the jxbutton object, used in its level entry and in the events addressed to it. Most
// tests below build a game around one such object, drive it with taps or event actions, and read
// back the control itself and what its conditions and expressions wrote to the board's values.
constexpr int JX_OI = 20;
// jxGame writes the extension record with handle 0 and the object info with this type, so events
// of type 32 address the jxbutton object.
constexpr int JX_TYPE = 32;

EventParam jxPosition(int x, int y) {
    EventPosition p;
    p.x = x;
    p.y = y;
    return eventparam::position(p);
}

struct JxObject {
    std::vector<uint8_t> block;
    // The place defaults to the frame's corner, so a test that looks only at the block can give
    // the bytes alone.
    int32_t x = 0, y = 0;
};

// Events count an extension's actions and expressions upwards from 80 and its conditions downwards
// from -81: expression 2 is 82, action 0 is 80, condition 4 is -85.
ExpressionWriter jxExpression(int n) {
    ExpressionWriter e;
    e.object(JX_TYPE, 80 + n, JX_OI);
    return e;
}
EventRecord jxAction(int n, std::vector<EventParam> params = {}) { return action(JX_TYPE, 80 + n, JX_OI, std::move(params)); }
EventRecord jxCondition(int n) { return condition(JX_TYPE, -(81 + n), JX_OI); }

// One frame of the given width holding the board and one jxbutton object (the only extension);
// the image bank holds the fixture's red 10 x 10 (1) and green 12 x 8 (2) images.
AppDescription jxGame(const JxObject& o, const EventProgramWriter& program, bool unicode, int32_t frameWidth) {
    AppDescription d = plainApplication(2, unicode);
    d.frames[0].width = frameWidth;
    d.frames[0].height = 240;
    // The virtual rectangle follows the frame's width, so a test that asks for a wider frame gets
    // room to scroll in.
    d.frames[0].virtualRect = std::vector<int32_t>{0, 0, frameWidth, 240};
    gvdwriter::ObjectDefinition board;
    board.oeFlags = 0x100;
    board.flags2 = 0x8;
    gvdwriter::ObjectDefinition def;
    def.flags2 = 0x8;
    def.extension = gvdwriter::extensionBlock(0, 0, 0, o.block);
    // The same encoding must reach the object infos here and the event program below, because the
    // names and texts in both are written at that character width.
    DataWriter w(unicode);
    gvdwriter::writeObjectInfos(w, {{BOARD, gvdwriter::objtype::active, 0, 0, 0, u"Board", board.bytes()},
                                    {JX_OI, JX_TYPE, 0, 0, 0, u"jxbutton", def.bytes()}});
    d.objectInfos = w.bytes;
    DataWriter bank;
    writeImageBankBody(bank, 3, {solidImage(RED_IMAGE, 10, 10, 0, 0, 0xFFFF0000), solidImage(GREEN_IMAGE, 12, 8, 0, 0, 0xFF00FF00)});
    d.imageBank = bank.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, u"jxbutton", u"", std::nullopt, 0}};
    d.extensionMaxHandles = 1;
    d.frames[0].levelObjects = {{1, BOARD, 0, 0, 0, 0, 0}, {2, JX_OI, o.x, o.y, 0, 0, 0}};
    // Copied because the encoding has to be set on it and the caller's program is const.
    EventProgramWriter p = program;
    p.unicode = unicode;
    d.frames[0].events = p.body();
    return d;
}

// The launched game, after the tick that starts the frame.
struct JxGame : nativetest::NativeGame {
    explicit JxGame(const JxObject& o, const EventProgramWriter& program = nativetest::nativeProgram(),
                    bool unicode = true, int32_t frameWidth = 320)
        : NativeGame(jxGame(o, program, unicode, frameWidth)) {}
    CRunjxbutton* jx() const { return kind<CRunjxbutton>(); }
    // The captured frame's colour at a point, 0x00RRGGBB.
    uint32_t rgb(int x, int y) const {
        const auto& f = l.view->capturedFrame;
        // Four bytes per pixel, row after row: in a capture 320 wide, the point (45, 54) starts at
        // byte (54 * 320 + 45) * 4 = 69300.
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(l.view->capturedWidth) + static_cast<size_t>(x)) * 4;
        // A point past the end of the capture, or an empty capture, gives 0xDEAD, which no test
        // here expects as a colour. A missing frame therefore fails a comparison and is not read
        // out of bounds.
        return at + 3 < f.size() ? static_cast<uint32_t>((f[at] << 16) | (f[at + 1] << 8) | f[at + 2]) : 0xDEADu;
    }
};

gvdwriter::JxButtonBlock sampleBlock(int16_t kind) {
    gvdwriter::JxButtonBlock b;
    b.width = 90;
    b.height = 30;
    b.kind = kind;
    b.count = 3;
    b.foreColour = 0x123456;
    b.backColour = 0x654321;
    // Red, none and green fill the three slots differently, so a test can tell which slot feeds
    // which state of the button.
    b.images = {RED_IMAGE, -1, GREEN_IMAGE};
    b.alignImageText = 2;
    b.font.face = u"Courier";
    b.font.height = 20;
    // The last letter is outside ASCII, so a title read in the wrong encoding does not compare
    // equal.
    b.text = u"Caf\u00e9";
    return b;
}

TEST(JxButton, TheBlockIsReadInBothEncodingsByKind) {
    // A clickedEvent of -1 means no tap is recorded, while kind 2 starts at 0. Kind 3 takes its
    // size from its images, the larger of 10 and 12 wide and the larger of 10 and 8 high, so 12 x
    // 10 and not the block's 90 x 30. Kinds 7 and -1 are stored as read but make no control.
    struct Case {
        int16_t kind;
        bool button, bswitch, titled;  // the controls made; whether the button shows the title
        int32_t clicked;              // clickedEvent after creation
        int32_t width, height;
    } cases[] = {
        {0, true, false, true, -1, 90, 30},  {1, false, true, false, -1, 90, 30},
        {2, false, false, false, 0, 90, 30}, {3, true, false, false, -1, 12, 10},
        {4, true, false, true, -1, 90, 30},  {7, false, false, false, -1, 90, 30},
        {-1, false, false, false, -1, 90, 30},
    };
    for (bool unicode : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(unicode ? "unicode" : "8-bit") + " kind " + std::to_string(c.kind));
            JxGame g({sampleBlock(c.kind).bytes(unicode), 5, 6}, nativetest::nativeProgram(), unicode);
            ASSERT_TRUE(g.ready());
            CRunjxbutton* jx = g.jx();
            ASSERT_NE(jx, nullptr);
            EXPECT_EQ(jx->buttonType, c.kind);
            EXPECT_EQ(jx->buttonCount, 3);
            EXPECT_EQ(jx->foreColour, 0x123456);
            EXPECT_EQ(jx->backColour, 0x654321);
            EXPECT_EQ(jx->buttonImages, (std::array<int16_t, 3>{RED_IMAGE, -1, GREEN_IMAGE}));
            EXPECT_EQ(jx->font->lfFaceName, u"Courier");
            EXPECT_EQ(jx->button != nullptr, c.button);
            EXPECT_EQ(jx->bswitch != nullptr, c.bswitch);
            EXPECT_EQ(jx->clickedEvent, c.clicked);
            EXPECT_EQ(jx->ho->hoImgWidth, c.width);
            EXPECT_EQ(jx->ho->hoImgHeight, c.height);
            // The kind that shows nothing stops before the title; every other kind reads it.
            EXPECT_EQ(jx->text, c.kind == 2 ? u"" : u"Caf\u00e9");
            EXPECT_EQ(jx->alignImageText, c.kind == 2 ? 0 : 2);
            // The view must hold the one control the kind makes, or none, so a control that was
            // made but not added to the view would show here.
            EXPECT_EQ(g.l.view->controls.controls().size(), c.button || c.bswitch ? 1u : 0u);
            if (jx->button) {
                // An image button of kind 3 has the text in jx->text, yet its own title stays
                // empty.
                EXPECT_EQ(jx->button->title, c.titled ? u"Caf\u00e9" : u"");
                EXPECT_EQ(jx->button->titleColour, 0x123456u);
                // Image 1 is the normal and the disabled state's, 2 the selected one's.
                EXPECT_EQ(jx->button->images[CButtonControl::NORMAL], jx->ho->getImage(RED_IMAGE));
                EXPECT_EQ(jx->button->images[CButtonControl::DISABLED], jx->ho->getImage(RED_IMAGE));
                EXPECT_EQ(jx->button->images[CButtonControl::HIGHLIGHTED], nullptr);
                EXPECT_EQ(jx->button->images[CButtonControl::SELECTED], jx->ho->getImage(GREEN_IMAGE));
            }
        }
}

TEST(JxButton, ABlockCutShortReadsZerosAndAnImageKindWithoutImagesStaysOneByOne) {
    gvdwriter::JxButtonBlock b = sampleBlock(3);
    b.images = {7, -1, -1};  // 7 is no image of the bank
    // Width, height and kind are the first six bytes, two each. Cut to two bytes, the block keeps
    // just the width of 90; height and kind read as 0, which gives a push button of 90 x 0. In the
    // rows of kind 3 no usable image is found, so the size is 1 x 1 whatever the block's width and
    // height say.
    struct Case {
        size_t size;  // bytes kept
        int16_t kind;
        int32_t width, height;
    } cases[] = {{6, 3, 1, 1}, {200, 3, 1, 1}, {2, 0, 90, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> bytes = b.bytes(true);
        // Taking the smaller size keeps resize from lengthening a block that is already shorter
        // than the size asked for.
        bytes.resize(std::min(bytes.size(), c.size));
        JxGame g({bytes});
        ASSERT_TRUE(g.ready());
        CRunjxbutton* jx = g.jx();
        ASSERT_NE(jx, nullptr);
        EXPECT_EQ(jx->buttonType, c.kind);
        EXPECT_EQ(jx->ho->hoImgWidth, c.width);
        EXPECT_EQ(jx->ho->hoImgHeight, c.height);
        EXPECT_EQ(jx->clickedEvent, -1);
        ASSERT_NE(jx->button, nullptr);
        EXPECT_EQ(jx->button->images[0], nullptr);
        // The cuts at 6 and 2 bytes end before the colour, which then reads as 0.
        if (c.size < 20) {
            EXPECT_EQ(jx->foreColour, 0);
        }
    }
}

// ---- Drawing

// The game views made while it lives use the ES 1.1 back end when asked.
struct JxBackEnd {
    // Declare this before the game, so that the variable is set when the view chooses its
    // renderer. Being declared first it is also destroyed last, and clears the variable after the
    // game has gone.
    explicit JxBackEnd(bool es1) {
        if (es1) setenv("GVD_FORCE_GLES1", "1", 1);
    }
    ~JxBackEnd() { unsetenv("GVD_FORCE_GLES1"); }
    // A copy would clear the variable at its own end, while the first object is still in use.
    JxBackEnd(const JxBackEnd&) = delete;
    JxBackEnd& operator=(const JxBackEnd&) = delete;
};

TEST(JxButtonDrawing, EachKindIsDrawnOverTheGameAndReadBack) {
    // rgb() cannot return this value, since its top byte is 0. It stands for a comparison with the
    // pixel at (300, 230), which lies outside the object.
    constexpr uint32_t BACKGROUND = 0xFFFFFFFFu;
    // The object spans x 40 to 159 and y 50 to 89. The switch covers only x 40 to 91 of that, so
    // (46, 66) and (86, 66) lie near its two ends, and (100, 66) is past the switch though still
    // in the object's rectangle.
    struct Case {
        int16_t kind;
        int32_t flags;
        int px, py;      // a point to read (the object is at (40, 50))
        uint32_t colour;  // what is there; BACKGROUND for the frame's own colour
        bool titleSeen;   // the title's colour appears in the object's rectangle
    } cases[] = {
        {0, 0, 40, 50, BACKGROUND, true},                       // clear background, the title
        {0, 1, 40, 50, BACKGROUND, false},                      // hidden: nothing
        {3, 0, 45, 54, 0xFF0000, false},                        // the red image at the corner, sized to it
        {4, 0, 41, 51, BACKGROUND, true},                       // the image centred with the title
        {1, 0, 46, 66, CSwitchControl::KNOB_COLOUR, false},     // the switch, off: the knob at the left
        {1, 0, 86, 66, CSwitchControl::OFF_COLOUR, false},      // and the grey track at the right
        {1, 0, 100, 66, BACKGROUND, false},                     // its own width, 52
    };
    for (bool es1 : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(es1 ? "ES 1" : "ES 2") + " kind " + std::to_string(c.kind) + " flags " +
                         std::to_string(c.flags));
            gvdwriter::JxButtonBlock b = sampleBlock(c.kind);
            b.width = 120;
            b.height = 40;
            b.flags = c.flags;
            b.foreColour = 0x00FF00;
            const bool pictured = c.kind == 3 || c.kind == 4;
            // Kinds 0 and 1 get no image. With a green title and a red image, the two pixel counts
            // below tell text and picture apart.
            b.images = {static_cast<int16_t>(pictured ? RED_IMAGE : -1), -1, -1};
            b.text = u"Go";
            JxBackEnd backEnd(es1);
            JxGame g({b.bytes(true), 40, 50});
            ASSERT_TRUE(g.ready());
            // Checks that the back end asked for is really in use; otherwise both rounds could
            // draw with the same one.
            ASSERT_EQ(dynamic_cast<ES1Renderer*>(g.l.view->getRenderer()) != nullptr, es1);
            // Has to be set before the tick, because it is that tick's drawing the test reads.
            g.l.view->captureFrames = true;
            g.tick();
            EXPECT_EQ(g.rgb(c.px, c.py), c.colour == BACKGROUND ? g.rgb(300, 230) : c.colour);
            int green = 0, red = 0;
            for (int y = 50; y < 90; y++)
                for (int x = 40; x < 160; x++) {
                    green += g.rgb(x, y) == 0x00FF00;
                    red += g.rgb(x, y) == 0xFF0000;
                }
            // Only pixels of the exact title colour are counted, and the threshold of 10 leaves
            // room for blended glyph edges. The red count is exact, 10 * 10 = 100, so a scaled or
            // repeated image fails.
            EXPECT_EQ(green > 10, c.titleSeen) << green;
            EXPECT_EQ(red, pictured ? 100 : 0) << "the whole 10 x 10 image, unscaled";
        }
}

TEST(JxButtonDrawing, TheSwitchShowsItsStateAndItsSlideOnBothBackEnds) {
    for (bool es1 : {false, true}) {
        SCOPED_TRACE(es1 ? "ES 1" : "ES 2");
        HeadlessRenderer h(es1, 80, 40);
        ASSERT_NE(h.renderer, nullptr);
        auto rgb = [&](int x, int y) {
            auto p = h.pixel(x, y);
            return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
        };
        CSwitchControl s;
        s.frame[0] = 10;
        s.frame[1] = 4;
        s.frame[2] = 200;  // the switch keeps its own size
        // Replaces the width of 200 with the switch's own 52, so it spans x 10 to 61: (14, 20) and
        // (58, 20) lie near its ends and (70, 20) is outside.
        s.keepOwnSize();
        // With four steps to a slide, two bring the knob to the middle, where it covers neither
        // sample point and both show the track.
        s.setStepsPerSlide(4);
        struct Step {
            const char* what;
            uint32_t left, right;  // at (14, 20) and (58, 20)
        };
        // Clearing to black before each drawing makes a point the switch does not cover read 0,
        // which the last expectation and the hidden step rely on.
        auto check = [&](const Step& st) {
            SCOPED_TRACE(st.what);
            h.renderer->clear(0, 0, 0);
            s.drawControl(*h.renderer);
            EXPECT_EQ(rgb(14, 20), st.left);
            EXPECT_EQ(rgb(58, 20), st.right);
            EXPECT_EQ(rgb(70, 20), 0u) << "nothing past its width";
        };
        check({"off", CSwitchControl::KNOB_COLOUR, CSwitchControl::OFF_COLOUR});
        // The second argument asks for the slide: isOn() changes now, while the drawn knob follows
        // with step(). The call with false further down moves the knob without steps.
        s.setOn(true, true);
        EXPECT_TRUE(s.isOn()) << "the state changes at once";
        check({"on, not slid yet", CSwitchControl::KNOB_COLOUR, CSwitchControl::OFF_COLOUR});
        s.step();
        s.step();
        check({"half way: the knob between both ends", CSwitchControl::ON_COLOUR, CSwitchControl::ON_COLOUR});
        s.step();
        s.step();
        EXPECT_FALSE(s.sliding());
        check({"on", CSwitchControl::ON_COLOUR, CSwitchControl::KNOB_COLOUR});
        s.setOn(false, false);
        check({"off at once", CSwitchControl::KNOB_COLOUR, CSwitchControl::OFF_COLOUR});
        s.hidden = true;
        check({"hidden", 0, 0});
    }
}

// ---- Over the game

EventProgramWriter tapProgram() {
    // Value 0: taps raised; value 1: loops in which the tested tap condition held; value 2: the
    // true conditions, each as its number plus 1.
    EventProgramWriter w = nativetest::nativeProgram();
    w.event({jxCondition(CRunjxbutton::CND_CLICKED)}, {nativetest::addValue(0, 1)});
    w.event(tested(jxCondition(CRunjxbutton::CND_CLICKED)), {nativetest::addValue(1, 1)});
    // Must stand before the events that append digits: it clears value 2 in every loop, so digits
    // of an earlier loop do not pile up.
    w.event({always()}, {setValue(2, nativetest::number(0))});
    const int digits[] = {CRunjxbutton::CND_ON, CRunjxbutton::CND_NEVER2, CRunjxbutton::CND_VISIBLE,
                          CRunjxbutton::CND_ALWAYS, CRunjxbutton::CND_NEVER5};
    // Each digit is appended at the right, so on, visible and always build 1, 14, 145. The two
    // NEVER conditions are included so that one that held by mistake would change the number.
    for (int n : digits) w.event(tested(jxCondition(n)), {nativetest::appendDigit(2, n + 1)});
    return w;
}

JxObject tapObject(int16_t kind, int32_t flags = 0) {
    gvdwriter::JxButtonBlock b;
    b.width = 80;
    b.height = 30;
    b.kind = kind;
    b.flags = flags;
    // These sizes make an image button 12 x 10, covering x 40 to 51 and y 50 to 59, so a tap at
    // (45, 55) hits every kind that takes taps.
    b.images = {RED_IMAGE, GREEN_IMAGE, -1};
    b.text = u"Start";
    return {b.bytes(true), 40, 50};
}

TEST(JxButton, TapsClickEachKindOnceAndRecordTheControlsFrame) {
    struct Case {
        int16_t kind;
        int32_t flags;
        int clicks;
        int32_t digits;  // after the tap
        double frame[4];  // the last-interaction rectangle after it
    } cases[] = {
        {0, 0, 1, 45, {40, 50, 80, 30}},   // visible, always
        {3, 0, 1, 45, {40, 50, 12, 10}},   // sized to its images
        {4, 0, 1, 45, {40, 50, 80, 30}},
        {1, 0, 1, 145, {40, 50, 52, 32}},  // the switch, turned on by the tap, at its own size
        {0, 1, 0, 5, {0, 0, 1, 1}},        // hidden: no tap, and the game has the touch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " flags " + std::to_string(c.flags));
        JxGame g(tapObject(c.kind, c.flags), tapProgram());
        ASSERT_TRUE(g.ready());
        // A marker to tell who got the touch: still -1 afterwards means that the control kept it,
        // 45 means that it went on to the game.
        g.l.app->mouseX = -1;
        g.tap(45, 55);
        // The tap is seen by the loop that follows it, so one tick has to run before the values
        // are read.
        g.tick();
        EXPECT_EQ(g.value(0), c.clicks);
        EXPECT_EQ(g.value(1), c.clicks) << "tested in the loop after the tap";
        EXPECT_EQ(g.value(2), c.digits) << "the true conditions";
        EXPECT_EQ(g.l.app->mouseX, c.clicks == 0 ? 45 : -1);
        for (int i = 0; i < 4; i++) EXPECT_EQ(g.l.app->lastInteraction[i], c.frame[i]) << i;
        if (c.kind == 1) {
            EXPECT_TRUE(g.jx()->bswitch->isOn());
            g.tick();
            EXPECT_EQ(g.value(1), 1) << "not in the loop after that";
            g.tap(45, 55);
            g.tick();
            EXPECT_FALSE(g.jx()->bswitch->isOn()) << "a second tap turns it off";
            // Turning the switch off counts as a tap just as turning it on does.
            EXPECT_EQ(g.value(0), 2);
        }
    }
}

TEST(JxButton, ATapOnAPausedRunResumesItAndClicksOnlyWhenTheRunGoesOn) {
    // The braces give both elements the type int16_t, so the list matches the type of kind without
    // narrowing.
    for (int16_t kind : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(kind);
        JxGame g(tapObject(kind), tapProgram());
        ASSERT_TRUE(g.ready());
        // The pauses nest. The first tap lowers the count from 2 to 1 and is lost; the second
        // lowers it to 0 and clicks, so two taps end in a single click.
        g.run()->pause();
        g.run()->pause();
        g.tap(45, 55);
        g.tick();
        EXPECT_EQ(g.run()->rh2PauseCompteur, 1) << "one step resumed";
        EXPECT_EQ(g.jx()->clickedEvent, -1) << "the tap is dropped while the run stays paused";
        g.tap(45, 55);
        g.tick();
        EXPECT_EQ(g.run()->rh2PauseCompteur, 0);
        EXPECT_EQ(g.value(0), 1);
    }
}

// Value 3 picks the action run in the next loop.
struct PickedAction {
    // The pick is the number value 3 must hold for the action to run. Keep 0 out of the lists,
    // since runPicked uses it for no action.
    int pick, action;
    std::vector<EventParam> params;
};

EventProgramWriter pickProgram(const std::vector<PickedAction>& picks) {
    EventProgramWriter w = tapProgram();
    // The picks follow tapProgram's events, so a loop tests the conditions before its action runs
    // and the change shows in them one loop later. That is why runPicked ticks twice.
    for (const PickedAction& p : picks)
        w.event({always(), nativetest::boardValueIs(3, p.pick)}, {jxAction(p.action, p.params)});
    // Value 4..7: the expressions.
    for (int n = 0; n < 4; n++) w.event({always()}, {setValue(4 + n, jxExpression(n))});
    return w;
}

// The picked action runs in one loop; the conditions and expressions read in the next show it.
void runPicked(JxGame& g, int pick) {
    g.board()->rov->getValue(3)->forceInt(pick);
    g.tick();
    // Set back before the second tick, or the action would run again in it.
    g.board()->rov->getValue(3)->forceInt(0);
    g.tick();
}

TEST(JxButton, TheSwitchActionsSlideTheSwitchAndDoNothingToAButton) {
    const std::vector<PickedAction> picks = {{1, CRunjxbutton::ACT_SWITCHON, {}},
                                             {2, CRunjxbutton::ACT_SWITCHOFF, {}},
                                             {3, CRunjxbutton::ACT_HIDE, {}},
                                             {4, CRunjxbutton::ACT_SHOW, {}}};
    JxGame sw(tapObject(1), pickProgram(picks));
    ASSERT_TRUE(sw.ready());
    CSwitchControl* s = sw.jx()->bswitch.get();
    ASSERT_NE(s, nullptr);
    runPicked(sw, 1);
    // The condition holds one loop after the action, although the knob is still on its way: state
    // and slide are separate.
    EXPECT_EQ(sw.value(2), 145) << "on";
    // 0.2 s at the frame rate of 60: one step before each of the 12 ticks after the action's.
    ASSERT_EQ(sw.l.app->gaFrameRate, 60);
    // The second tick of runPicked took the first of the 12 steps. Ten more make 11, which leaves
    // the knob just short of its end, and the single tick below makes the twelfth.
    for (int i = 0; i < 10; i++) sw.tick();
    EXPECT_LT(s->knob(), 1.0) << "still sliding";
    EXPECT_GT(s->knob(), 0.5);
    sw.tick();
    EXPECT_EQ(s->knob(), 1.0);
    runPicked(sw, 2);
    EXPECT_EQ(sw.value(2), 45) << "off: visible and always";
    runPicked(sw, 3);
    EXPECT_EQ(sw.value(2), 5) << "hidden";
    sw.tap(45, 55);
    sw.tick();
    EXPECT_EQ(sw.value(0), 0) << "a hidden switch takes no tap";
    runPicked(sw, 4);
    EXPECT_EQ(sw.value(2), 45);
    EXPECT_EQ(sw.value(0), 0) << "no action raised a tap";

    // The same program on a push button, which has no switch for the actions to work on; they must
    // pass without changing a condition or raising a tap.
    JxGame push(tapObject(0), pickProgram(picks));
    ASSERT_TRUE(push.ready());
    runPicked(push, 1);
    EXPECT_EQ(push.value(2), 45) << "a push button is never on";
    runPicked(push, 2);
    EXPECT_EQ(push.value(0), 0);
}

TEST(JxButton, PositionsAreStoredLessTheScrollAndPlacedLessItAgain) {
    const std::vector<PickedAction> picks = {{1, CRunjxbutton::ACT_SETX, {expr(100)}},
                                             {2, CRunjxbutton::ACT_SETY, {expr(70)}},
                                             {3, CRunjxbutton::ACT_SETWIDTH, {expr(33)}},
                                             {4, CRunjxbutton::ACT_SETHEIGHT, {expr(-5)}},
                                             {5, CRunjxbutton::ACT_SETPOSITION, {jxPosition(150, 60)}},
                                             {6, CRunjxbutton::ACT_SETTEXT, {nativetest::text(u"Again")}},
                                             {7, CRunjxbutton::ACT_SETWIDTH, {expr(INT32_MAX)}},
                                             {8, CRunjxbutton::ACT_SETX, {expr(INT32_MIN)}}};
    JxGame g(tapObject(0), pickProgram(picks), true, 800);
    ASSERT_TRUE(g.ready());
    CRunjxbutton* jx = g.jx();
    // With a scroll of 40, an x of 100 is stored as 100 - 40 = 60 and the control is placed at 60
    // - 40 = 20. The vertical scroll is left alone, so y comes through unchanged.
    g.run()->rhWindowX = 40;
    // The steps run on one object and build on each other, so a row repeats what earlier ones set.
    // In the last, INT32_MIN - 40 wraps to INT32_MAX - 39, and taking off the second 40 puts the
    // control at INT32_MAX - 79.
    struct Step {
        int pick;
        int32_t x, y, w, h;    // expressions 2, 3, 0, 1 after it
        double frameX, frameY;  // the control's place
    } steps[] = {{1, 60, 50, 80, 30, 20, 50},  {2, 60, 70, 80, 30, 20, 70},   {3, 60, 70, 33, 30, 20, 70},
                 {4, 60, 70, 33, -5, 20, 70}, {5, 110, 60, 33, -5, 70, 60},
                 // Any size and position is stored as given, wrapping past the 32-bit range.
                 {7, 110, 60, INT32_MAX, -5, 70, 60}, {8, INT32_MAX - 39, 60, INT32_MAX, -5, INT32_MAX - 79.0, 60}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pick);
        runPicked(g, s.pick);
        EXPECT_EQ(g.value(6), s.x);
        EXPECT_EQ(g.value(7), s.y);
        EXPECT_EQ(g.value(4), s.w);
        EXPECT_EQ(g.value(5), s.h);
        EXPECT_EQ(jx->button->frame[0], s.frameX);
        EXPECT_EQ(jx->button->frame[1], s.frameY);
        EXPECT_EQ(jx->button->frame[2], s.w);
    }
    // Run apart from the table because it changes neither place nor size. The object's text and
    // the button's title must both follow.
    runPicked(g, 6);
    EXPECT_EQ(jx->text, u"Again");
    EXPECT_EQ(jx->button->title, u"Again");
}

TEST(JxButton, TheKindThatShowsNothingClicksInTheFirstLoopAndIgnoresControlActions) {
    EventProgramWriter w = nativetest::nativeProgram();
    // Value 0: loops in which the tap condition held; value 1 the left of the last interaction.
    w.event(tested(jxCondition(CRunjxbutton::CND_CLICKED)), {nativetest::addValue(0, 1)});
    // Hide and switch on find no control here. The reset of value 2 has to come before the two
    // events that append digits, where 3 stands for visible and 1 for on.
    w.event({always()}, {jxAction(CRunjxbutton::ACT_HIDE), jxAction(CRunjxbutton::ACT_SWITCHON),
                         setValue(2, nativetest::number(0))});
    w.event(tested(jxCondition(CRunjxbutton::CND_VISIBLE)), {nativetest::appendDigit(2, 3)});
    w.event(tested(jxCondition(CRunjxbutton::CND_ON)), {nativetest::appendDigit(2, 1)});
    JxGame g({sampleBlock(2).bytes(true), 40, 50}, w);
    ASSERT_TRUE(g.ready());
    // Creation leaves clickedEvent at 0 for this kind, which matches the count of the first loop.
    // The tick that started the frame has already counted it, before the test ticks on its own.
    EXPECT_EQ(g.value(0), 1) << "held in the loop of count 0";
    // There is no control whose frame could be recorded, so all four parts of the rectangle are 0.
    for (int i = 0; i < 4; i++) EXPECT_EQ(g.l.app->lastInteraction[i], 0) << i;
    g.tick();
    EXPECT_EQ(g.value(0), 1) << "and only there";
    EXPECT_EQ(g.value(2), 3) << "visible without a control, never on";
}

TEST(JxButton, TheTextExpressionReadsItsUnusedParameter) {
    EventProgramWriter w = nativetest::nativeProgram();
    ExpressionWriter twice = jxExpression(CRunjxbutton::EXP_TEXT);
    // The two calls carry an integer and a string that do not affect the text. Each parameter must
    // be read up to its close, or the addition after the first call would not be reached and the
    // text would not come out doubled.
    twice.integer(7).close().add().append(jxExpression(CRunjxbutton::EXP_TEXT)).string16(u"x").close();
    w.event({always()}, {setString(0, twice), setValue(0, jxExpression(CRunjxbutton::EXP_NONE).add().integer(5))});
    JxGame g(tapObject(0), w);
    ASSERT_TRUE(g.ready());
    g.tick();
    EXPECT_EQ(g.string(0), u"StartStart");
    EXPECT_EQ(g.value(0), 5) << "expression 4 has no value: 0";
}

TEST(JxButton, TheDumpShowsTheControlsTextVisibilityAndTheSwitchsState) {
    // The on key appears for the switch alone. Kind 2 gives an empty text because it stops before
    // the title, and counts as visible although it has no control.
    struct Case {
        int16_t kind;
        int32_t flags;
        const char* expected;
    } cases[] = {{0, 1, R"({"text":"Start","visible":false})"},
                 {1, 0, R"({"on":false,"text":"Start","visible":true})"},
                 {2, 0, R"({"text":"","visible":true})"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        JxGame g(tapObject(c.kind, c.flags));
        ASSERT_TRUE(g.ready());
        nlohmann::json out = nlohmann::json::object();
        playerdump::JsonDumpSink sink(out);
        g.jx()->dumpFields(sink);
        // Comparing the dump as a string works because nlohmann::json keeps the keys of an object
        // sorted.
        EXPECT_EQ(out["control"].dump(), c.expected);
    }
}

// ---- Packed by name

nlohmann::json jxPackedGame() {
    // Push alone is hidden, None is given a text that its kind does not read, and Pictured has
    // three empty image slots, so its dump shows that a button of kind 4 works without a picture.
    return nlohmann::json::parse(R"j({
        "name": "Buttons",
        "objects": [
            {"handle": 5, "name": "Push", "type": "extension", "extension": "jxbutton", "width": 90, "kind": 0,
             "hidden": true, "textColour": "#FF0000", "text": "Go on"},
            {"handle": 6, "name": "Switch", "type": "extension", "extension": "jxbutton", "kind": 1, "text": "S"},
            {"handle": 7, "name": "None", "type": "extension", "extension": "jxbutton", "kind": 2, "text": "N"},
            {"handle": 8, "name": "Pictured", "type": "extension", "extension": "jxbutton", "kind": 4,
             "images": [-1, -1, -1], "fontFace": "Courier", "bold": true, "text": "Pic"}
        ],
        "frames": [{"name": "Only", "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 0, "y": 40}, {"object": 7, "x": 0, "y": 80},
            {"object": 8, "x": 0, "y": 120}]}]}]})j");
}

TEST(JxButtonPacker, TheFieldsMakeTheBlocksAndTheDumpShowsTheControls) {
    TempFolder tmp;
    nlohmann::json state;
    ASSERT_TRUE(packPlayAndDump(tmp, jxPackedGame().dump(), 3, state));
    struct Seen {
        const char* name;
        const char* control;
    } seen[] = {{"Push", R"({"text":"Go on","visible":false})"},
                {"Switch", R"({"on":false,"text":"S","visible":true})"},
                {"None", R"({"text":"","visible":true})"},
                {"Pictured", R"({"text":"Pic","visible":true})"}};
    for (const Seen& s : seen) EXPECT_EQ(dumpObject(state, s.name)["control"].dump(), s.control) << s.name;

    // The values break one limit each: kinds end at 4, there are three image slots, -1 is the
    // lowest image handle, and 40000 is above 32767, the largest signed 16-bit number. The text in
    // says must appear in the refusal and names the field.
    struct Case {
        const char* what;
        const char* field;
        nlohmann::json value;
        const char* says;
    } cases[] = {
        {"a kind past 4", "kind", 5, "field kind"},
        {"four images", "images", nlohmann::json::array({1, 2, 3, 4}), "field images"},
        {"an image handle below -1", "images", nlohmann::json::array({-2}), "field images"},
        {"a width past 16 bits", "width", 40000, "field width"},
        {"an alignment of the other button", "verticalAlign", 1, "unknown field verticalAlign"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh game and changes one field of the first object, Push, so
        // the refusal can only come from that field.
        nlohmann::json g = jxPackedGame();
        g["objects"][0][c.field] = c.value;
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

}  // namespace
}  // namespace jxbuttontest
