/*
 * Holds the tile costs of a hex map in one row-by-row array and answers events that ask for a
 * route across it. An action computes a route with Pathfinder or GetStraightLinePath and stores it
 * in path with the iterator at 0. Conditions and expressions then read that stored route, so later
 * cost or size changes leave its points and sums as they were. Searches share one array of
 * per-tile states, told apart by a stamp instead of being cleared each time.
 */
#include "Boards/CRunWargameMap.h"

#include "Boards/BoardBytes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CCreateObjectInfo.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "Log.h"

namespace {

// A cost given by an event: 256 and above store 255, lower values their low 8 bits.
uint8_t costByte(int32_t cost) { return cost >= 256 ? 255 : static_cast<uint8_t>(static_cast<uint32_t>(cost) & 0xFF); }

// The open list's order: the entry with the lower f first, the later opened first among equal f.
struct OpensLater {
    template <typename E>
    bool operator()(const E& a, const E& b) const {
        // The standard heap functions keep the greatest entry on top, so true here means that a
        // leaves after b. With f equal at 7, order 9 leaves before order 4.
        return a.f > b.f || (a.f == b.f && a.order < b.order);
    }
};

// x mod 2 for a tile on the map (never negative there).
int32_t parity(int32_t x) { return x % 2 != 0 ? 1 : 0; }

}  // namespace

// The block holds width and height as 32-bit numbers, then one byte for oddColumnsHigh. Tiles
// start at cost 1; a size that resize refuses becomes an empty 0 x 0 map, on which no path can be
// found.
bool CRunWargameMap::createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t) {
    if (ho != nullptr) {
        ho->placeAtCreation(cob);
        ho->hoImgWidth = 32;
        ho->hoImgHeight = 32;
    }
    // A shorter block reads zeros for what it lacks.
    uint8_t b[9] = {};
    for (int i = 0; file != nullptr && i < 9 && file->has(1); i++) b[i] = file->readAByte();
    oddColumnsHigh = b[8] != 0;
    if (!resize(boardbytes::readI32(b), boardbytes::readI32(b + 4), 1)) resize(0, 0, 1);
    return true;
}

void CRunWargameMap::destroyRunObject(bool) {
    map.clear();
    path.reset();
    states.clear();
    open.clear();
}

// The sides are 64-bit so that the product of two int32 sizes cannot overflow before the
// comparison with MAX_TILES. The check precedes the first write, which leaves the old map whole on
// refusal.
bool CRunWargameMap::resize(int64_t width, int64_t height, uint8_t cost) {
    width = std::max<int64_t>(width, 0);
    height = std::max<int64_t>(height, 0);
    if (width * height > MAX_TILES) {
        platform::logLine("WargameMap: a map of " + std::to_string(width) + " x " + std::to_string(height) +
                          " tiles is larger than a map holds; the size is refused");
        return false;
    }
    mapWidth = static_cast<int32_t>(width);
    mapHeight = static_cast<int32_t>(height);
    map.assign(static_cast<size_t>(width * height), cost);
    states.clear();
    return true;
}

void CRunWargameMap::fillMap(uint8_t cost) { std::fill(map.begin(), map.end(), cost); }

// Each call resizes with the other side as it stands, so the size between two calls must fit too:
// on a 1000 x 1000 map a width of 2000 is refused, even if the height is to shrink next.
void CRunWargameMap::aSetWidth(int32_t width) { resize(width, mapHeight, 0); }
void CRunWargameMap::aSetHeight(int32_t height) { resize(mapWidth, height, 0); }

// Subtracting in 64 bits keeps the lowest int32 coordinate from overflowing; it just falls off the
// map. A cost of 300 stores 255, and -1 also stores 255 through its low 8 bits.
void CRunWargameMap::aSetCost(int32_t x, int32_t y, int32_t cost) {
    SetTileInArray(static_cast<int64_t>(x) - 1, static_cast<int64_t>(y) - 1, costByte(cost));
}

