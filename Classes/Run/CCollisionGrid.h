// The broad phase of the object collision queries: a uniform grid of the live objects' boxes, so
// that a query looks only at the objects registered in the cells its box covers. It answers
// candidates, never collisions, ordered as the run's full walk would meet them (table order, or the
// collision list's types in list order and each type's chain in chain order); the run tests each
// exactly as the walk does.
//
// The grid follows the boxes through notices: every write of an object's box (its position, hot
// spot or size; see BoxCoordinate) tells the run, which hands the object's number to the grid, and a
// query first registers again the boxes noticed since the last one. So a query made anywhere, in a
// movement, in an action, between two actions or after an extension object moved others, sees every
// box where it is. Objects that come or go, and a change of the level's size, make the next query
// sweep the whole table instead: it compares every slot's object and box with what is registered,
// and walks the types' chains to rank their objects. Inside a batch (queries with nothing run
// between them) nothing is registered again after the first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class CObject;
class CRun;

class CCollisionGrid {
public:
    struct Box {
        int32_t x1, y1, x2, y2;
        bool operator==(const Box&) const = default;
    };
    // An object's box at its current position: position minus hot spot, plus its image size.
    static Box boxOf(const CObject& ho);

    // Brings the registrations up to date for a query.
    void prepare(const CRun& run);
    // The box of the object with the number may have moved since it was registered. Before the
    // first sweep, or once the list is full, the next query sweeps the whole table. A live object
    // in the table notices once until its box is registered again, so the list holds at most one
    // number a slot, and the numbers of objects that left since the last query.
    void notice(int32_t number) {
        if (noticedCount < noticeRoom) {
            noticed[noticedCount++] = number;
            return;
        }
        if (noticeRoom == 0) return;  // not listening: before the first sweep, or notices were lost
        noticesLost = true;
        noticedCount = 0;
        noticeRoom = 0;
    }
    // The box registered for the object under its number, when the slot's registration is the
    // object's: null else. It is the object's box as it stands when the object has noticed no
    // write of its box since (the grid registers the box of each object whose notice it clears).
    const Box* registeredBoxOf(const CObject* object, int32_t number) const {
        const auto n = static_cast<size_t>(static_cast<uint32_t>(number));  // -1 is past the table
        return n < entries.size() && object != nullptr && entries[n].object == object ? &boxes[n] : nullptr;
    }
    // The numbers of the objects whose registered box meets the box, in the full walk's order:
    // table order without a collision list; with one, the listed types in list order (a type listed
    // twice comes twice), each in its chain's order. The object numbered `tested` (the one asking,
    // which the walk passes over) is left out.
    // Null when the candidates cannot stand for the full walk: the table or the chains are not in
    // the shape the ordering relies on, or the box covers more cells than there are objects (the
    // walk is then as quick).
    const std::vector<int32_t>* candidates(const CRun& run, const Box& box, const int16_t* colList, int32_t tested = -1);
    // The same objects as candidates, each once, in no set order, handed to `visit` (a number) until
    // it answers true: for a question whose answer the order cannot change. -1 when candidates would
    // answer null, else 1 when `visit` answered true and 0 when it never did.
    template <typename Visit>
    int anyCandidate(const CRun& run, const Box& box, const int16_t* colList, int32_t tested, Visit&& visit);

    // Marks by object number, cleared all at once by startMarks: the overlap condition's record of
    // the objects found.
    void startMarks(size_t count);
    void mark(int32_t number);
    bool marked(int32_t number) const;

    // Queries made while it lives see the registrations of its start: nothing may move meanwhile.
    class Batch {
    public:
        Batch(CCollisionGrid& grid, const CRun& run) : grid(grid) {
            grid.prepare(run);
            grid.batchDepth++;
        }
        ~Batch() { grid.batchDepth--; }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        CCollisionGrid& grid;
    };

    // Everything back to the state before the first sweep, the room of every list given back: the
    // run's, once a crowd is gone. The next query starts over with a sweep.
    [[gnu::noinline]] void release();
    // The room the grid holds for its objects and cells, in bytes: for tests and benchmarks.
    size_t heldBytes() const;

