// The hex map object: the A* search against a plain Dijkstra and against the open list kept as a
// sorted list, lines of sight over every pair of a map, keypad directions, the map's sizes and
// costs, and the object's events in a running frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "Boards/CRunWargameMap.h"
#include "CFile.h"
#include "ExtBoardsHexBlocks.h"
#include "Extensions/Motion/MotionFixture.h"
#include "Support/LogCapture.h"

namespace hexmaptest {
namespace {

using Path = std::vector<WargameMapPathPoint>;

// A map from rows of costs.
std::unique_ptr<CRunWargameMap> hexMap(const std::vector<std::vector<int>>& rows, bool oddHigh) {
    auto made = std::make_unique<CRunWargameMap>();
    CRunWargameMap& m = *made;
    m.oddColumnsHigh = oddHigh;
    m.resize(rows.empty() ? 0 : static_cast<int64_t>(rows[0].size()), static_cast<int64_t>(rows.size()), 1);
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++)
            m.SetTileInArray(static_cast<int64_t>(x), static_cast<int64_t>(y), static_cast<uint8_t>(rows[y][x]));
    return made;
}

// The cheapest costs from s to every tile, entering costs counted, the start's not; -1 where
// unreachable.
std::vector<int> dijkstraFrom(const CRunWargameMap& m, int sx, int sy) {
    std::vector<int> best(m.map.size(), INT_MAX);
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    best[static_cast<size_t>(sx + sy * m.mapWidth)] = 0;
    queue.push({0, sx + sy * m.mapWidth});
    while (!queue.empty()) {
        auto [g, t] = queue.top();
        queue.pop();
        if (g != best[static_cast<size_t>(t)]) continue;
        int around[6][2];
        CRunWargameMap::neighbours(t % m.mapWidth, t / m.mapWidth, m.oddColumnsHigh, around);
        for (auto& n : around) {
            std::optional<uint8_t> k = m.GetTileFromArray(n[0], n[1]);
            if (!k || *k >= 99) continue;
            const int at = n[0] + n[1] * m.mapWidth;
            if (g + *k < best[static_cast<size_t>(at)]) {
                best[static_cast<size_t>(at)] = g + *k;
                queue.push({g + *k, at});
            }
        }
    }
    for (int& b : best)
        if (b == INT_MAX) b = -1;
    return best;
}
int dijkstra(const CRunWargameMap& m, int sx, int sy, int dx, int dy) {
    return dijkstraFrom(m, sx, sy)[static_cast<size_t>(dx + dy * m.mapWidth)];
}

// The search with its open list kept as a list, sorted again after each opening by placing the
// entries one by one after every placed entry of lower or equal F. `skippedCheaper` tells whether
// a tile already open or closed was reached more cheaply later (the search keeps its first parent),
// `overestimated` whether a tile was opened with an estimate above its true cost to the destination
// (`toGoal`, by tile).
struct ListSearch {
    std::optional<Path> path;
    bool skippedCheaper = false, overestimated = false;
};
ListSearch listSearch(const CRunWargameMap& m, int sx, int sy, int dx, int dy, const std::vector<int>& toGoal) {
    struct Tile {
        int state = 0;  // 0 none, 1 open, 2 closed
        int g = 0, f = 0, parent = -1;
    };
    ListSearch out;
    std::vector<Tile> tiles(m.map.size());
    const int w = m.mapWidth, start = sx + sy * w, goal = dx + dy * w;
    tiles[static_cast<size_t>(start)] = {1, 0, CRunWargameMap::heuristic(sx, sy, dx, dy, m.oddColumnsHigh), -1};
    std::vector<int> open = {start};
    while (!open.empty()) {
        const int t = open.front();
        if (t == goal) {
            Path p;
            for (int at = t; at >= 0; at = tiles[static_cast<size_t>(at)].parent)
                p.push_back({at % w, at / w, tiles[static_cast<size_t>(at)].g});
            std::reverse(p.begin(), p.end());
            out.path = p;
            return out;
        }
        open.erase(open.begin());
        tiles[static_cast<size_t>(t)].state = 2;
        int around[6][2];
        CRunWargameMap::neighbours(t % w, t / w, m.oddColumnsHigh, around);
        for (auto& n : around) {
            std::optional<uint8_t> k = m.GetTileFromArray(n[0], n[1]);
            if (!k) continue;
            Tile& nt = tiles[static_cast<size_t>(n[0] + n[1] * w)];
            if (nt.state != 0 && tiles[static_cast<size_t>(t)].g + *k < nt.g && *k < 99) out.skippedCheaper = true;
            if (nt.state != 0 || *k > 98) continue;
            const int h = CRunWargameMap::heuristic(n[0], n[1], dx, dy, m.oddColumnsHigh);
            if (h > toGoal[static_cast<size_t>(n[0] + n[1] * w)]) out.overestimated = true;
            nt = {1, tiles[static_cast<size_t>(t)].g + *k, 0, t};
            nt.f = nt.g + h;
            open.insert(open.begin(), n[0] + n[1] * w);
            std::vector<int> sorted;
            for (int e : open) {
                auto at = std::find_if(sorted.begin(), sorted.end(), [&](int s) {
                    return tiles[static_cast<size_t>(s)].f > tiles[static_cast<size_t>(e)].f;
                });
                sorted.insert(at, e);
            }
            open = sorted;
        }
    }
    return out;
}

std::vector<std::pair<int, int>> tilesOf(const Path& p) {
    std::vector<std::pair<int, int>> out;
    for (const auto& q : p) out.push_back({q.x, q.y});
    return out;
}

struct MapCase {
    const char* what;
    std::vector<std::vector<int>> rows;
};

const std::vector<MapCase>& mapCases() {
    static const std::vector<MapCase> cases = {
        {"open field", {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}}},
        {"wall with a gap", {{1, 1, 99, 1, 1}, {1, 1, 99, 1, 1}, {1, 1, 99, 1, 1}, {1, 1, 1, 1, 1}}},
        {"closed wall", {{1, 1, 99, 1}, {1, 1, 99, 1}, {1, 1, 99, 1}, {1, 1, 99, 1}}},
        {"tiles of cost 0", {{1, 0, 0, 0, 1}, {1, 5, 5, 0, 1}, {1, 9, 1, 0, 1}, {1, 1, 1, 1, 1}}},
        {"mixed costs", {{3, 1, 7, 2, 1, 4}, {1, 9, 1, 1, 8, 1}, {2, 98, 6, 1, 1, 2}, {1, 1, 99, 3, 1, 1}}},
        {"impassable corners", {{99, 1, 1, 1, 99}, {1, 2, 3, 2, 1}, {1, 1, 1, 1, 1}, {99, 1, 1, 1, 99}}},
        {"the 3 x 3 map", {{99, 99, 1}, {1, 9, 5}, {99, 5, 1}}},
    };
    return cases;
}

