// Text as the desktop lays it out: strings drawn by a text surface against the same string written
// another way that must draw the same (bidi, format characters, composed and decomposed accents,
// line separators, soft hyphens), characters only a fallback face has, the face a font names,
// emoji at the text size, Arabic joining, tabs, and the caret and the click of an edit box on the
// drawn glyphs of Hebrew and emoji.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "CBitmap.h"
#include "CFontInfo.h"
#include "CServices.h"
#include "CTextSurface.h"
#include "PlatformFont.h"
#include "StringUtilities.h"
#include "Widgets/TextEditLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr int W = 200, H = 60;

CFontInfo fontAt16(const char16_t* face) {
    CFontInfo info;
    info.lfFaceName = face;
    info.lfHeight = 16;
    return info;
}

// The pixels of the text drawn by a text surface in the face, wrapped to the width.
std::vector<uint32_t> drawn(std::u16string_view text, const char16_t* face, int16_t flags = 0, int32_t width = W) {
    CFontInfo info = fontAt16(face);
    auto surface = CTextSurface::initWidthWidth(W, H);
    surface->rect.right = width;
    surface->setText(text, flags, 0xFFFFFF, &info);
    return surface->textBitmap->data;
}

size_t inkedPixels(const std::vector<uint32_t>& pixels) {
    size_t n = 0;
    for (uint32_t p : pixels) n += (p >> 24) != 0 ? 1 : 0;
    return n;
}