    // Off, every query takes the full walk (the grid is still kept): the reference of the tests.
    void setBroadPhase(bool on) {
        enabled = on;
        queryable = enabled && swept && tableRegular;
    }

private:
    static constexpr int32_t CELL = 32;        // pixels, at least
    static constexpr int32_t MAX_CELLS = 256;  // per axis
    static constexpr int32_t LARGE_CELLS = 36;  // objects covering more go to the large list
    static constexpr size_t CROWDED = 16;       // objects in a cell that make loose boxes tight

    // Where a registration stands in a cell's list: by chain (NO_CHAIN when in none), then by place
    // in it, as the full walk meets them; the number breaks the ties of objects in no chain.
    static constexpr uint32_t NO_CHAIN = 0xFFFF;
    static uint32_t chainKey(int32_t chain, int32_t rank) {
        const uint32_t c = chain < 0 || chain >= static_cast<int32_t>(NO_CHAIN) ? NO_CHAIN : static_cast<uint32_t>(chain);
        return c << 16 | (static_cast<uint32_t>(rank) & 0xFFFFu);
    }
    static uint64_t placeOf(uint32_t key, int32_t number) {
        return uint64_t{key} << 32 | static_cast<uint32_t>(number);
    }

    // A slot's registration (its box is in `boxes`).
    struct Entry {
        uint32_t key = NO_CHAIN << 16;  // the place its records are kept at in their cells
        // The cells it is registered in (cx1 < cx0 when in the large list): those its box covers,
        // and perhaps a column and a row beside them that it covered lately, so that a box going
        // to and fro over a cell's edge stays where it is registered.
        int16_t cx0 = 0, cy0 = 0, cx1 = -1, cy1 = -1;
        const CObject* object = nullptr;  // the object registered for the slot, null when none is
        // The box written in the object's records in its cells: it holds the box and some pixels
        // around it, within the cells it is registered in, so that a box moving within it changes
        // nothing in the cells. Inverted (holds no box) when in the large list.
        Box loose{};
    };
    // A box in fewer bits: each coordinate shifted right by the grid's packShift (so that the level
    // spans 2^15 units at most) and held within int16_t. The packing keeps the order of coordinates
    // (it may make two equal) and the cell of each: a packed box meets a packed query's box, by the
    // test with the equalities, whenever the boxes meet.
    struct Packed {
        int16_t x1, y1, x2, y2;
        bool operator==(const Packed&) const = default;
    };
    // The tests of a query's box, without a branch (1 or 0, to be joined by bits): whether a box
    // meets it, by the test the run makes of each candidate, and whether a packed loose box may hold
    // one that does.
    struct Meets {
#if defined(__SSE2__)
        // The four tests as one comparison: a box's last corner with its bits flipped, which turns
        // "past the query's first corner" into "before it flipped" (flipping keeps the order of every
        // int32_t, reversed, where negating would overflow at the least).
        static_assert(sizeof(Box) == 16 && offsetof(Box, x2) == 8 && offsetof(Box, y2) == 12);
        explicit Meets(const Box& q)
            : bound(_mm_setr_epi32(q.x2, q.y2, ~q.x1, ~q.y1)), flip(_mm_setr_epi32(0, 0, -1, -1)) {}
        int operator()(const Box& b) const {
            const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&b)), flip);
            return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(bound, v))) == 0xF;
        }
        __m128i bound, flip;
#else
        explicit Meets(const Box& q) : q(q) {}
        int operator()(const Box& b) const { return (b.x1 < q.x2) & (b.x2 > q.x1) & (b.y1 < q.y2) & (b.y2 > q.y1); }
        Box q;
