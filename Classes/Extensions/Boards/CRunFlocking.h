// The flocking object ("Flocking"): frame objects move as boids. Each added object becomes a boid of
// one of 100 boid types; every tick each boid steers by separation from its neighbours, alignment
// with and cohesion towards neighbours of its own type, the forces actions applied, random wander
// and the avoidance of background obstacles, then turns and speeds up or slows down towards its
// target within its type's limits and moves its object. Neighbours are found through a hash of
// square cells (CellMap). Named loops raise the object's one condition for each boid of
// a set: all, one type, the neighbours of a boid, those near a point or in a rectangle.
//
// Angles are degrees from 0 to under 360 in frame coordinates (y grows downwards): a positive angle
// turns clockwise on screen, the heading vector is (cos a, sin a). The arithmetic is single
// precision, and reciprocal lengths are fastInverseSqrt's approximations.
//
// Boids hold their objects by fixed value; a boid whose object is gone is dropped at the next tick.
// A removed boid is marked, and the set closes up in one pass before it is next walked.
// Lists of boids (the set, a loop's list) hold counted references, so a boid removed during a loop
// lives until the loop ends.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CRunExtension.h"

class CObject;

// The settings of one boid type (the first fifteen fields are the data block's record).
struct BoidType {
    float idleSpeed = 0, minSpeed = 0, maxSpeed = 0, acceleration = 0, deceleration = 0, turnSpeed = 0;
    float viewRadius = 0, avoidanceRadius = 0, movementRandomization = 0;
    float separationWeight = 0, alignmentWeight = 0, cohesionWeight = 0;
    int8_t angleDirSetting = 0;  // 0 the object's angle, 1 its direction, other values nothing
    bool avoidObstacles = false;
    bool speedDependantTurn = false;
    float viewRadiusSquared = 0, avoidanceRadiusSquared = 0;
};

struct Boid {
    // Made from the object: its position, heading (from its angle) and cell; at rest.
    Boid(CObject* object, int32_t type, int32_t cellSize);
    Boid() = default;

    CObject* bObject = nullptr;  // refreshed from fixedValue every tick; not owned
    int32_t fixedValue = 0;
    int32_t boidType = 0;
    int32_t cellX = 0, cellY = 0;  // the cell the boid is filed under
    float x = 0, y = 0, oldX = 0, oldY = 0;
    float speed = 0, oldSpeed = 0;
    float dirAngle = 0, dirX = 1, dirY = 0;
    float sepX = 0, sepY = 0, cohX = 0, cohY = 0, aliX = 0, aliY = 0;
    float forceX = 0, forceY = 0;
    float targetX = 0, targetY = 0, targetDistance = 0;
    int32_t sepNeighbourCount = 0, aliCohNeighbourCount = 0;
    uint64_t filed = 0;    // when the boid was last filed in its cell
    bool removed = false;  // removed from the set, which closes up before it is next walked
};
using BoidRef = std::shared_ptr<Boid>;

// The cells of square cells, each with its boids in the order they were filed. Cell (cx, cy) is
// the square of pixels [cx * size, (cx + 1) * size) by [cy * size, (cy + 1) * size) (flooring, so
// cells left of or above the origin are as large as the others).
//
// The searches visit cells as through a hash of 200 slots, where cell (cx, cy) lives in slot
// |(cx * 104537 + cy * 93103) rem 200|, computed in 32 bits that wrap: a scanned cell yields the
// boids of every scanned cell of its slot, in the order they were filed, so a slot that two scanned
// cells share counts their boids once for each (and those of a cell just past the square's far
// edges, which may stand on the edge). The cells themselves are held in a table sized with
// them (a power of two of at least twice the cells in use), so a search costs the same at any count.
class CellMap {
public:
    static constexpr int32_t CAPACITY = 200;
    static constexpr int32_t PRIME_A = 104537, PRIME_B = 93103;

    explicit CellMap(int32_t cellSize = 32) : tCellSize(cellSize) {}

    // The slot of a cell among the searches' 200.
    static int32_t indexForX(int32_t cx, int32_t cy);
    // The cell of a coordinate: floor(v / cellSize) in single precision, held in 32 bits.
    static int32_t cellOf(float v, int32_t cellSize);
    // The cell's boids in filing order, or null for a cell without boids.
    const std::vector<Boid*>* cellForX(int32_t cx, int32_t cy) const;
    void putBoid(Boid* boid);
    // Every entry of the boid in its cell.
    void removeBoid(const Boid* boid);
    void clear();