// The inked rectangle of the pixels, cut out: text in one face against another lies on another
// baseline (each face's own ascender), otherwise the same.
std::vector<uint32_t> inkCut(const std::vector<uint32_t>& pixels) {
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (size_t i = 0; i < pixels.size(); i++)
        if ((pixels[i] >> 24) != 0) {
            const int x = static_cast<int>(i % W), y = static_cast<int>(i / W);
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    std::vector<uint32_t> out;
    for (int y = top; y <= bottom; y++)
        for (int x = left; x <= right; x++) out.push_back(pixels[static_cast<size_t>(y) * W + static_cast<size_t>(x)]);
    out.push_back(static_cast<uint32_t>(right - left));
    return out;
}

// The columns holding ink.
std::pair<int, int> inkedColumns(const std::vector<uint32_t>& pixels) {
    int left = INT_MAX, right = -1;
    for (size_t i = 0; i < pixels.size(); i++)
        if ((pixels[i] >> 24) != 0) {
            const int x = static_cast<int>(i % W);
            left = std::min(left, x), right = std::max(right, x);
        }
    return {left, right};
}

TEST(TextShaping, StringsWrittenTwoWaysDrawTheSame) {
    struct Case {
        const char* what;
        std::u16string text, same;
        int16_t flags = 0;
    };
    const Case cases[] = {
        {"Hebrew against its letters reversed under a left-to-right override", u"\u05e9\u05dc\u05d5\u05dd",
         u"\u202d\u05dd\u05d5\u05dc\u05e9\u202c"},
        {"Hebrew, right-aligned", u"\u05e9\u05dc\u05d5\u05dd", u"\u202d\u05dd\u05d5\u05dc\u05e9\u202c", CServices::DT_RIGHT},
        {"a word joiner", u"A\u2060B", u"AB"},
        {"a zero-width no-break space", u"A\uFEFFB", u"AB"},
        {"a variation selector", u"A\uFE0F", u"A"},
        {"zero-width space, joiners and direction marks", u"A\u200B\u200C\u200D\u200E\u200FB", u"AB"},
        {"a soft hyphen mid-line", u"A\u00ADB", u"AB"},
        {"a combining accent", u"e\u0301", u"\u00e9"},
        {"a combining accent on a capital", u"Caf\u0065\u0301 A\u030A", u"Caf\u00e9 \u00c5"},
        {"a line separator", u"ab\u2028cd", u"ab\ncd"},
        {"a paragraph separator", u"ab\u2029cd", u"ab\ncd"},
        {"a next line", u"ab\u0085cd", u"ab\ncd"},
        {"CR LF", u"ab\r\ncd", u"ab\ncd"},
        {"a centred line separator", u"ab\u2028cd", u"ab\ncd", CServices::DT_CENTER},
        {"another control character", u"A\u0001B", u"AB"},
        // A paragraph without letters runs as the one before it, the first as the first letter after.
        {"digits after a Hebrew paragraph", u"\u05e9\u05dc\n12!", u"\u05e9\u05dc\n\u202d!12\u202c"},
        {"digits before a Hebrew paragraph", u"12!\n\u05e9\u05dc", u"\u202d!12\u202c\n\u05e9\u05dc"},
        {"digits after a Latin paragraph", u"\u05e9\u05dc\nab\n12!", u"\u05e9\u05dc\nab\n\u202d12!\u202c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> a = drawn(c.text, u"Liberation Sans", c.flags), b = drawn(c.same, u"Liberation Sans", c.flags);
        EXPECT_GT(inkedPixels(a), 20u);
        EXPECT_TRUE(a == b) << "the two spellings draw differently";
    }
}

TEST(TextShaping, ASoftHyphenShowsOnlyWhereTheLineBreaksAtIt) {
    // 50 pixels hold "aaaa" and a hyphen, not "aaaabbbb"; "cc" and "dd" fit on one line.
    const std::vector<uint32_t> broken = drawn(u"aaaa\u00ADbbbb cc\u00ADdd", u"Liberation Sans", 0, 50);
    EXPECT_TRUE(broken == drawn(u"aaaa-\nbbbb\nccdd", u"Liberation Sans", 0, 50) ||
                broken == drawn(u"aaaa\u2010\nbbbb\nccdd", u"Liberation Sans", 0, 50));
    // A word broken between its characters takes none.
    EXPECT_TRUE(drawn(u"aaaaaaaaaa", u"Liberation Sans", 0, 50) == drawn(u"aaaaa\naaaaa", u"Liberation Sans", 0, 50));
}

TEST(TextShaping, CharactersTheFaceLacksAreDrawnFromAFaceThatHasThem) {
    struct Case {
        const char* what;
        std::u16string text;
        const char16_t* fallback;
    };
    const Case cases[] = {
        {"Japanese in Arial", u"\u65e5\u672c\u8a9e", u"Droid Sans Fallback"},
        {"a star and a tick", u"\u2605\u2713", u"DejaVu Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFontInfo info = fontAt16(c.fallback);
        if (info.createFont() == nullptr || info.createFont()->face().family != textToUtf8(c.fallback))
            GTEST_SKIP() << textToUtf8(c.fallback) << " is not installed";
        const std::vector<uint32_t> inArial = drawn(c.text, u"Arial");
        EXPECT_GT(inkedPixels(inArial), 20u);
        EXPECT_TRUE(inkCut(inArial) == inkCut(drawn(c.text, c.fallback))) << "not the fallback face's glyphs";
    }
}

TEST(TextShaping, TextIsLaidOutInTheFaceTheFontNames) {
    // The face's own advances, read by FreeType from its file: a condensed, oblique or bold face
    // named by its full name is the one laid out, not the regular face of its family.
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const char16_t* name : {u"Liberation Sans", u"Liberation Serif Bold", u"Liberation Sans Narrow Italic",
                                 u"DejaVu Sans Condensed Oblique", u"DejaVu Serif Condensed Bold Italic"}) {
        SCOPED_TRACE(textToUtf8(name));
        CFontInfo info = fontAt16(name);
        platform::Font* font = info.createFont();
        ASSERT_NE(font, nullptr);
        if (font->face().fullNames.empty() || font->face().fullNames[0] != textToUtf8(name)) {
            ADD_FAILURE() << "not installed: " << font->face().file;
            continue;
        }
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(lib, font->face().file.c_str(), font->face().index, &face), 0);
        double advances = 0;
        for (char c : std::string("Hinm")) {
            ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_NO_SCALE), 0);
            advances += static_cast<double>(face->glyph->advance.x) * 16.0 / face->units_per_EM;
        }
        FT_Done_Face(face);
        TextLayout laid;
        CServices::layoutText(u"Hinm", *font, 1000, 1000, laid);
        ASSERT_EQ(laid.lines.size(), 1u);
        EXPECT_NEAR(laid.lines[0].width, advances, 0.01);
    }
    FT_Done_FreeType(lib);
}