#endif
    };
    struct Near {
        Packed q;
        int operator()(const Packed& b) const {
            return (b.x1 <= q.x2) & (b.x2 >= q.x1) & (b.y1 <= q.y2) & (b.y2 >= q.y1);
        }
    };
    // An object's registration in a cell: what a query tests of each object it passes, so that it
    // reads a cell's list in one stream. The lists are kept in the walk's order, by placeOf.
    struct Record {
        Packed loose;
        uint32_t key;
        int32_t number;
        uint64_t place() const { return placeOf(key, number); }
    };
    // The rest of what the grid keeps by slot.
    struct Slot {
        uint32_t marked = 0;  // mark stamp
        int32_t chain = -1, rank = 0;
    };
    struct Key {
        uint64_t tableChanges = 0;
        int32_t nObjects = 0;
        uint32_t creations = 0;
        const void* program = nullptr;
        size_t tableSize = 0;
        int32_t levelSx = 0, levelSy = 0;
        bool operator==(const Key&) const = default;
    };
    struct CellRange {
        int32_t x0, y0, x1, y1;
        int64_t count() const { return int64_t{x1 - x0 + 1} * (y1 - y0 + 1); }
        bool holds(int32_t cx, int32_t cy) const { return cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1; }
        bool holds(const CellRange& r) const { return r.x0 >= x0 && r.x1 <= x1 && r.y0 >= y0 && r.y1 <= y1; }
        bool operator==(const CellRange&) const = default;
    };
    static CellRange registeredCells(const Entry& e) { return {e.cx0, e.cy0, e.cx1, e.cy1}; }
    static void setRegistered(Entry& e, const CellRange& r) {
        e.cx0 = static_cast<int16_t>(r.x0), e.cy0 = static_cast<int16_t>(r.y0);
        e.cx1 = static_cast<int16_t>(r.x1), e.cy1 = static_cast<int16_t>(r.y1);
    }

    static Key keyOf(const CRun& run);
    bool sameKey(const CRun& run) const;
    void sweep(const CRun& run);
    // The cells a box covers. Both orders of the corners: a box of negative size still meets boxes
    // between its corners.
    CellRange cellsOf(const Box& box) const {
        auto cell = [](int32_t v, int32_t shift, int32_t count) { return v < 0 ? 0 : std::min(v >> shift, count - 1); };
        const int32_t lx = std::min(box.x1, box.x2), hx = std::max(box.x1, box.x2);
        const int32_t ly = std::min(box.y1, box.y2), hy = std::max(box.y1, box.y2);
        return {cell(lx, cellShiftX, columns), cell(ly, cellShiftY, rows), cell(hx, cellShiftX, columns),
                cell(hy, cellShiftY, rows)};
    }
    void layOut(int32_t levelSx, int32_t levelSy);
    void refresh(const CRun& run, size_t number);
    // The registered object's box is now `now`: within its loose box the box alone changes; past
    // it the loose box is drawn again, and the cells change once it covers others: it enters only
    // those it newly covers, and leaves only those beyond the column and row beside its cells that
    // it may stay registered in.
    void moveTo(size_t number, Entry& e, const Box& now);
    // The part of moveTo for a box that left its loose box, and covers the cells `r`.
    [[gnu::noinline]] void moveCells(size_t number, Entry& e, const CellRange& r);
    // The loose box of a box registered in the cells `in`: the box and some pixels around it, within
    // those cells.
    Box looseOf(const Box& box, const CellRange& in) const;
    static bool within(const Box& box, const Box& loose) {
        return std::min(box.x1, box.x2) >= loose.x1 && std::max(box.x1, box.x2) <= loose.x2 &&
               std::min(box.y1, box.y2) >= loose.y1 && std::max(box.y1, box.y2) <= loose.y2;
    }
    void enter(size_t number, const CObject* object);
    void enter(size_t number, const CObject* object, const Box& box, const CellRange& cells);
    void leave(size_t number);
    void rankChains(const CRun& run);
    // Gives the registrations the places of the chains as ranked, and the cells their order again.
    void placeRecords();
    // The objects the query takes from the cells `r`, starting at the cell (fromX, fromY) and on in
    // row-major order, and from the large list, into `found` by runs.
    void gather(const Box& box, const CellRange& r, int32_t fromX, int32_t fromY, int32_t tested);
    // The part of candidates past the first record a query takes, in the cell (fromX, fromY) (or
    // past the cells, for the large list's objects): the gather from there, and its objects in order.
    [[gnu::noinline]] const std::vector<int32_t>* gathered(const CRun& run, const Box& box, const CellRange& r,
                                                           int32_t fromX, int32_t fromY, const int16_t* colList,
                                                           int32_t tested);
    // The objects gathered, into `order` in the full walk's order: the part of candidates that
    // runs only once something was found.
    [[gnu::noinline]] const std::vector<int32_t>* inOrder(const CRun& run, const int16_t* colList);
    // inOrder for many objects of one chain (a crowd of one type): by their places in it, without
    // merging the runs. Null when they are of several chains.
    const std::vector<int32_t>* inRankOrder(const CRun& run, const int16_t* colList);
    static constexpr size_t BY_RANK = 64;  // objects found, at least
    template <typename Accept, typename Visit>
    bool forEachMeeting(const Box& box, const CellRange& r, int32_t tested, Accept&& accept, Visit&& visit);
    // The pixels of a coordinate whose cell is the cell, or those before it too in the query's first
    // cell (its cells range from `first`): where a loose box's first corner lies for the query to
    // meet the object in the cell.
    struct Span {
        int32_t low, high;
        bool holds(int32_t v) const { return (v >= low) & (v <= high); }
    };
    static Span firstIn(int32_t cell, int32_t first, int32_t shift, int32_t count) {
        constexpr int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
        return {cell == first ? lowest : static_cast<int32_t>(int64_t{cell} << shift),
                cell == count - 1 ? highest : static_cast<int32_t>((int64_t{cell + 1} << shift) - 1)};
    }
    // The cells a query of candidates covers; false when its candidates cannot stand for the full walk.
    bool queryCells(const Box& box, const int16_t* colList, CellRange& r) const {
        if (!queryable || (colList != nullptr && !chainsRegular)) return false;
        // The box registered last, most often the asking object's own, has its cells at hand.
        r = box == recentBox ? recentCells : cellsOf(box);
        return r.count() <= cellsAtMost;
    }
    // Marks in `listed` the chains candidates takes for the collision list: each pair's index, when
    // the type list holds it.
    void listChains(const CRun& run, const int16_t* colList);
    // The chain an object's number was found in (index in the run's type list, -1 none), and its
    // place in that chain.
    int32_t chainOf(int32_t number) const { return slots[static_cast<size_t>(number)].chain; }
    int32_t rankOf(int32_t number) const { return slots[static_cast<size_t>(number)].rank; }
    // Room for the slots up to `count`.
    void fitSlots(size_t count) {
        if (entries.size() >= count) return;
        entries.resize(count);
        boxes.resize(count);
        slots.resize(count);
        fitNotices();
    }
    static void removeFrom(std::vector<int32_t>& list, int32_t number);

    // A cell's records, by where their loose box's first corner lies against the cell (see startOf),
    // then in the walk's order (placeOf): `count` of them, the first IN_PLACE in the cell (a query
    // reads a cell of few objects in one line), those past them from `start` in the pool, where the
    // cell has room for rooms[cell]. The cells' rooms follow one another in row-major order, so that
    // queries made in the order of their places read on.
    // A query takes a record in a cell past its first column (row) only when the record's first
    // corner lies in the cell's column (row): so the cell keeps the ends of its records' groups,
    // where gather finds those it may take in one or two runs. The ends are kept modulo 2^16: exact
    // while the cell holds fewer records, else not used.
    static constexpr uint32_t IN_PLACE = 3;
    struct alignas(64) Cell {
        uint32_t count = 0, start = 0;
        // The ends of the records starting in the cell, then of those starting in a column before it
        // only, then of those starting in a row above it only; those starting before it both ways last.
        uint16_t ends[3] = {0, 0, 0};
        Record first[IN_PLACE];
    };
    // Where a loose box starts against the cell (cx, cy): bit 0 in a column before the cell's, bit 1
    // in a row above it. A box starting past the cell (it is registered in the cell but no longer
    // covers it) counts as starting in it: the query's own tests pass it over.
    uint32_t startOf(int32_t cx, int32_t cy, const Packed& loose) const {
        auto cellOf = [](int32_t v, int32_t shift, int32_t count) { return v < 0 ? 0 : std::min(v >> shift, count - 1); };
        return (cellOf(loose.x1, cellShiftX - packShiftX, columns) < cx ? 1u : 0u) |
               (cellOf(loose.y1, cellShiftY - packShiftY, rows) < cy ? 2u : 0u);
    }
    static uint32_t inPool(const Cell& c) { return c.count > IN_PLACE ? c.count - IN_PLACE : 0; }
    Record& at(Cell& c, uint32_t k) { return k < IN_PLACE ? c.first[k] : pool[c.start + (k - IN_PLACE)]; }
    const Record& at(const Cell& c, uint32_t k) const { return k < IN_PLACE ? c.first[k] : pool[c.start + (k - IN_PLACE)]; }
    // The first of the cell's records at the place or after it, among those starting as `start`
    // (startOf) says, in the cell (cx, cy) numbered `cell`.
    uint32_t lowerBound(size_t cell, uint32_t start, uint64_t place);
    // The pool laid out again, with room for half as many records again as each cell keeps there,
    // and some.
    [[gnu::noinline]] void makeRoom();
    // The part of gather for the records of a cell from `from` to `to` in the pool: the count of
    // places found with them.
    [[gnu::noinline]] size_t gatherPool(const Record* from, const Record* to, const Box& box, Span xs, Span ys,
                                        int32_t tested, size_t count);
    void addTo(size_t cell, const Record& record);
    // Takes out of the cell the record at the place, whose loose box is `loose`: false when it holds none.
    bool removeFromCell(size_t cell, const Packed& loose, uint64_t place);
    // The record at the place, with the loose box `was`, takes the loose box `now`.
    void relabel(size_t cell, const Packed& was, const Packed& now, uint64_t place);

    // The box that moved last, and the cells it covers.
    Box recentBox{};
    CellRange recentCells{0, 0, 0, 0};
    std::vector<Entry> entries;
    // By slot, as entries: the box registered, what a query reads of the objects whose loose box
    // meets its box, packed.
    std::vector<Box> boxes;
    std::vector<Slot> slots;  // by slot, as entries
    std::vector<Cell> cells;
    std::vector<uint32_t> rooms;  // by cell: its room in the pool
    std::vector<Record> pool, spare;
    size_t recordCount = 0;  // in all the cells
    std::vector<int32_t> large;
    std::vector<int32_t> order;
    const std::vector<int32_t> nothing{};  // the candidates of a query that finds none
    // The places (placeOf) of the objects a query found: by runs, each in the walk's order (a cell's,
    // then the large list's), whose ends are in `runs`; merged into `merged`.
    std::vector<uint64_t> found, merged;
    size_t foundCount = 0;
    std::vector<uint32_t> runs;
    // inRankOrder's: a bit by place in a chain, all clear between queries, and the number at each;
    // for places far apart, each place's rank and number, twice over (sorted from one to the other).
    std::vector<uint64_t> rankBits;
    std::vector<int32_t> byRank;
    std::vector<uint32_t> rankKeys;
    // The numbers of the boxes written since the last query, the first noticedCount of the list,
    // which fitNotices keeps at its most (twice the slots, and some).
    std::vector<int32_t> noticed;
    size_t noticedCount = 0;
    void fitNotices() {
        noticed.resize(2 * entries.size() + 64);
        if (noticeRoom != 0) noticeRoom = noticed.size();
    }
    size_t noticeRoom = 0;  // the list's size while notices are taken, else 0
    std::vector<uint8_t> listed;     // by chain: named by the collision list of the query under way
    int32_t columns = 0, rows = 0, cellShiftX = 5, cellShiftY = 5;  // cells of 1 << shift pixels
    int32_t packShiftX = 0, packShiftY = 0;                          // see Packed
    static int16_t packed(int32_t v, int32_t shift) {
        return static_cast<int16_t>(std::clamp<int32_t>(v >> shift, INT16_MIN, INT16_MAX));
    }
    Packed pack(const Box& b) const {
        return {packed(b.x1, packShiftX), packed(b.y1, packShiftY), packed(b.x2, packShiftX), packed(b.y2, packShiftY)};
    }
    uint32_t markStamp = 0;
    Key key{};
    bool swept = false;  // laid out and filled once
    bool tableRegular = false, chainsRegular = false;
    int32_t lastWalked_ = -1;
    int64_t cellsAtMost = 1;  // a query covering more cells takes the walk: lastWalked_ + 1, at least 1
    bool queryable = false;   // enabled, swept, and the table in the shape candidates rely on
    bool slotsChanged = true;                          // a slot's object changed since the ranking
    uint32_t rankedCreations = 0;
    int32_t rankedObjects = -1;
    bool noticesLost = false;  // more notices came than the list keeps: the next query sweeps
    int32_t batchDepth = 0;
    bool enabled = true;
};

