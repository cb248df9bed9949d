/*
 * Checks CMask's collision tests against slow pixel-by-pixel versions of the same questions.
 * makeMask packs a list of booleans into 16-bit words, and solid and randomMask build on it;
 * naiveMaskTest then gives the expected answer for a pair of masks through testPoint alone. Sizes,
 * offsets and first rows are chosen around word boundaries, where shifting and masking can go
 * wrong. The remaining tests cover the size of a turned rectangle and the masks that
 * createRotatedMask makes.
 */
#include <gtest/gtest.h>

#include <random>

#include "CMask.h"

namespace mask_test {

// Packs the pixels row by row, with the leftmost pixel of a word in its top bit, 0x8000. A row
// takes (w + 15) >> 4 words, so 17 pixels need 2. One more word, left at 0, follows the last row.
CMask makeMask(int w, int h, const std::vector<bool>& pixels) {
    CMask m;
    m.width = w, m.height = h, m.lineWidth = (w + 15) >> 4;
    m.mask.assign(static_cast<size_t>(h) * m.lineWidth + 1, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (pixels[y * w + x]) m.mask[y * m.lineWidth + x / 16] |= 0x8000 >> (x & 15);
    // Has to come after the bits are set, since it decides from them whether every pixel is solid,
    // and a full mask takes the shorter way in testMask.
    m.measureFull();
    return m;
}

// Sets each pixel with a chance of density percent. The generator is passed by reference, so
// successive masks differ, while the constant seeds in the tests let a failure repeat.
CMask randomMask(std::mt19937& rng, int w, int h, int density) {
    std::vector<bool> p(w * h);
    for (size_t i = 0; i < p.size(); i++) p[i] = static_cast<int>(rng() % 100) < density;
    return makeMask(w, h, p);
}

CMask solid(int w, int h) { return makeMask(w, h, std::vector<bool>(w * h, true)); }

// Row yb1 of a lies at y1 and row yb2 of b at y2; the rows above those take no part.
bool naiveMaskTest(const CMask& a, int yb1, int x1, int y1, const CMask& b, int yb2, int x2, int y2) {
    for (int y = yb1; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            if (!a.testPoint(x, y)) continue;
            int fx = x1 + x, fy = y1 + y - yb1;
            // Takes the point from the field into b's own columns and rows. It may fall outside b,
            // where testPoint answers false, but a row above yb2 can still hold pixels and must be
            // ruled out separately.
            int bx = fx - x2, by = fy - y2 + yb2;
            if (by >= yb2 && b.testPoint(bx, by)) return true;
        }
    return false;
}

TEST(CMask, BitLayout) {
    std::vector<bool> p(17 * 2, false);
    p[1 * 17 + 16] = true;
    CMask m = makeMask(17, 2, p);
    EXPECT_EQ(m.lineWidth, 2);
    // Pixel (16, 1) opens the second word of the second row: word 1 * 2 + 1 = 3, top bit.
    EXPECT_EQ(m.mask[3], 0x8000);
    EXPECT_TRUE(m.testPoint(16, 1));
    EXPECT_FALSE(m.testPoint(17, 1));
    EXPECT_FALSE(m.testPoint(-1, 0));
}

TEST(CMask, SolidSquaresMeetAtTheirCorner) {
    CMask a = solid(16, 16), b = solid(16, 16);
    // The squares cover 0 to 15, so at (15, 15) they share exactly one pixel, and at 16 they only
    // touch edge to edge, which is no collision.
    EXPECT_TRUE(a.testMask(0, 0, 0, &b, 0, 15, 15));
    EXPECT_FALSE(a.testMask(0, 0, 0, &b, 0, 16, 0));
    EXPECT_FALSE(a.testMask(0, 0, 0, &b, 0, 0, 16));
    EXPECT_TRUE(b.testMask(0, 15, 15, &a, 0, 0, 0));
}

TEST(CMask, FirstRowLimitsTheTest) {
    // The upper mask takes part from row 12: placed at y 0, its row 12 lies at 0 and reaches y 4.
    CMask upper = solid(8, 16), lower = solid(8, 8);
    // Rows 12 to 15 lie at y 0 to 3, so a mask placed at y 3 still meets them and one at y 4 does
    // not.
    EXPECT_TRUE(upper.testMask(12, 0, 0, &lower, 0, 0, 3));
    EXPECT_FALSE(upper.testMask(12, 0, 0, &lower, 0, 0, 4));
}

TEST(CMask, MaskAgainstMaskMatchesPixelByPixel) {
    // Widths that straddle words, every shift within and across 16-bit words, first rows.
    std::mt19937 rng(7);
    // Counts the positions where the masks meet, so the test cannot pass on misses alone.
    int checked = 0;
    for (int round = 0; round < 12; round++) {
        CMask a = randomMask(rng, 5 + rng() % 45, 3 + rng() % 20, 8);
        CMask b = randomMask(rng, 5 + rng() % 45, 3 + rng() % 20, 8);
        // First rows of 0 to 2 always leave at least one row, because the masks are 3 or more
        // high.
        int yb1 = static_cast<int>(rng() % 3), yb2 = static_cast<int>(rng() % 3);
        for (int dx = -52; dx <= 52; dx += 1)
            for (int dy = -24; dy <= 24; dy += 3) {
                bool expected = naiveMaskTest(a, yb1, 10, 20, b, yb2, 10 + dx, 20 + dy);
                ASSERT_EQ(a.testMask(yb1, 10, 20, &b, yb2, 10 + dx, 20 + dy), expected)
                    << "round " << round << " dx " << dx << " dy " << dy;
                checked += expected;
            }
    }
    EXPECT_GT(checked, 100);
}

TEST(CMask, RectangleTests) {
    std::vector<bool> p(40 * 4, false);
    p[2 * 40 + 16] = true;  // first pixel of the second word
    p[1 * 40 + 5] = true;
    CMask m = makeMask(40, 4, p);
    EXPECT_TRUE(m.testRect(0, 16, 2, 1, 1));
    // The arguments are the first row, then x, y, width and height of the rectangle.
    EXPECT_TRUE(m.testRect(0, 0, 0, 16, 4)) << "pixel (5, 1) lies in it";
    EXPECT_TRUE(m.testRect(0, 0, 0, 6, 4));
    EXPECT_FALSE(m.testRect(0, 6, 0, 10, 4)) << "ends at the word boundary: pixel 16 excluded";
    // Column 16 comes in with the eleventh pixel, so the answer now depends on one bit of the next
    // word.
    EXPECT_TRUE(m.testRect(0, 6, 0, 11, 4));
    EXPECT_FALSE(m.testRect(0, -100, -100, 50, 50));
    // A first row moves the rectangle down and stretches it to the bottom.
    EXPECT_TRUE(m.testRect(2, 0, 0, 40, 1));
    // Only row 3 is left, and it is empty; from row 2 the pixel at (16, 2) was still included.
    EXPECT_FALSE(m.testRect(3, 0, 0, 40, 1));
    std::mt19937 rng(3);
    CMask r = randomMask(rng, 37, 9, 3);
    // Starts left of the mask and ends beyond its 37 columns, so rectangles that hang over either
    // side are compared too.
    for (int x = -3; x < 40; x++)
        for (int w = 1; w < 20; w += 3) {
            bool expected = false;
            for (int y = 2; y < 7; y++)
                for (int i = x; i < x + w; i++) expected |= r.testPoint(i, y);
            ASSERT_EQ(r.testRect(0, x, 2, w, 5), expected) << x << " " << w;
        }
}

// A quarter turn swaps the sides and takes the hot spot along: 32 x 16 with (16, 8) becomes 16 x
// 32 with (8, 16).
TEST(CMask, RotateRectAtRightAngles) {
    struct Case {
        double angle;
        int w, h, hx, hy;
    } cases[] = {{90, 16, 32, 8, 16}, {180, 32, 16, 16, 8}, {270, 16, 32, 8, 16}, {0, 32, 16, 16, 8}};
    for (const auto& c : cases) {
        int w = 32, h = 16, hx = 16, hy = 8;
        CMask::rotateRect(&w, &h, &hx, &hy, c.angle);
        EXPECT_EQ(w, c.w) << c.angle;
        EXPECT_EQ(h, c.h) << c.angle;
        EXPECT_EQ(hx, c.hx) << c.angle;
        EXPECT_EQ(hy, c.hy) << c.angle;
    }
    int w = 10, h = 10;
    // The hot spot pointers may be null. At 45 degrees the side is 10 * (0.707 + 0.707) = 14.14,
    // which becomes 14.
    CMask::rotateRect(&w, &h, nullptr, nullptr, 45);
    EXPECT_EQ(w, 14);
    EXPECT_EQ(h, 14);
}

TEST(CMask, FullMasksMeetAsTheirPixelsDo) {
    // Masks with every pixel set take a shorter way: against each other, against a mask that lacks
    // one pixel, and against a sparse one, at every offset and first row, by widths about a word.
    std::mt19937 rng(11);
    // A solid mask with one hole at (x, y). It must not count as full, even when the hole is the
    // last pixel, alone in its word as at column 16 of 17.
    auto lacking = [](int w, int h, int x, int y) {
        std::vector<bool> p(static_cast<size_t>(w * h), true);
        p[static_cast<size_t>(y * w + x)] = false;
        return makeMask(w, h, p);
    };
    struct Pair {
        CMask a, b;
        bool aFull, bFull;
    } pairs[] = {
        {solid(16, 16), solid(16, 16), true, true},   {solid(1, 1), solid(33, 2), true, true},
        {solid(15, 7), solid(17, 9), true, true},     {solid(31, 4), solid(32, 5), true, true},
        {solid(17, 6), lacking(17, 6, 16, 5), true, false}, {lacking(16, 4, 15, 0), solid(16, 4), false, true},
        {lacking(20, 3, 0, 1), solid(1, 1), false, true},   {solid(18, 5), randomMask(rng, 21, 6, 10), true, false},
    };
    int met = 0, apart = 0;
    for (const Pair& p : pairs) {
        ASSERT_EQ(p.a.full, p.aFull) << p.a.width << "x" << p.a.height;
        ASSERT_EQ(p.b.full, p.bFull) << p.b.width << "x" << p.b.height;
        // First rows 1 and 2 lie past the end of the one-row masks, which then have no pixels left
        // and must meet nothing.
        for (int yb1 = 0; yb1 < 3; yb1++)
            for (int yb2 = 0; yb2 < 3; yb2 += 2)
                for (int dx = -36; dx <= 36; dx++)
                    for (int dy = -12; dy <= 12; dy++) {
                        bool expected = naiveMaskTest(p.a, yb1, 10, 20, p.b, yb2, 10 + dx, 20 + dy);
                        ASSERT_EQ(p.a.testMask(yb1, 10, 20, &p.b, yb2, 10 + dx, 20 + dy), expected)
                            << p.a.width << "x" << p.a.height << " against " << p.b.width << "x" << p.b.height
                            << " first rows " << yb1 << "," << yb2 << " at " << dx << "," << dy;
                        (expected ? met : apart)++;
                    }
    }
    // Both answers have to come up often, or the comparison would say little.
    EXPECT_GT(met, 1000);
    EXPECT_GT(apart, 1000);
    // What the create functions measure: the doubled square is full, the turned one is not.
    CMask square = solid(4, 4), doubled, turned;
    ASSERT_TRUE(doubled.createRotatedMask(&square, 0, 2, 2));
    // A square turned by 45 degrees leaves the corners of its enclosing rectangle empty.
    ASSERT_TRUE(turned.createRotatedMask(&square, 45, 1, 1));
    EXPECT_TRUE(doubled.full);
    EXPECT_FALSE(turned.full);
}

TEST(CMask, TurnedAndScaledMasks) {
    std::vector<bool> p(32 * 16, false);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) p[y * 32 + x] = true;  // the left half
    CMask source = makeMask(32, 16, p);
    // The hot spot is the centre of the 32 x 16 source and should be the centre of the 16 x 32
    // result.
    source.xSpot = 16, source.ySpot = 8;
    CMask turned;
    ASSERT_TRUE(turned.createRotatedMask(&source, 90, 1, 1));
    EXPECT_EQ(turned.width, 16);
    EXPECT_EQ(turned.height, 32);
    EXPECT_EQ(turned.xSpot, 8);
    EXPECT_EQ(turned.ySpot, 16);
    // A quarter turn counter-clockwise takes the left half to the bottom. The 16.16 steps of a
    // slightly-less-than-quarter turn (65535 per pixel) move the boundary by one row.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 16; x++) ASSERT_EQ(turned.testPoint(x, y), y >= 17) << x << "," << y;

    CMask square = solid(4, 4), doubled;
    ASSERT_TRUE(doubled.createRotatedMask(&square, 0, 2, 2));
    EXPECT_EQ(doubled.width, 8);
    EXPECT_EQ(doubled.height, 8);
    EXPECT_TRUE(doubled.testRect(0, 0, 0, 1, 1));
    EXPECT_TRUE(doubled.testPoint(7, 7));
    CMask wide = solid(20, 3), big;
    ASSERT_TRUE(big.createRotatedMask(&wide, 0, 1.5, 1));  // 30 wide: one whole word and a remainder
    for (int x = 0; x < 30; x++) EXPECT_TRUE(big.testPoint(x, 1)) << x;
    // Column 30 lies in the second word but outside the width, so it must answer false.
    EXPECT_FALSE(big.testPoint(30, 1));

    CMask none;
    EXPECT_FALSE(none.createRotatedMask(&square, 45, 0, 1)) << "zero scale";
    EXPECT_FALSE(none.createRotatedMask(&square, 45, 1, 0));
    // A side of 4 * 0.1 = 0.4 pixels comes to 0, so there is no mask to make; in the next case 4 *
    // 1e12 is beyond what an int holds.
    EXPECT_FALSE(none.createRotatedMask(&square, 0, 0.1, 0.1)) << "empty";
    EXPECT_FALSE(none.createRotatedMask(&square, 0, 1e12, 1e12)) << "too large";
}

}  // namespace mask_test