TEST(TextShaping, AnEmojiIsDrawnAtTheTextsSize) {
    // From a face of outlines: a colour bitmap face would draw its strike (over a hundred pixels).
    const std::vector<uint32_t> smile = drawn(u"\U0001F600", u"Liberation Sans");
    int top = INT_MAX, bottom = -1;
    for (size_t i = 0; i < smile.size(); i++)
        if ((smile[i] >> 24) != 0) top = std::min(top, static_cast<int>(i / W)), bottom = std::max(bottom, static_cast<int>(i / W));
    ASSERT_GE(bottom, 0);
    EXPECT_LE(bottom - top, 19);
    const auto columns = inkedColumns(smile);
    EXPECT_LE(columns.second - columns.first, 20);
}

TEST(TextShaping, ArabicLettersJoin) {
    // Two behs joined draw otherwise than the same two kept apart by a zero-width non-joiner.
    const std::vector<uint32_t> joined = drawn(u"\u0628\u0628\u0628", u"Liberation Sans");
    const std::vector<uint32_t> apart = drawn(u"\u0628\u200C\u0628\u200C\u0628", u"Liberation Sans");
    EXPECT_GT(inkedPixels(joined), 20u);
    EXPECT_FALSE(joined == apart);
    // And narrower: the joined forms have no end strokes.
    const auto j = inkedColumns(joined), a = inkedColumns(apart);
    EXPECT_LT(j.second - j.first, a.second - a.first);
}

class TextCaretTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = info.createFont();
        ASSERT_NE(font, nullptr);
    }
    CFontInfo info = fontAt16(u"Liberation Sans");
    platform::Font* font = nullptr;
};

TEST_F(TextCaretTest, ATabTakesTheRoomOfItsStop) {
    // Stops every eight spaces: 8 * 569 units of 1/128 pixel = 35.56 pixels.
    TextEditLayout layout;
    ASSERT_TRUE(layout.layOut(font, u"A\tB", {0, 0, 400, 40}, 0));
    EXPECT_EQ(layout.caret(2).x, 36);
    EXPECT_EQ(layout.positionAt(36, 5), 2u);
    EXPECT_NEAR(TextEditLayout::lineWidth(*font, u"\t"), 8 * 569 / 128.0, 0.01);
    const auto tabbed = inkedColumns(drawn(u"Name\tScore", u"Liberation Sans"));
    const auto plain = inkedColumns(drawn(u"NameScore", u"Liberation Sans"));
    EXPECT_GE(tabbed.second - plain.second, 4) << "the tab takes room";
}

