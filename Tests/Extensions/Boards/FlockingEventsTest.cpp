// The flocking object in a running frame: named loops and their selection, nesting and removal
// during a loop, the boid-type actions and expressions, forces near a point, obstacle probes and
// the back-off at a wall, and boids whose objects vanish.
#include <gtest/gtest.h>

#include <climits>

#include "Extensions/Boards/FlockingFixture.h"

namespace flocktest {
namespace {

EventRecord addValue(int oi, int32_t v) { return action(2, 32, oi, {eventparam::valueNumber(0), intParam(v)}); }
int32_t valueOf(CObject* o) { return o != nullptr && o->rov ? o->rov->getValue(0)->getInt() : -1; }
EventRecord onLoop(std::u16string_view name, int oi = BIRD) {
    return flockCondition(0, {flockText(name), objectParam(oi)});
}
EventRecord loopAll(std::u16string_view name) { return flockAction(29, {flockText(name)}); }

// How often a scan of the cells [c0, c1) x [r0, r1) meets a boid filed under cell (cx, cy): once
// for each scanned cell of its slot.
int32_t slotVisits(int32_t c0, int32_t c1, int32_t r0, int32_t r1, int32_t cx, int32_t cy) {
    int32_t n = 0;
    for (int32_t y = r0; y < r1; y++)
        for (int32_t x = c0; x < c1; x++) n += CellMap::indexForX(x, y) == CellMap::indexForX(cx, cy);
    return n;
}

gvdwriter::FlockingBlock stillBlock() {
    gvdwriter::FlockingBlock b;
    b.type.maxSpeed = 0;  // the boids stay where they are
    return b;
}

TEST(FlockingLoops, EachStepSelectsTheLoopedBoidsObjectAlone) {
    EventProgramWriter p = programWriter();
    p.event({atStep(1)}, {addBoids(BIRD, 0), addBoids(FISH, 1)});
    p.event({atStep(2)}, {loopAll(u"all"), flockAction(30, {flockText(u"fish"), intParam(1)}),
                          flockAction(30, {flockText(u"none"), intParam(7)}), flockAction(30, {flockText(u"bad"), intParam(100)})});
    p.event({onLoop(u"all")}, {addValue(BIRD, 1), addGlobal(2, ExpressionWriter().integer(1))});
    p.event({onLoop(u"fish", FISH)}, {addValue(FISH, 10), addGlobal(3, ExpressionWriter().integer(1))});
    p.event({onLoop(u"none")}, {addGlobal(4, ExpressionWriter().integer(1))});
    p.event({onLoop(u"bad")}, {addGlobal(4, ExpressionWriter().integer(1))});
    FlockingFrame f(stillBlock(), {{BIRD, 10, 10}, {BIRD, 100, 10}, {BIRD, 200, 10}, {FISH, 50, 50}}, p);
    ASSERT_NE(f.flock(), nullptr);
    f.step(1);
    EXPECT_EQ(f.flock()->boids().size(), 4u);
    f.step(2);
    // Four steps of "all": the fish's selects no bird, and its event adds to no bird.
    EXPECT_EQ(f.global(2)->getInt(), 4);
    for (CObject* bird : f.objects(BIRD)) EXPECT_EQ(valueOf(bird), 1);
    EXPECT_EQ(f.global(3)->getInt(), 1);
    EXPECT_EQ(valueOf(f.object(FISH)), 10);
    EXPECT_EQ(f.global(4)->getInt(), 0);
    EXPECT_EQ(f.flock()->numLoops, 0);
    EXPECT_EQ(f.flock()->loopedBoid, nullptr);
}

TEST(FlockingLoops, TenLoopsNestAndAnEleventhRaisesNothing) {
    EventProgramWriter p = programWriter();
    p.event({atStep(1)}, {addBoids(BIRD, 0)});
    p.event({atStep(2)}, {loopAll(u"L")});
    p.event({onLoop(u"L")}, {addGlobal(2, ExpressionWriter().integer(1)), loopAll(u"L")});
    FlockingFrame f(stillBlock(), {{BIRD, 10, 10}}, p);
    f.step(1);
    f.step(2);
    EXPECT_EQ(f.global(2)->getInt(), 10);
    EXPECT_EQ(f.flock()->numLoops, 0);
    for (const std::u16string& name : f.flock()->boidLoops) EXPECT_TRUE(name.empty());
}

TEST(FlockingLoops, OnlyTheInnermostNameAnswersAndAnInnerLoopLeavesNoLoopedBoid) {
    EventProgramWriter p = programWriter();
    p.event({atStep(1)}, {addBoids(BIRD, 0)});
    p.event({atStep(2)}, {loopAll(u"outer")});
    // The heading of the looped boid before and after an inner loop.
    p.event({onLoop(u"outer")}, {addGlobal(2, ExpressionWriter().integer(1)), setGlobal(5, flockExpression(19)),
                                 loopAll(u"inner"), setGlobal(4, flockExpression(19))});
    p.event({onLoop(u"inner")}, {addGlobal(3, ExpressionWriter().integer(1))});
    // A neighbour loop around an object without a boid still clears the looped boid.
    p.event({atStep(3)}, {loopAll(u"again")});
    p.event({onLoop(u"again")}, {setGlobal(7, flockExpression(19)),
                                 flockAction(26, {flockText(u"n"), objectParam(FISH), realParam(500)}),
                                 setGlobal(6, flockExpression(19))});
    p.event({onLoop(u"n")}, {addGlobal(8, ExpressionWriter().integer(1))});
    FlockingFrame f(stillBlock(), {{BIRD, 10, 10}, {FISH, 20, 10}}, p);
    f.step(1);
    f.step(2);
    EXPECT_EQ(f.global(2)->getInt(), 1);
    EXPECT_EQ(f.global(3)->getInt(), 1);
    EXPECT_EQ(f.global(5)->getDouble(), 360.0);  // the object's angle 0
    EXPECT_EQ(f.global(4)->getDouble(), 0.0);
    f.step(3);
    EXPECT_EQ(f.global(7)->getDouble(), 360.0);
    EXPECT_EQ(f.global(6)->getDouble(), 0.0);
    EXPECT_EQ(f.global(8)->getInt(), 0);
}

TEST(FlockingLoops, ABoidRemovedDuringALoopLivesUntilItEndsAndANewOneIsNotVisited) {
    EventProgramWriter p = programWriter();
    p.event({atStep(1)}, {addBoids(BIRD, 0)});
    p.event({atStep(2)}, {loopAll(u"R")});
    // Each step removes its boid, reads it afterwards and adds the fish.
    p.event({onLoop(u"R")}, {flockAction(1, {objectParam(BIRD)}), addGlobal(2, ExpressionWriter().integer(1)),
                             setGlobal(3, flockExpression(19)), addBoids(FISH, 0)});
    FlockingFrame f(stillBlock(), {{BIRD, 10, 10}, {BIRD, 100, 100}, {FISH, 300, 10}}, p);
    f.step(1);
    ASSERT_EQ(f.flock()->boids().size(), 2u);
    f.step(2);
    EXPECT_EQ(f.global(2)->getInt(), 2);
    EXPECT_EQ(f.global(3)->getDouble(), 360.0);
    ASSERT_EQ(f.flock()->boids().size(), 1u);
    EXPECT_EQ(f.flock()->boids()[0]->fixedValue, f.object(FISH)->fixedValue());
}

TEST(FlockingLoops, ALoopOverTheNeighboursOfEachOfSeveralObjectsRunsOncePerObject) {
    EventProgramWriter p = programWriter();
    p.event({atStep(1)}, {addBoids(BIRD, 0)});
    // One action over the three birds: the neighbour loop around each, its steps heard.
    p.event({atStep(2)}, {flockAction(26, {flockText(u"N"), objectParam(BIRD), realParam(25)})});
    p.event({onLoop(u"N")}, {addGlobal(2, ExpressionWriter().integer(1))});
    // A repeat that started over without end would be cut short here, the count telling.
    EventRecord tooMany = condition(-1, -8, -1,
                                    {eventparam::shortValue(50, 1), eventparam::expression(22, 5, ExpressionWriter().integer(50))});
    p.event({onLoop(u"N"), tooMany}, {flockAction(1, {objectParam(BIRD)})});
    FlockingFrame f(stillBlock(), {{BIRD, 2, 10}, {BIRD, 12, 10}, {BIRD, 22, 10}}, p);
    f.step(1);
    ASSERT_EQ(f.flock()->boids().size(), 3u);
    f.step(2);
    EXPECT_EQ(f.global(2)->getInt(), 6);  // two neighbours for each bird
    EXPECT_EQ(f.flock()->boids().size(), 3u);
    EXPECT_EQ(f.flock()->numLoops, 0);
}

TEST(FlockingLoops, AreasNearAPointAndInRectanglesOfAnySize) {
    EventProgramWriter p = programWriter();
    p.event({atStep(1)}, {addBoids(BIRD, 0), addBoids(FISH, 1)});
    p.event({atStep(2)}, {flockAction(28, {flockText(u"huge"), intParam(-1073741824), intParam(-1073741824), intParam(INT32_MAX),
                                           intParam(INT32_MAX)}),
                          flockAction(28, {flockText(u"small"), intParam(0), intParam(0), intParam(320), intParam(240)}),
                          flockAction(27, {flockText(u"near"), intParam(100), intParam(100), realParam(150)}),
                          flockAction(27, {flockText(u"far"), intParam(100), intParam(100), realParam(1e300)}),
                          flockAction(26, {flockText(u"around"), objectParam(FISH), realParam(300)})});
    for (int g = 2; g <= 6; g++) {
        const char16_t* names[] = {u"huge", u"small", u"near", u"far", u"around"};
        p.event({flockCondition(0, {flockText(names[g - 2]), objectParam(BIRD)})}, {addGlobal(g, ExpressionWriter().integer(1))});
    }
    FlockingFrame f(stillBlock(), {{BIRD, 10, 10}, {BIRD, 300, 200}, {BIRD, 600, 400}, {FISH, 320, 240}}, p);
    f.step(1);
    f.step(2);
    // Past the scan limit, or with an infinite radius: each boid once.
    EXPECT_EQ(f.global(2)->getInt(), 4);
    EXPECT_EQ(f.global(5)->getInt(), 4);
    // Columns 0 to 9 and rows 0 to 7: the bird of cell (0, 0) and the one of cell (9, 6), once per
    // scanned cell of their slots; the fish's cell (10, 7) lies outside though its point is on the
    // edge.
    EXPECT_EQ(f.global(3)->getInt(), slotVisits(0, 10, 0, 8, 0, 0) + slotVisits(0, 10, 0, 8, 9, 6) +
                                         slotVisits(0, 10, 0, 8, 10, 7));
    EXPECT_GT(f.global(3)->getInt(), 2);
    // Around (100, 100) within 150: the first bird alone, in cells -2 to 7 each way.
    EXPECT_EQ(f.global(4)->getInt(), slotVisits(-2, 8, -2, 8, 0, 0));
    // Around the fish within 300: the bird at (300, 200), not the fish itself.
    EXPECT_EQ(f.global(6)->getInt(), slotVisits(0, 20, -2, 17, 9, 6));
    EXPECT_EQ(f.flock()->numLoops, 0);
}

TEST(FlockingActions, BoidTypeSettingsAndTheirExpressions) {
    EventProgramWriter p = programWriter();
    std::vector<EventRecord> acts;
    for (int n = 2; n <= 13; n++) acts.push_back(flockAction(n, {intParam(3), realParam(n + 0.5)}));
    acts.push_back(flockAction(8, {intParam(100), realParam(77)}));
    acts.push_back(flockAction(8, {intParam(4), realParam(1e40)}));
    acts.push_back(flockAction(14, {intParam(3), intParam(257)}));
    acts.push_back(flockAction(15, {intParam(3), intParam(256)}));
    acts.push_back(flockAction(16, {intParam(3), intParam(256)}));
    acts.push_back(flockAction(16, {intParam(5), intParam(3)}));
    p.event({atStep(1)}, acts);
    std::vector<EventRecord> reads;
    for (int n = 0; n <= 12; n++) reads.push_back(setGlobal(2 + n, flockExpression(n, {I(3)})));
    reads.push_back(setGlobal(15, flockExpression(6, {I(100)})));
    reads.push_back(setGlobal(16, flockExpression(25)));
    p.event({atStep(2)}, reads);
    gvdwriter::FlockingBlock block;
    block.type.speedDependantTurn = true;
    block.type.avoidObstacles = true;
    FlockingFrame f(block, {}, p);
    f.step(1);
    f.step(2);
    const double fields[] = {2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 8.5, 11.5, 12.5, 13.5};
    for (int n = 0; n <= 12; n++) EXPECT_EQ(f.global(2 + n)->getDouble(), fields[n]) << n;
    EXPECT_EQ(f.global(15)->getDouble(), 0.0);
    EXPECT_EQ(f.global(16)->getDouble(), 0.0);
    const BoidType& t = f.flock()->boidtypes[3];
    EXPECT_EQ(t.viewRadiusSquared, 8.5f * 8.5f);
    EXPECT_EQ(t.avoidanceRadiusSquared, 9.5f * 9.5f);
    EXPECT_EQ(t.angleDirSetting, 1);
    EXPECT_FALSE(t.speedDependantTurn);
    EXPECT_FALSE(t.avoidObstacles);
    EXPECT_TRUE(f.flock()->boidtypes[5].avoidObstacles);
    EXPECT_TRUE(std::isinf(f.flock()->boidtypes[4].viewRadius));
    EXPECT_EQ(f.flock()->boidtypes[99].viewRadius, 64.0f);  // type 100 changed nothing
}

TEST(FlockingActions, ForcesOnTypesNearPointsAndOnOneObject) {
    EventProgramWriter p = programWriter();
    p.event({atStep(1)}, {addBoids(BIRD, 0), addBoids(FISH, 1)});
    // The birds lie 10 pixels right of (100, 100) and 30 below it.
    p.event({atStep(2)}, {flockAction(20, {intParam(0), intParam(100), intParam(100), realParam(10), realParam(1)}),
                          flockAction(22, {intParam(0), intParam(100), intParam(100), realParam(20), realParam(4), realParam(8)}),
                          flockAction(19, {intParam(1), intParam(-3), intParam(5)}),
                          flockAction(25, {objectParam(FISH), realParam(0.5), realParam(0.25)}),
                          flockAction(17, {intParam(100), intParam(100), intParam(100), realParam(9)})});  // type 100: nothing
    FlockingFrame f(stillBlock(), {{BIRD, 110, 100}, {BIRD, 100, 130}, {FISH, 400, 400}}, p);
    f.step(1);
    f.step(2);
    const Boid* right = f.boidOf(f.object(BIRD, 0));
    const Boid* below = f.boidOf(f.object(BIRD, 1));
    const Boid* fish = f.boidOf(f.object(FISH));
    ASSERT_TRUE(right && below && fish);
    // Radius 10 at 10 pixels: no force; radius 20: f = 1 - 100 / 400.
    EXPECT_FLOAT_EQ(right->forceX, 4 * 0.75f);
    EXPECT_FLOAT_EQ(right->forceY, 8 * 0.75f);
    EXPECT_EQ(below->forceX, 0.0f);
    EXPECT_EQ(below->forceY, 0.0f);
    EXPECT_FLOAT_EQ(fish->forceX, -3 + 0.5f);
    EXPECT_FLOAT_EQ(fish->forceY, 5 + 0.25f);
}

TEST(FlockingObstacles, ProbesPushAwayAndAMoveIntoTheWallBacksOff) {
    gvdwriter::FlockingBlock block;
    block.type = {};
    block.type.minSpeed = 30, block.type.maxSpeed = 30, block.type.acceleration = 30, block.type.deceleration = 30;
    block.type.turnSpeed = 0, block.type.avoidanceRadius = 30, block.type.viewRadius = 0;
    block.type.separationWeight = block.type.alignmentWeight = block.type.cohesionWeight = 0;
    block.type.avoidObstacles = true;
    block.type.angleDirSetting = 2;
    EventProgramWriter p = programWriter();
    p.event({atStep(1)}, {addBoids(BIRD, 0)});
    FlockingFrame f(block, {{BIRD, 180, 100}, {BIRD, 100, 300}}, p, true);
    ASSERT_NE(f.flock(), nullptr);
    // The trace: a free end is answered itself, a blocked one by a point near the edge.
    using P = CRunFlocking::CPoint;
    EXPECT_EQ(f.flock()->tracePositionAtLayer(0, P{180, 100}, P{190, 100}), (P{190, 100}));
    EXPECT_EQ(f.flock()->tracePositionAtLayer(0, P{180, 100}, P{230, 100}), (P{199, 100}));
    EXPECT_TRUE(f.flock()->pointBlocked(200, 0, 0));
    EXPECT_FALSE(f.flock()->pointBlocked(199, 0, 0));
    f.step(1);
    f.tick();
    const Boid* near = f.boidOf(f.object(BIRD, 0));
    const Boid* far = f.boidOf(f.object(BIRD, 1));
    ASSERT_TRUE(near && far);
    // Heading right at (180, 100): the probes ahead end in the wall.
    EXPECT_EQ(near->sepNeighbourCount, 1);
    EXPECT_LT(near->sepX, 0.0f);
    EXPECT_EQ(far->sepNeighbourCount, 0);
    // 30 pixels on would be (210, 100): the last free point of the way is kept.
    EXPECT_EQ(near->x, 199.0f);
    EXPECT_EQ(f.object(BIRD, 0)->hoX, 199);
    EXPECT_NEAR(far->x, 130.0f, 0.001f);
    // Against the wall, every move is backed off to where it is.
    f.tick();
    EXPECT_EQ(f.object(BIRD, 0)->hoX, 199);
}

TEST(FlockingObjects, ABoidWhoseObjectVanishedIsDroppedAndItsSlotsNewcomerIsLeftAlone) {
    EventProgramWriter p = programWriter();
    p.event({atStep(1)}, {addBoids(BIRD, 0)});
    gvdwriter::FlockingBlock block;
    block.type.minSpeed = 2;
    FlockingFrame f(block, {{BIRD, 10, 10}, {BIRD, 100, 100}, {FISH, 600, 400}}, p);
    f.step(1);
    ASSERT_EQ(f.flock()->boids().size(), 2u);
    const int16_t slot = f.object(BIRD, 0)->hoNumber;
    f.run->f_KillObject(slot, true);
    ASSERT_EQ(f.run->f_CreateObject(-1, FISH, 50, 60, -1, 0, -1, -1), slot);
    f.tick();
    ASSERT_EQ(f.flock()->boids().size(), 1u);
    EXPECT_EQ(f.flock()->boids()[0]->fixedValue, f.object(BIRD, 0)->fixedValue());
    CObject* newcomer = f.run->rhObjectList[static_cast<size_t>(slot)];
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(newcomer->hoX, 50);
    EXPECT_EQ(newcomer->hoY, 60);
}

}  // namespace
}  // namespace flocktest
