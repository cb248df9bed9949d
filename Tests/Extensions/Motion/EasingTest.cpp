// The easing object: its curves in the four modes against their formulas, the moves it runs over
// ticks and over milliseconds (a pause included), reversing, stopping and replacing moves, objects
// destroyed while moving, its arrival events and its conditions, its block and its bad numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "ExtMotionControlBlocks.h"
#include "Extensions/Motion/MotionFixture.h"
#include "Motion/CRunEasing.h"

namespace motiontest {
namespace {

using gvdwriter::easingBlock;
namespace easingparam = gvdwriter::easingparam;
using Vars = CRunEasing::EaseVars;

constexpr int EASE = 1, A = 2, B = 3;
constexpr int EXT = 32;
constexpr double PI = 3.141592653589793;
constexpr int MS = 0, TICKS = 1;
// Globals the arrival events count in.
constexpr int G_TYPE_ARRIVED = 2, G_ARRIVED = 3, G_ORDER = 4, G_FIXED = 5, G_TEST = 6, G_RESULT = 7;

// ---- The curves, written from their definitions in forms of their own.
double bounceOut(double u) {
    // The standard bounce, from 0 to 1 as u goes from 0 to 1.
    if (u < 1 / 2.75) return 7.5625 * std::pow(u, 2);
    if (u < 2 / 2.75) return 7.5625 * std::pow(u - 1.5 / 2.75, 2) + 0.75;
    if (u < 2.5 / 2.75) return 7.5625 * std::pow(u - 2.25 / 2.75, 2) + 0.9375;
    return 7.5625 * std::pow(u - 2.625 / 2.75, 2) + 0.984375;
}
double reference(int curve, double t, const Vars& v) {
    switch (curve) {
        case 1: return std::pow(t, 2);
        case 2: return std::pow(t, 3);
        case 3: return std::pow(t, 4);
        case 4: return std::pow(t, 5);
        case 5: return 1 - std::cos(t * PI / 2);
        case 6: return std::pow(2.0, 10 * (t - 1));
        case 7: return 1 - std::sqrt(1 - std::pow(t, 2));
        case 8: return std::pow(t, 2) * ((v.overshoot + 1) * t - v.overshoot);
        case 9: {
            double a = std::max(1.0, static_cast<double>(v.amplitude));
            double s = static_cast<float>(v.period / (2 * PI) * std::asin(1 / a));
            return -a * std::pow(2.0, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * PI / v.period);
        }
        case 10: {
            // The first piece ignores the amplitude; the others scale the bounce's distance from 1.
            double u = 1 - t;
            if (u < 1 / 2.75) return 1 - bounceOut(u);
            return v.amplitude * (1 - bounceOut(u));
        }
        default: return t;
    }
}
double referenceMode(int mode, int a, int b, double t, const Vars& v) {
    switch (mode) {
        case 1: return 1 - reference(a, 1 - t, v);
        case 2: return t < 0.5 ? reference(a, 2 * t, v) / 2 : 1 - reference(b, 2 - 2 * t, v) / 2;
        case 3: return t < 0.5 ? (1 - reference(a, 1 - 2 * t, v)) / 2 : (1 + reference(b, 2 * t - 1, v)) / 2;
        default: return reference(a, t, v);
    }
}

TEST(EasingCurves, FollowTheirFormulasInEveryMode) {
    const Vars v{1.70158f, 1.5f, 0.3f};
    for (int curve = 0; curve <= 10; curve++)
        for (int mode = 0; mode <= 3; mode++)
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                SCOPED_TRACE(testing::Message() << "curve " << curve << " mode " << mode << " t " << t);
                const int other = (curve + 4) % 11;  // the second curve of the two-curve modes
                EXPECT_NEAR(CRunEasing::modeValue(mode, curve, other, t, v), referenceMode(mode, curve, other, t, v),
                            1e-6);
            }
}

TEST(EasingCurves, EndsNumbersOutOfRangeAndCurvesWithoutValue) {
    const Vars v{1.70158f, 1.5f, 0.3f};
    // The exponential curve starts at 1/1024 and ends at exactly 1.
    EXPECT_EQ(CRunEasing::curve(CRunEasing::EXPONENTIAL, 0, v), 1.0 / 1024);
    EXPECT_EQ(CRunEasing::curve(CRunEasing::EXPONENTIAL, 1, v), 1.0);
    for (float amplitude : {0.25f, 1.0f, 3.0f}) {
        SCOPED_TRACE(amplitude);
        const Vars a{0, amplitude, 0.3f};
        // The bounce ends at 1 whatever the amplitude; its first piece does not use it.
        EXPECT_EQ(CRunEasing::curve(CRunEasing::BOUNCE, 1, a), 1.0);
        EXPECT_DOUBLE_EQ(CRunEasing::curve(CRunEasing::BOUNCE, 0.8, a), 1 - 7.5625 * 0.2 * 0.2);
        EXPECT_DOUBLE_EQ(CRunEasing::curve(CRunEasing::BOUNCE, 0.5, a), amplitude * (1 - bounceOut(0.5)));
    }
    // Curve numbers outside 0 to 10 are linear, modes above 3 are mode 0.
    for (int curve : {11, 200, -1}) EXPECT_EQ(CRunEasing::modeValue(0, curve, 0, 0.3, v), 0.3);
    for (int mode : {4, 255}) EXPECT_EQ(CRunEasing::modeValue(mode, 1, 2, 0.75, v), 0.5625);
    // An elastic period of 0 and a NaN amplitude have no value.
    EXPECT_FALSE(std::isfinite(CRunEasing::curve(CRunEasing::ELASTIC, 0.5, Vars{0, 1.5f, 0})));
    EXPECT_FALSE(std::isfinite(CRunEasing::curve(CRunEasing::ELASTIC, 0.5, Vars{0, NAN, 0.3f})));
    EXPECT_FALSE(std::isfinite(CRunEasing::curve(CRunEasing::BACK, 0.5, Vars{INFINITY, 0, 0})));
}

// ---- The object in a frame.
EventRecord easeAction(int n, std::vector<EventParam> params = {}) { return action(EXT, 80 + n, EASE, std::move(params)); }
EventRecord moveAction(int oi, int mode, int a, int b, int x, int y, int timeMode, int span) {
    return easeAction(0, {objectParam(oi), easingparam::settings(mode, a, b), intParam(x), intParam(y),
                          easingparam::time(timeMode), intParam(span)});
}
EventRecord easeCondition(int n, std::vector<EventParam> params = {}) {
    return condition(EXT, -(81 + n), EASE, std::move(params));
}

// The arrival events: event 1 for A sets the order value to 1, event 0 adds 10 (11 when 1 came
// first), counts each, and sums the fixed values of the arrived objects.
void arrivalEvents(EventProgramWriter& w) {
    w.event({easeCondition(CRunEasing::CND_TYPE_ARRIVED, {objectParam(A)})},
            {addGlobal(G_TYPE_ARRIVED, ExpressionWriter().integer(1)), setGlobal(G_ORDER, ExpressionWriter().integer(1))});
    w.event({easeCondition(CRunEasing::CND_ARRIVED)},
            {addGlobal(G_ARRIVED, ExpressionWriter().integer(1)), addGlobal(G_ORDER, ExpressionWriter().integer(10)),
             addGlobal(G_FIXED, extExpression(EXT, EASE, 1))});
}

struct EasingFrame : MotionFrame {
    EasingFrame(const EventProgramWriter& w, const Bytes& block = easingBlock(1.70158f, 1.5f, 0.3f))
        : MotionFrame({{EASE, u"Easing", block}}, {{A, {}, {5}}, {B, {}, {5}}},
                      {{10, EASE, 0, 0, 0, 0, 0}, {11, A, 0, 0, 0, 0, 0}, {12, B, 50, 50, 0, 0, 0}}, w) {}
    CRunEasing* easing() const { return ext<CRunEasing>(EASE); }
    std::pair<int, int> at(int oi) const {
        CObject* o = object(oi);
        return o != nullptr ? std::pair<int, int>{o->hoX, o->hoY} : std::pair<int, int>{-1, -1};
    }
    std::vector<std::pair<int, int>> trail(int oi, int ticks, int ms = 20) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < ticks; i++) {
            tick(ms);
            out.push_back(at(oi));
        }
        return out;
    }
    int32_t g(int n) { return global(n) != nullptr ? global(n)->getInt() : -999; }
    double gd(int n) { return global(n) != nullptr ? global(n)->getDouble() : -999; }
};
using Trail = std::vector<std::pair<int, int>>;
// A frame after one tick with no events of its own, for tests that call the object's operations
// themselves on A and B.
struct DirectFrame : EasingFrame {
    DirectFrame() : EasingFrame(programWriter()) {
        tick(0);
        ease = easing();
        a = object(A);
        b = object(B);
    }
    bool ready() const { return ease != nullptr && a != nullptr && b != nullptr; }
    CRunEasing* ease = nullptr;
    CObject* a = nullptr;
    CObject* b = nullptr;
};