TEST_F(TextCaretTest, TheCaretStandsWhereTheCharacterIsDrawn) {
    // Hebrew runs right to left: its first letter is drawn at the right, the caret before it too.
    TextEditLayout layout;
    const std::u16string shalom = u"\u05e9\u05dc\u05d5\u05dd";
    ASSERT_TRUE(layout.layOut(font, shalom, {0, 0, 200, 40}, 0));
    const auto ink = inkedColumns(drawn(shalom, u"Liberation Sans"));
    EXPECT_NEAR(layout.caret(0).x, ink.second + 1, 2);
    EXPECT_NEAR(layout.caret(4).x, ink.first, 2);
    for (size_t at = 0; at < 4; at++) EXPECT_GT(layout.caret(at).x, layout.caret(at + 1).x) << at;
    for (size_t at = 0; at <= 4; at++) EXPECT_EQ(layout.positionAt(layout.caret(at).x, 5), at) << at;

    // An emoji is one code point of two units; the caret after it stands past its glyph.
    const std::u16string smile = u"a\U0001F600b";
    ASSERT_TRUE(layout.layOut(font, smile, {0, 0, 200, 40}, 0));
    ASSERT_EQ(layout.length(), 3u);
    EXPECT_EQ(layout.unitsBefore(2), 3u);
    EXPECT_GT(layout.caret(2).x - layout.caret(1).x, 8);
    for (size_t at = 0; at <= 3; at++) EXPECT_EQ(layout.positionAt(layout.caret(at).x, 5), at) << at;

    // A decomposed accent is one place for the caret with its letter.
    ASSERT_TRUE(layout.layOut(font, u"e\u0301x", {0, 0, 200, 40}, 0));
    EXPECT_EQ(layout.positionAt(layout.caret(2).x, 5), 2u);
}

TEST_F(TextCaretTest, TheCaretInTheSpacesAtABreakStaysAfterTheWord) {
    // "Hello" fills 40 pixels: the four spaces after it go with its line, "world" starts the next.
    struct Case {
        std::u16string text;
        size_t lastOnFirstLine, nextLine;
    };
    const Case cases[] = {{u"Hello    world", 8, 9}, {u"Hello    \nworld", 9, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(textToUtf8(c.text));
        TextEditLayout layout;
        ASSERT_TRUE(layout.layOut(font, c.text, {0, 0, 40, 100}, 0));
        EXPECT_EQ(layout.lineCount(), 2u);
        const int32_t afterWord = layout.caret(5).x;
        EXPECT_GT(afterWord, 30);
        for (size_t at = 6; at <= c.lastOnFirstLine; at++) {
            EXPECT_EQ(layout.caret(at).line, 0u) << at;
            EXPECT_GE(layout.caret(at).x, afterWord) << at;
        }
        EXPECT_EQ(layout.caret(c.nextLine).line, 1u);
        EXPECT_EQ(layout.caret(c.nextLine).x, 0);
        // A click past the word stays on its line.
        const size_t clicked = layout.positionAt(39, 5);
        EXPECT_GE(clicked, 5u);
        EXPECT_LE(clicked, c.lastOnFirstLine);
        EXPECT_EQ(layout.positionAt(1, 25), c.nextLine);
    }
}

TEST_F(TextCaretTest, LineSeparatorsMakeLinesOfTheLineHeight) {
    for (const std::u16string text : {u"ab\u2028cd", u"ab\u2029cd", u"ab\u0085cd", u"ab\ncd\u2028"}) {
        SCOPED_TRACE(textToUtf8(text));
        TextLayout laid;
        CServices::layoutText(text, *font, 1000, 100000, laid);
        ASSERT_EQ(laid.lines.size(), 2u);
        EXPECT_EQ(laid.lines[0].start, 0u);
        EXPECT_EQ(laid.lines[0].end, 2u);
        EXPECT_EQ(laid.lines[1].start, 3u);
        EXPECT_EQ(laid.lines[1].end, 5u);
        EXPECT_FLOAT_EQ(laid.height(), 2 * font->lineHeight());
    }
    // After a final line end of any kind the caret stands on an empty line.
    for (const std::u16string text : {u"ab\n", u"ab\u2029", u"ab\u2028", u"ab\u0085"}) {
        SCOPED_TRACE(textToUtf8(text));
        TextEditLayout layout;
        ASSERT_TRUE(layout.layOut(font, text, {0, 0, 200, 60}, 0));
        EXPECT_EQ(layout.lineCount(), 2u);
        EXPECT_EQ(layout.caret(3).line, 1u);
        EXPECT_EQ(layout.caret(3).x, 0);
    }
}

}  // namespace
