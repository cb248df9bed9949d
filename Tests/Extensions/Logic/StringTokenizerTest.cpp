// The string tokenizer: splits at a whole delimiter string with empty pieces dropped, its
// two-dimensional split, and the object's expressions over both results.
#include <gtest/gtest.h>

#include "Extensions/Logic/LogicFixture.h"
#include "Logic/CRunStringTokenizer.h"

namespace logictest {
namespace stringtokenizer_test {

TEST(StringTokeniser, SplitsAtTheWholeDelimiter) {
    struct Case {
        const char16_t* text;
        const char16_t* delimiter;
        std::vector<std::u16string> pieces;
    };
    // Pieces are cut where the whole delimiter stands, so with "--" the single dash in "b-d" is
    // kept. An empty delimiter leaves the text in one piece, and a text made of delimiters alone
    // gives none.
    const Case cases[] = {
        {u"a,,b,", u",", {u"a", u"b"}},
        {u"a--b-d", u"--", {u"a", u"b-d"}},
        {u"abc", u"", {u"abc"}},
        {u"", u",", {}},
        {u",,,", u",", {}},
        {u",x", u",", {u"x"}},
        {u"one", u"one", {}},
        {u"abcabc", u"bc", {u"a", u"a"}},
    };
    for (const Case& c : cases) {
        // Each char16_t is narrowed to a char for the trace, which keeps the text intact because
        // the cases are plain ASCII.
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        CStringTokeniser t(c.text, c.delimiter);
        EXPECT_EQ(t.tokens, c.pieces);
        // The count is read before the first nextToken, so this checks the full count and says
        // nothing of the count during iteration.
        EXPECT_EQ(t.countTokens(), static_cast<int32_t>(c.pieces.size()));
        for (const std::u16string& p : c.pieces) EXPECT_EQ(t.nextToken(), p);
        // Reading past the last piece gives an empty string. No piece is empty, so that can't be
        // mistaken for a token.
        EXPECT_EQ(t.nextToken(), u"");
    }
}

constexpr int OUT = 1, TOK = 2;
constexpr int T_TOK = 32;

FrameLayout tokenizerFrame() {
    FrameLayout layout;
    layout.types = {activeType(OUT, u"Out"), extensionType(TOK, 0, u"Tokens")};
    layout.extensions = {u"StringTokenizer"};
    layout.objects = {{1, OUT, 0, 0, 0, 0, 0}, {2, TOK, 0, 0, 0, 0, 0}};
    return layout;
}

// The table is split at ";" into rows and then at "," into cells. The empty row between the two
// semicolons is dropped, so "5" becomes row 2, not row 3.
TEST(StringTokenizerObject, SplitsReplaceTheirOwnResultOnly) {
    EventProgramWriter p = programWriter();
    auto split1 = [](std::u16string_view s, std::u16string_view d) { return ownAction(T_TOK, TOK, 0, {text(s), text(d)}); };
    auto read = [](int n, const std::vector<ExpressionWriter>& args = {}) { return own(T_TOK, TOK, n, args); };
    // The order matters: the table comes first, then two one-dimensional splits, the last of an
    // empty text. The expressions must therefore see no tokens left from "x y" but the whole
    // table.
    p.event({always()},
            {ownAction(T_TOK, TOK, 1, {text(u"1,2;3,4;;5"), text(u";"), text(u",")}),
             split1(u"x y", u" "),
             split1(u"", u","),   // a new one-dimensional split leaves the table as it is
             setValue(OUT, 0, read(0)),
             setString(OUT, 0, read(1, {number(0)})),
             setValue(OUT, 1, read(3)),
             setValue(OUT, 2, read(4, {number(0)})),
             setValue(OUT, 3, read(4, {number(2)})),
             setValue(OUT, 4, read(4, {number(3)})),
             setValue(OUT, 5, read(4, {number(-1)})),
             setString(OUT, 1, read(2, {number(1), number(1)})),
             setString(OUT, 2, read(2, {number(2), number(1)})),
             setString(OUT, 3, read(2, {number(-1), number(0)})),
             setValue(OUT, 6, read(5))});
    LogicFrame f(tokenizerFrame(), p);
    ASSERT_NE(f.run, nullptr);
    CObject* out = f.object(OUT);
    EXPECT_EQ(LogicFrame::intValue(out, 0), 0);
    EXPECT_EQ(LogicFrame::string(out, 0), u"");
    // Expression 3 counts the rows and expression 4 the cells of one row: row 0 has two and row 2
    // has one. Row 3 is one past the end and row -1 lies before the start, and both answer 0.
    EXPECT_EQ(LogicFrame::intValue(out, 1), 3);
    EXPECT_EQ(LogicFrame::intValue(out, 2), 2);
    EXPECT_EQ(LogicFrame::intValue(out, 3), 1);
    EXPECT_EQ(LogicFrame::intValue(out, 4), 0);
    EXPECT_EQ(LogicFrame::intValue(out, 5), 0);
    // Row and column both count from 0, so (1, 1) is the "4" of "3,4". Row 2 has no column 1 and
    // row -1 doesn't exist, so both give an empty string.
    EXPECT_EQ(LogicFrame::string(out, 1), u"4");
    EXPECT_EQ(LogicFrame::string(out, 2), u"");
    EXPECT_EQ(LogicFrame::string(out, 3), u"");
    EXPECT_EQ(LogicFrame::intValue(out, 6), 0);
    auto* tok = f.kind<CRunStringTokenizer>(TOK);
    ASSERT_NE(tok, nullptr);
    const std::vector<std::vector<std::u16string>> rows = {{u"1", u"2"}, {u"3", u"4"}, {u"5"}};
    EXPECT_EQ(tok->Tokens2D, rows);
}

// "a,,b," leaves "a" and "b", so index 1 is "b" and not the empty piece between the commas. Index
// 2 is one past the end and gives an empty string.
TEST(StringTokenizerObject, AOneDimensionalSplitIsReadByIndex) {
    EventProgramWriter p = programWriter();
    p.event({always()}, {ownAction(T_TOK, TOK, 0, {text(u"a,,b,"), text(u",")}),
                         setValue(OUT, 0, own(T_TOK, TOK, 0)),
                         setString(OUT, 0, own(T_TOK, TOK, 1, {number(1)})),
                         setString(OUT, 1, own(T_TOK, TOK, 1, {number(2)}))});
    LogicFrame f(tokenizerFrame(), p);
    ASSERT_NE(f.run, nullptr);
    EXPECT_EQ(LogicFrame::intValue(f.object(OUT), 0), 2);
    EXPECT_EQ(LogicFrame::string(f.object(OUT), 0), u"b");
    EXPECT_EQ(LogicFrame::string(f.object(OUT), 1), u"");
}

}  // namespace stringtokenizer_test
}  // namespace logictest
