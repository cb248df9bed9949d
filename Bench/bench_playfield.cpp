// A frame of N image backdrops (1,000, 5,000 and 20,000) on two layers, 8 windows wide, scrolled one
// pixel a tick through the screen update: the level redraw moves every backdrop sprite and the
// sprite list's passes run. Measured without a renderer (the layout alone) and drawing on the ES 2
// renderer; plus the full redraw with the collision mask rewritten. Then a frame whose object
// table holds N objects (1,000 and 10,000), half of them on a half-speed layer and half of them
// with a movement, scrolled one pixel a tick: every object moves with the window. Last, a frame of
// B objects that act as background (obstacles on layer 1, made from their level objects) among N
// other objects of the table: the background point tests of layer 1 and the level redraw, which
// find each background object by its level object.
#include <benchmark/benchmark.h>

#include <memory>

#include "CObject.h"
#include "CObjectCommon.h"

#include "Tests/Display/RendererTestSupport.h"
#include "Tests/Run/PlayfieldFixture.h"

namespace {

const int kWindowW = 640, kWindowH = 480, kFrameW = kWindowW * 8;

std::unique_ptr<PlayfieldFixture> populated(int n) {
    auto f = std::make_unique<PlayfieldFixture>(kFrameW, kWindowH, kWindowW, kWindowH, 2);
    f->layer(1).dwOptions |= 0x1;
    f->layer(1).xCoef = 0.5;
    int16_t img = f->image(32, 32, 0, 0, [](int x, int y) { return 0xFF000000u | uint32_t(x * 8) | uint32_t(y * 8) << 8; });
    int16_t obstacle = f->backdrop(img, 1), plain = f->backdrop(img, 0);
    for (int i = 0; i < n; i++)
        f->place(i % 3 == 0 ? obstacle : plain, (i * 37) % (kFrameW - 32), (i * 53) % (kWindowH - 32), i < n / 2 ? 0 : 1);
    f->run->redrawLevel(0x102);
    return f;
}

void scrollTick(PlayfieldFixture& f, int& x, int& dir) {
    if (x + dir < 0 || x + dir > kFrameW - kWindowW) dir = -dir;
    x += dir;
    f.run->rh3DisplayX = x;
    f.run->rh3Scrolling |= 1;
    f.run->screen_Update();
}

void BM_PlayfieldScroll(benchmark::State& state) {
    auto f = populated(static_cast<int>(state.range(0)));
    int x = 0, dir = 1;
    for (auto _ : state) scrollTick(*f, x, dir);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayfieldScroll)->Arg(1000)->Arg(5000)->Arg(20000);

void BM_PlayfieldScrollDraw(benchmark::State& state) {
    HeadlessRenderer h(false, kWindowW, kWindowH);
    if (!h.renderer) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    auto f = populated(static_cast<int>(state.range(0)));
    f->run->renderer = h.renderer.get();
    int x = 0, dir = 1;
    for (auto _ : state) {
        h.renderer->clear(0, 0, 0);
        scrollTick(*f, x, dir);
        h.renderer->flush();
    }
    glFinish();
    f.reset();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayfieldScrollDraw)->Arg(1000)->Arg(5000)->Arg(20000);

void BM_PlayfieldRedrawWithMask(benchmark::State& state) {
    auto f = populated(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f->run->ohRedrawLevel(true);
        f->run->screen_Update();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayfieldRedrawWithMask)->Arg(1000)->Arg(5000)->Arg(20000);

void BM_PlayfieldScrollObjects(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    auto f = std::make_unique<PlayfieldFixture>(kFrameW, kWindowH, kWindowW, kWindowH, 2);
    f->layer(1).dwOptions |= 0x1;
    f->layer(1).xCoef = 0.5;
    f->frame->maxObjects = n;
    int16_t types[2];
    for (int t = 0; t < 2; t++) {
        auto oc = std::make_unique<CObjectCommon>();
        oc->ocOEFlags = t == 0 ? 0 : CObjectCommon::OEFLAG_MOVEMENTS;
        oc->ocFlags2 = CObjectCommon::OCFLAGS2_VISIBLEATSTART;
        types[t] = f->addOI(2, std::move(oc));
    }
    f->run->allocRunHeader();
    f->run->prepareFrame();
    for (int i = 0; i < n; i++)
        f->run->f_CreateObject(-1, types[i % 2], (i * 37) % kFrameW, (i * 53) % kWindowH, 0, 0, (i / 2) % 2, -1);
    int x = 0, dir = 1;
    for (auto _ : state) scrollTick(*f, x, dir);
    f->run->killFrameObjects();
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayfieldScrollObjects)->Arg(1000)->Arg(10000);

// N table objects and B background objects on layer 1, each made from its level object; the table
// has room for one more.
std::unique_ptr<PlayfieldFixture> withBackgroundObjects(int n, int b) {
    auto f = std::make_unique<PlayfieldFixture>(kFrameW, kWindowH, kWindowW, kWindowH, 2);
    f->frame->maxObjects = static_cast<int16_t>(n + b + 1);  // room for one more
    auto type = [&](uint32_t oeFlags, uint16_t flags2) {
        auto oc = std::make_unique<CObjectCommon>();
        oc->ocOEFlags = oeFlags;
        oc->ocFlags2 = flags2;
        return f->addOI(2, std::move(oc));
    };
    int16_t plain = type(0, CObjectCommon::OCFLAGS2_VISIBLEATSTART);
    constexpr uint32_t BACKGROUND = 0x2;
    constexpr uint16_t OBSTACLE = 1 << 4, BOX_COLLISION = 0x4;
    int16_t wall = type(BACKGROUND, CObjectCommon::OCFLAGS2_VISIBLEATSTART | OBSTACLE | BOX_COLLISION);
    for (int i = 0; i < b; i++) f->place(wall, (i * 97) % (kWindowW - 32), (i * 61) % (kWindowH - 32), 1);
    f->run->allocRunHeader();
    f->run->prepareFrame();
    for (int i = 0; i < n; i++) f->run->f_CreateObject(-1, plain, (i * 37) % kFrameW, (i * 53) % kWindowH, 0, 0, 0, -1);
    for (int i = 0; i < b; i++) {
        const CLO& lo = f->lo(static_cast<size_t>(i));
        int32_t number = f->run->f_CreateObject(lo.loHandle, lo.loOiHandle, lo.loX, lo.loY, 0, 0, 1, -1);
        if (number < 0) continue;
        CObject* ho = f->run->rhObjectList[static_cast<size_t>(number)];
        ho->hoImgWidth = ho->hoImgHeight = 32;
    }
    f->run->redrawLevel(0x102);
    return f;
}

void BM_PlayfieldBackgroundObjectTests(benchmark::State& state) {
    auto f = withBackgroundObjects(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int i = 0, hits = 0;
    for (auto _ : state) {
        // Points of the window, most of them between the walls.
        hits += f->frame->bkdCol_TestPoint((i * 13) % kWindowW, (i * 7) % kWindowH, 1, 0) ? 1 : 0;
        i++;
    }
    benchmark::DoNotOptimize(hits);
    f->run->killFrameObjects();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayfieldBackgroundObjectTests)->Args({1000, 100})->Args({10000, 100})->Args({10000, 1000});

// An object is made and killed between the tests, as bullets come and go.
void BM_PlayfieldBackgroundObjectTestsWithCreation(benchmark::State& state) {
    auto f = withBackgroundObjects(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int i = 0, hits = 0;
    for (auto _ : state) {
        int32_t number = f->run->f_CreateObject(-1, 0, 10, 10, 0, 0, 0, -1);
        hits += f->frame->bkdCol_TestPoint((i * 13) % kWindowW, (i * 7) % kWindowH, 1, 0) ? 1 : 0;
        f->run->f_KillObject(number, false);
        i++;
    }
    benchmark::DoNotOptimize(hits);
    f->run->killFrameObjects();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayfieldBackgroundObjectTestsWithCreation)->Args({1000, 100})->Args({10000, 100});

void BM_PlayfieldBackgroundObjectRedraw(benchmark::State& state) {
    auto f = withBackgroundObjects(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        f->run->ohRedrawLevel(false);
        f->run->screen_Update();
    }
    f->run->killFrameObjects();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayfieldBackgroundObjectRedraw)->Args({1000, 100})->Args({10000, 100})->Args({10000, 1000});

}  // namespace