// The costs between every pair of tiles: [from][to].
std::vector<std::vector<int>> allCosts(const CRunWargameMap& m) {
    std::vector<std::vector<int>> out;
    for (int t = 0; t < static_cast<int>(m.map.size()); t++) out.push_back(dijkstraFrom(m, t % m.mapWidth, t / m.mapWidth));
    return out;
}

// Where the search kept no dearer parent and no estimate it used was too high, it finds the
// cheapest cost; elsewhere it may cost more, never less.
TEST(HexMapSearch, FollowsTheSortedOpenListAndMatchesDijkstraWhereNothingMisleadsIt) {
    int compared = 0, dearerByParent = 0, dearerByEstimate = 0;
    for (const MapCase& c : mapCases()) {
        for (bool oddHigh : {false, true}) {
            auto mMade = hexMap(c.rows, oddHigh);
            CRunWargameMap& m = *mMade;
            const std::vector<std::vector<int>> costs = allCosts(m);
            // The cost from every tile to each destination.
            std::vector<std::vector<int>> toGoal(costs.size(), std::vector<int>(costs.size()));
            for (size_t d = 0; d < costs.size(); d++)
                for (size_t t = 0; t < costs.size(); t++) toGoal[d][t] = costs[t][d];
            for (int s = 0; s < m.mapWidth * m.mapHeight; s++) {
                for (int d = 0; d < m.mapWidth * m.mapHeight; d++) {
                    SCOPED_TRACE(std::string(c.what) + (oddHigh ? " odd high " : " even high ") + std::to_string(s) +
                                 " to " + std::to_string(d));
                    const int sx = s % m.mapWidth, sy = s / m.mapWidth, dx = d % m.mapWidth, dy = d / m.mapWidth;
                    std::optional<Path> p = m.Pathfinder(sx, sy, dx, dy);
                    ListSearch reference = listSearch(m, sx, sy, dx, dy, toGoal[static_cast<size_t>(d)]);
                    ASSERT_EQ(p.has_value(), reference.path.has_value());
                    const int best = costs[static_cast<size_t>(s)][static_cast<size_t>(d)];
                    if (!p) {
                        // Unreachable also for Dijkstra, but for a start equal to the destination.
                        EXPECT_EQ(best, -1);
                        continue;
                    }
                    EXPECT_EQ(tilesOf(*p), tilesOf(*reference.path));
                    EXPECT_EQ(p->front().cumulativeCost, 0);
                    EXPECT_EQ(tilesOf(*p).back(), std::make_pair(dx, dy));
                    if (!reference.skippedCheaper && !reference.overestimated) {
                        EXPECT_EQ(p->back().cumulativeCost, best);
                        compared++;
                    } else {
                        EXPECT_GE(p->back().cumulativeCost, best);
                        const bool dearer = p->back().cumulativeCost > best;
                        dearerByParent += dearer && reference.skippedCheaper && !reference.overestimated;
                        dearerByEstimate += dearer && reference.overestimated && !reference.skippedCheaper;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
    // The maps hold searches made dearer by each cause alone.
    EXPECT_GT(dearerByParent, 0);
    EXPECT_GT(dearerByEstimate, 0);
}

TEST(HexMapSearch, AnOpenTileKeepsItsFirstParentThoughACheaperOneComes) {
    auto mMade = hexMap({{99, 99, 1}, {1, 9, 5}, {99, 5, 1}}, true);
    CRunWargameMap& m = *mMade;
    m.aCalculatePath(1, 2, 3, 1);
    ASSERT_TRUE(m.path.has_value());
    EXPECT_EQ(m.path->back().cumulativeCost, 11);
    EXPECT_EQ(dijkstra(m, 0, 1, 2, 0), 10);
}

TEST(HexMapSearch, EdgeCases) {
    // Start equal to the destination: one point of cost 0; its own cost counts in a line of sight.
    auto mMade = hexMap({{7, 1, 1}, {1, 1, 1}, {1, 1, 1}}, false);
    CRunWargameMap& m = *mMade;
    m.aCalculatePath(1, 1, 1, 1);
    ASSERT_TRUE(m.path);
    EXPECT_EQ(m.path->size(), 1u);
    EXPECT_EQ(m.path->front().cumulativeCost, 0);
    m.aCalculateLOS(1, 1, 1, 1);
    ASSERT_TRUE(m.path);
    EXPECT_EQ(m.path->size(), 1u);
    EXPECT_EQ(m.path->front().cumulativeCost, 7);
    // A destination of cost 99 is never reached; an end off the map gives no path.
    m.aSetCost(3, 3, 99);
    m.aCalculatePath(1, 1, 3, 3);
    EXPECT_FALSE(m.path);
    m.aCalculatePath(1, 1, 4, 1);
    EXPECT_FALSE(m.path);
    m.aCalculatePath(INT_MIN, 1, 1, 1);
    EXPECT_FALSE(m.path);
    // An impassable start still leaves: its cost never counts.
    m.aCalculatePath(3, 3, 3, 1);
    ASSERT_TRUE(m.path);
    EXPECT_EQ(m.path->back().cumulativeCost, 2);

    // Around a wall of 99 on tiles of cost 1: the cost is the number of steps.
    auto wMade = hexMap({{1, 1, 99, 1, 1}, {1, 1, 99, 1, 1}, {1, 1, 99, 1, 1}, {1, 1, 1, 1, 1}}, false);
    CRunWargameMap& w = *wMade;
    w.aCalculatePath(1, 1, 5, 1);
    ASSERT_TRUE(w.path);
    EXPECT_EQ(w.path->back().cumulativeCost, static_cast<int>(w.path->size()) - 1);
    EXPECT_EQ(w.path->back().cumulativeCost, dijkstra(w, 0, 0, 4, 0));

    // Line of sight along a column: blocked by 99, or summing costs of 5.
    auto cMade = hexMap({{5, 1}, {5, 1}, {5, 1}}, false);
    CRunWargameMap& c = *cMade;
    c.aCalculateLOS(1, 1, 1, 3);
    ASSERT_TRUE(c.path);
    std::vector<int> sums;
    for (auto& p : *c.path) sums.push_back(p.cumulativeCost);
    EXPECT_EQ(sums, (std::vector<int>{5, 10, 15}));
    c.aSetCost(1, 2, 99);
    c.aCalculateLOS(1, 3, 1, 1);
    EXPECT_FALSE(c.path);
}

// Cube coordinates of a tile: the axial row drops by one after each low column.
struct Cube {
    int q, r;
};
Cube cubeOf(int x, int y, bool oddHigh) {
    int shift = 0;
    for (int c = 0; c < x; c++) shift -= CRunWargameMap::IsHighColumn(c, oddHigh) ? 0 : 1;
    return {x, y + shift};
}
bool straight(Cube a, Cube b) {
    const int dq = b.q - a.q, dr = b.r - a.r;
    return dq == 0 || dr == 0 || dq + dr == 0;
}
bool adjacent(int ax, int ay, int bx, int by, bool oddHigh) {
    int around[6][2];
    CRunWargameMap::neighbours(ax, ay, oddHigh, around);
    for (auto& n : around)
        if (n[0] == bx && n[1] == by) return true;
    return false;
}

TEST(HexMapLineOfSight, EveryPairOfATwelveByTwelveMap) {
    for (bool oddHigh : {false, true}) {
        std::vector<std::vector<int>> rows(12, std::vector<int>(12, 1));
        auto openMade = hexMap(rows, oddHigh);
        CRunWargameMap& open = *openMade;
        rows[5][6] = 99;
        auto walledMade = hexMap(rows, oddHigh);
        CRunWargameMap& walled = *walledMade;
        int accepted = 0, blocked = 0;
        for (int s = 0; s < 144; s++) {
            for (int d = 0; d < 144; d++) {
                const int x1 = s % 12, y1 = s / 12, x2 = d % 12, y2 = d / 12;
                SCOPED_TRACE(std::to_string(x1) + "," + std::to_string(y1) + " to " + std::to_string(x2) + "," +
                             std::to_string(y2) + (oddHigh ? " odd high" : " even high"));
                std::optional<Path> p = open.GetStraightLinePath(x1, y1, x2, y2);
                const bool isStraight = straight(cubeOf(x1, y1, oddHigh), cubeOf(x2, y2, oddHigh));
                ASSERT_EQ(p.has_value(), isStraight);
                if (!p) continue;
                accepted++;
                ASSERT_FALSE(p->empty());
                EXPECT_EQ(tilesOf(*p).front(), std::make_pair(x1, y1));
                EXPECT_EQ(tilesOf(*p).back(), std::make_pair(x2, y2));
                for (size_t i = 1; i < p->size(); i++) {
                    EXPECT_TRUE(adjacent((*p)[i - 1].x, (*p)[i - 1].y, (*p)[i].x, (*p)[i].y, oddHigh));
                    EXPECT_EQ((*p)[i].cumulativeCost, static_cast<int>(i) + 1);
                }
                std::optional<Path> q = walled.GetStraightLinePath(x1, y1, x2, y2);
                const bool crossesWall = std::any_of(p->begin(), p->end(), [](auto& t) { return t.x == 6 && t.y == 5; });
                EXPECT_EQ(q.has_value(), !crossesWall);
                blocked += crossesWall;
            }
        }
        EXPECT_GT(accepted, 144 * 3);
        EXPECT_GT(blocked, 10);
    }
}

TEST(HexMapDirections, KeypadDigitsOfEveryStepInBothParities) {
    for (bool oddHigh : {false, true}) {
        for (int x : {2, 3}) {
            int around[6][2];
            CRunWargameMap::neighbours(x, 2, oddHigh, around);
            for (auto& n : around) {
                CRunWargameMap m;
                m.oddColumnsHigh = oddHigh;
                m.path = Path{{x, 2, 0}, {n[0], n[1], 1}};
                // Drawn centres: a high column half a tile up.
                auto centreY = [&](int cx, int cy) { return cy - (CRunWargameMap::IsHighColumn(cx, oddHigh) ? 0.5 : 0.0); };
                const bool up = centreY(n[0], n[1]) < centreY(x, 2);
                const int expected = n[0] == x ? (up ? 8 : 2) : n[0] < x ? (up ? 7 : 1) : (up ? 9 : 3);
                EXPECT_EQ(m.GetKeypadStyleDirection(1), expected) << x << "," << n[0] << "," << n[1] << " " << oddHigh;
                EXPECT_EQ(m.GetKeypadStyleDirection(0), 0);
                EXPECT_EQ(m.GetKeypadStyleDirection(2), 0);
            }
        }
    }
    CRunWargameMap m;
    m.path = Path{{0, 0, 0}, {2, 0, 1}};
    EXPECT_EQ(m.GetKeypadStyleDirection(1), 0);  // not one step
}

TEST(HexMapTiles, NeighboursCostsAndResizes) {
    int around[6][2];
    CRunWargameMap::neighbours(2, 2, false, around);
    const std::vector<std::vector<int>> expected = {{1, 2}, {1, 1}, {2, 1}, {2, 3}, {3, 2}, {3, 1}};
    for (int i = 0; i < 6; i++) EXPECT_EQ((std::vector<int>{around[i][0], around[i][1]}), expected[static_cast<size_t>(i)]);

    auto mMade = hexMap({{1, 1, 1}, {1, 1, 1}}, false);
    CRunWargameMap& m = *mMade;
    const std::pair<int, int> costs[] = {{300, 255}, {256, 255}, {255, 255}, {-1, 255}, {-2, 254}, {98, 98}, {0, 0}};
    for (auto [given, stored] : costs) {
        m.aSetCost(2, 2, given);
        EXPECT_EQ(*m.GetTileFromArray(1, 1), stored) << given;
    }
    m.aCalculatePath(1, 1, 3, 2);
    ASSERT_TRUE(m.path);
    const Path kept = *m.path;
    m.aSetWidth(5);
    EXPECT_EQ(m.mapWidth, 5);
    EXPECT_EQ(m.map, std::vector<uint8_t>(10, 0));  // the new tiles cost 0, not 1
    ASSERT_TRUE(m.path);
    EXPECT_EQ(tilesOf(*m.path), tilesOf(kept));  // the path is kept
}

TEST(HexMapSizes, NegativeSizesGiveEmptyMapsAndHugeOnesAreRefused) {
    struct Case {
        int32_t width, height;
        int32_t blockWidth, blockHeight;  // what the block gives
        bool logged;
    };
    const Case cases[] = {
        {-5, 10, 0, 10, false},
        {10, INT32_MIN, 10, 0, false},
        {1024, 1024, 1024, 1024, false},
        {1024, 1025, 0, 0, true},
        {65536, 65536, 0, 0, true},  // 2^32 tiles: 0 in 32 bits
        {INT32_MAX, INT32_MAX, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        LogCapture log;
        gvdwriter::WargameMapBlock block{c.width, c.height, true};
        std::vector<uint8_t> bytes = block.bytes();
        auto file = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        CRunWargameMap m;
        m.createRunObject(file.get(), nullptr, 0);
        EXPECT_EQ(m.mapWidth, c.blockWidth);
        EXPECT_EQ(m.mapHeight, c.blockHeight);
        EXPECT_EQ(m.map.size(), static_cast<size_t>(c.blockWidth) * static_cast<size_t>(c.blockHeight));
        EXPECT_EQ(log.contains("WargameMap"), c.logged);
        EXPECT_TRUE(m.oddColumnsHigh);
        // Every tile outside an empty map.
        if (m.map.empty()) {
            m.aCalculatePath(1, 1, 1, 1);
            EXPECT_FALSE(m.path);
        }
    }
    // The actions leave the map as it was.
    auto mMade = hexMap({{3, 3}, {3, 3}}, false);
    CRunWargameMap& m = *mMade;
    LogCapture log;
    m.aSetWidth(2000000);
    m.aSetHeight(INT32_MAX);
    EXPECT_EQ(m.mapWidth, 2);
    EXPECT_EQ(m.mapHeight, 2);
    EXPECT_EQ(m.map, std::vector<uint8_t>(4, 3));
    EXPECT_EQ(log.lines.size(), 2u);
    m.aSetHeight(-3);
    EXPECT_EQ(m.mapHeight, 0);
    EXPECT_TRUE(m.map.empty());
    // A short block reads zeros: an empty map, even columns high.
    const uint8_t shortBlock[] = {4, 0, 0};
    auto file = CFile::initWithBytes(shortBlock, 3);
    CRunWargameMap s;
    s.createRunObject(file.get(), nullptr, 0);
    EXPECT_EQ(s.mapWidth, 4);
    EXPECT_EQ(s.mapHeight, 0);
    EXPECT_FALSE(s.oddColumnsHigh);
}

// The object in a running frame: events calculate, step and read the path into global values.
TEST(HexMapEvents, ConditionsActionsAndExpressionsOfARunningMap) {
    using namespace motiontest;
    constexpr int MAP = 1;
    gvdwriter::WargameMapBlock block{4, 3, false};
    EventProgramWriter p = programWriter();
    const int kind = 32;
    auto act = [&](int n, std::vector<EventParam> params = {}) { return action(kind, 80 + n, MAP, std::move(params)); };
    auto exp = [&](int n, const std::vector<Arg>& args = {}) { return extExpression(kind, MAP, n, args); };
    auto cnd = [&](int n, std::vector<EventParam> params = {}) { return condition(kind, -(81 + n), MAP, std::move(params)); };
    // Step 1: a wall in column 2 but its last row; the path from (1, 1) to (3, 1), one step on.
    p.event({atStep(1)}, {act(2, {intParam(2), intParam(1), intParam(99)}), act(2, {intParam(2), intParam(2), intParam(99)}),
                          act(2, {intParam(3), intParam(1), intParam(4)}), act(3, {intParam(1), intParam(1), intParam(3), intParam(1)}),
                          act(4), act(4), setGlobal(2, exp(3)), setGlobal(3, exp(4)), setGlobal(4, exp(13)),
                          setGlobal(5, exp(16)), setGlobal(6, exp(17)), setGlobal(7, exp(15)), setGlobal(8, exp(7, {I(3)})),
                          setGlobal(9, exp(18, {I(3)})), setGlobal(10, exp(2, {I(2), I(1)})), setGlobal(11, exp(2, {I(9), I(1)})),
                          setGlobal(12, exp(11))});
    // Conditions counted in global 13 and 14.
    p.event({atStep(1), cnd(2)}, {addGlobal(13, ExpressionWriter().integer(1))});
    p.event({atStep(1), cnd(1, {intParam(2), intParam(1)})}, {addGlobal(13, ExpressionWriter().integer(10))});
    p.event({atStep(1), cnd(1, {intParam(0), intParam(1)})}, {addGlobal(13, ExpressionWriter().integer(100))});
    p.event({atStep(1), cnd(0, {intParam(3), intParam(1), eventparam::expression(22, 0, ExpressionWriter().integer(4))})},
            {addGlobal(13, ExpressionWriter().integer(1000))});
    p.event({atStep(1), cnd(9)}, {addGlobal(14, ExpressionWriter().integer(1))});
    // Step 2: to the end; a line of sight that is not straight leaves no path.
    // Then a shrink: the current point lies off the map, its tile cost answers 0.
    p.event({atStep(2)}, {act(4), act(4), act(4), act(4), act(4), act(4), act(0, {intParam(1)}), setGlobal(17, exp(19)),
                          setGlobal(18, exp(18, {I(1)})), setGlobal(19, exp(14)), setGlobal(20, exp(18, {I(0)}))});
    p.event({atStep(2), cnd(9)}, {addGlobal(14, ExpressionWriter().integer(10))});
    p.event({atStep(3)}, {act(7, {intParam(1), intParam(1), intParam(4), intParam(1)}), setGlobal(15, exp(3)), setGlobal(16, exp(16))});
    p.event({atStep(3), cnd(2)}, {addGlobal(14, ExpressionWriter().integer(100))});
    MotionFrame f({{MAP, u"WargameMap", block.bytes()}}, {}, {{1, MAP, 40, 50, 0, 0, 0}}, p);
    ASSERT_NE(f.run, nullptr);
    auto* map = f.ext<CRunWargameMap>(MAP);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->map, std::vector<uint8_t>(12, 1));
    EXPECT_EQ(f.object(MAP)->hoImgWidth, 32);
    f.step(1);
    ASSERT_TRUE(map->path);
    const int32_t cost = map->path->back().cumulativeCost;
    EXPECT_EQ(cost, dijkstra(*map, 0, 0, 2, 0));
    EXPECT_EQ(f.global(2)->getInt(), cost);
    EXPECT_EQ(f.global(3)->getInt(), static_cast<int32_t>(map->path->size()) - 1);
    EXPECT_EQ(f.global(4)->getInt(), 2);
    EXPECT_EQ(f.global(5)->getInt(), (*map->path)[2].x + 1);
    EXPECT_EQ(f.global(6)->getInt(), (*map->path)[2].y + 1);
    EXPECT_EQ(f.global(7)->getInt(), map->GetKeypadStyleDirection(2));
    EXPECT_EQ(f.global(8)->getInt(), (*map->path)[3].x + 1);
    EXPECT_EQ(f.global(9)->getInt(), *map->GetTileFromArray((*map->path)[3].x, (*map->path)[3].y));
    EXPECT_EQ(f.global(10)->getInt(), 99);
    EXPECT_EQ(f.global(11)->getInt(), 0);  // off the map
    EXPECT_EQ(f.global(12)->getInt(), 3);
    EXPECT_EQ(f.global(13)->getInt(), 1111);
    EXPECT_EQ(f.global(14)->getInt(), 0);
    f.step(2);
    EXPECT_EQ(map->iterator, static_cast<int32_t>(map->path->size()) - 1);
    EXPECT_EQ(f.global(14)->getInt(), 10);
    EXPECT_EQ(map->mapWidth, 1);
    EXPECT_EQ(f.global(17)->getInt(), 0);
    EXPECT_EQ(f.global(18)->getInt(), 0);
    EXPECT_EQ(f.global(19)->getInt(), cost);
    EXPECT_EQ(f.global(20)->getInt(), 0);  // the new map's tiles cost 0
    f.step(3);
    EXPECT_FALSE(map->path);
    EXPECT_EQ(f.global(15)->getInt(), 0);
    EXPECT_EQ(f.global(16)->getInt(), 0);
    EXPECT_EQ(f.global(14)->getInt(), 10);
}

}  // namespace
}  // namespace hexmaptest
