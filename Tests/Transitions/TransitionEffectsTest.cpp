// Each effect's steps at chosen times on the recording renderer: the exact rectangles it draws.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "CTransBlocks.h"
#include "CTransWipes.h"
#include "Transitions/TransitionSupport.h"

namespace {

// One row of the table below. Stepping at {0, 500} is a different case from {500}, because an
// effect carries state between steps: BAND copies the start image into T at its first step, so
// that copy is missing from the draws of the second. A row may stop after its draws and take the
// defaults; to change the size it must also write the flag.
struct StepCase {
    const char* name;
    std::string code;
    // In the order the effect reads them. An empty list suits the effects that are made without
    // parameters here, FADE and ZOOM.
    std::vector<int32_t> params;
    std::vector<double> steps;  // times of the steps; the draws of the last are checked
    // Compared in order as well as in content, since a later draw covers an earlier one.
    std::vector<std::string> draws;
    // With 1 the fades and zooms below bring the end image in over the start image; with 2 they
    // take the start image away from over the end image.
    int32_t flag = 1;
    int32_t width = 100, height = 60;
};

// A draw reads as target, source, rectangle in the target, then rectangle in the source; S is the
// start image, E the end image, T the working texture. These whole-image copies fit the default
// 100x60 only, so the 4x4 rows spell theirs out. They must stay above the table: objects of one
// source file are initialised in the order they are defined, and the rows copy these strings.
const std::string S = "screen<-S 0,0 100x60 from 0,0 100x60", E = "screen<-E 0,0 100x60 from 0,0 100x60",
                  TS = "T<-S 0,0 100x60 from 0,0 100x60", TE = "T<-E 0,0 100x60 from 0,0 100x60",
                  T = "screen<-T 0,0 100x60 from 0,0 100x60";

// The rectangles follow from the time. Stretch2 shrinks the start image for 500 ms: at 250 its
// width is 100 * (500 - 250) / 500 = 50, at x = 50. A next step at 600 still draws that image,
// with width -20 at x = 120, and a step after the half brings the end image. The quarters of Open
// likewise have width (t - 500) / 10: 25 at 750, -10 at 400. These negative sizes are expected
// results, to be kept. Effects that build up in S or T list just the new copies of the last step.
const StepCase kCases[] = {
    {"FadeInHalfway", "FADE", {}, {500}, {S, "screen<-E 0,0 100x60 from 0,0 100x60 ink 1/64"}},
    {"FadeOutQuarter", "FADE", {}, {250}, {E, "screen<-S 0,0 100x60 from 0,0 100x60 ink 1/31"}, 2},
    {"LineColumnsWipe", "SE03", {3, 1, 0}, {500},
     {S, "screen<-E 0,0 34x30 from 0,0 34x30", "screen<-E 33,30 34x30 from 33,30 34x30",
      "screen<-E 66,0 100x30 from 66,0 100x30"}},
    {"LineRowsScroll", "SE03", {2, 0, 1}, {500},
     {S, "screen<-E 0,0 50x31 from 50,0 50x31", "screen<-E 50,30 50x60 from 0,30 50x60"}},
    {"LineWithoutBands", "SE03", {0, 1, 0}, {500}, {S}},
    {"BackHalvesAtTheStart", "SE10", {6}, {0},
     {E, "screen<-S 0,0 100x30 from 0,0 100x30", "screen<-S 0,30 100x30 from 0,30 100x30"}},
    {"BackHalvesGoneAtTheEnd", "SE10", {6}, {0, 1000},
     {E, "screen<-S 0,-30 100x30 from 0,0 100x30", "screen<-S 0,60 100x30 from 0,30 100x30"}},
    {"BackCornerTopLeft", "SE10", {1}, {500}, {E, "screen<-S 0,0 50x30 from 50,30 50x30"}},
    {"DoorOpensTheMiddleHalf", "DOOR", {0}, {500},
     {S, "screen<-E 25,0 25x60 from 25,0 25x60", "screen<-E 50,0 25x60 from 50,0 25x60"}},
    {"DoorBottomAndTop", "DOOR", {3}, {500},
     {S, "screen<-E 0,0 100x15 from 0,0 100x15", "screen<-E 0,45 100x15 from 0,45 100x15"}},
    {"ScrollSameProgressTwice", "SCRL", {0}, {500, 500}, {S, "screen<-E -50,0 100x60 from 0,0 100x60"}},
    {"ScrollFromTheBottom", "SCRL", {3}, {250}, {S, "screen<-E 0,45 100x60 from 0,0 100x60"}},
    {"PushHalfway", "SE06", {0}, {500}, {S, "screen<-E 0,0 100x30 from 0,30 100x30"}},
    {"PushAtTheEnd", "SE06", {0}, {1000},
     {S, "screen<-E 0,30 100x30 from 0,30 100x30", "screen<-E 0,0 100x30 from 0,0 100x30"}},
    {"PushOtherStyle", "SE06", {4}, {500}, {S}},
    {"SquareAtTheEnd", "SE01", {0, 50, 0}, {1000},
     {S, "screen<-E 25,15 50x30 from 25,15 50x30", "screen<-E 0,0 100x15 from 0,0 100x15",
      "screen<-E 0,0 25x60 from 0,0 25x60", "screen<-E 0,45 100x15 from 0,45 100x15",
      "screen<-E 75,0 25x60 from 75,0 25x60"}},
    {"SquareStretched", "SE01", {0, 50, 1}, {500},
     {S, "screen<-E 38,23 25x15 from 25,15 50x30", "screen<-E 0,0 100x7 from 0,0 100x7",
      "screen<-E 0,0 12x60 from 0,0 12x60", "screen<-E 0,53 100x7 from 0,53 100x7",
      "screen<-E 88,0 12x60 from 88,0 12x60"}},
    {"AdvancedScrollingThirds", "SE00", {0}, {500},
     {TS, "T<-E 0,0 16x60 from 17,0 16x60", "T<-E 84,0 16x60 from 66,0 16x60",
      "T<-E 33,0 33x30 from 33,30 33x30", T}},
    {"AdvancedScrollingOtherStyle", "SE00", {9}, {500}, {TS, TE, T}},
    {"BandTwoFromTheLeft", "BAND", {2, 0}, {0, 500},
     {"T<-E 0,0 25x60 from 0,0 25x60", "T<-E 50,0 25x60 from 50,0 25x60", T}},
    {"BandNoNewProgress", "BAND", {2, 0}, {500, 500}, {T}},
    {"BandNegativeCount", "BAND", {-3, 0}, {500}, {TS, T}},
    {"OpenCross", "SE05", {0}, {100},
     {"S<-E 30,26 40x8 from 30,26 40x8", "S<-E 43,18 14x24 from 43,18 14x24", TS, T}},
    {"OpenQuarters", "SE05", {0}, {750},
     {"S<-E 50,0 25x30 from 50,0 25x30", "S<-E 50,30 50x15 from 50,30 50x15", "S<-E 25,30 25x30 from 25,30 25x30",
      "S<-E 0,15 50x15 from 0,15 50x15", TS, T}},
    {"OpenQuartersBelowTheCentreSpanBack", "SE05", {0}, {400},
     {"S<-E 50,0 -10x30 from 50,0 -10x30", "S<-E 50,30 50x-6 from 50,30 50x-6",
      "S<-E 60,30 -10x30 from 60,30 -10x30", "S<-E 0,36 50x-6 from 0,36 50x-6", TS, T}},
    {"ZigZag2FirstBand", "SE04", {1, 2}, {500},
     {"S<-E 0,0 50x30 from 0,0 50x30", "S<-E 50,30 50x30 from 50,30 50x30", TS, T}},
    {"ZigZag2WithoutBands", "SE04", {1, 0}, {500}, {TS, T}},
    {"CellGrowsFromCentres", "SE12", {2, 2}, {500},
     {S, "screen<-E 12,7 25x15 from 12,7 25x15", "screen<-E 12,37 25x15 from 12,37 25x15",
      "screen<-E 62,7 25x15 from 62,7 25x15", "screen<-E 62,37 25x15 from 62,37 25x15"}},
    {"CellWithoutRows", "SE12", {2, 0}, {500}, {S}},
    {"StretchFromTheTopLeft", "SE07", {0}, {500}, {S, "screen<-E 0,0 50x30 from 0,0 100x60"}},
    {"StretchQuartersFromTheCorners", "SE07", {4}, {100},
     {S, "screen<-E 0,0 5x5 from 0,0 50x30", "screen<-E 95,0 5x5 from 50,0 50x30", "screen<-E 0,57 5x3 from 0,30 50x30",
      "screen<-E 95,57 5x3 from 50,30 50x30"}},
    {"StretchOtherStyle", "SE07", {10}, {500}, {S}},
    {"Stretch2ShrinksTowardTheRight", "SE09", {7}, {250}, {"screen<-S 50,0 50x60 from 0,0 100x60"}},
    {"Stretch2RightEdgeStays", "SE09", {7}, {250, 500, 750}, {"screen<-E 50,0 50x60 from 0,0 100x60"}},
    {"Stretch2NegativeStepPastHalfTime", "SE09", {7}, {250, 600}, {"screen<-S 120,0 -20x60 from 0,0 100x60"}},
    {"Stretch2OtherStyle", "SE09", {11}, {250}, {}},
    {"TurnWholeImage", "SE08", {1, 1, 0}, {500},
     {TS, "T<-E 0,15 50x30 from 0,0 100x60", T}},
    {"TurnBottomRightPart", "SE08", {1, 0, 0}, {500},
     {TS, "T<-E 0,15 50x30 from 50,30 50x30", T}},
    {"Turn2SpiralsOut", "SE02", {1, 0}, {500}, {TE, "T<-S -50,0 100x60 from 0,0 100x60", T}},
    {"ZoomGrows", "ZOOM", {}, {500}, {S, "screen<-E 25,15 50x30 from 0,0 100x60"}},
    {"ZoomShrinksOut", "ZOOM", {}, {500}, {E, "screen<-S 25,15 50x30 from 0,0 100x60"}, 2},
    {"Zoom2IntoTheOldImage", "SE11", {1}, {500}, {"screen<-S 0,0 100x60 from 25,15 50x30"}},
    {"Zoom2OutOfTheNewImage", "SE11", {0}, {250}, {"screen<-E 0,0 100x60 from 38,23 25x15"}},
    {"TrameColumnsFirstHalf", "SE13", {0}, {500},
     {"S<-E 0,0 1x1 from 0,0 1x1", "S<-E 0,1 1x1 from 0,1 1x1", "S<-E 2,0 1x1 from 2,0 1x1",
      "S<-E 2,1 1x1 from 2,1 1x1", "S<-E 1,3 1x1 from 1,3 1x1", "S<-E 3,3 1x1 from 3,3 1x1",
      "T<-S 0,0 4x4 from 0,0 4x4", "screen<-T 0,0 4x4 from 0,0 4x4"},
     1, 4, 4},
    {"TrameColumnsSecondHalf", "SE13", {0}, {500, 1000},
     {"S<-E 0,2 1x1 from 0,2 1x1", "S<-E 0,3 1x1 from 0,3 1x1", "S<-E 2,2 1x1 from 2,2 1x1",
      "S<-E 2,3 1x1 from 2,3 1x1", "S<-E 1,1 1x1 from 1,1 1x1", "S<-E 1,2 1x1 from 1,2 1x1",
      "S<-E 3,1 1x1 from 3,1 1x1", "S<-E 3,2 1x1 from 3,2 1x1", "T<-S 0,0 4x4 from 0,0 4x4",
      "screen<-T 0,0 4x4 from 0,0 4x4"},
     1, 4, 4},
    {"TrameOtherStyle", "SE13", {3}, {500}, {"T<-S 0,0 4x4 from 0,0 4x4", "screen<-T 0,0 4x4 from 0,0 4x4"}, 1, 4, 4},
};

// Keeps nothing of its own: the rig is built inside the test, so no case sees another's images,
// clock or effect state.
class EffectSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(EffectSteps, DrawTheRectanglesOfTheStep) {
    const StepCase& c = GetParam();
    TransitionRig rig(c.width, c.height);
    // An assertion rather than an expectation, because the steps below would go through a null
    // transition.
    ASSERT_NE(rig.make(c.code, c.params), nullptr);
    std::vector<RecordedDraw> last;
    // Each step overwrites the draws of the one before, yet none may be skipped:
    // TrameColumnsSecondHalf lists only the pixels that its step at 500 left over.
    for (double t : c.steps) last = rig.stepAt(t, c.flag);
    EXPECT_EQ(rig.texts(last), c.draws);
    rig.trans->end();
}

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Transitions, EffectSteps, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Style 8 stands for a choice among styles 0 to 7. The choice replaces the 8 in m_style, so later
// steps find a plain style there; choosing again at each step would make the image jump between
// styles.
TEST(EffectSteps, AdvancedScrollingStyle8PicksOneStyleAtTheFirstStepAndKeepsIt) {
    TransitionRig rig;
    // The cast is unchecked and holds because the code SE00 makes this class; another code here
    // would make reading m_style undefined.
    auto* trans = static_cast<CTransAdvancedScrolling*>(rig.make("SE00", {8}));
    ASSERT_NE(trans, nullptr);
    rig.stepAt(0);
    int32_t picked = trans->m_style;
    EXPECT_GE(picked, 0);
    EXPECT_LE(picked, 7);
    for (double t : {250.0, 500.0, 750.0, 1000.0}) {
        rig.stepAt(t);
        EXPECT_EQ(trans->m_style, picked);
    }
}

// The block side is the mean of 40 percent of the width and of the height: (12 + 8) / 2 = 10. That
// gives 3 x 2 = 6 blocks over 6000 ms, so steps 1000 ms apart lay them one by one. The second row
// runs from right to left, which is why {20, 10} follows {20, 0}.
TEST(EffectSteps, ZigZagLaysItsBlocksAlongTheRows) {
    TransitionRig rig(30, 20);
    ASSERT_NE(rig.make("ZIGZ", {40, 0, 0}, 6000), nullptr);
    std::vector<std::pair<int, int>> laid;
    for (int k = 0; k <= 6; k++)
        for (const RecordedDraw& d : rig.stepAt(1000.0 * k))
            if (d.target == rig.startFramebuffer) {
                EXPECT_EQ(d.w, 10);
                EXPECT_EQ(d.h, 10);
                laid.emplace_back(d.x, d.y);
            }
    EXPECT_EQ(laid, (std::vector<std::pair<int, int>>{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}}));
}

