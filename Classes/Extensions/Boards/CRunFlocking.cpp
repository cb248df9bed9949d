/*
 * Moves a flock of boids, each tied to a frame object by its fixed value, with a sparse grid of
 * cells that lets a boid look at nearby boids without walking the whole set. A tick drops the
 * boids whose objects are gone, steers the rest, moves them and last refiles those that changed
 * cell. Steering finishes for the whole flock before anything moves, so all boids react to the
 * same instant. objectSet and byFixedValue share ownership of the boids, while the cell map and
 * boidBuffer hold plain pointers, so a boid must leave these before its last reference goes.
 */
#include "Boards/CRunFlocking.h"

#include "Boards/BoardBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CExtension.h"
#include "CFile.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CValue.h"
#include "Helpers.h"
#include "Log.h"
#include "Boards/CRunFlockingMath.h"

using namespace flockmath;

// ---------------------------------------------------------------------------------------------
// Boids and the cell map

Boid::Boid(CObject* object, int32_t type, int32_t cellSize) : bObject(object), boidType(type) {
    if (object == nullptr) return;
    fixedValue = object->fixedValue();
    const int32_t angle = object->roc ? object->roc->rcAngle : 0;
    // Object angles run against the boid's, whose sine grows down the screen: object angle 90
    // becomes 270, with dirY -1, which is up. The 64-bit subtraction keeps an extreme angle from
    // overflowing.
    dirAngle = static_cast<float>(360 - static_cast<int64_t>(angle));
    dirX = std::cos(dirAngle * PI / 180.0f);
    dirY = std::sin(dirAngle * PI / 180.0f);
    x = static_cast<float>(static_cast<int32_t>(object->hoX));
    y = static_cast<float>(static_cast<int32_t>(object->hoY));
    oldX = x;
    oldY = y;
    // This is the cell the boid is filed under, which may lag behind its position. The cell map
    // finds a boid through these two fields, so they change only between a removal and a new
    // filing.
    cellX = CellMap::cellOf(x, cellSize);
    cellY = CellMap::cellOf(y, cellSize);
}

int32_t CellMap::indexForX(int32_t cx, int32_t cy) {
    // The products are unsigned so that large or negative cell numbers wrap instead of
    // overflowing.
    const uint32_t h = static_cast<uint32_t>(cx) * static_cast<uint32_t>(PRIME_A) +
                       static_cast<uint32_t>(cy) * static_cast<uint32_t>(PRIME_B);
    // The signed remainder can be negative, and abs folds it into 0 to CAPACITY - 1. Different
    // cells may therefore share a slot, which planScan has to reckon with.
    return std::abs(static_cast<int32_t>(h) % CAPACITY);
}

int32_t CellMap::cellOf(float v, int32_t cellSize) {
    // floor comes before the cut to an integer so that cells left of 0 keep their full width: with
    // cells of 32, 31 gives 0 and -1 gives -1, where plain truncation would give 0 for both.
    return cellSize > 0 ? truncated(std::floor(v / static_cast<float>(cellSize))) : 0;
}

