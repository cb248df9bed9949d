// The editing model of the text controls: scripted keys and text over a field and a view (select-all
// and undo among them), the
// digits-only and secure rules, surrogate pairs, compositions and selections, pasted line breaks
// and tabs, select-all, the undo history, and moves and deletes by word.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "StringUtilities.h"
#include "Widgets/TextEditModel.h"

namespace nativetest {
namespace {

using platform::EditKey;

// One step of a script: typed text, or a key with its modifiers.
struct EditStep {
    // An empty text marks a key step: the script loop tests this field to choose between insert
    // and key. Typing nothing can't be scripted, since a step with empty text and the defaults
    // below would press Enter.
    std::u16string text;
    EditKey key = EditKey::Enter;
    uint32_t mods = 0;
};
// Sets the text alone; key and mods keep their defaults, which the loop doesn't read for a step
// with text.
EditStep typed(std::u16string t) { return {std::move(t)}; }
EditStep pressed(EditKey k, uint32_t mods = 0) { return {u"", k, mods}; }

constexpr uint32_t SHIFT = platform::kShiftHeld, CTRL = platform::kCtrlHeld;

// Each row runs on a fresh model, so no text, selection or undo history carries over from the row
// before. The rows share one loop and are told apart in a failure by their what string.
TEST(TextEditModel, ScriptsOfTextAndKeys) {
    struct Case {
        const char* what;
        bool multiline;
        std::vector<EditStep> steps;
        std::u16string text;
        // Counted in UTF-16 units, not characters, and checked after the last step only. In "up
        // keeps the column" the cursor starts at 7, column 2 of the second line; Up takes it to 2,
        // and typing the dash leaves it at 3.
        size_t cursor;
        // What selection() returns after the last step; empty means nothing is left selected.
        std::u16string selection;
    } cases[] = {
        {"typing and backspace", false, {typed(u"abc"), pressed(EditKey::Backspace)}, u"ab", 2, u""},
        {"left, then typing in the middle", false, {typed(u"ac"), pressed(EditKey::Left), typed(u"b")}, u"abc", 2, u""},
        {"home, delete", false, {typed(u"xab"), pressed(EditKey::Home), pressed(EditKey::Delete)}, u"ab", 0, u""},
        {"shift-home selects, typing replaces", false,
         {typed(u"old"), pressed(EditKey::Home, SHIFT), typed(u"new")}, u"new", 3, u""},
        {"shift-left selects", false, {typed(u"abcd"), pressed(EditKey::Left, SHIFT), pressed(EditKey::Left, SHIFT)},
         u"abcd", 2, u"cd"},
        {"left without shift collapses a selection to its start", false,
         {typed(u"abcd"), pressed(EditKey::Home, SHIFT), pressed(EditKey::Left), typed(u"-")}, u"-abcd", 1, u""},
        {"backspace at the start and delete at the end change nothing", false,
         {typed(u"a"), pressed(EditKey::Delete), pressed(EditKey::Home), pressed(EditKey::Backspace)}, u"a", 0, u""},
        {"a field takes a space for each line break and tab, drops control characters", false,
         {typed(u"a\nb\tc\r\nd\x01")}, u"a b c d", 7, u""},
        {"a surrogate pair is one character", false,
         {typed(u"a\U0001F600b"), pressed(EditKey::Left), pressed(EditKey::Left), pressed(EditKey::Backspace)}, u"\U0001F600b", 0, u""},
        {"half a pair is dropped", false, {typed(std::u16string(u"x") + char16_t(0xD800) + u"y")}, u"xy", 2, u""},
        {"a view takes line breaks, CR LF as one", true, {typed(u"one\r\ntwo\rthree")}, u"one\ntwo\nthree", 13, u""},
        {"enter in a view starts a line", true, {typed(u"ab"), pressed(EditKey::Enter), typed(u"c")}, u"ab\nc", 4, u""},
        {"up keeps the column", true, {typed(u"abcd\nxy"), pressed(EditKey::Up), typed(u"-")}, u"ab-cd\nxy", 3, u""},
        {"down to a shorter line stops at its end", true,
         {typed(u"abcd\nxy"), pressed(EditKey::Home, CTRL), pressed(EditKey::End), pressed(EditKey::Down), typed(u"!")},
         u"abcd\nxy!", 8, u""},
        {"home and end keep to the line", true,
         {typed(u"ab\ncd"), pressed(EditKey::Home), typed(u">"), pressed(EditKey::End, SHIFT)}, u"ab\n>cd", 6, u"cd"},
        {"up on the first line goes to the start", true, {typed(u"abc"), pressed(EditKey::Up)}, u"abc", 0, u""},
        {"select-all then typing replaces everything", false, {typed(u"old"), pressed(EditKey::Home), pressed(EditKey::SelectAll), typed(u"n")},
         u"n", 1, u""},
        {"select-all selects the whole text", false, {typed(u"a b"), pressed(EditKey::SelectAll)}, u"a b", 3, u"a b"},
        {"a run of typing is one step", false, {typed(u"a"), typed(u"b"), typed(u"c"), pressed(EditKey::Undo)}, u"", 0, u""},
        {"a paste is a step of its own", false, {typed(u"a"), typed(u"bcd"), pressed(EditKey::Undo)}, u"a", 1, u""},
        {"a move ends the run", false, {typed(u"a"), typed(u"b"), pressed(EditKey::Left), pressed(EditKey::Right), typed(u"c"),
                                 pressed(EditKey::Undo)}, u"ab", 2, u""},
        {"undo brings the selection back", false, {typed(u"hello"), pressed(EditKey::Home, SHIFT), pressed(EditKey::Delete),
                                             pressed(EditKey::Undo)}, u"hello", 0, u"hello"},
        {"redo does it again", false, {typed(u"ab"), pressed(EditKey::Backspace), pressed(EditKey::Undo), pressed(EditKey::Redo)},
         u"a", 1, u""},
        {"an edit after an undo drops what was undone", false, {typed(u"ab"), typed(u"cd"), pressed(EditKey::Undo), typed(u"xy"),
                                                         pressed(EditKey::Redo)}, u"abxy", 4, u""},
        {"undo past the start and redo past the end change nothing", false,
         {typed(u"ab"), pressed(EditKey::Undo), pressed(EditKey::Undo), pressed(EditKey::Redo), pressed(EditKey::Redo)},
         u"ab", 2, u""},
        {"moves are no steps", false, {typed(u"ab"), typed(u"cd"), pressed(EditKey::Home), pressed(EditKey::Undo)}, u"ab", 2, u""},
    };
    for (const Case& c : cases) {
        TextEditModel m;
        m.multiline = c.multiline;
        // Each typed step is one insert call, and the undo rows depend on that. Three calls with
        // "a", "b" and "c" join into one undo step, while a single call with "bcd" is a step of
        // its own, so merging or splitting typed() steps in a row changes what Undo should give.
        for (const EditStep& s : c.steps) {
            if (!s.text.empty())
                m.insert(s.text);
            else
                m.key(s.key, s.mods);
        }
        // Both sides are converted so that a failure prints them as UTF-8 beside the name of the
        // row.
        EXPECT_EQ(textToUtf8(m.text()), textToUtf8(c.text)) << c.what;
        EXPECT_EQ(m.cursor(), c.cursor) << c.what;
        EXPECT_EQ(textToUtf8(m.selection()), textToUtf8(c.selection)) << c.what;
    }
}

// setText and insert follow different rules: the first stores its argument unchanged in all three
// kinds of control, the second filters by multiline and digitsOnly. The same model gets both
// calls, so filtering an insert must also leave the text already there alone.
TEST(TextEditModel, ATextTheGameSetsIsKeptWholeAndOnlyTypingIsFiltered) {
    // Holds a tab, line breaks and a control character, so a filter run by mistake in setText
    // would show up as a difference.
    const std::u16string given = u"one\ttwo\nthree\r\x01four";
    struct Case {
        const char* what;
        bool multiline, digitsOnly;
        std::u16string typedAfter;  // typed at the end of the text set
    } cases[] = {
        {"a field", false, false, u"\t5\n"},
        {"a view", true, false, u"\t5\n"},
        {"a digits-only field", false, true, u"\tx5\n"},
    };
    // Matched to cases by position, so a new or moved row needs the same change here. The field
    // turns the tab and the line break into a space each, the view keeps both, and the digits-only
    // field drops everything but the 5.
    const std::u16string typedRuled[] = {u" 5 ", u"\t5\n", u"5"};
    size_t n = 0;
    for (const Case& c : cases) {
        TextEditModel m;
        m.multiline = c.multiline;
        m.digitsOnly = c.digitsOnly;
        m.setText(given);
        EXPECT_EQ(m.text(), given) << c.what;
        // The cursor must land at the end of the text set, because the check after the insert
        // expects the typed part to be appended.
        EXPECT_EQ(m.cursor(), given.size()) << c.what;
        EXPECT_TRUE(m.selection().empty()) << c.what;
        m.insert(c.typedAfter);
        // EXPECT_EQ evaluates its arguments once, so n moves on by exactly one for each case.
        EXPECT_EQ(m.text(), given + typedRuled[n++]) << c.what << ": typed text keeps the rules";
    }
}

// The result of key tells the caller whether there is something to answer. Enter in a field is
// reported as Return and adds nothing to the text; in a view it is used up as a line break and
// gives None. Escape is reported by both.
TEST(TextEditModel, ReturnAndEscapeAreTheControlsToAnswer) {
    TextEditModel field, view;
    view.multiline = true;
    EXPECT_EQ(field.key(EditKey::Enter, 0), TextEditModel::KeyResult::Return);
    EXPECT_EQ(view.key(EditKey::Enter, 0), TextEditModel::KeyResult::None);
    EXPECT_EQ(field.key(EditKey::Escape, 0), TextEditModel::KeyResult::Escape);
    EXPECT_EQ(view.key(EditKey::Escape, 0), TextEditModel::KeyResult::Escape);
    EXPECT_TRUE(field.text().empty());
}

TEST(TextEditModel, DigitsOnlySecureAndComposedText) {
    TextEditModel pad;
    pad.digitsOnly = true;
    // The letter, the space, the surrogate pair and the minus sign all go, and the digits around
    // them close up.
    pad.insert(u"1a2 \U0001F600-3");
    EXPECT_EQ(pad.text(), u"123");
    pad.setText(u"PIN 42");
    EXPECT_EQ(pad.text(), u"PIN 42") << "a text the game sets is kept";
    // The cursor is at the end after setText, so the 7 is appended to the kept letters and the x
    // is dropped.
    pad.insert(u"x7");
    EXPECT_EQ(pad.text(), u"PIN 427");

    TextEditModel secret;
    secret.secure = true;
    // Five UTF-16 units but four characters, which is why four dots are expected below.
    secret.insert(u"pa\U0001F600s");
    secret.key(EditKey::Home, SHIFT);
    // Shift-Home did select the text; selection() hides it because the model is secure. The
    // deleteSelection call below shows that the range is still there.
    EXPECT_TRUE(secret.selection().empty()) << "nothing to copy";
    EXPECT_EQ(secret.shown(), u"\u2022\u2022\u2022\u2022");
    secret.deleteSelection();
    EXPECT_TRUE(secret.text().empty()) << "a cut selection still goes";

    TextEditModel m;
    m.insert(u"ab");
    m.key(EditKey::Left, 0);
    // The composition is shown at the cursor, between a and b, without entering text(). The caret
    // is then 1 character before it plus 2 composed, 3 in all.
    m.compose(u"xy");
    EXPECT_EQ(m.shown(), u"axyb");
    EXPECT_EQ(m.shownCaret(), 3u) << "the caret after the composition";
    EXPECT_EQ(m.text(), u"ab") << "a composition is not committed";
    // Composing an empty string takes the composition away again and leaves the text as it was.
    m.compose(u"");
    EXPECT_EQ(m.shown(), u"ab");
}

TEST(TextEditModel, ShownCharactersMapBackToPositionsInTheText) {
    // The text "a😀bc" (the pair is one character, two units), the cursor after "a😀", composing "xy".
    TextEditModel m;
    m.insert(u"a\U0001F600bc");
    m.key(EditKey::Left, 0);
    m.key(EditKey::Left, 0);
    m.compose(u"xy");
    ASSERT_EQ(m.cursor(), 3u);
    // The caret counts shown characters while cursor() counts units: two characters stand before
    // the composition and two are in it, so 4, though the cursor is at unit 3.
    EXPECT_EQ(m.shownCaret(), 4u);
    struct Case {
        size_t shown, position;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 3}, {5, 4}, {6, 5}, {60, 5}};
    // Shown are a, the pair, x, y, b, c. Places 2, 3 and 4 touch the composition, which has no
    // place in the text, so they all give the cursor's 3. After it the two composed characters are
    // taken off again: 5 gives 4, just after b. Anything past the end, such as 60, gives the
    // text's length, 5.
    for (const Case& c : cases) EXPECT_EQ(m.fromShown(c.shown), c.position) << "shown character " << c.shown;
    // Placing the cursor inside the pair puts it before the pair, past the end at the end.
    m.compose(u"");
    // Selects from 3 to 5, so that placeCursor has a selection to drop.
    m.key(EditKey::End, SHIFT);
    // Unit 2 lies between the halves of the pair; stopping there would let an edit split the
    // character, so the cursor goes back to 1.
    m.placeCursor(2);
    EXPECT_EQ(m.cursor(), 1u);
    EXPECT_EQ(m.anchor(), 1u) << "nothing selected";
    m.placeCursor(99);
    EXPECT_EQ(m.cursor(), 5u);
}

// The same string goes into three models that differ only in their flags. A lone CR counts as a
// line break like LF and CR LF, so "x\ry\n\nz" has three: the view gets three LFs and the field
// three spaces, two of them side by side for the empty line.
TEST(TextEditModel, PastedLineBreaksAndTabs) {
    // A view keeps them (any line break as LF); a field keeps to one line, a space for each; a
    // digits-only field keeps its digits.
    struct Case {
        std::u16string pasted, view, field, digits;
    } cases[] = {
        {u"line1\r\nline2", u"line1\nline2", u"line1 line2", u"12"},
        {u"a\tb", u"a\tb", u"a b", u""},
        {u"x\ry\n\nz", u"x\ny\n\nz", u"x y  z", u""},
        {u"\r\n\r\n", u"\n\n", u"  ", u""},
        {u"\t\x01\x7F\u00e9", u"\t\u00e9", u" \u00e9", u""},
        {u"end\r", u"end\n", u"end ", u""},
    };
    for (const Case& c : cases) {
        TextEditModel view, field, digits;
        view.multiline = true;
        digits.digitsOnly = true;
        view.insert(c.pasted);
        field.insert(c.pasted);
        digits.insert(c.pasted);
        EXPECT_EQ(textToUtf8(view.text()), textToUtf8(c.view)) << textToUtf8(c.pasted);
        EXPECT_EQ(textToUtf8(field.text()), textToUtf8(c.field)) << textToUtf8(c.pasted);
        EXPECT_EQ(textToUtf8(digits.text()), textToUtf8(c.digits)) << textToUtf8(c.pasted);
    }
    // A megabyte of lines pasted into a field stays whole, one space a line break.
    std::u16string big;
    for (int i = 0; i < 100000; i++) big += u"line\r\n";
    TextEditModel field;
    field.insert(big);
    // Each "line\r\n" is six units going in and five coming out, as CR LF becomes one space:
    // 100000 times 5. A space for each of CR and LF would give 600000.
    EXPECT_EQ(field.text().size(), 500000u);
    // No character outside "line " may be left, so a stray CR or LF fails here even if the length
    // is right.
    EXPECT_EQ(field.text().find_first_not_of(u"line "), std::u16string::npos);
}

TEST(TextEditModel, TheGamesTextBeginsANewHistory) {
    // The game's text is not the box's edit: it begins a new history.
    TextEditModel m;
    m.insert(u"typed");
    m.setText(u"set");
    EXPECT_FALSE(m.canUndo());
    // With an empty history Undo must do nothing; bringing back "typed" would overwrite what the
    // game has set.
    m.key(EditKey::Undo, 0);
    EXPECT_EQ(m.text(), u"set");
}

TEST(TextEditModel, UndoWalksBackThroughEveryTextAnEditMade) {
    // Random edits (pastes, deletes by character and word, over selections, a committed
    // composition), each text they make noted: undo goes back through the notes one by one, and
    // redo forward again.
    std::mt19937 random(89);
    for (int run = 0; run < 200; run++) {
        TextEditModel m;
        m.multiline = run % 2 == 1;
        // Starts with the empty text of a new model, so texts[k - 1] exists for each undo and the
        // last one leads back to it.
        std::vector<std::u16string> texts{u""};
        for (int step = 0; step < 30; step++) {
            const std::u16string before = m.text();
            switch (random() % 6) {
                case 0: {
                    // Four units in one insert, so it counts as a paste and not as part of a
                    // typing run. Single letters could join into one undo step, and undo would
                    // then skip over noted texts.
                    std::u16string word(u"w\u00e9 ");
                    word.push_back(static_cast<char16_t>(u'a' + random() % 26));
                    m.insert(word);
                    break;
                }
                case 1: m.key(EditKey::Backspace, random() % 2 ? CTRL : 0); break;
                case 2: m.key(EditKey::Delete, random() % 2 ? CTRL : 0); break;
                case 3: {
                    const EditKey key = random() % 2 ? EditKey::Left : EditKey::Right;
                    const uint32_t ctrl = random() % 2 ? CTRL : 0;
                    m.key(key, ctrl | (random() % 2 ? SHIFT : 0));
                    break;
                }
                // The + 1 lets the cursor land after the last unit and keeps the modulo from
                // dividing by zero when the text is empty. A position inside a word or at a line
                // break is as likely as any other.
                case 4: m.placeCursor(random() % (m.text().size() + 1)); break;
                case 5:
                    // Composed and committed in the same step, so no composition is open when the
                    // next random edit comes.
                    m.compose(u"\u4f60\u597d");
                    m.commitComposition();
                    break;
            }
            // Moves, and deletes with nothing to delete, add no note. The history must not count
            // them either, or the walk back would fall out of step with the notes.
            if (m.text() != before) texts.push_back(m.text());
        }
        for (size_t k = texts.size() - 1; k > 0; k--) {
            // ASSERT stops at the first mismatch, since the steps after it would be compared with
            // the wrong notes.
            ASSERT_TRUE(m.canUndo()) << run << ": " << k;
            m.key(EditKey::Undo, 0);
            ASSERT_EQ(textToUtf8(m.text()), textToUtf8(texts[k - 1])) << run << ": undo to " << k - 1;
        }
        // With one undo for each noted change the history must be used up; a step left over would
        // mean that something which didn't change the text was recorded.
        EXPECT_FALSE(m.canUndo()) << run;
        for (size_t k = 1; k < texts.size(); k++) {
            m.key(EditKey::Redo, 0);
            ASSERT_EQ(textToUtf8(m.text()), textToUtf8(texts[k])) << run << ": redo to " << k;
        }
        EXPECT_FALSE(m.canRedo()) << run;
    }
}

// Moving left passes over spaces and punctuation first and then the word: from 5 in "one, two" it
// crosses the space, the comma and "one" to reach 0. Moving right works the same way, so from 3 in
// "one two" it crosses the space and stops at 7, after the word.
TEST(TextEditModel, CtrlMovesAndDeletesByWord) {
    struct Case {
        const char* what;
        std::u16string text;
        // In UTF-16 units, like cursor. The surrogate-pair row therefore ends at 4: one unit for
        // a, two for the pair, one for b.
        size_t start;
        EditKey key;
        uint32_t mods;
        std::u16string after;
        size_t cursor;
        // Last and defaulted, so that only the secure rows need to give it.
        bool secure = false;
    } cases[] = {
        {"ctrl-left to the word's start", u"one two three", 13, EditKey::Left, CTRL, u"one two three", 8},
        {"ctrl-left over spaces and punctuation", u"one, two", 5, EditKey::Left, CTRL, u"one, two", 0},
        {"ctrl-right to the word's end", u"one two three", 0, EditKey::Right, CTRL, u"one two three", 3},
        {"ctrl-right from a space", u"one two", 3, EditKey::Right, CTRL, u"one two", 7},
        {"ctrl-backspace deletes the word before", u"one two", 7, EditKey::Backspace, CTRL, u"one ", 4},
        {"ctrl-delete deletes the word after", u"one two", 0, EditKey::Delete, CTRL, u" two", 0},
        {"cyrillic words", u"\u043f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440", 10, EditKey::Left, CTRL,
         u"\u043f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440", 7},
        {"a combining mark is part of its word", u"cafe\u0301 ok", 0, EditKey::Right, CTRL, u"cafe\u0301 ok", 5},
        {"a surrogate-pair letter is part of its word", u"a\U0001D400b c", 0, EditKey::Right, CTRL, u"a\U0001D400b c", 4},
        {"digits and underscores make words", u"x_1 y", 0, EditKey::Delete, CTRL, u" y", 0},
        {"a line break ends a word", u"ab\ncd", 5, EditKey::Left, CTRL, u"ab\ncd", 3},
        {"ctrl-shift-left selects the word", u"one two", 7, EditKey::Left, CTRL | SHIFT, u"one two", 4},
        // A secure field shows dots only: where its hidden spaces and punctuation are is never
        // given away, its text is one word.
        {"secure: ctrl-left to the start", u"my pass.word", 12, EditKey::Left, CTRL, u"my pass.word", 0, true},
        {"secure: ctrl-right to the end", u"my pass.word", 0, EditKey::Right, CTRL, u"my pass.word", 12, true},
        {"secure: ctrl-backspace deletes all before", u"my pass.word", 8, EditKey::Backspace, CTRL, u"word", 0, true},
        {"secure: ctrl-delete deletes all after", u"my pass.word", 3, EditKey::Delete, CTRL, u"my ", 3, true},
    };
    for (const Case& c : cases) {
        TextEditModel m;
        m.secure = c.secure;
        m.multiline = !c.secure;
        m.setText(c.text);
        // setText leaves the cursor at the end, so the start has to be placed after it.
        m.placeCursor(c.start);
        m.key(c.key, c.mods);
        EXPECT_EQ(textToUtf8(m.text()), textToUtf8(c.after)) << c.what;
        EXPECT_EQ(m.cursor(), c.cursor) << c.what;
        // With Shift the anchor stays where the move began: in "one two" the cursor goes from 7 to
        // 4 and the selection is "two".
        if ((c.mods & SHIFT) != 0) {
            EXPECT_EQ(m.anchor(), c.start) << c.what;
        }
    }
}

TEST(TextEditModel, ACommittedCompositionBecomesTheBoxsText) {
    TextEditModel m;
    m.insert(u"ab");
    m.key(EditKey::Left, 0);
    // The result tells whether there was anything to commit, and the text stays as it was if not.
    EXPECT_FALSE(m.commitComposition()) << "nothing composed";
    m.compose(u"\u4f60\u597d");
    EXPECT_TRUE(m.commitComposition());
    EXPECT_EQ(m.text(), u"a\u4f60\u597db");
    // The two characters go in at the cursor's 1, and the cursor ends after them.
    EXPECT_EQ(m.cursor(), 3u);
    EXPECT_TRUE(m.composition().empty());
    // Undo takes back the committed characters alone; the "ab" typed before them is a separate
    // step and stays.
    m.key(EditKey::Undo, 0);
    EXPECT_EQ(m.text(), u"ab") << "the commit is an edit of its own";
}

}  // namespace
}  // namespace nativetest
