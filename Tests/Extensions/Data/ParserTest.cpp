// The string parser: its block, tokenizing, the find and match searches over both switches, the
// delimiter operations and the expressions.
#include <gtest/gtest.h>

#include <memory>

#include "Data/CRunparser.h"
#include "Extensions/Data/DataFrame.h"

namespace datatest {
namespace {

// The object kind under which the event program addresses the parser. Operation numbers there are
// 80 plus the parser's own number: 80 + 24 in the program is the count that numberExpression
// answers as 24.
constexpr int PARSER_KIND = 32;

// A parser made apart from any frame, for its own operations.
std::unique_ptr<CRunparser> parserOf(std::u16string source, bool caseSensitive = true, bool wildcards = false) {
    // Writes the fields directly, which builds no tokens. A test that then fills delims by hand
    // must call redoTokens() before it reads tokensE; the SP_ operations used below rebuild the
    // tokens themselves.
    auto p = std::make_unique<CRunparser>();
    p->source = std::move(source);
    p->caseSensitive = caseSensitive;
    p->wildcards = wildcards;
    return p;
}

// Texts drawn from a few letters by a seeded generator, the same on every run.
struct RandomTexts {
    // The seed is the whole state, so a failing round can be reached again by running the same
    // test with its fixed seed. Adding, removing or reordering a draw changes all later texts.
    explicit RandomTexts(uint32_t seed) : seed(seed) {}
    uint32_t below(uint32_t bound) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on
        // different platforms.
        seed = seed * 1664525u + 1013904223u;
        // The low eight bits are dropped because the low bits of such a generator repeat after
        // very few steps; the lowest one merely alternates. The result lies in 0 to bound - 1, and
        // bound must not be zero.
        return (seed >> 8) % bound;
    }
    std::u16string text(size_t length, std::u16string_view letters) {
        std::u16string t;
        for (size_t i = 0; i < length; i++) t += letters[below(static_cast<uint32_t>(letters.size()))];
        return t;
    }
    uint32_t seed;
};

// Reduces the tokens to pairs of text and source position that compare with ==, and checks on the
// way that endIndex is one past the token's last character. The check is an EXPECT because an
// ASSERT cannot stand in a function that returns a value.
std::vector<std::pair<std::u16string, int32_t>> tokensOf(const std::unique_ptr<CRunparser>& p) {
    std::vector<std::pair<std::u16string, int32_t>> out;
    for (const auto& e : p->tokensE) {
        EXPECT_EQ(e.endIndex, e.index + static_cast<int32_t>(e.text.size()));
        out.emplace_back(e.text, e.index);
    }
    return out;
}

TEST(Parser, TheBlockInBothEncodingsEndsTheSourceAtItsFirstControlCharacter) {
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        // The tab at position 5 ends the source, so "d" is lost while the space at position 3
        // stays. The same flag goes to the block writer and to the frame so that both use one
        // encoding; the e with an acute accent lies outside ASCII and shows whether it was read
        // correctly.
        DataFrame f({u"parser"}, {{1, 0, u"P", gvdwriter::parserBlock(u"ab\u00E9 c\td", true, true, unicode)}},
                    {{{10, 1, 0, 0, 0, 0, 0}}}, program(), unicode);
        CRunparser* p = f.ext<CRunparser>(0);
        // Fatal on purpose: the lines below dereference p, so a missing extension must end the
        // test here.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->source, u"ab\u00E9 c");
        EXPECT_TRUE(p->caseSensitive);
        EXPECT_TRUE(p->wildcards);
        EXPECT_TRUE(p->tokensE.empty());  // no tokens until an action builds them
        EXPECT_TRUE(p->delims.empty());
        // The comparison holds only if the optional has a value, so a fresh parser has an empty
        // default delimiter. That differs from the state after the default is deleted, where
        // has_value() is false.
        EXPECT_EQ(p->defaultDelim, std::u16string());
    }
    // "parse" is the same class.
    DataFrame f({u"parse"}, {{1, 0, u"P", gvdwriter::parserBlock(u"x", false, false, false)}}, {{{10, 1, 0, 0, 0, 0, 0}}});
    ASSERT_NE(f.ext<CRunparser>(0), nullptr);
    EXPECT_FALSE(f.ext<CRunparser>(0)->caseSensitive);
}

