// The movement controller: each action's requests to a recording movement (the simple rows, the
// composite ones, the rotation rule), its readings, counts and geometry, the real movements set and
// read back through it, and the current object it holds across destruction, reuse of its slot and a
// change of movement.
#include <gtest/gtest.h>

#include <cmath>

#include "CRMvt.h"
#include "Extensions/Motion/MotionFixture.h"
#include "Motion/CRunquandrel_movement_controller.h"

namespace motiontest {
namespace movementcontroller_test {

using Ctl = CRunquandrel_movement_controller;
namespace mod = gvdwriter::mvtmodule;

// Both numbers go into each controller event: EXT is the extension object type the action or
// expression is addressed to, CTL the handle of the controller's object info.
constexpr int CTL = 1, EXT = 32;
// One mover per family, in the order of the families; a target without movement.
constexpr int CIRC = 2, POLY = 3, SINE = 4, ELLI = 5, INVA = 6, VECT = 7, PRES = 8, SHIP = 9, DRAG = 10, TARGET = 11;
constexpr int NONE_PLACED = 12;  // a circular type without objects
// Mover handles are consecutive, so FIRST_MOVER + k is the mover on MODULES[k]. movers(), placed()
// and the wrap to the next family all count on this; a new family has to keep the handles unbroken
// and change the nines.
constexpr int FIRST_MOVER = CIRC;
const std::u16string MODULES[] = {mod::circular, mod::regpolygon, mod::sinewave, mod::ellipse, mod::invaders,
                                  mod::vector,   mod::presentation, mod::spaceship, mod::dragdrop};
// The results stay clear of global value 1, which atStep compares with the step number; writing a
// result there would change which events run.
constexpr int G_RESULT = 2, G_OTHER = 3;

// The event program numbers an extension's actions from 80, so controller action 4 is written as
// 84. The tests use the controller's own numbers throughout.
EventRecord ctlAction(int n, std::vector<EventParam> params = {}) { return action(EXT, 80 + n, CTL, std::move(params)); }
// Action 74 makes the object current. The family actions take no object themselves but work on the
// current one, so an event chooses first and acts second.
EventRecord choose(int oi) { return ctlAction(74, {objectParam(oi)}); }

// The argument replaces the movements of the circular mover alone; the other eight keep the single
// movement of their module. It lets a test give one object several movements to switch between.
std::vector<Mover> movers(const std::vector<MovementDefinition>& circularMovements = {onModule(mod::circular)}) {
    std::vector<Mover> m;
    for (int k = 0; k < 9; k++)
        m.push_back({FIRST_MOVER + k, k == 0 ? circularMovements : std::vector<MovementDefinition>{onModule(MODULES[k])}});
    m.push_back({TARGET, {}});
    m.push_back({NONE_PLACED, {onModule(mod::circular)}});
    return m;
}
// Each mover stands at (100, 100) and the target at (130, 140), so the offset is 30 right and 40
// down and the distance exactly 50. Several circulars share the one spot. The first field grows
// with the list: three circulars give the movers 21 to 31, short of the target's 90.
std::vector<LevelObjectRecord> placed(int circulars = 1) {
    std::vector<LevelObjectRecord> los = {{10, CTL, 0, 0, 0, 0, 0}};
    for (int k = 0; k < 9; k++)
        for (int n = 0; n < (k == 0 ? circulars : 1); n++)
            los.push_back({static_cast<int>(20 + los.size()), FIRST_MOVER + k, 100, 100, 0, 0, 0});
    los.push_back({90, TARGET, 130, 140, 0, 0, 0});
    return los;
}

struct ControllerFrame : MotionFrame {
    explicit ControllerFrame(const EventProgramWriter& w, int circulars = 1,
                             const std::vector<MovementDefinition>& circularMovements = {onModule(mod::circular)})
        : MotionFrame({{CTL, u"quandrel-movement-controller"}}, movers(circularMovements), placed(circulars), w) {}
    Ctl* controller() const { return ext<Ctl>(CTL); }
    // The requests of one step.
    std::vector<Request> stepRequests(int n) {
        // The record is shared by all steps, so it is emptied first; what comes back is a copy
        // holding this step's requests alone, in the order they were made.
        requests().clear();
        step(n);
        return requests();
    }
    // A global value that does not exist reads as -999, which no case expects, so a missing result
    // fails the comparison instead of passing for 0.
    double gd(int n) { return global(n) != nullptr ? global(n)->getDouble() : -999; }
    // The value's type is checked apart from its number, since gd() turns an integer 5 and a
    // double 5 into the same result.
    bool gIsDouble(int n) { return global(n) != nullptr && global(n)->type == CValue::TYPE_DOUBLE; }
};

struct Sent {
    int code;
    double value;
};
// Expands the short form into full requests to one object. Comparing the vectors then checks the
// receiver, the codes, the values, the order and that nothing more was sent.
std::vector<Request> on(const CObject* o, const std::vector<Sent>& sent) {
    std::vector<Request> r;
    for (const Sent& s : sent) r.push_back({o, s.code, s.value});
    return r;
}

// ---- Simple rows: parameter 0 is 1000 + the action's number.
struct Simple {
    int action, mover, code;
    double constant;  // NAN: the expression's value
};
// The gaps in the action numbers are deliberate: 46 to 49, 51 to 55, 59 to 61 and 66 to 68 compute
// their values and have the composite test, 97 and 104 have the drag and drop test, and 74 and 75
// choose the current object.
std::vector<Simple> simpleRows() {
    std::vector<Simple> rows;
    // Action and code climb together. From (0, 7, CIRC, 3345), action 4 gets code 3349 and sends
    // the value of its parameter.
    auto expressions = [&](int first, int last, int mover, int code) {
        for (int a = first; a <= last; a++) rows.push_back({a, mover, code + (a - first), NAN});
    };
    // One row per value on consecutive actions. With codeStep 0 they share a code: actions 8 to 11
    // all send 3353, with 0, 1, 2 and 3. With codeStep 1 the code climbs too: actions 70 to 73
    // send 3945 to 3948, each with 0.
    auto constants = [&](int first, int mover, int code, std::vector<double> values, int codeStep = 0) {
        for (size_t k = 0; k < values.size(); k++)
            rows.push_back({first + static_cast<int>(k), mover, code + codeStep * static_cast<int>(k), values[k]});
    };
    expressions(0, 7, CIRC, 3345);
    constants(8, CIRC, 3353, {0, 1, 2, 3});
    expressions(12, 17, POLY, 3445);
    expressions(18, 26, SINE, 3545);
    constants(27, SINE, 3563, {0});
    constants(28, SINE, 3564, {0, 1, 2, 3});
    expressions(32, 38, ELLI, 3645);
    expressions(39, 43, INVA, 3745);
    expressions(44, 45, VECT, 3845);
    expressions(50, 50, VECT, 3850);
    expressions(56, 58, VECT, 3854);
    expressions(62, 65, VECT, 3859);
    expressions(69, 69, VECT, 3864);
    constants(70, PRES, 3945, {0, 0, 0, 0}, 1);
    expressions(76, 82, SHIP, 0);
    constants(83, SHIP, 7, {0});
    constants(84, SHIP, 10, {0, 0}, 1);
    constants(86, DRAG, 4145, {0, 1, 2, 3, 4});
    constants(91, DRAG, 4146, {1, 0});
    constants(93, DRAG, 4147, {1, 0});
    constants(95, DRAG, 4148, {1, 0});
    expressions(98, 101, DRAG, 4149);
    constants(102, DRAG, 4153, {1, 0});
    expressions(105, 108, DRAG, 4154);
    return rows;
}

TEST(MovementController, SimpleActionsSendTheirCodeAndValueToTheirFamilyOnly) {
    // Declared before the frame, so the recorders are in place when the frame makes its movements
    // and, by the reverse order of destruction, outlast it.
    LentRecorders lent;
    const std::vector<Simple> rows = simpleRows();
    EventProgramWriter w = programWriter();
    // Step 2k: the right family; step 2k + 1: the next family, which the action does not drive.
    for (size_t k = 0; k < rows.size(); k++) {
        const Simple& r = rows[k];
        // The remainder wraps the last family to the first: for DRAG, (10 - 2 + 1) % 9 is 0, which
        // gives CIRC.
        const int other = FIRST_MOVER + (r.mover - FIRST_MOVER + 1) % 9;
        // Row 0 takes steps 2 and 3, row 1 steps 4 and 5, and the checking loop has to use the
        // same sums. Constant actions get the parameter as well, though they must ignore it:
        // action 9 is handed 1009 and has to send 1.
        w.event({atStep(static_cast<int>(2 * k + 2))}, {choose(r.mover), ctlAction(r.action, {intParam(1000 + r.action)})});
        w.event({atStep(static_cast<int>(2 * k + 3))}, {choose(other), ctlAction(r.action, {intParam(1000 + r.action)})});
    }
    ControllerFrame f(w);
    ASSERT_NE(f.controller(), nullptr);
    for (size_t k = 0; k < rows.size(); k++) {
        const Simple& r = rows[k];
        SCOPED_TRACE(r.action);
        // The test has to be isnan, because NAN compares unequal even to itself.
        const double value = std::isnan(r.constant) ? 1000 + r.action : r.constant;
        EXPECT_EQ(f.stepRequests(static_cast<int>(2 * k + 2)), on(f.object(r.mover), {{r.code, value}}));
        EXPECT_TRUE(f.stepRequests(static_cast<int>(2 * k + 3)).empty());
    }
}

TEST(MovementController, CompositeActionsComputeFromTheMovementsPositionAndDirection) {
    LentRecorders lent;
    struct Case {
        const char* what;
        int action;
        std::vector<EventParam> params;
        // Matters to actions 53 to 55, which turn by at most the step along the shorter way and do
        // not wrap the result. From 350 to 10 the way is +20, within the step of 30, so 370 is
        // sent; from 10 to 350 it is -20, cut to 5, so 5 is sent. A half turn goes clockwise: 0
        // toward 180 by 10 gives -10. The step loses its fraction and its full turns: 10.7 counts
        // as 10, 370 as 10.
        double direction;  // what code 3867 answers
        // Speed components count upward as positive and fit adding 0.5, then dropping the
        // fraction. Speed 10 toward the target is (6, -8) by its 30, 40, 50 triangle; -8 + 0.5 is
        // -7.5, which becomes -7. At 135 degrees, -7.07 becomes -6 and 7.07 becomes 7.
        std::vector<Sent> sent;
    };
    // Requests that only ask carry the value 0; the reply comes from answers(). They are recorded
    // like the others, so the order of asking is part of what is checked.
    const std::vector<Sent> position = {{3865, 0}, {3866, 0}};  // the object's position asked first
    auto with = [&](std::vector<Sent> after, bool asksDirection = false) {
        std::vector<Sent> s = position;
        if (asksDirection) s.push_back({3867, 0});
        s.insert(s.end(), after.begin(), after.end());
        return s;
    };
    // Angles toward a point are truncated to whole degrees after a negative one gains a turn of
    // 6.283185 radians, slightly less than a full circle. Straight down therefore comes to
    // 269.99998 and sends 269, and the target, at -53.13 degrees, comes to 306.87 and sends 306.
    const Case cases[] = {
        {"46 position", 46, {intParam(7), intParam(-9)}, 0, {{3845, 7}, {3846, -9}}},
        {"47 toward 90 degrees", 47, {intParam(90), intParam(10)}, 0, {{3848, 0}, {3849, 10}}},
        {"47 toward 135 degrees: half up toward zero", 47, {intParam(135), intParam(10)}, 0, {{3848, -6}, {3849, 7}}},
        {"48 toward a point above", 48, {realParam(100), realParam(50), intParam(8)}, 0, with({{3848, 0}, {3849, 8}})},
        {"49 toward an object", 49, {objectParam(TARGET), intParam(10)}, 0, with({{3848, 6}, {3849, -7}})},
        {"59 adds toward 90 degrees", 59, {intParam(90), intParam(10)}, 0, {{3857, 0}, {3858, 10}}},
        {"60 adds toward a point", 60, {realParam(100), realParam(50), intParam(8)}, 0, with({{3857, 0}, {3858, 8}})},
        {"61 adds toward an object", 61, {objectParam(TARGET), intParam(10)}, 0, with({{3857, 6}, {3858, -7}})},
        {"51 straight down is 269", 51, {realParam(100), realParam(200)}, 0, with({{3850, 269}})},
        {"52 toward an object", 52, {objectParam(TARGET)}, 0, with({{3850, 306}})},
        {"66 gravity straight down", 66, {realParam(100), realParam(200)}, 0, with({{3862, 269}})},
        {"67 gravity toward an object", 67, {objectParam(TARGET)}, 0, with({{3862, 306}})},
        {"53 350 to 10 by 30: 370, not 10", 53, {intParam(10), intParam(30)}, 350, {{3867, 0}, {3850, 370}}},
        {"53 10 to 350 by 5: clockwise to 5", 53, {intParam(350), intParam(5)}, 10, {{3867, 0}, {3850, 5}}},
        {"53 target -30 keeps its sign", 53, {intParam(-30), intParam(100)}, 0, {{3867, 0}, {3850, -30}}},
        {"53 step 370 is 10", 53, {intParam(180), intParam(370)}, 0, {{3867, 0}, {3850, -10}}},
        {"54 toward a point by 10.7", 54, {realParam(200), realParam(0), realParam(10.7)}, 0, with({{3850, 10}}, true)},
        {"55 toward an object, reached", 55, {objectParam(TARGET), realParam(20.9)}, 300, with({{3850, 306}}, true)},
        {"68 sends nothing", 68, {}, 0, {}},
    };
    EventProgramWriter w = programWriter();
    for (size_t k = 0; k < std::size(cases); k++)
        w.event({atStep(static_cast<int>(k + 2))}, {choose(VECT), ctlAction(cases[k].action, cases[k].params)});
    ControllerFrame f(w);
    // The same position as the mover's place in the level, so the offsets to the target and to the
    // given points can be worked out from (100, 100).
    answers()[3865] = 100;
    answers()[3866] = 100;
    for (size_t k = 0; k < std::size(cases); k++) {
        SCOPED_TRACE(cases[k].what);
        answers()[3867] = cases[k].direction;
        EXPECT_EQ(f.stepRequests(static_cast<int>(k + 2)), on(f.object(VECT), cases[k].sent));
    }
}

TEST(MovementController, DragAndDropZoneAndGridOrigin) {
    LentRecorders lent;
    EventProgramWriter w = programWriter();
    // The zone is given by its edges but sent as corner and size: 110 - 10 is the width 100, 70 -
    // 20 the height 50.
    w.event({atStep(2)}, {choose(DRAG), ctlAction(97, {eventparam::zone(47, 10, 20, 110, 70)})});
    // One integer packs both coordinates: the low 16 bits, 64, go out as 4154 and the high 16
    // bits, 48, as 4155.
    w.event({atStep(3)}, {choose(DRAG), ctlAction(104, {intParam(48 * 65536 + 64)})});
    // Shows that the halves differ in sign: with all bits set, the low half is read unsigned as
    // 65535 and the high half signed as -1.
    w.event({atStep(4)}, {choose(DRAG), ctlAction(104, {intParam(-1)})});
    w.event({atStep(5)}, {choose(VECT), ctlAction(97, {eventparam::zone(47, 10, 20, 110, 70)}), ctlAction(104, {intParam(5)})});
    ControllerFrame f(w);
    CObject* d = f.object(DRAG);
    EXPECT_EQ(f.stepRequests(2), on(d, {{4149, 10}, {4150, 20}, {4151, 100}, {4152, 50}}));
    EXPECT_EQ(f.stepRequests(3), on(d, {{4154, 64}, {4155, 48}}));
    EXPECT_EQ(f.stepRequests(4), on(d, {{4154, 65535}, {4155, -1}}));
    EXPECT_TRUE(f.stepRequests(5).empty());
}

TEST(MovementController, DragAndDropSettersReadTheirExpressionEvenWithoutAnObject) {
    // A random draw in the parameter moves the run's seed only when the parameter is read.
    LentRecorders lent;
    ExpressionWriter draw;
    draw.function(-1, 1).integer(100).close();
    EventProgramWriter w = programWriter();
    w.event({atStep(2)}, {ctlAction(98, {exprParam(draw)})});   // drag and drop: read, then no object
    w.event({atStep(3)}, {ctlAction(0, {exprParam(draw)})});    // circular: no object, not read
    w.event({atStep(4)}, {ctlAction(104, {exprParam(draw)})});
    ControllerFrame f(w);
    for (int s : {2, 3, 4}) {
        SCOPED_TRACE(s);
        const uint16_t seed = f.run->rh3Graine;
        EXPECT_TRUE(f.stepRequests(s).empty());
        // The comparison holds as long as nothing else in the step draws a random number; another
        // draw would change the seed in step 3 too.
        EXPECT_EQ(f.run->rh3Graine != seed, s != 3);
    }
}

// ---- Readings.
TEST(MovementController, ReadingsAskTheAddressedObjectOrAnswerTheirDefault) {
    LentRecorders lent;
    struct Case {
        const char* what;
        int number;
        int mover;       // chosen first (0: none)
        bool byFixed;    // the parameter is the fixed value of `fixedOf` instead of 0
        int fixedOf;
        double answer;   // what the movement answers
        double expected;
        bool isDouble;
        int code;        // the request expected, 0 for none
    };
    // The replies differ from the defaults, so a default result shows that the reply was not used.
    // Without a usable object the result is 0, a double for the vector family, and -1 for the
    // spaceship expression. Except for the vector family, fractions are cut toward zero: -12.9
    // reads as -12.
    const Case cases[] = {
        {"circular without object", 0, 0, false, 0, 5, 0, false, 0},
        {"vector without object", 40, 0, false, 0, 5, 0, true, 0},
        {"spaceship without object", 61, 0, false, 0, 5, -1, false, 0},
        {"drag and drop without object", 74, 0, false, 0, 5, 0, false, 0},
        {"circular truncates", 4, CIRC, false, 0, 12.9, 12, false, 3358},
        {"circular truncates toward zero", 7, CIRC, false, 0, -12.9, -12, false, 3361},
        {"polygon", 14, POLY, false, 0, 3, 3, false, 3456},
        {"sine wave", 24, SINE, false, 0, 4, 4, false, 3562},
        {"ellipse", 26, ELLI, false, 0, 5, 5, false, 3652},
        {"invaders", 38, INVA, false, 0, 6, 6, false, 3754},
        {"vector keeps the fraction", 49, VECT, false, 0, 12.9, 12.9, true, 3874},
        {"spaceship", 65, SHIP, false, 0, 7, 7, false, 16},
        {"drag and drop", 67, DRAG, false, 0, 8, 8, false, 4158},
        {"current object of another family", 0, POLY, false, 0, 5, 0, false, 0},
        {"a fixed value, whatever the current object", 3, VECT, true, CIRC, 9, 9, false, 3357},
        {"a fixed value of another movement: asked anyway", 3, 0, true, POLY, 9, 9, false, 3357},
        {"a fixed value of an object without movement", 3, 0, true, TARGET, 9, 0, false, 0},
        {"bounce coefficient: always 0", 50, VECT, false, 0, 9, 0, false, 0},
        {"past the last expression", 75, VECT, false, 0, 9, 0, false, 0},
    };
    EventProgramWriter w = programWriter();
    // Built while the program has no events yet, since the events written below need the fixed
    // values as parameters.
    ControllerFrame probe(w);  // for the fixed values, which are the same in every frame written alike
    for (size_t k = 0; k < std::size(cases); k++) {
        const Case& c = cases[k];
        std::vector<EventRecord> acts;
        if (c.mover != 0) acts.push_back(choose(c.mover));
        // Parameter 0 means the current object; any other number here is the fixed value of the
        // object to ask.
        const int32_t param = c.byFixed ? probe.object(c.fixedOf)->fixedValue() : 0;
        acts.push_back(setGlobal(G_RESULT, extExpression(EXT, CTL, c.number, {I(param)})));
        w.event({atStep(static_cast<int>(k + 2))}, acts);
    }
    ControllerFrame f(w);
    for (size_t k = 0; k < std::size(cases); k++) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        answers().clear();
        if (c.code != 0) answers()[c.code] = c.answer;
        // emplace leaves an entry that is already there, so the case's own reply stands, while
        // these two codes have a reply in every case.
        for (int code : {3357, 3358}) answers().emplace(code, c.answer);
        std::vector<Request> r = f.stepRequests(static_cast<int>(k + 2));
        EXPECT_EQ(f.gd(G_RESULT), c.expected);
        EXPECT_EQ(f.gIsDouble(G_RESULT), c.isDouble);
        if (c.code != 0) {
            const CObject* o = f.object(c.byFixed ? c.fixedOf : c.mover);
            EXPECT_EQ(r, on(o, {{c.code, 0}}));
        } else if (c.number != 3) {
            // The expression 3 case without a code, on the object without movement, is judged by
            // its result alone.
            EXPECT_TRUE(r.empty());
        }
    }
}

TEST(MovementController, CountsPresentationStepsAndGeometry) {
    LentRecorders lent;
    struct Case {
        const char* what;
        int number;
        std::vector<Arg> args;
        double expected;
        bool isDouble;
    };
    // The Angle2Dir results fit 32 directions of 11.25 degrees: add half a direction, divide, drop
    // the fraction, and let 32 become 0. So 354 gives 31.97 and 31, 355 gives 32.06 and 0, -6
    // gives -0.03 and 0, and -20 gives -1.28 and -1, which stays negative. Dir2Angle takes the
    // remainder by 32 first, so 33 counts as 1.
    std::vector<Case> cases = {
        {"three circular objects", 8, {}, 3, false},
        {"one vector object, as a double", 51, {}, 1, true},
        {"one presentation object", 54, {}, 1, false},
        {"presentation index from its movement", 52, {}, 4, false},
        {"presentation last index", 53, {}, 9, false},
        {"distance of points", 56, {D(0), D(0), D(3), D(4)}, 5, true},
        {"angle of points straight below", 58, {D(10), D(10), D(10), D(50)}, (-1.5707963267948966 + 6.283185) * 57.29577951308232, true},
        {"angle of points up and left", 58, {D(10), D(10), D(0), D(0)}, std::atan2(10.0, -10.0) * 57.29577951308232, true},
        {"Angle2Dir 354", 59, {I(354)}, 31, false},
        {"Angle2Dir 355", 59, {I(355)}, 0, false},
        {"Angle2Dir -6", 59, {I(-6)}, 0, false},
        {"Angle2Dir -20", 59, {I(-20)}, -1, false},
        {"Dir2Angle 33", 60, {I(33)}, 11.25, true},
        {"Dir2Angle -1", 60, {I(-1)}, -11.25, true},
        {"distance to a missing current object", 55, {I(0), I(0)}, -1, true},
        {"angle to a missing current object", 57, {I(0), I(0)}, -1, true},
    };
    EventProgramWriter w = programWriter();
    for (size_t k = 0; k < cases.size(); k++)
        w.event({atStep(static_cast<int>(k + 2))}, {setGlobal(G_RESULT, extExpression(EXT, CTL, cases[k].number, cases[k].args))});
    // Three circulars on one spot, so the count has to come from the objects placed and not from
    // the types.
    ControllerFrame f(w, 3);
    answers()[3949] = 4;
    answers()[3950] = 9;
    for (size_t k = 0; k < cases.size(); k++) {
        SCOPED_TRACE(cases[k].what);
        f.step(static_cast<int>(k + 2));
        // Close enough to tell the turn of 6.283185 from an exact full circle, so the expected
        // angles must be written with the same constant.
        EXPECT_DOUBLE_EQ(f.gd(G_RESULT), cases[k].expected);
        EXPECT_EQ(f.gIsDouble(G_RESULT), cases[k].isDouble);
    }
}

TEST(MovementController, DistancesAndAnglesBetweenObjects) {
    LentRecorders lent;
    EventProgramWriter w = programWriter();
    ControllerFrame probe(w);
    const int32_t target = probe.object(TARGET)->fixedValue();
    // The current object (any extension movement) at (100, 100) and the target at (130, 140).
    w.event({atStep(2)}, {choose(SHIP), setGlobal(G_RESULT, extExpression(EXT, CTL, 55, {I(0), I(target)})),
                          setGlobal(G_OTHER, extExpression(EXT, CTL, 57, {I(0), I(target)}))});
    // Adding 0x7FFF moves the slot number in the low half to one that holds nothing. The angle is
    // asked from the target to itself, where both offsets are 0.
    w.event({atStep(3)}, {setGlobal(G_RESULT, extExpression(EXT, CTL, 55, {I(target), I(target + 0x7FFF)})),
                          setGlobal(G_OTHER, extExpression(EXT, CTL, 57, {I(target), I(target)}))});
    ControllerFrame f(w);
    f.step(2);
    EXPECT_DOUBLE_EQ(f.gd(G_RESULT), 50);
    // Screen y grows downward, so the rise is 100 - 140 = -40; the negative angle then gains a
    // turn, about 306.87 degrees.
    EXPECT_DOUBLE_EQ(f.gd(G_OTHER), (std::atan2(-40.0, 30.0) + 6.283185) * 57.29577951308232);
    f.step(3);
    EXPECT_DOUBLE_EQ(f.gd(G_RESULT), -1);  // the second names an empty slot
    EXPECT_DOUBLE_EQ(f.gd(G_OTHER), 0);
}

// ---- The real movements, set and read back through the controller.
TEST(MovementController, EachFamilySetsAndReadsItsRealMovement) {
    struct Case {
        int mover, set, read;
        int32_t value;
        double expected;
    };
    // No recorders are lent here, so the values pass through the real movements. Action and
    // expression numbers of one property differ: the polygon's action 14 is read back by
    // expression 11.
    const Case cases[] = {
        {CIRC, 4, 4, 77, 77},       {POLY, 14, 11, 6, 6},     {SINE, 23, 21, 33, 33},   {ELLI, 34, 28, 41, 41},
        {INVA, 40, 35, 12, 12},     {VECT, 63, 47, 250, 250}, {SHIP, 81, 61, 15, 15},   {DRAG, 100, 69, 120, 120},
        {CIRC, 0, 0, -40, -40},     {DRAG, 106, 72, 16, 16},  {SHIP, 79, 63, 20, 20},   {VECT, 44, 40, 321, 321},
    };
    EventProgramWriter w = programWriter();
    for (size_t k = 0; k < std::size(cases); k++) {
        const Case& c = cases[k];
        // Setting and reading share one event and run in the order written, so the reading follows
        // directly on the setting.
        w.event({atStep(static_cast<int>(k + 2))},
                {choose(c.mover), ctlAction(c.set, {intParam(c.value)}), setGlobal(G_RESULT, extExpression(EXT, CTL, c.read, {I(0)}))});
    }
    ControllerFrame f(w);
    for (size_t k = 0; k < std::size(cases); k++) {
        SCOPED_TRACE(testing::Message() << "action " << cases[k].set << " expression " << cases[k].read);
        f.step(static_cast<int>(k + 2));
        EXPECT_DOUBLE_EQ(f.gd(G_RESULT), cases[k].expected);
    }
}

// ---- The current object.
TEST(MovementController, TheCurrentObjectIsForgottenOnceDestroyedAndNotTakenForItsSlotsNewcomer) {
    LentRecorders lent;
    EventProgramWriter w = programWriter();
    // The steps serve as commands that can be run in any order and more than once: 2 chooses, 3
    // shows by its request who is current, 4 destroys and 5 tries choices that must not take.
    w.event({atStep(2)}, {choose(CIRC)});
    w.event({atStep(3)}, {ctlAction(4, {intParam(5)})});
    w.event({atStep(4)}, {action(ACTIVE, 24, CIRC)});
    w.event({atStep(5)}, {choose(NONE_PLACED), choose(TARGET)});  // no object, no movement: unchanged
    ControllerFrame f(w);
    f.step(2);
    CObject* c = f.object(CIRC);
    EXPECT_EQ(f.stepRequests(3), on(c, {{3349, 5}}));
    f.step(5);
    EXPECT_EQ(f.stepRequests(3), on(c, {{3349, 5}}));
    // Kept now, because c must not be followed once step 4 has destroyed the object.
    const int16_t slot = c->hoNumber;
    f.step(4);
    ASSERT_TRUE(f.objects(CIRC).empty());
    // Destruction does not clear the reference. It is checked and dropped when an action next uses
    // it, as the step 3 below shows.
    EXPECT_TRUE(f.controller()->currentObject.isSet());
    // A newcomer of the same type in the freed slot, where the old object lay.
    ASSERT_EQ(f.run->f_CreateObject(-1, CIRC, 0, 0, 0, 0, -1, slot), slot);
    // The slot is occupied again, yet nothing is sent: the reference has to tell the newcomer from
    // the object it was set to, not merely find the slot filled.
    EXPECT_TRUE(f.stepRequests(3).empty());
    EXPECT_FALSE(f.controller()->currentObject.isSet());
    // The newcomer becomes current only when chosen.
    f.step(2);
    EXPECT_EQ(f.stepRequests(3), on(f.object(CIRC), {{3349, 5}}));
}

TEST(MovementController, AFixedValueChoosesWhateverObjectHoldsItsSlot) {
    LentRecorders lent;
    EventProgramWriter w = programWriter();
    ControllerFrame probe(w);
    const int32_t fixed = probe.object(POLY)->fixedValue();
    // Keeps the slot number in the low 16 bits and replaces the high half, so the value matches
    // the polygon's slot but not its own fixed value.
    w.event({atStep(2)}, {ctlAction(75, {intParam(static_cast<int32_t>((fixed & 0xFFFF) | 0x7FFF0000))})});
    w.event({atStep(3)}, {ctlAction(12, {intParam(9)})});
    w.event({atStep(4)}, {ctlAction(75, {intParam(0x7FFF)})});
    ControllerFrame f(w);
    f.step(2);  // another creation number, the same slot
    EXPECT_EQ(f.stepRequests(3), on(f.object(POLY), {{3445, 9}}));
    // What is kept is the true fixed value of the object found, not the altered number passed in,
    // so later checks of the reference succeed.
    EXPECT_EQ(f.controller()->currentObject.fixed(), f.object(POLY)->fixedValue());
    f.step(4);  // an empty slot after it changes nothing
    EXPECT_EQ(f.stepRequests(3), on(f.object(POLY), {{3445, 9}}));
}

TEST(MovementController, ACurrentObjectWhoseMovementChangesFamilyStaysCurrent) {
    LentRecorders lent;
    EventProgramWriter w = programWriter();
    w.event({atStep(2)}, {choose(CIRC)});
    // Both families' actions run in each step 3, and the request that arrives tells which family
    // the current object belongs to at that moment: 3345 for circular, 3445 for polygon.
    w.event({atStep(3)}, {ctlAction(0, {intParam(1)}), ctlAction(12, {intParam(2)})});
    // The circular mover's second movement is a polygon, its third no extension movement; its
    // module's name differs in letter case.
    MovementDefinition still;
    still.kind = 0;
    ControllerFrame f(w, 1, {onModule(u"Quandrel-CIRCULAR"), onModule(mod::regpolygon), still});
    f.step(2);
    CObject* c = f.object(CIRC);
    EXPECT_EQ(f.stepRequests(3), on(c, {{3345, 1}}));
    c->rom->selectMovement(c, 1);
    EXPECT_EQ(f.stepRequests(3), on(c, {{3445, 2}}));
    c->rom->selectMovement(c, 2);
    EXPECT_TRUE(f.stepRequests(3).empty());
    // Having no extension movement silences the actions without clearing the choice, so going back
    // to movement 0 needs no new choose().
    EXPECT_TRUE(f.controller()->currentObject.isSet());
    c->rom->selectMovement(c, 0);
    EXPECT_EQ(f.stepRequests(3), on(c, {{3345, 1}}));
}

}  // namespace movementcontroller_test
}  // namespace motiontest