TEST(Easing, TheBlockGivesTheDefaults) {
    struct Case {
        const char* what;
        Bytes block;
        float overshoot, amplitude, period;
    };
    const Case cases[] = {
        {"whole block", easingBlock(1.70158f, 1.5f, 0.3f), 1.70158f, 1.5f, 0.3f},
        {"short block: the missing floats are 0", easingBlock(2.5f, 1.5f, 0.3f, 6), 2.5f, 0, 0},
        {"no block", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {setGlobal(G_TEST, extExpression(EXT, EASE, 14)), setGlobal(G_RESULT, extExpression(EXT, EASE, 13)),
                             setGlobal(8, extExpression(EXT, EASE, 15))});
        EasingFrame f(w, c.block);
        ASSERT_NE(f.easing(), nullptr);
        EXPECT_EQ(f.easing()->easingVars.overshoot, c.overshoot);
        EXPECT_EQ(f.easing()->easingVars.amplitude, c.amplitude);
        EXPECT_EQ(f.easing()->easingVars.period, c.period);
        f.step(1);
        // 14 and 15 truncate; 13 is a double.
        EXPECT_EQ(f.g(G_TEST), static_cast<int>(c.overshoot));
        EXPECT_EQ(f.gd(G_RESULT), static_cast<double>(c.amplitude));
        EXPECT_EQ(f.g(8), static_cast<int>(c.period));
    }
}

