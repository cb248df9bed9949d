// The direction and distance object: its number of directions from the block and from action 0,
// its direction and distance expressions in 32, 8 and 360 directions, its two conditions, and the
// list of objects ranked by distance across game loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "ExtMotionBlocks.h"
#include "Extensions/Motion/DirectionFixture.h"
#include "Motion/CRunAdvDir.h"

namespace directiontest {
namespace {

const std::u16string NAME = u"AdvDir";
using A = CRunAdvDir;

// The number is stored as text in the block. Leading spaces and a sign are accepted, reading stops
// at the first character that isn't a digit, and a result below 1 is raised to 1, so later
// divisions by the count can't meet 0. Thirty-two nines fill the field without a terminator, so
// reading must stop at the field's end, and the value is held at INT32_MAX. The ten-byte block
// does contain "32", yet it gives 1 because a short block isn't read in part.
TEST(AdvDir, NumberOfDirectionsFromTheBlock) {
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        int32_t expected;
    } const cases[] = {
        {"32", gvdwriter::advDirBlock(32), 32},
        {"spaces and a sign", gvdwriter::advDirBlock("  +360"), 360},
        {"digits then letters", gvdwriter::advDirBlock("12ab"), 12},
        {"digits then a space", gvdwriter::advDirBlock("8 9"), 8},
        {"a tab or a line break before the digits: 0, stored as 1", gvdwriter::advDirBlock("\t32"), 1},
        {"a line break after spaces", gvdwriter::advDirBlock("  \n32"), 1},
        {"letters: 0, stored as 1", gvdwriter::advDirBlock("abc"), 1},
        {"0, stored as 1", gvdwriter::advDirBlock(0), 1},
        {"-5, stored as 1", gvdwriter::advDirBlock(-5), 1},
        {"beyond 32 bits, without a NUL", gvdwriter::advDirBlock(std::string(32, '9')), INT32_MAX},
        {"empty field", gvdwriter::advDirBlock(""), 1},
        {"a block shorter than 40 bytes", std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, '3', '2'}, 1},
        {"no block", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block is read while the frame is set up, so each case needs a frame of its own.
        MotionFrame f(NAME, c.block, {});
        ASSERT_NE(f.run, nullptr);
        ASSERT_NE(f.kind<A>(), nullptr);
        EXPECT_EQ(f.kind<A>()->NumDir, c.expected);
    }
}

TEST(AdvDir, SetNumDirBelowOneStoresOne) {
    for (int32_t n : {0, -5, 8}) {
        SCOPED_TRACE(n);
        EventProgramWriter w = programWriter();
        w.event({condition(-1, -1)}, {action(-1, 0, -1, {value(ownExpression(A::EXP_NUM_DIR, {})),
                                                         value(ownExpression(A::EXP_ROTATE, {5, 3, 1})),
                                                         value(ownExpression(A::EXP_X_MOV, {3, 10}))})});
        w.event({always()}, {ownAction(A::ACT_SET_NUM_DIR, {number(n)})});
        MotionFrame f(NAME, gvdwriter::advDirBlock(32), {}, w);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        // The floor applies to the action as it does to the block: 0 and -5 are stored as 1, while
        // 8 is kept.
        EXPECT_EQ(f.integer(0), n < 1 ? 1 : n);
        if (n < 1) {
            // Every whole direction is 0, and nothing divides by 0.
            EXPECT_EQ(f.integer(1), 0);
            EXPECT_EQ(f.integer(2), 10);  // 3 x 360 whole degrees: cos 0
        }
    }
}

// One expression with whole-number arguments, evaluated in an object of numDir directions. The
// tolerance is 0 unless given, which demands the exact value.
struct ExpCase {
    const char* what;
    int32_t numDir;
    int expression;
    std::vector<int32_t> args;
    double expected;
    double tolerance = 0;
};

// Directions run counter-clockwise from the right, while y grows downward: the vector (0, -10)
// points up, at 90 degrees, which is 90 x 32 / 360 = 8. LongDir adds half a direction: (10, 1)
// lies at about 354.29 degrees, or 31.4924, and gives 31.9924. The far points differ by 2^32 - 1
// in x, too much for a 32-bit subtraction; the float distance is only near that, hence the
// tolerance of 512, and LongDist stops at INT32_MAX.
TEST(AdvDir, ExpressionsInThirtyTwoEightAndThreeHundredSixtyDirections) {
    // The distance is a float, so the expected root is narrowed in the same way. The double value
    // would fail the exact comparison.
    const float root2 = static_cast<float>(std::sqrt(2.0));
    // Rotate takes the shorter way round: 30 toward 2 by 3 gives 33, which wraps to 1, and a step
    // of 4 lands on the target. A negative step turns away and stops at the opposite: 23 away from
    // 8 by 2 would reach 25, past 24. DirDiff of 1 and 31 is -30, shortened by a whole turn to 2;
    // at exactly half a turn the plain difference is kept, so its sign follows the order of the
    // arguments. DirBase of 5 in 8 directions is 40 / 32, cut to 1, and the extremes give 2^62 /
    // 32 = 2^57, which needs a 64-bit product.
    const ExpCase cases[] = {
        {"Direction up", 32, A::EXP_DIRECTION, {0, 0, 0, -10}, 8.0},
        {"Direction left", 32, A::EXP_DIRECTION, {0, 0, -10, 0}, 16.0},
        {"Direction down right", 32, A::EXP_DIRECTION, {0, 0, 10, 10}, 28.0},
        {"Direction right", 32, A::EXP_DIRECTION, {0, 0, 10, 0}, 0.0},
        {"Direction of one point", 32, A::EXP_DIRECTION, {5, 5, 5, 5}, 0.0},
        {"LongDir just below the right", 32, A::EXP_LONG_DIR, {0, 0, 10, 1}, 31.9924, 1e-3},
        {"LongDir just above the right", 32, A::EXP_LONG_DIR, {0, 0, 10, -1}, 1.0076, 1e-3},
        {"LongDir up", 32, A::EXP_LONG_DIR, {0, 0, 0, -10}, 8.5},
        {"Distance", 32, A::EXP_DISTANCE, {0, 0, 3, 4}, 5.0},
        {"Distance as a float", 32, A::EXP_DISTANCE, {0, 0, 1, 1}, root2},
        {"Distance of far points", 32, A::EXP_DISTANCE, {INT32_MIN, 0, INT32_MAX, 0}, 4294967295.0, 512},
        {"LongDist", 32, A::EXP_LONG_DIST, {0, 0, 1, 1}, 1},
        {"LongDist of far points", 32, A::EXP_LONG_DIST, {INT32_MIN, 0, INT32_MAX, 0}, INT32_MAX},
        {"Rotate 30 toward 2 by 3", 32, A::EXP_ROTATE, {30, 2, 3}, 1},
        {"Rotate snaps", 32, A::EXP_ROTATE, {30, 2, 4}, 2},
        {"Rotate counter-clockwise", 32, A::EXP_ROTATE, {2, 6, 1}, 3},
        {"Rotate away", 32, A::EXP_ROTATE, {4, 8, -1}, 3},
        {"Rotate away snaps to the opposite", 32, A::EXP_ROTATE, {23, 8, -2}, 24},
        {"Rotate target brought into range", 32, A::EXP_ROTATE, {0, 66, 1}, 1},
        {"Rotate current not brought into range", 32, A::EXP_ROTATE, {40, 2, 1}, 9},
        {"Rotate of the extremes", 32, A::EXP_ROTATE, {INT32_MAX, INT32_MIN, INT32_MIN}, 16},
        {"DirDiff 1 31", 32, A::EXP_DIR_DIFF, {1, 31}, 2},
        {"DirDiff 31 1", 32, A::EXP_DIR_DIFF, {31, 1}, -2},
        {"DirDiff half turn: d first", 32, A::EXP_DIR_DIFF, {0, 16}, -16},
        {"DirDiff half turn: then d - N", 32, A::EXP_DIR_DIFF, {16, 0}, 16},
        {"DirDiff of the extremes", 32, A::EXP_DIR_DIFF, {INT32_MAX, INT32_MIN}, INT32_MAX},
        {"DirDiffAbs 1 31", 32, A::EXP_DIR_DIFF_ABS, {1, 31}, 2},
        {"DirDiffAbs 31 1", 32, A::EXP_DIR_DIFF_ABS, {31, 1}, 2},
        {"XMov 0 degrees", 32, A::EXP_X_MOV, {0, 10}, 10},
        {"XMov 90 degrees", 32, A::EXP_X_MOV, {8, 10}, 0},
        {"XMov 180 degrees", 32, A::EXP_X_MOV, {16, 10}, -10},
        {"XMov 270 degrees", 32, A::EXP_X_MOV, {24, 10}, 0},
        {"XMov 45 degrees", 32, A::EXP_X_MOV, {4, 10}, 7},
        {"YMov 0 degrees", 32, A::EXP_Y_MOV, {0, 10}, 0.0},
        {"YMov 90 degrees: up is negative", 32, A::EXP_Y_MOV, {8, 10}, -10.0, 1e-5},
        {"YMov 180 degrees", 32, A::EXP_Y_MOV, {16, 10}, 0.0},
        {"YMov 270 degrees", 32, A::EXP_Y_MOV, {24, 10}, 10.0, 1e-5},
        {"DirBase", 32, A::EXP_DIR_BASE, {8, 360}, 90.0},
        {"DirBase in whole directions", 32, A::EXP_DIR_BASE, {5, 8}, 1.0},
        {"DirBase of the extremes", 32, A::EXP_DIR_BASE, {INT32_MIN, INT32_MIN}, 144115188075855872.0},
        {"NumDir", 32, A::EXP_NUM_DIR, {}, 32},
        {"a number the kind lacks", 32, 13, {1}, 0},
        {"Direction up, 8", 8, A::EXP_DIRECTION, {0, 0, 0, -10}, 2.0},
        {"Direction down right, 8", 8, A::EXP_DIRECTION, {0, 0, 10, 10}, 7.0},
        {"LongDir down right, 8", 8, A::EXP_LONG_DIR, {0, 0, 10, 10}, 7.5},
        {"Rotate across 0, 8", 8, A::EXP_ROTATE, {7, 1, 1}, 0},
        {"DirDiff, 8", 8, A::EXP_DIR_DIFF, {1, 7}, 2},
        {"DirDiffAbs, 8", 8, A::EXP_DIR_DIFF_ABS, {1, 7}, 2},
        {"XMov 90 degrees, 8", 8, A::EXP_X_MOV, {2, 10}, 0},
        {"XMov 180 degrees, 8", 8, A::EXP_X_MOV, {4, 10}, -10},
        {"YMov 90 degrees, 8", 8, A::EXP_Y_MOV, {2, 10}, -10.0, 1e-5},
        {"YMov 270 degrees, 8", 8, A::EXP_Y_MOV, {6, 10}, 10.0, 1e-5},
        {"DirBase, 8", 8, A::EXP_DIR_BASE, {2, 32}, 8.0},
        {"Direction up, 360", 360, A::EXP_DIRECTION, {0, 0, 0, -10}, 90.0},
        {"Direction left, 360", 360, A::EXP_DIRECTION, {0, 0, -10, 0}, 180.0},
        {"Direction down right, 360", 360, A::EXP_DIRECTION, {0, 0, 10, 10}, 315.0},
        {"Rotate across 0, 360", 360, A::EXP_ROTATE, {350, 10, 15}, 5},
        {"Rotate away, 360", 360, A::EXP_ROTATE, {10, 20, -5}, 5},
        {"DirDiff, 360", 360, A::EXP_DIR_DIFF, {350, 10}, -20},
        {"XMov 0 degrees, 360", 360, A::EXP_X_MOV, {0, 10}, 10},
        {"XMov 90 degrees, 360", 360, A::EXP_X_MOV, {90, 10}, 0},
        {"XMov 180 degrees, 360", 360, A::EXP_X_MOV, {180, 10}, -10},
        {"XMov 270 degrees, 360", 360, A::EXP_X_MOV, {270, 10}, 0},
        {"YMov 0 degrees, 360", 360, A::EXP_Y_MOV, {0, 10}, 0.0},
        {"YMov 90 degrees, 360", 360, A::EXP_Y_MOV, {90, 10}, -10.0, 1e-5},
        {"YMov 180 degrees, 360", 360, A::EXP_Y_MOV, {180, 10}, 0.0},
        {"YMov 270 degrees, 360", 360, A::EXP_Y_MOV, {270, 10}, 10.0, 1e-5},
        {"DirBase, 360", 360, A::EXP_DIR_BASE, {90, 32}, 8.0},
    };
    // The count of directions belongs to the object, so the cases are grouped by it and each group
    // is run in one frame.
    for (int32_t numDir : {32, 8, 360}) {
        EventProgramWriter w = programWriter();
        std::vector<EventParam> params;
        std::vector<const ExpCase*> used;
        for (const ExpCase& c : cases)
            if (c.numDir == numDir) {
                // The two lists grow together, so parameter i of the action belongs to used[i].
                // Adding to one without the other would compare results with the wrong cases.
                params.push_back(value(ownExpression(c.expression, c.args)));
                used.push_back(&c);
            }
        w.event({condition(-1, -1)}, {action(-1, 0, -1, params)});
        MotionFrame f(NAME, gvdwriter::advDirBlock(numDir), {}, w);
        ASSERT_NE(f.run, nullptr);
        for (size_t i = 0; i < used.size(); i++) {
            SCOPED_TRACE(used[i]->what);
            EXPECT_NEAR(f.real(static_cast<int>(i)), used[i]->expected, used[i]->tolerance);
        }
    }
}

// Sets global value 0 to 1 when the condition holds, else leaves it 0.
struct ConditionFrame {
    // The program is made by a static method because it is needed to initialise frame, before the
    // object is complete. The active at (100, 100) is there for conditions that name a position
    // relative to it.
    explicit ConditionFrame(EventRecord cnd) : frame(NAME, gvdwriter::advDirBlock(32), {{2, 100, 100}}, program(cnd)) {
        if (frame.run == nullptr) return;
        // The global is cleared before the tick, so a value left from setting up the frame can't
        // pass for a result.
        frame.run->rhApp->getGlobalValueAt(0)->forceInt(0);
        frame.tick();
    }
    static EventProgramWriter program(EventRecord cnd) {
        EventProgramWriter w = programWriter();
        // This event resets the value in each loop and must come before the conditional one. In
        // the other order the 1 would be overwritten and no condition would seem to hold.
        w.event({always()}, {action(-1, 3, -1, {eventparam::shortValue(50, 0), number(0)})});
        w.event({always(), cnd}, {action(-1, 3, -1, {eventparam::shortValue(50, 0), number(1)})});
        return w;
    }
    // A frame that failed to start also answers false, so a test that expects false must first
    // check frame.run.
    bool held() const { return frame.run != nullptr && frame.run->rhApp->getGlobalValueAt(0)->getInt() == 1; }
    MotionFrame frame;
};

// The distance is cut to a whole number and may equal its limit: (1, 1) is 1.41 away and passes
// within 1. The direction's difference must be smaller than its tolerance, so a tolerance of 0
// never matches, and one direction off needs 2. Given directions wrap into 0 to 31: -24 becomes 8,
// and 31 is one step from 0. The stored point (0, 0) gives the distance 5 to (3, 4); resolved from
// the object at (100, 100), it would be about 136 away and fail.
TEST(AdvDir, ConditionsAtTheirLimits) {
    struct Case {
        const char* what;
        EventRecord condition;
        bool holds;
    } const cases[] = {
        {"distance 5 within 5", ownCondition(A::CND_COMP_DIST, {framePoint(0, 0), framePoint(3, 4), number(5)}), true},
        {"distance 5 within 4", ownCondition(A::CND_COMP_DIST, {framePoint(0, 0), framePoint(3, 4), number(4)}), false},
        {"distance truncated", ownCondition(A::CND_COMP_DIST, {framePoint(0, 0), framePoint(1, 1), number(1)}), true},
        {"one point within 0", ownCondition(A::CND_COMP_DIST, {framePoint(7, 7), framePoint(7, 7), number(0)}), true},
        {"one point within -1", ownCondition(A::CND_COMP_DIST, {framePoint(7, 7), framePoint(7, 7), number(-1)}), false},
        // The stored x and y are read without resolving the parent object (at 100, 100).
        {"stored point of an object's position",
         ownCondition(A::CND_COMP_DIST, {pointFrom(2, 0, 0), framePoint(3, 4), number(5)}), true},
        {"direction up, tolerance 1",
         ownCondition(A::CND_COMP_DIR, {framePoint(0, 0), framePoint(0, -10), number(8), number(1)}), true},
        {"direction up, tolerance 0: below, not equal",
         ownCondition(A::CND_COMP_DIR, {framePoint(0, 0), framePoint(0, -10), number(8), number(0)}), false},
        {"one off, tolerance 1", ownCondition(A::CND_COMP_DIR, {framePoint(0, 0), framePoint(0, -10), number(9), number(1)}), false},
        {"one off, tolerance 2", ownCondition(A::CND_COMP_DIR, {framePoint(0, 0), framePoint(0, -10), number(9), number(2)}), true},
        {"given direction brought into range",
         ownCondition(A::CND_COMP_DIR, {framePoint(0, 0), framePoint(0, -10), number(-24), number(1)}), true},
        {"across 0", ownCondition(A::CND_COMP_DIR, {framePoint(0, 0), framePoint(10, 0), number(31), number(2)}), true},
        {"2^31 - 1 is 31",
         ownCondition(A::CND_COMP_DIR, {framePoint(0, 0), framePoint(10, 0), number(INT32_MAX), number(2)}), true},
        {"2^31 - 1 is 31, tolerance 1",
         ownCondition(A::CND_COMP_DIR, {framePoint(0, 0), framePoint(10, 0), number(INT32_MAX), number(1)}), false},
        {"the lowest direction is 0",
         ownCondition(A::CND_COMP_DIR, {framePoint(0, 0), framePoint(10, 0), number(INT32_MIN), number(1)}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConditionFrame f(c.condition);
        ASSERT_NE(f.frame.run, nullptr);
        EXPECT_EQ(f.held(), c.holds);
    }
}

// Three actives at distances 5, 3 and 3 from the frame's origin.
const std::vector<Active> THREE = {{2, 3, 4}, {2, 0, 3}, {2, 3, 0}};
EventParam actives() { return eventparam::object(2, 2); }

// The n-th nearest queries as the first action's parameters, then the events given.
EventProgramWriter listing(const std::vector<std::vector<EventRecord>>& events, const std::vector<int32_t>& ns) {
    // With n queries, parameters 0 to n - 1 are distances and n to 2n - 1 are fixed values, both
    // in the order of ns. Tests rely on this layout when they read a fixed value at ns.size() + i.
    EventProgramWriter w = programWriter();
    std::vector<EventParam> params;
    for (int32_t n : ns) params.push_back(value(ownExpression(A::EXP_GET_DIST_OBJ, {n})));
    for (int32_t n : ns) params.push_back(value(ownExpression(A::EXP_GET_FIXED_OBJ, {n})));
    w.event({condition(-1, -1)}, {action(-1, 0, -1, params)});
    // Each inner list becomes an event of its own, so a caller can place two actions in one event
    // or in successive ones.
    for (const std::vector<EventRecord>& actions : events) w.event({always()}, actions);
    return w;
}

TEST(AdvDir, NthNearestInTheOrderOfDistanceThenListing) {
    // Ranks count from 0. Both 7, beyond the end, and -1 answer with the last entry, the farthest.
    const std::vector<int32_t> ns = {0, 1, 2, 7, -1};
    MotionFrame f(NAME, gvdwriter::advDirBlock(32), THREE,
                  listing({{ownAction(A::ACT_GET_OBJECTS, {actives(), framePoint(0, 0)})}}, ns));
    ASSERT_NE(f.run, nullptr);
    f.tick();
    A* k = f.kind<A>();
    // The size is asserted first because the loop below indexes Distance and FFixed directly.
    ASSERT_EQ(k->CurrentObject, 3);
    // The entries in the order they were listed: two at 3 (ties: the one listed first is nearer)
    // and one at 5.
    std::vector<int32_t> atThree, atFive;
    // The fixed values are taken from the object's own list, so the test doesn't assume in which
    // order the frame's actives are listed. Comparing a float with 3.0f is exact here, since both
    // near actives lie on an axis.
    for (size_t i = 0; i < 3; i++) (k->Distance[i] == 3.0f ? atThree : atFive).push_back(k->FFixed[i]);
    ASSERT_EQ(atThree.size(), 2u);
    ASSERT_EQ(atFive.size(), 1u);
    const int32_t distances[] = {3, 3, 5, 5, 5};
    const int32_t nearest[] = {atThree[0], atThree[1], atFive[0], atFive[0], atFive[0]};
    for (size_t i = 0; i < ns.size(); i++) {
        SCOPED_TRACE(ns[i]);
        EXPECT_EQ(f.integer(static_cast<int>(i)), distances[i]);
        EXPECT_EQ(f.integer(static_cast<int>(ns.size() + i)), nearest[i]);
    }
    // A listed object destroyed since is still answered: the list holds its fixed value.
    CObject* gone = nullptr;
    // The nearest entry is traced back to its live object, so the one destroyed is the very one
    // that query 0 names.
    for (CObject* ho : f.actives())
        if (ho->fixedValue() == atThree[0]) gone = ho;
    ASSERT_NE(gone, nullptr);
    f.run->f_KillObject(gone->hoNumber, true);
    // Two actives left proves that the object is gone before the query is repeated; otherwise the
    // next check would show nothing.
    EXPECT_EQ(f.actives().size(), 2u);
    EXPECT_EQ(f.integer(static_cast<int>(ns.size())), atThree[0]);
}

TEST(AdvDir, AnEmptyListAnswersZero) {
    // No event fills the list although the frame has three actives. The ranks 0 and 3 make four
    // parameters, two distances and two fixed values, and an empty list has no last entry to fall
    // back on.
    MotionFrame f(NAME, gvdwriter::advDirBlock(32), THREE, listing({}, {0, 3}));
    ASSERT_NE(f.run, nullptr);
    for (int i = 0; i < 4; i++) EXPECT_EQ(f.integer(i), 0);
}

// The first action 1 of a loop empties the list before it adds its three actives. A second one in
// the same loop appends, giving 6, and so does action 2, which never empties it. Action 2 alone
// therefore grows without end: from a start of 3, the ticks would leave 6, 9 and 12.
TEST(AdvDir, ListingAcrossGameLoops) {
    struct Case {
        const char* what;
        std::vector<std::vector<EventRecord>> events;
        int32_t perLoop;  // listed after each loop; -1: grows by 3 each loop
    };
    const EventRecord list = ownAction(A::ACT_GET_OBJECTS, {actives(), framePoint(0, 0)});
    const EventRecord add = ownAction(A::ACT_ADD_OBJECTS, {actives()});
    const EventRecord reset = ownAction(A::ACT_RESET);
    const Case cases[] = {
        {"action 1 restarts at each loop", {{list}}, 3},
        {"only its first listing in a loop restarts", {{list}, {list}}, 6},
        {"action 2 adds to it", {{list, add}}, 6},
        {"action 2 alone keeps adding", {{add}}, -1},
        {"action 3 empties it", {{list}, {reset}}, 0},
        {"action 3 then action 2", {{reset, add}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MotionFrame f(NAME, gvdwriter::advDirBlock(32), THREE, listing(c.events, {0}));
        ASSERT_NE(f.run, nullptr);
        A* k = f.kind<A>();
        ASSERT_NE(k, nullptr);
        // The growing case is measured from here, since setting up the frame may already have run
        // the events and filled the list.
        int32_t before = k->CurrentObject;
        for (int t = 0; t < 3; t++) {
            f.tick();
            // Checking after every tick, not just the last, tells a list that restarts in each
            // loop from one that reaches the right size once.
            EXPECT_EQ(k->CurrentObject, c.perLoop >= 0 ? c.perLoop : before + 3 * (t + 1));
        }
    }
}

// -5 read as an unsigned 16-bit value is 65536 - 5 = 65531. Action 2 takes no point of its own: it
// uses the one action 1 stored in LastX and LastY, so it has to come second. The active shares the
// point's y, which leaves purely horizontal distances of 65524 and 12.
TEST(AdvDir, ActionOneMeasuresFromUnsignedHalvesAndActionTwoFromSignedOnes) {
    // The point (-5, 20): action 1 measures from x = 65531, action 2 from x = -5.
    MotionFrame f(NAME, gvdwriter::advDirBlock(32), {{2, 7, 20}},
                  listing({{ownAction(A::ACT_GET_OBJECTS, {actives(), framePoint(-5, 20)}),
                            ownAction(A::ACT_ADD_OBJECTS, {actives()})}},
                          {0, 1}));
    ASSERT_NE(f.run, nullptr);
    f.tick();
    // Queries go by distance, not by listing, so the entry added second ranks first.
    EXPECT_EQ(f.integer(0), 12);         // nearest: from (-5, 20)
    EXPECT_EQ(f.integer(1), 65531 - 7);  // then from (65531, 20)
    // The stored point is the signed one, though action 1 measured from the unsigned value.
    EXPECT_EQ(f.kind<A>()->LastX, -5);
    EXPECT_EQ(f.kind<A>()->LastY, 20);
}

// Type 3 is known to the frame but has no instance, so the position can't be resolved. The action
// must then do nothing, not measure from a default point: three entries here would mean that it
// had listed the actives anyway.
TEST(AdvDir, ActionOneWithoutAPointListsNothing) {
    // A position relative to a type without an instance (3) gives no point.
    MotionFrame f(NAME, gvdwriter::advDirBlock(32), THREE,
                  listing({{ownAction(A::ACT_GET_OBJECTS, {actives(), pointFrom(3, 0, 0)})}}, {0}), {2, 3});
    ASSERT_NE(f.run, nullptr);
    f.tick();
    EXPECT_EQ(f.kind<A>()->CurrentObject, 0);
    // EventCount at -1.0 after a tick shows that the action left before it recorded the loop as
    // one with a listing.
    EXPECT_EQ(f.kind<A>()->EventCount, -1.0);
}

}  // namespace
}  // namespace directiontest
