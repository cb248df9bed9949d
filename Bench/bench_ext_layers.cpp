// The layer family: sorting a layer of 1,000 and 10,000 sprites by y, shuffled and already sorted,
// beside a library stable sort of the same keys relinking the same sprites (the limit); and a dead
// reckoning tick over 10,000 tracked objects, per object, mostly unmoved and all moving, beside a plain
// loop stepping four channels of each over an array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "Tests/Extensions/Layers/LayerFixture.h"

namespace bench_ext_layers {

using namespace layertest;

std::vector<Placed> crowd(int count) {
    std::vector<Placed> out;
    for (int i = 0; i < count; i++) out.push_back({A, (i * 37) % 300, (i * 13) % 230, 1});  // inside the frame
    return out;
}

// The ys of the layer's objects: shuffled, or in the order the sort gives (largest at the back).
void setKeys(const std::vector<CObject*>& objects, bool shuffled, std::mt19937& random) {
    std::vector<int32_t> ys(objects.size());
    for (size_t i = 0; i < ys.size(); i++) ys[i] = static_cast<int32_t>(ys.size() - i);
    if (shuffled) std::shuffle(ys.begin(), ys.end(), random);
    // Along the list, whatever order the last sort left.
    size_t k = 0;
    CSpriteGen* sg = objects.front()->hoAdRunHeader->spriteGen;
    for (CSprite* s = sg->firstSprite; s != nullptr; s = s->objNext)
        if (s->sprLayer == 3 && s->sprExtraInfo != nullptr && k < ys.size()) s->sprExtraInfo->hoY = ys[k++];
}

void sortLayer(benchmark::State& state, bool shuffled, bool library) {
    const int count = static_cast<int>(state.range(0));
    LayerFrame f(programWriter(), crowd(count));
    CRunLayer* layer = f.layerObject();
    std::vector<CObject*> objects = f.placedObjects();
    if (layer == nullptr || objects.size() != static_cast<size_t>(count)) {
        state.SkipWithError("the frame did not start");
        return;
    }
    CSpriteGen* sg = f.sprites();
    std::mt19937 random(7);
    struct Key {
        int32_t y;
        CSprite* sprite;
    };
    std::vector<Key> keys;
    keys.reserve(objects.size());
    for (auto _ : state) {
        state.PauseTiming();
        setKeys(objects, shuffled, random);
        state.ResumeTiming();
        if (!library) {
            layer->lyrSortBy(2, 0, 0);
            continue;
        }
        // The limit: the keys gathered, stably sorted, and the run relinked in place.
        keys.clear();
        CSprite* first = sg->firstSprite;
        while (first != nullptr && first->sprLayer < 3) first = first->objNext;
        CSprite* s = first;
        for (; s != nullptr && s->sprLayer == 3; s = s->objNext) keys.push_back({s->sprExtraInfo->hoY, s});
        CSprite* after = s;
        CSprite* prev = first->objPrev;
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.y > b.y; });
        for (const Key& k : keys) {
            k.sprite->objPrev = prev;
            if (prev != nullptr) prev->objNext = k.sprite; else sg->firstSprite = k.sprite;
            prev = k.sprite;
        }
        prev->objNext = after;
        if (after != nullptr) after->objPrev = prev; else sg->lastSprite = prev;
        benchmark::DoNotOptimize(sg->firstSprite);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_LayerSortShuffled(benchmark::State& state) { sortLayer(state, true, false); }
void BM_LayerSortSorted(benchmark::State& state) { sortLayer(state, false, false); }
void BM_LibraryStableSortShuffled(benchmark::State& state) { sortLayer(state, true, true); }
void BM_LibraryStableSortSorted(benchmark::State& state) { sortLayer(state, false, true); }
BENCHMARK(BM_LayerSortShuffled)->Arg(1000)->Arg(10000);
BENCHMARK(BM_LibraryStableSortShuffled)->Arg(1000)->Arg(10000);
BENCHMARK(BM_LayerSortSorted)->Arg(1000)->Arg(10000);
BENCHMARK(BM_LibraryStableSortSorted)->Arg(1000)->Arg(10000);

constexpr int kTracked = 10000;

// A channel that goes on stepping: its estimate `reach` on, a long interval away.
void gliding(DRValue& c, float from, float reach = 1e6f) {
    c.setValue(from);
    c.averageUpdateInterval = 1e9f;
    c.numDeltas = 1;
    c.nextPos = from + reach;
}

// Ticks of the dead reckoning object over kTracked objects whose x and y channels glide `reach` in
// 1e9 ticks.
void tickTracked(benchmark::State& state, float reach) {
    EventProgramWriter w = programWriter();
    w.event({once()}, {drAction(0, {objectParam(A)})});
    LayerFrame f(w, crowd(kTracked));
    if (f.run == nullptr || f.reckoning() == nullptr) {
        state.SkipWithError("the frame did not start");
        return;
    }
    f.tick();
    CRunDeadReckoning* dr = f.reckoning();
    if (dr->trackedCount() != static_cast<size_t>(kTracked)) {
        state.SkipWithError("not every object is tracked");
        return;
    }
    for (CObject* o : f.placedObjects()) {
        DRObj* d = dr->find(o->fixedValue());
        gliding(d->xPosition, static_cast<float>(o->hoX), reach);
        gliding(d->yPosition, static_cast<float>(o->hoY), reach);
        gliding(d->direction, 0);
        gliding(d->angle, 0);
    }
    for (auto _ : state) dr->handleRunObject();
    state.SetItemsProcessed(state.iterations() * kTracked);
}

// A thousandth of a pixel a tick: the objects are placed where they are on most ticks.
void BM_DeadReckoningTick(benchmark::State& state) { tickTracked(state, 1e6f); }
BENCHMARK(BM_DeadReckoningTick);
// A pixel a tick on both axes: every object is moved every tick.
void BM_DeadReckoningTickMoving(benchmark::State& state) { tickTracked(state, 1e9f); }
BENCHMARK(BM_DeadReckoningTickMoving);

// The limit: four channels of each object stepped over an array.
void BM_PlainChannelLoop(benchmark::State& state) {
    std::vector<DRValue> channels(4 * kTracked);
    for (size_t i = 0; i < channels.size(); i++) gliding(channels[i], static_cast<float>(i % 1000));
    for (auto _ : state) {
        for (DRValue& c : channels) c.doStep();
        benchmark::DoNotOptimize(channels.data());
    }
    state.SetItemsProcessed(state.iterations() * kTracked);
}
BENCHMARK(BM_PlainChannelLoop);

}  // namespace bench_ext_layers
