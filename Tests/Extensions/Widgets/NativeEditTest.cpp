// The native edit boxes over the game: their blocks in both encodings (and cut short), a tap that
// begins editing and takes the focus, typed text and the expression, the return key, Escape, the
// Done bar, the focus moving, both conditions in one tick, the slide (with a beginning during the
// move back), destruction while editing, the multi-line box's tap on the game, secure entry, the
// text being composed when the focus moves or the editing ends, the clipboard's and the history's
// keys, and the touches the window's focus loss cancels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFontInfo.h"
#include "Clipboard.h"
#include "Display/RendererTestSupport.h"
#include "DumpSink.h"
#include "ExtWidgetsBlocks.h"
#include "StringUtilities.h"
#include "Extensions/Widgets/NativeControlFixture.h"
#include "Widgets/CRuniOSMultipleEdit.h"
#include "Widgets/CRuniOSSingleEdit.h"

namespace nativetest {
namespace {

using platform::EditKey;

// These numbers tie a placed object to the events written for it: a box placed under one number is
// seen only by conditions and actions built with that number.
constexpr int SINGLE_OI = 30, SECOND_OI = 31, MULTI_OI = 32;

// Builds the block from defaults, lets `change` overwrite any of them and only then writes the
// bytes, so a change reaches the loaded box. The text "start" is what most tests type after.
NativeObject singleAt(int oi, int32_t x, int32_t y, const std::function<void(gvdwriter::NativeSingleEditBlock&)>& change = {}) {
    gvdwriter::NativeSingleEditBlock b;
    b.width = 100;
    b.height = 24;
    b.text = u"start";
    // An empty std::function tests false here; calling it without this check would throw
    // std::bad_function_call.
    if (change) change(b);
    return {oi, SINGLE, b.bytes(true), x, y};
}
// Works like singleAt, but the object number is fixed, so a game holds one multi-line box that
// events can tell apart, and the block's text is left at its default unless `change` sets it.
NativeObject multipleAt(int32_t x, int32_t y, const std::function<void(gvdwriter::NativeMultipleEditBlock&)>& change = {}) {
    gvdwriter::NativeMultipleEditBlock b;
    b.width = 120;
    b.height = 60;
    if (change) change(b);
    return {MULTI_OI, MULTIPLE, b.bytes(true), x, y};
}

// Value 0: the raised editing events of the box `oi` as digits (1 began, 2 ended); value 1 those
// of a second box (3 began, 4 ended); string 0 the first box's expression.
EventProgramWriter editProgram(Kind kind = SINGLE, int oi = SINGLE_OI, bool second = false) {
    EventProgramWriter w = nativeProgram();
    // Each class has its own condition numbers, so they are taken from the class that matches
    // `kind`.
    const int began = kind == SINGLE ? int{CRuniOSSingleEdit::CND_BEGAN} : int{CRuniOSMultipleEdit::CND_BEGAN};
    const int ended = kind == SINGLE ? int{CRuniOSSingleEdit::CND_ENDED} : int{CRuniOSMultipleEdit::CND_ENDED};
    // Each event appends its digit to the value, so the value records both order and count: one
    // editing gives 1 and then 12, a second one 1212. A repeated or missing event would show as a
    // different number.
    w.event({ownCondition(kind, oi, began)}, {appendDigit(0, 1)});
    w.event({ownCondition(kind, oi, ended)}, {appendDigit(0, 2)});
    if (second) {
        w.event({ownCondition(SINGLE, SECOND_OI, CRuniOSSingleEdit::CND_BEGAN)}, {appendDigit(1, 3)});
        w.event({ownCondition(SINGLE, SECOND_OI, CRuniOSSingleEdit::CND_ENDED)}, {appendDigit(1, 4)});
    }
    // Runs in every loop, so string 0 follows what the expression returns and not only what it was
    // when editing began or ended.
    w.event({always()}, {setString(0, own(kind, oi, 0))});
    return w;
}

// Gives each block distinct values, so a field read from the wrong offset or with the wrong
// character width shows up as a wrong number or text further on. The same blocks are written once
// in each encoding.
TEST(NativeEdit, TheBlocksAreReadInBothEncodings) {
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "unicode" : "8-bit");
        gvdwriter::NativeSingleEditBlock s;
        s.width = 150;
        s.height = 28;
        s.border = 2;
        s.backColor = 0x102030;
        s.textColor = 0x405060;
        s.keyboard = 4;
        s.correction = 1;
        // The keyboard that makes the box a number pad: it is what digitsOnly and doneBar are
        // expected to follow from below.
        s.clear = 3;
        s.returnKey = 9;
        s.align = 2;
        // 0x0B contains 0x08, the bit the secure entry test sets, and 0x02, without which a box is
        // hidden. Hence the checks on secure and hidden below.
        s.flags = 0x0B;
        s.gotoX = 12;
        // -1 must survive loading as it is: it is turned into a real position only when the box
        // slides, as the slide test shows.
        s.gotoY = -1;
        s.gotoSpeed = 70;
        s.font.face = u"Courier";
        s.font.height = 18;
        s.text = u"12";
        s.placeholder = u"PIN";
        gvdwriter::NativeMultipleEditBlock m;
        m.width = 200;
        m.height = 90;
        m.backColor = 0xABCDEF;
        m.keyboard = 2;
        m.returnKey = 3;
        m.align = 1;
        m.flags = 0x2D;
        m.gotoX = -1;
        m.gotoY = 44;
        m.gotoSpeed = 99;
        m.font.face = u"Times";
        // The line break must come through in both encodings, since a multi-line box keeps its
        // lines.
        m.text = u"line one\nline two";
        // The same flag chooses the encoding of the blocks and of the game that reads them. The
        // two must agree, or the texts would be read with the wrong character width.
        NativeGame g({{SINGLE_OI, SINGLE, s.bytes(unicode)}, {MULTI_OI, MULTIPLE, m.bytes(unicode)}}, nativeProgram(), unicode);
        ASSERT_TRUE(g.ready());
        CRuniOSSingleEdit* single = g.kind<CRuniOSSingleEdit>();
        CRuniOSMultipleEdit* multi = g.kind<CRuniOSMultipleEdit>();
        ASSERT_NE(single, nullptr);
        ASSERT_NE(multi, nullptr);
        EXPECT_EQ(single->ho->hoImgWidth, 150);
        EXPECT_EQ(single->ho->hoImgHeight, 28);
        EXPECT_EQ(single->border, 2);
        EXPECT_EQ(single->backColor, 0x102030);
        EXPECT_EQ(single->textColor, 0x405060);
        EXPECT_EQ(single->keyboard, 4);
        EXPECT_EQ(single->correction, 1);
        EXPECT_EQ(single->clear, 3);
        EXPECT_EQ(single->ret, 9);
        EXPECT_EQ(single->align, 2);
        EXPECT_EQ(single->flags, 0x0B);
        EXPECT_EQ(single->slide.gotoX, 12);
        EXPECT_EQ(single->slide.gotoY, -1);
        EXPECT_EQ(single->slide.gotoSpeed, 70);
        EXPECT_EQ(single->font->lfFaceName, u"Courier");
        EXPECT_EQ(single->text, u"12") << "after the 40 unused characters";
        EXPECT_EQ(single->placeHolder, u"PIN");
        EXPECT_TRUE(single->control.model.secure);
        EXPECT_TRUE(single->control.model.digitsOnly);
        EXPECT_TRUE(single->control.doneBar) << "a number pad on a desktop, which is no tablet";
        EXPECT_FALSE(single->control.hidden);
        EXPECT_EQ(multi->ho->hoImgWidth, 200);
        EXPECT_EQ(multi->backColor, 0xABCDEF);
        EXPECT_EQ(multi->keyboard, 2);
        EXPECT_EQ(multi->ret, 3);
        EXPECT_EQ(multi->align, 1);
        EXPECT_EQ(multi->slide.gotoY, 44);
        EXPECT_EQ(multi->font->lfFaceName, u"Times");
        EXPECT_EQ(multi->text, u"line one\nline two") << "after the 40 unused bytes";
        EXPECT_TRUE(multi->scrolling);
        EXPECT_TRUE(multi->control.editable);
        EXPECT_TRUE(multi->control.model.secure);
        EXPECT_FALSE(multi->control.doneBar);
        // Both counts stay at -1 in a game that has been loaded but not run: no editing has begun
        // or ended yet.
        EXPECT_EQ(multi->enterEditCount, -1);
        EXPECT_EQ(multi->quitEditCount, -1);
    }
}