TEST(Easing, CurveExpressionsReadTheirParametersInOrder) {
    struct Case {
        int number;
        std::vector<Arg> args;
        double expected;
    };
    const Case cases[] = {
        {2, {I(3), D(0.5)}, 0.0625},                      // quartic, in
        {3, {I(1), D(0.25)}, 0.4375},                     // quadratic, out: 1 - 0.75^2
        {4, {I(1), I(2), D(0.25)}, 0.125},                // in-out, first half: quadratic
        {4, {I(1), I(2), D(0.75)}, 0.9375},               // second half: cubic
        {5, {I(1), I(2), D(0.25)}, 0.375},                // out-in
        {5, {I(1), I(2), D(0.75)}, 0.5625},
        {6, {D(10), D(20), I(1), D(0.5)}, 12.5},
        {7, {D(0), D(8), I(1), D(0.5)}, 6},
        {8, {D(0), D(100), I(1), I(2), D(0.75)}, 93.75},
        {9, {D(0), D(16), I(1), I(2), D(0.75)}, 9},
        {16, {}, 0},                                      // no such expression
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {setGlobal(G_RESULT, extExpression(EXT, EASE, c.number, c.args))});
        EasingFrame f(w);
        f.step(1);
        EXPECT_DOUBLE_EQ(f.gd(G_RESULT), c.expected);
    }
}

TEST(Easing, TickMovesArriveAfterTheirSpanWithEventOneThenZero) {
    struct Case {
        int span;
        Trail trail;
    };
    // Linear from (0, 0) to (300, 600): a third and two thirds of the way, then the destination.
    const Case cases[] = {
        {0, {{300, 600}, {300, 600}}},
        {1, {{300, 600}, {300, 600}}},
        {3, {{100, 200}, {200, 400}, {300, 600}, {300, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {moveAction(A, 0, CRunEasing::LINEAR, 0, 300, 600, TICKS, c.span)});
        arrivalEvents(w);
        EasingFrame f(w);
        f.step(1);
        EXPECT_EQ(f.at(A), (std::pair<int, int>{0, 0}));  // the move starts at the next tick
        EXPECT_EQ(f.easing()->moves().size(), 1u);
        Trail t = f.trail(A, static_cast<int>(c.trail.size()));
        EXPECT_EQ(t, c.trail);
        EXPECT_EQ(f.g(G_ARRIVED), 1);
        EXPECT_EQ(f.g(G_TYPE_ARRIVED), 1);
        EXPECT_EQ(f.g(G_ORDER), 11);
        EXPECT_EQ(f.g(G_FIXED), f.object(A)->fixedValue());
        EXPECT_TRUE(f.easing()->moves().empty());
        EXPECT_TRUE(f.easing()->deleted.empty());
    }
}

TEST(Easing, CurvedMovesAreWrittenInSinglePrecision) {
    // Quadratic out from (0, 0) to (-100, 1000) over 4 ticks, then back-in from there to (0, 0).
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {moveAction(A, 1, CRunEasing::QUADRATIC, 0, -100, 1000, TICKS, 4)});
    w.event({atStep(2)}, {moveAction(A, 0, CRunEasing::BACK, 0, 0, 0, TICKS, 4)});
    EasingFrame f(w);
    f.step(1);
    auto expected = [](int from, int to, double v) {
        return static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * static_cast<float>(v) + 0.5f);
    };
    Trail t = f.trail(A, 4);
    Trail want;
    for (int k = 1; k < 4; k++) {
        double v = 1 - std::pow(1 - k / 4.0, 2);
        want.push_back({expected(0, -100, v), expected(0, 1000, v)});
    }
    want.push_back({-100, 1000});
    EXPECT_EQ(t, want);
    f.step(2);
    t = f.trail(A, 3);
    want.clear();
    for (int k = 1; k < 4; k++) {
        double v = reference(8, k / 4.0, Vars{1.70158f, 1.5f, 0.3f});
        want.push_back({expected(-100, 0, v), expected(1000, 0, v)});
    }
    EXPECT_EQ(t, want);
    EXPECT_GT(t[0].second, 1000);  // the back curve first goes back past its start
}

