// The extension movements: 10,000 objects on each moving for 600 ticks, per object and tick, beside
// the static movement of the same objects (the figure to divide by). The objects collide only with an
// empty type, so that the collision pass the extension movements run every tick costs what it costs
// in a game, not a scan of the whole crowd.
#include <benchmark/benchmark.h>

#include "CMove.h"
#include "CObject.h"
#include "CRunFrame.h"

#include "Tests/Movements/ExtensionMovementFixture.h"

namespace {

using namespace movetest;

constexpr int kTicks = 600;
constexpr int kObjects = 10000;

std::unique_ptr<CMoveDef> definitionOf(int which, int i) {
    switch (which) {
        case 1: return extensionDefinition(u"quandrel-circular", dataBlock({i % 3800 + 100, 2000, 80, i % 360, 0, 1000, 1, 2, 200, 10}));
        case 2: return extensionDefinition(u"quandrel-regpolygon", dataBlock({i % 3800 + 100, 2000, 5, 80, 1, 0, 300}));
        case 3: return extensionDefinition(u"quandrel-simple_ellipse", dataBlock({i % 3800 + 100, 2000, 80, 40, 0, 1, 200, 20}));
        case 4: return extensionDefinition(u"quandrel-sinewave", dataBlock({1, 100, 3900, 2000, 30, 500, 0, 2}));
        // One show of every object, all sliding in from the left at 2 pixels a tick.
        case 8: return extensionDefinition(u"quandrel-presentation", dataBlock({3, 1, 0, 0, 0, 0, 6}));
        default: return plainDefinition(0);
    }
}

void moveExtension(benchmark::State& state, int which) {
    MovementFrame f(4000, 4000);
    f.frame->maxObjects = kObjects + 10;
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(definitionOf(which, 0));
    int16_t type = f.objectType(std::move(defs), MOVES | SPRITES);
    int16_t nobody = f.objectType({});
    f.start();
    f.limits(type, 0, {nobody});
    std::vector<CObject*> objects;
    for (int i = 0; i < kObjects; i++) {
        CObject* ho = f.create(type, 100 + (i * 37) % 3800, 100 + (i * 91) % 3800);
        if (ho == nullptr) break;
        MovementFrame::box(ho, 16, 16, 8, 8);
        objects.push_back(ho);
    }
    if (objects.size() != static_cast<size_t>(kObjects)) {
        state.SkipWithError("the table holds fewer objects");
        return;
    }
    for (auto _ : state) {
        for (CObject* ho : objects) ho->rom->move();
        f.run->rhLoopCount++;
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_ExtStatic(benchmark::State& s) { moveExtension(s, 0); }
void BM_ExtCircular(benchmark::State& s) { moveExtension(s, 1); }
void BM_ExtRegPolygon(benchmark::State& s) { moveExtension(s, 2); }
void BM_ExtEllipse(benchmark::State& s) { moveExtension(s, 3); }
void BM_ExtSineWave(benchmark::State& s) { moveExtension(s, 4); }
void BM_ExtPresentation(benchmark::State& s) { moveExtension(s, 8); }

}  // namespace

BENCHMARK(BM_ExtStatic)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtCircular)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtRegPolygon)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtEllipse)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtSineWave)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtPresentation)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