// Only the first turn is checked: the four blocks that cover the middle 20 x 20 pixels of the
// image, from (10, 10) to (30, 30).
TEST(EffectSteps, ZigZagSpiralsOutFromTheCentre) {
    TransitionRig rig(40, 40);
    // Blocks of 10; the walker starts at (10, 10) going right, then down, left and up.
    ASSERT_NE(rig.make("ZIGZ", {25, 4, 0}), nullptr);
    std::vector<std::pair<int, int>> laid;
    for (int k = 0; k <= 4; k++)
        for (const RecordedDraw& d : rig.stepAt(40.0 * k))
            if (d.target == rig.startFramebuffer) laid.emplace_back(d.x, d.y);
    EXPECT_EQ(laid, (std::vector<std::pair<int, int>>{{10, 10}, {20, 10}, {20, 20}, {10, 20}}));
}

// Ten percent of 100 x 100 gives blocks of 10 pixels, 100 in all, so half the time must have shown
// 50. Counting the copies beside the set of their places finds repeats: a block shown twice would
// raise the first count and not the second.
TEST(EffectSteps, MosaicShowsEachBlockOnce) {
    TransitionRig rig(100, 100);
    ASSERT_NE(rig.make("MOSA", {10}), nullptr);
    std::set<std::pair<int, int>> blocks;
    int copies = 0;
    auto collect = [&](double t) {
        for (const RecordedDraw& d : rig.stepAt(t))
            if (d.target == rig.startFramebuffer) {
                EXPECT_EQ(d.w, 10);
                EXPECT_EQ(d.x % 10, 0);
                EXPECT_EQ(d.y % 10, 0);
                blocks.insert({d.x, d.y});
                copies++;
            }
    };
    collect(0);
    // Steps of 50 ms call for 5 new blocks each, so the totals also depend on progress adding up
    // correctly over many small steps.
    for (double t = 50; t <= 500; t += 50) collect(t);
    EXPECT_EQ(copies, 50);
    EXPECT_EQ(blocks.size(), 50u);
    for (double t = 550; t <= 1000; t += 50) collect(t);
    EXPECT_EQ(copies, 100);
    EXPECT_EQ(blocks.size(), 100u);
}

