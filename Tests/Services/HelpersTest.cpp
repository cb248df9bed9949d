/*
 * Pins down the edge cases of small helpers for numbers, colours, rectangles and matrices, and the
 * copying of font descriptions. The tests share no state, and the expected values fix details such
 * as signed zero, reversed limits and touching edges.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CFile.h"
#include "CFontInfo.h"
#include "DataWriter.h"
#include "Helpers.h"

namespace {

// With reversed limits the upper one wins, so 5 in 10 to 3 gives 3. NaN as the second argument
// comes through maxDouble, and absDouble keeps the sign of -0.0.
TEST(Helpers, LimitsAndWords) {
    EXPECT_EQ(clampInt(5, 10, 3), 3);
    EXPECT_EQ(clampInt(-4, 0, 100), 0);
    EXPECT_EQ(clampInt(50, 0, 100), 50);
    EXPECT_TRUE(std::isnan(maxDouble(1.0, std::nan(""))));
    EXPECT_TRUE(std::signbit(absDouble(-0.0)));
    EXPECT_EQ(getSignedHighWord(0xFFFE0003u), -2);
    EXPECT_EQ(getHighWord(0xFFFE0003u), 65534);
    EXPECT_EQ(getSignedLowWord(0x0000FFFFu), -1);
    // The low word is cut to 16 bits, so the sign bits of -1 do not spill into the high word.
    EXPECT_EQ(static_cast<uint32_t>(makeLong(-1, 2)), 0x0002FFFFu);
    EXPECT_EQ(countUnichars(u""), 0);
    EXPECT_EQ(countUnichars(u"abc"), 3);
    // Positions in a scrolled window stay at the ends of the range rather than wrap.
    EXPECT_EQ(windowRelative(INT32_MIN + 5, 100), INT32_MIN);
    EXPECT_EQ(windowRelative(INT32_MAX - 5, -100), INT32_MAX);
    EXPECT_EQ(windowRelative(250, 100), 150);
    EXPECT_EQ(windowRelative(-20, -30), 10);
}

// swapRedBlue clears the top byte, while colorToRGBA sets it to FF. makeColorARGB keeps the low
// eight bits of each part: 0x1FF gives FF and 0x112 gives 12.
TEST(Helpers, Colours) {
    EXPECT_EQ(swapRedBlue(0xAA123456u), 0x00563412u);
    EXPECT_EQ(colorToRGBA(0x00123456u), 0xFF563412u);
    EXPECT_EQ(makePremultipliedColor(128, 255, 255, 255), 0x80808080u);
    EXPECT_EQ(makeColorARGB(0x1FF, 0x112, 0x34, 0x56), 0xFF123456u);
    EXPECT_EQ(getColorRed(0x123456), 0x12);
    EXPECT_EQ(getColorBlue(0x123456), 0x56);
    ColorF c = colorToUIColor(0xFF0000);
    EXPECT_FLOAT_EQ(c.red, 1.0f);
    EXPECT_FLOAT_EQ(c.green, 0.0f);
}

TEST(Helpers, Rectangles) {
    EXPECT_FALSE(isEqualRect(CRect{0, 0, 5, 0}, makeEmptyRect()));
    EXPECT_TRUE(isEqualRect(CRect{}, makeEmptyRect()));
    // Edges that touch at x = 10 count as overlapping; a gap of one, 11 against 10, does not.
    EXPECT_TRUE(rectsOverlap(0, 0, 10, 10, 10, 0, 20, 10));
    EXPECT_FALSE(rectsOverlap(0, 0, 10, 10, 11, 0, 20, 10));
    EXPECT_TRUE(rectsOverlap(0, 0, 10, 10, 2, 2, 3, 3));
    EXPECT_FALSE(rectsOverlap(0, 0, 10, 10, 0, 20, 10, 30));
    DataWriter w;
    w.i32(1).i32(-2).i32(3).i32(4);
    auto f = CFile::initWithBytes(w.bytes.data(), 16);
    CRect r = readRect(*f);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.bottom, 4);
}

TEST(Helpers, AnglesAndMatrix) {
    // Negative angles are moved up by a full turn: -90 becomes 270.
    EXPECT_FLOAT_EQ(radiansToDegrees(-3.1415927f / 2), 270.0f);
    EXPECT_FLOAT_EQ(degreesToRadians(180.0f), 3.1415927f);
    EXPECT_TRUE(std::signbit(radiansToDegrees(-0.0f)));
    EXPECT_NEAR(fastInverseSqrt(4.0f), 0.5f, 0.002f);

    // A sprite at (100, 50), hot spot (8, 4), scaled 2 horizontally, turned 90 degrees.
    Matrix3 m = makePointToImageMatrix(100, 50, 8, 4, 2, 1, 90);
    // A point 10 pixels above the sprite's position lies 10/2 = 5 pixels right of the hot spot.
    Vector3 v = multiplyMatrixVector(m, makeVector3(100, 40, 1));
    // The hot spot is added back: 8 + 5 = 13 across, 4 + 0 = 4 down.
    EXPECT_NEAR(v.x, 13.0f, 1e-3);
    EXPECT_NEAR(v.y, 4.0f, 1e-3);
    Matrix3 plain = makePointToImageMatrix(10, 10, 0, 0, 1, 1, 0);
    Vector3 p = multiplyMatrixVector(plain, makeVector3(13, 17, 1));
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 7.0f);
}

TEST(CFontInfo, DefaultsAndCopies) {
    CFontInfo f;
    EXPECT_EQ(f.lfHeight, 8);
    EXPECT_EQ(f.lfWeight, 400);
    EXPECT_EQ(f.lfFaceName, u"Arial");
    f.setName(u"Courier");
    f.lfItalic = 1;
    auto g = CFontInfo::fontInfoFromFontInfo(f);
    EXPECT_EQ(g->lfFaceName, u"Courier");
    EXPECT_EQ(g->lfItalic, 1);
    // Renaming the source afterwards shows that the copy holds its own name.
    f.setName(u"Other");
    EXPECT_EQ(g->lfFaceName, u"Courier");
}

}  // namespace
