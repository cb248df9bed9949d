#include "CCollisionGrid.h"

#include <algorithm>
#include <limits>

#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "PlayfieldGeometry.h"

namespace {

// v + d and v - d held at the ends of the int32_t range, as playfield::add answers them, by the
// overflow test of the 32-bit operation: these run at every registration of a moved box.
inline int32_t plus(int32_t v, int32_t d) {
    int32_t r;
    if (__builtin_add_overflow(v, d, &r)) [[unlikely]]
        return d < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return r;
}
inline int32_t minus(int32_t v, int32_t d) {
    int32_t r;
    if (__builtin_sub_overflow(v, d, &r)) [[unlikely]]
        return d > 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return r;
}

// The box of an object, as boxOf answers it; inlined into the refresh of the registrations.
inline CCollisionGrid::Box boxNow(const CObject& ho) {
    int32_t x1 = minus(ho.hoX, ho.hoImgXSpot), y1 = minus(ho.hoY, ho.hoImgYSpot);
    return {x1, y1, plus(x1, ho.hoImgWidth), plus(y1, ho.hoImgHeight)};
}

}  // namespace

CCollisionGrid::Box CCollisionGrid::boxOf(const CObject& ho) { return boxNow(ho); }

CCollisionGrid::Key CCollisionGrid::keyOf(const CRun& run) {
    Key k;
    k.tableChanges = run.rhObjectTableChanges;
    k.nObjects = run.rhNObjects;
    k.creations = run.rh2CreationCount;
    k.program = run.rhEvtProg;
    k.tableSize = run.rhObjectList.size();
    k.levelSx = run.rhLevelSx;
    k.levelSy = run.rhLevelSy;
    return k;
}

[[gnu::always_inline]] inline bool CCollisionGrid::sameKey(const CRun& run) const {
    // keyOf(run) == key, without making the record: every query asks.
    return run.rhObjectTableChanges == key.tableChanges && run.rhNObjects == key.nObjects &&
           uint32_t{run.rh2CreationCount} == key.creations && run.rhEvtProg == key.program &&
           run.rhObjectList.size() == key.tableSize && run.rhLevelSx == key.levelSx && run.rhLevelSy == key.levelSy;
}

void CCollisionGrid::layOut(int32_t levelSx, int32_t levelSy) {
    // Cells of a power of two pixels, so that finding a cell is a shift.
    auto span = [](int32_t size, int32_t& count, int32_t& shift) {
        int64_t s = std::max<int64_t>(size, 1);
        int64_t least = std::max<int64_t>(CELL, (s + MAX_CELLS - 1) / MAX_CELLS);
        shift = 0;
        while ((int64_t{1} << shift) < least) shift++;
        count = static_cast<int32_t>(std::clamp<int64_t>((s + (int64_t{1} << shift) - 1) >> shift, 1, MAX_CELLS));
    };
    span(levelSx, columns, cellShiftX);
    span(levelSy, rows, cellShiftY);
    size_t total = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    if (cells.size() < total) cells.resize(total), spills.resize(total);
    for (Cell& cell : cells) cell.count = 0;
    recentBox = {}, recentCells = cellsOf(recentBox);
    for (std::vector<int32_t>& spill : spills) spill.clear();
    large.clear();
    for (Entry& e : entries) e.object = nullptr;
}

