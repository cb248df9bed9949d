// Object collisions: 1,000 and 10,000 16x16 movers spaced apart on a lattice, at speed 100 (two
// sub-steps, two collision passes each) in the tick's handle loop, with a collision event on their
// own type (every pass asks for the objects it meets) and without one (frame edges only); per tick.
#include <benchmark/benchmark.h>

#include "CCollisionGrid.h"
#include "CMove.h"
#include "CObject.h"

#include "Tests/Movements/MovementFixture.h"

namespace {

using namespace movetest;

void spacedMovers(benchmark::State& state, bool collisionEvent) {
    auto n = static_cast<int>(state.range(0));
    MovementFrame f(4000, 4000);
    f.frame->maxObjects = n + 10;
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(plainDefinition(0));
    // The fixture's flags by their full names: the benchmarks are compiled in batches, and a file of
    // the same batch has a constant OBJECTS of its own that an unqualified name would pick.
    int16_t type = f.objectType(std::move(defs), movetest::MOVES | movetest::SPRITES);
    f.start();
    if (collisionEvent)
        f.limits(type, movetest::BORDERS | movetest::OBJECTS | movetest::COLLIDES, {type});
    else
        f.limits(type, movetest::BORDERS);
    std::vector<CObject*> objects;
    for (int i = 0; i < n; i++) {
        CObject* ho = f.create(type, 30 + (i % 100) * 39, 30 + (i / 100) * 39);
        if (ho == nullptr) break;
        MovementFrame::box(ho, 16, 16, 8, 8);
        objects.push_back(ho);
    }
    if (objects.size() != static_cast<size_t>(n)) {
        state.SkipWithError("the table holds fewer objects");
        return;
    }
    CRun& run = *f.run;
    int dir = 0;
    for (auto _ : state) {
        // As the tick's handle loop does: each object in table order, the run knowing which.
        run.rhLoopCount++;
        for (CObject* ho : objects) {
            run.rh4ObjectCurCreate = ho->hoNumber;
            CRAni::recordState(*ho);
            ho->rom->rmMovement->newMake_Move(100, dir);
        }
        dir = (dir + 8) & 31;  // round and round: the objects stay where they are
    }
    if (!f.triggers.raised.empty()) state.SkipWithError("the movers were meant to stay apart");
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_SpacedMoversCollisionEvent(benchmark::State& state) { spacedMovers(state, true); }
void BM_SpacedMoversEdgesOnly(benchmark::State& state) { spacedMovers(state, false); }
BENCHMARK(BM_SpacedMoversCollisionEvent)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpacedMoversEdgesOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