// The blocks of a mosaic in the order the rule picks them: the picked block when free, otherwise
// the first free one from the first block of the picked one's byte to the end, then from the start.
std::vector<std::pair<int64_t, int64_t>> mosaicRule(CRun& run, int64_t W, int64_t H, int64_t S) {
    // Rounded up, so that a part block at the right or bottom edge counts too: 97 pixels in blocks
    // of 2 make 49 columns.
    const int64_t columns = (W + S - 1) / S, rows = (H + S - 1) / S, n = columns * rows;
    std::vector<bool> taken(static_cast<size_t>(n));
    std::vector<std::pair<int64_t, int64_t>> order;
    for (int64_t i = 0; i < n; i++) {
        // Two numbers are drawn for each block, column first, even when the picked block turns out
        // to be taken. Swapping them or drawing fewer would shift every later pick.
        int64_t x = run.random(static_cast<uint32_t>(columns)), y = run.random(static_cast<uint32_t>(rows));
        int64_t from = (x + y * columns) / 8 * 8, k = x + y * columns;
        // With 10 columns, a pick of (3, 1) is block 13; if it is taken the search starts at block
        // 8, not at 14, and wraps past the last block to 0. It ends because fewer than n blocks
        // are taken when a round begins.
        for (int64_t step = 0; taken[static_cast<size_t>(k)]; step++) k = (from + step) % n;
        taken[static_cast<size_t>(k)] = true;
        order.emplace_back(k % columns * S, k / columns * S);
    }
    return order;
}

