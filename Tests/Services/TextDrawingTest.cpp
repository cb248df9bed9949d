// The text drawing and number formatting of the services: printf formats built from the flags, the
// measurement and alignment of wrapped text against the metrics of Liberation Sans (2048 units to
// the em: at 16 pixels a unit is 1/128 pixel, its kerning pairs applied), and the coverage the drawing leaves in a bitmap.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "CBitmap.h"
#include "CFontInfo.h"
#include "CServices.h"
#include "PlatformFont.h"
#include "StringUtilities.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

struct IntCase {
    int32_t value;
    int32_t flags;
    const char* text;
};

TEST(NumberFormat, IntegersAreCutOrFilledToTheDigitsOfTheFlags) {
    const IntCase cases[] = {
        {7, 3, "007"},          {123456, 4, "1234"},   {123456, 0, "123456"},
        {-5, 3, "0-5"},         {12345, 3, "123"},     {-12, 0, "-12"},
        {INT_MIN, 0, "-2147483648"}, {5, 0xF, "000000000000005"},
        // Only the low four bits count.
        {42, 0x212, "42"},      {0, 1, "0"},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(textToUtf8(CServices::intToString(c.value, c.flags)), c.text) << c.value << " flags " << c.flags;
}

struct DoubleCase {
    double value;
    int32_t flags;
    const char* format;
    const char* text;
};

constexpr int32_t FIXED = 0x200, DECIMALS = 0x400, ZEROS = 0x800;
constexpr int32_t digits(int n) { return (n - 1) << 4; }
constexpr int32_t decimals(int n) { return n << 12; }

TEST(NumberFormat, DoublesFollowTheFormatTheFlagsBuild) {
    const DoubleCase cases[] = {
        {2.5, 0, "%g", "2.5"},
        {1e20, 0, "%g", "1e+20"},
        {0.5, FIXED, "%.1f", "0.5"},            // between -1 and 1: as many decimals as digits
        {2.5, FIXED, "%g", "2.5"},              // otherwise no fixed decimals
        {-0.5, FIXED, "%.1f", "-0.5"},
        {-1.0, FIXED, "%g", "-1"},
        {0.123456, FIXED | digits(3), "%.3f", "0.123"},
        {1.5, FIXED | ZEROS | DECIMALS | digits(3) | decimals(3), "%04.3f", "1.500"},
        {7.0, FIXED | ZEROS | digits(4), "%04g", "0007"},
        {0.5, FIXED | ZEROS, "%02.1f", "0.5"},
        {2.7, FIXED | DECIMALS, "%.0f", "3"},
        {2.7, FIXED | DECIMALS | ZEROS | digits(3), "%03.0f", "003"},
        {12.25, FIXED | DECIMALS | decimals(1), "%.1f", "12.2"},
    };
    for (const DoubleCase& c : cases) {
        EXPECT_EQ(CServices::doubleFormat(c.value, c.flags), c.format) << c.value << " flags " << c.flags;
        EXPECT_EQ(textToUtf8(CServices::doubleToString(c.value, c.flags)), c.text) << c.value << " flags " << c.flags;
    }
}

TEST(CharacterSearch, FindsAtOrAfterTheStart) {
    EXPECT_EQ(CServices::indexOf(u"a,b,c", u',', 0), 1);
    EXPECT_EQ(CServices::indexOf(u"a,b,c", u',', 2), 3);
    EXPECT_EQ(CServices::indexOf(u"a,b,c", u',', 4), -1);
    EXPECT_EQ(CServices::indexOf(u"a,b,c", u',', -3), 1);
    EXPECT_EQ(CServices::indexOf(u"a,b,c", u',', 99), -1);
}

// Liberation Sans at 16 pixels: advances in 1/128 pixel.
constexpr float PX = 1.0f / 128.0f;
constexpr float LINE = 2355 * PX;  // ascender 1854 + descender 434 + gap 67
constexpr float HELLO = (1479 + 1139 + 455 + 455 + 1139) * PX;
constexpr float WORLD = (1933 + 1139 + 682 + 455 + 1139) * PX;
constexpr float SPACE = 569 * PX;

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        info.lfFaceName = u"Liberation Sans";
        info.lfHeight = 16;
        font = info.createFont();
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->face().postscriptName, "LiberationSans");
    }
    std::vector<std::u16string> lines(std::u16string_view text, float width) {
        TextLayout laid;
        CServices::layoutText(text, *font, width, 100000, laid);
        std::vector<std::u16string> out;
        for (const auto& l : laid.lines) {
            std::u16string s;
            for (size_t i = l.start; i < l.end; i++) s.push_back(static_cast<char16_t>(laid.chars[i]));
            out.push_back(s);
        }
        return out;
    }
    CFontInfo info;
    platform::Font* font = nullptr;
};