// Hands `visit` the number of each registered object, but the tested one, whose box meets the box
// and that `accept` takes (by its number and its record's key), each once, until it answers true;
// true then. Only the boxes that meet the query's, by the test the run makes of each candidate: the
// registered box is the object's own once prepared. An object registered in several of the cells is
// met in one alone: the first in row-major order of those its loose box covers and the query covers
// (its loose box meets the query's box: that cell is the one of its first corner, or of the query's
// first column or row).
template <typename Accept, typename Visit>
[[gnu::always_inline]] inline bool CCollisionGrid::forEachMeeting(const Box& box, const CellRange& r, int32_t tested,
                                                                  Accept&& accept, Visit&& visit) {
    const Meets meets{box};
    const Near near{pack(box)};
    const Box* const table = boxes.data();
    const Cell* const grid = cells.data();
    const int32_t width = columns;
    for (int32_t cy = r.y0; cy <= r.y1; cy++) {
        const Span ys = firstIn(cy, r.y0, cellShiftY - packShiftY, rows);
        for (int32_t cx = r.x0; cx <= r.x1; cx++) {
            const Span xs = firstIn(cx, r.x0, cellShiftX - packShiftX, columns);
            const Cell& cell = grid[cy * width + cx];
            for (uint32_t k = 0; k < cell.count; k++) {
                const Record& rec = at(cell, k);
                if (!(near(rec.loose) & xs.holds(rec.loose.x1) & ys.holds(rec.loose.y1) & (rec.number != tested)))
                    continue;
                const auto n = static_cast<size_t>(rec.number);
                if (meets(table[n]) && accept(rec.number, rec.key) && visit(rec.number)) return true;
            }
        }
    }
    // The large list's objects are in no cell.
    for (int32_t n : large) {
        if (n == tested) continue;
        if (meets(table[static_cast<size_t>(n)]) && accept(n, entries[static_cast<size_t>(n)].key) && visit(n))
            return true;
    }
    return false;
}

template <typename Visit>
int CCollisionGrid::anyCandidate(const CRun& run, const Box& box, const int16_t* colList, int32_t tested, Visit&& visit) {
    CellRange r{};
    if (!queryCells(box, colList, r)) return -1;
    // gather's objects, with the list's filter of candidates, each handed over as it is met.
    if (colList != nullptr) listChains(run, colList);
    const uint8_t* const named = listed.data();
    const size_t chains = colList != nullptr ? listed.size() : 0;
    const int32_t last = lastWalked_;
    auto take = [=](int32_t n, uint32_t key) {
        if (colList == nullptr) return n <= last;
        const uint32_t chain = key >> 16;
        return chain < chains && named[chain] != 0;
    };
    return forEachMeeting(box, r, tested, take, visit) ? 1 : 0;
}
