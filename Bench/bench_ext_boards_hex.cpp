// The hex map and flocking kinds: a corner-to-corner path search on square maps of 64 to 512 tiles a
// side (costs 1 to 9, 30 % walls) beside a plain A* over a library priority queue with the same
// neighbours and estimate (the limit); and one steering pass of the boids at one boid per cell, for
// 100 to 10,000 boids and for view radii of 1, 4 and 16 cells, beside one pass over all pairs with
// the same arithmetic.
#include <benchmark/benchmark.h>

#include <climits>
#include <memory>
#include <queue>
#include <random>
#include <vector>

#include "Boards/CRunFlocking.h"
#include "Boards/CRunWargameMap.h"
#include "CObject.h"
#include "CRCom.h"

namespace {

std::unique_ptr<CRunWargameMap> randomMap(int side) {
    auto m = std::make_unique<CRunWargameMap>();
    m->resize(side, side, 1);
    std::mt19937 random(static_cast<uint32_t>(side));
    std::uniform_int_distribution<int> cost(1, 9), percent(0, 99);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) m->SetTileInArray(x, y, static_cast<uint8_t>(percent(random) < 30 ? 99 : cost(random)));
    // Open ground around both corners, so that the walls do not close them in.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            m->SetTileInArray(x, y, 1);
            m->SetTileInArray(side - 1 - x, side - 1 - y, 1);
        }
    return m;
}

// A* with re-opening through a library heap: the same neighbours and estimate, per-tile state
// cleared for each search.
int32_t plainAStar(const CRunWargameMap& m, std::vector<int32_t>& g, std::vector<uint8_t>& closed) {
    const int w = m.mapWidth, h = m.mapHeight, goal = w * h - 1;
    std::fill(g.begin(), g.end(), INT32_MAX);
    std::fill(closed.begin(), closed.end(), 0);
    using Item = std::pair<int32_t, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    g[0] = 0;
    open.push({CRunWargameMap::heuristic(0, 0, w - 1, h - 1, m.oddColumnsHigh), 0});
    while (!open.empty()) {
        const int32_t t = open.top().second;
        open.pop();
        if (closed[static_cast<size_t>(t)]) continue;
        if (t == goal) return g[static_cast<size_t>(t)];
        closed[static_cast<size_t>(t)] = 1;
        int around[6][2];
        CRunWargameMap::neighbours(t % w, t / w, m.oddColumnsHigh, around);
        for (auto& n : around) {
            if (!m.onMap(n[0], n[1])) continue;
            const int32_t at = n[0] + n[1] * w;
            const int32_t k = m.map[static_cast<size_t>(at)];
            if (k >= 99 || closed[static_cast<size_t>(at)]) continue;
            const int32_t ng = g[static_cast<size_t>(t)] + k;
            if (ng >= g[static_cast<size_t>(at)]) continue;
            g[static_cast<size_t>(at)] = ng;
            open.push({ng + CRunWargameMap::heuristic(n[0], n[1], w - 1, h - 1, m.oddColumnsHigh), at});
        }
    }
    return -1;
}

void BM_HexMapPathSearch(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    auto m = randomMap(side);
    if (!m->Pathfinder(0, 0, side - 1, side - 1)) {
        state.SkipWithError("no path across the map");
        return;
    }
    for (auto _ : state) {
        auto path = m->Pathfinder(0, 0, side - 1, side - 1);
        benchmark::DoNotOptimize(path);
    }
    state.counters["tiles"] = side * side;
}

void BM_PlainAStar(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    auto m = randomMap(side);
    std::vector<int32_t> g(m->map.size());
    std::vector<uint8_t> closed(m->map.size());
    for (auto _ : state) benchmark::DoNotOptimize(plainAStar(*m, g, closed));
    state.counters["tiles"] = side * side;
}

BENCHMARK(BM_HexMapPathSearch)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainAStar)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