    // Before a scan of columns [c0, c1) and rows [r0, r1): whether some scanned cells share a slot
    // (with each other, or with a cell with boids just past the far edges), and then for each such
    // slot the boids of those cells in filing order (sharedSlot).
    // For a scan of at most PLANNED_CELLS cells, the plan is the list each scanned cell yields, in
    // scan order (null for none), and the answer points to it; for a larger one it is null.
    static constexpr int64_t PLANNED_CELLS = 4096;
    const std::vector<const std::vector<Boid*>*>* planScan(int64_t c0, int64_t c1, int64_t r0, int64_t r1,
                                                          bool& shared) const;
    // After planScan: the merged boids of the cell's slot when scanned cells share it, else null.
    const std::vector<Boid*>* sharedSlot(int32_t cx, int32_t cy) const;

    int32_t tCellSize = 32;

private:
    struct Cell {
        int32_t cx = 0, cy = 0;
        std::vector<Boid*> boids;
    };
    // An entry of the table: a block of 4 x 4 cells (block (bx, by) holds cells 4bx to 4bx + 3 by
    // 4by to 4by + 3), row by row each cell's place in `store` plus 1 (0: none). Near cells share
    // entries, so a scan probes a few blocks rather than each of its cells.
    static constexpr int32_t BLOCK_SHIFT = 2;
    struct Block {
        int32_t bx = 0, by = 0;
        bool used = false;
        std::array<uint32_t, 1u << (2 * BLOCK_SHIFT)> cells{};
    };
    static size_t placeInBlock(int32_t cx, int32_t cy);
    const Block* findBlock(int32_t bx, int32_t by) const;
    // The block's entry, taken when it is new; the table has room for it.
    Block& blockOrAdd(int32_t bx, int32_t by);
    const Cell* find(int32_t cx, int32_t cy) const;
    Cell& findOrAdd(int32_t cx, int32_t cy);
    // Drops the cells without boids and files the others in a table of their blocks; cells are
    // added without a rebuild until the store holds half of `capacity`.
    void rebuild(size_t capacity);
    void placeCells(size_t tableSize);

    std::vector<Block> table;  // the blocks by their coordinates, probed in turn
    size_t blocksUsed = 0;
    size_t cellCapacity = 0;
    std::vector<Cell> store;  // the cells in use, some of them perhaps without boids
    uint64_t nextStamp = 0;  // the filing order
    // The scan plan: per slot, the scan it was counted for, its count and its merged boids.
    mutable uint32_t scanEpoch = 0;
    mutable std::array<uint32_t, CAPACITY> slotEpoch{};
    mutable std::array<uint32_t, CAPACITY> slotCount{};
    mutable std::array<uint32_t, CAPACITY> mergedEpoch{};  // the slot's boids are merged for the scan
    mutable std::array<std::vector<Boid*>, CAPACITY> slotBoids;
    mutable std::vector<const std::vector<Boid*>*> planned;  // a small scan's lists, in scan order
    mutable std::vector<uint8_t> plannedSlots;
};

class CRunFlocking : public CRunExtension {
public:
    static constexpr int32_t TYPES = 100;
    static constexpr int32_t MAX_LOOPS = 10;
    static constexpr int32_t DEFAULT_CELL_SIZE = 32;
    // A scan that covers more cells than this tests each boid of the set once instead.
    static constexpr double MAX_SCAN_CELLS = 1048576;
    // The data block: the cell size, then one boid type's record.
    static constexpr int32_t BLOCK_SIZE = 56;

    CRunFlocking();
    ~CRunFlocking() override;