// The blocks are written whole and then cut, so loading meets the end of the data in the middle of
// the fields. What lies before the cut keeps its value and what lies after it reads as zero or
// empty.
TEST(NativeEdit, BlocksCutShortReadZerosAndABoxWithoutTheVisibleFlagIsHidden) {
    gvdwriter::NativeSingleEditBlock s;
    s.width = 90;
    s.height = 20;
    std::vector<uint8_t> single = s.bytes(true);
    // Ten bytes still cover the width, which is read as 90, but not the colours, the slide's
    // target or the text.
    single.resize(10);
    gvdwriter::NativeMultipleEditBlock m;
    std::vector<uint8_t> multi = m.bytes(true);
    // Three bytes leave the view with a width of 0 and with no flags, so it is not editable
    // either.
    multi.resize(3);
    NativeGame g({{SINGLE_OI, SINGLE, single}, {MULTI_OI, MULTIPLE, multi}});
    ASSERT_TRUE(g.ready());
    CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
    CRuniOSMultipleEdit* view = g.kind<CRuniOSMultipleEdit>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(box->ho->hoImgWidth, 90);
    EXPECT_EQ(box->textColor, 0);
    EXPECT_EQ(box->slide.gotoX, 0);
    EXPECT_TRUE(box->text.empty());
    // The flags lie past the cut and read as 0, so the visible bit is clear and the box starts
    // hidden.
    EXPECT_TRUE(box->control.hidden);
    EXPECT_EQ(view->ho->hoImgWidth, 0);
    EXPECT_FALSE(view->control.editable);
    // A hidden box takes no tap.
    g.tap(10, 10);
    g.tick();
    EXPECT_FALSE(box->control.editing());
}