TEST_F(TextLayoutTest, MetricsAreThoseOfTheFaceAtThePixelSize) {
    EXPECT_FLOAT_EQ(font->lineHeight(), LINE);
    EXPECT_FLOAT_EQ(font->ascender(), 1854 * PX);
    TextLayout laid;
    CServices::layoutText(u"H", *font, 1000, 100000, laid);
    ASSERT_EQ(laid.lines.size(), 1u);
    EXPECT_FLOAT_EQ(laid.lines[0].width, 1479 * PX);
    CServices::layoutText(u"Hello World", *font, 1000, 100000, laid);
    ASSERT_EQ(laid.lines.size(), 1u);
    // Kerned: the advances and the face's own pair for "W" "o", read by FreeType from the file.
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, font->face().file.c_str(), font->face().index, &face), 0);
    FT_Vector kern{};
    ASSERT_EQ(FT_Get_Kerning(face, FT_Get_Char_Index(face, 'W'), FT_Get_Char_Index(face, 'o'), FT_KERNING_UNSCALED, &kern), 0);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    EXPECT_LT(kern.x, 0);
    EXPECT_FLOAT_EQ(laid.lines[0].width, HELLO + SPACE + WORLD + static_cast<float>(kern.x) * PX);
}

TEST_F(TextLayoutTest, LinesBreakAtSpacesAndLineEndsAndLongWordsBetweenCharacters) {
    using Lines = std::vector<std::u16string>;
    struct Case {
        std::u16string text;
        float width;
        Lines expected;
    };
    const Case cases[] = {
        {u"Hello World", 100, {u"Hello World"}},
        {u"Hello World", 60, {u"Hello", u"World"}},
        {u"Hello    World", 60, {u"Hello", u"World"}},          // the spaces at the break go
        {u"Hello World", HELLO + SPACE + WORLD, {u"Hello World"}},  // exactly the width fits
        {u"Hello", 20, {u"H", u"ell", u"o"}},                     // 1479 + 1139 units pass 20 pixels
        {u"Hello", 0, {u"H", u"e", u"l", u"l", u"o"}},
        {u"a\nb", 100, {u"a", u"b"}},
        {u"a\r\nb", 100, {u"a", u"b"}},
        {u"a\rb", 100, {u"a", u"b"}},
        {u"a\n\nb", 100, {u"a", u"", u"b"}},
        {u"a\n", 100, {u"a"}},
        {u"  a", 100, {u"  a"}},
        {u"Hi World Hello", 60, {u"Hi", u"World", u"Hello"}},
        // The spaces at a break go with the line even when they overflow it: no line of spaces
        // alone, none starting with them.
        {u"Hello    world", 40, {u"Hello", u"world"}},
        {u"Hello    Wo", 40, {u"Hello", u"Wo"}},
        {u"Hello    \nworld", 40, {u"Hello", u"world"}},
        {u"a b c", 0, {u"a", u"b", u"c"}},
        {u"                    ", 30, {u""}},
        // Spaces that start a line stay on it before a word wider than the line.
        {u"  Hello", 40, {u"  Hell", u"o"}},
        {u"a\n  Hello world", 40, {u"a", u"  Hell", u"o", u"world"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines(c.text, c.width), c.expected) << textToUtf8(c.text) << " in " << c.width;
}

struct MeasureCase {
    const char* name;
    int16_t flags;
    CRect rect;
    float width;
    int32_t bottom;
};

TEST_F(TextLayoutTest, TheAnswerIsTheBottomOfTheTextPlacedByTheFlags) {
    // One line (18.398 pixels) in 100 wide, two lines (36.797) in 60 wide.
    const MeasureCase cases[] = {
        {"top, one line", 0, {0, 0, 100, 50}, 0, 18},
        {"top, two lines", 0, {0, 0, 60, 50}, 0, 36},
        {"top at 10", 0, {0, 10, 100, 50}, 0, 28},
        {"centred: trunc(25 - 9.199) = 15", 4, {0, 0, 100, 50}, 0, 33},
        {"centred, odd height: 51 / 2 = 25", 4, {0, 0, 100, 51}, 0, 33},
        {"bottom: trunc(50 - 18.398) = 31", 8, {0, 0, 100, 50}, 0, 49},
        {"4 wins over 8", 12, {0, 0, 100, 50}, 0, 33},
        {"bottom, taller than the box: y = -16", 8, {0, 0, 60, 20}, 0, 20},
    };
    for (const MeasureCase& c : cases)
        EXPECT_EQ(CServices::drawText(nullptr, u"Hello World", c.flags, c.rect, 0, &info, 0, 0), c.bottom) << c.name;
    EXPECT_EQ(CServices::drawText(nullptr, u"", 0, {0, 0, 100, 50}, 0, &info, 0, 0), 0);
}

// Columns holding coverage in the bitmap.
struct Extent {
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
};
Extent inked(CBitmap& b) {
    Extent e;
    for (int y = 0; y < b.height; y++)
        for (int x = 0; x < b.width; x++)
            if ((b.line(y)[x] >> 24) != 0) {
                e.left = std::min(e.left, x), e.right = std::max(e.right, x);
                e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
            }
    return e;
}

TEST_F(TextLayoutTest, DrawnLinesAreAlignedByTheFlags) {
    // "H" is 11.55 pixels wide with about a pixel of bearing on each side.
    struct Case {
        int16_t flags;
        int minLeft, maxRight;
    };
    const Case cases[] = {{0, 0, 13}, {1, 44, 56}, {2, 87, 99}, {3, 44, 56}};
    for (const Case& c : cases) {
        auto b = CBitmap::initWithWidth(100, 40);
        CServices::drawText(b.get(), u"H", c.flags, {0, 0, 100, 40}, 0xFFFFFF, &info, 0, 0);
        Extent e = inked(*b);
        EXPECT_GE(e.left, c.minLeft) << "flags " << c.flags;
        EXPECT_LE(e.right, c.maxRight) << "flags " << c.flags;
        EXPECT_GE(e.right - e.left, 8) << "flags " << c.flags;
        // The cap height (1409 units, 11 pixels) stands on the baseline at 14.48.
        EXPECT_GE(e.top, 2);
        EXPECT_LE(e.bottom, 15);
    }
    // Centred and at the bottom of a box of 40: y = trunc(20 - 9.199) = 10 and trunc(40 - 18.398) = 21.
    auto centred = CBitmap::initWithWidth(100, 40), bottom = CBitmap::initWithWidth(100, 40);
    CServices::drawText(centred.get(), u"H", 4, {0, 0, 100, 40}, 0xFFFFFF, &info, 0, 0);
    CServices::drawText(bottom.get(), u"H", 8, {0, 0, 100, 40}, 0xFFFFFF, &info, 0, 0);
    auto top = CBitmap::initWithWidth(100, 40);
    CServices::drawText(top.get(), u"H", 0, {0, 0, 100, 40}, 0xFFFFFF, &info, 0, 0);
    EXPECT_EQ(inked(*centred).top - inked(*top).top, 10);
    EXPECT_EQ(inked(*bottom).top - inked(*top).top, 21);
}

TEST_F(TextLayoutTest, CoverageGoesIntoTheFourthByteOverTheTextColour) {
    info.lfHeight = 40;  // stems of several pixels
    auto b = CBitmap::initWithWidth(128, 48);
    b->fillRect(0, 0, 128, 48, 0x3366CC);
    CServices::drawText(b.get(), u"Hello", 0, {0, 0, 128, 48}, 0x3366CC, &info, 0, 0);
    int full = 0, partial = 0;
    for (int y = 0; y < b->height; y++)
        for (int x = 0; x < b->width; x++) {
            uint32_t p = b->line(y)[x];
            // Memory bytes red, green, blue: the colour's, everywhere.
            EXPECT_EQ(p & 0xFFFFFFu, 0xCC6633u) << x << "," << y;
            uint32_t a = p >> 24;
            if (a == 255) full++;
            if (a > 0 && a < 255) partial++;
        }
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 20);
}

TEST_F(TextLayoutTest, LinesThatDoNotFitTheBoxAreNotDrawn) {
    // Two lines in a box of 30: the second would end at 36.8.
    auto b = CBitmap::initWithWidth(60, 60);
    CServices::drawText(b.get(), u"Hello World", 0, {0, 0, 60, 30}, 0xFFFFFF, &info, 0, 0);
    EXPECT_LT(inked(*b).bottom, 19);
    auto both = CBitmap::initWithWidth(60, 60);
    CServices::drawText(both.get(), u"Hello World", 0, {0, 0, 60, 40}, 0xFFFFFF, &info, 0, 0);
    EXPECT_GT(inked(*both).bottom, 19);
}

TEST(SystemFonts, FontDescriptionsFindFontNamesAndElseTheSystemFont) {
    struct Case {
        const char16_t* face;
        int32_t weight;
        uint8_t italic;
        const char* postscript;
    };
    const Case cases[] = {
        // A font name in another case finds that font; its name carries its weight.
        {u"liberationsans-BOLD", 400, 0, "LiberationSans-Bold"},
        {u"Liberation Serif Italic", 400, 0, "LiberationSerif-Italic"},
        // "Arial" is a family's alias and no font's name: the system font, by weight, then slant.
        {u"Arial", 400, 0, "LiberationSans"},
        {u"Arial", 700, 0, "LiberationSans-Bold"},
        {u"Arial", 400, 1, "LiberationSans-Italic"},
        {u"Arial", 700, 1, "LiberationSans-Bold"},
        {u"No Such Face", 600, 0, "LiberationSans-Bold"},
    };
    for (const Case& c : cases) {
        CFontInfo info;
        info.lfFaceName = c.face;
        info.lfWeight = c.weight;
        info.lfItalic = c.italic;
        info.lfHeight = 20;
        platform::Font* font = info.createFont();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->face().postscriptName, c.postscript) << textToUtf8(c.face);
        EXPECT_FLOAT_EQ(font->size(), 20.0f);
    }
}

TEST(SystemFonts, AChangedDescriptionMakesItsFontAgain) {
    CFontInfo info;
    info.lfHeight = 12;
    platform::Font* plain = info.createFont();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(info.createFont(), plain);
    info.lfWeight = 700;
    platform::Font* bold = info.createFont();
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->face().postscriptName, "LiberationSans-Bold");
    info.lfHeight = -30;  // a negative height is the same size
    EXPECT_FLOAT_EQ(info.createFont()->size(), 30.0f);
}

}  // namespace
