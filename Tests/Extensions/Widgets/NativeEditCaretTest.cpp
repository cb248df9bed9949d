// The edit boxes' caret, taps, clear button and scrolling, read from the frames the run view
// presents: the caret is a bar between two characters and a tap puts it at the tapped one; a
// field's clear button shows by its mode and empties the field; a text taller or wider than its box
// follows the caret, a scrolling view moves by the wheel and shows its indicator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CFontInfo.h"
#include "Display/RendererTestSupport.h"
#include "ExtWidgetsBlocks.h"
#include "Extensions/Widgets/NativeControlFixture.h"
#include "IFont.h"
#include "PlatformFont.h"
#include "Widgets/CRuniOSMultipleEdit.h"
#include "Widgets/CRuniOSSingleEdit.h"
#include "Widgets/TextEditLayout.h"

namespace nativetest {
namespace {

using platform::EditKey;

constexpr int CARET_FIELD = 40, CARET_VIEW = 41;
// Top left corner of the box under test. Taps and expected caret places are worked out from it, so
// moving the box moves them along.
constexpr int32_t CARET_X = 20, CARET_Y = 20;

// A monospaced face: each character takes the same advance, so a place in the text is the start
// plus a number of characters times advanceOf().
gvdwriter::WidgetFont caretFont() {
    gvdwriter::WidgetFont f;
    f.face = u"Liberation Mono";
    f.height = 16;
    return f;
}

// The optional change runs after the defaults are set and before the block is turned into bytes,
// so it can replace any of them. An empty function is allowed and skipped.
NativeObject caretField(const std::function<void(gvdwriter::NativeSingleEditBlock&)>& change = {}) {
    gvdwriter::NativeSingleEditBlock b;
    b.width = 200;
    b.height = 30;
    b.border = 0;
    b.font = caretFont();
    b.text = u"abcdef";
    if (change) change(b);
    return {CARET_FIELD, SINGLE, b.bytes(true), CARET_X, CARET_Y};
}

// Same scheme as caretField(), but without a text by default: tests that need lines set them in
// the change.
NativeObject caretView(const std::function<void(gvdwriter::NativeMultipleEditBlock&)>& change = {}) {
    gvdwriter::NativeMultipleEditBlock b;
    b.width = 160;
    b.height = 60;
    b.font = caretFont();
    if (change) change(b);
    return {CARET_VIEW, MULTIPLE, b.bytes(true), CARET_X, CARET_Y};
}

// Value 0: editing events of the field as digits (1 began, 2 ended).
EventProgramWriter caretProgram() {
    // The digits keep the order as well as the number of events: 1 is a field being edited, 12 one
    // that began and ended once, and a second start would give 121.
    EventProgramWriter w = nativeProgram();
    w.event({ownCondition(SINGLE, CARET_FIELD, CRuniOSSingleEdit::CND_BEGAN)}, {appendDigit(0, 1)});
    w.event({ownCondition(SINGLE, CARET_FIELD, CRuniOSSingleEdit::CND_ENDED)}, {appendDigit(0, 2)});
    return w;
}

// The frames the view presents, read in the box of the control.
struct Frames {
    // Capturing starts here, so a tick has to pass before the first pixel is read.
    explicit Frames(NativeGame& game) : g(game) { g.l.view->captureFrames = true; }
    uint32_t rgb(int x, int y) const {
        const auto& f = g.l.view->capturedFrame;
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(g.l.view->capturedWidth) + static_cast<size_t>(x)) * 4;
        // A point past the captured data, as before the first frame, gives 0xFFFFFFFF. That has
        // more than 24 bits, so it equals no colour, and it is too bright to count as ink.
        return at + 2 < f.size() ? static_cast<uint32_t>((f[at] << 16) | (f[at + 1] << 8) | f[at + 2]) : 0xFFFFFFFFu;
    }
    // Columns of the rectangle holding the colour, and the rows.
    std::vector<int> columns(const CRect& r, uint32_t colour) const {
        // Each column is listed once, from left to right, because the inner loop stops at its
        // first match. The rectangle's right and bottom edges are not part of it.
        std::vector<int> out;
        for (int x = r.left; x < r.right; x++)
            for (int y = r.top; y < r.bottom; y++)
                if (rgb(x, y) == colour) {
                    out.push_back(x);
                    break;
                }
        return out;
    }
    std::vector<int> rows(const CRect& r, uint32_t colour) const {
        std::vector<int> out;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                if (rgb(x, y) == colour) {
                    out.push_back(y);
                    break;
                }
        return out;
    }
    // Dark ink of the text (black text on white, smoothed edges included).
    std::vector<int> inkColumns(const CRect& r) const {
        std::vector<int> out;
        for (int x = r.left; x < r.right; x++)
            for (int y = r.top; y < r.bottom; y++) {
                const uint32_t c = rgb(x, y);
                // The caret's colour is left out by exact match, then red and green must both be
                // below half. Pale edge pixels of a glyph do not count, so the ink can begin or
                // end a little inside the real character.
                if (c != CTextEditControl::CARET_COLOUR && ((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80) {
                    out.push_back(x);
                    break;
                }
            }
        return out;
    }
    NativeGame& g;
};

// The columns but those of the caret, which covers what it stands on.
std::vector<int> besides(std::vector<int> columns, const std::vector<int>& caret) {
    std::erase_if(columns, [&](int x) { return std::find(caret.begin(), caret.end(), x) != caret.end(); });
    return columns;
}

// Turns left, top, width and height into left, top, right and bottom, cutting off fractions.
CRect frameBox(const CTextEditControl& c) {
    return {static_cast<int32_t>(c.frame[0]), static_cast<int32_t>(c.frame[1]), static_cast<int32_t>(c.frame[0] + c.frame[2]),
            static_cast<int32_t>(c.frame[1] + c.frame[3])};
}

// Width of one character as the layout measures it, or 0 if there is no font or it cannot be
// created.
double advanceOf(IFont* font) {
    platform::Font* f = font != nullptr ? font->createFont() : nullptr;
    return f != nullptr ? TextEditLayout::lineWidth(*f, u"a") : 0;
}

TEST(NativeEditCaret, TheCaretIsABarBetweenCharactersThatLeavesTheTextInPlace) {
    NativeGame g({caretField()}, caretProgram());
    ASSERT_TRUE(g.ready());
    Frames frames(g);
    CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
    ASSERT_NE(box, nullptr);
    g.tick();
    const CRect inner = frameBox(box->control);
    // The ink of the field before it is edited, kept as the reference for the caret's place and
    // for the text not moving.
    const std::vector<int> idle = frames.inkColumns(inner);
    ASSERT_FALSE(idle.empty());
    EXPECT_TRUE(frames.columns(inner, CTextEditControl::CARET_COLOUR).empty()) << "no caret while not edited";

    g.tap(CARET_X + 190, CARET_Y + 15);  // past the text's end
    g.tick();
    ASSERT_TRUE(box->control.editing());
    std::vector<int> bar = frames.columns(inner, CTextEditControl::CARET_COLOUR);
    ASSERT_EQ(bar.size(), 2u) << "a thin bar";
    EXPECT_EQ(bar[1], bar[0] + 1);
    // The bar may touch the last dark column or stand a few pixels past it, because the smoothed
    // edge of the glyph is not counted as ink.
    EXPECT_GE(bar[0], idle.back() - 1) << "after the last character";
    EXPECT_LE(bar[0], idle.back() + 3);
    // The caret's columns are taken out on both sides. Ink hidden beneath the bar would otherwise
    // be missing on one side alone and look like text that had moved.
    EXPECT_EQ(besides(frames.inkColumns(inner), bar), besides(idle, bar)) << "the text is drawn where it was, with no mark in it";
    const std::vector<int> barRows = frames.rows(inner, CTextEditControl::CARET_COLOUR);
    EXPECT_GE(static_cast<int>(barRows.size()), 12) << "as tall as a line";

    g.l.view->queueKey(EditKey::Home);
    g.tick();
    bar = frames.columns(inner, CTextEditControl::CARET_COLOUR);
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_LE(bar[1], idle.front() + 1) << "before the first character";
    EXPECT_GE(bar[0], inner.left);
    EXPECT_EQ(besides(frames.inkColumns(inner), bar), besides(idle, bar));

    // Home left the caret before the first character, so two steps right put it after the second.
    g.l.view->queueKey(EditKey::Right);
    g.l.view->queueKey(EditKey::Right);
    g.tick();
    bar = frames.columns(inner, CTextEditControl::CARET_COLOUR);
    ASSERT_EQ(bar.size(), 2u);
    const double advance = advanceOf(box->control.font);
    ASSERT_GT(advance, 0);
    // The text starts 4 points inside the box, and bar[0] + 1 is the middle of the two-pixel bar.
    // With an advance of 10 the expected place would be 20 + 4 + 2 * 10 = 44.
    EXPECT_NEAR(bar[0] + 1, CARET_X + 4 + 2 * advance, 1.5) << "between the second and third characters";
}

TEST(NativeEditCaret, ATapPutsTheCursorAtTheTappedCharacter) {
    // Where the tap falls, in characters of the monospaced text from its first one, and the text
    // once "X" is typed there.
    struct Case {
        const char* what;
        bool view;
        int16_t align;
        // The caret goes to the nearest gap between characters: 2.3 gives 2 and 2.7 gives 3.
        // Places off the text are held to its ends, so -0.3 gives 0 and 9.0 the end of the line.
        double column;  // characters from the line's start
        int line;
        std::u16string after;
    } cases[] = {
        {"left part of the third character", false, 0, 2.3, 0, u"abXcdef"},
        {"right part of the third character", false, 0, 2.7, 0, u"abcXdef"},
        {"before the text", false, 0, -0.3, 0, u"Xabcdef"},
        {"past the text", false, 0, 9.0, 0, u"abcdefX"},
        {"centred text", false, 1, 1.4, 0, u"aXbcdef"},
        {"text on the right", false, 2, 4.6, 0, u"abcdeXf"},
        {"a view's second line", true, 0, 1.2, 1, u"abc\ndXef\nghi"},
        {"past a view's first line", true, 0, 7.0, 0, u"abcX\ndef\nghi"},
        {"under a view's last line", true, 0, 0.1, 3, u"abc\ndef\nXghi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NativeGame g({c.view ? caretView([&](auto& b) {
            b.text = u"abc\ndef\nghi";
            // Higher than the default 60, because the lowest tap is three and a half line heights
            // below the top margin and must still land on the view.
            b.height = 80;
            b.align = c.align;
        })
                             : caretField([&](auto& b) { b.align = c.align; })});
        ASSERT_TRUE(g.ready());
        g.tick();
        // Both branches are cast to the common base, as the conditional needs one type; the search
        // itself goes by the concrete class.
        CNativeEditBox* box = c.view ? static_cast<CNativeEditBox*>(g.kind<CRuniOSMultipleEdit>())
                                     : static_cast<CNativeEditBox*>(g.kind<CRuniOSSingleEdit>());
        ASSERT_NE(box, nullptr);
        const double advance = advanceOf(box->control.font);
        platform::Font* font = box->control.font->createFont();
        ASSERT_NE(font, nullptr);
        const double lh = font->lineHeight();
        // The text's box: 4 points in; a field's one line in its middle, a view's lines from the top.
        const double left = CARET_X + 4, width = (c.view ? 160 : 200) - 8;
        // Holds for a view as well because its three lines have three characters each, half of the
        // field's six.
        const double textWidth = 6 * advance * (c.view ? 0.5 : 1);  // "abcdef" or one line of 3
        // Alignment 1 centres the line and 2 puts it on the right. In a field with an advance of
        // 10 the room is 192 and the text 60, so the line starts at 24, at 24 + 66 = 90 or at 24 +
        // 132 = 156.
        const double start = c.align == 1 ? left + (width - textWidth) / 2 : c.align == 2 ? left + width - textWidth : left;
        // A view is tapped in the middle of the chosen line's height, a field at half of its own
        // height of 30.
        const double y = c.view ? CARET_Y + 4 + (c.line + 0.5) * lh : CARET_Y + 15;
        g.tap(start + c.column * advance, y);
        g.tick();
        ASSERT_TRUE(box->control.editing());
        // The typed letter lands at the caret, so the resulting text shows where the tap put it
        // without reading any pixels.
        g.l.view->queueText(u"X");
        g.tick();
        EXPECT_EQ(box->currentText(), c.after);
    }
}

