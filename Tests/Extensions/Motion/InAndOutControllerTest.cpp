// The in-and-out controller: its requests to the movement, the real in-and-out movement restarted
// by a move out right after a move in, and the current object across a change of movement.
#include <gtest/gtest.h>

#include "CRMvt.h"
#include "Extensions/Motion/MotionFixture.h"
#include "Motion/CRunInAndOutController.h"

namespace motiontest {
namespace inandoutcontroller_test {

namespace mod = gvdwriter::mvtmodule;
constexpr int CTL = 1, EXT = 32, MOVER = 2, OTHER = 3, EMPTY = 4;

EventRecord ctlAction(int n, std::vector<EventParam> params = {}) { return action(EXT, 80 + n, CTL, std::move(params)); }

struct InOutFrame : MotionFrame {
    InOutFrame(const EventProgramWriter& w, const std::vector<MovementDefinition>& movements)
        : MotionFrame({{CTL, u"InAndOutController"}},
                      {{MOVER, movements}, {OTHER, {onModule(mod::circular)}}, {EMPTY, {onModule(mod::inandout)}}},
                      {{10, CTL, 0, 0, 0, 0, 0}, {11, MOVER, 200, 100, 0, 0, 0}, {12, OTHER, 50, 50, 0, 0, 0}}, w) {}
    CRunInAndOutController* controller() const { return ext<CRunInAndOutController>(CTL); }
    std::vector<Request> stepRequests(int n) {
        requests().clear();
        step(n);
        return requests();
    }
};

TEST(InAndOutController, ActionsSendTheirCodesToTheCurrentInAndOutObject) {
    LentRecorders lent;
    EventProgramWriter w = programWriter();
    for (int a = 2; a <= 5; a++) w.event({atStep(a)}, {ctlAction(a)});
    w.event({atStep(6)}, {ctlAction(0, {objectParam(MOVER)})});
    w.event({atStep(7)}, {ctlAction(0, {objectParam(EMPTY)})});
    w.event({atStep(8)}, {ctlAction(1, {intParam(0x7FFF)})});  // an empty slot
    w.event({atStep(9)}, {ctlAction(6), ctlAction(100)});
    w.event({atStep(10)}, {ctlAction(0, {objectParam(OTHER)})});
    InOutFrame f(w, {onModule(u"InAndOut"), onModule(mod::circular)});
    ASSERT_NE(f.controller(), nullptr);
    for (int a = 2; a <= 5; a++) EXPECT_TRUE(f.stepRequests(a).empty());  // no current object yet
    f.step(6);
    CObject* m = f.object(MOVER);
    for (int a = 2; a <= 5; a++) EXPECT_EQ(f.stepRequests(a), (std::vector<Request>{{m, a - 2, 0.0}}));
    // No object, an empty slot, other numbers: the current object stays.
    for (int s : {7, 8, 9}) EXPECT_TRUE(f.stepRequests(s).empty());
    EXPECT_EQ(f.controller()->currentObject.fixed(), m->fixedValue());
    EXPECT_EQ(f.stepRequests(2), (std::vector<Request>{{m, 0, 0.0}}));
    // An object on another extension movement becomes current, and is not driven.
    f.step(10);
    EXPECT_EQ(f.controller()->currentObject.fixed(), f.object(OTHER)->fixedValue());
    for (int a = 2; a <= 5; a++) EXPECT_TRUE(f.stepRequests(a).empty());
    f.step(6);
    // Switched to another movement: still current, no longer driven; switched back, driven again.
    m->rom->selectMovement(m, 1);
    EXPECT_TRUE(f.stepRequests(4).empty());
    EXPECT_TRUE(f.controller()->currentObject.isSet());
    m->rom->selectMovement(m, 0);
    EXPECT_EQ(f.stepRequests(4), (std::vector<Request>{{m, 2, 0.0}}));
}

TEST(InAndOutController, MovingOutRightAfterMovingInStartsFromTheInsidePosition) {
    // The real movement: inside where the object starts, (200, 100), outside to the left, a linear
    // move of 1 s.
    gvdwriter::InAndOutMovementData d;
    d.direction = 180;
    d.duration = 1000;
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {ctlAction(0, {objectParam(MOVER)}), ctlAction(3)});
    w.event({atStep(2)}, {ctlAction(4), ctlAction(5)});
    InOutFrame f(w, {onModule(mod::inandout, gvdwriter::inAndOutBlock(d)), onModule(mod::circular)});
    CObject* m = f.object(MOVER);
    ASSERT_NE(m, nullptr);
    f.step(1);
    f.tick();
    const int outsideX = m->hoX;
    EXPECT_LT(outsideX, 0);  // put outside the frame
    f.step(2);
    // The move out began at the inside position: the object is between inside and outside, near
    // the inside, and going out.
    std::vector<int> xs;
    for (int i = 0; i < 5; i++) {
        f.tick();
        xs.push_back(m->hoX);
    }
    // The way out is 205 pixels (to -5, the first point 5 by 5 to the left outside the frame), slid
    // linearly in 1000 ms from the inside position: the slide's first tick is at its time 0, and
    // each tick 20 ms later is 4.1 pixels further out.
    EXPECT_EQ(outsideX, -5);
    EXPECT_EQ(xs, (std::vector<int>{200, 195, 191, 187, 183}));
}

}  // namespace inandoutcontroller_test
}  // namespace motiontest
