// The Mersenne Twister object: its generator against the reference outputs and std::mt19937, its
// reals and bounded integers, and the object seeded from its data block, its actions and the clock.
#include <gtest/gtest.h>

#include <random>

#include "ExtLogicBlocks.h"
#include "Extensions/Logic/LogicFixture.h"
#include "Logic/CRunMTRandom.h"
#include "Support/ScopedWallClock.h"

namespace logictest {
namespace mtrandom_test {

// 5489 is the standard default seed of std::mt19937. The other seeds include both ends of the
// 32-bit range, and 10000 draws pass through the 624-word state sixteen times, so its regeneration
// is checked as well as its seeding.
TEST(MersenneTwister, OneNumberSeedsGiveTheReferenceSequence) {
    MTRandomMersenne r;
    r.setSeed(5489u);
    EXPECT_EQ(r.next(32), 3499211612u);
    for (uint32_t seed : {0u, 1u, 5489u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        MTRandomMersenne mine;
        mine.setSeed(seed);
        std::mt19937 oracle(seed);
        int differ = 0;
        // Mismatches are counted, so a broken generator reports one figure per seed and not
        // thousands of failures. Both generators are drawn in every round, which keeps them in
        // step.
        for (int k = 0; k < 10000; k++) differ += mine.nextWord() != oracle() ? 1 : 0;
        EXPECT_EQ(differ, 0);
    }
}

TEST(MersenneTwister, KeySeedsGiveTheReferenceSequence) {
    MTRandomMersenne r;
    const uint32_t keys[] = {0x123, 0x234, 0x345, 0x456};
    r.setSeed(std::span<const uint32_t>(keys));
    EXPECT_EQ(r.nextWord(), 1067595299u);
    EXPECT_EQ(r.nextWord(), 955945823u);
    EXPECT_EQ(r.nextWord(), 477289528u);
    // An empty list changes nothing.
    MTRandomMersenne a, b;
    a.setSeed(77u);
    b.setSeed(77u);
    a.setSeed(std::span<const uint32_t>());
    EXPECT_EQ(a.nextWord(), b.nextWord());
}

TEST(MersenneTwister, RealsTakeTwentySixAndTwentySevenBits) {
    MTRandomMersenne r, raw;
    r.setSeed(42u);
    raw.setSeed(42u);
    // A real uses two words, the first giving the high 26 bits and the second the low 27. The
    // constants are 2^27 and 2^53, so the largest result is (2^53 - 1) / 2^53, still below 1.
    // Drawing b before a would give other values.
    for (int k = 0; k < 100; k++) {
        uint32_t a = raw.nextWord() >> 6, b = raw.nextWord() >> 5;
        double expected = (static_cast<double>(a) * 134217728.0 + b) / 9007199254740992.0;
        double got = r.nextDouble();
        ASSERT_EQ(got, expected);
        ASSERT_GE(got, 0.0);
        ASSERT_LT(got, 1.0);
    }
    r.setSeed(42u);
    raw.setSeed(42u);
    uint32_t a = raw.nextWord() >> 6, b = raw.nextWord() >> 5;
    double unit = (static_cast<double>(a) * 134217728.0 + b) / 9007199254740992.0;
    // The unit real is stretched by the width, 6 - -2 = 8, and moved by the lower bound: 0.5 would
    // give 2. The comparison allows a few units in the last place, as the scaling may round
    // differently.
    EXPECT_DOUBLE_EQ(r.nextDouble(-2.0, 6.0), unit * 8.0 - 2.0);
}

// The bound 0x40000001 rejects almost half of the draws: for v = 0x40000001 the remainder is 0,
// but its block would end at 0x80000001, beyond 31 bits. With 3, just the two highest draws are
// rejected. Without the rejection, low remainders would come up more often.
TEST(MersenneTwister, BoundedIntegersRejectTheOverflowingTail) {
    for (int32_t n : {1, 3, 0x40000001, 0x7FFFFFFF, 0, -5}) {
        SCOPED_TRACE(n);
        MTRandomMersenne r, raw;
        r.setSeed(9u);
        raw.setSeed(9u);
        for (int k = 0; k < 200; k++) {
            int32_t got = r.nextIntEx(n);
            // A bound of zero or less has no valid result and answers 0. The raw generator isn't
            // drawn here, which also keeps the modulo below from dividing by 0.
            if (n <= 0) {
                ASSERT_EQ(got, 0);
                continue;
            }
            // The reference: 31-bit draws, the remainder accepted unless its block overflows.
            int64_t v, rem;
            // The sum is taken in 64 bits because it can pass 0x7FFFFFFF, which is the very case
            // being tested.
            do {
                v = raw.nextWord() >> 1;
                rem = v % n;
            } while (v - rem + (n - 1) > 0x7FFFFFFF);
            ASSERT_EQ(got, rem);
            ASSERT_LT(got, n);
        }
    }
}

constexpr int OUT = 1, MT = 2, MT2 = 3;
constexpr int T_MT = 32;

// The active receives the results of expressions, while the two twisters get separate blocks, so
// one frame can compare two ways of seeding. The actions share one event and run in the order
// given.
std::unique_ptr<LogicFrame> mtFrame(const gvdwriter::Bytes& block, const gvdwriter::Bytes& block2,
                                    std::vector<EventRecord> actions) {
    EventProgramWriter p = programWriter();
    p.event({always()}, std::move(actions));
    FrameLayout layout;
    layout.types = {activeType(OUT, u"Out"), extensionType(MT, 0, u"Twister", block), extensionType(MT2, 0, u"Other", block2)};
    layout.extensions = {u"MTRandom"};
    layout.objects = {{1, OUT, 0, 0, 0, 0, 0}, {2, MT, 0, 0, 0, 0, 0}, {3, MT2, 0, 0, 0, 0, 0}};
    return std::make_unique<LogicFrame>(layout, p);
}

const std::array<int32_t, 10> TEN = {1, -2, 3, 4, 5, 6, 7, 8, 9, 10};

// Three bytes can't hold ten numbers, so the second object falls back to the clock. The wall clock
// must be replaced before the frame is built, since both objects are seeded by then.
TEST(MTRandomObject, TheBlockSeedsTenNumbersAndAShortOneTheClock) {
    platform::ManualWallClock wall(1'700'000'000);
    ScopedWallClock shown(&wall);
    auto f = mtFrame(gvdwriter::mtRandomBlock(TEN), {1, 2, 3}, {});
    ASSERT_NE(f->run, nullptr);
    auto* seeded = f->kind<CRunMTRandom>(MT);
    auto* clocked = f->kind<CRunMTRandom>(MT2);
    ASSERT_NE(seeded, nullptr);
    ASSERT_NE(clocked, nullptr);
    MTRandomMersenne expected;
    std::array<uint32_t, 10> keys{};
    // The negative seed keeps its bit pattern: -2 becomes 4294967294.
    for (size_t k = 0; k < 10; k++) keys[k] = static_cast<uint32_t>(TEN[k]);
    expected.setSeed(keys);
    EXPECT_EQ(seeded->rand->nextWord(), expected.nextWord());
    MTRandomMersenne fromClock;
    fromClock.setSeed(1'700'000'000u);
    EXPECT_EQ(clocked->rand->nextWord(), fromClock.nextWord());
}

TEST(MTRandomObject, ActionsSeedAndSkipAndExpressionsDraw) {
    auto act = [](int n, std::vector<int32_t> values) {
        std::vector<EventParam> params;
        for (int32_t v : values) params.push_back(expr(v));
        return ownAction(T_MT, MT, n, std::move(params));
    };
    // Every drawing action advances the one generator of the object, so the order of this list is
    // part of the test. The local generator below must repeat the same draws in the same order.
    auto f = mtFrame({}, {}, {
        act(1, {77}),                                               // one number
        setValue(OUT, 0, own(T_MT, MT, 4, {number(3), number(3)})),  // 3
        setValue(OUT, 1, own(T_MT, MT, 5, {number(3), number(3)})),  // bound 0: 3
        setValue(OUT, 2, own(T_MT, MT, 4, {number(-5), number(5)})),
        act(9, {0}), act(9, {-4}),                                  // nothing
        act(8, {}),                                                 // one real dropped
        setValue(OUT, 3, own(T_MT, MT, 0)),
        act(3, {10, 20, 30}),                                       // three numbers
        setValue(OUT, 4, own(T_MT, MT, 5, {number(0), number(1000)})),
        act(9, {2}),
        setValue(OUT, 5, own(T_MT, MT, 2, {ExpressionWriter().real(1.0), ExpressionWriter().real(3.0)})),
        setValue(OUT, 6, own(T_MT, MT, 6)),                         // no such number
    });
    ASSERT_NE(f->run, nullptr);
    MTRandomMersenne r;
    r.setSeed(77u);
    // The range 3 to 3 has one possible value, but the draw is repeated on r to keep both
    // generators in step.
    EXPECT_EQ(LogicFrame::intValue(f->object(OUT), 0), 3 + r.nextIntEx(1));
    EXPECT_EQ(LogicFrame::intValue(f->object(OUT), 1), 3);
    // Expression 4 includes its upper bound, so -5 to 5 has eleven values. Expression 5 leaves it
    // out, which is why 3 to 3 gives a bound of 0 above and no draw is repeated for it.
    EXPECT_EQ(LogicFrame::intValue(f->object(OUT), 2), -5 + r.nextIntEx(11));
    // This matches action 8. The skips by 0 and -4 have no counterpart here, since they must not
    // advance the generator.
    r.nextDouble();
    EXPECT_EQ(LogicFrame::value(f->object(OUT), 3)->getDouble(), r.nextDouble());
    const uint32_t three[] = {10, 20, 30};
    r.setSeed(std::span<const uint32_t>(three));
    EXPECT_EQ(LogicFrame::intValue(f->object(OUT), 4), r.nextIntEx(1000));
    // A skip counts reals, not words, so action 9 with 2 takes two calls here, four words in all.
    r.nextDouble();
    r.nextDouble();
    EXPECT_EQ(LogicFrame::value(f->object(OUT), 5)->getDouble(), r.nextDouble(1.0, 3.0));
    EXPECT_EQ(LogicFrame::intValue(f->object(OUT), 6), 0);
}

TEST(MTRandomObject, TwoObjectsOfTheSameSeedsGiveTheSameSequence) {
    auto f = mtFrame(gvdwriter::mtRandomBlock(TEN), gvdwriter::mtRandomBlock(TEN), {});
    ASSERT_NE(f->run, nullptr);
    auto* a = f->kind<CRunMTRandom>(MT);
    auto* b = f->kind<CRunMTRandom>(MT2);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    // The draws alternate between the objects, so a shared generator would give them different
    // values. 700 reals use 1400 words, enough to pass the 624-word state twice.
    for (int k = 0; k < 700; k++) ASSERT_EQ(a->rand->nextDouble(), b->rand->nextDouble());
}

}  // namespace mtrandom_test
}  // namespace logictest