TEST(NativeEditCaret, TheClearButtonShowsByItsModeAndATapOnItEmptiesTheFieldAndBeginsEditing) {
    // Modes: 0 never, 1 while editing, 2 unless editing, 3 always.
    const bool shownWhen[4][2] = {{false, false}, {false, true}, {true, false}, {true, true}};
    // The mode picks the row of the table; the second index is 0 for a field not edited and 1 for
    // one being edited.
    for (int16_t mode = 0; mode < 4; mode++) {
        SCOPED_TRACE(mode);
        NativeGame g({caretField([&](auto& b) { b.clear = mode; })}, caretProgram());
        ASSERT_TRUE(g.ready());
        Frames frames(g);
        CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->control.clearMode, mode);
        g.tick();
        const CRect button = box->control.clearButtonBox();
        // The button has a box even in the modes that do not draw it. Were the box empty, the
        // search for its colour would find nothing and the hidden cases would pass for no reason.
        ASSERT_GT(button.right, button.left);
        EXPECT_LE(button.right, CARET_X + 200);
        // Reads the latest captured frame at each call, so a tick has to come between a change and
        // the next use.
        auto drawn = [&] { return !frames.columns(button, CTextEditControl::CLEAR_BUTTON_COLOUR).empty(); };
        EXPECT_EQ(drawn(), shownWhen[mode][0]) << "not edited";
        // Near the left end, well away from the button, so that this tap starts editing and does
        // not clear the text.
        g.tap(CARET_X + 10, CARET_Y + 15);
        g.tick();
        ASSERT_TRUE(box->control.editing());
        EXPECT_EQ(drawn(), shownWhen[mode][1]) << "edited";
        if (shownWhen[mode][1]) {
            EXPECT_LT(box->control.textBox().right, button.left) << "the text keeps clear of the button";
        }
        // Escape ends the editing, which adds the 2 after the 1 of the tap.
        g.l.view->queueKey(EditKey::Escape);
        g.tick();
        ASSERT_EQ(g.value(0), 12);
    }

    // A tap on the button of a field not edited empties it and begins editing; the button goes with
    // the text.
    NativeGame g({caretField([](auto& b) { b.clear = 3; })}, caretProgram());
    ASSERT_TRUE(g.ready());
    Frames frames(g);
    CRuniOSSingleEdit* box = g.kind<CRuniOSSingleEdit>();
    ASSERT_NE(box, nullptr);
    g.tick();
    const CRect button = box->control.clearButtonBox();
    const double bx = (button.left + button.right) / 2.0, by = (button.top + button.bottom) / 2.0;
    // Pressed on the button and released off it: nothing.
    g.touch(++g.lastTouch, platform::TouchPhase::Began, bx, by);
    // The finger goes down on the button and comes up over the text. Neither part counts: the text
    // is kept and no editing begins.
    g.touch(g.lastTouch, platform::TouchPhase::Ended, CARET_X + 10, by);
    g.tick();
    EXPECT_EQ(box->currentText(), u"abcdef");
    EXPECT_FALSE(box->control.editing());
    g.tap(bx, by);
    g.tick();
    EXPECT_EQ(box->currentText(), u"");
    EXPECT_TRUE(box->control.editing());
    // A single 1: clearing the field raised the start of editing once and no end.
    EXPECT_EQ(g.value(0), 1) << "editing began";
    EXPECT_TRUE(frames.columns(button, CTextEditControl::CLEAR_BUTTON_COLOUR).empty()) << "no text, no button";
    // Mode 3 shows the button whether edited or not, so it was the empty text alone that hid it,
    // and typing brings it back.
    g.l.view->queueText(u"new");
    g.tick();
    EXPECT_EQ(box->currentText(), u"new");
    EXPECT_FALSE(frames.columns(button, CTextEditControl::CLEAR_BUTTON_COLOUR).empty());
    // A disabled field's button does nothing.
    g.l.view->queueKey(EditKey::Enter);
    g.tick();
    // Set once Enter has ended the editing, so that value 0 stands at 12 and any new start would
    // add a digit to it.
    box->control.enabled = false;
    g.tap(bx, by);
    g.tick();
    EXPECT_EQ(box->currentText(), u"new");
    EXPECT_EQ(g.value(0), 12);
}