// The ends are recorded even when no path results, and the old path is dropped first, so a failed
// request leaves no earlier route behind. WithinBounds runs before 1 is subtracted, so that cannot
// overflow.
void CRunWargameMap::aCalculatePath(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    startX = x1, startY = y1, destX = x2, destY = y2;
    path.reset();
    // An end outside the map (its coordinate from 0 outside int32 too) gives no path.
    if (WithinBounds(x1, y1) && WithinBounds(x2, y2)) path = Pathfinder(x1 - 1, y1 - 1, x2 - 1, y2 - 1);
    iterator = 0;
}

void CRunWargameMap::aCalculateLOS(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    startX = x1, startY = y1, destX = x2, destY = y2;
    path.reset();
    if (WithinBounds(x1, y1) && WithinBounds(x2, y2)) path = GetStraightLinePath(x1 - 1, y1 - 1, x2 - 1, y2 - 1);
    iterator = 0;
}

void CRunWargameMap::aNextPoint() {
    if (path && static_cast<size_t>(iterator) + 1 < path->size()) iterator++;
}

void CRunWargameMap::aPrevPoint() {
    if (iterator > 0) iterator--;
}

// Estimates the steps between two tiles. Crossing dx columns is taken to cover (dx + e) / 2 rows,
// and only the rows beyond that are added. With dx 3 and 4 rows apart, a high start column gives 3
// + (4 - 1) = 6, a low one 3 + (4 - 2) = 5.
int32_t CRunWargameMap::heuristic(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool oddColumnsHigh) {
    const int64_t dx = std::llabs(static_cast<int64_t>(x1) - x2);
    const int64_t e = IsHighColumn(x1, oddColumnsHigh) ? 0 : 1;
    const int64_t h = dx + std::max<int64_t>(0, std::llabs(static_cast<int64_t>(y1) - y2) - (dx + e) / 2);
    return static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
}

bool CRunWargameMap::IsHighColumn(int32_t column, bool oddColumnsHigh) {
    const bool odd = column % 2 != 0;
    return odd == oddColumnsHigh;
}

// Beside a high column's tile lie its own row and the row above, beside a low one its own row and
// the row below; s is that row step. The order of the steps affects the route, because Pathfinder
// breaks ties in f by order of opening.
void CRunWargameMap::neighbours(int32_t x, int32_t y, bool oddColumnsHigh, int32_t out[6][2]) {
    const int32_t s = IsHighColumn(x, oddColumnsHigh) ? -1 : 1;
    const int32_t steps[6][2] = {{-1, 0}, {-1, s}, {0, -1}, {0, 1}, {1, 0}, {1, s}};
    for (int i = 0; i < 6; i++) {
        out[i][0] = x + steps[i][0];
        out[i][1] = y + steps[i][1];
    }
}

bool CRunWargameMap::WithinBounds(int32_t x, int32_t y) const {
    return x >= 1 && y >= 1 && x <= mapWidth && y <= mapHeight;
}

bool CRunWargameMap::PointWithinBounds(int32_t index) const {
    return path && index >= 0 && static_cast<size_t>(index) < path->size();
}

const WargameMapPathPoint* CRunWargameMap::point(int64_t index) const {
    if (!path || index < 0 || static_cast<uint64_t>(index) >= path->size()) return nullptr;
    return &(*path)[static_cast<size_t>(index)];
}

std::optional<uint8_t> CRunWargameMap::GetTileFromArray(int64_t x, int64_t y) const {
    if (!onMap(x, y)) return std::nullopt;
    return map[static_cast<size_t>(x + y * mapWidth)];
}

void CRunWargameMap::SetTileInArray(int64_t x, int64_t y, uint8_t cost) {
    if (onMap(x, y)) map[static_cast<size_t>(x + y * mapWidth)] = cost;
}

