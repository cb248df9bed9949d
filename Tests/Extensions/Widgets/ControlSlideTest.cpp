// The slide of an edited control: the automatic target, the speed's clamp and the ease-out's
// ticks, an end during the move out, and a beginning during the move back, which keeps the place
// the control returns to.
#include <gtest/gtest.h>

#include "Widgets/ControlSlide.h"

namespace nativetest {
namespace {

// Ticks until the move stops (the stopping tick counted); x and y end where it stopped.
int slideTicks(ControlSlide& s, int32_t& x, int32_t& y, int limit = 1000) {
    int n = 0;
    while (n < limit && s.step(x, y)) n++;
    return n;
}

TEST(ControlSlide, TheTargetIsGivenOrCentredAcrossAndRisenToTheUpperQuarter) {
    struct Case {
        int32_t gotoX, gotoY, windowW, windowH, w, h, endX, endY;
    } cases[] = {
        {-1, -1, 480, 320, 200, 30, 140, 65},
        {-1, -1, 481, 323, 201, 31, 240 - 100, 80 - 15},  // integer halves and quarter
        {10, -1, 480, 320, 200, 30, 10, 65},
        {-1, 7, 480, 320, 200, 30, 140, 7},
        {-1, -1, 100, 40, 200, 30, -50, -5},  // wider than the window
    };
    for (const Case& c : cases) {
        ControlSlide s;
        s.gotoX = c.gotoX;
        s.gotoY = c.gotoY;
        s.gotoSpeed = 50;
        s.begin(300, 300, c.w, c.h, c.windowW, c.windowH);
        EXPECT_EQ(s.endX, c.endX) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(s.endY, c.endY) << c.windowW << "x" << c.windowH;
        int32_t x = 0, y = 0;
        slideTicks(s, x, y);
        EXPECT_EQ(x, c.endX);
        EXPECT_EQ(y, c.endY);
    }
}

TEST(ControlSlide, TheSpeedIsClampedAndGivesTheNumberOfTicks) {
    struct Case {
        int32_t speed, stored, ticks;
    } cases[] = {{99, 99, 2}, {150, 99, 2}, {98, 98, 3}, {0, 1, 100}, {-5, 1, 100}, {50, 50, 50}};
    for (const Case& c : cases) {
        ControlSlide s;
        s.gotoX = 100;
        s.gotoY = 0;
        s.gotoSpeed = c.speed;
        s.begin(0, 0, 10, 10, 480, 320);
        EXPECT_EQ(s.gotoSpeed, c.stored);
        int32_t x = -1, y = -1;
        EXPECT_EQ(slideTicks(s, x, y), c.ticks) << "speed " << c.speed;
        EXPECT_EQ(x, 100);
        EXPECT_FALSE(s.running);
    }
    // Speed 99: the first tick lands on the target, the second stops the move there.
    ControlSlide s;
    s.gotoX = 40;
    s.gotoY = 30;
    s.gotoSpeed = 99;
    s.begin(0, 0, 10, 10, 480, 320);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(s.step(x, y));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_TRUE(s.running);
    ASSERT_TRUE(s.step(x, y));
    EXPECT_FALSE(s.running);
    EXPECT_FALSE(s.step(x, y));
}

TEST(ControlSlide, TheMoveEasesOutAndTruncates) {
    ControlSlide s;
    s.gotoX = 0;
    s.gotoY = 100;
    s.gotoSpeed = 97;  // three steps of a sixth of a turn
    s.begin(10, 0, 10, 10, 480, 320);
    int32_t x = 0, y = 0;
    s.step(x, y);
    EXPECT_EQ(x, 5) << "10 - 10 * sin(30 degrees)";
    EXPECT_EQ(y, 49) << "100 * sin(30 degrees) truncated";
    s.step(x, y);
    EXPECT_EQ(y, 86);
    EXPECT_EQ(x, 1);
}

TEST(ControlSlide, AnEndDuringTheMoveOutGoesBackFromWhereTheControlIs) {
    ControlSlide s;
    s.gotoX = 200;
    s.gotoY = 0;
    s.gotoSpeed = 90;
    s.begin(0, 50, 10, 10, 480, 320);
    int32_t x = 0, y = 50;
    for (int i = 0; i < 3; i++) s.step(x, y);
    ASSERT_GT(x, 0);
    ASSERT_LT(x, 200);
    s.end(x, y);
    EXPECT_EQ(s.startX, x);
    slideTicks(s, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 50);
}

TEST(ControlSlide, ABeginningDuringTheMoveBackKeepsThePlaceToReturnTo) {
    ControlSlide s;
    s.gotoX = 200;
    s.gotoY = 10;
    s.gotoSpeed = 90;
    s.begin(0, 50, 10, 10, 480, 320);
    int32_t x = 0, y = 50;
    slideTicks(s, x, y);
    s.end(x, y);
    for (int i = 0; i < 4; i++) s.step(x, y);
    ASSERT_GT(x, 0);
    ASSERT_LT(x, 200);
    // Editing begins again half-way back, then ends: the control returns where it first stood,
    // not where the second beginning found it.
    s.begin(x, y, 10, 10, 480, 320);
    EXPECT_EQ(s.savedX, 0);
    EXPECT_EQ(s.savedY, 50);
    slideTicks(s, x, y);
    EXPECT_EQ(x, 200);
    s.end(x, y);
    slideTicks(s, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 50);
    // Once it has settled, a new beginning saves where it stands.
    s.begin(x, y, 10, 10, 480, 320);
    EXPECT_EQ(s.savedX, 0);
}

}  // namespace
}  // namespace nativetest