TEST(NativeEditCaret, TextTallerOrWiderThanItsBoxFollowsTheCaret) {
    struct Case {
        const char* what;
        bool view;
        std::u16string typed;
    } cases[] = {
        {"a field typed past its width", false, u"0123456789012345678901234567890123456789"},
        {"a view typed past its height", true, u"1\n2\n3\n4\n5\n6\n7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both boxes start empty, so whatever overflows has been typed by the test.
        NativeGame g({c.view ? caretView([](auto& b) { b.text = u""; }) : caretField([](auto& b) { b.text = u""; })});
        ASSERT_TRUE(g.ready());
        Frames frames(g);
        CNativeEditBox* box = c.view ? static_cast<CNativeEditBox*>(g.kind<CRuniOSMultipleEdit>())
                                     : static_cast<CNativeEditBox*>(g.kind<CRuniOSSingleEdit>());
        ASSERT_NE(box, nullptr);
        g.tap(CARET_X + 10, CARET_Y + 10);
        g.tick();
        // One character per tick, so the box has to keep up with the caret at each step and not
        // just once for the whole text. Line breaks are typed the same way.
        for (char16_t ch : c.typed) {
            g.l.view->queueText(std::u16string(1, ch));
            g.tick();
        }
        ASSERT_EQ(box->currentText(), c.typed);
        const CRect tb = box->control.textBox();
        // The caret stands inside the text's box, at its right end or its last line.
        std::vector<int> bar = frames.columns(tb, CTextEditControl::CARET_COLOUR);
        std::vector<int> barRows = frames.rows(tb, CTextEditControl::CARET_COLOUR);
        ASSERT_EQ(bar.size(), 2u);
        ASSERT_FALSE(barRows.empty());
        if (c.view) {
            EXPECT_GT(box->control.firstLine(), 0u);
            EXPECT_EQ(box->control.firstLine() + box->control.shownLines(), 7u) << "the last line at the bottom";
            EXPECT_GT(barRows.front(), tb.top + 8) << "on the lower line";
        } else {
            // The text is far wider than the field, so after the last character the bar must stand
            // within the last 8 pixels of the text's box.
            EXPECT_GT(bar[0], tb.right - 8);
        }
        EXPECT_FALSE(frames.inkColumns(tb).empty());
        // Ctrl with Home goes to the start of the whole text; in a view Home alone would stay on
        // the last line.
        g.l.view->queueKey({EditKey::Home, platform::kCtrlHeld});
        g.tick();
        bar = frames.columns(tb, CTextEditControl::CARET_COLOUR);
        barRows = frames.rows(tb, CTextEditControl::CARET_COLOUR);
        ASSERT_EQ(bar.size(), 2u);
        EXPECT_LE(bar[0], tb.left + 2) << "back at the start";
        if (c.view) {
            EXPECT_LT(barRows.front(), tb.top + 4) << "on the first line";
        }
        EXPECT_EQ(box->control.firstLine(), 0u);
    }
}

// A view drawn by itself, its lines one above the other.
struct LoneView {
    // Sets up a control without a game. The view points at the font in the same struct, so a copy
    // of the struct would still point at the font of the original.
    explicit LoneView(std::u16string text, bool scrolls) {
        font.lfFaceName = u"Liberation Mono";
        font.lfHeight = 16;
        view.font = &font;
        view.model.multiline = true;
        view.model.setText(text);
        view.scrolls = scrolls;
        view.frame[0] = 10;
        view.frame[1] = 10;
        view.frame[2] = 100;
        view.frame[3] = 56;
    }
    CFontInfo font;
    CTextEditControl view;
};

TEST(NativeEditCaret, TheWheelScrollsAScrollingViewWhoseIndicatorShowsWhereItIs) {
    for (bool es1 : {false, true}) {
        SCOPED_TRACE(es1 ? "ES 1" : "ES 2");
        HeadlessRenderer h(es1, 160, 100);
        ASSERT_NE(h.renderer, nullptr);
        auto rgb = [&](int x, int y) {
            auto p = h.pixel(x, y);
            return static_cast<uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]);
        };
        // The text's pixels (the indicator's columns left out), and the indicator's rows.
        auto textPixels = [&](CTextEditControl& v) {
            // Draws afresh and returns the pixels row by row. Columns 104 to 109 of the view are
            // left out, so the lists of two views with the same frame can be compared though their
            // indicators differ.
            h.renderer->clear(0, 0, 0);
            v.drawControl(*h.renderer);
            std::vector<uint32_t> out;
            for (int y = 10; y < 66; y++)
                for (int x = 10; x < 104; x++) out.push_back(rgb(x, y));
            return out;
        };
        auto indicatorRows = [&](CTextEditControl& v) {
            h.renderer->clear(0, 0, 0);
            v.drawControl(*h.renderer);
            std::vector<int> rows;
            // Column 106 runs through the indicator, and the rows are the 56 of the view, so the
            // size of the result is the indicator's length in pixels.
            for (int y = 10; y < 66; y++)
                if (rgb(106, y) == CTextEditControl::INDICATOR_COLOUR) rows.push_back(y);
            return rows;
        };
        LoneView all(u"L1\nL2\nL3\nL4\nL5\nL6\nL7\nL8", true);
        const std::vector<int> atTop = indicatorRows(all.view);
        ASSERT_FALSE(atTop.empty()) << "taller than the view";
        const size_t shown = all.view.shownLines();
        // The text must not fit, or there would be nothing to scroll.
        ASSERT_GE(shown, 2u);
        ASSERT_LT(shown, 8u);
        all.view.focusWheel(0, -1);  // towards the user: further down the text
        EXPECT_EQ(all.view.firstLine(), size_t{CTextEditControl::SCROLL_STEP_LINES});
        // A second view whose text simply begins with the fourth line. Equal pixels show that one
        // wheel step moves by three whole lines and leaves no line partly shifted.
        LoneView rest(u"L4\nL5\nL6\nL7\nL8", true);
        EXPECT_EQ(textPixels(all.view), textPixels(rest.view)) << "the lines from the fourth, where the first ones stood";
        const std::vector<int> lower = indicatorRows(all.view);
        ASSERT_FALSE(lower.empty());
        EXPECT_GT(lower.front(), atTop.front()) << "the indicator goes down with the text";
        // Shorter than the view's 56 rows: an indicator of full height could not show a position.
        EXPECT_LT(lower.size(), 56u);
        // Ten steps ask for far more than eight lines, so the position is held at the last full
        // page: with three lines shown that is 8 - 3 = 5. The same number of steps back stops at
        // 0.
        all.view.focusWheel(0, -10);
        EXPECT_EQ(all.view.firstLine(), 8 - shown) << "no further than the last line at the bottom";
        all.view.focusWheel(0, 10);
        EXPECT_EQ(all.view.firstLine(), 0u);

        // Without the flag the wheel does nothing and there is no indicator; a short text has none.
        LoneView fixed(u"L1\nL2\nL3\nL4\nL5\nL6\nL7\nL8", false);
        // The text is the same as in the first view, so the missing indicator is due to the flag
        // and not to the length.
        EXPECT_TRUE(indicatorRows(fixed.view).empty());
        fixed.view.focusWheel(0, -1);
        EXPECT_EQ(fixed.view.firstLine(), 0u);
        LoneView brief(u"L1", true);
        EXPECT_TRUE(indicatorRows(brief.view).empty());
    }
}

