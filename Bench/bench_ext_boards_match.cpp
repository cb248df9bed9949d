// The path mover's route search on grids of 5 x 5 to 30 x 30 nodes with two-way roads (each node's
// roads made right-first or left-first) from one corner to the other, and on random networks of 100
// and 1,000 nodes with four roads each, beside Dijkstra's search with a binary heap over the same
// truncated costs (the limit); and a match board's row search and fall on a 64 x 64 board.
#include <benchmark/benchmark.h>

#include <functional>
#include <limits>
#include <queue>
#include <random>

#include "Boards/CRunAdvGameBoardModel.h"
#include "Boards/CRunAdvPathMovNetwork.h"

namespace {

// A grid of n x n nodes 50 pixels apart; each node's roads to its neighbours, in the order right,
// down, up, left (right-first) or left, up, down, right (left-first).
AdvPathMovNetwork grid(int n, bool rightFirst) {
    AdvPathMovNetwork net;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) net.addNode(x * 50, y * 50);
    const int right[4][2] = {{1, 0}, {0, 1}, {0, -1}, {-1, 0}};
    const int left[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
            for (const auto& d : rightFirst ? right : left) {
                const int nx = x + d[0], ny = y + d[1];
                if (nx >= 0 && nx < n && ny >= 0 && ny < n) net.connect(y * n + x, ny * n + nx, 1.0);
            }
    return net;
}

// n nodes at random points, four roads each to random other nodes at random factors.
AdvPathMovNetwork randomNetwork(int n) {
    std::mt19937 random(45);
    AdvPathMovNetwork net;
    for (int i = 0; i < n; i++) net.addNode(static_cast<int32_t>(random() % 2000), static_cast<int32_t>(random() % 2000));
    const double factors[] = {0.5, 1, 1, 2, 4};
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 4; k++) net.connect(i, static_cast<int32_t>(random() % static_cast<unsigned>(n)), factors[random() % 5]);
    return net;
}

// Dijkstra over the same truncated costs; the cost of the cheapest route, -1 without one.
int64_t dijkstra(const AdvPathMovNetwork& net, int32_t start, int32_t target) {
    std::vector<int64_t> best(net.nodes.size(), std::numeric_limits<int64_t>::max());
    using Entry = std::pair<int64_t, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    best[static_cast<size_t>(start)] = 0;
    heap.push({0, start});
    while (!heap.empty()) {
        auto [k, v] = heap.top();
        heap.pop();
        if (k > best[static_cast<size_t>(v)]) continue;
        if (v == target) return k;
        for (const AdvPathMovConnect& c : net.nodes[static_cast<size_t>(v)].Connections) {
            const int64_t next = k + AdvPathMovNetwork::legCost(c.Distance);
            if (next < best[static_cast<size_t>(c.PointID)]) {
                best[static_cast<size_t>(c.PointID)] = next;
                heap.push({next, c.PointID});
            }
        }
    }
    return -1;
}

void routeOn(benchmark::State& state, const AdvPathMovNetwork& net, int32_t start, int32_t target, bool limit) {
    size_t length = 0;
    for (auto _ : state) {
        if (limit) {
            benchmark::DoNotOptimize(dijkstra(net, start, target));
        } else {
            std::vector<int32_t> route = net.findRoute(start, target);
            length = route.size();
            benchmark::DoNotOptimize(route.data());
        }
    }
    if (!limit) state.counters["route"] = static_cast<double>(length);
}

void gridRoute(benchmark::State& state, bool rightFirst, bool limit) {
    const int n = static_cast<int>(state.range(0));
    const AdvPathMovNetwork net = grid(n, rightFirst);
    routeOn(state, net, 0, n * n - 1, limit);
}

void randomRoute(benchmark::State& state, bool limit) {
    const int n = static_cast<int>(state.range(0));
    const AdvPathMovNetwork net = randomNetwork(n);
    routeOn(state, net, 0, n - 1, limit);
}

void BM_PathRouteGridRightFirst(benchmark::State& s) { gridRoute(s, true, false); }
void BM_PathRouteGridLeftFirst(benchmark::State& s) { gridRoute(s, false, false); }
void BM_PathRouteGridDijkstra(benchmark::State& s) { gridRoute(s, true, true); }
void BM_PathRouteRandom(benchmark::State& s) { randomRoute(s, false); }
void BM_PathRouteRandomDijkstra(benchmark::State& s) { randomRoute(s, true); }

BENCHMARK(BM_PathRouteGridRightFirst)->DenseRange(5, 30, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathRouteGridLeftFirst)->DenseRange(5, 30, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathRouteGridDijkstra)->DenseRange(5, 30, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathRouteRandom)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathRouteRandomDijkstra)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A 64 x 64 board of four colours: a row search, and a fall with a fifth of the cells empty.
AdvGameBoardModel colours() {
    AdvGameBoardModel b;
    b.resize(64, 64);
    b.MinConnected = 3;
    std::mt19937 random(7);
    for (int32_t p = 0; p < 64 * 64; p++) b.setBrickAtPos(p, static_cast<int32_t>(random() % 5));
    return b;
}

void BM_GameBoardSearchRows(benchmark::State& state) {
    AdvGameBoardModel b = colours();
    int64_t found = 0;
    b.raise = [&](int32_t e) { found += e == 0 ? 1 : 0; };
    for (auto _ : state) b.searchHorizontal(1);
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_GameBoardSearchRows)->Unit(benchmark::kMicrosecond);

void BM_GameBoardFall(benchmark::State& state) {
    const AdvGameBoardModel start = colours();
    AdvGameBoardModel b = start;
    for (auto _ : state) {
        state.PauseTiming();
        b.Board = start.Board;
        state.ResumeTiming();
        b.fall();
    }
}
BENCHMARK(BM_GameBoardFall)->Unit(benchmark::kMicrosecond);

}  // namespace