TEST(Easing, EveryCurveInEveryModeMovesAsItsValueSays) {
    // The walk works the curves out itself: its positions against the curve values the expressions
    // give (CRunEasing::modeValue), over ticks and over milliseconds, with curve and mode numbers
    // out of range, one move after another from where the last one ended.
    DirectFrame f;
    ASSERT_TRUE(f.ready());
    CRunEasing* easing = f.ease;
    CObject* a = f.a;
    const Vars v = easing->easingVars;
    int sign = 1;
    for (int timeMode : {TICKS, MS})
        for (int mode = 0; mode <= 4; mode++)
            for (int curve = 0; curve <= 11; curve++) {
                SCOPED_TRACE(testing::Message() << "time mode " << timeMode << " mode " << mode << " curve " << curve);
                const int other = (curve + 5) % 12;
                const int x0 = a->hoX, y0 = a->hoY;
                const int x1 = x0 + sign * 300, y1 = y0 - sign * 700;
                sign = -sign;
                easing->moveObject(a, mode, curve, other, x1, y1, timeMode, timeMode == TICKS ? 4 : 400);
                // The fourth tick arrives in tick mode; in millisecond mode 0.4 s is still short of
                // the span in seconds as a float (0.4000000059...), and the fifth arrives.
                const int arrival = timeMode == TICKS ? 4 : 5;
                for (int k = 1; k <= arrival; k++) {
                    f.tick(100);
                    if (k == arrival) {
                        EXPECT_EQ(f.at(A), (std::pair<int, int>{x1, y1}));
                        continue;
                    }
                    // The fraction of the span: of ticks, or of seconds against the span in seconds
                    // as a float.
                    const float p = timeMode == TICKS
                                        ? static_cast<float>(k) / 4.0f
                                        : static_cast<float>((100.0 * k / 1000.0) / static_cast<double>(400 / 1000.0f));
                    const auto c = static_cast<float>(CRunEasing::modeValue(mode, curve, other, p, v));
                    auto at = [c](int from, int to) {
                        return static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * c + 0.5f);
                    };
                    EXPECT_EQ(f.at(A), (std::pair<int, int>{at(x0, x1), at(y0, y1)})) << "tick " << k;
                }
            }
}

TEST(Easing, MillisecondMovesBegunTogetherOrApartEachFollowTheirOwnClock) {
    // Two linear moves in millisecond mode, B's begun `apart` ms after A's: each at its own fraction
    // of its own span, whether they share their start, their span or neither, and B still moving
    // once A has arrived before it in the list.
    struct Case {
        const char* what;
        int spanA, spanB, apart;
    };
    const Case cases[] = {
        {"begun together, spans apart", 200, 800, 0},
        {"one span, begun apart", 400, 400, 100},
        {"begun apart, spans apart", 300, 700, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectFrame f;
        ASSERT_TRUE(f.ready());
        CObject* a = f.a;
        CObject* b = f.b;
        struct Way {
            int x0, y0, x1, y1, span;
            int begun = 0;  // ms into the test
        };
        Way ways[2] = {{a->hoX, a->hoY, a->hoX + 1000, a->hoY - 600, c.spanA},
                       {b->hoX, b->hoY, b->hoX - 700, b->hoY + 900, c.spanB, c.apart}};
        // Where a move is `ms` into the test, its fraction in seconds against its span in seconds as a float.
        auto expected = [](const Way& w, int ms) {
            const double e = (ms - w.begun) / 1000.0;
            const auto span = static_cast<double>(w.span / 1000.0f);
            if (!(e < span)) return std::pair<int, int>{w.x1, w.y1};
            const auto p = static_cast<float>(e / span);
            auto at = [p](int from, int to) {
                return static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * p + 0.5f);
            };
            return std::pair<int, int>{at(w.x0, w.x1), at(w.y0, w.y1)};
        };
        f.ease->moveObject(a, 0, CRunEasing::LINEAR, 0, ways[0].x1, ways[0].y1, MS, c.spanA);
        if (c.apart > 0) f.tick(c.apart);
        f.ease->moveObject(b, 0, CRunEasing::LINEAR, 0, ways[1].x1, ways[1].y1, MS, c.spanB);
        for (int ms = c.apart + 100; ms <= c.apart + 1000; ms += 100) {
            f.tick(100);
            EXPECT_EQ(f.at(A), expected(ways[0], ms)) << ms << " ms";
            EXPECT_EQ(f.at(B), expected(ways[1], ms)) << ms << " ms";
        }
        EXPECT_TRUE(f.ease->moves().empty());
    }
}

