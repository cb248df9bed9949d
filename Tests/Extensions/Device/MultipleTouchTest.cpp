// The multiple touch object: slots filled and emptied by the application's touch routing, the
// conditions raised at once and tested in the loop, the countdowns, the drag expressions, the
// origin actions, slots outside 0 to 9, and the registration with the application.
#include <gtest/gtest.h>

#include <cmath>

#include "CRunApp.h"
#include "Device/CRunMultipleTouch.h"
#include "Extensions/Device/DeviceFixture.h"

namespace devicetest {
namespace {

// Sends fingers to a multiple touch object through the application's touch calls and checks its
// slots, conditions and expressions. A test writes an event program, builds a DeviceFrame from it,
// sends touches and usually ticks; the events copy the object's answers into numbered values that
// the expectations read. Conditions raised at once run their actions inside the touch call, so
// those values can be checked before a tick, while tested conditions and always() events wait for
// it. The closing tests cover who receives the touches.
constexpr int TOUCHER = 20;

CTouch fingerAt(int64_t id, double x, double y) {
    CTouch t;
    t.identifier = id;
    t.x = x;
    t.y = y;
    return t;
}

// A slot is the object's own index for a touch, not the touch's identifier: the first finger
// recorded is in slot 0 whatever its identifier.
ExpressionWriter touchExp(int n, int32_t slot) { return own(MULTITOUCH, TOUCHER, n, {number(slot)}); }

TEST(MultipleTouch, ADragGivesItsDifferencesAngleAndDistanceInFrameCoordinates) {
    EventProgramWriter w = programWriter();
    std::vector<EventRecord> reads;
    // Expressions 8 to 11 (horizontal and vertical difference, angle, distance) land in values 0
    // to 3. Below, value 4 takes the touch count, 5 the current x and 6 the y where the drag
    // began.
    for (int n = 8; n <= 11; n++) reads.push_back(setValue(n - 8, touchExp(n, 0)));
    reads.push_back(setValue(4, own(MULTITOUCH, TOUCHER, 0)));
    reads.push_back(setValue(5, touchExp(2, 0)));
    reads.push_back(setValue(6, touchExp(7, 0)));
    w.event({always()}, reads);
    DeviceFrame f({{TOUCHER, MULTITOUCH}}, w);
    ASSERT_NE(f.run, nullptr);
    // Coordinates lose their fraction before they are subtracted: 100.9 and 130.7 become 100 and
    // 130, a difference of 30, where subtracting first would give 29.8 and then 29.
    f.app->touchesBegan({fingerAt(1, 100.9, 100.2)});
    f.app->touchesMoved({fingerAt(1, 130.7, 60.99)});
    f.tick();
    EXPECT_EQ(f.value(0), 30);
    EXPECT_EQ(f.value(1), -40);
    // Upward is positive for the angle although y grows downwards: a drag of (30, -40) is
    // atan2(40, 30), 53.13 degrees, cut to 53.
    EXPECT_EQ(f.value(2), 53);
    EXPECT_EQ(f.value(3), 50);
    EXPECT_EQ(f.value(4), 1);
    EXPECT_EQ(f.value(5), 130);
    EXPECT_EQ(f.value(6), 100);
    // Scrolled by (7, 5) in a sub-application placed at (3, 2): positions follow, differences not.
    f.run->rhWindowX = 7;
    f.run->rhWindowY = 5;
    f.app->parentX = 3;
    f.app->parentY = 2;
    f.tick();
    // The offsets apply when the expression is read, not when the touch arrives: 130 + 7 - 3 = 134
    // and 100 + 5 - 2 = 103. Both ends of the drag shift alike, so the difference stays 30.
    EXPECT_EQ(f.value(5), 134);
    EXPECT_EQ(f.value(6), 103);
    EXPECT_EQ(f.value(0), 30);
}

TEST(MultipleTouch, ConditionsAreRaisedInOrderAndHoldInTheLoopOfTheirTouch) {
    // Value 0: the raised events, as digits (1 new on any slot, 2 any new, 3 ended on any slot,
    // 4 any ended, 5 moved); values 1 to 4: the loops in which tested conditions held.
    EventProgramWriter w = programWriter();
    // Indexed by condition number, so condition 1 (ended on a slot) writes 3 and condition 2 (any
    // new) writes 2.
    const int digits[] = {1, 3, 2, 4, 5};
    for (int n = 0; n <= 4; n++) {
        std::vector<EventParam> params;
        // Conditions 0, 1 and 4 take a slot, and -1 accepts any of them; conditions 2 and 3 have
        // no parameter.
        if (n == 0 || n == 1 || n == 4) params.push_back(expr(-1));
        w.event({ownCondition(MULTITOUCH, TOUCHER, n, params)}, {appendDigit(0, digits[n])});
    }
    w.event(tested(ownCondition(MULTITOUCH, TOUCHER, 0, {expr(0)})), {addValue(1, 1)});
    w.event(tested(ownCondition(MULTITOUCH, TOUCHER, 3)), {addValue(2, 1)});
    w.event(tested(ownCondition(MULTITOUCH, TOUCHER, 4, {expr(1)})), {addValue(3, 1)});
    w.event(tested(ownCondition(MULTITOUCH, TOUCHER, 5, {expr(0)})), {addValue(4, 1)});
    DeviceFrame f({{TOUCHER, MULTITOUCH}}, w);
    ASSERT_NE(f.run, nullptr);
    CRunMultipleTouch* mt = f.kind<CRunMultipleTouch>();
    ASSERT_NE(mt, nullptr);

    f.app->touchesBegan({fingerAt(7, 10, 10)});
    EXPECT_EQ(f.value(0), 12) << "new on the slot, then any new";
    // The countdown starts at 2 and drops by one a loop. The tested condition holds in the loop
    // that leaves it at 1 and not in the one that leaves it at 0, so a touch is new for a single
    // loop.
    EXPECT_EQ(mt->touchesNew[0], 2);
    f.tick();
    EXPECT_EQ(mt->touchesNew[0], 1);
    EXPECT_EQ(f.value(1), 1) << "new on slot 0 in the touch's loop";
    EXPECT_EQ(f.value(2), 0) << "no end in a loop where a touch only began";
    EXPECT_EQ(f.value(4), 1) << "slot 0 holds a touch";
    f.tick();
    EXPECT_EQ(mt->touchesNew[0], 0);
    EXPECT_EQ(f.value(1), 1) << "not in the next loop";

    f.app->touchesBegan({fingerAt(8, 40, 40)});
    // Finger 7 moves after finger 8 began, so the last moved slot is 0 and condition 4 fails for
    // slot 1, although that slot holds a touch.
    f.app->touchesMoved({fingerAt(7, 12, 12)});
    EXPECT_EQ(f.value(0), 12125);
    EXPECT_EQ(mt->lastTouch, 0);
    f.tick();
    EXPECT_EQ(f.value(3), 0) << "moved on slot 1 asked while the last move was slot 0's";
    f.app->touchesMoved({fingerAt(8, 41, 41)});
    EXPECT_EQ(f.value(0), 121255);
    f.tick();
    EXPECT_EQ(f.value(3), 1);

    // An end carries a position of its own: 13 replaces the 12 of the last move, even though the
    // slot is being emptied.
    f.app->touchesEnded({fingerAt(7, 13, 14)});
    EXPECT_EQ(f.value(0), 12125534) << "ended on the slot, then any ended";
    EXPECT_EQ(mt->touchesX[0], 13);
    f.tick();
    EXPECT_EQ(f.value(2), 1) << "any end in the loop of the end";
    EXPECT_EQ(mt->lastEndTouch, 0);
    EXPECT_EQ(mt->lastNewTouch, 1);
    EXPECT_EQ(f.value(4), 4) << "slot 0 held its touch for four loops";
}

TEST(MultipleTouch, AnEleventhTouchIsNotRecordedAndATouchAlreadyHeldChangesNothing) {
    EventProgramWriter w = programWriter();
    w.event({ownCondition(MULTITOUCH, TOUCHER, 2)}, {addValue(0, 1)});
    w.event({always()}, {setValue(1, own(MULTITOUCH, TOUCHER, 0)), setValue(2, own(MULTITOUCH, TOUCHER, 4))});
    DeviceFrame f({{TOUCHER, MULTITOUCH}}, w);
    ASSERT_NE(f.run, nullptr);
    CTouchSet eleven;
    // Identifiers 100 to 109 fill slots 0 to 9 in order, so 103 sits in slot 3 with x 30, and 110
    // finds no slot left.
    for (int i = 0; i < 11; i++) eleven.push_back(fingerAt(100 + i, 10.0 * i, 5));
    f.app->touchesBegan(eleven);
    f.app->touchesBegan({fingerAt(103, 99, 99)});  // already in slot 3
    f.tick();
    // Ten, not twelve: neither the eleventh touch nor the repeated begin of 103 raises condition
    // 2.
    EXPECT_EQ(f.value(0), 10);
    EXPECT_EQ(f.value(1), 10);
    EXPECT_EQ(f.value(2), 9);
    CRunMultipleTouch* mt = f.kind<CRunMultipleTouch>();
    ASSERT_NE(mt, nullptr);
    EXPECT_EQ(mt->slotOf(110), -1);
    EXPECT_EQ(mt->touchesX[3], 30);
    // The ending of the touch never recorded raises nothing either; a freed slot takes the next one.
    f.app->touchesEnded({fingerAt(110, 0, 0)});
    EXPECT_EQ(mt->lastEndTouch, -1);
    f.app->touchesEnded({fingerAt(104, 0, 0)});
    // Slot 4 is the only free one. Condition 2 is raised inside this call, so value 0 reaches 11
    // without another tick.
    f.app->touchesBegan({fingerAt(111, 77, 66)});
    EXPECT_EQ(mt->slotOf(111), 4);
    EXPECT_EQ(f.value(0), 11);
}

TEST(MultipleTouch, SlotsOutsideZeroToNineTouchNoSlot) {
    struct Case {
        int32_t slot;
        bool inRange;
        bool isDown;    // condition 5
        bool newTouch;  // condition 0 tested in the touch's loop
    };
    // Slot 9 is in range but empty. To condition 0 a negative slot means any slot, so it holds for
    // -1 and INT32_MIN; condition 5 and the expressions give negatives no such meaning.
    const Case cases[] = {
        {0, true, true, true},         {9, true, false, false},         {10, false, false, false},
        {INT32_MAX, false, false, false}, {-1, false, false, true}, {INT32_MIN, false, false, true},
    };
    const int numbers[] = {2, 3, 6, 7, 8, 9, 10, 11};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EventProgramWriter w = programWriter();
        // The origin actions on the slot, then every expression of a slot parameter.
        std::vector<EventRecord> reads = {ownAction(MULTITOUCH, TOUCHER, 0, {expr(c.slot), expr(1000)}),
                                          ownAction(MULTITOUCH, TOUCHER, 1, {expr(c.slot), expr(1000)})};
        // The reads follow the origin actions in the same event, so they already see the origin at
        // 1000.
        for (int k = 0; k < 8; k++) reads.push_back(setValue(k, touchExp(numbers[k], c.slot)));
        w.event({always()}, reads);
        w.event(tested(ownCondition(MULTITOUCH, TOUCHER, 5, {expr(c.slot)})), {setValue(8, number(1))});
        w.event(tested(ownCondition(MULTITOUCH, TOUCHER, 0, {expr(c.slot)})), {setValue(9, number(1))});
        DeviceFrame f({{TOUCHER, MULTITOUCH}}, w);
        ASSERT_NE(f.run, nullptr);
        f.app->touchesBegan({fingerAt(1, 25, 25)});
        f.tick();
        CRunMultipleTouch* mt = f.kind<CRunMultipleTouch>();
        ASSERT_NE(mt, nullptr);
        EXPECT_EQ(f.value(8) == 1, c.isDown);
        EXPECT_EQ(f.value(9) == 1, c.newTouch);
        if (!c.inRange) {
            for (int k = 0; k < 8; k++) EXPECT_EQ(f.value(k), -1) << "expression " << numbers[k];
            EXPECT_EQ(mt->startX[0], 25);
            // The OR is 0 only when both coordinates are 0, so one check covers the pair.
            for (int32_t s = 1; s < CRunMultipleTouch::SLOTS; s++) EXPECT_EQ(mt->startX[s] | mt->startY[s], 0) << s;
            continue;
        }
        // In range: the slot's origin moved; its position and its drag from the new origin.
        const int32_t x = c.slot == 0 ? 25 : -1, drag = c.slot == 0 ? 25 : 0;
        // An empty slot answers -1 for its position, yet its drag counts from a stored 0: slot 9
        // gives 0 - 1000 = -1000 and slot 0 gives 25 - 1000 = -975. Equal moves left and up make
        // 135 degrees. The distance is cut: 1378.9 to 1378 for slot 0, 1414.2 to 1414 for slot 9.
        const int32_t expected[] = {x, x, 1000, 1000, drag - 1000, drag - 1000, 135, static_cast<int32_t>(std::sqrt(2.0) * (1000 - drag))};
        for (int k = 0; k < 8; k++) EXPECT_EQ(f.value(k), expected[k]) << "expression " << numbers[k];
    }
}

TEST(MultipleTouch, DragsOfExtremeOriginsAreWorkedOutIn64Bits) {
    EventProgramWriter w = programWriter();
    // Condition 2 is raised inside touchesBegan, so these actions replace the origin the touch has
    // just set, and a finger that never moves has a huge drag.
    w.event({ownCondition(MULTITOUCH, TOUCHER, 2)}, {ownAction(MULTITOUCH, TOUCHER, 0, {expr(0), expr(INT32_MIN)}),
                                                     ownAction(MULTITOUCH, TOUCHER, 1, {expr(0), expr(INT32_MAX)})});
    w.event({always()}, {setValue(0, touchExp(8, 0)), setValue(1, touchExp(9, 0)), setValue(2, touchExp(10, 0)),
                         setValue(3, touchExp(11, 0))});
    DeviceFrame f({{TOUCHER, MULTITOUCH}}, w);
    ASSERT_NE(f.run, nullptr);
    f.app->touchesBegan({fingerAt(1, 2147483000.0, -2147483000.0)});
    f.run->rhWindowX = 0;
    f.tick();
    CRunMultipleTouch* mt = f.kind<CRunMultipleTouch>();
    ASSERT_NE(mt, nullptr);
    EXPECT_EQ(mt->startX[0], INT32_MIN);
    // The sum is 4294966648, beyond int32_t; the LL suffixes keep the test's own arithmetic in 64
    // bits too.
    EXPECT_EQ(mt->dragDX(0), 2147483000LL + 2147483648LL);
    EXPECT_EQ(mt->dragDY(0), -2147483000LL - 2147483647LL);
    // The expression keeps the low 32 bits: 4294966648 - 4294967296 = -648. Unlike the distance, a
    // difference wraps.
    EXPECT_EQ(f.value(0), static_cast<int32_t>(static_cast<uint32_t>(mt->dragDX(0))));
    // The vertical drag is 4294966647 long, one less than the horizontal, so the angle falls just
    // short of 45 and is cut to 44.
    EXPECT_EQ(f.value(2), 44) << "just under 45 degrees";
    EXPECT_EQ(f.value(3), INT32_MAX) << "the distance saturates";
}

TEST(MultipleTouch, CancelAndResetEndTheirSlotsAsAnEnd) {
    EventProgramWriter w = programWriter();
    w.event({ownCondition(MULTITOUCH, TOUCHER, 1, {expr(-1)})}, {addValue(0, 1)});
    w.event({ownCondition(MULTITOUCH, TOUCHER, 3)}, {addValue(1, 1)});
    DeviceFrame f({{TOUCHER, MULTITOUCH}}, w);
    ASSERT_NE(f.run, nullptr);
    CRunMultipleTouch* mt = f.kind<CRunMultipleTouch>();
    ASSERT_NE(mt, nullptr);
    f.app->touchesBegan({fingerAt(1, 10, 10), fingerAt(2, 20, 20), fingerAt(3, 30, 30)});
    f.app->touchesCancelled({fingerAt(2, 22, 23)});
    EXPECT_EQ(mt->touchesX[1], 22);
    EXPECT_EQ(mt->touchesEnd[1], 2);
    EXPECT_FALSE(mt->touches[1].has_value());
    EXPECT_EQ(f.value(0), 1);
    EXPECT_EQ(f.value(1), 1);
    // Slots 0 and 2 still hold touches, so the reset raises both conditions twice and the counts
    // go from 1 to 3; slot 1, already cancelled, is not ended again.
    f.app->resetTouches();
    EXPECT_EQ(mt->touchCount(), 0);
    EXPECT_EQ(f.value(0), 3);
    EXPECT_EQ(f.value(1), 3);
    EXPECT_EQ(mt->touchesX[2], 30) << "a reset keeps the last position";
    EXPECT_EQ(mt->lastEndTouch, 2);
}

// Takes the touches of one identifier, as the on-screen joystick takes those over its stick.
struct TakingJoystick : ITouches {
    int64_t takes = 0;
    // Returning true claims the touch for the stick.
    bool touchBegan(const CTouch& t) override { return t.identifier == takes; }
    void touchMoved(const CTouch&) override {}
    void touchEnded(const CTouch&) override {}
    void touchCancelled(const CTouch&) override {}
};

TEST(MultipleTouch, ATouchTheJoystickTakesNeverReachesTheObject) {
    EventProgramWriter w = programWriter();
    w.event({ownCondition(MULTITOUCH, TOUCHER, 2)}, {addValue(0, 1)});
    w.event({ownCondition(MULTITOUCH, TOUCHER, 4, {expr(-1)})}, {addValue(1, 1)});
    w.event({ownCondition(MULTITOUCH, TOUCHER, 3)}, {addValue(2, 1)});
    DeviceFrame f({{TOUCHER, MULTITOUCH}}, w);
    ASSERT_NE(f.run, nullptr);
    TakingJoystick stick;
    stick.takes = 5;
    f.app->joystick = &stick;
    f.app->touchesBegan({fingerAt(5, 10, 10), fingerAt(6, 60, 60)});
    f.app->touchesMoved({fingerAt(5, 12, 12)});
    f.app->touchesEnded({fingerAt(5, 12, 12)});
    // The stick is declared after the frame and so destroyed before it; the application must not
    // keep a pointer to it while the frame is torn down.
    f.app->joystick = nullptr;
    CRunMultipleTouch* mt = f.kind<CRunMultipleTouch>();
    ASSERT_NE(mt, nullptr);
    EXPECT_EQ(f.value(0), 1);
    EXPECT_EQ(f.value(1), 0);
    EXPECT_EQ(f.value(2), 0);
    // Finger 6 is in slot 0, so the claimed finger used up no slot.
    EXPECT_EQ(mt->slotOf(6), 0);
    EXPECT_EQ(mt->touchCount(), 1);
}

TEST(MultipleTouch, TheApplicationsReceiverIsTheLatestObjectUntilItGoes) {
    constexpr int SECOND = 21;
    EventProgramWriter w = programWriter();
    DeviceFrame f({{TOUCHER, MULTITOUCH}, {SECOND, MULTITOUCH}}, w);
    ASSERT_NE(f.run, nullptr);
    CRunMultipleTouch* first = f.kind<CRunMultipleTouch>(0);
    CRunMultipleTouch* second = f.kind<CRunMultipleTouch>(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(f.app->touches, static_cast<ITouches*>(second));
    // The first goes: the second stays registered.
    f.run->destroy_Add(first->ho->hoNumber);
    f.tick();
    EXPECT_EQ(f.app->touches, static_cast<ITouches*>(second));
    f.run->destroy_Add(second->ho->hoNumber);
    f.tick();
    // When the registered object itself goes, the application's pointer is cleared, so it never
    // points to a destroyed object.
    EXPECT_EQ(f.app->touches, nullptr);
    f.app->touchesBegan({fingerAt(1, 1, 1)});  // reaches no object
}

}  // namespace
}  // namespace devicetest