// A sideways step moves half a tile up or down, so the row alone does not tell which: the arriving
// column decides. In a high column the same row means up, in a low one a changed row does. With
// oddColumnsHigh false, (1, 1) to (2, 1) arrives high in the same row and gives 9.
int32_t CRunWargameMap::GetKeypadStyleDirection(int32_t i) const {
    if (i <= 0) return 0;
    const WargameMapPathPoint* a = point(static_cast<int64_t>(i) - 1);
    const WargameMapPathPoint* b = point(i);
    if (a == nullptr || b == nullptr) return 0;
    const bool high = IsHighColumn(b->x, oddColumnsHigh);
    const bool sameRow = a->y == b->y;
    const int64_t step = static_cast<int64_t>(b->x) - a->x;
    if (step == 0) return b->y < a->y ? 8 : 2;
    if (step == -1) return sameRow == high ? 7 : 1;
    if (step == 1) return sameRow == high ? 9 : 3;
    return 0;
}

// An A* search that opens each tile at most once, which bounds the loop and keeps g inside int32:
// at most 1,048,576 tiles of cost 98. The start's own cost is neither added nor tested, so equal
// ends give one point with cost 0. An impassable goal is not opened and gives no path, unless it
// is also the start.
std::optional<std::vector<WargameMapPathPoint>> CRunWargameMap::Pathfinder(int32_t sx, int32_t sy, int32_t dx,
                                                                          int32_t dy) {
    if (!onMap(sx, sy) || !onMap(dx, dy)) return std::nullopt;
    const size_t tiles = map.size();
    if (states.size() != tiles) {
        states.assign(tiles, TileState{});
        searchStamp = 0;
    }
    // A new stamp makes every tile's state none again; when the stamps wrap, the states are
    // cleared once.
    if (++searchStamp == 0) {
        std::fill(states.begin(), states.end(), TileState{});
        searchStamp = 1;
    }
    const uint32_t stamp = searchStamp;
    const int32_t start = sx + sy * mapWidth, goal = dx + dy * mapWidth;
    open.clear();
    uint32_t opened = 0;
    states[static_cast<size_t>(start)] = {stamp, false, 0, -1};
    open.push_back({heuristic(sx, sy, dx, dy, oddColumnsHigh), opened++, start});
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), OpensLater{});
        const int32_t t = open.back().tile;
        open.pop_back();
        // The goal ends the search when it leaves the heap, not when it is opened. Parents are
        // followed back to the start, whose parent is -1, and the points reversed into travel
        // order.
        if (t == goal) {
            std::vector<WargameMapPathPoint> points;
            for (int32_t at = t; at >= 0; at = states[static_cast<size_t>(at)].parent)
                points.push_back({at % mapWidth, at / mapWidth, states[static_cast<size_t>(at)].g});
            std::reverse(points.begin(), points.end());
            return points;
        }
        TileState& ts = states[static_cast<size_t>(t)];
        ts.closed = true;
        const int32_t tx = t % mapWidth, ty = t / mapWidth;
        int32_t around[6][2];
        neighbours(tx, ty, oddColumnsHigh, around);
        for (const auto& n : around) {
            if (!onMap(n[0], n[1])) continue;
            const int32_t at = n[0] + n[1] * mapWidth;
            TileState& ns = states[static_cast<size_t>(at)];
            // Closed or open already: an open tile is never given a cheaper parent.
            if (ns.stamp == stamp) continue;
            const int32_t k = map[static_cast<size_t>(at)];
            if (k >= IMPASSABLE) continue;
            const int32_t g = ts.g + k;
            ns = {stamp, false, g, t};
            open.push_back({g + heuristic(n[0], n[1], dx, dy, oddColumnsHigh), opened++, at});
            std::push_heap(open.begin(), open.end(), OpensLater{});
        }
    }
    return std::nullopt;
}