TEST(Easing, PositionsPastTheEndsOfTheRangeAreHeldThere) {
    // Moves at and beyond the ends of the 32-bit range over 4 ticks: each coordinate as the walk's
    // float arithmetic gives it, truncated and held at the nearer end when past it.
    struct Case {
        const char* what;
        int x0, y0, x1, y1, mode, curve;
        bool held;  // whether some coordinate is held at an end on the way
    };
    const Case cases[] = {
        {"overshooting past both ends", 0, 0, 2000000000, -2000000000, 1, CRunEasing::BACK, true},
        {"going back past both ends first", -2000000000, 2000000000, 0, 0, 0, CRunEasing::BACK, true},
        {"from one end to the other", INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, 0, CRunEasing::LINEAR, false},
        {"standing at the top end", 0, INT32_MAX, 1000, INT32_MAX, 0, CRunEasing::QUADRATIC, true},
        {"standing at the bottom end", INT32_MIN, 0, INT32_MIN, -1000, 1, CRunEasing::CUBIC, true},
    };
    auto held = [](int from, int to, float c) {
        const float r = static_cast<float>(from) + static_cast<float>(int64_t{to} - from) * c + 0.5f;
        if (r >= 2147483648.0f) return INT32_MAX;
        if (r <= -2147483648.0f) return INT32_MIN;
        return static_cast<int>(r);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectFrame f;
        ASSERT_TRUE(f.ready());
        CObject* a = f.a;
        a->hoX = c.x0;
        a->hoY = c.y0;
        f.ease->moveObject(a, c.mode, c.curve, 0, c.x1, c.y1, TICKS, 4);
        bool atAnEnd = false;
        for (int k = 1; k < 4; k++) {
            f.tick();
            const auto v = static_cast<float>(CRunEasing::modeValue(c.mode, c.curve, 0, k / 4.0f, f.ease->easingVars));
            const std::pair<int, int> want{held(c.x0, c.x1, v), held(c.y0, c.y1, v)};
            EXPECT_EQ(f.at(A), want) << "tick " << k;
            for (int n : {want.first, want.second}) atAnEnd |= n == INT32_MAX || n == INT32_MIN;
        }
        EXPECT_EQ(atAnEnd, c.held);
        f.tick();
        EXPECT_EQ(f.at(A), (std::pair<int, int>{c.x1, c.y1}));
    }
}

TEST(Easing, MillisecondMovesCountTimeSpentPaused) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {moveAction(A, 0, CRunEasing::LINEAR, 0, 1000, 0, MS, 1000)});
    arrivalEvents(w);
    EasingFrame f(w);
    f.step(1);
    ASSERT_EQ(f.easing()->moves().size(), 1u);
    const double start = f.easing()->moves()[0].starttime;
    EXPECT_EQ(start, f.run->clockMilliseconds());
    f.tick(100);
    EXPECT_EQ(f.at(A).first, 100);
    f.run->pause();
    f.trail(A, 5, 100);  // half a second paused: nothing moves
    EXPECT_EQ(f.at(A).first, 100);
    f.run->resume();
    f.tick(100);
    EXPECT_EQ(f.at(A).first, 700);  // 0.7 s since the start
    EXPECT_EQ(f.g(G_ARRIVED), 0);
    f.tick(300);
    EXPECT_EQ(f.at(A).first, 1000);
    EXPECT_EQ(f.g(G_ARRIVED), 1);
}

TEST(Easing, ReversingGoesBackOverTheTimeSpentOrTheWholeSpanAfterAnArrival) {
    struct Case {
        const char* what;
        int timeMode;
        int ticksBefore;  // ticks of 100 ms before the reverse step (12 arrives first)
        int x;            // where A is then
        int startX;       // where A is when reversed, after the reverse step's own tick (of 0 ms)
        int span;         // the way back's span
    };
    const Case cases[] = {
        {"ticks, half way", TICKS, 4, 40, 50, 5},
        {"milliseconds, half way", MS, 4, 400, 400, 400},
        {"ticks, after the arrival", TICKS, 12, 100, 100, 10},
        {"milliseconds, after the arrival", MS, 12, 1000, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int to = c.timeMode == TICKS ? 100 : 1000;
        const int span = c.timeMode == TICKS ? 10 : 1000;
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {moveAction(A, 0, CRunEasing::LINEAR, 0, to, 0, c.timeMode, span)});
        w.event({atStep(2)}, {easeAction(3, {objectParam(A)})});
        arrivalEvents(w);
        EasingFrame f(w);
        f.step(1, 0);
        f.trail(A, c.ticksBefore, 100);
        EXPECT_EQ(f.at(A).first, c.x);
        const int arrivals = f.g(G_ARRIVED);
        EXPECT_EQ(arrivals, c.ticksBefore >= 10 ? 1 : 0);
        f.step(2, 0);
        ASSERT_EQ(f.easing()->moves().size(), 1u);
        const CRunEasing::MoveStruct& m = f.easing()->moves()[0];
        EXPECT_EQ(m.destX, 0);
        EXPECT_EQ(m.startX, c.startX);
        EXPECT_EQ(m.timespan, c.span);
        EXPECT_EQ(m.eventloop_step, 0);
        if (c.timeMode == MS) {
            EXPECT_EQ(m.starttime, f.run->clockMilliseconds());
        }
        const Trail back = f.trail(A, 12, 100);
        EXPECT_EQ(back[0].first, c.timeMode == TICKS ? c.startX - c.startX / c.span : c.startX - 100 * c.startX / c.span);
        EXPECT_EQ(f.at(A).first, 0);
        EXPECT_EQ(f.g(G_ARRIVED), arrivals + 1);
    }
}