// Follows one editing from the tap to the return key and looks at three separate things: the event
// digits, the focus held by the view, and the text in the control as opposed to the text from the
// block.
TEST(NativeEdit, ATapBeginsEditingTypedTextIsTheExpressionAndReturnEndsIt) {
    NativeGame g({singleAt(SINGLE_OI, 20, 20)}, editProgram());
    ASSERT_TRUE(g.ready());
    CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
    ASSERT_NE(box, nullptr);
    g.tick();
    EXPECT_EQ(g.string(0), u"start");
    // -1 is a mark that a touch reaching the game would overwrite with its x, here 110. If it is
    // still -1 after the tick, the control kept the tap for itself.
    g.l.app->mouseX = -1;
    g.tap(110, 30);  // past the text: the cursor at its end
    g.tick();
    EXPECT_EQ(g.value(0), 1) << "editing began";
    EXPECT_EQ(g.l.app->mouseX, -1) << "the game saw no touch";
    EXPECT_TRUE(box->control.editing());
    EXPECT_EQ(g.l.view->focus.current(), &box->control);
    g.l.view->queueKey(EditKey::Backspace);
    g.l.view->queueText(u"ted \u00e9");
    g.tick();
    EXPECT_EQ(g.string(0), u"started \u00e9") << "what was typed, not the block's text";
    // Typing changes only the control's text; the member read from the block keeps its first
    // value.
    EXPECT_EQ(box->text, u"start");
    g.l.view->queueKey(EditKey::Enter);
    g.tick();
    EXPECT_EQ(g.value(0), 12);
    EXPECT_FALSE(box->control.editing());
    EXPECT_EQ(g.l.view->focus.current(), nullptr);
    // With no current focus the queued text has no receiver. It must be dropped, not kept for the
    // box edited last.
    g.l.view->queueText(u"lost");
    g.tick();
    EXPECT_EQ(g.string(0), u"started \u00e9") << "text typed with no box edited goes nowhere";
}

