/*
 * Runs small event programs through the real run loop and checks what they leave behind. A test
 * writes events with an EventProgramWriter, hands them to a CommonFrame, prepares objects, ticks,
 * and reads alterable values, global values or object fields; only the ink name test calls a
 * routine directly. The effect of a condition is seen through an action: a value set on the
 * selected objects shows who passed, and a global value shows whether the event ran. Building the
 * frame already runs an opening loop, so preparation and clearing come after construction and
 * before the first tick that counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CCommonRoutines.h"
#include "CBkd2.h"
#include "CLayer.h"
#include "CRunFrame.h"
#include "CImage.h"
#include "CImageBank.h"
#include "CRunApp.h"
#include "ImageWriter.h"
#include "ObjectWriter.h"
#include "Events/CommonRoutineFixture.h"

namespace commonroutine_test {

using namespace commontest;

// Hands out x positions type by type, in table order within a type. With three A and two C, {A, C}
// and {0, 10, 20, 40, 50} put the actives at 0, 10, 20 and the counters at 40, 50. Objects beyond
// the end of the list keep their x, and surplus positions are ignored. Only hoX is written, so y
// stays as the frame placed it.
void place(CommonFrame& f, std::initializer_list<int16_t> types, std::vector<int32_t> xs) {
    size_t k = 0;
    for (int16_t oi : types)
        for (CObject* ho : f.objects(oi))
            if (k < xs.size()) ho->hoX = xs[k++];
}

// One row of the selection table. The same oi aims the action and chooses which types are read
// back, so it has to match the object the condition names, and the length of selected has to match
// the objects of those types.
struct WalkerCase {
    const char* name;
    EventRecord condition;
    int oi;                                 // the objects the selection is read from (A or QUAL)
    std::function<void(CommonFrame&)> set;  // prepares the objects
    std::vector<int32_t> selected;          // per object of A (then C for QUAL): 1 selected
};

// Each row gets its own frame, with the condition behind an always condition and an action that
// sets value 0 to 1. The action reaches just the objects the condition left selected, so the ones
// among the values are the selection itself.
TEST(CommonConditions, WalkerSelectsThePassingObjects) {
    // The code is the comparison stored in the expression parameter. The rows pin it down: 0
    // equal, 1 different, 2 lower or equal, 3 lower, 4 greater or equal, 5 greater, and a code
    // outside these passes no object.
    auto cmpX = [](int oi, int32_t v, int code) {
        return condition(typeOf(oi), -17, oi, {expr(v, code)});
    };
    // With these positions, greater or equal to 20 over the qualifier drops the actives at 0 and
    // 10 and keeps the one at 20 and both counters: 0, 0, 1, 1, 1.
    auto xs = [](CommonFrame& f) { place(f, {A, C}, {0, 10, 20, 40, 50}); };
    // Bit 1 is set on the first active and the second counter, bit 0 on the third active. Asking
    // for flag 33 must select only the first active, which shows that the number wraps by 32 to
    // bit 1; bit 0 on the third one would expose a wrong wrap. Flag 1 off over the qualifier gives
    // the complement: 0, 1, 1, 1, 0.
    auto flags = [](CommonFrame& f) {
        std::vector<CObject*> a = f.objects(A);
        a[0]->rov->rvValueFlags = 0x2;
        a[2]->rov->rvValueFlags = 0x1;
        f.objects(C)[1]->rov->rvValueFlags = 0x2;
    };
    // Puts 7 in value 3 of the middle active and 2 in the others, so one object alone can pass the
    // equality. Value 3 is used because value 0 receives the result and is cleared before the
    // tick.
    auto value = [](CommonFrame& f) {
        f.objects(A)[1]->rov->getValue(0)->forceInt(0);
        for (CObject* ho : f.objects(A)) ho->rov->getValue(3)->forceInt(ho == f.objects(A)[1] ? 7 : 2);
    };
    // For rows that rely on the state the frame starts with, or on a parameter that is out of
    // range.
    auto none = [](CommonFrame&) {};
    // The negated rows matter as a pair with the plain ones: negation turns the test of each
    // object round, so a facing mask of 0, which no object meets, selects all three once negated.
    // In the qualifier rows the last two entries are the counters, which lack movement, animation
    // and sprite parts and still have to give a definite answer.
    const std::vector<WalkerCase> cases = {
        {"x equal", cmpX(A, 10, 0), A, xs, {0, 1, 0}},
        {"x different", cmpX(A, 10, 1), A, xs, {1, 0, 1}},
        {"x lower or equal", cmpX(A, 10, 2), A, xs, {1, 1, 0}},
        {"x lower", cmpX(A, 10, 3), A, xs, {1, 0, 0}},
        {"x greater or equal", cmpX(A, 10, 4), A, xs, {0, 1, 1}},
        {"x greater", cmpX(A, 10, 5), A, xs, {0, 0, 1}},
        {"x code 7 fails every object", cmpX(A, 10, 7), A, xs, {0, 0, 0}},
        {"x over a qualifier of an active and a counter", cmpX(QUAL, 20, 4), QUAL, xs, {0, 0, 1, 1, 1}},
        {"flag 33 is flag 1", condition(2, -25, A, {expr(33)}), A, flags, {1, 0, 0}},
        {"flag off over the qualifier", condition(2, -24, QUAL, {expr(1)}), QUAL, flags, {0, 1, 1, 1, 0}},
        {"alterable value 3 equals 7", condition(2, -27, A, {eventparam::valueNumber(3), expr(7)}), A, value, {0, 1, 0}},
        {"alterable value 26 fails", condition(2, -27, A, {eventparam::valueNumber(26), expr(0)}), A, none, {0, 0, 0}},
        {"facing mask 0 fails", condition(2, -8, A, {eventparam::direction(0)}), A, none, {0, 0, 0}},
        {"facing mask 0 negated holds", negated(condition(2, -8, A, {eventparam::direction(0)})), A, none, {1, 1, 1}},
        {"facing direction 0 by mask", condition(2, -8, QUAL, {eventparam::direction(1)}), QUAL, none, {1, 1, 1, 1, 1}},
        {"stopped, negated: no part moves", negated(condition(2, -7, QUAL)), QUAL, none, {0, 0, 0, 0, 0}},
        {"animation 0 playing, negated: no object plays it", negated(condition(2, -3, QUAL, {eventparam::animation(0)})),
         QUAL, none, {1, 1, 1, 1, 1}},
        {"visible: a counter's missing sprite part hides nothing", condition(2, -29, QUAL), QUAL, none, {1, 1, 1, 1, 1}},
        {"speed 0 over the qualifier", condition(2, -15, QUAL, {expr(0)}), QUAL, none, {1, 1, 1, 1, 1}},
    };
    for (const WalkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always(), c.condition}, {setValue(c.oi, 0, 1)});
        CommonFrame f(w);
        ASSERT_NE(f.run, nullptr);
        // Preparation goes before clearValues, which resets value 0 only; flags, positions and
        // value 3 survive it. Clearing is needed because the opening loop may already have written
        // ones for objects in their starting state.
        c.set(f);
        f.clearValues();
        f.tick();
        // A comes before C here as in the expected lists, since values() joins the types in the
        // order given.
        std::vector<int16_t> types = c.oi == QUAL ? std::vector<int16_t>{A, C} : std::vector<int16_t>{A};
        EXPECT_EQ(f.values(types), c.selected);
    }
}

// These conditions are judged on a number of objects, so the table records only whether the event
// ran, in global value 0. The random pick is checked apart, by summing over many loops.
TEST(CommonConditions, CountsAndRandomPick) {
    struct Case {
        const char* name;
        EventRecord condition;
        bool holds;
    };
    // The frame has three A at (0, 0), (10, 10) and (20, 20), then one B, then two counters. The
    // zone from -5 to 15 therefore holds two of A, and the qualifier counts 3 + 2 = 5 because B is
    // not in it.
    const std::vector<Case> cases = {
        {"three of A", condition(2, -32, A, {expr(3)}), true},
        {"five in the qualifier", condition(2, -32, QUAL, {expr(5)}), true},
        {"none left of A fails", condition(2, -33, A), false},
        {"two objects in the zone", condition(2, -30, A, {eventparam::zone(-5, -5, 15, 15), expr(2)}), true},
        {"no object in an empty zone", condition(2, -31, A, {eventparam::zone(500, 500, 600, 600)}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always(), c.condition}, {action(-1, 3, -1, {eventparam::shortValue(50, 0), expr(1)})});
        CommonFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        EXPECT_EQ(f.run->rhApp->getGlobalValueAt(0)->getInt(), c.holds ? 1 : 0);
    }
    // One object is picked per loop and gains 1, so 30 loops must add up to exactly 30: two picks
    // in a loop would give more, none would give less. That each object is picked at least once
    // rests on chance; with an even pick the odds of missing one are about 3 x (2/3)^30, or 0.0016
    // percent.
    EventProgramWriter w;
    w.event({always(), condition(2, -34, A)}, {addValue(A, 0, 1)});
    CommonFrame f(w);
    ASSERT_NE(f.run, nullptr);
    // Drops the pick made in the opening loop, which would otherwise make the sum 31.
    f.clearValues();
    for (int i = 0; i < 30; i++) f.tick();
    std::vector<int32_t> v = f.values({A});
    EXPECT_EQ(v[0] + v[1] + v[2], 30);  // one object each loop
    for (int32_t n : v) EXPECT_GT(n, 0);
}

// The counters have no sprite part: overlaps go by their boxes.
TEST(CommonConditions, OverlapPlainByQualifierAndNegated) {
    // The field holds tells whether the event ran at all; selected is compared only when it did,
    // since otherwise no action writes a value.
    struct Case {
        const char* name;
        EventRecord condition;
        int actOn;
        std::vector<int32_t> xs;  // the two counters
        std::vector<int32_t> selected;
        bool holds;
    };
    // The object parameter carries the kind next to the handle: 2 for the qualifier, as in the
    // frame's qualifier table, and 7 for the counter type.
    auto overlap = [](int oi2, bool negate = false) {
        EventRecord r = condition(7, -4, C, {eventparam::object(oi2, oi2 == QUAL ? 2 : 7)});
        return negate ? negated(r) : r;
    };
    // The boxes are 10 wide, so counters at 0 and 5 overlap (0 to 10 against 5 to 15) and those at
    // 0 and 100 do not. Both sides of the condition name the same type, so the row for counters
    // apart also shows that an object is not counted as overlapping itself. Negated, the condition
    // fails outright when there is an overlap, instead of selecting the rest.
    const std::vector<Case> cases = {
        {"two counters overlapping", overlap(C), C, {0, 5}, {1, 1}, true},
        {"apart", overlap(C), C, {0, 100}, {0, 0}, false},
        {"negated, apart", overlap(C, true), C, {0, 100}, {1, 1}, true},
        {"negated, one overlaps", overlap(C, true), C, {0, 5}, {0, 0}, false},
        {"by qualifier", overlap(QUAL), C, {0, 5}, {1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always(), c.condition}, {setValue(c.actOn, 0, 1), action(-1, 3, -1, {eventparam::shortValue(50, 0), expr(1)})});
        // No A and no B are placed, so the qualifier row can only find the other counter.
        CommonFrame f(w, 0, 0, 2);
        ASSERT_NE(f.run, nullptr);
        std::vector<CObject*> counters = f.objects(C);
        // The frame places the counters on a diagonal with sizes of their own. The same y, a fixed
        // 10 x 10 size and a spot of 0 leave x as the one thing that decides the overlap.
        for (size_t i = 0; i < counters.size(); i++) {
            counters[i]->hoX = c.xs[i], counters[i]->hoY = 0;
            counters[i]->hoImgWidth = counters[i]->hoImgHeight = 10;
            counters[i]->hoImgXSpot = counters[i]->hoImgYSpot = 0;
        }
        f.clearValues();
        f.run->rhApp->getGlobalValueAt(0)->forceInt(0);  // the frame's opening loop saw them elsewhere
        f.tick();
        EXPECT_EQ(f.run->rhApp->getGlobalValueAt(0)->getInt(), c.holds ? 1 : 0);
        if (c.holds) { EXPECT_EQ(f.values({C}), c.selected); }
    }
    // Negated without any object of the first type: true.
    EventProgramWriter w;
    // The frame made for this program has one A, no B and two counters, so the condition's first
    // type is empty. Nothing is cleared beforehand: the event sets 1 and never adds, so the
    // opening loop cannot alter the result.
    w.event({always(), negated(condition(2, -4, B, {eventparam::object(C, 7)}))},
            {action(-1, 3, -1, {eventparam::shortValue(50, 0), expr(1)})});
    CommonFrame f(w, 1, 0, 2);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    EXPECT_EQ(f.run->rhApp->getGlobalValueAt(0)->getInt(), 1);
}

// The fixture raises the collision from A's turn according to a fixed pattern. A contact that goes
// on must not run the event a second time, but a stop action in it has to be carried out in each
// further loop, or the object would push on into the obstacle.
TEST(CommonTriggers, CollisionRunsOnceWhenItBeginsAndAStopActionEveryLoop) {
    for (bool withStop : {false, true}) {
        SCOPED_TRACE(withStop ? "with a stop action" : "plain");
        EventProgramWriter w;
        EventRecord hit = objectevent::collision(2, A, B, 2);
        hit.identifier = 9;
        std::vector<EventRecord> acts = {addValue(A, 0, 1)};
        if (withStop) acts.push_back(action(2, 4, A));
        w.event({hit}, acts);
        CommonFrame f(w, 1, 1, 0);
        ASSERT_NE(f.run, nullptr);
        CObject* a = f.objects(A)[0];
        f.parts.first = a;
        f.parts.second = f.objects(B)[0];
        // Declared ahead of the lambda, which captures it by reference, so that the parts read the
        // entry of the loop being ticked. The for statement below reuses this variable; a new one
        // declared there would leave the lambda at entry 0.
        int loop = 0;
        // Contact in loops 0 to 4, a gap in loop 5, and contact again in loop 6. The gap is what
        // lets the last contact count as a new collision.
        const std::vector<bool> touching = {true, true, true, true, true, false, true};
        f.parts.colliding = [&] { return touching[static_cast<size_t>(loop)]; };
        f.clearValues();
        std::vector<int32_t> runs;
        for (loop = 0; loop < 7; loop++) {
            f.tick();
            runs.push_back(CommonFrame::value(a));
        }
        // The value is 1 after the first contact, stays there through the repeats and the gap, and
        // reaches 2 in loop 6. A stop action changes nothing here, because the repeats leave the
        // adding action out.
        EXPECT_EQ(runs, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 2}));
        // Six entries for seven loops, since loop 5 raises nothing. The first and the last are
        // fresh contacts and run the whole event; the four between ask for the stops alone, and
        // only if the event has a stop action.
        std::vector<bool> expectedStops = {false, withStop, withStop, withStop, withStop, false};
        EXPECT_EQ(f.parts.stopOnly, expectedStops);
    }
}

// A repeated collision runs, of its event's actions, the stops and bounces of the type of the object
// that raised it alone, named by that type or by a qualifier listing it: the event's other actions
// and those of the other object's type stay out. An action that runs clears its record's no-object
// mark, which the test sets before the repeated loop.
TEST(CommonTriggers, RepeatedCollisionRunsTheRaisingTypesStopsAlone) {
    // The conditionOi and raiser fields are separate because a qualifier's collision is raised by
    // an object of one of its types.
    struct Case {
        const char* name;
        int conditionOi;        // the collision condition's object: a type or the qualifier
        int16_t raiser, other;  // the object whose turn raises the collision, and the one it meets
        std::vector<bool> ran;  // per action: add to A's value, stop A, bounce the qualifier, stop B, bounce B
    };
    // The qualifier lists A and C but not B. Its bounce therefore belongs to A's side: it runs in
    // both rows where A raises the collision and stays out when B does, where B's own stop and
    // bounce run.
    const std::vector<Case> cases = {
        {"raised by A", A, A, B, {false, true, true, false, false}},
        {"raised by B", B, B, A, {false, false, false, true, true}},
        {"a qualifier's collision raised by A", QUAL, A, B, {false, true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        // The second object of the condition is the type that does not raise the collision: A when
        // the condition is on B, and B for A and for the qualifier.
        EventRecord hit = objectevent::collision(2, c.conditionOi, c.conditionOi == B ? A : B, 2);
        hit.identifier = 9;
        w.event({hit}, {addValue(A, 0, 1), action(2, 4, A), action(2, 9, QUAL), action(2, 4, B), action(2, 9, B)});
        CommonFrame f(w, 1, 1, 0);
        ASSERT_NE(f.run, nullptr);
        f.parts.first = f.objects(c.raiser)[0];
        f.parts.second = f.objects(c.other)[0];
        f.parts.colliding = [] { return true; };
        f.clearValues();
        f.tick();
        const size_t actions = c.ran.size();
        // Record 0 of the event is its single condition, so action k is record 1 + k. The marks
        // are set between the two loops, after the full run, so a cleared mark can only come from
        // the repeated collision.
        for (size_t k = 0; k < actions; k++) {
            tagEVT act = f.linked->record(0, static_cast<int>(1 + k));
            act.setEvtFlags(act.evtFlags() | ACTFLAGS_NOOBJECT);
        }
        f.tick();
        // Checks the premise before the marks are read: the first loop ran the whole event and the
        // second was a repeat. Without it the marks could be read after the wrong kind of run.
        ASSERT_EQ(f.parts.stopOnly, (std::vector<bool>{false, true}));
        std::vector<bool> ran;
        for (size_t k = 0; k < actions; k++)
            ran.push_back((f.linked->record(0, static_cast<int>(1 + k)).evtFlags() & ACTFLAGS_NOOBJECT) == 0);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(CommonFrame::value(f.objects(A)[0]), 1);  // the event's whole run, in the first loop only
    }
}

// Value 2 is worked as 8 + 3 - 1 = 10. As the set comes first, each loop starts the sum afresh and
// the opening loop does no harm. Value numbers 26 and -1 and string number 10 lie outside the
// ranges and must leave the neighbouring last slots, value 25 and string 9, untouched.
TEST(CommonActions, ValuesFlagsAndStrings) {
    EventProgramWriter w;
    w.event({always()}, {setValue(A, 26, 5), setValue(A, -1, 5), setValue(A, 2, 8), addValue(A, 2, 3),
                         action(2, 33, A, {eventparam::valueNumber(2), expr(1)}),
                         action(2, 35, A, {expr(40)}), action(2, 35, A, {expr(33)}),
                         action(2, 37, A, {expr(3)}), action(2, 37, A, {expr(3)}),
                         action(2, 49, A, {eventparam::stringNumber(10), textExpr(u"no")}),
                         action(2, 49, A, {eventparam::stringNumber(1), textExpr(u"yes")})});
    w.groups.back().flags = 0;
    CommonFrame f(w, 3, 0, 1);
    ASSERT_NE(f.run, nullptr);
    // Starts from bit 3 set, so that the two toggles of flag 3 have to bring it back: 0x8, then 0,
    // then 0x8.
    for (CObject* ho : f.objects(A)) ho->rov->rvValueFlags = 0x8;
    f.tick();
    for (CObject* ho : f.objects(A)) {
        EXPECT_EQ(ho->rov->getValue(2)->getInt(), 10);
        EXPECT_EQ(ho->rov->getValue(25)->getInt(), 0);
        EXPECT_EQ(ho->rov->rvValueFlags, 0x8u);  // 40 changes nothing, 33 is beyond the flags, 3 toggled twice
        EXPECT_EQ(ho->rov->getString(1), u"yes");
        EXPECT_EQ(ho->rov->getString(9), u"");
    }
    // The actions name type A, so the counter keeps its 0 although it has values of its own.
    EXPECT_EQ(f.objects(C)[0]->rov->getValue(2)->getInt(), 0);
}

// The first selected object gets the start number and each next one gets 1 more: 10 to 14 for five
// objects.
TEST(CommonActions, SpreadGivesConsecutiveValuesInSelectionOrder) {
    struct Case {
        const char* name;
        EventParam number;
        int slot;  // the value that receives them
    };
    // The second row gives the value number by an expression. 30 is held to the last value, 25,
    // whereas the constant number 26 in the test above is ignored.
    const std::vector<Case> cases = {
        {"value 4", eventparam::valueNumber(4), 4},
        {"a number by expression beyond 25 is 25", eventparam::expression(53, 0, number(30)), 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always()}, {action(2, 34, A, {c.number, expr(10), eventparam::raw(26, {0, 0, 0, 0})})});
        CommonFrame f(w, 5, 0, 0);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        std::vector<int32_t> spread;
        // Read along the type's chain, because that is the order of the selection; table order
        // need not agree with it.
        for (CObject* ho : f.chain(A)) spread.push_back(CommonFrame::value(ho, c.slot));
        EXPECT_EQ(spread, (std::vector<int32_t>{10, 11, 12, 13, 14}));
    }
}

// Both types are destroyed twice by the same event, one with a sprite and one without. B is named
// by no action and must outlive the two loops.
TEST(CommonActions, DestroyTwiceInOneLoopDestroysOnce) {
    EventProgramWriter w;
    w.event({always()}, {action(2, 24, A), action(2, 24, A), action(7, 24, C), action(7, 24, C)});
    CommonFrame f(w, 3, 1, 2);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    f.tick();
    EXPECT_TRUE(f.objects(A).empty());
    EXPECT_TRUE(f.objects(C).empty());
    EXPECT_EQ(f.objects(B).size(), 1u);
}

// The fast loop runs the second event from within the first, between that event's start and its
// shuffle. The inner event selects objects of its own, and the outer one must still shuffle its A
// objects afterwards.
TEST(CommonActions, FastLoopBeforeTheShuffleKeepsTheEventsShuffleList) {
    EventProgramWriter w;
    w.event({always()}, {action(-1, 14, -1, {textExpr(u"l"), expr(1)}), action(2, 25, A)});
    w.event({condition(-1, -16, -1, {textExpr(u"l")})}, {addValue(B, 0, 1)});
    CommonFrame f(w, 3, 1, 0);
    ASSERT_NE(f.run, nullptr);
    // Placed after construction, since the opening loop has already shuffled once; known positions
    // are needed to count the moves.
    place(f, {A}, {0, 100, 200});
    f.clearValues();
    f.tick();
    EXPECT_EQ(CommonFrame::value(f.objects(B)[0]), 1);
    std::vector<int32_t> xs;
    for (CObject* ho : f.objects(A)) xs.push_back(ho->hoX);
    // The shuffle exchanges two objects and leaves the third, for example 100, 0, 200, which
    // counts 1 + 1 + 0 = 2. A lost list would give 0. This has to be counted before the sort
    // below, which discards who stands where.
    int moved = (xs[0] != 0) + (xs[1] != 100) + (xs[2] != 200);
    EXPECT_EQ(moved, 2);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<int32_t>{0, 100, 200}));
}

// Sends movement, direction, animation, ink, scale and angle actions to a selection that mixes
// actives with counters. The counters have neither a movement nor a sprite part, so each action
// has to pass over them and still serve the actives.
TEST(CommonActions, QualifierOfActiveAndCounterThroughMovementAndAnimation) {
    EventProgramWriter w;
    w.event({always()}, {action(2, 6, QUAL, {expr(50)}), action(2, 23, QUAL, {expr(8)}),
                         action(2, 17, QUAL, {eventparam::animation(2)}), action(2, 40, QUAL, {expr(3)}),
                         action(2, 4, QUAL), action(2, 9, QUAL), action(2, 10, QUAL), action(2, 11, QUAL),
                         action(2, 42, QUAL, {expr(5)}), action(2, 19, QUAL, {expr(20)}), action(2, 26, QUAL),
                         action(2, 85, QUAL, {expr(2), expr(0)}), action(2, 88, QUAL, {expr(45), expr(0)}),
                         action(2, 39, QUAL, {expr(64)})});
    // Runs after the first event in the same loop, so it sees the direction just set. The
    // direction is given as an expression, 8 itself, and not as a mask of directions as in the
    // selection table.
    w.event({always(), condition(2, -8, QUAL, {expr(8)})}, {setValue(QUAL, 0, 1)});
    CommonFrame f(w, 2, 0, 2);
    ASSERT_NE(f.run, nullptr);
    f.clearValues();
    f.tick();
    // The actives turned; the counters have no direction to turn and read direction 0.
    EXPECT_EQ(f.values({A, C}), (std::vector<int32_t>{1, 1, 0, 0}));
    // Confirms what the test depends on: the counters really lack both parts, and no action has
    // made them.
    for (CObject* ho : f.objects(C)) {
        EXPECT_EQ(ho->roc, nullptr);
        EXPECT_EQ(ho->ros, nullptr);
    }
    for (CObject* ho : f.objects(A)) EXPECT_EQ(ho->roc->rcDir, 8);
}

// The actions of a row run in order on one active; effect and effectParam are its ink state after
// the last of them.
struct InkCase {
    const char* name;
    std::vector<EventRecord> actions;
    int32_t effect;
    int32_t effectParam;
};

TEST(InkActions, EffectsAndCoefficients) {
    // Under effect 0x1000 the top byte of the parameter is the opacity and the rest the colour.
    // Alpha 55 gives 255 - 55 = 200, or 0xC8, and alpha 300 is held to 255, which gives 0.
    // Semi-transparency counts to 128: 200 is held there, and over coefficients 100 is doubled, so
    // 255 - 200 = 55, or 0x37. Colours come with red in the low byte and are turned round,
    // 0x123456 becoming 0x563412.
    const std::vector<InkCase> cases = {
        {"semi-transparency 200", {action(2, 39, A, {expr(200)})}, 1, 128},
        {"semi-transparency over coefficients", {action(2, 65, A, {expr(0)}), action(2, 39, A, {expr(100)})},
         0x1000, static_cast<int32_t>(0x37FFFFFFu)},
        {"alpha 300", {action(2, 65, A, {expr(300)})}, 0x1000, 0x00FFFFFF},
        {"colour coefficient when opaque", {action(2, 66, A, {eventparam::colour(0x123456)})}, 0x1000,
         static_cast<int32_t>(0xFF563412u)},
        {"colour keeps the alpha", {action(2, 65, A, {expr(55)}), action(2, 66, A, {eventparam::colour(0x0000FF)})},
         0x1000, static_cast<int32_t>(0xC8FF0000u)},
        {"blend keeps its parameter", {action(2, 38, A, {eventparam::inkEffect(1, 40)})}, 1, 40},
        {"another effect drops it", {action(2, 38, A, {eventparam::inkEffect(9, 40)})}, 9, 0},
        {"by name Mono", {action(2, 63, A, {eventparam::inkName("Mono")})}, 10, 0},
        {"by name is case-sensitive", {action(2, 63, A, {eventparam::inkName("xor")})}, 0, 0},
    };
    for (const InkCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always()}, c.actions);
        CommonFrame f(w, 1, 0, 0);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        CObject* ho = f.objects(A)[0];
        EXPECT_EQ(ho->ros->rsEffect, c.effect);
        EXPECT_EQ(ho->ros->rsEffectParam, c.effectParam);
    }
}

// Angles are brought into 0 to 359 whatever their sign: -90 + 360 = 270, and both 720 and -720
// give 0. The second parameter, 1, asks for the smooth rotation flag.
TEST(ActiveActions, AngleAndScale) {
    struct Case {
        int32_t angle;
        int32_t expected;
    };
    for (Case c : {Case{-90, 270}, Case{720, 0}, Case{359, 359}, Case{-720, 0}}) {
        SCOPED_TRACE(c.angle);
        EventProgramWriter w;
        w.event({always()}, {action(2, 88, A, {expr(c.angle), expr(1)})});
        CommonFrame f(w, 1, 0, 0);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        CObject* ho = f.objects(A)[0];
        EXPECT_EQ(ho->roc->rcAngle, c.expected);
        EXPECT_NE(ho->ros->rsFlags & CRSpr::RSFLAG_ROTATE_ANTIA, 0);
    }
    EventProgramWriter w;
    // Each action changes its own axis and must keep the other's scale. Their second parameters
    // differ on purpose: the later one, 0, must clear the resampling flag that the first asked
    // for.
    w.event({always()}, {action(2, 86, A, {eventparam::expression(22, 0, ExpressionWriter().real(2.5)), expr(1)}),
                         action(2, 87, A, {eventparam::expression(22, 0, ExpressionWriter().real(0.5)), expr(0)})});
    CommonFrame f(w, 1, 0, 0);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    CObject* ho = f.objects(A)[0];
    EXPECT_FLOAT_EQ(ho->roc->rcScaleX, 2.5f);
    EXPECT_FLOAT_EQ(ho->roc->rcScaleY, 0.5f);
    EXPECT_EQ(ho->ros->rsFlags & CRSpr::RSFLAG_SCALE_RESAMPLE, 0);
}

// The second argument is the number of characters that belong to the parameter. Within 3
// characters "Addition" reads as "Add" and gives 9; within 8 it is an unknown name and gives 0, as
// does an empty one.
TEST(InkActions, NamesAreReadToTheParameterEnd) {
    EXPECT_EQ(commonroutines::inkEffectFromName("Add", 3), 9);
    EXPECT_EQ(commonroutines::inkEffectFromName("Addition", 3), 9);  // cut at the parameter's end
    EXPECT_EQ(commonroutines::inkEffectFromName("Addition", 8), 0);
    EXPECT_EQ(commonroutines::inkEffectFromName("", 0), 0);
}

}  // namespace commonroutine_test

namespace commonroutine_test {

// The field made counts the B objects added by one loop, so 0 stands for a shot that must be
// dropped without a trace.
struct ShootCase {
    const char* name;
    EventPosition from;
    int oi;               // the projectile's object info
    int32_t layerOptions;  // of layer 0
    int made;             // objects of B made
};

TEST(CommonActions, ShootCreatesTheProjectileWhereItsPositionResolves) {
    EventPosition inFrame;
    inFrame.x = 50, inFrame.y = 60;
    // Names a counter as parent, while the frame below is built without counters, so the position
    // cannot be resolved.
    EventPosition fromMissingParent = inFrame;
    fromMissingParent.parentOi = C, fromMissingParent.parentType = 7;
    const std::vector<ShootCase> cases = {
        {"in the frame", inFrame, B, 0x10, 1},
        {"into a hidden layer", inFrame, B, 0, 1},
        {"from a parent that does not resolve", fromMissingParent, B, 0x10, 0},
        {"of an object info the application lacks", inFrame, 99, 0x10, 0},
    };
    for (const ShootCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({always()}, {action(2, 29, A, {eventparam::shoot(c.from, -1, c.oi, 7)})});
        // One B is placed so that the projectile's type is loaded; it is part of the count taken
        // before the tick.
        CommonFrame f(w, 1, 1, 0);
        ASSERT_NE(f.run, nullptr);
        if (f.run->rhFrame->layers.empty()) f.run->rhFrame->layers.push_back(std::make_unique<CLayer>());
        f.run->rhFrame->layers[0]->dwOptions = c.layerOptions;
        // Counted after construction, because the event runs every loop and the opening loop may
        // have fired already.
        const size_t before = f.objects(B).size();
        f.tick();
        std::vector<CObject*> shots = f.objects(B);
        ASSERT_EQ(shots.size(), before + static_cast<size_t>(c.made));
        // With nothing made, the last B would be an older object and its position would prove
        // nothing.
        if (c.made == 0) continue;
        CObject* shot = shots.back();
        EXPECT_EQ(shot->hoX, 50);
        EXPECT_EQ(shot->hoY, 60);
        EXPECT_EQ(shot->roc->rcSpeed, 7);
    }
}

TEST(CommonActions, SetPositionAndLookAt) {
    EventPosition at;
    at.x = 300, at.y = 40;
    EventProgramWriter w;
    w.event({always()}, {action(2, 1, A, {eventparam::position(at)}), action(2, 14, B, {eventparam::position(at)})});
    CommonFrame f(w, 1, 1, 0);
    ASSERT_NE(f.run, nullptr);
    CObject* b = f.objects(B)[0];
    // B is moved to (300, 140), 100 below the point (300, 40). Looking at it means facing straight
    // up, which is direction 8 on a circle of 32 that starts at the right.
    b->hoX = 300, b->hoY = 140;  // the point lies straight up
    f.tick();
    CObject* a = f.objects(A)[0];
    EXPECT_EQ(a->hoX, 300);
    EXPECT_EQ(a->hoY, 40);
    EXPECT_EQ(b->roc->rcDir, 8);
}

}  // namespace commonroutine_test

namespace commonroutine_test {

// Type A shows image 800, a 4 x 4 block of one colour, in animation 0.
void redActive(AppDescription& d) {
    // Only A receives an animation; B gets an empty block and so shows no image. This replaces the
    // object infos, which keeps the qualifier as writeCommonTypes sets it up.
    writeCommonTypes(d, [](int oi) {
        gvdwriter::AnimDirection dir;
        dir.frames = {800};
        return oi == A ? gvdwriter::animationBlock({gvdwriter::animationOf({0}, dir)}) : gvdwriter::Bytes{};
    });
    DataWriter bank;
    writeImageBankBody(bank, 801, {solidImage(800, 4, 4, 0, 0, 0xFFFF0000)});
    d.imageBank = bank.bytes;
}

// Red to green and then green to blue must end in blue, since the second replacement works on the
// result of the first. Were both applied to the original red pixels, green would remain.
TEST(ActiveActions, ColourReplacementsApplyInOrderAndKeepTheirRecords) {
    constexpr uint32_t RED = 0x0000FF, GREEN = 0x00FF00, BLUE = 0xFF0000;  // as games give them, red low
    EventProgramWriter w;
    // The event waits for global value 0 to be 1 and sets it to 2 as its last action, so it runs
    // exactly once. The opening loop finds no 1 there and leaves the image alone.
    w.event({always(), condition(-1, -8, -1, {eventparam::shortValue(50, 0), expr(1)})},
            {action(2, 84, A, {eventparam::colour(RED), eventparam::colour(GREEN)}),
             action(2, 84, A, {eventparam::colour(GREEN), eventparam::colour(BLUE)}),
             action(2, 84, A, {eventparam::colour(GREEN), eventparam::colour(BLUE)}),
             action(-1, 3, -1, {eventparam::shortValue(50, 0), expr(2)})});
    CommonFrame f(w, 1, 0, 0, redActive);
    ASSERT_NE(f.run, nullptr);
    f.run->rhApp->getGlobalValueAt(0)->forceInt(1);  // runs once, in the next loop
    f.tick();
    CImage* image = f.run->rhApp->imageBank->getImageFromHandle(800);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->hasData);
    ASSERT_NE(image->replacedColors, nullptr);
    EXPECT_EQ(image->replacedColors->size(), 2u);  // the repeat of the last one changes no pixel
    // The first pixel's bytes are read as red, green, blue, hence 0, 0, 255 for blue.
    const uint8_t* p = image->data.data();
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 0, 255}));
}

}  // namespace commonroutine_test

namespace commonroutine_test {

// Adds to global value 0 instead of setting it, so the global counts how often the event ran.
EventRecord addGlobalOf(int32_t v) { return action(-1, 5, -1, {eventparam::shortValue(50, 0), expr(v)}); }

// Since runs is read after each loop, 1, 1, 1 means a trigger that ran once and was then held
// back, and 1, 2, 3 one that runs every time it is raised.
struct RaisedCase {
    const char* name;
    EventRecord head;
    int n;          // the condition raised from the first object of A's turn, each loop
    int32_t param;  // its parameter
    std::function<void(CObject*)> set;
    std::vector<int32_t> runs;  // global 0 after each of three loops
};

// The conditions are raised by the fixture from the first active's turn, not by real movement.
// Entering the frame is treated as a state that goes on, so its event runs once; path nodes are
// single happenings and run their event every time.
TEST(CommonTriggers, BorderPathAndNamedNodeTriggers) {
    // The mask 5 is 4 + 1: side 1 is in it (5 & 1 = 1) and side 2 is not (5 & 2 = 0).
    EventRecord enters = objectevent::entersFrame(2, A, 5);
    enters.identifier = 4;
    EventRecord named = condition(2, -35, A, {textExpr(u"gate")});
    auto nothing = [](CObject*) {};
    auto gate = [](CObject* ho) { ho->hoMT_NodeName = std::make_unique<std::u16string>(u"gate"); };
    auto gateUpper = [](CObject* ho) { ho->hoMT_NodeName = std::make_unique<std::u16string>(u"Gate"); };
    const std::vector<RaisedCase> cases = {
        {"entering by a side of the mask, once while it goes on", enters, -11, 1, nothing, {1, 1, 1}},
        {"entering by a side the mask lacks", enters, -11, 2, nothing, {0, 0, 0}},
        {"a path node, every time", condition(2, -20, A), -20, 0, nothing, {1, 2, 3}},
        {"the end of the path", condition(2, -21, A), -21, 0, nothing, {1, 2, 3}},
        {"a node of that name", named, -35, 0, gate, {1, 2, 3}},
        {"names are case-sensitive", named, -35, 0, gateUpper, {0, 0, 0}},
        {"a node without a name", named, -35, 0, nothing, {0, 0, 0}},
    };
    for (const RaisedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        w.event({c.head}, {addGlobalOf(1), addValue(A, 0, 1)});
        CommonFrame f(w, 2, 0, 0);
        ASSERT_NE(f.run, nullptr);
        CObject* first = f.objects(A)[0];
        c.set(first);
        // Called after every object's turn, so the test on first limits it to one raise per loop.
        // It is set after construction, and the opening loop thus raises nothing.
        f.parts.onTurn = [&](CRun& run, CObject* ho) {
            if (ho == first) CollisionParts::raise(run, ho, c.n, c.param);
        };
        f.run->rhApp->getGlobalValueAt(0)->forceInt(0);
        f.clearValues();
        std::vector<int32_t> runs;
        for (int i = 0; i < 3; i++) {
            f.tick();
            runs.push_back(f.run->rhApp->getGlobalValueAt(0)->getInt());
        }
        EXPECT_EQ(runs, c.runs);
        // Only the object that raised it took part.
        EXPECT_EQ(CommonFrame::value(f.objects(A)[1]), 0);
    }
}

// Destroying all three A in one loop raises the condition once, hence 1 and not 3. For a
// qualifier, the objects of all its types have to be gone: two counters left hold it back, and
// with no counters the last A sets it off.
TEST(CommonTriggers, LastObjectDestroyedPlainAndByQualifier) {
    struct Case {
        const char* name;
        int oi;
        int counters;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"the last of the type", A, 2, 1},
        {"a qualifier whose other type has objects left", QUAL, 2, 0},
        {"a qualifier whose last object goes", QUAL, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventProgramWriter w;
        // Global 1 starts the destruction once the frame is handed over.
        w.event({always(), condition(-1, -8, -1, {eventparam::shortValue(50, 1), expr(1)})}, {action(2, 24, A)});
        w.event({condition(2, -33, c.oi)}, {addGlobalOf(1)});
        CommonFrame f(w, 3, 0, c.counters);
        ASSERT_NE(f.run, nullptr);
        ASSERT_EQ(f.objects(A).size(), 3u);
        f.run->rhApp->getGlobalValueAt(1)->forceInt(1);
        // One loop is enough, both for the destruction and for the event it triggers. Global value
        // 1 stays at 1, so another loop would run the destroying event again.
        f.tick();
        EXPECT_TRUE(f.objects(A).empty());
        EXPECT_EQ(f.run->rhApp->getGlobalValueAt(0)->getInt(), c.expected);
    }
}

}  // namespace commonroutine_test

namespace commonroutine_test {

// The active's current image must end up as one background entry in layer 0, at the active's
// position and with the obstacle type of the action, here 1.
TEST(ActiveActions, PasteLaysTheImageIntoTheLayerAsAnObstacle) {
    EventProgramWriter w;
    w.event({always(), condition(-1, -8, -1, {eventparam::shortValue(50, 1), expr(1)})},
            {action(2, 80, A, {eventparam::obstacle(1)})});
    // Adds a layer record to the frame, because the pasted image needs a layer to be stored in.
    CommonFrame f(w, 1, 0, 0, [](AppDescription& d) {
        redActive(d);
        d.frames[0].layers = std::vector<LayerRecord>(1);
    });
    ASSERT_NE(f.run, nullptr);
    ASSERT_FALSE(f.run->rhFrame->layers.empty());
    CObject* a = f.objects(A)[0];
    // The position is set and one loop run before the trigger, so that the paste happens with the
    // active settled at (100, 100).
    CRun::setXPosition(a, 100), CRun::setYPosition(a, 100);
    f.tick();
    // Armed for the last tick only. The event would paste again in each loop while the global is
    // 1, and the layer has to hold exactly one entry.
    f.run->rhApp->getGlobalValueAt(1)->forceInt(1);
    f.tick();
    const CLayer& layer = *f.run->rhFrame->layers[0];
    ASSERT_NE(layer.pBkd2, nullptr);
    ASSERT_EQ(layer.pBkd2->size(), 1);
    const auto* b = static_cast<const CBkd2*>(layer.pBkd2->get(0));
    EXPECT_EQ(b->img, 800);
    EXPECT_EQ(b->x, 100);
    EXPECT_EQ(b->y, 100);
    EXPECT_EQ(b->obstacleType, 1);
    EXPECT_EQ(f.objects(A).size(), 1u);  // the active stays
}

}  // namespace commonroutine_test

namespace commonroutine_test {

constexpr int16_t T = 4;  // a text type

// The frame's types and a text type, with one text placed at the frame's start.
void withText(AppDescription& d) {
    // Writes the object infos anew with the text type added. The definitions carry no qualifier
    // here; the test that uses this names the text type directly. Only the text and the actives
    // have a sprite part.
    std::vector<gvdwriter::ObjectInfo> infos;
    const std::pair<int, int> kinds[] = {{A, 2}, {B, 2}, {C, 7}, {T, 3}};
    for (auto [oi, kind] : kinds) {
        gvdwriter::ObjectDefinition def;
        def.oeFlags = kind == 2 ? ACTIVE_FLAGS : kind == 3 ? eventlink::SPRITES | VALUES : VALUES;
        def.flags2 = 0x8;
        infos.push_back({oi, kind, 0, 0, 0, u"Type", def.bytes()});
    }
    DataWriter objects;
    gvdwriter::writeObjectInfos(objects, infos);
    d.objectInfos = objects.bytes;
    // The handle 40 stays clear of those the frame gives its own objects, which count up from 10.
    d.frames[0].levelObjects->push_back({40, T, 5, 5, 0, 0, 0});
}

// The same destroy action meets two texts of one type. The one placed with the frame is only
// hidden and keeps its place in the object list; the one created during the run is removed.
TEST(CommonActions, DestroyHidesAFrameStartTextAndDestroysAMadeOne) {
    EventProgramWriter w;
    w.event({always(), condition(-1, -8, -1, {eventparam::shortValue(50, 1), expr(1)})}, {action(3, 24, T)});
    CommonFrame f(w, 1, 0, 0, withText);
    ASSERT_NE(f.run, nullptr);
    ASSERT_EQ(f.objects(T).size(), 1u);
    CObject* atStart = f.objects(T)[0];
    // Created before the trigger is set, so that both texts are selected by the same action. A
    // negative result means that no object was made.
    int32_t n = f.run->f_CreateObject(-1, T, 50, 50, 0, 0, -1, -1);
    ASSERT_GE(n, 0);
    f.run->rhApp->getGlobalValueAt(1)->forceInt(1);
    f.tick();
    f.tick();
    std::vector<CObject*> texts = f.objects(T);
    ASSERT_EQ(texts.size(), 1u);
    // The survivor has to be the very object that was there at the start. Its flags must show it
    // hidden and not marked as destroyed, even after a second loop has run the action on it again.
    EXPECT_EQ(texts[0], atStart);
    EXPECT_NE(atStart->hoFlags & CObject::HOF_HIDDEN, 0);
    EXPECT_EQ(atStart->hoFlags & CObject::HOF_DESTROYED, 0);
}

}  // namespace commonroutine_test
