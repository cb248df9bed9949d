// The flocking object's model: the cell hash, the data block, turning, and one tick of steering and
// movement of boids worked out by hand, on objects made in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "Boards/CRunFlocking.h"
#include "CFile.h"
#include "CObject.h"
#include "CRCom.h"
#include "ExtBoardsHexBlocks.h"
#include "Support/LogCapture.h"

namespace flockmodeltest {
namespace {

// An object of its own for a boid: position, angle, a fixed value from its number.
struct Bird {
    explicit Bird(int16_t number, int32_t x, int32_t y, int32_t angle = 0) {
        o.hoNumber = number;
        o.roc = std::make_unique<CRCom>();
        o.roc->rcAngle = angle;
        o.hoX = x;
        o.hoY = y;
    }
    CObject o;
};

// A flocking object without a frame: cells of 32 pixels, every type as given.
struct Flock {
    explicit Flock(const BoidType& t = BoidType{}) {
        f.cellsize = 32;
        f.cells = CellMap(32);
        f.boidtypes.fill(t);
    }
    Boid& add(Bird& bird, int32_t type = 0) {
        EXPECT_TRUE(f.addBoid(&bird.o, type));
        return *f.boids().back();
    }
    // One tick's passes but the check of vanished objects, which needs a run.
    void tick() {
        for (const BoidRef& b : f.boids()) f.steer(*b);
        for (const BoidRef& b : f.boids()) f.move(*b);
        f.refile();
    }
    CRunFlocking f;
};

BoidType typeWith(float minSpeed, float maxSpeed, float acceleration, float deceleration) {
    BoidType t;
    t.minSpeed = minSpeed;
    t.maxSpeed = maxSpeed;
    t.acceleration = acceleration;
    t.deceleration = deceleration;
    t.turnSpeed = 360;
    t.angleDirSetting = 2;
    return t;
}

TEST(FlockingCells, SlotsOfNegativeAndHugeCellsWrapIn32Bits) {
    struct Case {
        int32_t cx, cy, slot;
    };
    const Case cases[] = {{0, 0, 0},    {1, 0, 137},          {0, 1, 103},         {-1, 0, 137},
                          {-1, -1, 40}, {5, -3, 176},         {INT32_MAX, 0, 111}, {INT32_MIN, INT32_MIN, 0},
                          {20544, 0, 168}};
    for (const Case& c : cases) EXPECT_EQ(CellMap::indexForX(c.cx, c.cy), c.slot) << c.cx << "," << c.cy;
}

TEST(FlockingCells, FindingLooksInTheObjectsCurrentCellOnly) {
    Flock k;
    Bird a(1, 40, 40), b(2, 45, 41);
    k.add(a);
    k.add(b);
    ASSERT_NE(k.f.cells.cellForX(1, 1), nullptr);
    EXPECT_EQ(k.f.cells.cellForX(1, 1)->size(), 2u);
    EXPECT_EQ(k.f.findBoid(&a.o)->fixedValue, a.o.fixedValue());
    // Moved by other code to cell (3, 1): not found until a tick refiles it.
    a.o.hoX = 100;
    EXPECT_EQ(k.f.findBoid(&a.o), nullptr);
    k.tick();
    ASSERT_NE(k.f.findBoid(&a.o), nullptr);
    EXPECT_EQ(k.f.boids()[0]->cellX, 3);
    // Removing empties the slot.
    k.f.removeBoid(k.f.findBoid(&b.o));
    EXPECT_EQ(k.f.cells.cellForX(1, 1), nullptr);
    EXPECT_EQ(k.f.boids().size(), 1u);
}

TEST(FlockingModel, AddingTheSameObjectTwiceOrATypeOutsideTheTableAddsNoBoid) {
    Flock k;
    Bird a(1, 10, 10), b(2, 10, 10);
    EXPECT_TRUE(k.f.addBoid(&a.o, 1));
    EXPECT_FALSE(k.f.addBoid(&a.o, 2));
    EXPECT_EQ(k.f.boids().size(), 1u);
    EXPECT_EQ(k.f.boids()[0]->boidType, 1);
    for (int32_t t : {-1, 100, INT32_MAX}) EXPECT_FALSE(k.f.addBoid(&b.o, t)) << t;
    EXPECT_EQ(k.f.boids().size(), 1u);
    // A new boid takes the object's angle as 360 minus it.
    Bird c(3, 0, 0, 90);
    Boid boid(&c.o, 0, 32);
    EXPECT_EQ(boid.dirAngle, 270.0f);
    EXPECT_NEAR(boid.dirY, -1.0f, 1e-6);
}

TEST(FlockingModel, TheBlockIsTakenBitForBitAndACellSizeBelowOneBecomes32) {
    gvdwriter::FlockingBlock block;
    block.cellSize = 0;
    block.type.idleSpeed = std::numeric_limits<float>::quiet_NaN();
    block.type.viewRadius = 1e30f;
    block.type.cohesionWeight = -0.0f;
    block.type.angleDirSetting = -3;
    block.type.avoidObstacles = true;
    std::vector<uint8_t> bytes = block.bytes();
    ASSERT_EQ(bytes.size(), static_cast<size_t>(CRunFlocking::BLOCK_SIZE));
    LogCapture log;
    auto file = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    CRunFlocking f;
    f.createRunObject(file.get(), nullptr, 0);
    EXPECT_EQ(f.cellsize, 32);
    EXPECT_EQ(f.cells.tCellSize, 32);
    EXPECT_TRUE(log.contains("Flocking"));
    const BoidType& t = f.boidtypes[99];
    auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    EXPECT_EQ(bits(t.idleSpeed), bits(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(bits(t.cohesionWeight), 0x80000000u);
    EXPECT_EQ(t.viewRadius, 1e30f);
    EXPECT_TRUE(std::isinf(t.viewRadiusSquared));
    EXPECT_EQ(t.maxSpeed, 4.0f);
    EXPECT_EQ(t.angleDirSetting, -3);
    EXPECT_TRUE(t.avoidObstacles);
    EXPECT_FALSE(t.speedDependantTurn);
    // A short block: the cell size alone, the record zeros.
    const uint8_t shortBlock[] = {16, 0, 0, 0, 0, 0};
    auto shortFile = CFile::initWithBytes(shortBlock, 6);
    CRunFlocking s;
    s.createRunObject(shortFile.get(), nullptr, 0);
    EXPECT_EQ(s.cellsize, 16);
    EXPECT_EQ(s.boidtypes[0].maxSpeed, 0.0f);
}

TEST(FlockingModel, TurningTakesTheShortWayAndOvershootsAcrossZero) {
    struct Case {
        float from, to, speed, result;
    };
    const Case cases[] = {
        {10, 350, 30, 340},  // 20 degrees the short way, 30 taken
        {350, 10, 30, 20},   {0, 90, 30, 30}, {90, 0, 100, 0}, {10, 190, 30, 40}, {10, 191, 30, 340}, {200, 100, 5, 195},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRunFlocking::rotateTowardsFromAngle(c.from, c.to, c.speed), c.result) << c.from << " to " << c.to;
}

TEST(FlockingTick, ALoneBoidWithoutTargetSlowsDownOrKeepsItsIdleSpeed) {
    struct Case {
        const char* what;
        float idle, startSpeed;
        std::vector<float> speeds;  // after each tick
    };
    const Case cases[] = {
        {"slows by the deceleration", 0, 2, {1.5f, 1.0f, 0.5f, 0.00001f, 0.00001f}},
        {"rises by the acceleration to the idle speed", 2, 0, {0.5f, 1.0f, 1.5f, 2.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoidType t = typeWith(0, 4, 0.5f, 0.5f);
        t.idleSpeed = c.idle;
        Flock k(t);
        Bird a(1, 100, 100, 0);
        Boid& b = k.add(a);
        b.dirAngle = 90;
        b.dirX = 0;
        b.dirY = 1;
        b.speed = c.startSpeed;
        float y = b.y;
        for (float expected : c.speeds) {
            k.tick();
            EXPECT_FLOAT_EQ(b.speed, expected);
            EXPECT_EQ(b.targetDistance, 0.00001f);
            EXPECT_EQ(b.dirAngle, 90.0f);  // no target: the heading holds
            y += expected;
            EXPECT_FLOAT_EQ(b.y, y);
            EXPECT_EQ(a.o.hoY, static_cast<int32_t>(b.y));
        }
    }
}

TEST(FlockingTick, TwoNeighboursGetCohesionAlignmentAndSeparation) {
    BoidType t = typeWith(0, 4, 1, 1);
    t.viewRadius = 50, t.viewRadiusSquared = 2500;
    t.avoidanceRadius = 20, t.avoidanceRadiusSquared = 400;
    t.separationWeight = t.alignmentWeight = t.cohesionWeight = 1;
    Flock k(t);
    Bird a(1, 100, 100), b(2, 110, 100);
    Boid& ba = k.add(a);
    Boid& bb = k.add(b);
    for (Boid* x : {&ba, &bb}) x->dirX = 0, x->dirY = 1;  // both heading down the screen
    k.f.steer(ba);
    k.f.steer(bb);
    struct Case {
        Boid* boid;
        float towards;  // +1 when the other lies to the right
    };
    for (const Case& c : {Case{&ba, 1}, Case{&bb, -1}}) {
        const Boid& x = *c.boid;
        EXPECT_EQ(x.aliCohNeighbourCount, 1);
        EXPECT_EQ(x.sepNeighbourCount, 1);
        EXPECT_FLOAT_EQ(x.cohX, c.towards * 10 * (1 - 100.0f / 2500));
        EXPECT_FLOAT_EQ(x.sepX, -c.towards * 10 * (1 - 100.0f / 400));
        EXPECT_FLOAT_EQ(x.aliY, 1 - 100.0f / 2500);
        EXPECT_EQ(x.cohY, 0.0f);
        EXPECT_EQ(x.sepY, 0.0f);
        // Separation and cohesion as they are, alignment as a unit vector (to fastInverseSqrt's
        // precision).
        EXPECT_FLOAT_EQ(x.targetX, c.towards * (9.6f - 7.5f));
        EXPECT_NEAR(x.targetY, 1.0f, 0.002f);
    }
    // Another type: separation only.
    bb.boidType = 1;
    k.f.steer(ba);
    EXPECT_EQ(ba.aliCohNeighbourCount, 0);
    EXPECT_EQ(ba.sepNeighbourCount, 1);
    EXPECT_EQ(ba.cohX, 0.0f);
    EXPECT_FLOAT_EQ(ba.targetX, -7.5f);
}

TEST(FlockingTick, WritesTheAngleOrTheDirectionOfItsObject) {
    struct Case {
        int8_t setting;
        float heading;
        int32_t angle, direction;  // what the object holds after the tick (it starts at 7 and 5)
    };
    const Case cases[] = {{0, 0, 360, 5}, {0, 90, 270, 5}, {1, 0, 7, 0}, {1, 90, 7, 24}, {1, 359.5f, 7, 0}, {2, 90, 7, 5}};
    for (const Case& c : cases) {
        BoidType t = typeWith(0, 4, 1, 1);
        t.angleDirSetting = c.setting;
        Flock k(t);
        Bird a(1, 50, 50);
        Boid& b = k.add(a);
        b.dirAngle = c.heading;
        a.o.roc->rcAngle = 7;
        a.o.roc->rcDir = 5;
        k.tick();
        EXPECT_EQ(a.o.roc->rcAngle, c.angle) << int(c.setting) << " " << c.heading;
        EXPECT_EQ(a.o.roc->rcDir, c.direction) << int(c.setting) << " " << c.heading;
        EXPECT_EQ(a.o.roc->rcChanged, 1);
        EXPECT_EQ(a.o.roc->rcCheckCollides, 1);
    }
}

TEST(FlockingTick, ABoidWhoseObjectWasMovedGoesOnFromThere) {
    BoidType t = typeWith(2, 2, 1, 1);
    Flock k(t);
    Bird a(1, 100, 100);
    Boid& b = k.add(a);
    b.dirAngle = 0, b.dirX = 1, b.dirY = 0;
    k.tick();
    EXPECT_EQ(a.o.hoX, 102);
    a.o.hoX = 202;
    k.tick();
    EXPECT_EQ(b.oldX, 202.0f);
    EXPECT_EQ(a.o.hoX, 204);
}

TEST(FlockingTick, WanderDrawsTwoNumbersPerBoidInTheOrderOfAddition) {
    BoidType t = typeWith(0, 0, 0, 0);
    t.movementRandomization = 3;
    Flock k(t);
    Bird a(1, 300, 10), b(2, 10, 10);
    Boid& first = k.add(a);
    Boid& second = k.add(b);
    std::srand(12345);
    std::vector<float> draws;
    for (int i = 0; i < 4; i++) draws.push_back((static_cast<float>(std::rand()) / 2147483648.0f * 2.0f - 1.0f) * 3.0f);
    std::srand(12345);
    k.tick();
    EXPECT_FLOAT_EQ(first.targetX, draws[0]);
    EXPECT_FLOAT_EQ(first.targetY, draws[1]);
    EXPECT_FLOAT_EQ(second.targetX, draws[2]);
    EXPECT_FLOAT_EQ(second.targetY, draws[3]);
}

TEST(FlockingTick, ForcesJoinTheTargetOnceAndAreCleared) {
    BoidType t = typeWith(0, 10, 10, 10);
    Flock k(t);
    Bird a(1, 100, 100);
    Boid& b = k.add(a);
    b.forceX = 3, b.forceY = 4;
    k.tick();
    EXPECT_FLOAT_EQ(b.targetX, 3.0f);
    EXPECT_FLOAT_EQ(b.targetY, 4.0f);
    EXPECT_NEAR(b.targetDistance, 5.0f, 0.01f);
    EXPECT_EQ(b.forceX, 0.0f);
    EXPECT_EQ(b.forceY, 0.0f);
}

// The neighbour scan of huge, infinite and NaN radii: each boid of the set is tested once, in
// order, and the tick ends.
TEST(FlockingTick, ViewRadiiPastTheScanLimitTestEachBoidOnce) {
    struct Case {
        const char* what;
        float radius;
        int32_t neighbours;  // of each boid
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{"a million pixels", 1e6f, 4},
                          {"infinite", inf, 4},
                          {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
                          {"negative", -50, 0},
                          {"minus infinity", -inf, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoidType t = typeWith(0, 1, 1, 1);
        t.viewRadius = c.radius;
        t.viewRadiusSquared = c.radius * c.radius;
        Flock k(t);
        // Five boids far apart, each in a cell of its own.
        std::vector<std::unique_ptr<Bird>> birds;
        const int32_t xs[] = {0, 5000, -9000, 123456, 40};
        for (int i = 0; i < 5; i++) {
            birds.push_back(std::make_unique<Bird>(static_cast<int16_t>(i + 1), xs[i], i * 70));
            k.add(*birds.back());
        }
        k.tick();
        for (const BoidRef& b : k.f.boids()) EXPECT_EQ(b->aliCohNeighbourCount, c.neighbours);
    }
}

TEST(FlockingTick, ASlotThatTwoScannedCellsShareCountsItsBoidsTwice) {
    // Cells 200 columns apart share a slot.
    EXPECT_EQ(CellMap::indexForX(1, 0), CellMap::indexForX(201, 0));
    BoidType t = typeWith(0, 1, 1, 1);
    t.viewRadius = 6420, t.viewRadiusSquared = 6420.0f * 6420.0f;
    Flock k(t);
    Bird centre(1, 6440, 10), other(2, 40, 10);
    Boid& c = k.add(centre);
    k.add(other);
    k.f.steer(c);
    // The square covers columns 0 to 401 and rows -200 to 200: cell (1, 0) of the other boid, and
    // every other cell of its slot (row 0 alone holds three, columns 1, 201 and 401).
    int32_t visits = 0;
    k.f.scanAround(c.x, c.y, t.viewRadius, [&](Boid& u) { visits += u.fixedValue == other.o.fixedValue(); });
    EXPECT_GT(visits, 3);
    EXPECT_EQ(c.aliCohNeighbourCount, visits);
}

}  // namespace
}  // namespace flockmodeltest

namespace flockmodeltest {
namespace {

// Whether the boid stands in the search's square, edges included.
bool inSquare(const Boid& u, float x, float y, float radius) {
    return x - radius <= u.x && u.x <= x + radius && y - radius <= u.y && u.y <= y + radius;
}

// What a search of the square yields through 200 slots, each holding the boids of all its cells in
// the order they were filed: for each scanned cell, every boid of its slot that is in the square.
std::vector<int32_t> slotOrderVisits(const CRunFlocking& f, float x, float y, float radius) {
    const float cs = static_cast<float>(f.cellsize);
    const auto c0 = static_cast<int32_t>(std::floor((x - radius) / cs)), c1 = static_cast<int32_t>(std::ceil((x + radius) / cs));
    const auto r0 = static_cast<int32_t>(std::floor((y - radius) / cs)), r1 = static_cast<int32_t>(std::ceil((y + radius) / cs));
    std::vector<const Boid*> filed;
    for (const BoidRef& b : f.boids()) filed.push_back(b.get());
    std::sort(filed.begin(), filed.end(), [](const Boid* a, const Boid* b) { return a->filed < b->filed; });
    std::vector<int32_t> out;
    for (int32_t cy = r0; cy < r1; cy++)
        for (int32_t cx = c0; cx < c1; cx++)
            for (const Boid* u : filed)
                if (CellMap::indexForX(u->cellX, u->cellY) == CellMap::indexForX(cx, cy) && inSquare(*u, x, y, radius))
                    out.push_back(u->fixedValue);
    return out;
}

TEST(FlockingCells, SearchesVisitBoidsAsThroughTheSlotsInTheOrderTheyWereFiled) {
    // Cells (-1, 0) and (1, 0) share slot 137, so searches around the origin meet shared slots;
    // the boids wander for some ticks so that they are filed again in another order.
    BoidType t = typeWith(0, 3, 1, 1);
    t.viewRadius = 70, t.viewRadiusSquared = 4900;
    t.avoidanceRadius = 20, t.avoidanceRadiusSquared = 400;
    t.separationWeight = t.alignmentWeight = t.cohesionWeight = 1;
    t.idleSpeed = 2;
    Flock k(t);
    std::vector<std::unique_ptr<Bird>> birds;
    uint32_t seed = 7;
    auto next = [&seed](int32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int16_t i = 1; i <= 120; i++) {
        birds.push_back(std::make_unique<Bird>(i, next(240) - 120, next(240) - 120, next(360)));
        k.add(*birds.back());
    }
    int32_t searches = 0, shared = 0;
    for (int tick = 0; tick < 12; tick++) {
        if (tick == 6)  // removed boids leave the others' order
            for (int i = 0; i < 120; i += 7) k.f.removeBoid(k.f.findBoid(&birds[static_cast<size_t>(i)]->o));
        for (int s = 0; s < 40; s++) {
            // Squares whose far edges fall on cell edges half of the time.
            const float x = static_cast<float>(next(300) - 150), y = static_cast<float>(next(300) - 150);
            const float radius = s % 2 == 0 ? static_cast<float>(1 + next(90)) : std::ceil((x + 1) / 32.0f) * 32.0f - x;
            std::vector<int32_t> seen;
            k.f.scanAround(x, y, radius, [&](Boid& u) {
                if (inSquare(u, x, y, radius)) seen.push_back(u.fixedValue);
            });
            const std::vector<int32_t> expected = slotOrderVisits(k.f, x, y, radius);
            ASSERT_EQ(seen, expected) << "tick " << tick << " at " << x << "," << y << " radius " << radius;
            searches++;
            shared += std::set<int32_t>(seen.begin(), seen.end()).size() < seen.size();
        }
        k.tick();
    }
    EXPECT_EQ(searches, 480);
    EXPECT_GT(shared, 20);  // the case this is about came up
    EXPECT_EQ(k.f.boids().size(), 120u - 18u);
}

TEST(FlockingTick, TheSteeringPassWalkingByCellsSteersAsTheSetOrderDoes) {
    // Two equal flocks across many cells on both sides of the origin, one steered boid by boid in
    // the set's order, the other by the pass; they tick on and must stay equal bit for bit.
    BoidType t = typeWith(1, 4, 0.5f, 0.5f);
    t.turnSpeed = 10;
    t.viewRadius = 60, t.viewRadiusSquared = 3600;
    t.avoidanceRadius = 20, t.avoidanceRadiusSquared = 400;
    t.separationWeight = t.alignmentWeight = t.cohesionWeight = 1;
    Flock bySet(t), byCells(t);
    std::vector<std::unique_ptr<Bird>> birdsA, birdsB;
    uint32_t seed = 99;
    auto next = [&seed](int32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int16_t i = 1; i <= 400; i++) {
        const int32_t x = next(1600) - 800, y = next(1600) - 800, a = next(360);
        birdsA.push_back(std::make_unique<Bird>(i, x, y, a));
        birdsB.push_back(std::make_unique<Bird>(i, x, y, a));
        bySet.add(*birdsA.back(), i % 2);
        byCells.add(*birdsB.back(), i % 2);
    }
    int32_t steered = 0;
    for (int tick = 0; tick < 8; tick++) {
        for (const BoidRef& b : bySet.f.boids()) bySet.f.steer(*b);
        byCells.f.steerAll();
        const auto& a = bySet.f.boids();
        const auto& b = byCells.f.boids();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); i++) {
            ASSERT_EQ(a[i]->fixedValue, b[i]->fixedValue);
            EXPECT_EQ(std::memcmp(&a[i]->targetX, &b[i]->targetX, sizeof(float)), 0) << "tick " << tick << " boid " << i;
            EXPECT_EQ(std::memcmp(&a[i]->targetY, &b[i]->targetY, sizeof(float)), 0) << "tick " << tick << " boid " << i;
            EXPECT_EQ(a[i]->aliCohNeighbourCount, b[i]->aliCohNeighbourCount);
            EXPECT_EQ(a[i]->sepNeighbourCount, b[i]->sepNeighbourCount);
            steered += b[i]->aliCohNeighbourCount > 0;
        }
        for (const BoidRef& u : bySet.f.boids()) bySet.f.move(*u);
        bySet.f.refile();
        for (const BoidRef& u : byCells.f.boids()) byCells.f.move(*u);
        byCells.f.refile();
    }
    EXPECT_GT(steered, 400);  // neighbours were met
}

TEST(FlockingCells, BoidsLeftOfAndAboveTheOriginFindTheirNeighbours) {
    struct Case {
        int32_t x1, y1, x2, y2;
    };
    const Case cases[] = {{52, 40, 54, 40}, {-12, 40, -10, 40}, {-1, 5, 1, 5}, {40, -33, 40, -31}, {-33, -1, -31, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " and " << c.x2 << "," << c.y2);
        BoidType t = typeWith(0, 1, 1, 1);
        t.viewRadius = 3, t.viewRadiusSquared = 9;
        Flock k(t);
        Bird a(1, c.x1, c.y1), b(2, c.x2, c.y2);
        Boid& ba = k.add(a);
        Boid& bb = k.add(b);
        EXPECT_EQ(ba.cellX, static_cast<int32_t>(std::floor(c.x1 / 32.0)));
        k.f.steer(ba);
        k.f.steer(bb);
        EXPECT_EQ(ba.aliCohNeighbourCount, 1);
        EXPECT_EQ(bb.aliCohNeighbourCount, 1);
        // Found by its object where it stands.
        EXPECT_EQ(k.f.findBoid(&a.o), &ba);
    }
}

}  // namespace
}  // namespace flockmodeltest