    int32_t getNumberOfConditions() override { return 1; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // One boid type from the data block's 52-byte record; the squared radii computed.
    static BoidType readBoidType(const uint8_t* record);
    static float rotateTowardsFromAngle(float a, float b, float speed);

    // Blocked: the background answers for the point (frame coordinates) on the layer.
    bool pointBlocked(int32_t x, int32_t y, int32_t layer) const;
    struct CPoint {
        int16_t x = 0, y = 0;
        bool operator==(const CPoint&) const = default;
    };
    // A point of the segment near the obstacle's edge, or b itself when b is free.
    CPoint tracePositionAtLayer(int32_t layer, CPoint a, CPoint b) const;

    // The tick's passes, in order.
    void dropVanished();
    // Steers every boid, walking them by their cells so that neighbouring boids steer one after
    // another; steering reads only other boids' positions and headings, so the order changes no result.
    void steerAll();
    void steer(Boid& b);
    void move(Boid& b);
    void refile();

    // Calls f for each boid of the cells that the square around (x, y) of half-side radius covers,
    // once per cell (a slot two cells share is visited for both); past MAX_SCAN_CELLS cells, for each
    // boid of the set once, in the set's order.
    template <typename F>
    void scanAround(float x, float y, float radius, F&& f) const {
        const float cs = static_cast<float>(cellsize);
        scanCells(std::floor((x - radius) / cs), std::ceil((x + radius) / cs), std::floor((y - radius) / cs),
                  std::ceil((y + radius) / cs), f);
    }
    // Cells of rows [rowFrom, rowTo) and columns [colFrom, colTo), or the whole set as above.
    template <typename F>
    void scanCells(double colFrom, double colTo, double rowFrom, double rowTo, F&& f) const {
        // An empty square (a negative radius) scans nothing; NaN bounds are not empty.
        if (colTo - colFrom <= 0 || rowTo - rowFrom <= 0) return;
        if (scansWholeSet(colFrom, colTo, rowFrom, rowTo)) {
            for (const BoidRef& b : boids()) f(*b);
            return;
        }
        const int64_t c0 = static_cast<int64_t>(colFrom), c1 = static_cast<int64_t>(colTo);
        const int64_t r0 = static_cast<int64_t>(rowFrom), r1 = static_cast<int64_t>(rowTo);
        // The callers' f scans nothing itself: the plan stands for the whole scan.
        bool shared = false;
        if (const std::vector<const std::vector<Boid*>*>* lists = cells.planScan(c0, c1, r0, r1, shared)) {
            for (const std::vector<Boid*>* list : *lists)
                if (list != nullptr)
                    for (Boid* u : *list) f(*u);
            return;
        }
        for (int64_t cy = r0; cy < r1; cy++) {
            for (int64_t cx = c0; cx < c1; cx++) {
                // Cells past 32 bits wrap, as the hash's arithmetic does.
                const auto x = static_cast<int32_t>(static_cast<uint32_t>(cx));
                const auto y = static_cast<int32_t>(static_cast<uint32_t>(cy));
                const std::vector<Boid*>* list = shared ? cells.sharedSlot(x, y) : nullptr;
                if (list == nullptr) list = cells.cellForX(x, y);
                if (list == nullptr) continue;
                for (Boid* u : *list) f(*u);
            }
        }
    }
    // Bounds that are not finite, or more cells than a tick should walk.
    static bool scansWholeSet(double colFrom, double colTo, double rowFrom, double rowTo);

    // Adds the object's boid; false when the set holds it already or the type is not 0 to 99.
    bool addBoid(CObject* object, int32_t type);
    // Joins the boid to the set and files it; false when the set holds an equal boid.
    bool insertBoid(BoidRef boid);
    // Removes the boid from the cell map and the set.
    void removeBoid(Boid* boid);
    // The object's boid while the object stands in the boid's cell or where the boid left it.
    Boid* findBoid(const CObject* object) const;
    // Every boid, in the order of addition.
    const std::vector<BoidRef>& boids() const;

    // Runs a named loop over the list: condition 0 raised for each boid the test accepts.
    void runLoop(const std::u16string& name, std::vector<BoidRef> list, int32_t onlyType = -1);

    CellMap cells;
    int32_t cellsize = DEFAULT_CELL_SIZE;
    int32_t numLoops = 0;
    std::array<BoidType, TYPES> boidtypes{};
    std::array<std::u16string, MAX_LOOPS> boidLoops;
    Boid* loopedBoid = nullptr;      // the boid of the current loop step; kept alive by the loop
    std::weak_ptr<Boid> centerBoid;  // the boid whose neighbours the last neighbour loop visited

private:
    // The boids near a point within the radius (all types, or one), in scan order.
    std::vector<BoidRef> boidsNear(float x, float y, float radius, int32_t type, const Boid* except) const;
    BoidRef refOf(const Boid* boid) const;
    void forceActions(int32_t num, CActExtension* act);
    void loopActions(int32_t num, CActExtension* act);

    mutable std::vector<BoidRef> objectSet;  // in the order of addition, removed boids among them
    mutable size_t removedCount = 0;
    std::unordered_map<int32_t, BoidRef> byFixedValue;
    std::vector<Boid*> boidBuffer;   // scratch: vanished boids, or boids whose cell changed
    // Scratch of the steering walk: the boids with their cells' interleaved bits, sorted by them.
    std::vector<std::pair<uint32_t, Boid*>> walkOrder, walkSorted;
};