TEST(Parser, Tokenizing) {
    struct Case {
        std::u16string source;
        std::vector<std::u16string> delims;
        bool wildcards;
        std::vector<std::pair<std::u16string, int32_t>> tokens;
    };
    // Token positions count in the source, and empty pieces give no token. In "x,y;;z" the cuts
    // are at 1, 3 and 4: "x" is at 0, "y" at 2, the empty piece between the two semicolons is
    // dropped, and "z" is at 5.
    const Case cases[] = {
        {u"x,y;;z", {u",", u";"}, false, {{u"x", 0}, {u"y", 2}, {u"z", 5}}},
        {u",a,", {u","}, false, {{u"a", 1}}},
        {u"one", {u","}, false, {{u"one", 0}}},
        {u"", {u","}, false, {}},
        // The shortest piece wins; the first delimiter among equal ones.
        {u"a--b-c", {u"--", u"-"}, false, {{u"a", 0}, {u"b", 3}, {u"c", 5}}},
        // A wildcard delimiter skips its own length, not that of the text it matched.
        {u"aXYYZb", {u"X*Z"}, true, {{u"a", 0}, {u"Zb", 4}}},
        // "?" takes the character of the text at the first alignment that finds the piece.
        {u"a1b2c", {u"?b"}, true, {{u"a", 0}, {u"2c", 3}}},
        // "a*ab" fails in the whole source ("ab" is found again where "a" is), then is found at the
        // start of the rest "aYab": an empty piece, and its four characters end the source.
        {u"abXaYab", {u"a*ab", u"X"}, true, {{u"ab", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        auto p = parserOf(c.source, true, c.wildcards);
        p->delims = c.delims;
        // Needed because delims was assigned directly; without it tokensE would still be empty.
        p->redoTokens();
        EXPECT_EQ(tokensOf(p), c.tokens);
    }
    // An empty delimiter (set by action 7) is never found: the tokens end.
    auto p = parserOf(u"a,b");
    // Index 0 equals the count of the empty list, so the text is appended. The call also rebuilds
    // the tokens, which is why no redoTokens() follows.
    p->SP_setDelim(u"", 0);
    EXPECT_EQ(tokensOf(p), (std::vector<std::pair<std::u16string, int32_t>>{{u"a,b", 0}}));
    // Appends again, as 1 is now the count. The empty delimiter stays at index 0 and must not keep
    // "," from being found.
    p->SP_setDelim(u",", 1);
    EXPECT_EQ(tokensOf(p), (std::vector<std::pair<std::u16string, int32_t>>{{u"a", 0}, {u"b", 2}}));
}

TEST(Parser, FindingOccurrences) {
    struct Case {
        std::u16string text, pattern;
        // Counts occurrences from 0; a negative k finds nothing.
        int32_t k;
        bool caseSensitive, wildcards;
        int32_t at;
    };
    // With wildcards "?" is filled from the text before the search. For "a?d" in "xxabdx",
    // alignment 0 gives "axd", alignment 1 "aad" and alignment 2 "abd", which is found at 2. A
    // later occurrence is sought from one past the previous start: "a*b" in "abab" is first at 0,
    // then at 2.
    const Case cases[] = {
        {u"aaa", u"aa", 0, true, false, 0},
        {u"aaa", u"aa", 1, true, false, 1},  // occurrences overlap
        {u"aaa", u"aa", 2, true, false, -1},
        {u"xxABdx", u"abd", 0, true, false, -1},
        {u"xxABdx", u"abd", 0, false, false, 2},
        {u"xxabdx", u"a?d", 0, true, false, -1},  // without wildcards "?" is a character
        {u"xxabdx", u"a?d", 0, true, true, 2},
        {u"abbbd", u"a*d", 0, true, true, 0},
        {u"abbbd", u"*b*", 2, true, true, 3},
        {u"abab", u"a*b", 1, true, true, 2},
        {u"ab", u"b*a", 0, true, true, -1},  // pieces must come in order
        {u"abc", u"**", 0, true, true, -1},  // no piece
        {u"abc", u"", 0, true, true, -1},    // an empty pattern is never found
        {u"abc", u"", 0, true, false, -1},
        {u"", u"a", 0, true, false, -1},
        {u"abc", u"b", -1, true, false, -1},
        {u"A?C", u"?c", 0, false, true, 1},
        // A dotted capital I lowers to i one unit at a time: positions stay the source's.
        {u"x\u0130y", u"iy", 0, false, false, 1},
        {u"x\u0130y", u"\u0130", 0, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + " / " + std::string(c.pattern.begin(), c.pattern.end()));
        // The source stays empty because the searched text is an argument; just the two switches
        // of the parser matter here.
        auto p = parserOf(u"", c.caseSensitive, c.wildcards);
        EXPECT_EQ(p->getSubstringIndex(c.text, c.pattern, c.k), c.at);
    }
}

// Random texts over few letters, where "?" alignments give many classes and collide often: the
// index answers what trying every alignment answers, from any start of the rest and any place.
TEST(Parser, TheWildcardIndexAnswersAsEveryAlignmentTried) {
    RandomTexts random(12345);
    for (int round = 0; round < 300; round++) {
        const std::u16string text = random.text(1 + random.below(40), u"abc");
        // The piece has no "c", so a "c" of the text can take part in a match only through "?".
        // Half of the drawn characters are "?", which makes pieces with several of them common.
        const std::u16string piece = random.text(1 + random.below(5), u"ab??");
        // Built once for a text and piece, then asked about the rests of that text, as tokenizing
        // needs when it cuts the source step by step.
        const parsersearch::PieceIndex index(text, piece);
        // Both loops include text.size(), so the empty rest and a search from the very end are
        // covered. A text of 40 characters gives 41 * 42 / 2 = 861 pairs.
        for (size_t alignStart = 0; alignStart <= text.size(); alignStart++)
            for (size_t from = alignStart; from <= text.size(); from++) {
                // The direct search sees the rest as a text of its own, so its start and its
                // answer are relative to alignStart, while the index works with positions in the
                // whole text. With alignStart 3 and from 5 it starts at 2, and an answer of 2
                // becomes 5. A miss must stay -1 and not be shifted.
                const int32_t direct = parsersearch::findPiece(std::u16string_view(text).substr(alignStart), piece, from - alignStart);
                ASSERT_EQ(index.find(alignStart, from), direct < 0 ? -1 : direct + static_cast<int32_t>(alignStart))
                    << std::string(text.begin(), text.end()) << " / " << std::string(piece.begin(), piece.end()) << " "
                    << alignStart << " " << from;
            }
    }
}

// Tokens cut at a delimiter with "?", against cuts made with the direct search in each rest.
TEST(Parser, TokensAtWildcardDelimitersAsTheDirectSearchCutsThem) {
    // Gives the position of the first piece of `pattern` in `rest`, or -1 if a piece is missing,
    // the pieces are out of order, or the pattern holds nothing but "*". A negative `first` means
    // that no piece has been placed yet.
    auto directFirst = [](std::u16string_view rest, std::u16string_view pattern) {
        int64_t previous = -1, first = -1;
        size_t from = 0;
        for (size_t j = 0; from <= pattern.size(); j++) {
            size_t star = pattern.find(u'*', from);
            std::u16string_view piece = pattern.substr(from, star == std::u16string_view::npos ? std::u16string_view::npos : star - from);
            // Without a further "*" this goes one past the pattern's size and ends the loop. A "*"
            // at the very end leaves from equal to the size, so one more round runs with an empty
            // piece, which is skipped.
            from = star == std::u16string_view::npos ? pattern.size() + 1 : star + 1;
            if (piece.empty()) continue;
            // The search starts at the previous piece's own position, not after it. A piece found
            // there again makes the whole pattern fail, even if it also occurs later: in "abXaYab"
            // with "a*ab" both pieces land at 0, so the "ab" at 5 does not count.
            int32_t at = parsersearch::findPiece(rest, piece, first < 0 ? 0 : static_cast<size_t>(previous));
            if (at < 0 || (first >= 0 && at <= previous)) return int64_t{-1};
            if (first < 0) first = at;
            previous = at;
        }
        return first;
    };
    // Worked case "aXbaYbcaZb" with "a?b": the cuts at 0 and 3 leave empty pieces. In the rest
    // "caZb" from 6, alignment 0 gives "aab", which is absent, and alignment 1 gives "aZb", found
    // at 1. The one token is "c" at 6, and the next offset is 10, the end.
    const struct {
        std::u16string source;
        std::vector<std::u16string> delims;
    } cases[] = {
        {u"ab,ba;ab,,ab;xx,ab", {u"?b", u";"}},
        {u"aXbaYbcaZb", {u"a?b"}},
        {u"one two  three   four", {u"?", u" ?t"}},
        {u"12a34b56a78", {u"?a*?", u"b"}},
    };
    for (const auto& c : cases) {
        auto p = parserOf(c.source, true, true);
        for (const std::u16string& d : c.delims) p->delims.push_back(d);
        p->redoTokens();
        std::vector<std::pair<std::u16string, int32_t>> expected;
        size_t offset = 0;
        while (true) {
            // Alignments of "?" start at the beginning of the rest, so cutting the source can
            // change what a pattern finds; searching the whole source once would not give the same
            // cuts.
            std::u16string_view rest = std::u16string_view(c.source).substr(offset);
            int64_t best = -1;
            size_t length = 0;
            for (const std::u16string& d : c.delims) {
                // An empty rest finds nothing, which ends the loop once the source is used up.
                int64_t i = rest.empty() ? -1 : directFirst(rest, d);
                // The strict comparison keeps the delimiter listed first when two are found at the
                // same place, and its length decides how much is skipped.
                if (i >= 0 && (best < 0 || i < best)) best = i, length = d.size();
            }
            size_t piece = best < 0 ? rest.size() : static_cast<size_t>(best);
            if (piece > 0) expected.emplace_back(std::u16string(rest.substr(0, piece)), static_cast<int32_t>(offset));
            if (best < 0) break;
            // The skip is the length of the pattern, which can exceed what is left of the source.
            // Without the limit, substr at the top of the loop would throw for an offset past the
            // end.
            offset = std::min(c.source.size(), offset + piece + length);
        }
        EXPECT_EQ(tokensOf(p), expected) << std::string(c.source.begin(), c.source.end());
    }
}

// Tokens against a model that follows the rules word for word: every step searches each
// delimiter in the rest alone, each piece of a wildcard pattern instantiated at every alignment.
TEST(Parser, TokensAgreeWithAWordForWordModelOnRandomCases) {
    // Lowering A to Z is enough here, since the texts and delimiters of this test are drawn from
    // ASCII letters, "*" and "?". It keeps the length, so positions in the lowered text are
    // positions in the source.
    auto lowered = [](std::u16string t) {
        for (char16_t& c : t)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        return t;
    };
    // Stands in for one search by the parser, written without its search functions so that a
    // mistake in them cannot hide in both sides. The caller must not pass an empty pattern: the
    // plain find would report it at 0, whereas the parser does not find it.
    auto firstIndex = [](const std::u16string& s, const std::u16string& pattern, bool wildcards) -> int64_t {
        if (s.empty()) return -1;
        if (!wildcards) {
            const size_t at = s.find(pattern);
            return at == std::u16string::npos ? -1 : static_cast<int64_t>(at);
        }
        std::vector<std::u16string> pieces;
        std::u16string current;
        for (char16_t c : pattern) {
            // Empty pieces are left out, so "a**b" has the two pieces "a" and "b", and a "*" at
            // either end adds nothing.
            if (c != u'*') {
                current += c;
            } else if (!current.empty()) {
                pieces.push_back(current);
                current.clear();
            }
        }
        if (!current.empty()) pieces.push_back(current);
        if (pieces.empty()) return -1;
        std::vector<int64_t> at;
        for (size_t j = 0; j < pieces.size(); j++) {
            // The fallback to 0 after a missed piece does not affect the answer, since one miss
            // already makes the check below return -1.
            const int64_t start = j == 0 || at[j - 1] < 0 ? 0 : at[j - 1];
            int64_t found = -1;
            // The first alignment whose instance occurs wins, and the instance may occur elsewhere
            // than at that alignment. For "a?" in "bbacab", alignment 0 takes "b" from position 1,
            // and "ab" is found at 4, although "ac" stands earlier at 2. Taking the leftmost
            // ordinary wildcard match would give 2 and break the comparison.
            for (size_t a = 0; a < s.size() && found < 0; a++) {
                std::u16string instance = pieces[j];
                // A "?" that reaches past the end of the text stays a plain "?", which the drawn
                // sources do not contain.
                for (size_t u = 0; u < instance.size(); u++)
                    if (instance[u] == u'?' && a + u < s.size()) instance[u] = s[a + u];
                const size_t f = s.find(instance, static_cast<size_t>(start));
                if (f != std::u16string::npos) found = static_cast<int64_t>(f);
            }
            at.push_back(found);
        }
        for (size_t j = 0; j < at.size(); j++)
            if (at[j] < 0 || (j > 0 && at[j] <= at[j - 1])) return -1;
        return at[0];
    };
    RandomTexts random(2024);
    for (int round = 0; round < 20000; round++) {
        // Three rounds in four use wildcards, the case with more rules to compare.
        const bool caseSensitive = random.below(2) == 0, wildcards = random.below(4) != 0;
        const std::u16string source = random.text(random.below(13), u"abAXY");
        std::vector<std::u16string> delims;
        // Delimiters have at least one character, which firstIndex relies on, and which moves the
        // offset forward after a find so that the loop below ends. The countdown makes one to
        // three of them.
        for (uint32_t k = 1 + random.below(3); k-- > 0;) delims.push_back(random.text(1 + random.below(4), u"abX**?"));
        auto p = parserOf(source, caseSensitive, wildcards);
        p->delims = delims;
        p->redoTokens();
        std::vector<std::pair<std::u16string, int32_t>> expected;
        size_t offset = 0;
        while (true) {
            const std::u16string rest = source.substr(offset);
            int64_t best = -1;
            size_t length = 0;
            for (const std::u16string& d : delims) {
                // Lowering both sides gives the search in any case. The tokens are still cut from
                // the unlowered rest, so they keep the source's letters.
                const int64_t i = caseSensitive ? firstIndex(rest, d, wildcards) : firstIndex(lowered(rest), lowered(d), wildcards);
                if (i >= 0 && (best < 0 || i < best)) best = i, length = d.size();
            }
            const size_t piece = best < 0 ? rest.size() : static_cast<size_t>(best);
            if (piece > 0) expected.emplace_back(rest.substr(0, piece), static_cast<int32_t>(offset));
            if (best < 0) break;
            // The limit matters for patterns longer than their match: "a**b" in "ab" is found at 0
            // and would move the offset to 4 in a source of 2 characters.
            offset = std::min(source.size(), offset + piece + length);
        }
        std::string trace(source.begin(), source.end());
        for (const std::u16string& d : delims) trace += " / " + std::string(d.begin(), d.end());
        ASSERT_EQ(tokensOf(p), expected) << trace << (wildcards ? " wildcards" : "") << (caseSensitive ? "" : " any case");
    }
}

TEST(Parser, WholeMatches) {
    struct Case {
        std::u16string text, pattern;
        bool caseSensitive, wildcards, matches;
    };
    // An occurrence alone is not a whole match: "ab" is found at 0 in "abd" but leaves "d"
    // uncovered. A "*" at an end of the pattern frees that end, so "*bd" matches although "bd"
    // starts at 1, while "*b" still fails because of the "d" after it.
    const Case cases[] = {
        {u"abd", u"ABD", false, false, true},  {u"abd", u"ABD", true, false, false},
        {u"abd", u"abd", true, false, true},   {u"abd", u"ab", true, false, false},
        {u"abd", u"*bd", true, true, true},    {u"aa", u"*a", true, true, false},  // a second occurrence
        {u"abd", u"a*", true, true, true},     {u"abd", u"b*", true, true, false},  // not at the start
        {u"abd", u"*b", true, true, false},    // not at the end
        {u"abd", u"a?d", true, true, true},    {u"ABD", u"a*d", false, true, true},
        {u"abd", u"", true, true, false},      {u"abd", u"*", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + " / " + std::string(c.pattern.begin(), c.pattern.end()));
        auto p = parserOf(u"", c.caseSensitive, c.wildcards);
        EXPECT_EQ(p->substringMatches(c.text, c.pattern), c.matches);
    }
}

// The steps build on one another: the list, the default delimiter and the tokens left by one call
// are the starting point of the next, so a step inserted in the middle changes the expectations
// after it.
TEST(Parser, DelimiterOperations) {
    auto p = parserOf(u"a,b;c:d");
    p->SP_addDelim(u",");
    p->SP_addDelim(u",");  // already there
    p->SP_addDelim(u"");
    EXPECT_EQ(p->delims, std::vector<std::u16string>{u","});
    EXPECT_EQ(p->defaultDelim, u",");
    // The containment rule works one way: a longer delimiter is accepted after a shorter one
    // inside it, whereas the reverse order, tried with q below, is refused.
    p->SP_addDelim(u",,");
    EXPECT_EQ(p->delims, (std::vector<std::u16string>{u",", u",,"}));
    auto q = parserOf(u"x");
    q->SP_addDelim(u",,");
    q->SP_addDelim(u",");  // occurs in ",,"
    EXPECT_EQ(q->delims, std::vector<std::u16string>{u",,"});

    // Index 1 replaces ",,", and index 2, equal to the count, appends. Indexes 4 and -1 leave the
    // list as it is.
    p->SP_setDelim(u";", 1);
    p->SP_setDelim(u":", 2);
    p->SP_setDelim(u"!", 4);  // past the count
    p->SP_setDelim(u"!", -1);
    EXPECT_EQ(p->delims, (std::vector<std::u16string>{u",", u";", u":"}));
    EXPECT_EQ(p->tokensE.size(), 4u);
    // Removing ";" joins "b" and "c" into the one token "b;c", so the tokens fall from four to
    // three without a separate redoTokens().
    p->SP_deleteDelimIndex(1);
    EXPECT_EQ(p->delims, (std::vector<std::u16string>{u",", u":"}));
    EXPECT_EQ(p->defaultDelim, u":");
    EXPECT_EQ(p->tokensE.size(), 3u);
    // An index outside the list changes nothing.
    p->SP_deleteDelimIndex(5);
    p->SP_setDefDelimIndex(0);
    EXPECT_EQ(p->defaultDelim, u",");
    p->SP_setDefDelim(u";");  // not a delimiter
    EXPECT_EQ(p->defaultDelim, u",");
    p->SP_setDefDelim(u":");
    EXPECT_EQ(p->defaultDelim, u":");
    // Deletes the current default, which leaves the parser without one although "," is still
    // listed. Expression 22 must then give an empty text and 23 the index -1.
    p->SP_deleteDelim(u":");
    EXPECT_FALSE(p->defaultDelim.has_value());  // the last was deleted
    EXPECT_EQ(p->textExpression(22, {}, {}), u"");
    EXPECT_EQ(p->numberExpression(23, {}, {}), -1);
    p->SP_deleteDelim(u"missing");
    EXPECT_EQ(p->delims, std::vector<std::u16string>{u","});
}

// The default delimiter holds its own text: it outlives the list emptied by action 5.
TEST(Parser, TheDefaultDelimiterOutlivesTheListThroughTheEventProgram) {
    EventProgramWriter w = program();
    ExpressionWriter count, changed;
    count.object(PARSER_KIND, 80 + 24, 1);
    // The order of the actions is the point: set the source, add the delimiter, empty the list,
    // and then store the token count in global 0. Counting before action 5 would not show that the
    // tokens survive it.
    w.event({always()}, {action(PARSER_KIND, 80 + 0, 1, {textParam(u"x,y,z")}), action(PARSER_KIND, 80 + 6, 1, {textParam(u",")}),
                         action(PARSER_KIND, 80 + 5, 1), setGlobalTo(0, count)});
    DataFrame f({u"parser"}, {{1, 0, u"P", gvdwriter::parserBlock(u"", true, false, false)}},
                {{{10, 1, 0, 0, 0, 0, 0}}}, w);
    CRunparser* p = f.ext<CRunparser>(0);
    ASSERT_NE(p, nullptr);
    // The actions take effect during this tick, so the state of p can be checked only after it.
    ASSERT_TRUE(f.tick());
    EXPECT_EQ(f.global(0), 3);  // the tokens stay after action 5
    EXPECT_TRUE(p->delims.empty());
    EXPECT_EQ(p->defaultDelim, u",");
    EXPECT_EQ(p->textExpression(38, {u";"}, {}), u"x;y;z");
    EXPECT_EQ(p->textExpression(22, {}, {}), u",");
}

TEST(Parser, TextExpressions) {
    struct Case {
        int32_t num;
        std::u16string source;
        std::vector<std::u16string> texts;
        std::vector<int32_t> numbers;
        std::u16string answer;
    };
    // Ranges that do not fit give an empty text, not a shortened one: expression 4 with {4, 3}
    // would end at 7 in a text of 6. The INT32_MAX pair checks that adding start and length does
    // not overflow. Expression 11 counts its place from 1. In expression 15, U+20AC is split into
    // 0x20A and 0xC, hence "%20AC"; expression 16 keeps the low 16 bits, so 0x10042 gives "B".
    const Case cases[] = {
        {0, u"abc", {}, {}, u"abc"},
        {2, u"abc", {}, {3}, u"abc"},
        {2, u"abc", {}, {4}, u""},
        {2, u"abc", {}, {-1}, u""},
        {3, u"abc", {}, {2}, u"bc"},
        {4, u"abcdef", {}, {1, 3}, u"bcd"},
        {4, u"abcdef", {}, {2, -4}, u""},
        {4, u"abcdef", {}, {4, 3}, u""},
        {4, u"abcdef", {}, {INT32_MAX, INT32_MAX}, u""},
        {9, u"aaa", {u"aa"}, {}, u"a"},  // the overlapping second occurrence is skipped
        {9, u"abcab", {u"ab"}, {}, u"c"},
        {10, u"a-b-c", {u"-", u"+="}, {}, u"a+=b+=c"},
        {10, u"abc", {u"x", u"y"}, {}, u"abc"},
        {11, u"abc", {u"X"}, {1}, u"Xabc"},
        {11, u"abc", {u"X"}, {3}, u"abXc"},
        {11, u"abc", {u"X"}, {4}, u""},
        {12, u"abc", {}, {}, u"cba"},
        {13, u"stra\u00DFe", {}, {}, u"STRASSE"},  // full case mapping
        {14, u"\u0130X", {}, {}, u"i\u0307x"},
        {15, u"a ,\r\n", {}, {}, u"a+%2C+"},
        {15, u"\u0001\u00E9\u20AC", {}, {}, u"%01%E9%20AC"},  // "%lX" of c / 16 and c % 16
        {15, u"", {}, {}, u""},
        {15, u"\u0161-", {}, {}, u"\u0161%2D"},  // a letter by its low byte is copied
        {16, u"", {}, {65}, u"A"},
        {16, u"", {}, {0x10042}, u"B"},
        {18, u"AB", {u", "}, {}, u"65, 66"},
        {18, u"", {u","}, {}, u""},
        {27, u"ab", {u"c"}, {}, u"abc"},
        {28, u"ab", {u"c"}, {}, u"cab"},
        {41, u"", {}, {}, u"d41d8cd98f00b204e9800998ecf8427e"},
        {41, u"abc", {}, {}, u"900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        auto p = parserOf(c.source);
        EXPECT_EQ(p->textExpression(c.num, c.texts, c.numbers), c.answer);
    }
}

TEST(Parser, ListExpressions) {
    auto p = parserOf(u"x,y,z");
    p->SP_addDelim(u",");
    struct Case {
        int32_t num;
        std::vector<std::u16string> texts;
        std::vector<int32_t> numbers;
        std::u16string answer;
    };
    // Token numbers start at 1, while the delimiter index of expression 20 starts at 0. Expression
    // 34 removes the token and leaves both commas, giving "x,,z". The rows share one parser, so
    // they also show that these expressions return a changed copy: after "y" is removed or
    // replaced, later rows still find it.
    const Case cases[] = {
        {29, {}, {2}, u"y"},          {29, {}, {4}, u""},          {29, {}, {0}, u""},
        {30, {}, {}, u"x"},           {31, {}, {}, u"z"},          {34, {}, {2}, u"x,,z"},
        {35, {}, {1, 3}, u"z,y,x"},   {35, {}, {2, 2}, u"x,y,z"},  {35, {}, {0, 2}, u""},
        {38, {u";"}, {}, u"x;y;z"},   {25, {u"Q"}, {2}, u"x,Q,z"}, {26, {u"Q"}, {3}, u"x,y,Qz"},
        {25, {u"Q"}, {9}, u""},       {20, {}, {0}, u","},         {20, {}, {1}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        EXPECT_EQ(p->textExpression(c.num, c.texts, c.numbers), c.answer);
    }
    EXPECT_EQ(p->numberExpression(24, {}, {}), 3);
    EXPECT_EQ(p->numberExpression(19, {}, {}), 1);
    EXPECT_EQ(p->numberExpression(21, {u","}, {}), 0);
    EXPECT_EQ(p->numberExpression(23, {}, {}), 0);

    // Finding tokens: a whole match, or a text inside; with wildcards "y*" is no whole match of
    // "yy", where it occurs twice.
    auto q = parserOf(u"x,yy,y", true, true);
    q->SP_addDelim(u",");
    EXPECT_EQ(q->numberExpression(32, {u"y*"}, {1}), 3);
    // The number picks the nth token that contains the text, not a token to start from. Tokens 2
    // and 3 contain "y", so 1 gives 2, 2 gives 3, and 3 finds nothing and gives 0.
    EXPECT_EQ(q->numberExpression(33, {u"y"}, {1}), 2);
    EXPECT_EQ(q->numberExpression(33, {u"y"}, {2}), 3);
    EXPECT_EQ(q->numberExpression(33, {u"y"}, {3}), 0);
    EXPECT_EQ(q->numberExpression(32, {u""}, {1}), 0);
    EXPECT_EQ(q->numberExpression(32, {u"x"}, {0}), 0);
}

TEST(Parser, NumberExpressionsWalkTheOccurrences) {
    struct Case {
        int32_t num;
        std::u16string source, text;
        int32_t n;
        bool caseSensitive, wildcards;
        int32_t answer;
    };
    // Expression 5 counts overlapping occurrences: "aa" is in "aaaa" at 0, 1 and 2. Expression 6
    // counts occurrences from 1 but answers a position from 0, so the second "b" of "abab" is at
    // 3. A missing text gives -1 as a position and 0 as a count.
    const Case cases[] = {
        {1, u"abc", u"", 0, true, false, 3},
        {5, u"aaaa", u"aa", 0, true, false, 3},
        {5, u"AbAb", u"ab", 0, false, false, 2},
        {5, u"abc", u"", 0, true, false, 0},
        {5, u"a1a2a3", u"a?", 0, true, true, 3},
        {6, u"abab", u"b", 2, true, false, 3},
        {6, u"abab", u"b", -5, true, false, 1},  // occurrence 1 at the least
        {7, u"abab", u"c", 0, true, false, -1},
        {8, u"abab", u"ab", 0, true, false, 2},
        {8, u"abab", u"x", 0, true, false, -1},
        {17, u"", u"", 0, true, false, 0},
        {17, u"", u"\u20AC", 0, true, false, 0x20AC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        auto p = parserOf(c.source, c.caseSensitive, c.wildcards);
        EXPECT_EQ(p->numberExpression(c.num, {c.text}, {c.n}), c.answer);
    }
}

// Sorting is full and stable under the case switch; the text between the tokens stays in place.
TEST(Parser, SortingTheTokens) {
    struct Case {
        std::u16string source;
        bool caseSensitive;
        std::u16string ascending, descending;
    };
    // In "[c; a;b]" the tokens at 1, 4 and 6 trade places while "[", "; ", ";" and "]" stay. When
    // case counts, capitals sort before small letters. Descending order is not the ascending one
    // reversed: without case, "b;B;a;A" stays as it is, where a reversal would give "B;b;A;a".
    const Case cases[] = {
        {u"[c; a;b]", true, u"[a; b;c]", u"[c; b;a]"},
        {u"b;B;a;A", true, u"A;B;a;b", u"b;a;B;A"},
        {u"b;B;a;A", false, u"a;A;b;B", u"b;B;a;A"},  // equal texts keep their order
        {u"d;c;b;a;e", true, u"a;b;c;d;e", u"e;d;c;b;a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        auto p = parserOf(c.source, c.caseSensitive);
        p->SP_addDelim(u";");
        p->SP_addDelim(u"[");
        p->SP_addDelim(u"]");
        p->SP_addDelim(u" ");
        EXPECT_EQ(p->textExpression(36, {}, {}), c.ascending);
        EXPECT_EQ(p->textExpression(37, {}, {}), c.descending);
    }
    EXPECT_EQ(parserOf(u"abc")->textExpression(36, {}, {}), u"");  // no tokens
}

TEST(Parser, TheUrlSafeCondition) {
    struct Case {
        std::u16string source;
        bool safe;
    };
    // A "%" needs two characters after it, which are not checked to be hexadecimal digits: "a%2"
    // fails for want of one, while "%zz" passes. Other characters are judged by their low byte.
    const Case cases[] = {{u"", true},       {u"ab+9", true},  {u"a%2C", true}, {u"a%2", false},
                          {u"a b", false},   {u"%zz", true},   {u"%", false},   {u"\u0161", true},  // low byte 0x61
                          {u"a,b", false}};
    for (const Case& c : cases) {
        auto p = parserOf(c.source);
        EXPECT_EQ(p->condition(0, nullptr), c.safe) << std::string(c.source.begin(), c.source.end());
        EXPECT_FALSE(p->condition(1, nullptr));
    }
}

TEST(Parser, TheDumpShowsTheSourceAndTokens) {
    // The empty piece between the commas makes no token but still counts in the positions, so the
    // dump shows "b" at 3.
    auto p = parserOf(u"a,,b");
    p->SP_addDelim(u",");
    LineSink sink;
    p->dumpFields(sink);
    EXPECT_EQ(sink.line, "source=\"a,,b\",tokens=[{text=\"a\",index=0},{text=\"b\",index=3}]");
}

TEST(Parser, SwitchesRebuildTheTokens) {
    auto p = parserOf(u"aXbxc", true, false);
    p->SP_addDelim(u"x");
    EXPECT_EQ(p->tokensE.size(), 2u);
    // Goes through setSwitches because writing the fields directly would leave the two old tokens,
    // "aXb" and "c". Once case is ignored, the delimiter "x" also cuts at the "X" at position 1.
    p->setSwitches(false, false);
    EXPECT_EQ(tokensOf(p), (std::vector<std::pair<std::u16string, int32_t>>{{u"a", 0}, {u"b", 2}, {u"c", 4}}));
}

}  // namespace
}  // namespace datatest
