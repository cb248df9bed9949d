// The editing model of the text controls: scripted keys and text over a field and a view, the
// digits-only and secure rules, surrogate pairs, compositions and selections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringUtilities.h"
#include "Widgets/TextEditModel.h"

namespace nativetest {
namespace {

using platform::EditKey;

// One step of a script: typed text, or a key with its modifiers.
struct EditStep {
    std::u16string text;
    EditKey key = EditKey::Enter;
    uint32_t mods = 0;
};
EditStep typed(std::u16string t) { return {std::move(t)}; }
EditStep pressed(EditKey k, uint32_t mods = 0) { return {u"", k, mods}; }

constexpr uint32_t SHIFT = platform::kShiftHeld, CTRL = platform::kCtrlHeld;

TEST(TextEditModel, ScriptsOfTextAndKeys) {
    struct Case {
        const char* what;
        bool multiline;
        std::vector<EditStep> steps;
        std::u16string text;
        size_t cursor;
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
        {"a field drops line breaks and control characters", false, {typed(u"a\nb\tc\r\nd")}, u"abcd", 4, u""},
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
    };
    for (const Case& c : cases) {
        TextEditModel m;
        m.multiline = c.multiline;
        for (const EditStep& s : c.steps) {
            if (!s.text.empty())
                m.insert(s.text);
            else
                m.key(s.key, s.mods);
        }
        EXPECT_EQ(textToUtf8(m.text()), textToUtf8(c.text)) << c.what;
        EXPECT_EQ(m.cursor(), c.cursor) << c.what;
        EXPECT_EQ(textToUtf8(m.selection()), textToUtf8(c.selection)) << c.what;
    }
}

TEST(TextEditModel, ATextTheGameSetsIsKeptWholeAndOnlyTypingIsFiltered) {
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
    for (const Case& c : cases) {
        TextEditModel m;
        m.multiline = c.multiline;
        m.digitsOnly = c.digitsOnly;
        m.setText(given);
        EXPECT_EQ(m.text(), given) << c.what;
        EXPECT_EQ(m.cursor(), given.size()) << c.what;
        EXPECT_TRUE(m.selection().empty()) << c.what;
        m.insert(c.typedAfter);
        EXPECT_EQ(m.text(), given + (c.multiline ? u"5\n" : u"5")) << c.what << ": typed text keeps the rules";
    }
}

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
    pad.insert(u"1a2 \U0001F600-3");
    EXPECT_EQ(pad.text(), u"123");
    pad.setText(u"PIN 42");
    EXPECT_EQ(pad.text(), u"PIN 42") << "a text the game sets is kept";
    pad.insert(u"x7");
    EXPECT_EQ(pad.text(), u"PIN 427");

    TextEditModel secret;
    secret.secure = true;
    secret.insert(u"pa\U0001F600s");
    secret.key(EditKey::Home, SHIFT);
    EXPECT_TRUE(secret.selection().empty()) << "nothing to copy";
    EXPECT_EQ(secret.shown(), u"\u2022\u2022\u2022\u2022");
    secret.deleteSelection();
    EXPECT_TRUE(secret.text().empty()) << "a cut selection still goes";

    TextEditModel m;
    m.insert(u"ab");
    m.key(EditKey::Left, 0);
    m.compose(u"xy");
    EXPECT_EQ(m.shown(), u"axyb");
    EXPECT_EQ(m.shownCaret(), 3u) << "the caret after the composition";
    EXPECT_EQ(m.text(), u"ab") << "a composition is not committed";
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
    EXPECT_EQ(m.shownCaret(), 4u);
    struct Case {
        size_t shown, position;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 3}, {5, 4}, {6, 5}, {60, 5}};
    for (const Case& c : cases) EXPECT_EQ(m.fromShown(c.shown), c.position) << "shown character " << c.shown;
    // Placing the cursor inside the pair puts it before the pair, past the end at the end.
    m.compose(u"");
    m.key(EditKey::End, SHIFT);
    m.placeCursor(2);
    EXPECT_EQ(m.cursor(), 1u);
    EXPECT_EQ(m.anchor(), 1u) << "nothing selected";
    m.placeCursor(99);
    EXPECT_EQ(m.cursor(), 5u);
}

}  // namespace
}  // namespace nativetest