TEST(Easing, StoppingAndReplacingRaiseNoArrival) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {moveAction(A, 0, CRunEasing::LINEAR, 0, 100, 0, TICKS, 10),
                          moveAction(B, 0, CRunEasing::LINEAR, 0, 150, 50, TICKS, 10)});
    w.event({atStep(2)}, {moveAction(A, 0, CRunEasing::LINEAR, 0, 30, 30, TICKS, 2)});  // replaces A's move
    w.event({atStep(3)}, {easeAction(1, {objectParam(B)})});                           // stops B
    w.event({atStep(4)}, {easeAction(2)});                                              // stops every move
    w.event({always()}, {setGlobal(G_RESULT, extExpression(EXT, EASE, 0))});
    arrivalEvents(w);
    EasingFrame f(w);
    f.step(1);
    f.trail(A, 5);
    EXPECT_EQ(f.at(A), (std::pair<int, int>{50, 0}));
    EXPECT_EQ(f.g(G_RESULT), 2);
    f.step(2);
    EXPECT_EQ(f.g(G_RESULT), 2);  // replaced, not added
    EXPECT_EQ(f.easing()->moves()[1].startX, 60);  // from where A is (this tick moved it first), after B's
    f.step(3);
    EXPECT_EQ(f.g(G_RESULT), 1);
    std::pair<int, int> b = f.at(B);
    f.tick();
    EXPECT_EQ(f.at(B), b);
    EXPECT_EQ(f.at(A), (std::pair<int, int>{30, 30}));
    EXPECT_EQ(f.g(G_ARRIVED), 1);  // only A's new move
    f.step(1);
    f.step(4);
    EXPECT_EQ(f.g(G_RESULT), 0);
    f.trail(A, 12);
    EXPECT_EQ(f.g(G_ARRIVED), 1);
}

TEST(Easing, AnObjectDestroyedWhileMovingIsDroppedAndItsSlotsNewcomerIsLeftAlone) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {moveAction(A, 0, CRunEasing::LINEAR, 0, 100, 0, TICKS, 3)});
    w.event({atStep(2)}, {action(ACTIVE, 24, A)});
    arrivalEvents(w);
    EasingFrame f(w);
    f.step(1);
    f.tick();
    CObject* a = f.object(A);
    ASSERT_NE(a, nullptr);
    const int32_t fixed = a->fixedValue();
    const int16_t slot = a->hoNumber;
    f.step(2);  // destroyed at the end of this tick
    EXPECT_TRUE(f.objects(A).empty());
    // A newcomer in the freed slot (and most likely at the freed address).
    const int32_t n = f.run->f_CreateObject(-1, A, 5, 5, 0, 0, -1, slot);
    ASSERT_EQ(n, slot);
    CObject* newcomer = f.run->rhObjectList[static_cast<size_t>(n)];
    ASSERT_NE(newcomer->fixedValue(), fixed);
    EXPECT_EQ(f.easing()->moves().size(), 1u);
    f.trail(A, 4);
    EXPECT_EQ((std::pair<int, int>{newcomer->hoX, newcomer->hoY}), (std::pair<int, int>{5, 5}));
    EXPECT_TRUE(f.easing()->moves().empty());
    EXPECT_EQ(f.g(G_ARRIVED), 0);
}

TEST(Easing, SeveralArrivalsInATickEachRaiseTheirEvents) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {moveAction(A, 0, CRunEasing::LINEAR, 0, 10, 10, TICKS, 1),
                          moveAction(B, 2, CRunEasing::BOUNCE, CRunEasing::ELASTIC, 20, 20, TICKS, 1)});
    arrivalEvents(w);
    EasingFrame f(w);
    f.step(1);
    f.tick();
    EXPECT_EQ(f.g(G_ARRIVED), 2);
    EXPECT_EQ(f.g(G_TYPE_ARRIVED), 1);  // event 1 names A's type
    EXPECT_EQ(f.g(G_FIXED), f.object(A)->fixedValue() + f.object(B)->fixedValue());
    EXPECT_EQ(f.at(B), (std::pair<int, int>{20, 20}));
    EXPECT_EQ(f.easing()->currentMoved.fixed, f.object(B)->fixedValue());
}

