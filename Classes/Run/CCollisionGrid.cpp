#include "CCollisionGrid.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The chain the collision list's pair at p names (its type's index in the run's type list), or -1
// when the index names no type the run has.
int32_t chainNamed(const CRun& run, const int16_t* colList, size_t p) {
    const int16_t index = colList[p + 1];
    return index >= 0 && static_cast<size_t>(index) < run.rhOiList.size() && run.rhOiList[static_cast<size_t>(index)]
               ? index
               : -1;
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
    packShiftX = std::max(cellShiftX - 7, 0), packShiftY = std::max(cellShiftY - 7, 0);
    size_t total = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    if (cells.size() < total) {
        cells.resize(total);
        rooms.resize(total);
    }
    for (Cell& cell : cells) cell.count = 0, cell.ends[0] = cell.ends[1] = cell.ends[2] = 0;
    recordCount = 0;
    recentBox = {}, recentCells = cellsOf(recentBox);
    large.clear();
    for (Entry& e : entries) e.object = nullptr;
}

void CCollisionGrid::removeFrom(std::vector<int32_t>& list, int32_t number) {
    auto it = std::find(list.begin(), list.end(), number);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

void CCollisionGrid::makeRoom() {
    auto roomOf = [](uint32_t n) { return n + n / 2 + 2; };
    size_t total = 0;
    for (const Cell& c : cells) total += roomOf(inPool(c));
    spare.resize(total);
    uint32_t start = 0;
    for (size_t k = 0; k < cells.size(); k++) {
        Cell& c = cells[k];
        std::copy_n(pool.data() + c.start, inPool(c), spare.data() + start);
        c.start = start;
        rooms[k] = roomOf(inPool(c));
        start += rooms[k];
    }
    pool.swap(spare);
}

uint32_t CCollisionGrid::lowerBound(size_t cell, uint32_t start, uint64_t place) {
    Cell& c = cells[cell];
    const auto cx = static_cast<int32_t>(cell % static_cast<size_t>(columns));
    const auto cy = static_cast<int32_t>(cell / static_cast<size_t>(columns));
    uint32_t low = 0, high = c.count;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        const Record& rec = at(c, mid);
        const uint32_t s = startOf(cx, cy, rec.loose);
        if (s < start || (s == start && rec.place() < place))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void CCollisionGrid::addTo(size_t cell, const Record& record) {
    const uint32_t s = startOf(static_cast<int32_t>(cell % static_cast<size_t>(columns)),
                               static_cast<int32_t>(cell / static_cast<size_t>(columns)), record.loose);
    if (cells[cell].count >= IN_PLACE && inPool(cells[cell]) == rooms[cell]) makeRoom();
    const uint32_t k = lowerBound(cell, s, record.place());
    Cell& c = cells[cell];
    for (uint32_t j = s; j < 3; j++) c.ends[j] = static_cast<uint16_t>(c.ends[j] + 1);
    recordCount++;
    if (c.count >= IN_PLACE) {
        // The pool's part one further on, and the last in place into it when the record goes there.
        Record* const part = pool.data() + c.start;
        Record* const end = part + inPool(c);
        if (k >= IN_PLACE) {
            std::move_backward(part + (k - IN_PLACE), end, end + 1);
            part[k - IN_PLACE] = record;
            c.count++;
            return;
        }
        std::move_backward(part, end, end + 1);
        part[0] = c.first[IN_PLACE - 1];
    }
    for (uint32_t j = std::min(c.count, IN_PLACE - 1); j > k; j--) c.first[j] = c.first[j - 1];
    c.first[k] = record;
    c.count++;
}

bool CCollisionGrid::removeFromCell(size_t cell, const Packed& loose, uint64_t place) {
    const uint32_t s = startOf(static_cast<int32_t>(cell % static_cast<size_t>(columns)),
                               static_cast<int32_t>(cell / static_cast<size_t>(columns)), loose);
    const uint32_t k = lowerBound(cell, s, place);
    Cell& c = cells[cell];
    if (k == c.count || at(c, k).place() != place) return false;
    for (uint32_t j = s; j < 3; j++) c.ends[j] = static_cast<uint16_t>(c.ends[j] - 1);
    Record* const part = pool.data() + c.start;
    Record* const end = part + inPool(c);
    if (k >= IN_PLACE) {
        std::move(part + (k - IN_PLACE) + 1, end, part + (k - IN_PLACE));
    } else {
        for (uint32_t j = k; j + 1 < std::min(c.count, IN_PLACE); j++) c.first[j] = c.first[j + 1];
        if (c.count > IN_PLACE) {
            c.first[IN_PLACE - 1] = part[0];
            std::move(part + 1, end, part);
        }
    }
    c.count--;
    recordCount--;
    return true;
}

void CCollisionGrid::relabel(size_t cell, const Packed& was, const Packed& now, uint64_t place) {
    const auto cx = static_cast<int32_t>(cell % static_cast<size_t>(columns));
    const auto cy = static_cast<int32_t>(cell / static_cast<size_t>(columns));
    const uint32_t s = startOf(cx, cy, was);
    if (startOf(cx, cy, now) != s) {
        // Into the group the loose box now starts in: the place holds the record's key and number.
        if (removeFromCell(cell, was, place))
            addTo(cell, Record{now, static_cast<uint32_t>(place >> 32),
                               static_cast<int32_t>(static_cast<uint32_t>(place))});
        return;
    }
    const uint32_t k = lowerBound(cell, s, place);
    if (k < cells[cell].count && at(cells[cell], k).place() == place) at(cells[cell], k).loose = now;
}

CCollisionGrid::Box CCollisionGrid::looseOf(const Box& box, const CellRange& in) const {
    // A quarter of a cell around the box, or less where its cells end (the first and last cells go
    // on for ever); in cells of few objects, where the test of the box costs little more than that
    // of the record, the cells whole, so that the box changes nothing in them while it stays there.
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    auto from = [=](int32_t cell, int32_t shift) { return cell == 0 ? lowest : int64_t{cell} << shift; };
    auto to = [=](int32_t cell, int32_t shift, int32_t count) {
        return cell == count - 1 ? highest : (int64_t{cell + 1} << shift) - 1;
    };
    bool crowded = false;
    for (int32_t cy = in.y0; cy <= in.y1; cy++)
        for (int32_t cx = in.x0; cx <= in.x1; cx++) crowded = crowded || cells[static_cast<size_t>(cy * columns + cx)].count > CROWDED;
    const int64_t sx = crowded ? int64_t{1} << (cellShiftX - 2) : highest - lowest;
    const int64_t sy = crowded ? int64_t{1} << (cellShiftY - 2) : highest - lowest;
    auto low = [](int64_t v, int64_t bound) { return static_cast<int32_t>(std::max(v, bound)); };
    auto high = [](int64_t v, int64_t bound) { return static_cast<int32_t>(std::min(v, bound)); };
    return {low(int64_t{std::min(box.x1, box.x2)} - sx, from(in.x0, cellShiftX)),
            low(int64_t{std::min(box.y1, box.y2)} - sy, from(in.y0, cellShiftY)),
            high(int64_t{std::max(box.x1, box.x2)} + sx, to(in.x1, cellShiftX, columns)),
            high(int64_t{std::max(box.y1, box.y2)} + sy, to(in.y1, cellShiftY, rows))};
}

void CCollisionGrid::leave(size_t number) {
    Entry& e = entries[number];
    if (e.object == nullptr) return;
    auto n = static_cast<int32_t>(number);
    if (e.cx1 < e.cx0) {
        removeFrom(large, n);
    } else {
        const uint64_t place = placeOf(e.key, n);
        const Packed loose = pack(e.loose);
        for (int32_t cy = e.cy0; cy <= e.cy1; cy++)
            for (int32_t cx = e.cx0; cx <= e.cx1; cx++) removeFromCell(static_cast<size_t>(cy * columns + cx), loose, place);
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
    boxes[number] = box;
    e.key = chainKey(slots[number].chain, slots[number].rank);
    auto n = static_cast<int32_t>(number);
    if (r.count() > LARGE_CELLS) {
        e.cx0 = 0, e.cx1 = -1;
        // A loose box that holds no box: each move of the box takes moveCells.
        e.loose = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
                   std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
        large.push_back(n);
        return;
    }
    setRegistered(e, r);
    e.loose = looseOf(box, r);
    const Record record{pack(e.loose), e.key, n};
    for (int32_t cy = r.y0; cy <= r.y1; cy++)
        for (int32_t cx = r.x0; cx <= r.x1; cx++) addTo(static_cast<size_t>(cy * columns + cx), record);
}

// Inlined into the hot loop of prepare: most moves stay within the loose box.
[[gnu::always_inline]] inline void CCollisionGrid::moveTo(size_t number, Entry& e, const Box& now) {
    Box& was = boxes[number];
    if (now == was) return;
    was = now;
    const CellRange r = cellsOf(now);
    recentBox = now, recentCells = r;
    if (!within(now, e.loose)) [[unlikely]]
        moveCells(number, e, r);
}

void CCollisionGrid::moveCells(size_t number, Entry& e, const CellRange& r) {
    const Box now = boxes[number];
    const bool wasLarge = e.cx1 < e.cx0, isLarge = r.count() > LARGE_CELLS;
    if (wasLarge && isLarge) return;
    if (wasLarge || isLarge) {
        const CObject* object = e.object;
        leave(number);
        enter(number, object, now, r);
        return;
    }
    // Still in cells it is registered in, it keeps them (those beside it too: queries pass over
    // it there by its box). Else those it covered lately, with the new ones, while they stay within
    // a column and a row more than it covers; else only the new ones.
    const CellRange was = registeredCells(e);
    CellRange to = was;
    if (!was.holds(r)) {
        to = {std::min(was.x0, r.x0), std::min(was.y0, r.y0), std::max(was.x1, r.x1), std::max(was.y1, r.y1)};
        if (to.x1 - to.x0 > r.x1 - r.x0 + 1 || to.y1 - to.y0 > r.y1 - r.y0 + 1) to = r;
    }
    const Box loose = looseOf(now, to);
    auto n = static_cast<int32_t>(number);
    const uint64_t place = placeOf(e.key, n);
    const Packed before = pack(e.loose), after = pack(loose);
    for (int32_t cy = was.y0; cy <= was.y1; cy++)
        for (int32_t cx = was.x0; cx <= was.x1; cx++)
            if (!to.holds(cx, cy)) removeFromCell(static_cast<size_t>(cy * columns + cx), before, place);
    for (int32_t cy = to.y0; cy <= to.y1; cy++)
        for (int32_t cx = to.x0; cx <= to.x1; cx++) {
            const auto cell = static_cast<size_t>(cy * columns + cx);
            if (!was.holds(cx, cy))
                addTo(cell, Record{after, e.key, n});
            else if (!(after == before))
                relabel(cell, before, after, place);
        }
    setRegistered(e, to);
    e.loose = loose;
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

void CCollisionGrid::placeRecords() {
    bool moved = false;
    for (size_t n = 0; n < entries.size(); n++) {
        Entry& e = entries[n];
        if (e.object == nullptr) continue;
        const uint32_t k = chainKey(slots[n].chain, slots[n].rank);
        moved = moved || k != e.key;
        e.key = k;
    }
    if (!moved) return;
    // Objects that come or go leave the others' order in a chain as it was: a cell's list stays in
    // order but when a chain was made again otherwise.
    std::vector<Record> list;
    for (size_t k = 0; k < cells.size(); k++) {
        Cell& cell = cells[k];
        const auto cx = static_cast<int32_t>(k % static_cast<size_t>(columns));
        const auto cy = static_cast<int32_t>(k / static_cast<size_t>(columns));
        auto before = [&](const Record& a, const Record& b) {
            const uint32_t sa = startOf(cx, cy, a.loose), sb = startOf(cx, cy, b.loose);
            return sa < sb || (sa == sb && a.place() < b.place());
        };
        list.clear();
        for (uint32_t k = 0; k < cell.count; k++) {
            Record& rec = at(cell, k);
            rec.key = entries[static_cast<size_t>(rec.number)].key;
            list.push_back(rec);
        }
        if (std::is_sorted(list.begin(), list.end(), before)) continue;
        std::sort(list.begin(), list.end(), before);
        for (uint32_t k = 0; k < cell.count; k++) at(cell, k) = list[k];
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
        placeRecords();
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

void CCollisionGrid::release() {
    auto drop = [](auto&... lists) { ((std::remove_reference_t<decltype(lists)>{}.swap(lists)), ...); };
    drop(entries, boxes, slots, cells, rooms, pool, spare, large, order, found, merged, runs, rankBits, byRank,
         rankKeys, noticed, listed);
    recordCount = foundCount = noticedCount = noticeRoom = 0;
    noticesLost = false;
    recentBox = {}, recentCells = {0, 0, 0, 0};
    key = {};
    swept = tableRegular = chainsRegular = queryable = false;
    lastWalked_ = -1, cellsAtMost = 1;
    slotsChanged = true, rankedCreations = 0, rankedObjects = -1;
}

size_t CCollisionGrid::heldBytes() const {
    auto bytes = [](const auto&... lists) { return ((lists.capacity() * sizeof(lists[0])) + ...); };
    return bytes(entries, boxes, slots, cells, rooms, pool, spare, large, order, found, merged, runs, rankBits, byRank,
                 rankKeys, noticed, listed);
}

void CCollisionGrid::prepare(const CRun& run) {
    if (batchDepth > 0) return;
    if (!swept || noticesLost || !sameKey(run)) {
        sweep(run);
        return;
    }
    // The table holds the objects of the last sweep: each number noticed is the slot of the object
    // that wrote its box (or of one gone since, which the sweep of the next query handles). The
    // table is as long as at the sweep, which gave every slot of it an entry.
    CObject* const* const table = run.rhObjectList.data();
    const size_t slots = run.rhObjectList.size();
    Entry* const registered = entries.data();
    for (size_t i = 0; i < noticedCount; i++) {
        const auto number = static_cast<size_t>(static_cast<uint32_t>(noticed[i]));  // -1 is past the table
        if (number >= slots) continue;
        CObject* object = table[number];
        if (object != nullptr) {
            object->hoBoxNoticed = false;
            // The usual case, a registered object that moved, without refresh's other checks.
            if (Entry& e = registered[number]; e.object == object) {
                moveTo(number, e, boxNow(*object));
                continue;
            }
        }
        refresh(run, number);
    }
    noticedCount = 0;
}

namespace {

// The few candidates of a query, sorted: an insertion sort beats the general one at these sizes.
template <typename T>
void sortFew(T* first, T* last) {
    if (last - first > 32) {
        std::sort(first, last);
        return;
    }
    for (T* i = first + (first != last); i < last; i++) {
        T x = *i;
        T* j = i;
        for (; j > first && x < j[-1]; j--) *j = j[-1];
        *j = x;
    }
}

// The two sorted runs into one, from `out` on; its end.
inline uint64_t* mergeTwo(const uint64_t* a, const uint64_t* aEnd, const uint64_t* b, const uint64_t* bEnd,
                          uint64_t* out) {
    while (a != aEnd && b != bEnd) {
        const uint64_t x = *a, y = *b;
        const bool second = y < x;
        *out++ = second ? y : x;
        a += !second, b += second;
    }
    out = std::copy(a, aEnd, out);
    return std::copy(b, bEnd, out);
}

}  // namespace

size_t CCollisionGrid::gatherPool(const Record* from, const Record* to, const Box& box, Span xs, Span ys, int32_t tested,
                                  size_t count) {
    const Meets meets{box};
    const Near near{pack(box)};
    const Box* const table = boxes.data();
    uint64_t* const out = found.data();
    const size_t pass = count;
    auto oneByOne = [&] {
        for (const Record* rec = from; rec != to; rec++) {
            out[count] = rec->place();
            count += near(rec->loose) & xs.holds(rec->loose.x1) & ys.holds(rec->loose.y1) & (rec->number != tested);
        }
    };
#if defined(__SSE2__)
    // A record in one 16-byte load: its packed loose box against the bounds it must keep, all four
    // numbers at once (its first corner within the query's box and the cell's first span, its last
    // corner at or past the query's first), then its number against the asking object's. The spans
    // end at the cells' edges, or go on for ever, which the 16 bits of a packed number hold whole.
    static_assert(sizeof(Record) == 16 && offsetof(Record, key) == 8 && offsetof(Record, number) == 12);
    const int64_t lowX = xs.low, lowY = ys.low;
    const int64_t highX = std::min<int64_t>(near.q.x2, xs.high), highY = std::min<int64_t>(near.q.y2, ys.high);
    auto bound = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
    if (lowX <= INT16_MAX && lowY <= INT16_MAX && highX >= INT16_MIN && highY >= INT16_MIN) {
        const __m128i low = _mm_setr_epi16(bound(lowX), bound(lowY), near.q.x1, near.q.y1, INT16_MIN, INT16_MIN,
                                           INT16_MIN, INT16_MIN);
        const __m128i high = _mm_setr_epi16(bound(highX), bound(highY), INT16_MAX, INT16_MAX, INT16_MAX, INT16_MAX,
                                            INT16_MAX, INT16_MAX);
        const __m128i asking = _mm_set1_epi32(tested);
        for (const Record* rec = from; rec != to; rec++) {
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rec));
            const int outside = _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi16(low, r), _mm_cmpgt_epi16(r, high)));
            const int same = _mm_movemask_epi8(_mm_cmpeq_epi32(r, asking)) & 0xF000;
            out[count] = rec->place();
            count += (outside | same) == 0;
        }
    } else {
        oneByOne();
    }
#else
    oneByOne();
#endif
    size_t kept = pass;
    for (size_t k = pass; k < count; k++) {
        const uint64_t place = out[k];
        out[kept] = place;
        kept += meets(table[static_cast<uint32_t>(place)]);
    }
    return kept;
}

// Inlined into candidates. Two passes a crowded cell: the tests of what its records hold, which
// write the places of those that pass without a branch, then those of the boxes of the few that did.
[[gnu::always_inline]] inline void CCollisionGrid::gather(const Box& box, const CellRange& r, int32_t fromX,
                                                          int32_t fromY, int32_t tested) {
    const Meets meets{box};
    const Box* const table = boxes.data();
    const Cell* const grid = cells.data();
    const int32_t width = columns;
    // Room for every record and the large list: a query writes each record it passes, at most.
    if (found.size() < recordCount + large.size()) found.resize(2 * (recordCount + large.size()) + 64);
    uint64_t* const out = found.data();
    size_t count = 0;
    runs.clear();
    // The records from `lo` to `hi` in the cell (cx, cy), one run in the walk's order: those in place
    // one by one, by the box first (in a cell of few objects the branches go one way, and the loose
    // box tells little); those past them in two passes, without a branch.
    auto take = [&](const Cell& cell, int32_t cx, int32_t cy, uint32_t lo, uint32_t hi) {
        const size_t start = count;
        const Span xs = firstIn(cx, r.x0, cellShiftX - packShiftX, columns);
        const Span ys = firstIn(cy, r.y0, cellShiftY - packShiftY, rows);
        for (uint32_t k = lo; k < std::min(hi, IN_PLACE); k++) {
            const Record& rec = cell.first[k];
            if (rec.number != tested && meets(table[static_cast<uint32_t>(rec.number)]) && xs.holds(rec.loose.x1) &&
                ys.holds(rec.loose.y1))
                out[count++] = rec.place();
        }
        if (hi > IN_PLACE) {
            const Record* const part = pool.data() + cell.start;
            count = gatherPool(part + (std::max(lo, IN_PLACE) - IN_PLACE), part + (hi - IN_PLACE), box, xs, ys, tested,
                               count);
        }
        if (count != start) runs.push_back(static_cast<uint32_t>(count));
    };
    for (int32_t cy = fromY; cy <= r.y1; cy++) {
        for (int32_t cx = cy == fromY ? fromX : r.x0; cx <= r.x1; cx++) {
            const Cell& cell = grid[cy * width + cx];
            const uint32_t n = cell.count;
            if (n == 0) continue;
            // Past the query's first column (row), only the records starting in the cell's column
            // (row): by the cell's ends, a run for each group it takes.
            if (n >= 0x10000) [[unlikely]] {
                // The ends are not known: the cell's records in one run, put in the walk's order.
                const size_t start = count;
                take(cell, cx, cy, 0, n);
                if (count != start) {
                    runs.pop_back();
                    std::sort(out + start, out + count);
                    runs.push_back(static_cast<uint32_t>(count));
                }
                continue;
            }
            const uint32_t e0 = cell.ends[0], e1 = cell.ends[1], e2 = cell.ends[2];
            take(cell, cx, cy, 0, e0);
            if (cx == r.x0) take(cell, cx, cy, e0, e1);
            if (cy == r.y0) take(cell, cx, cy, e1, e2);
            if (cx == r.x0 && cy == r.y0) take(cell, cx, cy, e2, n);
        }
    }
    // The large list's objects are in no cell.
    const size_t start = count;
    for (int32_t n : large)
        if (n != tested && meets(table[static_cast<size_t>(n)]))
            out[count++] = placeOf(entries[static_cast<size_t>(n)].key, n);
    if (count != start) {
        sortFew(out + start, out + count);
        runs.push_back(static_cast<uint32_t>(count));
    }
    foundCount = count;
}

void CCollisionGrid::listChains(const CRun& run, const int16_t* colList) {
    listed.assign(run.rhOiList.size(), 0);
    for (size_t p = 0; colList[p] != -1; p += 2)
        if (const int32_t chain = chainNamed(run, colList, p); chain >= 0) listed[static_cast<size_t>(chain)] = 1;
}

const std::vector<int32_t>* CCollisionGrid::candidates(const CRun& run, const Box& box, const int16_t* colList,
                                                       int32_t tested) {
    CellRange r{};
    if (!queryCells(box, colList, r)) return nullptr;
    // Most queries meet nothing: the cells are looked through first, by the boxes alone, and nothing
    // is set up until one meets the query's; the gather starts at that cell. The cells before it hold
    // none that meets, so none the gather would take there: an object meeting the query is taken in
    // the first of its cells that the query covers, and has a record in each.
    const Meets meets{box};
    const Box* const table = boxes.data();
    const Cell* row = cells.data() + static_cast<ptrdiff_t>(r.y0) * columns;
    for (int32_t cy = r.y0; cy <= r.y1; cy++, row += columns) {
        for (int32_t cx = r.x0; cx <= r.x1; cx++) {
            const Cell& cell = row[cx];
            const uint32_t n = cell.count;
            // A crowded cell holds one the query takes most often: the gather looks through it once.
            if (n > CROWDED) [[unlikely]]
                return gathered(run, box, r, cx, cy, colList, tested);
            // Record by record, the asking object's own passed over.
            for (uint32_t k = 0; k < n; k++) {
                const Record& rec = at(cell, k);
                if (rec.number != tested && meets(table[static_cast<uint32_t>(rec.number)]))
                    return gathered(run, box, r, cx, cy, colList, tested);
            }
        }
    }
    if (large.empty()) return &nothing;
    // The large list's objects are in no cell.
    return gathered(run, box, r, r.x0, r.y1 + 1, colList, tested);
}

const std::vector<int32_t>* CCollisionGrid::gathered(const CRun& run, const Box& box, const CellRange& r,
                                                     int32_t fromX, int32_t fromY, const int16_t* colList,
                                                     int32_t tested) {
    gather(box, r, fromX, fromY, tested);
    if (foundCount == 0) return &nothing;
    order.clear();
    return inOrder(run, colList);
}

const std::vector<int32_t>* CCollisionGrid::inOrder(const CRun& run, const int16_t* colList) {
    const uint64_t* const places = found.data();
    if (colList == nullptr) {
        for (size_t k = 0; k < foundCount; k++) {
            const auto n = static_cast<int32_t>(static_cast<uint32_t>(places[k]));
            if (n <= lastWalked_) order.push_back(n);
        }
        sortFew(order.data(), order.data() + order.size());
        return &order;
    }
    if (foundCount >= BY_RANK) {
        if (const std::vector<int32_t>* ranked = inRankOrder(run, colList)) return ranked;
    }
    // The runs merged two by two: by chain, then by place in it (each below 2^16: the table holds
    // at most 2^16 slots), then the chains in the order the list names them.
    if (merged.size() < found.size()) merged.resize(found.size());
    uint64_t* from = found.data();
    uint64_t* to = merged.data();
    while (runs.size() > 1) {
        size_t begin = 0, kept = 0;
        for (size_t k = 0; k < runs.size(); k += 2) {
            if (k + 1 == runs.size()) {
                std::copy(from + begin, from + runs[k], to + begin);
                runs[kept++] = runs[k];
                break;
            }
            mergeTwo(from + begin, from + runs[k], from + runs[k], from + runs[k + 1], to + begin);
            begin = runs[k + 1];
            runs[kept++] = runs[k + 1];
        }
        runs.resize(kept);
        std::swap(from, to);
    }
    const uint64_t* const first = from;
    const uint64_t* const last = from + foundCount;
    for (size_t p = 0; colList[p] != -1; p += 2) {
        const int32_t named = chainNamed(run, colList, p);
        if (named < 0) continue;
        const auto chain = static_cast<uint64_t>(named);
        for (const uint64_t* it = std::lower_bound(first, last, chain << 48); it != last && (*it >> 48) == chain; ++it)
            order.push_back(static_cast<int32_t>(static_cast<uint32_t>(*it)));
    }
    return &order;
}

const std::vector<int32_t>* CCollisionGrid::inRankOrder(const CRun& run, const int16_t* colList) {
    const uint64_t* const places = found.data();
    const uint64_t chain = places[0] >> 48;
    uint32_t low = 0xFFFF, high = 0;
    bool one = true;
    for (size_t k = 0; k < foundCount; k++) {
        const uint64_t place = places[k];
        one &= (place >> 48) == chain;
        const auto rank = static_cast<uint32_t>(place >> 32) & 0xFFFFu;
        low = std::min(low, rank), high = std::max(high, rank);
    }
    if (!one) return nullptr;
    const size_t begin = order.size();
    order.resize(begin + foundCount);
    int32_t* out = order.data() + begin;
    if ((high >> 6) - (low >> 6) < foundCount) {
        // Places close together: a bit for each place (a place in a chain is held by one object
        // alone), read in order.
        if (rankBits.empty()) rankBits.assign(0x10000 / 64, 0), byRank.resize(0x10000);
        uint64_t* const bits = rankBits.data();
        int32_t* const numbers = byRank.data();
        for (size_t k = 0; k < foundCount; k++) {
            const uint64_t place = places[k];
            const auto rank = static_cast<uint32_t>(place >> 32) & 0xFFFFu;
            bits[rank >> 6] |= uint64_t{1} << (rank & 63);
            numbers[rank] = static_cast<int32_t>(static_cast<uint32_t>(place));
        }
        for (uint32_t w = low >> 6; w <= high >> 6; w++) {
            uint64_t word = bits[w];
            bits[w] = 0;
            for (; word != 0; word &= word - 1) *out++ = numbers[(w << 6) + static_cast<uint32_t>(__builtin_ctzll(word))];
        }
    } else {
        // Places spread over the chain (a crowd's neighbours, far apart in its order): their ranks
        // sorted a byte at a time, without the branches of a walk over mostly empty words. Each
        // number takes 16 bits (the table holds at most 2^16 slots), beside its rank from the least.
        if (rankKeys.size() < 2 * foundCount) rankKeys.resize(2 * found.size());
        uint32_t* const keys = rankKeys.data();
        uint32_t* const sorted = keys + foundCount;
        for (size_t k = 0; k < foundCount; k++) {
            const uint64_t place = places[k];
            const uint32_t rank = (static_cast<uint32_t>(place >> 32) & 0xFFFFu) - low;
            keys[k] = rank << 16 | (static_cast<uint32_t>(place) & 0xFFFFu);
        }
        auto byByte = [n = foundCount](const uint32_t* from, uint32_t* to, unsigned shift) {
            uint32_t starts[256] = {};
            for (size_t k = 0; k < n; k++) starts[(from[k] >> shift) & 0xFFu]++;
            uint32_t sum = 0;
            for (uint32_t& c : starts) {
                const uint32_t c0 = c;
                c = sum;
                sum += c0;
            }
            for (size_t k = 0; k < n; k++) to[starts[(from[k] >> shift) & 0xFFu]++] = from[k];
        };
        byByte(keys, sorted, 16);
        const uint32_t* result = sorted;
        if (high - low >= 0x100) {
            byByte(sorted, keys, 24);
            result = keys;
        }
        for (size_t k = 0; k < foundCount; k++) *out++ = static_cast<int32_t>(result[k] & 0xFFFFu);
    }
    order.resize(static_cast<size_t>(out - order.data()));
    const size_t end = order.size();
    // The chain once for each time the list names it, none when it names it not.
    size_t named = 0;
    for (size_t p = 0; colList[p] != -1; p += 2) {
        if (chainNamed(run, colList, p) != static_cast<int32_t>(chain)) continue;
        if (named++ > 0)
            for (size_t k = begin; k < end; k++) order.push_back(order[k]);
    }
    if (named == 0) order.resize(begin);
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
