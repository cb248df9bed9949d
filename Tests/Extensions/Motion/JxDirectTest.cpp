// The 32-direction calculator: the turning rule, its actions on an object's direction and speed,
// and its conversions between directions, vectors and lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "Extensions/Motion/DirectionFixture.h"
#include "Motion/CRunjxdirect.h"

namespace directiontest {
namespace jxdirect_test {

const std::u16string NAME = u"jxdirect";

// The shortest way from u to t by at most `step` directions; a half turn goes counter-clockwise.
int referenceTurn(int u, int t, int step) {
    // The remainder of a negative number is negative in C++, so 32 is added and the remainder
    // taken again. From 31 to 0, -31 becomes 1, and the result stays within 0 to 31.
    int ahead = ((t - u) % 32 + 32) % 32;  // counter-clockwise distance
    // A distance of exactly 16 takes the first branch, which settles the half turn. Otherwise the
    // shorter side is used and the step is capped by it: from 2 to 30 the distance ahead is 28, so
    // a step of 5 moves by -4.
    int moved = ahead <= 16 ? std::min(step, ahead) : -std::min(step, 32 - ahead);
    return ((u + moved) % 32 + 32) % 32;
}

TEST(JxDirect, TurningRuleTakesTheShortestWayOverEveryPair) {
    // Step 0 must leave the direction alone, and 16 reaches the target from anywhere, since no
    // shortest way is longer. With 1 and 5 both partial turns and capped ones occur.
    for (int step : {0, 1, 5, 16})
        for (int u = 0; u < 32; u++)
            for (int t = 0; t < 32; t++) {
                SCOPED_TRACE(::testing::Message() << "step " << step << " from " << u << " toward " << t);
                // The result of turn can leave the range 0 to 31, as the expression cases further
                // down show with -1 and 32, so it is normalised before the comparison.
                EXPECT_EQ(CRunjxdirect::normalised(CRunjxdirect::turn(u, t, step)), referenceTurn(u, t, step));
            }
}

// One event every tick: the kind's actions on the active (object-info handle 2).
struct ActionFrame {
    // Direction and speed are written before the single tick, so the actions start from the values
    // of the case.
    ActionFrame(std::vector<EventRecord> actions, int dir, int speed, Active at = {2, 100, 100})
        : frame(NAME, {}, {at}, program(std::move(actions)), {2, 3}) {
        // ASSERT macros return from the function and cannot be used in a constructor, so a failed
        // start just returns. Here active stays null, which the tests check before they read
        // anything.
        if (frame.run == nullptr) return;
        active = frame.actives().empty() ? nullptr : frame.actives()[0];
        if (active == nullptr || !active->roc) return;
        active->roc->rcDir = dir;
        active->roc->rcSpeed = speed;
        frame.tick();
    }
    // Static because the constructor calls it while the frame member is still being built. The
    // actions share one event, so their order in the list matters: one that sets a step or an
    // angle goes before the one that uses it.
    static EventProgramWriter program(std::vector<EventRecord> actions) {
        EventProgramWriter w = programWriter();
        w.event({always()}, std::move(actions));
        return w;
    }
    // -1000 is no direction from 0 to 31 and no expected speed, so a missing object fails the
    // comparison and cannot pass for a real result.
    int dir() const { return active != nullptr && active->roc ? active->roc->rcDir : -1000; }
    int speed() const { return active != nullptr && active->roc ? active->roc->rcSpeed : -1000; }
    MotionFrame frame;
    CObject* active = nullptr;
};

EventParam theActive() { return eventparam::object(2, 2); }

TEST(JxDirect, TurnToDirectionStepsTheObject) {
    struct Case {
        // Two cases worked out: step 40 from 3 to 20 is held to the 15 directions clockwise and
        // lands on 20. Step -101 from 4 gives -97, which is 31 after adding 128.
        int step, from, toward, expected;
    } const cases[] = {
        {1, 0, 16, 1},    // a half turn goes counter-clockwise
        {1, 0, 31, 31},
        {5, 2, 30, 30},   // clockwise, held to the distance of 4
        {5, 2, 62, 30},   // the target is normalised
        {5, 2, -2, 30},
        {3, 10, 10, 10},
        {40, 3, 20, 20},
        {-3, 4, 8, 1},    // a negative step turns away
        {-101, 4, 8, 31},  // and the direction stays one of the 32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step << " from " << c.from << " toward " << c.toward);
        ActionFrame f({ownAction(CRunjxdirect::ACT_SET_TURN, {number(c.step)}),
                       ownAction(CRunjxdirect::ACT_TURN_TO_DIRECTION, {number(c.toward), theActive()})},
                      c.from, 0);
        ASSERT_NE(f.active, nullptr);
        EXPECT_EQ(f.dir(), c.expected);
    }
}

TEST(JxDirect, TurnToPositionAimsAtThePoint) {
    // The object stands at (100, 100) and y grows downward, so a point with a smaller y is up,
    // direction 8.
    struct Case {
        const char* what;
        EventParam point;
        int expected;
    } const cases[] = {
        {"right", framePoint(200, 100), 0},   {"up right", framePoint(200, 0), 4},
        {"up", framePoint(100, 0), 8},        {"up left", framePoint(0, 0), 12},
        {"left", framePoint(0, 100), 16},     {"down left", framePoint(0, 200), 20},
        {"down", framePoint(100, 200), 24},   {"down right", framePoint(200, 200), 28},
        {"on the object", framePoint(100, 100), 0},
        // Both halves are taken unsigned: x = -5 is 65531, far to the right.
        {"negative x", framePoint(-5, 100), 0},
        {"from the object itself", pointFrom(2, 0, -50), 8},
        // A position relative to a type without an instance gives no point: nothing turns.
        {"no parent instance", pointFrom(3, 0, 0), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A step of 32 covers any distance, so one tick ends exactly on the target. The start
        // direction 10 is none of the aimed results, so it shows that nothing turned.
        ActionFrame f({ownAction(CRunjxdirect::ACT_SET_TURN, {number(32)}),
                       ownAction(CRunjxdirect::ACT_TURN_TO_POSITION, {theActive(), c.point})},
                      10, 0);
        ASSERT_NE(f.active, nullptr);
        EXPECT_EQ(f.dir(), c.expected);
    }
}

TEST(JxDirect, PushAddsAVectorToDirectionAndSpeed) {
    // Speeds are capped at 100, so 50 plus 100 stays 100. Against and past, 30 minus 50 leaves
    // -20, which becomes speed 20 the other way. Across gives 44, although the plain sum of two
    // perpendicular vectors of 30 is about 42.4 long.
    struct Case {
        const char* what;
        int pushDir, length, dir, speed;
        int expectedDir, expectedSpeed;
    } const cases[] = {
        {"at rest", 16, 50, 0, 0, 16, 50},
        {"at rest facing elsewhere", 16, 50, 5, 0, 16, 50},
        {"along", 0, 20, 0, 30, 0, 50},
        {"against: only subtracts", 16, 20, 0, 30, 0, 10},
        {"against and past", 16, 50, 0, 30, 16, 20},
        // Across: the direction first moves half a direction toward the sum.
        {"across", 8, 30, 0, 30, 4, 44},
        {"above the limit", 0, 100, 0, 50, 0, 100},
        {"push direction normalised", 40, 20, 8, 30, 8, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The push takes its direction from the angle set by the action before it; its own
        // parameter is only the length.
        ActionFrame f({ownAction(CRunjxdirect::ACT_ANGLE_SET, {number(c.pushDir)}),
                       ownAction(CRunjxdirect::ACT_ADD_DIR, {number(c.length), theActive()})},
                      c.dir, c.speed);
        ASSERT_NE(f.active, nullptr);
        EXPECT_EQ(f.dir(), c.expectedDir);
        EXPECT_EQ(f.speed(), c.expectedSpeed);
    }
}

TEST(JxDirect, ExpressionsConvertDirectionsVectorsAndLengths) {
    // XYtoDir can return 32 for a vector just below the right, as its result is not wrapped to 0.
    // DirectionToX adds 0.5 and truncates toward zero, so -10 becomes -9.5 and then -9. The
    // TurnToward cases rely on a turn step of 1, which no action sets here.
    struct Case {
        const char* what;
        int expression;
        std::vector<int32_t> args;
        int32_t expected;
    } const cases[] = {
        {"XYtoDir just below the right", CRunjxdirect::EXP_XY_TO_DIR, {100, 1}, 32},
        {"XYtoDir right", CRunjxdirect::EXP_XY_TO_DIR, {100, 0}, 0},
        {"XYtoDir up", CRunjxdirect::EXP_XY_TO_DIR, {0, -10}, 8},
        {"XYtoDir left", CRunjxdirect::EXP_XY_TO_DIR, {-10, 0}, 16},
        {"XYtoDir of the lowest y", CRunjxdirect::EXP_XY_TO_DIR, {0, INT32_MIN}, 8},
        {"XyToSpeed", CRunjxdirect::EXP_XY_TO_SPEED, {3, 4}, 5},
        {"XyToSpeed rounds", CRunjxdirect::EXP_XY_TO_SPEED, {1, 1}, 1},
        // The squares are summed in 32 bits: 65536 squared wraps to 0, 46341 squared below 0.
        {"XyToSpeed wraps to 0", CRunjxdirect::EXP_XY_TO_SPEED, {65536, 3}, 3},
        {"XyToSpeed wraps below 0", CRunjxdirect::EXP_XY_TO_SPEED, {46341, 0}, 0},
        {"DirectionToX of 8", CRunjxdirect::EXP_DIRECTION_TO_X, {8, 10}, 0},
        {"DirectionToX of 16", CRunjxdirect::EXP_DIRECTION_TO_X, {16, 10}, -9},
        {"DirectionToX of 0", CRunjxdirect::EXP_DIRECTION_TO_X, {0, 10}, 10},
        {"DirectionToX negative length", CRunjxdirect::EXP_DIRECTION_TO_X, {0, -10}, -10},
        {"DirectionToX normalised", CRunjxdirect::EXP_DIRECTION_TO_X, {-32, 7}, 7},
        {"DirectionToX of the lowest length", CRunjxdirect::EXP_DIRECTION_TO_X, {0, INT32_MIN}, INT32_MIN},
        {"DirectionToY up is negative", CRunjxdirect::EXP_DIRECTION_TO_Y, {8, 10}, -10},
        {"DirectionToY down", CRunjxdirect::EXP_DIRECTION_TO_Y, {24, 10}, 9},  // -10 + 0.5 truncated, negated
        {"DirectionToY of the lowest length", CRunjxdirect::EXP_DIRECTION_TO_Y, {8, INT32_MIN}, INT32_MAX},
        {"TurnToward is not normalised", CRunjxdirect::EXP_TURN_TOWARD, {0, 31}, -1},
        {"TurnToward above 31", CRunjxdirect::EXP_TURN_TOWARD, {31, 0}, 32},
        {"TurnToward of normalised arguments", CRunjxdirect::EXP_TURN_TOWARD, {33, 40}, 2},
        {"a number the kind lacks", 9, {1, 2}, 0},
    };
    EventProgramWriter w = programWriter();
    std::vector<EventParam> params;
    // The parameters are added in the order of the cases, because the loop below reads each result
    // by its index.
    for (const Case& c : cases) params.push_back(value(ownExpression(c.expression, c.args)));
    w.event({condition(-1, -1)}, {action(-1, 0, -1, params)});
    MotionFrame f(NAME, {}, {}, w);
    ASSERT_NE(f.run, nullptr);
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(f.integer(static_cast<int>(i)), cases[i].expected);
    }
}

TEST(JxDirect, TurnTowardUsesTheTurnStep) {
    EventProgramWriter w = programWriter();
    w.event({condition(-1, -1)},
            {action(-1, 0, -1, {value(ownExpression(CRunjxdirect::EXP_TURN_TOWARD, {0, 10}))})});
    // This event sets the step to 4 in the tick below, so turning from 0 toward 10 then gives 4.
    w.event({always()}, {ownAction(CRunjxdirect::ACT_SET_TURN, {number(4)})});
    MotionFrame f(NAME, {}, {}, w);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    EXPECT_EQ(f.integer(0), 4);
    ASSERT_NE(f.kind<CRunjxdirect>(), nullptr);
    // The field is changed without another tick, which would run the event and put 4 back. The new
    // result 1 shows that the expression reads the step each time it is evaluated.
    f.kind<CRunjxdirect>()->angle_to_turn = 1;
    EXPECT_EQ(f.integer(0), 1);
}

}  // namespace jxdirect_test
}  // namespace directiontest