// Accepts only lines that keep to one hex direction: along a column, or a diagonal that changes
// row every second column. Other pairs of ends give no path. Unlike in Pathfinder, the start
// tile's cost counts and an impassable start blocks the line.
std::optional<std::vector<WargameMapPathPoint>> CRunWargameMap::GetStraightLinePath(int32_t x1, int32_t y1,
                                                                                   int32_t x2,
                                                                                   int32_t y2) const {
    if (!onMap(x1, y1) || !onMap(x2, y2)) return std::nullopt;
    const int32_t e = y1 < y2 ? 1 : -1;
    std::vector<WargameMapPathPoint> points;
    int32_t sum = 0;
    // The tile's cost joins the sum; false where the line is blocked.
    auto visit = [&](int32_t x, int32_t y) {
        std::optional<uint8_t> k = GetTileFromArray(x, y);
        if (!k || *k >= IMPASSABLE) return false;
        sum += *k;
        points.push_back({x, y, sum});
        return true;
    };
    if (x1 == x2) {
        for (int32_t y = y1;; y += e) {
            if (!visit(x1, y)) return std::nullopt;
            if (y == y2) return points;
        }
    }
    // f is the parity of the columns at which the row changes when the line runs to the right; p
    // below turns it round for lines to the left. Within one row, only neighbouring columns pass
    // the test that follows.
    int32_t f;
    if ((x1 < x2 && y2 < y1) || (x1 > x2 && y1 < y2))
        f = oddColumnsHigh ? 0 : 1;
    else if (y1 == y2)
        f = 1 - parity(std::max(x1, x2));
    else
        f = oddColumnsHigh ? 1 : 0;
    const int32_t g = (parity(x1) != f ? 1 : 0) + (x2 - x1) - (parity(x2) != f ? 1 : 0);
    // Half of g is the number of row changes the diagonal makes, which must equal the row
    // distance. With even columns high, (0, 0) to (3, 1) has f 0 and g = 0 + 3 - 1 = 2, so one row
    // fits and the line visits (0, 0), (1, 0), (2, 1), (3, 1). An end at (3, 2) is refused.
    if (std::abs(y2 - y1) != std::abs(g) / 2) return std::nullopt;
    const int32_t p = x1 <= x2 ? f : 1 - f;
    const int32_t step = x1 < x2 ? 1 : -1;
    for (int32_t x = x1, y = y1;;) {
        if (!visit(x, y)) return std::nullopt;
        if (x == x2) break;
        x += step;
        if (parity(x) == p) y += e;
    }
    return points;
}

// ---------------------------------------------------------------------------------------------
// Events

bool CRunWargameMap::condition(int32_t num, CCndExtension* cnd) {
    if (cnd == nullptr || rh == nullptr) return false;
    auto compare = [&](int32_t param, int32_t value) { return cnd->compareValues(rh, param, CValue(value)); };
    auto costToPoint = [&](int64_t i) {
        const WargameMapPathPoint* p = point(i);
        return p != nullptr ? p->cumulativeCost : 0;
    };
    switch (num) {
        case 0: {
            const int32_t x = cnd->getParamExpression(rh, 0), y = cnd->getParamExpression(rh, 1);
            std::optional<uint8_t> k = GetTileFromArray(static_cast<int64_t>(x) - 1, static_cast<int64_t>(y) - 1);
            // A tile off the map compares as 99, impassable, while expression 2 answers 0 for the
            // same tile.
            return compare(2, k ? *k : IMPASSABLE);
        }
        case 1: {
            const int32_t x = cnd->getParamExpression(rh, 0), y = cnd->getParamExpression(rh, 1);
            std::optional<uint8_t> k = GetTileFromArray(static_cast<int64_t>(x) - 1, static_cast<int64_t>(y) - 1);
            return !k || *k > 98;
        }
        case 2: return path.has_value();
        case 3: return compare(0, path && !path->empty() ? path->back().cumulativeCost : 0);
        case 4: return compare(0, path && !path->empty() ? static_cast<int32_t>(path->size() - 1) : 0);
        case 5: {
            const int32_t i = cnd->getParamExpression(rh, 0);
            return compare(1, costToPoint(i));
        }
        case 6: {
            const int32_t i = cnd->getParamExpression(rh, 0);
            return compare(1, GetKeypadStyleDirection(i));
        }
        case 7: return compare(0, costToPoint(iterator));
        case 8: return compare(0, GetKeypadStyleDirection(iterator));
        // True without a path and on the last point, so a loop that steps with aNextPoint can end
        // on it. The size is made signed before 1 is taken off.
        case 9: return !path || static_cast<int64_t>(iterator) >= static_cast<int64_t>(path->size()) - 1;
        default: return false;
    }
}

