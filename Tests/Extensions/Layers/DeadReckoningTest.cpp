// The dead reckoning object: its channels on the object's own clock (reports, estimates, steps,
// wrapping, acceleration, smoothing), the heading, the placement of tracked objects each tick, the
// push-out by the game's own obstacle test, and a slot reused by a newer object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "CCollisionGrid.h"
#include "CMove.h"
#include "CMoveBall.h"
#include "CMoveBullet.h"
#include "CMoveDisappear.h"
#include "CMoveGeneric.h"
#include "CMoveMouse.h"
#include "CMovePath.h"
#include "CMovePlatform.h"
#include "CMoveRace.h"
#include "CMoveStatic.h"
#include "CRMvt.h"
#include "Extensions/Layers/LayerFixture.h"

namespace layertest {
namespace {

// A channel reported `values` at the ticks `times`, stepping once a tick in between.
struct Clocked {
    DRValue c;
    int32_t now = 0;
    std::vector<float> shown;  // currentPos after each step
    void runTo(int32_t t) {
        for (; now < t; now++) {
            c.doStep();
            shown.push_back(c.currentPos);
        }
    }
    void report(float v, int32_t t) {
        runTo(t);
        c.updateValue(v, t);
    }
};

TEST(DeadReckoningChannel, LinearEstimateIsReachedInEqualStepsAndHeld) {
    Clocked k;
    k.c.setValue(0);
    k.report(50, 10);
    k.report(100, 20);
    k.report(150, 30);  // the intervals are all 10
    EXPECT_EQ(k.c.oldSpeed, 5.0f);
    EXPECT_EQ(k.c.nextPos, 200.0f);
    EXPECT_EQ(k.c.posAtUpdate, 150.0f);
    k.runTo(42);
    const std::vector<float> last(k.shown.end() - 12, k.shown.end());
    EXPECT_EQ(last, (std::vector<float>{155, 160, 165, 170, 175, 180, 185, 190, 195, 200, 200, 200}));
}

TEST(DeadReckoningChannel, AReportInTheTickOfTheLastIsIgnored) {
    DRValue c;
    c.setValue(10);
    c.lastUpdate = 4;
    c.updateValue(99, 4);
    EXPECT_EQ(c.oldPos, 10.0f);
    EXPECT_EQ(c.nextPos, 10.0f);
    EXPECT_EQ(c.numDeltas, 0);
}

TEST(DeadReckoningChannel, ACircularChannelTakesTheShortWay) {
    DRValue c;
    c.wrapMode = true;
    c.wrapValue = 32;
    c.setValue(31);
    c.setSpeed(0);  // no extrapolation past the report
    c.updateValue(1, 2);
    EXPECT_EQ(c.diffAtUpdate, 2.0f);
    EXPECT_EQ(c.oldPos, 33.0f);  // unwrapped
    EXPECT_EQ(c.nextPos, 33.0f);
    c.doStep();
    EXPECT_EQ(c.currentPos, 32.0f);  // half way: placed as direction 0
    c.doStep();
    EXPECT_EQ(c.currentPos, 33.0f);  // placed as 1
    // Half a period either way: -P/2 is kept, +P/2 becomes -P/2.
    DRValue h;
    h.wrapMode = true;
    h.wrapValue = 360;
    h.setValue(0);
    h.updateValue(180, 1);
    EXPECT_EQ(h.diffAtUpdate, -180.0f);
}

TEST(DeadReckoningChannel, TheRingAveragesTheLastEightIntervals) {
    DRValue c;
    for (int32_t t = 2; t <= 16; t += 2) c.updateValue(static_cast<float>(t), t);
    EXPECT_EQ(c.averageUpdateInterval, 2.0f);
    c.updateValue(0, 26);
    EXPECT_EQ(c.numDeltas, 8);
    EXPECT_EQ(c.averageUpdateInterval, 3.0f);
}

TEST(DeadReckoningChannel, SmoothingCoversAQuarterOfTheRestEachTick) {
    DRValue c;
    c.smoothing = 4;
    c.setValue(0);
    c.updateValue(10, 1);  // one tick of interval: the step target is 20 at once
    ASSERT_EQ(c.nextPos, 20.0f);
    c.doStep();
    EXPECT_EQ(c.currentPos, 5.0f);
    c.currentStep = 0;
    c.doStep();
    EXPECT_EQ(c.currentPos, 8.75f);
}

// A channel steps while its count of steps is below the average interval truncated: none for NaN or
// an interval of 0 or less, the whole part of a fraction, and every tick for intervals past the
// 32-bit range.
TEST(DeadReckoningChannel, StepsStopAtTheTruncatedInterval) {
    struct Case {
        float interval;
        int32_t steps;  // of six
    };
    const Case cases[] = {{std::nanf(""), 0}, {-5.0f, 0}, {0.5f, 0}, {2.7f, 2},
                          {3e9f, 6},          {-3e9f, 0}, {1e20f, 6}, {2147483648.0f, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.interval);
        DRValue c;
        c.setValue(0);
        c.nextPos = 100;
        c.averageUpdateInterval = k.interval;
        for (int i = 0; i < 6; i++) c.doStep();
        EXPECT_EQ(c.currentStep, k.steps);
        EXPECT_EQ(c.currentPos == 0.0f, k.steps == 0);
    }
}

TEST(DeadReckoningChannel, CubicStepAtHalfway) {
    DRValue c;
    c.extrapolationMode = 1;
    c.prevPos = 0;
    c.posAtUpdate = 10;
    c.nextPos = 30;
    c.oldPos = 20;
    c.averageUpdateInterval = 2;
    c.doStep();
    // y3 = 40: a0 = 20, a1 = -30, a2 = 30, a3 = 10, at u = 1/2: 2.5 - 7.5 + 15 + 10.
    EXPECT_EQ(c.stepPos, 20.0f);
    // Another mode leaves the step target.
    c.extrapolationMode = 2;
    c.currentStep = 0;
    c.stepPos = 7;
    c.doStep();
    EXPECT_EQ(c.currentPos, 7.0f);
}

TEST(DeadReckoningChannel, AccelerationCountsFromARatioOfOne) {
    struct Case {
        const char* what;
        float oldSpeed, speed, expectedStep;  // the estimate's step beyond the value, one tick on
    };
    const Case cases[] = {
        {"ratio 0.5: truncated to 0", 2, 1, 1},
        {"ratio 1", 2, 2, 2},
        {"ratio 3: counted as 1", 2, 6, 10},
        {"opposite signs: the old speed is taken as 0", 2, -2, -2},
        {"from rest", 0, 3, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DRValue c;
        c.useAcceleration = true;
        c.setValue(0);
        c.oldSpeed = k.oldSpeed;
        c.updateValue(k.speed, 1);
        EXPECT_EQ(c.nextPos - c.oldPos, k.expectedStep);
        EXPECT_EQ(c.oldSpeed, k.speed);
    }
}

TEST(DeadReckoningChannel, ASpeedOverrideStandsForTheNextReport) {
    DRValue c;
    c.setValue(0);
    c.updateValue(10, 5);  // interval 5: speed 2
    c.setSpeed(7);
    EXPECT_EQ(c.oldPos, c.currentPos);
    EXPECT_EQ(c.nextPos, c.currentPos + 35);
    c.updateValue(12, 10);
    EXPECT_EQ(c.oldSpeed, 7.0f);
    EXPECT_FALSE(c.doSpeedOverride);
    EXPECT_EQ(c.nextPos, 12.0f + 7 * 5);
    c.updateValue(14, 15);  // measured again
    EXPECT_EQ(c.oldSpeed, 0.4f);
}

TEST(DeadReckoningObject, HeadingFourWaysAndAtRest) {
    CRunDeadReckoning dr;
    DRObj o;
    struct Case {
        float vx, vy, heading;
        int32_t direction;
    };
    const Case cases[] = {{1, 0, 360, 32}, {0, -2, 90, 8}, {-3, 0, 180, 16}, {0, 4, 270, 24}, {0, 0.0005f, 270, 24}};
    for (const Case& c : cases) {
        o.xPosition.oldSpeed = c.vx;
        o.yPosition.oldSpeed = c.vy;
        float h = dr.heading(o);
        EXPECT_EQ(h, c.heading) << c.vx << "," << c.vy;
        EXPECT_EQ(static_cast<int32_t>(h / 11.25f), c.direction);
    }
}

// The frame's A0 at (10, 92), just over the wall (rows 100 to 299), tracked by the dead reckoning
// object; each tick its y channel is set by the test and the object pushed out of the wall.
class PushOut : public ::testing::Test {
protected:
    static EventProgramWriter program() {
        EventProgramWriter w = programWriter();
        // Condition 0 of the object and A overlapping the backdrop: action 33; every raise counted
        // in B's value 0.
        w.event({always()}, {drAction(0, {objectParam(A)}), drAction(32, {objectParam(A)})});
        w.event({condition(DR_KIND, -81, DR), condition(2, -13, A)}, {drAction(33)});
        w.event({condition(DR_KIND, -81, DR)}, {action(2, 32, B, {eventparam::valueNumber(0), expr(1)})});
        return w;
    }
    static std::vector<Placed> objects() { return {{A, 10, 92, 0}, {B, 200, 10, 0}}; }
};

TEST_F(PushOut, BisectsThePathBackOutOfTheWall) {
    struct Case {
        const char* what;
        int32_t toX, toY;
        int32_t x, y;  // where it ends
        int32_t raises;
    };
    const Case cases[] = {
        {"1 pixel in", 10, 93, 10, 92, 1},
        {"7 pixels in", 10, 99, 10, 92, 3},
        {"100 pixels in", 10, 192, 10, 92, 7},
        // Missing the wall, the halving stops one step short of the end.
        {"missing it", 30, 92, 29, 92, 5},
        {"not moved", 10, 92, 10, 92, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerFrame f(program(), objects());
        ASSERT_NE(f.run, nullptr);
        f.tick();  // tracked
        CRunDeadReckoning* dr = f.reckoning();
        ASSERT_NE(dr, nullptr);
        CObject* a = f.object(0);
        DRObj* o = dr->find(a->fixedValue());
        ASSERT_NE(o, nullptr);
        o->xPosition.setValue(static_cast<float>(c.toX));
        o->yPosition.setValue(static_cast<float>(c.toY));
        f.object(1)->rov->getValue(0)->forceInt(0);
        f.tick();
        EXPECT_EQ(a->hoX, c.x);
        EXPECT_EQ(a->hoY, c.y);
        EXPECT_EQ(f.object(1)->rov->getValue(0)->getInt(), c.raises);
        // The channels take the place it ends at; nothing is pushed outside the action.
        EXPECT_EQ(o->xPosition.currentPos, static_cast<float>(c.x));
        EXPECT_EQ(o->yPosition.currentPos, static_cast<float>(c.y));
        EXPECT_EQ(dr->objectToPush, nullptr);
    }
}

TEST(DeadReckoningFrame, TrackedObjectsArePlacedAndTurnedEachTick) {
    EventProgramWriter w = programWriter();
    w.event({everyTick(condition(-1, -1))}, {drAction(0, {objectParam(A)})});
    LayerFrame f(w, {{A, 10, 20, 0}});
    ASSERT_NE(f.run, nullptr);
    f.tick();
    CRunDeadReckoning* dr = f.reckoning();
    CObject* a = f.object(0);
    DRObj* o = dr->find(a->fixedValue());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(dr->trackedCount(), 1u);
    o->xPosition.setValue(40.5f);
    o->yPosition.setValue(-3.7f);
    o->direction.setValue(-1);
    o->angle.setValue(361);
    f.tick();
    EXPECT_EQ(a->hoX, 41);  // x + 0.5, truncated
    EXPECT_EQ(a->hoY, -3);
    EXPECT_EQ(a->roc->rcDir, 31);
    EXPECT_EQ(a->roc->rcAngle, 1);
    EXPECT_EQ(o->oldX, 10);
    // A value too large to place saturates.
    o->xPosition.setValue(1e20f);
    f.tick();
    EXPECT_EQ(a->hoX, INT32_MAX);
}

// A0 at (10, 20), then `others`, in a frame whose first tick tracks A.
struct DRTrackedA {
    explicit DRTrackedA(std::vector<Placed> others = {}) : f(program(), withA(std::move(others))) {
        if (f.run == nullptr) return;
        f.tick();
        dr = f.reckoning();
        a = f.object(0);
        o = dr != nullptr && a != nullptr ? dr->find(a->fixedValue()) : nullptr;
    }
    static EventProgramWriter program() {
        EventProgramWriter w = programWriter();
        w.event({once()}, {drAction(0, {objectParam(A)})});
        return w;
    }
    static std::vector<Placed> withA(std::vector<Placed> others) {
        others.insert(others.begin(), {A, 10, 20, 0});
        return others;
    }
    LayerFrame f;
    CRunDeadReckoning* dr = nullptr;
    CObject* a = nullptr;
    DRObj* o = nullptr;
};

// Channel values far out of range, NaN and negative, as placed: positions truncated from value + 0.5
// and saturated, direction and angle truncated and wrapped (NaN as 0).
TEST(DeadReckoningFrame, PlacementTruncatesSaturatesAndWraps) {
    DRTrackedA t;
    ASSERT_NE(t.o, nullptr);
    CRunDeadReckoning* dr = t.dr;
    CObject* a = t.a;
    DRObj* o = t.o;
    const float nan = std::nanf("");
    struct Case {
        float x, y, direction, angle;
        int32_t toX, toY, dir, turned;
    };
    const Case cases[] = {
        {nan, -1e20f, nan, nan, 0, INT32_MIN, 0, 0},
        {2147483520.0f, -2147483648.0f, 1e10f, -1e10f, 2147483520, -2147483647, 31, 232},
        {2147483648.0f, -0.6f, -33, 720, INT32_MAX, 0, 31, 0},
        {-2.5f, 7.49f, -1e10f, -1, -2, 7, 0, 359},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        o->xPosition.setValue(c.x);
        o->yPosition.setValue(c.y);
        o->direction.setValue(c.direction);
        o->angle.setValue(c.angle);
        dr->handleRunObject();
        EXPECT_EQ(a->hoX, c.toX);
        EXPECT_EQ(a->hoY, c.toY);
        EXPECT_EQ(a->roc->rcDir, c.dir);
        EXPECT_EQ(a->roc->rcAngle, c.turned);
    }
}

// A movement of the test's own: it counts the position it is given and says whether an unchanged one
// may be left out.
class DRCountingMove : public CMove {
public:
    explicit DRCountingMove(bool ignoresUnchanged) : ignoresUnchanged(ignoresUnchanged) {}
    void setXPosition(int32_t x) override {
        xSets++;
        hoPtr->hoX = x;
    }
    void setYPosition(int32_t y) override {
        ySets++;
        hoPtr->hoY = y;
    }
    bool ignoresUnchangedPosition() const override { return ignoresUnchanged; }
    bool ignoresUnchanged;
    int xSets = 0, ySets = 0;
};

// Every tick a tracked object is marked to be tested and changed; its movement is given the position
// unless the object did not move and the movement says an unchanged one changes nothing for it.
TEST(DeadReckoningFrame, AnUnmovedObjectIsPlacedWhenItsMovementWantsIt) {
    struct Case {
        const char* what;
        bool ignoresUnchanged;
        float x;  // the x channel; the object is at 10
        int sets;
    };
    const Case cases[] = {
        {"unmoved, told", false, 10, 1},
        {"unmoved, left alone", true, 10.4f, 0},
        {"moved", true, 11, 1},
        {"moved, told", false, 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DRTrackedA t;
        ASSERT_NE(t.o, nullptr);
        CObject* a = t.a;
        DRObj* o = t.o;
        ASSERT_TRUE(a->rom && a->roc);
        auto move = std::make_unique<DRCountingMove>(c.ignoresUnchanged);
        move->hoPtr = a;
        DRCountingMove* counted = move.get();
        a->rom->rmMovement = std::move(move);
        o->xPosition.setValue(c.x);
        o->yPosition.setValue(20);
        a->roc->rcChanged = 0;
        a->roc->rcCheckCollides = 0;
        t.dr->handleRunObject();
        EXPECT_EQ(counted->xSets, c.sets);
        EXPECT_EQ(counted->ySets, c.sets);
        EXPECT_EQ(a->hoX, c.x < 10.5f ? 10 : 11);
        EXPECT_EQ(a->hoY, 20);
        EXPECT_EQ(a->roc->rcChanged, 1);
        EXPECT_EQ(a->roc->rcCheckCollides, 1);
    }
}

// Whatever the tracked object's movement, a tick leaves it as the movement's own setters would, with
// the object marked changed and to be tested: position, marks, the slot's move flag and the path
// movement's shifted path. Placed at (15, 20) from (10, 20), and at (10, 20) again.
TEST(DeadReckoningFrame, ATrackedObjectIsPlacedAsItsMovementWouldPlaceIt) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CMove>()> make;
    };
    const Case cases[] = {
        {"static", [] { return std::make_unique<CMoveStatic>(); }},
        {"disappear", [] { return std::make_unique<CMoveDisappear>(); }},
        {"mouse", [] { return std::make_unique<CMoveMouse>(); }},
        {"generic", [] { return std::make_unique<CMoveGeneric>(); }},
        {"race", [] { return std::make_unique<CMoveRace>(); }},
        {"ball", [] { return std::make_unique<CMoveBall>(); }},
        {"platform", [] { return std::make_unique<CMovePlatform>(); }},
        {"bullet", [] { return std::make_unique<CMoveBullet>(); }},
        {"path", [] { return std::make_unique<CMovePath>(); }},
        {"none", [] { return std::unique_ptr<CMove>(); }},
    };
    struct State {
        int32_t x, y;
        uint8_t changed, tested;
        bool moveFlag;
        int32_t pathX;
        bool operator==(const State&) const = default;
    };
    for (const Case& c : cases) {
        for (float to : {15.0f, 10.0f}) {
            SCOPED_TRACE(testing::Message() << c.what << " to " << to);
            DRTrackedA t;
            ASSERT_NE(t.o, nullptr);
            CObject* a = t.a;
            ASSERT_TRUE(a->rom && a->roc);
            auto state = [&] {
                auto* path = dynamic_cast<CMovePath*>(a->rom->rmMovement.get());
                return State{a->hoX, a->hoY, a->roc->rcChanged, a->roc->rcCheckCollides, a->rom->rmMoveFlag,
                             path != nullptr ? path->MT_XStart : 0};
            };
            auto install = [&] {
                a->rom->rmMovement = c.make();
                if (a->rom->rmMovement) a->rom->rmMovement->hoPtr = a;
                a->hoX = 10;
                a->hoY = 20;
                a->roc->rcChanged = a->roc->rcCheckCollides = 0;
                a->rom->rmMoveFlag = false;
            };
            // What the movement's setters do, and the marks the tick adds.
            install();
            a->setPosition(static_cast<int32_t>(to), 20);
            a->roc->rcChanged = a->roc->rcCheckCollides = 1;
            const State expected = state();
            install();
            t.o->xPosition.setValue(to);
            t.o->yPosition.setValue(20);
            t.dr->handleRunObject();
            EXPECT_EQ(state(), expected);
            EXPECT_EQ(a->hoX, static_cast<int32_t>(to));
        }
    }
}

// The collision grid finds a tracked object where the tick placed it, and no longer where it was.
TEST(DeadReckoningFrame, TheCollisionGridSeesTheBoxWhereTheTickPlacedIt) {
    DRTrackedA t;
    ASSERT_NE(t.o, nullptr);
    CRun& run = *t.f.run;
    CObject* a = t.a;
    CCollisionGrid& grid = run.collisionGrid();
    auto meets = [&](int32_t x, int32_t y) {
        grid.prepare(run);
        const std::vector<int32_t>* found = grid.candidates(run, {x, y, x + 8, y + 8}, nullptr);
        EXPECT_NE(found, nullptr) << "the grid answers for a small box";
        return found != nullptr && std::find(found->begin(), found->end(), a->hoNumber) != found->end();
    };
    ASSERT_TRUE(meets(10, 20));
    EXPECT_FALSE(meets(200, 150));
    for (int tick = 0; tick < 2; tick++) {
        const int32_t x = tick == 0 ? 200 : 10, y = tick == 0 ? 150 : 20;
        t.o->xPosition.setValue(static_cast<float>(x));
        t.o->yPosition.setValue(static_cast<float>(y));
        t.dr->handleRunObject();
        ASSERT_EQ(a->hoX, x);
        EXPECT_TRUE(meets(x, y)) << tick;
        EXPECT_NE(meets(10, 20), meets(200, 150)) << tick;
    }
}

// Without a movement yet, the slot gets its static one from the placement even when nothing moved.
TEST(DeadReckoningFrame, AnUnmovedObjectWithoutAMovementGetsTheStaticOne) {
    DRTrackedA t;
    ASSERT_NE(t.o, nullptr);
    CObject* a = t.a;
    ASSERT_TRUE(a->rom);
    a->rom->rmMovement.reset();
    t.dr->handleRunObject();
    ASSERT_TRUE(a->rom->rmMovement);
    EXPECT_TRUE(a->rom->rmMovement->ignoresUnchangedPosition());
    EXPECT_EQ(a->hoX, 10);
    EXPECT_EQ(a->hoY, 20);
}

// The object held for an entry counts only while the run's table has it in the entry's slot: another
// object held by mistake is not moved, and the entry's own object is found again by its fixed value.
TEST(DeadReckoningFrame, AHeldObjectCountsOnlyWhileItsSlotHoldsIt) {
    DRTrackedA t({{B, 50, 60, 0}});
    ASSERT_NE(t.o, nullptr);
    CObject* a = t.a;
    CObject* b = t.f.object(1);
    DRObj* o = t.o;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(o->object, a);
    o->object = b;
    o->xPosition.setValue(70);
    t.dr->handleRunObject();
    EXPECT_EQ(a->hoX, 70);
    EXPECT_EQ(b->hoX, 50);
    EXPECT_EQ(o->object, a);
    EXPECT_EQ(t.dr->trackedCount(), 1u);
}

TEST(DeadReckoningFrame, AnObjectMadeInAVanishedObjectsSlotIsLeftAlone) {
    EventProgramWriter w = programWriter();
    w.event({once()}, {drAction(0, {objectParam(A)})});
    LayerFrame f(w, {{A, 10, 20, 0}});
    ASSERT_NE(f.run, nullptr);
    f.tick();
    CRunDeadReckoning* dr = f.reckoning();
    CObject* a = f.object(0);
    DRObj* o = dr->find(a->fixedValue());
    ASSERT_NE(o, nullptr);
    o->xPosition.setValue(70);
    // The slot now holds a newer object: the same number, another creation.
    a->hoCreationId = static_cast<int16_t>(a->hoCreationId + 1);
    f.tick();
    EXPECT_EQ(a->hoX, 10);
    EXPECT_EQ(dr->trackedCount(), 0u);
}

TEST(DeadReckoningFrame, TheBlockSetsTheDefaultsAndAShortOneReadsZeros) {
    gvdwriter::DeadReckoningBlock block;
    block.method = 1;
    block.acceleration = true;
    block.smoothing = {2.5, 1, -0.5, 4};
    {
        LayerFrame f(programWriter(), {}, block.bytes());
        ASSERT_NE(f.reckoning(), nullptr);
        CRunDeadReckoning* dr = f.reckoning();
        EXPECT_EQ(dr->extrapolationMethod, 1);
        EXPECT_TRUE(dr->useAcceleration);
        EXPECT_EQ(dr->XSmoothing, 2.5f);
        EXPECT_EQ(dr->DirSmoothing, -0.5f);
        EXPECT_EQ(dr->AngleSmoothing, 4.0f);
    }
    std::vector<uint8_t> shortBlock = block.bytes();
    shortBlock.resize(10);
    LayerFrame f(programWriter(), {}, shortBlock);
    ASSERT_NE(f.reckoning(), nullptr);
    CRunDeadReckoning* dr = f.reckoning();
    EXPECT_EQ(dr->extrapolationMethod, 1);
    EXPECT_TRUE(dr->useAcceleration);
    EXPECT_EQ(dr->XSmoothing, 0.5f);  // its two low bytes only (0x8000)
    EXPECT_EQ(dr->YSmoothing, 0.0f);
    EXPECT_EQ(dr->AngleSmoothing, 0.0f);
}

// Actions and expressions through the event program: the values of A0 set to expressions.
TEST(DeadReckoningFrame, ActionsAndExpressionsThroughEvents) {
    std::vector<int32_t> fv = LayerFrame::fixedValues({{A, 10, 20, 0}});
    auto exp = [&](int n) {
        return ExpressionWriter().object(DR_KIND, 80 + n, DR).integer(fv[0]).close();
    };
    auto setValue = [](int slot, ExpressionWriter e) {
        return action(2, 31, A, {eventparam::valueNumber(slot), eventparam::expression(22, 0, e)});
    };
    EventProgramWriter w = programWriter();
    // The frame's first loop (played by the start) tracks A, its reports in that tick ignored; the
    // first tick reports x 20 and y 50.
    w.event({once()}, {drAction(0, {objectParam(A)})});
    w.event({always()},
            {drAction(2, {objectParam(A), real(20), real(50)}), drAction(22, {objectParam(A), real(3)}),
             setValue(0, ExpressionWriter().object(DR_KIND, 80, DR)), setValue(1, exp(5)), setValue(2, exp(6)),
             setValue(3, exp(1)), setValue(4, exp(9)), setValue(5, exp(14)), setValue(6, exp(13)),
             setValue(7, exp(2))});
    LayerFrame f(w, {{A, 10, 20, 0}});
    ASSERT_NE(f.run, nullptr);
    CObject* a = f.object(0);
    auto value = [&](int n) { return a->rov->getValue(n)->getDouble(); };
    // The frame's first loop: tracked, no report counted yet.
    EXPECT_EQ(value(0), 1);
    EXPECT_EQ(value(1), 0);
    f.tick();
    EXPECT_EQ(value(1), 10);  // x speed: 20 after 10, one tick later
    EXPECT_EQ(value(2), 30);  // y speed
    EXPECT_EQ(value(3), 30);  // x estimate, one interval on
    EXPECT_EQ(value(7), 80);  // y estimate
    EXPECT_EQ(value(4), 3);   // x smoothing set by action 22
    EXPECT_EQ(value(5), 25);  // heading of (10, 30): 360 - 71.57 degrees
    EXPECT_DOUBLE_EQ(value(6), std::sqrt(1000.0));
}

}  // namespace
}  // namespace layertest