// Compares the effect with the slow, plain search above, over several sizes and seeds. The block
// size is again the mean of the two percentages, at least 1: 5 percent of 200 x 120 gives (10 + 6)
// / 2 = 8, and 4 percent of 97 x 61 gives (3 + 2) / 2 = 2.
TEST(EffectSteps, MosaicPicksTheBlocksOfItsRule) {
    struct Case {
        int32_t width, height, percent, blockSize;
    } cases[] = {{64, 48, 0, 1}, {200, 120, 5, 8}, {333, 77, 0, 1}, {320, 240, 0, 1}, {97, 61, 4, 2}};
    for (const Case& c : cases) {
        for (uint16_t seed : {0, 1, 4321, 65535}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " seed " << seed);
            TransitionRig rig(c.width, c.height);
            ASSERT_NE(rig.make("MOSA", {c.percent}), nullptr);
            // Set after the effect is made and before its first step, so that its picks start from
            // this seed.
            rig.app->run->rh3Graine = seed;
            std::vector<std::pair<int64_t, int64_t>> shown;
            for (int k = 0; k <= 60; k++)  // 60 steps a second up to the end: every block is shown
                for (const RecordedDraw& d : rig.stepAt(1000.0 * k / 60))
                    if (d.target == rig.startFramebuffer) {
                        ASSERT_EQ(d.w, c.blockSize);
                        shown.emplace_back(d.x, d.y);
                    }
            // Put back because the steps have moved the generator on; the rule must draw the same
            // numbers from the start.
            rig.app->run->rh3Graine = seed;
            std::vector<std::pair<int64_t, int64_t>> expected = mosaicRule(*rig.app->run, c.width, c.height, c.blockSize);
            // Checked before the order, so a missing or repeated block shows up as a wrong count.
            ASSERT_EQ(shown.size(), expected.size());
            EXPECT_TRUE(shown == expected);
        }
    }
}

// 150 percent of 100 x 60 gives blocks of (150 + 90) / 2 = 120 pixels, larger than the image.
// There is nothing to reveal piece by piece, so the end image is drawn straight to the screen,
// already at 100 ms.
TEST(EffectSteps, MosaicOfBlocksAsLargeAsTheImageShowsTheEndImage) {
    TransitionRig rig;
    ASSERT_NE(rig.make("MOSA", {150}), nullptr);
    EXPECT_EQ(rig.texts(rig.stepAt(100)), std::vector<std::string>{E});
}

}  // namespace