// Ends the first box's editing in three ways, one after the other, and value 0 grows by the digits
// 12 each time. The second box is there to take the focus in the last step.
TEST(NativeEdit, EscapeTheDoneBarAndTheFocusMovingEndEditing) {
    NativeGame g({singleAt(SINGLE_OI, 20, 20, [](auto& b) { b.keyboard = 4; }), singleAt(SECOND_OI, 20, 100)},
                 editProgram(SINGLE, SINGLE_OI, true));
    ASSERT_TRUE(g.ready());
    // Has to be set before the ticks whose picture is examined, since the pixel checks read the
    // frame captured by the last tick.
    g.l.view->captureFrames = true;
    CRuniOSSingleEdit* pad = g.kind<CRuniOSSingleEdit>(0);
    CRuniOSSingleEdit* other = g.kind<CRuniOSSingleEdit>(1);
    // The boxes are fetched by index, so finding the second one means the first exists as well.
    ASSERT_NE(other, nullptr);
    g.tap(110, 30);
    g.tick();
    // The letter is dropped and the digits are kept, giving "start42". The filter applies to what
    // is typed: the letters already in the box stay.
    g.l.view->queueText(u"4a2");
    g.l.view->queueKey(EditKey::Escape);
    g.tick();
    EXPECT_EQ(g.value(0), 12);
    EXPECT_EQ(pad->currentText(), u"start42") << "the number pad takes digits only";

    // The Done bar along the bottom of the game view while the pad is edited.
    g.tap(30, 30);
    g.tick();
    ASSERT_TRUE(pad->control.editing());
    // Reads the view by reference, so each call sees the latest captured frame. Pixels are four
    // bytes each, row after row; the point must lie inside the frame, as the index is not checked.
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &g.l.view->capturedFrame[(static_cast<size_t>(y) * static_cast<size_t>(g.l.view->capturedWidth) +
                                                     static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
    };
    EXPECT_EQ(pixel(10, 225), 0xD1D4D9u) << "the bar";
    g.tap(100, 225);  // on the bar, not on Done
    g.tick();
    EXPECT_TRUE(pad->control.editing());
    g.tap(300, 225);
    g.tick();
    EXPECT_FALSE(pad->control.editing());
    // The second editing has added its own 1 and 2 to the earlier 12.
    EXPECT_EQ(g.value(0), 1212);
    EXPECT_NE(pixel(10, 225), 0xD1D4D9u) << "the bar goes with the editing";

    // The focus moving to another box ends this one's editing.
    g.tap(30, 30);
    g.tick();
    g.tap(30, 110);
    g.tick();
    // The third editing of the pad was ended by the focus moving alone, and it still raises its
    // end event. The other box has only begun, so value 1 is 3 and not 34.
    EXPECT_EQ(g.value(0), 121212);
    EXPECT_EQ(g.value(1), 3);
    EXPECT_EQ(g.l.view->focus.current(), &other->control);
}

// The tap and the Enter key are queued before a single tick, so the editing lasts less than one
// loop. Neither event may be lost, whether it triggers an event or is merely tested in one.
TEST(NativeEdit, EditingBeganAndEndedInOneTickRaisesBothEachInItsOwnEvent) {
    EventProgramWriter w = editProgram();
    // Value 2: loops in which the tested began and ended conditions held, 10 and 1 each.
    w.event(tested(ownCondition(SINGLE, SINGLE_OI, CRuniOSSingleEdit::CND_BEGAN)), {addValue(2, 10)});
    // Adding 10 for began and 1 for ended keeps the two apart in one number: 11 means each held in
    // exactly one loop, while 21 or 12 would mean that one of them held twice.
    w.event(tested(ownCondition(SINGLE, SINGLE_OI, CRuniOSSingleEdit::CND_ENDED)), {addValue(2, 1)});
    NativeGame g({singleAt(SINGLE_OI, 20, 20)}, w);
    ASSERT_TRUE(g.ready());
    g.tap(30, 30);
    g.l.view->queueKey(EditKey::Enter);
    g.tick();
    EXPECT_EQ(g.value(0), 12);
    EXPECT_EQ(g.value(2), 11);
    g.tick();
    EXPECT_EQ(g.value(2), 11) << "not in the next loop";
}

// First checks a slide so fast that it ends within a tick, then a slower one that is interrupted
// on its way back. The place the box returns to must be the one it had before the first move, not
// the one where it was tapped again.
TEST(NativeEdit, TheBoxSlidesToItsTargetAndBackAndABeginningOnTheWayBackKeepsItsPlace) {
    NativeGame g({singleAt(SINGLE_OI, 20, 150, [](auto& b) {
        b.flags = 0x03;
        b.gotoX = -1;
        b.gotoY = -1;
        // Fast enough to arrive in the tick of the tap, so the target can be checked without
        // counting steps.
        b.gotoSpeed = 99;
    })},
                 editProgram());
    ASSERT_TRUE(g.ready());
    CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
    ASSERT_NE(box, nullptr);
    g.tap(30, 160);
    g.tick();
    // 320 x 240 window, 100 x 24 box: (110, 48), reached in the tick of the tap.
    EXPECT_EQ(box->ho->hoX, 110);
    EXPECT_EQ(box->ho->hoY, 48);
    EXPECT_EQ(box->control.frame[0], 110) << "the control follows";
    // The box has already arrived, but the slide is checked for being over only after one more
    // tick.
    g.tick();
    EXPECT_FALSE(box->slide.running);
    g.l.view->queueKey(EditKey::Enter);
    g.tick();
    EXPECT_EQ(box->ho->hoX, 20);
    EXPECT_EQ(box->ho->hoY, 150);

    // Slower: editing begins again half-way back; the box still returns to where it first stood.
    box->slide.gotoSpeed = 90;
    g.tap(30, 160);
    for (int i = 0; i < 12; i++) g.tick();
    ASSERT_EQ(box->ho->hoX, 110);
    g.l.view->queueKey(EditKey::Escape);
    for (int i = 0; i < 4; i++) g.tick();
    const int32_t midX = box->ho->hoX, midY = box->ho->hoY;
    // Makes sure the box really is between its two places; otherwise the tap below would not
    // interrupt a move back.
    ASSERT_LT(midX, 110);
    ASSERT_GT(midX, 20);
    // The place half-way is not known in advance, so the tap is aimed relative to the control's
    // own frame.
    g.tap(box->control.frame[0] + 5, box->control.frame[1] + 5);
    for (int i = 0; i < 12; i++) g.tick();
    EXPECT_EQ(box->ho->hoX, 110);
    g.l.view->queueKey(EditKey::Escape);
    for (int i = 0; i < 12; i++) g.tick();
    // Had the second beginning stored the half-way place as the one to return to, the box would
    // stop at midX instead of 20.
    EXPECT_EQ(box->ho->hoX, 20);
    EXPECT_EQ(box->ho->hoY, 150);
    EXPECT_NE(midY, 150);
}

// The object goes away while its control has the focus. The control must leave both the focus and
// the view's layer, which refer to it by pointer, and the end event must not be raised for an
// object that no longer exists.
TEST(NativeEdit, ABoxDestroyedWhileEditedRaisesNoEndAndGivesTheFocusBack) {
    NativeGame g({singleAt(SINGLE_OI, 20, 20)}, editProgram());
    ASSERT_TRUE(g.ready());
    CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
    ASSERT_NE(box, nullptr);
    g.tap(30, 30);
    g.tick();
    ASSERT_EQ(g.value(0), 1);
    box->ho->destroy();
    g.tick();
    g.tick();
    EXPECT_EQ(g.kind<CRuniOSSingleEdit>(), nullptr);
    // An end event would have turned the 1 into 12.
    EXPECT_EQ(g.value(0), 1) << "no end raised";
    EXPECT_EQ(g.l.view->focus.current(), nullptr);
    EXPECT_TRUE(g.l.view->controls.controls().empty());
}

// The return key, which ends a single-line box's editing, adds a line here, so it takes a tap
// elsewhere to end it. Afterwards the view is made read-only and the same tap must do nothing.
TEST(NativeEdit, TheMultiLineBoxTakesLinesEndsOnATapOnTheGameAndStaysShutWhenReadOnly) {
    EventProgramWriter w = editProgram(MULTIPLE, MULTI_OI);
    // Value 3 serves as a switch: the action runs only once the test has set it to 1.
    w.event({always(), boardValueIs(3, 1)}, {ownAction(MULTIPLE, MULTI_OI, CRuniOSMultipleEdit::ACT_READONLY)});
    NativeGame g({multipleAt(20, 20, [](auto& b) { b.text = u"a"; })}, w);
    ASSERT_TRUE(g.ready());
    CRuniOSMultipleEdit* view = g.kind<CRuniOSMultipleEdit>();
    ASSERT_NE(view, nullptr);
    g.tap(40, 40);
    g.tick();
    EXPECT_TRUE(view->bEditing);
    g.l.view->queueKey(EditKey::Enter);
    g.l.view->queueText(u"b");
    g.tick();
    EXPECT_EQ(g.string(0), u"a\nb");
    EXPECT_TRUE(view->bEditing) << "return starts a line";
    // The view covers x 20 to 140 and y 20 to 80, so this point is well outside it.
    g.tap(250, 200);  // on the game
    g.tick();
    EXPECT_FALSE(view->bEditing);
    EXPECT_EQ(g.value(0), 12);
    g.board()->rov->getValue(3)->forceInt(1);
    g.tick();
    g.tap(40, 40);
    g.tick();
    EXPECT_FALSE(view->bEditing) << "a read-only view is not edited";
    // Still 12: the tap on the read-only view raised no began event either.
    EXPECT_EQ(g.value(0), 12);
}

// Changes the box through its event actions first and then through the calls that get and set its
// colour and font, checking each time that the control, which does the drawing, has been brought
// up to date.
TEST(NativeEdit, SetTextChangesTheControlNotTheBlocksTextAndColoursFollowTheirActions) {
    EventProgramWriter w = editProgram();
    // Added after the event that copies the expression into string 0, so the new text is looked
    // for one tick later.
    w.event({always(), boardValueIs(3, 1)},
            {ownAction(SINGLE, SINGLE_OI, CRuniOSSingleEdit::ACT_SETTEXT, {text(u"from the game")}),
             ownAction(SINGLE, SINGLE_OI, CRuniOSSingleEdit::ACT_BACKCOLOR, {eventparam::colour(0x0000FF)})});
    NativeGame g({singleAt(SINGLE_OI, 20, 20)}, w);
    ASSERT_TRUE(g.ready());
    CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
    ASSERT_NE(box, nullptr);
    g.board()->rov->getValue(3)->forceInt(1);
    g.tick();
    // Switched off again so that the actions do not run in the following ticks.
    g.board()->rov->getValue(3)->forceInt(0);
    g.tick();
    EXPECT_EQ(g.string(0), u"from the game");
    EXPECT_EQ(box->text, u"start");
    EXPECT_EQ(box->control.backColour, 0xFF0000u) << "the stored 0x00BBGGRR colour as 0x00RRGGBB";
    // Green sits in the middle byte and reads the same in both byte orders, so this value is equal
    // on both sides.
    box->setRunObjectTextColor(0x00FF00);
    EXPECT_EQ(box->getRunObjectTextColor(), 0x00FF00);
    EXPECT_EQ(box->control.textColour, 0x00FF00u);
    CFontInfo bigger;
    bigger.lfHeight = 30;
    const CRect rect{0, 0, 140, 40};
    box->setRunObjectFont(&bigger, &rect);
    EXPECT_EQ(box->getRunObjectFont()->lfHeight, 30);
    // The control holds a pointer to the font, so it has to point at the font the box now has and
    // not at the previous one.
    EXPECT_EQ(box->control.font, box->getRunObjectFont());
    EXPECT_EQ(box->ho->hoImgWidth, 140);
    EXPECT_EQ(box->ho->hoImgHeight, 40);
    // All four sides are 0. Taken as a size it would shrink the box to nothing, so it has to count
    // as "no size given".
    const CRect none{};
    box->setRunObjectFont(&bigger, &none);
    EXPECT_EQ(box->ho->hoImgWidth, 140) << "the empty rectangle keeps the size";
}

// Draws the control directly on a renderer, with no game or view around it, and goes through three
// states: empty with a placeholder, with text, and hidden.
TEST(NativeEditDrawing, BothBackEndsDrawTheBoxItsBorderItsTextOrPlaceholderAndNothingHidden) {
    for (bool es1 : {false, true}) {
        HeadlessRenderer h(es1, 200, 100);
        ASSERT_NE(h.renderer, nullptr);
        SCOPED_TRACE(es1 ? "ES 1" : "ES 2");
        auto rgb = [&](int x, int y) {
            auto p = h.pixel(x, y);
            return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
        };
        // Counts pixels of exactly this colour in a region inside the frame, clear of the border.
        // Blended edges of letters do not match, hence the low limit of 5 in the checks.
        auto inked = [&](uint32_t colour) {
            int n = 0;
            for (int y = 22; y < 48; y++)
                for (int x = 14; x < 150; x++) n += rgb(x, y) == colour;
            return n;
        };
        CFontInfo font;
        font.lfHeight = 16;
        CTextEditControl box;
        box.font = &font;
        box.frame[0] = 10;
        box.frame[1] = 20;
        box.frame[2] = 150;
        box.frame[3] = 30;
        box.backColour = 0xFFFF00;
        box.textColour = 0x0000FF;
        box.border = CTextEditControl::LINE;
        box.placeholder = u"name";
        auto draw = [&] {
            h.renderer->clear(0, 0, 0);
            box.drawControl(*h.renderer);
        };
        draw();
        EXPECT_EQ(rgb(10, 35), 0x000000u) << "the line border";
        EXPECT_EQ(rgb(12, 35), 0xFFFF00u) << "the background";
        EXPECT_EQ(rgb(5, 5), 0x000000u);
        EXPECT_EQ(inked(0x0000FF), 0) << "no text yet";
        const int placeholderInk = inked(0xB3B3B3);
        EXPECT_GT(placeholderInk, 5) << "the placeholder, in grey";
        box.model.setText(u"Hello");
        draw();
        EXPECT_GT(inked(0x0000FF), 5);
        EXPECT_EQ(inked(0xB3B3B3), 0);
        box.hidden = true;
        draw();
        // The clear colour shows where the background was yellow before, so a hidden control draws
        // nothing at all.
        EXPECT_EQ(rgb(12, 35), 0x000000u);
    }
}

// Tries each height from the font's own 14 up to 30, for a field and for a multi-line view. At the
// low end the line may not fit, and it must then be cut at the frame, neither spilling over nor
// vanishing.
TEST(NativeEditDrawing, ABoxLowerThanItsLineShowsTheLineCutByItsFrame) {
    for (bool es1 : {false, true}) {
        HeadlessRenderer h(es1, 200, 100);
        ASSERT_NE(h.renderer, nullptr);
        for (bool multiline : {false, true})
            for (int height = 14; height <= 30; height++) {
                SCOPED_TRACE(std::string(es1 ? "ES 1 " : "ES 2 ") + (multiline ? "view " : "field ") + std::to_string(height));
                CFontInfo font;
                font.lfHeight = 14;
                CTextEditControl box;
                box.font = &font;
                box.model.multiline = multiline;
                box.frame[0] = 10;
                box.frame[1] = 20;
                box.frame[2] = 150;
                box.frame[3] = height;
                box.backColour = 0xFFFF00;
                box.textColour = 0x0000FF;
                // Has letters that reach up and letters that hang below the line, so a cut missing
                // at either edge would leave ink outside.
                box.model.setText(u"Hgjy Player");
                h.renderer->clear(0, 0, 0);
                box.drawControl(*h.renderer);
                // Text pixels: blue over the yellow box (its red falls), blue over the black
                // around it.
                h.renderer->flush();
                const std::vector<uint8_t> frame = platform::readPixelsRGBA(0, 0, 200, 100, h.renderer->currentHeight);
                ASSERT_EQ(frame.size(), 200u * 100u * 4u);
                int inside = 0, outside = 0;
                for (int y = 0; y < 100; y++)
                    for (int x = 0; x < 200; x++) {
                        const uint8_t* p = &frame[(static_cast<size_t>(y) * 200 + static_cast<size_t>(x)) * 4];
                        // The right and bottom edges are exclusive: a height of 14 covers rows 20
                        // to 33. Inside, yellow has full red and blue has none, so red below 128
                        // means mostly text. Outside, the black has no blue, so any blue there
                        // comes from the text.
                        const bool in = x >= 10 && x < 160 && y >= 20 && y < 20 + height;
                        if (in)
                            inside += p[0] < 128;
                        else
                            outside += p[2] != 0;
                    }
                EXPECT_GT(inside, 20) << "the line shows";
                EXPECT_EQ(outside, 0) << "cut by the frame";
            }
    }
}

// Stands in for the system clipboard and keeps the text in a public member, so a test can read
// what was copied and also set what will be pasted.
class CopyClipboard : public platform::Clipboard {
public:
    std::string text() override { return held; }
    bool setText(const std::string& utf8) override {
        held = utf8;
        return true;
    }
    // Not empty at the start, so that "nothing was copied" can be told from "an empty text was
    // copied".
    std::string held = "before";
};

// Flattens a dump into one line holding names, texts and booleans. Integers and reals are ignored,
// so the expected strings need not list them.
struct TextSink : DumpSink {
    void integer(std::string_view, int64_t) override {}
    void real(std::string_view, double) override {}
    void boolean(std::string_view name, bool v) override { out += std::string(name) + (v ? "=1 " : "=0 "); }
    void text(std::string_view name, std::u16string_view v) override {
        out += std::string(name) + "=" + textToUtf8(std::u16string(v)) + " ";
    }
    void openObject(std::string_view name) override { out += std::string(name) + "{ "; }
    void openList(std::string_view) override {}
    void close() override { out += "} "; }
    std::string out;
};

// Runs the same steps on an open and on a secure box, so the only difference between the two
// results is the secure bit. The clipboard, the text shown and the dump must each withhold the
// secret.
TEST(NativeEdit, SecureEntryShowsDotsCopiesNothingAndDumpsNoText) {
    struct Case {
        bool secure;
        const char* clipboard;
        const char* dump;
    } cases[] = {{false, "start", "control{ text=start visible=1 enabled=1 } "},
                 {true, "before", "control{ text= visible=1 enabled=1 } "}};
    for (const Case& c : cases) {
        NativeGame g({singleAt(SINGLE_OI, 20, 20, [&](auto& b) { b.flags = static_cast<int16_t>(0x02 | (c.secure ? 0x08 : 0)); })});
        ASSERT_TRUE(g.ready());
        CopyClipboard clip;
        g.l.view->clipboard = &clip;
        CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
        ASSERT_NE(box, nullptr);
        g.tap(110, 30);
        // The tap left the caret at the end, so Shift with Home selects the whole text. Without a
        // selection the secure case would prove nothing, as there would be nothing to copy.
        g.l.view->queueKey({EditKey::Home, platform::kShiftHeld});
        g.l.view->queueKey({EditKey::Copy, platform::kCtrlHeld});
        g.tick();
        EXPECT_EQ(clip.held, c.clipboard);
        // One dot for each character: five for "start".
        EXPECT_EQ(box->control.model.shown(), c.secure ? u"\u2022\u2022\u2022\u2022\u2022" : u"start");
        TextSink sink;
        box->dumpFields(sink);
        EXPECT_EQ(sink.out, c.dump);
    }
}

// Text being composed is shown but not yet committed. Whatever ends the composition, a tap on
// another box, a tap in the same box or Escape, must commit it to the box where it was typed.
TEST(NativeEdit, TheTextBeingComposedStaysInTheBoxItWasTypedIn) {
    NativeGame g({singleAt(SINGLE_OI, 20, 20), singleAt(SECOND_OI, 20, 100)}, editProgram(SINGLE, SINGLE_OI, true));
    ASSERT_TRUE(g.ready());
    CRuniOSSingleEdit* first = g.kind<CRuniOSSingleEdit>(0);
    CRuniOSSingleEdit* second = g.kind<CRuniOSSingleEdit>(1);
    ASSERT_NE(second, nullptr);
    // Composing in the first box, then a tap on the second: the composition is the first box's.
    g.tap(110, 30);
    g.tick();
    // Two characters in six UTF-8 bytes: the 2 counts characters, not bytes.
    g.l.view->queueKey(platform::EditInput::composing("\xE4\xBD\xA0\xE5\xA5\xBD", 2, 0));
    g.tick();
    EXPECT_EQ(first->control.model.shown(), u"start\u4f60\u597d");
    g.tap(110, 110);
    g.tick();
    EXPECT_EQ(first->currentText(), u"start\u4f60\u597d");
    EXPECT_EQ(second->currentText(), u"start");
    EXPECT_TRUE(second->control.model.composition().empty());
    // Composed, then a tap on the other box, in one tick: it is still the box it was typed in.
    g.l.view->queueKey(platform::EditInput::composing("x", 1, 0));
    g.tap(110, 30);
    g.tick();
    EXPECT_EQ(second->currentText(), u"startx");
    EXPECT_EQ(first->currentText(), u"start\u4f60\u597d");
    // Escape ends the editing: what was composed is kept; a tap inside the box keeps it too.
    g.l.view->queueKey(platform::EditInput::composing("y", 1, 0));
    g.tap(30, 30);
    g.tick();
    EXPECT_EQ(first->currentText(), u"start\u4f60\u597dy") << "committed where it was composed, before the caret moved";
    g.l.view->queueKey(platform::EditInput::composing("z", 1, 0));
    g.l.view->queueKey(EditKey::Escape);
    g.tick();
    EXPECT_FALSE(first->control.editing());
    // Looks only for the letter, because the tap at x 30 put the caret at a spot that depends on
    // the width of the letters.
    EXPECT_NE(first->currentText().find(u'z'), std::u16string::npos);
    EXPECT_TRUE(first->control.model.composition().empty());
}

// The tap arrives while the shown text is longer than the committed one. Its caret position has to
// be meant for the text with the composition in it.
TEST(NativeEdit, ATapAfterTheTextBeingComposedPutsTheCaretWhereTapped) {
    NativeGame g({singleAt(SINGLE_OI, 20, 20)});
    ASSERT_TRUE(g.ready());
    CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
    ASSERT_NE(box, nullptr);
    // Composing at the start of "start", then a tap past the end of the text: the composition is
    // committed where it was, and the caret goes to the end the tap showed, after "start".
    g.tap(110, 30);
    g.l.view->queueKey(EditKey::Home);
    g.tick();
    g.l.view->queueKey(platform::EditInput::composing("XY", 2, 0));
    g.tick();
    ASSERT_EQ(box->control.model.shown(), u"XYstart");
    g.tap(110, 30);
    g.tick();
    EXPECT_EQ(box->currentText(), u"XYstart");
    // 2 composed characters and the 5 of "start" make 7. A caret counted in the text without the
    // composition would be 5 and fall inside the word.
    EXPECT_EQ(box->control.model.cursor(), 7u);
    g.l.view->queueText(u"!");
    g.tick();
    EXPECT_EQ(box->currentText(), u"XYstart!");
}

// Takes the single-line box through copy, paste, undo and redo, then pastes the same clipboard
// into the multi-line box to show that the line breaks are treated differently there.
TEST(NativeEdit, SelectAllCopyPasteAndUndoThroughTheKeys) {
    NativeGame g({singleAt(SINGLE_OI, 20, 20), multipleAt(20, 100)});
    ASSERT_TRUE(g.ready());
    CopyClipboard clip;
    g.l.view->clipboard = &clip;
    CRuniOSSingleEdit* field = g.kind<CRuniOSSingleEdit>();
    CRuniOSMultipleEdit* view = g.kind<CRuniOSMultipleEdit>();
    ASSERT_NE(view, nullptr);
    g.tap(110, 30);
    g.l.view->queueKey({EditKey::SelectAll, platform::kCtrlHeld});
    g.l.view->queueKey({EditKey::Copy, platform::kCtrlHeld});
    g.tick();
    EXPECT_EQ(clip.held, "start");
    // Set directly, as if another program had copied it. The line break is two characters, and the
    // field must turn the pair into one space, and the tab into another.
    clip.held = "line1\r\nline2\tend";
    g.l.view->queueKey({EditKey::Paste, platform::kCtrlHeld});
    g.tick();
    EXPECT_EQ(field->currentText(), u"line1 line2 end") << "pasted over the whole text, on one line";
    // Pasting over a selection is one step in the history: a single undo removes the pasted text
    // and brings back what it replaced.
    g.l.view->queueKey({EditKey::Undo, platform::kCtrlHeld});
    g.tick();
    EXPECT_EQ(field->currentText(), u"start");
    g.l.view->queueKey({EditKey::Redo, platform::kCtrlHeld | platform::kShiftHeld});
    g.tick();
    EXPECT_EQ(field->currentText(), u"line1 line2 end");
    // A multi-line box keeps the lines and the tab.
    g.tap(60, 120);
    g.l.view->queueKey({EditKey::Paste, platform::kCtrlHeld});
    g.tick();
    // The pasted text has 15 characters once its line break is a single one: 5 + 1 + 5 + 1 + 3.
    // Only the tail is compared, so text that was in the view before does not matter.
    EXPECT_EQ(view->control.model.text().substr(view->control.model.text().size() - 15), u"line1\nline2\tend");
}

// Touches are queued and take effect in the next tick, whereas cancelTouches works at once, so the
// button is checked right after it with no tick in between.
TEST(NativeEdit, TouchesEndWithTheWindowsFocus) {
    NativeGame g({singleAt(SINGLE_OI, 20, 20)});
    ASSERT_TRUE(g.ready());
    // A press on the game, held while the window loses the focus: the button is released at once,
    // and what the window system still says of that touch changes nothing.
    g.touch(7, platform::TouchPhase::Began, 200, 200);
    g.tick();
    EXPECT_TRUE(g.l.app->bMouseDown);
    g.l.view->cancelTouches();
    EXPECT_FALSE(g.l.app->bMouseDown);
    EXPECT_TRUE(g.l.view->touchesDown.empty());
    g.touch(7, platform::TouchPhase::Moved, 210, 200);
    g.touch(7, platform::TouchPhase::Ended, 210, 200);
    g.tick();
    EXPECT_FALSE(g.l.app->bMouseDown);
    // The next press counts whole, the same touch number again.
    g.touch(7, platform::TouchPhase::Began, 220, 200);
    g.tick();
    EXPECT_TRUE(g.l.app->bMouseDown);
    g.touch(7, platform::TouchPhase::Ended, 220, 200);
    g.tick();
    EXPECT_FALSE(g.l.app->bMouseDown);
    // Nothing down: nothing to cancel.
    g.l.view->cancelTouches();
    EXPECT_FALSE(g.l.app->bMouseDown);
}

}  // namespace
}  // namespace nativetest
