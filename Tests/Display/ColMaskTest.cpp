/*
 * Checks the collision mask's two bit planes, obstacle and platform, against simple pixel-by-pixel
 * models. The tests draw with fills, rectangles and mask merges, then read the result either as
 * raw bits or through the point, rectangle and mask tests. Drawing works in frame coordinates,
 * while those tests add the scroll offset first, and several cases set an offset just to keep the
 * two apart. The random cases use fixed seeds.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "CColMask.h"
#include "CMask.h"
#include "Support/LogCapture.h"

namespace {

// Makes a mask in which about density percent of the pixels are set. Rows are whole 16-bit words
// with the leftmost pixel in the highest bit, so a width of 17 needs (17 + 15) >> 4 = 2 words.
// Bits past the width stay 0.
CMask randomMask(std::mt19937& rng, int w, int h, int density) {
    CMask m;
    m.width = w, m.height = h, m.lineWidth = (w + 15) >> 4;
    m.mask.assign(static_cast<size_t>(h) * m.lineWidth + 1, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (static_cast<int>(rng() % 100) < density) m.mask[y * m.lineWidth + x / 16] |= 0x8000 >> (x & 15);
    return m;
}

// Reads one pixel straight from a plane, without the scroll offset; outside the area it is false.
// With a left edge of -64, frame x 10 is pixel 74: word 4, bit 0x8000 >> 10.
bool rawBit(const CColMask& c, const std::vector<uint16_t>& plane, int fx, int fy) {
    int px = fx - c.mX1, py = fy - c.mY1;
    if (px < 0 || py < 0 || px >= c.width || py >= c.height) return false;
    return plane[py * c.lineWidth + px / 16] & (0x8000 >> (px & 15));
}

TEST(CColMask, FillRectangleWritesBothPlanesWithItsFarCornerIncluded) {
    // The last argument picks the planes to create: 1 obstacle, 2 platform, 3 both, 0 none.
    auto m = CColMask::create(-64, -16, 256, 176, 3);
    ASSERT_TRUE(m);
    // Starts with both planes set, so that the rectangle's clearing of a plane can be seen.
    m->fill(-1);
    m->setOrigin(16, 0);  // fills take frame coordinates whatever the scroll offset
    // The value has one bit per plane, 1 for obstacle and 2 for platform. Value 1 therefore sets
    // the obstacle plane and clears the platform plane inside the rectangle.
    m->fillRectangle(10, 20, 29, 24, 1);
    for (int x = 9; x <= 30; x++) {
        bool inside = x >= 10 && x <= 29;
        EXPECT_EQ(rawBit(*m, m->obstacle, x, 22), true) << x;
        EXPECT_EQ(rawBit(*m, m->platform, x, 22), !inside) << x;
    }
    EXPECT_TRUE(rawBit(*m, m->platform, 15, 19));
    EXPECT_FALSE(rawBit(*m, m->platform, 15, 24));
    EXPECT_TRUE(rawBit(*m, m->platform, 15, 25));
    // The level drawing's platform band: bottom - 1 as the far corner marks exactly the rows asked.
    m->fill(0);
    int top = 40, bottom = 44;
    // The far corner is min(46, 44) - 1 = 43, so rows 40 to 43 are filled, four in all.
    m->fillRectangle(0, top, 9, std::min(top + 6, bottom) - 1, 2);
    int rows = 0;
    for (int y = 30; y < 60; y++) rows += rawBit(*m, m->platform, 5, y);
    EXPECT_EQ(rows, 4);
    m->fillRectangle(-32767, -32767, 32767, 32767, 3);  // cut to the area
    EXPECT_TRUE(rawBit(*m, m->obstacle, 255, 175));
}

TEST(CColMask, PointTestsAddTheScrollOffset) {
    auto m = CColMask::create(0, 0, 64, 32, 1);
    // A single pixel at x 16, the first bit of a row's second word, where an error in the word
    // index would show.
    m->fillRectangle(16, 3, 16, 3, 1);
    EXPECT_TRUE(m->testPoint(16, 3, 0));
    EXPECT_TRUE(m->testPoint(16, 3, 1)) << "no platform plane: the obstacle plane answers";
    EXPECT_FALSE(m->testPoint(16, 3, 2));
    m->setOrigin(16, 0);
    // With an offset of 16, point 0 reads pixel 16, which is set, and point 16 reads pixel 32,
    // which is not.
    EXPECT_TRUE(m->testPoint(0, 3, 0));
    EXPECT_FALSE(m->testPoint(16, 3, 0));
    m->setOrigin(0, 0);
    m->fill(-1);
    // The area's right and bottom edges are exclusive: 63, 31 is the last pixel. A rectangle that
    // starts inside and runs past the edge is cut, not rejected.
    EXPECT_FALSE(m->testPoint(64, 0, 0));
    EXPECT_FALSE(m->testPoint(0, 32, 0));
    EXPECT_TRUE(m->testPoint(63, 31, 0));
    EXPECT_TRUE(m->testRect(60, 28, 100, 100, 0));
    EXPECT_FALSE(m->testRect(64, 0, 10, 10, 0));
}

TEST(CColMask, MergesAtEveryAlignmentMatchTheMaskPixels) {
    std::mt19937 rng(11);
    for (int round = 0; round < 6; round++) {
        CMask mask = randomMask(rng, 3 + rng() % 40, 2 + rng() % 10, 40);
        // 7 and 16 share no factor, so these 20 positions cover all 16 bit alignments. They also
        // run from masks cut by the left edge to masks wholly right of the area.
        for (int x = -50; x < 90; x += 7) {
            auto m = CColMask::create(-20, -5, 70, 30, 3);
            m->setOrigin(5, 5);  // merges add no offset
            // The cast comes before the subtraction, because the generator's unsigned result would
            // wrap around below zero.
            int y = static_cast<int>(rng() % 40) - 10;
            // Planes 3 with value 1 writes to both but sets only the obstacle plane; the platform
            // plane must stay clear.
            m->orMask(&mask, x, y, 3, 1);
            for (int fy = -5; fy < 30; fy++)
                for (int fx = -20; fx < 70; fx++) {
                    bool expected = mask.testPoint(fx - x, fy - y);
                    ASSERT_EQ(rawBit(*m, m->obstacle, fx, fy), expected) << x << "," << y << " at " << fx << "," << fy;
                    ASSERT_FALSE(rawBit(*m, m->platform, fx, fy));
                }
            m->fill(-1);
            m->orMask(&mask, x, y, 1, 0);  // value 0 clears under the mask's pixels
            for (int fy = -5; fy < 30; fy++)
                for (int fx = -20; fx < 70; fx++)
                    ASSERT_EQ(rawBit(*m, m->obstacle, fx, fy), !mask.testPoint(fx - x, fy - y));
        }
    }
}

// Column 0 of the mask is solid from row 3, so merged at 10, 10 it marks the platform from y 13
// for six rows, to 18. Column 7 is empty and marks nothing at x 17.
TEST(CColMask, PlatformMergeTakesTheWalkableTop) {
    CMask mask;
    mask.width = 20, mask.height = 20, mask.lineWidth = 2;
    mask.mask.assign(41, 0);
    for (int y = 3; y < 20; y++)
        for (int x = 0; x < 20; x++)
            if (x != 7) mask.mask[y * 2 + x / 16] |= 0x8000 >> (x & 15);
    auto m = CColMask::create(0, 0, 100, 100, 3);
    m->orPlatformMask(&mask, 10, 10);
    for (int y = 0; y < 40; y++) {
        EXPECT_EQ(rawBit(*m, m->platform, 10, y), y >= 13 && y < 19) << y;
        EXPECT_FALSE(rawBit(*m, m->platform, 17, y)) << "empty column";
    }
    // Cut by the top of the area: the scan starts at the first remaining row.
    auto cut = CColMask::create(0, 15, 100, 100, 2);
    // The area starts at y 15, so the column's top moves there and the six rows are 15 to 20.
    cut->orPlatformMask(&mask, 10, 10);
    EXPECT_TRUE(rawBit(*cut, cut->platform, 10, 15));
    EXPECT_TRUE(rawBit(*cut, cut->platform, 10, 20));
    EXPECT_FALSE(rawBit(*cut, cut->platform, 10, 21));
}

TEST(CColMask, MaskAgainstPlaneMatchesPixelByPixel) {
    std::mt19937 rng(5);
    auto m = CColMask::create(-30, -10, 90, 50, 1);
    // Combining three random words leaves about one bit in eight set, sparse enough for both hits
    // and misses.
    for (auto& w : m->obstacle) w = static_cast<uint16_t>(rng() & rng() & rng());
    for (int round = 0; round < 8; round++) {
        CMask mask = randomMask(rng, 3 + rng() % 40, 12 + rng() % 10, 15);
        // At most 10, while masks have at least 12 rows, so two or more rows are left to test.
        int yBase = static_cast<int>(rng() % 11);
        m->setOrigin(static_cast<int>(rng() % 20) - 10, static_cast<int>(rng() % 6) - 3);
        for (int x = -75; x < 100; x += 3)
            for (int y = -30; y < 60; y += 5) {
                // The model puts mask row yBase at y: with yBase 4 and y 10, row 4 lies at 10 and
                // row 5 at 11. Rows above yBase do not count.
                bool expected = false;
                for (int r = yBase; r < mask.height && !expected; r++)
                    for (int c = 0; c < mask.width && !expected; c++)
                        expected = mask.testPoint(c, r) &&
                                   rawBit(*m, m->obstacle, x + c + m->mDxScroll, y + (r - yBase) + m->mDyScroll);
                ASSERT_EQ(m->testMask(&mask, yBase, x, y, 0), expected) << x << "," << y << " base " << yBase;
                // There is no platform plane here, so the obstacle plane answers for it.
                ASSERT_EQ(m->testMask(&mask, yBase, x, y, 1), expected);
            }
    }
}

TEST(CColMask, EmptyAndReversedAreasBlockNothingAndHugeOnesAreRefused) {
    // Zero width, reversed x twice, and reversed y. Each must give a usable mask of no pixels, not
    // null.
    for (auto [x1, y1, x2, y2] : {std::array{0, 0, 0, 10}, {10, 0, 0, 10}, {-64, -16, -136, 300}, {0, 40, 10, 5}}) {
        auto empty = CColMask::create(x1, y1, x2, y2, 3);
        ASSERT_TRUE(empty) << x1 << "," << y1 << " " << x2 << "," << y2;
        EXPECT_EQ(empty->width * empty->height, 0);
        empty->fillRectangle(-100, -100, 100, 100, 3);
        EXPECT_FALSE(empty->testPoint(x2, y2, 0));
        EXPECT_FALSE(empty->testRect(-100, -100, 200, 200, 1));
    }
    {
        LogCapture log;
        // The width from -64 to 0x7FFFFFFF does not fit in a 32-bit int. Both refusals return null
        // and log one line each.
        EXPECT_EQ(CColMask::create(-64, -16, 0x7FFFFFFF, 316, 3), nullptr);
        EXPECT_EQ(CColMask::create(0, 0, 20000, 20000, 1), nullptr);  // 400 million pixels
        EXPECT_EQ(log.lines.size(), 2u);
        EXPECT_TRUE(log.contains("refused"));
    }
    EXPECT_TRUE(CColMask::create(0, 0, 16384, 16384, 1));  // the largest square
    // A mask without planes is valid: fills have nothing to write and the tests find nothing.
    auto none = CColMask::create(0, 0, 10, 10, 0);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->testPoint(1, 1, 0));
    none->fillRectangle(0, 0, 9, 9, 3);
    EXPECT_FALSE(none->testRect(0, 0, 10, 10, 1));
}

}  // namespace
