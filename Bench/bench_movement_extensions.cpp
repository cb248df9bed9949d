// The extension movements: 10,000 objects on each moving for 600 ticks, per object and tick, beside
// the static movement of the same objects (the figure to divide by); and an invaders formation's step
// tick, per member. The objects collide only with an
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
        // Twenty-second slides, the whole run long.
        case 9: return extensionDefinition(u"inandout", dataBlock({0, i % 360, 20000, 2, 0, 0}));
        // Thrust, a turn, gravity and deceleration every tick (the joystick held up and left).
        case 11: return extensionDefinition(u"spaceship", dataBlock({20, 30, 50, -1, 5, 10, 1 << 24, 0, 0, 0}));
        case 6: return extensionDefinition(u"quandrel-dragdrop", dataBlock({0xB, 0, 0, 0, 4000, 4000, 0, 0, 16, 16}));
        case 7: return extensionDefinition(u"quandrel-invaders", dataBlock({1, 0, 1, 4, 8, 95, 0}));
        case 5: return extensionDefinition(u"quandrel-vector", dataBlock({3, 150, i % 360, 2, 270}));
        case 10: return extensionDefinition(u"pinball", dataBlock({40, 1, 2, -1, 1}));
        // One show of every object, all sliding in from the left at 2 pixels a tick.
        case 8: return extensionDefinition(u"quandrel-presentation", dataBlock({3, 1, 0, 0, 0, 0, 6}));
        default: return plainDefinition(0);
    }
}

// `count` objects of one type on the definition, where `at` places each, moved once a tick with the
// player's input held at `input`.
template <typename At>
void moveCrowd(benchmark::State& state, std::unique_ptr<CMoveDef> def, int count, At at, uint8_t input = 0) {
    MovementFrame f(4000, 4000);
    f.frame->maxObjects = count + 10;
    int16_t type = f.objectType(only(std::move(def)), MOVES | SPRITES);
    int16_t nobody = f.objectType({});
    f.start();
    f.limits(type, 0, {nobody});
    std::vector<CObject*> objects;
    for (int i = 0; i < count; i++) {
        auto [x, y] = at(i);
        CObject* ho = f.create(type, x, y);
        if (ho == nullptr) break;
        MovementFrame::box(ho, 16, 16, 8, 8);
        objects.push_back(ho);
    }
    if (objects.size() != static_cast<size_t>(count)) {
        state.SkipWithError("the table holds fewer objects");
        return;
    }
    f.run->rhPlayer = input;
    for (auto _ : state) {
        for (CObject* ho : objects) ho->rom->move();
        f.run->rhLoopCount++;
        f.run->rhTimer += 1000.0 / 60;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void moveExtension(benchmark::State& state, int which) {
    moveCrowd(state, definitionOf(which, 0), kObjects,
              [](int i) { return std::pair{100 + (i * 37) % 3800, 100 + (i * 91) % 3800}; },
              which == 11 ? 0x1 | 0x4 : 0);
}

// An invaders formation of 1,000 members, 40 to a row, stepping every tick: each tick is a step
// tick, in which the leader tests the edges and moves every member with its animation and
// collision pass.
void BM_ExtInvadersStepTick(benchmark::State& state) {
    constexpr int kMembers = 1000;
    moveCrowd(state, extensionDefinition(u"quandrel-invaders", dataBlock({1, 0, 1, 4, 8, 100, 0})), kMembers,
              [](int i) { return std::pair{100 + (i % 40) * 24, 100 + (i / 40) * 24}; });
    // Seconds per member, shown with its prefix (ns).
    state.counters["per_member"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMembers,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ExtStatic(benchmark::State& s) { moveExtension(s, 0); }
void BM_ExtCircular(benchmark::State& s) { moveExtension(s, 1); }
void BM_ExtRegPolygon(benchmark::State& s) { moveExtension(s, 2); }
void BM_ExtEllipse(benchmark::State& s) { moveExtension(s, 3); }
void BM_ExtSineWave(benchmark::State& s) { moveExtension(s, 4); }
void BM_ExtInAndOut(benchmark::State& s) { moveExtension(s, 9); }
void BM_ExtSpaceship(benchmark::State& s) { moveExtension(s, 11); }
// No pointer pressed: each piece follows the button and keeps inside its limits.
void BM_ExtDragDrop(benchmark::State& s) { moveExtension(s, 6); }
void BM_ExtInvaders(benchmark::State& s) { moveExtension(s, 7); }
void BM_ExtVector(benchmark::State& s) { moveExtension(s, 5); }
void BM_ExtPinball(benchmark::State& s) { moveExtension(s, 10); }
void BM_ExtPresentation(benchmark::State& s) { moveExtension(s, 8); }

}  // namespace

BENCHMARK(BM_ExtStatic)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtCircular)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtRegPolygon)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtEllipse)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtSineWave)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtInAndOut)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtSpaceship)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtDragDrop)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtInvaders)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtInvadersStepTick)->Iterations(kTicks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtVector)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtPinball)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtPresentation)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