TEST(Easing, ConditionsOnTheLastArrivalAndOnMovingObjects) {
    constexpr int QUAL = 0x8000 | 5;
    EventProgramWriter w = programWriter();
    w.qualifiers = {{QUAL, ACTIVE}};
    w.event({atStep(1)}, {moveAction(A, 0, CRunEasing::LINEAR, 0, 10, 0, TICKS, 1)});
    w.event({atStep(2)}, {moveAction(B, 0, CRunEasing::LINEAR, 0, 10, 0, TICKS, 5)});
    w.event({atStep(3)}, {action(ACTIVE, 24, A)});
    // Each test adds its own power of ten when it holds.
    EventRecord negated = easeCondition(CRunEasing::CND_MOVING, {objectParam(B)});
    negated.flags2 |= EVFLAG2_NOT;
    EventRecord isMoving = easeCondition(CRunEasing::CND_MOVING, {objectParam(B)});
    EventRecord qualifierMoving = easeCondition(CRunEasing::CND_MOVING, {eventparam::object(QUAL, ACTIVE)});
    EventRecord lastWasA = easeCondition(CRunEasing::CND_TYPE_ARRIVED, {objectParam(A)});
    for (EventRecord* r : {&negated, &isMoving, &qualifierMoving, &lastWasA}) r->flags |= EVFLAGS_ALWAYS;
    w.event({always()}, {setGlobal(G_RESULT, ExpressionWriter().integer(0)), setGlobal(G_FIXED, extExpression(EXT, EASE, 1))});
    w.event({isMoving}, {addGlobal(G_RESULT, ExpressionWriter().integer(1))});
    w.event({negated}, {addGlobal(G_RESULT, ExpressionWriter().integer(10))});
    w.event({qualifierMoving}, {addGlobal(G_RESULT, ExpressionWriter().integer(100))});
    w.event({lastWasA}, {addGlobal(G_RESULT, ExpressionWriter().integer(1000))});
    EasingFrame f(w);
    f.tick();
    EXPECT_EQ(f.g(G_RESULT), 10);  // nothing moves, nothing arrived
    EXPECT_EQ(f.g(G_FIXED), 0);
    f.step(1);
    EXPECT_EQ(f.g(G_RESULT), 110);  // A moves (through the qualifier), B does not
    f.tick();
    EXPECT_EQ(f.g(G_RESULT), 1010);  // A arrived: the last arrival, outside its event too
    const int32_t fixedA = f.object(A)->fixedValue();
    EXPECT_EQ(f.g(G_FIXED), fixedA);
    f.step(2);
    EXPECT_EQ(f.g(G_RESULT), 1101);
    f.step(3);
    f.tick();
    EXPECT_EQ(f.g(G_RESULT), 101);  // A is gone: the condition on it no longer holds
    EXPECT_EQ(f.g(G_FIXED), fixedA);  // the value kept
}

TEST(Easing, PerObjectSettingsAndTheirExpressions) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {moveAction(A, 0, CRunEasing::ELASTIC, 0, 10, 0, TICKS, 50),
                          easeAction(7, {objectParam(A), realParam(2.5)}), easeAction(8, {objectParam(A), realParam(-3)}),
                          easeAction(9, {objectParam(A), realParam(0.75)}), easeAction(4, {realParam(9)}),
                          easeAction(5, {realParam(8)}), easeAction(6, {realParam(7.9)})});
    w.event({atStep(2)}, {setGlobal(G_TEST, extExpression(EXT, EASE, 10, {I(0)})),
                          setGlobal(G_RESULT, extExpression(EXT, EASE, 11, {I(0)})),
                          setGlobal(8, extExpression(EXT, EASE, 12, {I(0)}))});
    EasingFrame f(w);
    f.step(1);
    ASSERT_EQ(f.easing()->moves().size(), 1u);
    const Vars v = f.easing()->moves()[0].vars;
    EXPECT_EQ(v.amplitude, 2.5f);
    EXPECT_EQ(v.overshoot, -3.0f);
    EXPECT_EQ(v.period, 0.75f);
    EXPECT_EQ(f.easing()->easingVars.amplitude, 9.0f);
    EXPECT_EQ(f.easing()->easingVars.overshoot, 8.0f);
    EXPECT_EQ(f.easing()->easingVars.period, 7.9f);
    // By the fixed value; one no move has answers 0.
    w = programWriter();
    const int32_t fixedA = f.object(A)->fixedValue();
    w.event({atStep(1)}, {moveAction(A, 0, CRunEasing::ELASTIC, 0, 10, 0, TICKS, 50),
                          easeAction(7, {objectParam(A), realParam(2.5)})});
    w.event({atStep(2)}, {setGlobal(G_TEST, extExpression(EXT, EASE, 10, {I(fixedA)})),
                          setGlobal(G_RESULT, extExpression(EXT, EASE, 11, {I(fixedA)})),
                          setGlobal(8, extExpression(EXT, EASE, 10, {I(fixedA + 1)}))});
    EasingFrame g(w);
    ASSERT_EQ(g.object(A)->fixedValue(), fixedA);
    g.step(1);
    g.step(2);
    EXPECT_EQ(g.gd(G_TEST), 2.5);
    EXPECT_DOUBLE_EQ(g.gd(G_RESULT), 1.70158f);
    EXPECT_EQ(g.gd(8), 0.0);
}