namespace {

size_t flockCellHash(int32_t cx, int32_t cy) {
    uint32_t h = static_cast<uint32_t>(cx) * 0x9E3779B1u ^ static_cast<uint32_t>(cy) * 0x85EBCA77u;
    // The table takes its index from the low bits, so the shifts bring the high bits down into
    // them.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

}  // namespace

size_t CellMap::placeInBlock(int32_t cx, int32_t cy) {
    constexpr uint32_t side = 1u << BLOCK_SHIFT;
    // The low bits of the row and the column pick the place. For negative numbers this agrees with
    // the arithmetic shift that picks the block: cell -1 is the last place of block -1.
    return (static_cast<uint32_t>(cy) & (side - 1)) * side + (static_cast<uint32_t>(cx) & (side - 1));
}

const CellMap::Block* CellMap::findBlock(int32_t bx, int32_t by) const {
    if (table.empty()) return nullptr;
    const size_t mask = table.size() - 1;
    // Linear probing. It ends because findOrAdd rebuilds before more than half the entries are
    // used, so an unused one is always met, and the mask works because table sizes are powers of
    // two.
    for (size_t i = flockCellHash(bx, by) & mask;; i = (i + 1) & mask) {
        const Block& k = table[i];
        if (!k.used) return nullptr;
        if (k.bx == bx && k.by == by) return &k;
    }
}

CellMap::Block& CellMap::blockOrAdd(int32_t bx, int32_t by) {
    // The table must not be empty and must have a free entry; findOrAdd and placeCells see to that
    // before they call.
    const size_t mask = table.size() - 1;
    size_t i = flockCellHash(bx, by) & mask;
    for (; table[i].used; i = (i + 1) & mask)
        if (table[i].bx == bx && table[i].by == by) return table[i];
    blocksUsed++;
    table[i].used = true;
    table[i].bx = bx;
    table[i].by = by;
    return table[i];
}

const CellMap::Cell* CellMap::find(int32_t cx, int32_t cy) const {
    const Block* b = findBlock(cx >> BLOCK_SHIFT, cy >> BLOCK_SHIFT);
    if (b == nullptr) return nullptr;
    // Entries hold the index in the store plus one, so that the zeros of a fresh block mean no
    // cell.
    const uint32_t c = b->cells[placeInBlock(cx, cy)];
    return c != 0 ? &store[c - 1] : nullptr;
}

void CellMap::placeCells(size_t tableSize) {
    // The table is derived from the store alone and can be made anew at any size that leaves free
    // entries. It must be, whenever cells change their index.
    table.assign(tableSize, Block{});
    blocksUsed = 0;
    for (size_t k = 0; k < store.size(); k++)
        blockOrAdd(store[k].cx >> BLOCK_SHIFT, store[k].cy >> BLOCK_SHIFT).cells[placeInBlock(store[k].cx, store[k].cy)] =
            static_cast<uint32_t>(k + 1);
}

void CellMap::rebuild(size_t capacity) {
    // The cells without boids are dropped from the store.
    size_t kept = 0;
    // The cells that stay are moved down in order. From here until placeCells the table still
    // holds the old indexes, and earlier references to cells are no longer good.
    for (size_t k = 0; k < store.size(); k++) {
        if (store[k].boids.empty()) continue;
        if (kept != k) store[kept] = std::move(store[k]);
        kept++;
    }
    store.resize(kept);
    cellCapacity = capacity;
    // There are no more blocks than cells; once they are counted, the table is made four times
    // their number (with room for new ones), so it is rebuilt only after as many new blocks again.
    auto powerOfTwo = [](size_t n) {
        size_t p = 16;
        while (p < n) p *= 2;
        return p;
    };
    // The number of blocks is not known yet, so the first size allows one block per cell. With 100
    // cells this asks for 202 and gets 256 entries; if they turn out to lie in 10 blocks, 44 are
    // asked for and the second pass settles on 64.
    placeCells(powerOfTwo(2 * store.size() + 2));
    const size_t fitted = powerOfTwo(4 * (blocksUsed + 1));
    if (fitted < table.size()) placeCells(fitted);
}

CellMap::Cell& CellMap::findOrAdd(int32_t cx, int32_t cy) {
    if (const Cell* c = find(cx, cy)) return const_cast<Cell&>(*c);
    // Both limits are zero in a new map, so the first cell leads to a rebuild, which also creates
    // the table. With the smallest capacity of 16 the ninth cell triggers the next one, and if all
    // eight others hold boids the capacity becomes 64.
    if ((store.size() + 1) * 2 > cellCapacity || (blocksUsed + 1) * 2 > table.size()) {
        // Cells left without boids are dropped, and the store may grow to twice the cells that stay
        // (with the new one), so a rebuild comes only after as many new cells again.
        size_t live = 1;
        for (const Cell& c : store) live += !c.boids.empty();
        size_t capacity = 16;
        while (capacity < live * 4) capacity *= 2;
        rebuild(capacity);
    }
    // The cell goes into the store first, because the table entry is the store's size after the
    // push. The returned reference lasts only until another cell is added.
    store.push_back({cx, cy, {}});
    blockOrAdd(cx >> BLOCK_SHIFT, cy >> BLOCK_SHIFT).cells[placeInBlock(cx, cy)] = static_cast<uint32_t>(store.size());
    return store.back();
}

const std::vector<Boid*>* CellMap::cellForX(int32_t cx, int32_t cy) const {
    const Cell* c = find(cx, cy);
    // A cell whose boids have all left stays in the store until a rebuild, and is reported here as
    // if it did not exist.
    return c != nullptr && !c->boids.empty() ? &c->boids : nullptr;
}

void CellMap::putBoid(Boid* boid) {
    if (boid == nullptr) return;
    // The stamp records the order of filing across all cells, by which planScan sorts lists it
    // merges. A refiled boid gets a new stamp and so comes last.
    boid->filed = nextStamp++;
    findOrAdd(boid->cellX, boid->cellY).boids.push_back(boid);
}

void CellMap::removeBoid(const Boid* boid) {
    if (boid == nullptr) return;
    // The search goes by the recorded cell, not the position, so cellX and cellY must still be
    // those of the filing.
    auto* c = const_cast<Cell*>(find(boid->cellX, boid->cellY));
    if (c == nullptr) return;
    // Equal boids hold the same fixed value.
    std::erase_if(c->boids, [&](const Boid* b) { return b == boid || b->fixedValue == boid->fixedValue; });
}

void CellMap::clear() {
    table = {};
    blocksUsed = 0;
    cellCapacity = 0;
    store = {};
    // The merged lists hold plain pointers to boids too, so they are emptied with the cells.
    for (auto& slot : slotBoids) slot = {};
}

// Prepares a scan of the cells from c0 up to but not including c1, and r0 up to r1. A small square
// gets one list per cell, row by row, null for an empty cell; a larger one gets null and leaves
// its merged slots to sharedSlot. The result is overwritten by the next call.
const std::vector<const std::vector<Boid*>*>* CellMap::planScan(int64_t c0, int64_t c1, int64_t r0, int64_t r1,
                                                                 bool& shared) const {
    // A slot's marks count only while they equal the current epoch, which spares clearing them for
    // each scan. When the counter wraps to 0 they are wiped, since old marks could otherwise match
    // again.
    if (++scanEpoch == 0) {
        slotEpoch.fill(0);
        mergedEpoch.fill(0);
        scanEpoch = 1;
    }
    auto slotOf = [](int64_t cx, int64_t cy) {
        return static_cast<size_t>(indexForX(static_cast<int32_t>(static_cast<uint32_t>(cx)),
                                             static_cast<int32_t>(static_cast<uint32_t>(cy))));
    };
    auto listOf = [this](int64_t cx, int64_t cy) {
        return cellForX(static_cast<int32_t>(static_cast<uint32_t>(cx)), static_cast<int32_t>(static_cast<uint32_t>(cy)));
    };
    const bool small = (c1 - c0) * (r1 - r0) <= PLANNED_CELLS;
    if (small && !table.empty()) {
        // The table entries of the square and of its far edges are asked for before they are probed.
        auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
        const int64_t bx0 = wrap(c0) >> BLOCK_SHIFT, bx1 = wrap(c1) >> BLOCK_SHIFT;
        const int64_t by0 = wrap(r0) >> BLOCK_SHIFT, by1 = wrap(r1) >> BLOCK_SHIFT;
        const size_t mask = table.size() - 1;
        // A square that crosses the 32-bit wrap has its bounds reversed and is skipped here. That
        // costs only speed, since prefetching changes no result.
        if (bx0 <= bx1 && by0 <= by1 && (bx1 - bx0 + 1) * (by1 - by0 + 1) <= 64)
            for (int64_t by = by0; by <= by1; by++)
                for (int64_t bx = bx0; bx <= bx1; bx++) {
                    const Block* e = &table[flockCellHash(static_cast<int32_t>(bx), static_cast<int32_t>(by)) & mask];
                    __builtin_prefetch(e);
                    // The last byte is asked for as well, because a block may reach into a further
                    // cache line.
                    __builtin_prefetch(reinterpret_cast<const char*>(e) + sizeof(Block) - 1);
                }
    }
    planned.clear();
    plannedSlots.clear();
    shared = false;
    for (int64_t cy = r0; cy < r1; cy++)
        for (int64_t cx = c0; cx < c1; cx++) {
            const size_t s = slotOf(cx, cy);
            if (small) {
                planned.push_back(listOf(cx, cy));
                if (planned.back() != nullptr) __builtin_prefetch(planned.back()->data());
                // The slot is kept in one byte, which holds only while CAPACITY is at most 256.
                plannedSlots.push_back(static_cast<uint8_t>(s));
            }
            if (slotEpoch[s] != scanEpoch) {
                slotEpoch[s] = scanEpoch;
                slotCount[s] = 0;
            }
            // The second scanned cell that falls in a slot marks it as merged, whether or not the
            // cells hold boids.
            if (++slotCount[s] > 1 && mergedEpoch[s] != scanEpoch) {
                mergedEpoch[s] = scanEpoch;
                shared = true;
            }
        }
    // The boids the scan will read.
    for (const std::vector<Boid*>* list : planned)
        if (list != nullptr)
            for (const Boid* b : *list) __builtin_prefetch(b);
    // The column and the row just past the square: a boid there stands on the square's far edge at
    // most, and a scanned cell of its slot yields it too.
    auto edge = [&](int64_t cx, int64_t cy) {
        const size_t s = slotOf(cx, cy);
        // A cell past the edge matters only if it holds boids and a scanned cell has the same
        // slot; a slot already merged needs no second mark.
        if (slotEpoch[s] != scanEpoch || mergedEpoch[s] == scanEpoch || listOf(cx, cy) == nullptr) return;
        mergedEpoch[s] = scanEpoch;
        shared = true;
    };
    // The column takes in the corner at r1 and the row below leaves it out, so the corner is
    // visited once. The gathering loops must do the same or its boids would be listed twice.
    for (int64_t cy = r0; cy <= r1; cy++) edge(c1, cy);
    for (int64_t cx = c0; cx < c1; cx++) edge(cx, r1);
    if (shared) {
        // The boids of the cells of each merged slot, in the order they were filed.
        for (size_t s = 0; s < CAPACITY; s++)
            if (mergedEpoch[s] == scanEpoch) slotBoids[s].clear();
        auto gather = [&](size_t s, const std::vector<Boid*>* list) {
            if (mergedEpoch[s] == scanEpoch && list != nullptr) slotBoids[s].insert(slotBoids[s].end(), list->begin(), list->end());
        };
        if (small) {
            for (size_t i = 0; i < planned.size(); i++) gather(plannedSlots[i], planned[i]);
            for (int64_t cy = r0; cy <= r1; cy++) gather(slotOf(c1, cy), listOf(c1, cy));
            for (int64_t cx = c0; cx < c1; cx++) gather(slotOf(cx, r1), listOf(cx, r1));
        } else {
            for (int64_t cy = r0; cy <= r1; cy++)
                for (int64_t cx = c0; cx <= c1; cx++) gather(slotOf(cx, cy), listOf(cx, cy));
        }
        // Gathering went cell by cell, so the stamps are needed to restore the order of filing.
        for (size_t s = 0; s < CAPACITY; s++)
            if (mergedEpoch[s] == scanEpoch && slotBoids[s].size() > 1)
                std::sort(slotBoids[s].begin(), slotBoids[s].end(),
                          [](const Boid* a, const Boid* b) { return a->filed < b->filed; });
        // Every planned cell of a merged slot now points to the same list, holding the boids of
        // all its gathered cells.
        if (small)
            for (size_t i = 0; i < planned.size(); i++)
                if (mergedEpoch[plannedSlots[i]] == scanEpoch) planned[i] = &slotBoids[plannedSlots[i]];
    }
    return small ? &planned : nullptr;
}

const std::vector<Boid*>* CellMap::sharedSlot(int32_t cx, int32_t cy) const {
    const auto s = static_cast<size_t>(indexForX(cx, cy));
    // The answer belongs to the latest planScan; the next one changes the epoch and may refill the
    // list.
    return mergedEpoch[s] == scanEpoch ? &slotBoids[s] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The object

CRunFlocking::CRunFlocking() = default;
CRunFlocking::~CRunFlocking() = default;

BoidType CRunFlocking::readBoidType(const uint8_t* r) {
    BoidType t;
    // The order of these pointers is the order of the floats in the block: four bytes each, bytes
    // 0 to 47, followed by the three single-byte settings.
    float* floats[] = {&t.idleSpeed,        &t.minSpeed,         &t.maxSpeed,         &t.acceleration,
                       &t.deceleration,     &t.turnSpeed,        &t.viewRadius,       &t.avoidanceRadius,
                       &t.movementRandomization, &t.separationWeight, &t.alignmentWeight, &t.cohesionWeight};
    for (int i = 0; i < 12; i++) {
        const uint32_t bits = boardbytes::readU32(r + 4 * i);
        std::memcpy(floats[i], &bits, sizeof bits);
    }
    t.angleDirSetting = static_cast<int8_t>(r[48]);
    t.avoidObstacles = r[49] != 0;
    t.speedDependantTurn = r[50] != 0;
    // The squares let steer compare distances without a root. Code that changes a radius must
    // renew its square too.
    t.viewRadiusSquared = t.viewRadius * t.viewRadius;
    t.avoidanceRadiusSquared = t.avoidanceRadius * t.avoidanceRadius;
    return t;
}

bool CRunFlocking::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    // A shorter block reads zeros for what it lacks.
    uint8_t b[BLOCK_SIZE] = {};
    // Without a file the block stays all zeros, and the cell size of 0 then falls back to the
    // default below.
    for (int32_t i = 0; file != nullptr && i < BLOCK_SIZE && file->has(1); i++) b[i] = file->readAByte();
    cellsize = boardbytes::readI32(b);
    if (cellsize < 1) {
        platform::logFormat("Flocking: a cell size of %i pixels cannot divide the frame; cells of 32 pixels are used",
                            cellsize);
        cellsize = DEFAULT_CELL_SIZE;
    }
    // All types start with the same settings.
    boidtypes.fill(readBoidType(b + 4));
    cells = CellMap(cellsize);
    objectSet.clear();
    removedCount = 0;
    byFixedValue.clear();
    boidBuffer.clear();
    numLoops = 0;
    return true;
}

void CRunFlocking::destroyRunObject(bool) {
    // The holders of plain pointers are emptied before the containers that own the boids.
    cells.clear();
    boidBuffer.clear();
    byFixedValue.clear();
    objectSet.clear();
    removedCount = 0;
    loopedBoid = nullptr;
}

bool CRunFlocking::addBoid(CObject* object, int32_t type) {
    if (object == nullptr || type < 0 || type >= TYPES) return false;
    // One object can have one boid at most, whatever its type.
    if (byFixedValue.count(object->fixedValue()) != 0) return false;
    return insertBoid(std::make_shared<Boid>(object, type, cellsize));
}

bool CRunFlocking::insertBoid(BoidRef boid) {
    // The type is checked here because steer and move index boidtypes with it unchecked.
    if (!boid || boid->boidType < 0 || boid->boidType >= TYPES || byFixedValue.count(boid->fixedValue) != 0) return false;
    byFixedValue[boid->fixedValue] = boid;
    objectSet.push_back(boid);
    cells.putBoid(boid.get());
    return true;
}

void CRunFlocking::removeBoid(Boid* boid) {
    if (boid == nullptr) return;
    cells.removeBoid(boid);
    auto at = byFixedValue.find(boid->fixedValue);
    if (at == byFixedValue.end() || at->second.get() != boid) return;
    // This drops one of the two owners. The entry in objectSet keeps the boid alive for the mark
    // below and for callers still walking the set.
    byFixedValue.erase(at);
    boid->removed = true;
    removedCount++;
}

const std::vector<BoidRef>& CRunFlocking::boids() const {
    // Marked boids are swept out together, in one pass for many removals. As this can shift the
    // set, it must not be called in the middle of a walk over it.
    if (removedCount != 0) {
        std::erase_if(objectSet, [](const BoidRef& b) { return b->removed; });
        removedCount = 0;
    }
    return objectSet;
}

Boid* CRunFlocking::findBoid(const CObject* object) const {
    if (object == nullptr) return nullptr;
    const auto at = byFixedValue.find(object->fixedValue());
    if (at == byFixedValue.end()) return nullptr;
    Boid* b = at->second.get();
    // An object that other code moved to another cell is found once a tick refiles its boid.
    const bool leftThere = object->hoX == truncated(b->x) && object->hoY == truncated(b->y);
    const bool sameCell = CellMap::cellOf(static_cast<float>(object->hoX), cellsize) == b->cellX &&
                          CellMap::cellOf(static_cast<float>(object->hoY), cellsize) == b->cellY;
    return leftThere || sameCell ? b : nullptr;
}

BoidRef CRunFlocking::refOf(const Boid* boid) const {
    if (boid == nullptr) return nullptr;
    // The lookup reads the boid, so the pointer must still be good. A boid already removed yields
    // null, even if another now has its fixed value.
    auto at = byFixedValue.find(boid->fixedValue);
    return at != byFixedValue.end() && at->second.get() == boid ? at->second : nullptr;
}

bool CRunFlocking::pointBlocked(int32_t x, int32_t y, int32_t layer) const {
    if (rh == nullptr || rh->rhFrame == nullptr) return false;
    // The test takes window coordinates, so the scroll position is subtracted, in 64 bits and then
    // clamped.
    return rh->rhFrame->bkdCol_TestPoint(saturate32(static_cast<int64_t>(x) - rh->rhWindowX),
                                         saturate32(static_cast<int64_t>(y) - rh->rhWindowY), layer, 1);
}

CRunFlocking::CPoint CRunFlocking::tracePositionAtLayer(int32_t layer, CPoint a, CPoint b) const {
    // A free end is returned unchanged, and steer relies on that to tell a clear way from a
    // blocked one. Obstacles between the two points are not noticed then.
    if (!pointBlocked(b.x, b.y, layer)) return b;
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = static_cast<float>(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy);
    const int32_t len = truncated(std::ceil(std::sqrt(lengthSquared)));
    // Halves the way towards the last free point. From (0, 0) to (64, 0) with a wall from x = 40
    // on, it tries 32, 48, 40, 36, 38 and 39; the next middle is 39 again, which ends the search
    // with 39.
    int32_t lo = 0, hi = len, mid = len / 2;
    float t = 0.5f;
    CPoint prev = a;
    for (int i = 0; i < 10; i++) {
        const CPoint p{point16(static_cast<float>(a.x) + static_cast<float>(dx) * t),
                       point16(static_cast<float>(a.y) + static_cast<float>(dy) * t)};
        if (p == prev) break;
        if (!pointBlocked(p.x, p.y, layer))
            lo = mid;
        else
            hi = mid;
        prev = p;
        mid = static_cast<int32_t>((static_cast<int64_t>(lo) + hi) / 2);
        t = len != 0 ? static_cast<float>(mid) / static_cast<float>(len) : 0.0f;
    }
    return prev;
}

float CRunFlocking::rotateTowardsFromAngle(float a, float b, float speed) {
    const float d = b - a;
    const float step = std::min(std::fabs(d), speed);
    float sign = d > 0 ? 1.0f : -1.0f;
    // More than 180 degrees apart, the shorter way leads across 0: from 350 to 10 the difference
    // is -340, the sign flips to plus, and a speed of 5 gives 355.
    if (std::fabs(d) > 180.0f) sign = -sign;
    float r = a + sign * step;
    if (r >= 360.0f)
        r -= 360.0f;
    else if (r < 0.0f)
        r += 360.0f;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Scans

bool CRunFlocking::scansWholeSet(double colFrom, double colTo, double rowFrom, double rowTo) {
    const double cols = colTo - colFrom, rows = rowTo - rowFrom;
    // An endless or undefined range cannot be walked cell by cell.
    if (!std::isfinite(cols) || !std::isfinite(rows)) return true;
    // Cell numbers this far out do not fit the loops' 64 bits.
    if (std::fabs(colFrom) > 4e18 || std::fabs(rowFrom) > 4e18 || std::fabs(colTo) > 4e18 || std::fabs(rowTo) > 4e18)
        return true;
    return cols > 0 && rows > 0 && cols * rows > MAX_SCAN_CELLS;
}

// ---------------------------------------------------------------------------------------------
// The tick

void CRunFlocking::dropVanished() {
    boidBuffer.clear();
    for (const BoidRef& b : boids()) {
        // Objects are looked up afresh on every tick, so the pointer is good for the steering and
        // moving that follow. Without a running frame all boids count as vanished.
        b->bObject = rh != nullptr ? rh->getLiveObjectFromFixed(b->fixedValue) : nullptr;
        if (b->bObject == nullptr) boidBuffer.push_back(b.get());
    }
    for (Boid* b : boidBuffer) removeBoid(b);
    boidBuffer.clear();
}

namespace {

// The low 16 bits of each cell number, interleaved: cells near each other have near keys.
uint32_t flockCellOrderKey(int32_t cx, int32_t cy) {
    // Puts a zero bit between neighbouring bits, so that the two numbers fit into each other: cell
    // (3, 1) gives 5 for the column and 1, shifted to 2, for the row, which makes the key 7.
    auto spread = [](uint32_t v) {
        v &= 0xFFFFu;
        v = (v | (v << 8)) & 0x00FF00FFu;
        v = (v | (v << 4)) & 0x0F0F0F0Fu;
        v = (v | (v << 2)) & 0x33333333u;
        v = (v | (v << 1)) & 0x55555555u;
        return v;
    };
    return spread(static_cast<uint32_t>(cx)) | (spread(static_cast<uint32_t>(cy)) << 1);
}

}  // namespace

void CRunFlocking::steerAll() {
    const std::vector<BoidRef>& set = boids();
    // The order serves only to keep neighbouring boids' data in the cache. Results do not depend
    // on it, since steer writes to its own boid alone.
    walkOrder.clear();
    for (const BoidRef& b : set) walkOrder.emplace_back(flockCellOrderKey(b->cellX, b->cellY), b.get());
    // A radix sort of the keys, a byte at a time: linear in the boids.
    walkSorted.resize(walkOrder.size());
    for (int shift = 0; shift < 32; shift += 8) {
        std::array<size_t, 257> start{};
        // Counts are stored one place up, so that after summing, start holds the first position of
        // each byte value: bytes 2, 0, 2 give 0 for value 0 and 1 for value 2. Going through the
        // entries in order keeps equal bytes in order, without which the later passes would undo
        // the earlier ones.
        for (const auto& e : walkOrder) start[((e.first >> shift) & 0xFFu) + 1]++;
        for (size_t i = 1; i < start.size(); i++) start[i] += start[i - 1];
        for (const auto& e : walkOrder) walkSorted[start[(e.first >> shift) & 0xFFu]++] = e;
        walkOrder.swap(walkSorted);
    }
    for (const auto& e : walkOrder) steer(*e.second);
}

void CRunFlocking::steer(Boid& b) {
    const BoidType& t = boidtypes[static_cast<size_t>(b.boidType)];
    b.sepNeighbourCount = b.aliCohNeighbourCount = 0;
    b.cohX = b.cohY = b.aliX = b.aliY = b.sepX = b.sepY = b.targetX = b.targetY = 0;
    scanAround(b.x, b.y, t.viewRadius, [&](Boid& u) {
        if (u.fixedValue == b.fixedValue) return;
        const float dx = u.x - b.x, dy = u.y - b.y;
        const float d2 = dx * dx + dy * dy;
        // Written as a negation so that an undefined distance is turned away too. With a radius of
        // 0 nothing passes, which also keeps the division below from meeting a zero.
        if (!(d2 < t.viewRadiusSquared)) return;
        if (u.boidType == b.boidType) {
            b.aliCohNeighbourCount++;
            // The weight falls from 1 at the boid to 0 at the edge: at distance 50 of radius 100
            // it is 1 - 2500 / 10000 = 0.75.
            const float w = 1.0f - d2 / t.viewRadiusSquared;
            b.cohX += w * dx;
            b.cohY += w * dy;
            b.aliX += w * u.dirX;
            b.aliY += w * u.dirY;
        }
        // Boids of all types are kept apart, but only within the view radius, since farther ones
        // have returned above.
        if (d2 < t.avoidanceRadiusSquared) {
            b.sepNeighbourCount++;
            const float w = 1.0f - d2 / t.avoidanceRadiusSquared;
            b.sepX += w * (b.x - u.x);
            b.sepY += w * (b.y - u.y);
        }
    });
    if (t.avoidObstacles && b.bObject != nullptr) {
        const CPoint a{point16(b.x), point16(b.y)};
        int32_t hits = 0;
        int16_t sx = 0, sy = 0;
        // Twelve feelers, 22 degrees apart, are laid around the heading. With an avoidance radius
        // of 0 they all end at the boid and count as free, so the division by the squared radius
        // is not reached.
        for (int32_t o = -132; o <= 110; o += 22) {
            const float r = (b.dirAngle + static_cast<float>(o)) * PI / 180.0f;
            const CPoint p{point16(b.x + std::cos(r) * t.avoidanceRadius), point16(b.y + std::sin(r) * t.avoidanceRadius)};
            if (tracePositionAtLayer(b.bObject->hoLayer, a, p) == p) continue;
            hits++;
            sx = static_cast<int16_t>(sx + (p.x - a.x));
            sy = static_cast<int16_t>(sy + (p.y - a.y));
        }
        if (hits >= 1) {
            b.sepNeighbourCount++;
            const float fsx = sx, fsy = sy;
            // The factor turns negative once the summed feelers are longer than the radius, and
            // then pushes the boid away from them. Two neighbouring hits at radius 50 sum to about
            // 98, a factor of about -2.8; a single full-length hit gives nearly 0.
            const float f = 1.0f - (fsx * fsx + fsy * fsy) / t.avoidanceRadiusSquared;
            b.sepX += (static_cast<float>(a.x) + fsx - b.x) * f;
            b.sepY += (static_cast<float>(a.y) + fsy - b.y) * f;
        }
    }
    // The sums become averages, so a crowd pulls no harder than a few. Without neighbours the sums
    // are 0 and the factor of 1 avoids a division by zero.
    const float n = b.aliCohNeighbourCount > 0 ? 1.0f / static_cast<float>(b.aliCohNeighbourCount) : 1.0f;
    const float m = b.sepNeighbourCount > 0 ? 1.0f / static_cast<float>(b.sepNeighbourCount) : 1.0f;
    b.aliX *= n;
    b.aliY *= n;
    b.cohX *= n;
    b.cohY *= n;
    b.sepX *= m;
    b.sepY *= m;
    b.targetX += b.sepX * t.separationWeight + b.cohX * t.cohesionWeight;
    b.targetY += b.sepY * t.separationWeight + b.cohY * t.cohesionWeight;
    const float a2 = b.aliX * b.aliX + b.aliY * b.aliY;
    // The mean heading is brought to unit length so that the weight alone sets its strength. Near
    // zero it has no clear direction and is left out.
    if (a2 > 0.001f) {
        const float k = fastInverseSqrt(a2);
        b.targetX += b.aliX * k * t.alignmentWeight;
        b.targetY += b.aliY * k * t.alignmentWeight;
    }
}

void CRunFlocking::move(Boid& b) {
    const BoidType& t = boidtypes[static_cast<size_t>(b.boidType)];
    b.targetX += b.forceX;
    b.targetY += b.forceY;
    // An outside force acts for one tick and must be given again to last.
    b.forceX = b.forceY = 0;
    b.oldSpeed = b.speed;
    if (t.movementRandomization > 0) {
        // Where RAND_MAX is 2^31 - 1, this spreads the push over -1 to 1 times the setting. The
        // boids draw in the order of the set, so a change of that order changes who gets which
        // numbers.
        const float r1 = static_cast<float>(std::rand()), r2 = static_cast<float>(std::rand());
        b.targetX += (r1 * TWO_TO_MINUS_31 * 2.0f - 1.0f) * t.movementRandomization;
        b.targetY += (r2 * TWO_TO_MINUS_31 * 2.0f - 1.0f) * t.movementRandomization;
    }
    const float k = fastInverseSqrt(b.targetX * b.targetX + b.targetY * b.targetY);
    b.targetDistance = std::max(1.0f / k, 0.00001f);
    const float nx = b.targetX * k, ny = b.targetY * k;
    // A target too short to give a direction keeps the present heading.
    const float wanted = std::fabs(nx) > 0.0001f || std::fabs(ny) > 0.0001f ? radiansToDegrees(std::atan2(ny, nx)) : b.dirAngle;

    const float c = b.dirX * nx + b.dirY * ny;
    // The wanted speed is the part of the target that lies along the heading: a target of length
    // 10 at 60 degrees asks for 5, one behind asks for less than 0. Nearly square to the heading
    // the full length is taken, so that the boid does not stall.
    float v = c < -0.01f || c > 0.01f ? b.targetDistance * c : b.targetDistance;
    if (b.targetDistance < 0.001f)
        v = std::max(v, t.idleSpeed);
    else if (t.idleSpeed > 0 && v > 0)
        v = std::max(v, t.idleSpeed);
    // The turn below shrinks with the speed, so a boid whose target lies behind it is kept going
    // in order to come about.
    if (c < 0 && t.speedDependantTurn && t.minSpeed >= 0) v = b.targetDistance;

    const float e = v - b.oldSpeed;
    float speed;
    if (e > t.acceleration && e > 0)
        speed = b.oldSpeed + t.acceleration;
    else if (e < -t.deceleration && e < 0)
        speed = b.oldSpeed - t.deceleration;
    else
        speed = v;
    // The limits come after acceleration and deceleration and override both.
    b.speed = static_cast<float>(clampDouble(speed, t.minSpeed, t.maxSpeed));

    if (b.targetDistance > 0.001f) {
        // The small addition lets a boid at rest still turn a little.
        const float s = t.speedDependantTurn ? t.turnSpeed * std::fabs((b.speed + 0.01f) / t.maxSpeed) : t.turnSpeed;
        b.dirAngle = rotateTowardsFromAngle(b.dirAngle, wanted, s);
        b.dirX = std::cos(b.dirAngle * PI / 180.0f);
        b.dirY = std::sin(b.dirAngle * PI / 180.0f);
    }

    CObject* o = b.bObject;
    // An object moved by other code takes its boid along. The comparison is with truncated values
    // because the object holds whole pixels: a boid at 10.7 with its object at 10 keeps its
    // fraction, while an object at 15 sets it to 15.
    if (o != nullptr && (o->hoX != truncated(b.x) || o->hoY != truncated(b.y))) {
        b.x = static_cast<float>(static_cast<int32_t>(o->hoX));
        b.y = static_cast<float>(static_cast<int32_t>(o->hoY));
    }
    b.oldX = b.x;
    b.oldY = b.y;
    b.x += b.dirX * b.speed;
    b.y += b.dirY * b.speed;

    const int32_t layer = o != nullptr ? o->hoLayer : 0;
    if (t.avoidObstacles && pointBlocked(truncated(b.x), truncated(b.y), layer)) {
        const int32_t ox = truncated(b.oldX), oy = truncated(b.oldY), nX = truncated(b.x), nY = truncated(b.y);
        if (ox != nX || oy != nY) {
            const float ddx = static_cast<float>(static_cast<int64_t>(nX) - ox);
            const float ddy = static_cast<float>(static_cast<int64_t>(nY) - oy);
            // A way of more points than a scan walks cells is stepped in that many points.
            const double steps = std::min<double>(std::ceil(1.0f / fastInverseSqrt(ddx * ddx + ddy * ddy)), MAX_SCAN_CELLS);
            const int32_t count = steps > 0 ? static_cast<int32_t>(steps) : 0;
            for (int32_t i = 0; i < count; i++) {
                const float u = static_cast<float>(i) / static_cast<float>(count);
                const int32_t qx = truncated(static_cast<float>(ox) + ddx * u);
                const int32_t qy = truncated(static_cast<float>(oy) + ddy * u);
                // The boid keeps the last free point before the obstacle, in whole pixels.
                if (pointBlocked(qx, qy, layer)) break;
                b.x = static_cast<float>(qx);
                b.y = static_cast<float>(qy);
            }
        }
    }
    // The boid is only noted here. Its recorded cell has to stay as it is until refile has taken
    // it out of the map.
    if (CellMap::cellOf(b.x, cellsize) != b.cellX || CellMap::cellOf(b.y, cellsize) != b.cellY) boidBuffer.push_back(&b);

    if (o == nullptr) return;
    if (o->roc) o->roc->rcChanged = 1;
    // The truncated position written here is what the next tick compares with to see whether other
    // code moved the object.
    o->hoX = truncated(b.x);
    o->hoY = truncated(b.y);
    if (o->roc) {
        o->roc->rcCheckCollides = 1;
        if (t.angleDirSetting == 0) {
            // Turns the angle back the way the constructor did: 270 gives 90.
            o->roc->rcAngle = saturate32(360 - static_cast<int64_t>(truncated(b.dirAngle)));
        } else if (t.angleDirSetting == 1) {
            // The 32 directions are 11.25 degrees apart: a dirAngle of 270 gives 90 / 11.25 = 8,
            // and 0 gives 32, which wraps to 0.
            const int32_t d = truncated((360.0f - b.dirAngle) / 11.25f) % 32;
            o->roc->rcDir = d < 0 ? d + 32 : d;
        }
    }
}

void CRunFlocking::refile() {
    for (Boid* b : boidBuffer) {
        // Removal comes first, while the recorded cell is still the old one; otherwise the old
        // cell would keep a second pointer to the boid.
        cells.removeBoid(b);
        b->cellX = CellMap::cellOf(b->x, cellsize);
        b->cellY = CellMap::cellOf(b->y, cellsize);
        cells.putBoid(b);
    }
    boidBuffer.clear();
}

int32_t CRunFlocking::handleRunObject() {
    dropVanished();
    steerAll();
    boidBuffer.clear();
    // objectSet can be walked directly because steerAll has just had the removed boids swept out
    // through boids().
    for (const BoidRef& b : objectSet) move(*b);
    refile();
    return 0;
}