// Boids on a square grid, one per 32-pixel cell, of view radius `cells` cells.
struct Flock {
    Flock(int count, int cells) {
        f.cellsize = 32;
        f.cells = CellMap(32);
        BoidType t;
        t.viewRadius = 32.0f * static_cast<float>(cells);
        t.viewRadiusSquared = t.viewRadius * t.viewRadius;
        t.avoidanceRadius = 16, t.avoidanceRadiusSquared = 256;
        t.separationWeight = t.alignmentWeight = t.cohesionWeight = 1;
        f.boidtypes.fill(t);
        int side = 1;
        while (side * side < count) side++;
        for (int i = 0; i < count; i++) {
            auto o = std::make_unique<CObject>();
            o->hoNumber = static_cast<int16_t>(i);
            o->hoCreationId = static_cast<int16_t>(i >> 15);
            o->roc = std::make_unique<CRCom>();
            o->hoX = (i % side) * 32 + 7;
            o->hoY = (i / side) * 32 + 11;
            f.addBoid(o.get(), 0);
            objects.push_back(std::move(o));
        }
    }
    std::vector<std::unique_ptr<CObject>> objects;
    CRunFlocking f;
};

void BM_FlockingSteeringPass(benchmark::State& state) {
    Flock k(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        for (const BoidRef& b : k.f.boids()) k.f.steer(*b);
        benchmark::ClobberMemory();
    }
    state.counters["boids"] = static_cast<double>(state.range(0));
}

// The neighbour arithmetic of the steering over every pair.
void BM_AllPairsSteering(benchmark::State& state) {
    Flock k(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const BoidType& t = k.f.boidtypes[0];
    std::vector<Boid*> all;
    for (const BoidRef& b : k.f.boids()) all.push_back(b.get());
    for (auto _ : state) {
        for (Boid* b : all) {
            b->cohX = b->cohY = b->aliX = b->aliY = b->sepX = b->sepY = 0;
            b->aliCohNeighbourCount = b->sepNeighbourCount = 0;
            for (Boid* u : all) {
                if (u->fixedValue == b->fixedValue) continue;
                const float dx = u->x - b->x, dy = u->y - b->y, d2 = dx * dx + dy * dy;
                if (!(d2 < t.viewRadiusSquared)) continue;
                b->aliCohNeighbourCount++;
                const float w = 1.0f - d2 / t.viewRadiusSquared;
                b->cohX += w * dx, b->cohY += w * dy, b->aliX += w * u->dirX, b->aliY += w * u->dirY;
                if (d2 < t.avoidanceRadiusSquared) {
                    b->sepNeighbourCount++;
                    const float s = 1.0f - d2 / t.avoidanceRadiusSquared;
                    b->sepX -= s * dx, b->sepY -= s * dy;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["boids"] = static_cast<double>(state.range(0));
}

// Whole ticks (steering, movement, refiling) of moving boids at one per 60 x 60 pixels, scattered
// inside their squares: the cost per tick should grow with the boids alone.
void BM_FlockingTickAtDensity(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CRunFlocking f;
    f.cellsize = 32;
    f.cells = CellMap(32);
    BoidType t;
    t.maxSpeed = 4, t.minSpeed = 1, t.acceleration = 0.5f, t.deceleration = 0.5f, t.turnSpeed = 10;
    t.viewRadius = 60, t.viewRadiusSquared = 3600;
    t.avoidanceRadius = 20, t.avoidanceRadiusSquared = 400;
    t.separationWeight = t.alignmentWeight = t.cohesionWeight = 1;
    t.angleDirSetting = 2;
    f.boidtypes.fill(t);
    int side = 1;
    while (side * side < count) side++;
    std::vector<std::unique_ptr<CObject>> objects;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>(seed >> 8);
    };
    for (int i = 0; i < count; i++) {
        auto o = std::make_unique<CObject>();
        o->hoNumber = static_cast<int16_t>(i);
        o->hoCreationId = static_cast<int16_t>(i >> 15);
        o->roc = std::make_unique<CRCom>();
        o->roc->rcAngle = next() % 360;
        o->hoX = (i % side) * 60 + next() % 60;
        o->hoY = (i / side) * 60 + next() % 60;
        f.addBoid(o.get(), 0);
        objects.push_back(std::move(o));
    }
    for (auto _ : state) {
        f.steerAll();
        for (const BoidRef& b : f.boids()) f.move(*b);
        f.refile();
        benchmark::ClobberMemory();
    }
    state.counters["boids"] = count;
}
BENCHMARK(BM_FlockingTickAtDensity)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FlockingSteeringPass)->Args({100, 1})->Args({1000, 1})->Args({10000, 1})->Args({1000, 4})->Args({1000, 16})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllPairsSteering)->Args({100, 1})->Args({1000, 1})->Args({10000, 1})->Args({1000, 4})->Args({1000, 16})->Unit(benchmark::kMicrosecond);

}  // namespace
