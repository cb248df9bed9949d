// Movements: 10,000 objects at speed 100 (two sub-steps, two collision passes each) in a frame with
// frame-edge tests, per object and tick; and one object's overlap list against 1,000 and 10,000
// candidates, by box (candidates away from it) and by mask (boxes that meet, pixels that do not),
// per candidate, beside the sprite list's collision query of the same scenes.
#include <benchmark/benchmark.h>

#include "CMove.h"
#include "CObject.h"

#include "Tests/Movements/MovementFixture.h"

namespace {

using namespace movetest;

std::vector<std::unique_ptr<CMoveDef>> staticMovement() {
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(plainDefinition(0));
    return defs;
}

void BM_MovementsSpeed100WithEdges(benchmark::State& state) {
    auto n = static_cast<int>(state.range(0));
    MovementFrame f(4000, 4000);
    f.frame->maxObjects = n + 10;
    int16_t type = f.objectType(staticMovement(), MOVES | SPRITES);
    f.start();
    f.limits(type, BORDERS);
    std::vector<CObject*> objects;
    for (int i = 0; i < n; i++) {
        CObject* ho = f.create(type, 100 + (i * 37) % 3800, 100 + (i * 91) % 3800);
        if (ho == nullptr) break;
        MovementFrame::box(ho, 16, 16, 8, 8);
        objects.push_back(ho);
    }
    if (objects.size() != static_cast<size_t>(n)) {
        state.SkipWithError("the table holds fewer objects");
        return;
    }
    int dir = 0;
    for (auto _ : state) {
        for (CObject* ho : objects) {
            CRAni::recordState(*ho);
            ho->rom->rmMovement->newMake_Move(100, dir);
        }
        dir = (dir + 8) & 31;  // round and round: the objects stay where they are
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MovementsSpeed100WithEdges)->Arg(10000)->Unit(benchmark::kMillisecond);

void overlapList(benchmark::State& state, bool byMask) {
    auto n = static_cast<int>(state.range(0));
    MovementFrame f(4000, 4000);
    f.frame->maxObjects = n + 10;
    int16_t mover = f.objectType(staticMovement());
    int16_t other = f.objectType({});
    f.start();
    f.limits(mover, COLLIDES);
    f.limits(other, COLLIDES);
    int16_t left = f.image(32, 32, 0, 0, [](int x, int) { return x < 16 ? 0xFF0000FFu : 0u; });
    CObject* ho = f.create(mover, 0, 0, 0, left);
    for (int i = 0; i < n; i++) {
        int x = byMask ? 16 : 100 + (i * 37) % 3800, y = byMask ? 0 : 100 + (i * 91) % 3800;
        if (f.create(other, x, y, 0, left) == nullptr) {
            state.SkipWithError("the table holds fewer objects");
            return;
        }
    }
    const CRCom& rc = *ho->roc;
    if (f.run->objectAllCol_IXY(ho, rc.rcImage, 0, 1, 1, 0, 0, nullptr)) {
        state.SkipWithError("the query was meant to meet nothing");
        return;
    }
    for (auto _ : state) {
        CRun::ObjectList list = f.run->objectAllCol_IXY(ho, rc.rcImage, 0, 1, 1, 0, 0, nullptr);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_OverlapListBoxesMiss(benchmark::State& state) { overlapList(state, false); }
void BM_OverlapListMasksMiss(benchmark::State& state) { overlapList(state, true); }
BENCHMARK(BM_OverlapListBoxesMiss)->Arg(1000)->Arg(10000);
BENCHMARK(BM_OverlapListMasksMiss)->Arg(1000)->Arg(10000);

}  // namespace