void CCollisionGrid::removeFrom(std::vector<int32_t>& list, int32_t number) {
    auto it = std::find(list.begin(), list.end(), number);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

void CCollisionGrid::removeFromCell(size_t cell, int32_t number) {
    Cell& c = cells[cell];
    std::vector<int32_t>& spill = spills[cell];
    auto at = [&](int32_t k) -> int32_t& { return k < IN_PLACE ? c.first[k] : spill[static_cast<size_t>(k - IN_PLACE)]; };
    int32_t k = 0;
    while (k < c.count && at(k) != number) k++;
    if (k == c.count) return;
    // The last one takes its place.
    at(k) = at(c.count - 1);
    if (c.count > IN_PLACE) spill.pop_back();
    c.count--;
}

void CCollisionGrid::leave(size_t number) {
    Entry& e = entries[number];
    if (e.object == nullptr) return;
    auto n = static_cast<int32_t>(number);
    if (e.cx1 < e.cx0) {
        removeFrom(large, n);
    } else {
        for (int32_t cy = e.cy0; cy <= e.cy1; cy++)
            for (int32_t cx = e.cx0; cx <= e.cx1; cx++) removeFromCell(static_cast<size_t>(cy * columns + cx), n);
    }
    e.object = nullptr;
}

void CCollisionGrid::enter(size_t number, const CObject* object) {
    const Box box = boxNow(*object);
    enter(number, object, box, cellsOf(box));
}

void CCollisionGrid::enter(size_t number, const CObject* object, const Box& box, const CellRange& r) {
    Entry& e = entries[number];
    e.object = object;
    e.box = box;
    auto n = static_cast<int32_t>(number);
    if (r.count() > LARGE_CELLS) {
        e.cx0 = 0, e.cx1 = -1;
        large.push_back(n);
        return;
    }
    setRegistered(e, r);
    for (int32_t cy = r.y0; cy <= r.y1; cy++)
        for (int32_t cx = r.x0; cx <= r.x1; cx++) addTo(static_cast<size_t>(cy * columns + cx), n);
}

// Inlined into the hot loop of prepare: most moves stay within the cells the box covered.
[[gnu::always_inline]] inline void CCollisionGrid::moveTo(size_t number, Entry& e, const Box& now) {
    if (now == e.box) return;
    e.box = now;
    const CellRange r = cellsOf(now);
    recentBox = now, recentCells = r;
    if (!registeredCells(e).holds(r)) moveCells(number, e, r);
}

void CCollisionGrid::moveCells(size_t number, Entry& e, const CellRange& r) {
    const Box now = e.box;
    const bool wasLarge = e.cx1 < e.cx0, isLarge = r.count() > LARGE_CELLS;
    if (wasLarge && isLarge) return;
    if (wasLarge || isLarge) {
        const CObject* object = e.object;
        leave(number);
        enter(number, object, now, r);
        return;
    }
    // Still in cells it is registered in: those beside it stay, and queries pass over it there
    // by its box.
    const CellRange was = registeredCells(e);
    if (was.holds(r)) return;
    // Those it covered lately, with the new ones, while they stay within a column and a row more
    // than it covers; else only the new ones.
    CellRange to{std::min(was.x0, r.x0), std::min(was.y0, r.y0), std::max(was.x1, r.x1), std::max(was.y1, r.y1)};
    if (to.x1 - to.x0 > r.x1 - r.x0 + 1 || to.y1 - to.y0 > r.y1 - r.y0 + 1) to = r;
    auto n = static_cast<int32_t>(number);
    for (int32_t cy = was.y0; cy <= was.y1; cy++)
        for (int32_t cx = was.x0; cx <= was.x1; cx++)
            if (!to.holds(cx, cy)) removeFromCell(static_cast<size_t>(cy * columns + cx), n);
    for (int32_t cy = to.y0; cy <= to.y1; cy++)
        for (int32_t cx = to.x0; cx <= to.x1; cx++)
            if (!was.holds(cx, cy)) addTo(static_cast<size_t>(cy * columns + cx), n);
    setRegistered(e, to);
}

void CCollisionGrid::refresh(const CRun& run, size_t number) {
    const CObject* object = number < run.rhObjectList.size() ? run.rhObjectList[number] : nullptr;
    if (number >= entries.size()) {
        if (object == nullptr) return;
        fitSlots(number + 1);
    }
    Entry& e = entries[number];
    if (object != nullptr && e.object == object) {
        moveTo(number, e, boxNow(*object));
        return;
    }
    if (e.object != object) slotsChanged = true;
    leave(number);
    if (object != nullptr) enter(number, object);
}

void CCollisionGrid::rankChains(const CRun& run) {
    for (Slot& e : slots) e.chain = -1;
    chainsRegular = true;
    const auto& table = run.rhObjectList;
    for (size_t k = 0; k < run.rhOiList.size(); k++) {
        if (!run.rhOiList[k]) continue;
        // The full walk's own steps: it stops at a number outside the table or an empty slot.
        int16_t number = run.rhOiList[k]->oilObject;
        int32_t rank = 0;
        for (size_t guard = 0; number >= 0 && guard < table.size(); guard++) {
            auto n = static_cast<size_t>(number);
            if (n >= table.size() || table[n] == nullptr) break;
            if (n >= slots.size() || slots[n].chain != -1) {
                chainsRegular = false;  // an object in two chains, or a chain that loops
                return;
            }
            slots[n].chain = static_cast<int32_t>(k);
            slots[n].rank = rank++;
            number = table[n]->hoNumNext;
        }
    }
}

void CCollisionGrid::sweep(const CRun& run) {
    if (!swept || run.rhLevelSx != key.levelSx || run.rhLevelSy != key.levelSy) layOut(run.rhLevelSx, run.rhLevelSy);
    const auto& table = run.rhObjectList;
    fitSlots(table.size());
    fitNotices();
    int32_t live = 0;
    lastWalked_ = -1;
    for (size_t i = 0; i < entries.size(); i++) {
        CObject* object = i < table.size() ? table[i] : nullptr;
        if (object != nullptr) object->hoBoxNoticed = false;
        refresh(run, i);
        if (object != nullptr && live++ < run.rhNObjects) lastWalked_ = static_cast<int32_t>(i);
    }
    noticedCount = 0;
    noticesLost = false;
    // The walk by table order counts the live objects down from rhNObjects: a count below the
    // table's is followed through lastWalked; a table holding objects the count does not know of
    // beyond that is left to the walk.
    // The candidates' sort keys hold numbers and places in a chain in 16 bits.
    tableRegular = run.rhNObjects >= 0 && table.size() <= 0x10000;
    // Chains change only as objects are made (a slot may take the same address again) or destroyed.
    if (slotsChanged || rankedCreations != run.rh2CreationCount || rankedObjects != run.rhNObjects) {
        rankChains(run);
        slotsChanged = false;
        rankedCreations = run.rh2CreationCount;
        rankedObjects = run.rhNObjects;
    }
    key = keyOf(run);
    swept = true;
    noticeRoom = noticed.size();
    cellsAtMost = std::max<int64_t>(int64_t{lastWalked_} + 1, 1);
    queryable = enabled && tableRegular;
}

void CCollisionGrid::prepare(const CRun& run) {
    if (batchDepth > 0) return;
    if (!swept || noticesLost || !sameKey(run)) {
        sweep(run);
        return;
    }
    // The table holds the objects of the last sweep: each number noticed is the slot of the object
    // that wrote its box (or of one gone since, which the sweep of the next query handles).
    CObject* const* const table = run.rhObjectList.data();
    const size_t slots = run.rhObjectList.size();
    for (size_t i = 0; i < noticedCount; i++) {
        const auto number = static_cast<size_t>(static_cast<uint32_t>(noticed[i]));  // -1 is past the table
        if (number >= slots) continue;
        CObject* object = table[number];
        if (object != nullptr) {
            object->hoBoxNoticed = false;
            // The usual case, a registered object that moved, without refresh's other checks.
            if (number < entries.size()) {
                Entry& e = entries[number];
                if (e.object == object) {
                    moveTo(number, e, boxNow(*object));
                    continue;
                }
            }
        }
        refresh(run, number);
    }
    noticedCount = 0;
}

// Inlined into candidates.
[[gnu::always_inline]] inline void CCollisionGrid::gather(const Box& box, const CellRange& r, int32_t tested) {
    found.clear();
    forEachMeeting(box, r, tested, [](int32_t, const Slot&) { return true; }, [this](int32_t n) {
        found.push_back(n);
        return false;
    });
}

namespace {

// The few candidates of a query, sorted: an insertion sort beats the general one at these sizes.
template <typename T>
void sortFew(std::vector<T>& v) {
    if (v.size() > 32) {
        std::sort(v.begin(), v.end());
        return;
    }
    for (size_t i = 1; i < v.size(); i++) {
        T x = v[i];
        size_t j = i;
        for (; j > 0 && x < v[j - 1]; j--) v[j] = v[j - 1];
        v[j] = x;
    }
}

}  // namespace

void CCollisionGrid::listChains(const CRun& run, const int16_t* colList) {
    listed.assign(run.rhOiList.size(), 0);
    for (size_t p = 0; colList[p] != -1; p += 2) {
        int16_t index = colList[p + 1];
        if (index >= 0 && static_cast<size_t>(index) < run.rhOiList.size() && run.rhOiList[static_cast<size_t>(index)])
            listed[static_cast<size_t>(index)] = 1;
    }
}

const std::vector<int32_t>* CCollisionGrid::candidates(const CRun& run, const Box& box, const int16_t* colList,
                                                       int32_t tested) {
    CellRange r{};
    if (!queryCells(box, colList, r)) return nullptr;
    gather(box, r, tested);
    order.clear();
    if (found.empty()) return &order;
    return inOrder(run, colList);
}

const std::vector<int32_t>* CCollisionGrid::inOrder(const CRun& run, const int16_t* colList) {
    if (colList == nullptr) {
        for (int32_t n : found)
            if (n <= lastWalked_) order.push_back(n);
        sortFew(order);
        return &order;
    }
    // By chain, then by place in it, packed with the number into one key (each below 2^16: the
    // table and the type list have at most 32767 entries); then the chains in the order the list
    // names them.
    sortKeys.clear();
    for (int32_t n : found) {
        const Slot& e = slots[static_cast<size_t>(n)];
        if (e.chain < 0) continue;
        sortKeys.push_back(uint64_t{static_cast<uint32_t>(e.chain)} << 32 | uint64_t{static_cast<uint32_t>(e.rank) & 0xFFFFu} << 16 |
                           (static_cast<uint32_t>(n) & 0xFFFFu));
    }
    sortFew(sortKeys);
    for (size_t p = 0; colList[p] != -1; p += 2) {
        int16_t index = colList[p + 1];
        if (index < 0 || static_cast<size_t>(index) >= run.rhOiList.size() || !run.rhOiList[static_cast<size_t>(index)])
            continue;
        auto it = std::lower_bound(sortKeys.begin(), sortKeys.end(), uint64_t{static_cast<uint32_t>(index)} << 32);
        for (; it != sortKeys.end() && (*it >> 32) == static_cast<uint32_t>(index); ++it)
            order.push_back(static_cast<int32_t>(*it & 0xFFFFu));
    }
    return &order;
}

void CCollisionGrid::startMarks(size_t count) {
    fitSlots(count);
    if (++markStamp == 0) {
        for (Slot& e : slots) e.marked = 0;
        markStamp = 1;
    }
}

void CCollisionGrid::mark(int32_t number) {
    if (number >= 0 && static_cast<size_t>(number) < slots.size()) slots[static_cast<size_t>(number)].marked = markStamp;
}

bool CCollisionGrid::marked(int32_t number) const {
    return number >= 0 && static_cast<size_t>(number) < slots.size() &&
           slots[static_cast<size_t>(number)].marked == markStamp;
}