TEST(NativeEditCaret, ATapOnAReadOnlyScrollingViewTakesTheFocusForTheWheelWithoutEditing) {
    EventProgramWriter w = nativeProgram();
    w.event({ownCondition(MULTIPLE, CARET_VIEW, CRuniOSMultipleEdit::CND_BEGAN)}, {appendDigit(0, 1)});
    // The text has more lines than the view can show, so a wheel step has somewhere to go.
    NativeGame g({caretView([](auto& b) {
                     b.flags = 0x02 | 0x04;  // visible, scrolling, read-only
                     b.text = u"1\n2\n3\n4\n5\n6\n7\n8";
                 })},
                 w);
    ASSERT_TRUE(g.ready());
    CRuniOSMultipleEdit* view = g.kind<CRuniOSMultipleEdit>();
    ASSERT_NE(view, nullptr);
    g.tick();
    g.tap(CARET_X + 10, CARET_Y + 10);
    g.tick();
    // Focus and editing are separate: the control holds the focus, which is how it gets the wheel,
    // yet it is not editing and takes no text.
    EXPECT_EQ(g.l.view->focus.current(), &view->control);
    EXPECT_FALSE(view->control.editing());
    EXPECT_FALSE(view->control.takesText());
    EXPECT_EQ(g.value(0), 0) << "no editing began";
    // Goes through the view's key queue and not straight to the control, so the line reached below
    // also shows that the focused control is the one that receives it.
    g.l.view->queueKey(platform::EditInput::wheel(0, -1));
    g.tick();
    EXPECT_EQ(view->control.firstLine(), size_t{CTextEditControl::SCROLL_STEP_LINES});
    // Typed text takes the same way to the focused control, but a read-only one leaves its text as
    // it was.
    g.l.view->queueText(u"x");
    g.tick();
    EXPECT_EQ(view->currentText(), u"1\n2\n3\n4\n5\n6\n7\n8");
}

}  // namespace
}  // namespace nativetest