void CRunWargameMap::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    auto in = [&](int32_t n) { return act->getParamExpression(rh, n); };
    switch (num) {
        case 0: aSetWidth(in(0)); break;
        case 1: aSetHeight(in(0)); break;
        case 2: {
            // Read into locals because C++ leaves the evaluation order of function arguments open,
            // while these run from left to right.
            const int32_t x = in(0), y = in(1), cost = in(2);
            aSetCost(x, y, cost);
            break;
        }
        case 3:
        case 7: {
            const int32_t x1 = in(0), y1 = in(1), x2 = in(2), y2 = in(3);
            if (num == 3)
                aCalculatePath(x1, y1, x2, y2);
            else
                aCalculateLOS(x1, y1, x2, y2);
            break;
        }
        case 4: aNextPoint(); break;
        case 5: aPrevPoint(); break;
        case 6: aResetPoint(); break;
        default: break;
    }
}

CValue* CRunWargameMap::expression(int32_t num) {
    if (rh == nullptr || ho == nullptr) return nullptr;
    auto param = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getInt() : 0;
    };
    auto answer = [&](int32_t v) { return rh->getTempValue(v); };
    // A field of point i, 0 without it.
    auto ofPoint = [&](int64_t i, auto field) {
        const WargameMapPathPoint* p = point(i);
        return answer(p != nullptr ? field(*p) : 0);
    };
    auto cost = [](const WargameMapPathPoint& p) { return p.cumulativeCost; };
    auto px = [](const WargameMapPathPoint& p) { return p.x + 1; };
    auto py = [](const WargameMapPathPoint& p) { return p.y + 1; };
    // The map's cost of the point's tile now: 0 when a resize left it off the map.
    auto tileNow = [&](const WargameMapPathPoint& p) {
        std::optional<uint8_t> k = GetTileFromArray(p.x, p.y);
        return k ? static_cast<int32_t>(*k) : 0;
    };
    switch (num) {
        case 0: return answer(mapWidth);
        case 1: return answer(mapHeight);
        case 2: {
            const int32_t x = param(), y = param();
            std::optional<uint8_t> k = GetTileFromArray(static_cast<int64_t>(x) - 1, static_cast<int64_t>(y) - 1);
            return answer(k ? *k : 0);
        }
        case 3: return answer(path && !path->empty() ? path->back().cumulativeCost : 0);
        case 4: return answer(path && !path->empty() ? static_cast<int32_t>(path->size() - 1) : 0);
        case 5: return ofPoint(param(), cost);
        case 6: return answer(GetKeypadStyleDirection(param()));
        case 7: return ofPoint(param(), px);
        case 8: return ofPoint(param(), py);
        case 9: return answer(startX);
        case 10: return answer(startY);
        case 11: return answer(destX);
        case 12: return answer(destY);
        case 13: return answer(iterator);
        case 14: return ofPoint(iterator, cost);
        case 15: return answer(GetKeypadStyleDirection(iterator));
        case 16: return ofPoint(iterator, px);
        case 17: return ofPoint(iterator, py);
        case 18: return ofPoint(param(), tileNow);
        case 19: return ofPoint(iterator, tileNow);
        default: return nullptr;
    }
}

// Points are written from 1, as events see them, and the list is opened and closed even without a
// path.
void CRunWargameMap::dumpFields(DumpSink& sink) {
    sink.integer("width", mapWidth);
    sink.integer("height", mapHeight);
    sink.boolean("oddColumnsHigh", oddColumnsHigh);
    sink.integer("iterator", iterator);
    sink.openList("path");
    if (path) {
        for (const WargameMapPathPoint& p : *path) {
            sink.openObject("");
            sink.integer("x", p.x + 1);
            sink.integer("y", p.y + 1);
            sink.integer("cost", p.cumulativeCost);
            sink.close();
        }
    }
    sink.close();
}
