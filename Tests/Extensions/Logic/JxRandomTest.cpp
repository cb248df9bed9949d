// The random events object: chances, weighted groups (one event a run when the weights make the
// total), a named group run inside another, and its numbers and characters.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "Extensions/Logic/LogicFixture.h"
#include "Logic/CRunjxrandom.h"
#include "Support/ScopedWallClock.h"

namespace logictest {
namespace jxrandom_test {

// Plays small event programs on a frame holding one active and one random object, then repeats the
// same draws with srand and rand and compares the outcomes. The events leave their results in the
// active's alterable values and strings, and the tests read them back from there. Most programs
// reseed at the start of each run, so a run's draws depend on its seed alone and a plain loop over
// consecutive seeds can predict the totals. A replay must therefore make its draws in the same
// order as the events do. The last test calls the object's static draw functions directly, with no
// frame.
constexpr int OUT = 1, JX = 2;
// Extension number 0 in the frame's list becomes object type 32 + 0, so this constant has to
// follow the position of u"jxrandom" in layout.extensions.
constexpr int T_JX = 32;

std::unique_ptr<LogicFrame> jxFrame(const EventProgramWriter& p) {
    FrameLayout layout;
    layout.types = {activeType(OUT, u"Out"), extensionType(JX, 0, u"Random")};
    layout.extensions = {u"jxrandom"};
    layout.objects = {{1, OUT, 0, 0, 0, 0, 0}, {2, JX, 0, 0, 0, 0, 0}};
    return std::make_unique<LogicFrame>(layout, p);
}
// Each run seeds the generator with the last seed plus one (action 1).
EventRecord reseed() {
    // Expression 2 reads the last seed back, so the seed climbs by one each run: 501, 502, 503 and
    // so on from a wall clock of 500.
    ExpressionWriter e = own(T_JX, JX, 2);
    e.add().integer(1);
    return ownAction(T_JX, JX, 1, {expr(e)});
}

class JxRandom : public ::testing::Test {
protected:
    // The clock fixes the seed the object starts from, which is why the replays begin at 501. It
    // is declared before the scope that holds its address, so it is built first and destroyed
    // last.
    platform::ManualWallClock wall{500};
    ScopedWallClock shown{&wall};
};

TEST_F(JxRandom, ChancesOfNoneAndAllAndAGroupOfThreeWeights) {
    EventProgramWriter p = programWriter();
    p.event({always()}, {reseed(), ownAction(T_JX, JX, 2, {expr(100)})});
    const int weights[] = {10, 20, 70};
    // Weight k counts into alterable value k, and the three weights add up to the total of 100
    // given to the group, so one of them is picked in each run.
    for (int k = 0; k < 3; k++) p.event({ownCondition(T_JX, JX, 1, {expr(weights[k])})}, {addValue(OUT, k, 1)});
    p.event({everyTick(ownCondition(T_JX, JX, 0, {expr(0)}))}, {addValue(OUT, 3, 1)});
    p.event({everyTick(ownCondition(T_JX, JX, 0, {expr(100)}))}, {addValue(OUT, 4, 1)});
    auto f = jxFrame(p);
    ASSERT_NE(f->run, nullptr);
    // Building the frame already plays the first run, so 999 ticks make 1000 runs, matching the
    // 1000 seeds replayed below.
    for (int t = 1; t < 1000; t++) f->tick();
    // The same seeds replayed: one draw for the group, then one per chance.
    int expected[3] = {0, 0, 0};
    for (int s = 501; s <= 1500; s++) {
        srand(static_cast<unsigned>(s));
        int r = rand() % 100;
        // The weights stack into slices: 0 to 9 is the first event, 10 to 29 the second, 30 to 99
        // the third. A draw of 29 counts for the second, 30 for the third.
        expected[r < 10 ? 0 : r < 30 ? 1 : 2]++;
    }
    CObject* out = f->object(OUT);
    EXPECT_EQ(LogicFrame::intValue(out, 0), expected[0]);
    EXPECT_EQ(LogicFrame::intValue(out, 1), expected[1]);
    EXPECT_EQ(LogicFrame::intValue(out, 2), expected[2]);
    EXPECT_EQ(expected[0] + expected[1] + expected[2], 1000);
    EXPECT_GT(expected[0], 50);  // each slice was drawn: the replay is not a degenerate one
    EXPECT_GT(expected[1], 120);
    EXPECT_EQ(LogicFrame::intValue(out, 3), 0);
    EXPECT_EQ(LogicFrame::intValue(out, 4), 1000);
}

TEST_F(JxRandom, AGroupOfTotalZeroIsOfAHundredAndWeightsShortOfItMayRunNone) {
    EventProgramWriter p = programWriter();
    p.event({always()}, {reseed(), ownAction(T_JX, JX, 2, {expr(0)})});
    // This is the group's only event, so a draw of 50 or more runs nothing.
    p.event({ownCondition(T_JX, JX, 1, {expr(50)})}, {addValue(OUT, 0, 1)});
    auto f = jxFrame(p);
    ASSERT_NE(f->run, nullptr);
    for (int t = 1; t < 200; t++) f->tick();
    auto* jx = f->kind<CRunjxrandom>(JX);
    ASSERT_NE(jx, nullptr);
    EXPECT_EQ(jx->globalPercentMax, 100);
    int expected = 0;
    for (int s = 501; s <= 700; s++) {
        srand(static_cast<unsigned>(s));
        expected += rand() % 100 < 50 ? 1 : 0;
    }
    EXPECT_EQ(LogicFrame::intValue(f->object(OUT), 0), expected);
    // Fewer than 200 hits in 200 runs proves that some runs picked no event.
    EXPECT_LT(expected, 200);
}

TEST_F(JxRandom, ANamedGroupRunInsideAnotherLeavesTheOuterIntact) {
    EventProgramWriter p = programWriter();
    p.event({always()}, {reseed(), ownAction(T_JX, JX, 3, {text(u"outer"), expr(100)})});
    // The outer group's first half runs the inner group before adding its own count.
    p.event({ownCondition(T_JX, JX, 2, {text(u"outer"), expr(50)})},
            {ownAction(T_JX, JX, 3, {text(u"inner"), expr(10)}), addValue(OUT, 0, 1)});
    // The two outer halves cover the whole total, so their counts must add up to the 300 runs.
    // That would fail if the inner group disturbed the outer draw or its running weight.
    p.event({ownCondition(T_JX, JX, 2, {text(u"outer"), expr(50)})}, {addValue(OUT, 1, 1)});
    // A weight of 10 out of a total of 10 is certain, so this count equals the number of times the
    // inner group was started.
    p.event({ownCondition(T_JX, JX, 2, {text(u"inner"), expr(10)})}, {addValue(OUT, 2, 1)});
    p.event({ownCondition(T_JX, JX, 2, {text(u"Inner"), expr(10)})}, {addValue(OUT, 3, 1)});  // names keep case
    auto f = jxFrame(p);
    ASSERT_NE(f->run, nullptr);
    for (int t = 1; t < 300; t++) f->tick();
    CObject* out = f->object(OUT);
    int first = LogicFrame::intValue(out, 0), second = LogicFrame::intValue(out, 1);
    EXPECT_EQ(first + second, 300);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_EQ(LogicFrame::intValue(out, 2), first);
    EXPECT_EQ(LogicFrame::intValue(out, 3), 0);
    auto* jx = f->kind<CRunjxrandom>(JX);
    ASSERT_NE(jx, nullptr);
    // No group name may stay current once the groups have finished, even after nesting.
    EXPECT_FALSE(jx->currentGroupName.has_value());
}

TEST_F(JxRandom, NumbersLettersAndCharacters) {
    EventProgramWriter p = programWriter();
    auto read = [](int n, const std::vector<ExpressionWriter>& args = {}) { return own(T_JX, JX, n, args); };
    // One run is enough here: the values are read straight after the frame is built, without a
    // tick. The reads whose span or bound is zero or negative must use up no draw, or the three
    // characters at the end would not match the replay.
    p.event({always()}, {ownAction(T_JX, JX, 1, {expr(99)}),
                         setValue(OUT, 0, read(1, {number(5), number(5)})),
                         setString(OUT, 0, read(6, {number(65)})),
                         setString(OUT, 1, read(6, {number(0)})),
                         setString(OUT, 2, read(6, {number(0x180)})),  // the low byte: a euro sign
                         setValue(OUT, 1, read(7, {ExpressionWriter().string(u"")})),
                         setValue(OUT, 2, read(7, {ExpressionWriter().string(u"Ab")})),
                         setString(OUT, 3, read(8, {ExpressionWriter().string(u"straße")})),
                         setString(OUT, 4, read(9, {ExpressionWriter().string(u"ÀBC")})),
                         setValue(OUT, 3, read(2)),
                         setValue(OUT, 4, read(0, {number(0)})),
                         setValue(OUT, 5, read(0, {number(-3)})),
                         setString(OUT, 5, read(3)),
                         setString(OUT, 6, read(4)),
                         setString(OUT, 7, read(5))});
    auto f = jxFrame(p);
    ASSERT_NE(f->run, nullptr);
    CObject* out = f->object(OUT);
    EXPECT_EQ(LogicFrame::intValue(out, 0), 5);
    EXPECT_EQ(LogicFrame::string(out, 0), u"A");
    EXPECT_EQ(LogicFrame::string(out, 1), u" ");
    EXPECT_EQ(LogicFrame::string(out, 2), u"\u20AC");
    EXPECT_EQ(LogicFrame::intValue(out, 1), 0);
    EXPECT_EQ(LogicFrame::intValue(out, 2), 'A');
    EXPECT_EQ(LogicFrame::string(out, 3), u"STRASSE");
    EXPECT_EQ(LogicFrame::string(out, 4), u"àbc");
    EXPECT_EQ(LogicFrame::intValue(out, 3), 99);
    EXPECT_EQ(LogicFrame::intValue(out, 4), 0);
    EXPECT_EQ(LogicFrame::intValue(out, 5), 0);
    // The three characters from the seeded generator, drawn in that order.
    srand(99);
    // The remainder is 0 to 24, giving 'a' to 'y'.
    char16_t letter = static_cast<char16_t>(97 + rand() % 25);
    int k = rand() % 36;
    // 0 to 9 become '0' to '9', and 10 to 35 become 'a' to 'z': 10 + 87 is 97, 35 + 87 is 122.
    char16_t digit = static_cast<char16_t>(k < 10 ? k + 48 : k + 87);
    int code = rand() % 254 + 1;
    EXPECT_EQ(LogicFrame::string(out, 5), std::u16string(1, letter));
    EXPECT_EQ(LogicFrame::string(out, 6), std::u16string(1, digit));
    ASSERT_EQ(LogicFrame::string(out, 7).size(), 1u);
    // Codes from 0x80 up may map to another character, as 0x80 does to the euro sign, so only the
    // length is checked for them.
    if (code < 0x80) { EXPECT_EQ(LogicFrame::string(out, 7)[0], code); }
}

TEST(JxRandomDraw, LettersStopAtYAndBoundsOfNoneDrawZero) {
    srand(5);
    bool sawY = false;
    for (int k = 0; k < 5000; k++) {
        // The upper bound is excluded: the span is 122 - 97 = 25, so 121 is the highest result.
        // With 25 letters, 5000 draws give about 200 of each, enough to expect a 'y'.
        int32_t c = CRunjxrandom::randommm(97, 122);
        ASSERT_GE(c, 'a');
        ASSERT_LE(c, 'y');
        sawY = sawY || c == 'y';
    }
    EXPECT_TRUE(sawY);
    EXPECT_EQ(CRunjxrandom::_random(0), 0);
    EXPECT_EQ(CRunjxrandom::_random(-7), 0);
    EXPECT_EQ(CRunjxrandom::randommm(9, 2), 9);  // a reversed span draws nothing to add
}

}  // namespace jxrandom_test
}  // namespace logictest