TEST(Easing, NumbersWithoutValueKeepThePlaceAndTheMoveStillLands) {
    struct Case {
        const char* what;
        Bytes block;
        std::vector<EventRecord> before, after;  // actions before and after the move's start
        int curve;
    };
    const double huge = 1e300;  // beyond the float range: an infinity
    const Case cases[] = {
        {"NaN amplitude from the block", easingBlock(0, NAN, 0.3f), {}, {}, CRunEasing::ELASTIC},
        {"period 0", easingBlock(0, 1, 0), {}, {}, CRunEasing::ELASTIC},
        {"infinite overshoot by action 5", easingBlock(0, 1, 0.3f), {easeAction(5, {realParam(huge)})}, {},
         CRunEasing::BACK},
        {"infinite period on the move by action 9", easingBlock(0, 1, 0.3f), {},
         {easeAction(9, {objectParam(A), realParam(huge)})}, CRunEasing::ELASTIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        std::vector<EventRecord> acts = c.before;
        acts.push_back(moveAction(A, 0, c.curve, 0, 77, 88, TICKS, 3));
        acts.insert(acts.end(), c.after.begin(), c.after.end());
        w.event({atStep(1)}, acts);
        arrivalEvents(w);
        EasingFrame f(w, c.block);
        f.step(1);
        EXPECT_EQ(f.trail(A, 3), (Trail{{0, 0}, {0, 0}, {77, 88}}));
        EXPECT_EQ(f.g(G_ARRIVED), 1);
    }
}

TEST(Easing, ShortSettingsParametersReadZeros) {
    // No easing bytes at all: mode 0, curve 0; a time parameter without data: milliseconds.
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {easeAction(0, {objectParam(A), easingparam::settings(3, 5, 5, 6), intParam(100), intParam(0),
                                         easingparam::time(1, 6), intParam(1000)})});
    EasingFrame f(w);
    f.step(1);
    ASSERT_EQ(f.easing()->moves().size(), 1u);
    const CRunEasing::MoveStruct& m = f.easing()->moves()[0];
    EXPECT_EQ(m.easingMode, 0);
    EXPECT_EQ(m.functionA, 0);
    EXPECT_EQ(m.timeMode, MS);
    f.tick(500);
    EXPECT_EQ(f.at(A).first, 50);
}

}  // namespace
}  // namespace motiontest

namespace motiontest {
namespace {

// Easing and move-it move A together, each arriving at the next tick; the arrival event of the kind
// that handles first destroys A, so the other finds it being destroyed in its walk of the same tick
// and must drop its move without an event.
TEST(Easing, AnObjectAnotherKindsEventDestroysInTheTickGetsNoArrival) {
    constexpr int MOVER = 4, MOVER_EXT = 33;
    constexpr int G_MOVER_ARRIVED = 8;
    struct Case {
        const char* what;
        bool moverFirst;  // move-it handles (and destroys A) before easing
        int32_t easingArrivals, moverArrivals;
    };
    const Case cases[] = {
        {"move-it's arrival destroys A before easing's walk", true, 0, 1},
        {"easing's arrival destroys A before move-it's walk", false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {action(MOVER_EXT, 85, MOVER, {objectParam(A)}),
                              action(MOVER_EXT, 81, MOVER, {intParam(40), intParam(0), intParam(1)}),
                              moveAction(A, 0, CRunEasing::LINEAR, 0, 70, 0, TICKS, 1)});
        std::vector<EventRecord> easingArrived = {addGlobal(G_ARRIVED, ExpressionWriter().integer(1))};
        std::vector<EventRecord> moverArrived = {addGlobal(G_MOVER_ARRIVED, ExpressionWriter().integer(1))};
        (c.moverFirst ? moverArrived : easingArrived).push_back(action(ACTIVE, 24, A));
        w.event({easeCondition(CRunEasing::CND_ARRIVED)}, easingArrived);
        w.event({condition(MOVER_EXT, -81, MOVER)}, moverArrived);
        const LevelObjectRecord ease{10, EASE, 0, 0, 0, 0, 0}, mover{11, MOVER, 0, 0, 0, 0, 0};
        MotionFrame f({{EASE, u"Easing", easingBlock(1.70158f, 1.5f, 0.3f)}, {MOVER, u"MoveIt", {}}}, {{A, {}, {5}}},
                      c.moverFirst ? std::vector<LevelObjectRecord>{mover, ease, {12, A, 0, 0, 0, 0, 0}}
                                   : std::vector<LevelObjectRecord>{ease, mover, {12, A, 0, 0, 0, 0, 0}},
                      w);
        ASSERT_NE(f.ext<CRunEasing>(EASE), nullptr);
        auto g = [&f](int n) {
            CValue* v = f.global(n);
            return v != nullptr ? v->getInt() : -999;
        };
        f.step(1);
        f.tick();
        EXPECT_TRUE(f.objects(A).empty());
        EXPECT_EQ(g(G_ARRIVED), c.easingArrivals);
        EXPECT_EQ(g(G_MOVER_ARRIVED), c.moverArrivals);
        f.tick();
        EXPECT_EQ(g(G_ARRIVED), c.easingArrivals);
        EXPECT_EQ(g(G_MOVER_ARRIVED), c.moverArrivals);
    }
}

}  // namespace
}  // namespace motiontest
