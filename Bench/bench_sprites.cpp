// The sprite list with N sprites (1,000 and 10,000): every sprite moved and the clear and update
// passes run each tick; the draw pass on the ES 2 renderer (32 x 32 images, as the renderer's own
// benchmark draws them); and one sprite tested against N others, by boxes that miss and by masks
// whose boxes overlap but whose pixels do not.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <vector>

#include "Tests/Display/RendererTestSupport.h"
#include "Tests/Display/SpriteTestSupport.h"

namespace bench_sprites {

const int kW = 640, kH = 480;

int posX(int i) { return (i * 37) % (kW - 32); }
int posY(int i) { return (i * 53) % (kH - 32); }

struct Populated {
    SpriteFixture f;
    std::vector<CSprite*> sprites;
    int16_t img;
    explicit Populated(int n) {
        img = f.image(32, 32, 0, 0, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 8) | (y * 8) << 8; });
        for (int i = 0; i < n; i++)
            sprites.push_back(f.list->addSprite(posX(i), posY(i), img, static_cast<int16_t>(i % 4), i, 0, SF_COLLIDES,
                                                nullptr));
    }
};

void BM_SpritesMoveAndUpdate(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Populated p(n);
    int t = 0;
    for (auto _ : state) {
        t++;
        for (int i = 0; i < n; i++) p.f.list->modifSprite(p.sprites[static_cast<size_t>(i)], posX(i + t), posY(i), p.img);
        p.f.list->spriteClear();
        p.f.list->spriteUpdate();
        benchmark::DoNotOptimize(p.f.list->firstSprite->sprX);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SpritesMoveAndUpdate)->Arg(1000)->Arg(10000);

void BM_SpritesDraw(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    HeadlessRenderer h(false, kW, kH);
    if (!h.renderer) {
        state.SkipWithError("no ES 2 context");
        return;
    }
    {
        Populated p(n);
        CRenderer* r = h.renderer.get();
        for (auto _ : state) {
            r->clear(0, 0, 0);
            p.f.list->winDrawSprites(r);
            r->flush();
            glFinish();
        }
        state.SetItemsProcessed(state.iterations() * n);
    }
}
BENCHMARK(BM_SpritesDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One sprite against n others of its layer; answers null, so every candidate is tested.
void collisionQuery(benchmark::State& state, bool overlapping) {
    int n = static_cast<int>(state.range(0));
    SpriteFixture f;
    f.list->winSetColMode(1);
    int16_t left = f.image(32, 32, 0, 0, [](int x, int) { return x < 16 ? 0xFF0000FFu : 0u; });
    CSprite* mover = f.list->addSprite(0, 0, left, 0, 0, 0, SF_COLLIDES, nullptr);
    for (int i = 0; i < n; i++) {
        int x = overlapping ? 16 : 100 + posX(i), y = overlapping ? 0 : 100 + posY(i);
        f.list->addSprite(x, y, left, 0, i + 1, 0, SF_COLLIDES, nullptr);  // solid where the mover is clear
    }
    f.list->spriteUpdate();
    if (f.list->spriteCol_TestSprite(mover, left, 0, 0, 0, 1, 1, 0, 0) != nullptr) {
        state.SkipWithError("the query was meant to meet nothing");
        return;
    }
    for (auto _ : state) {
        CSprite* met = f.list->spriteCol_TestSprite(mover, left, 0, 0, 0, 1, 1, 0, 0);
        benchmark::DoNotOptimize(met);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_SpriteQueryBoxesMiss(benchmark::State& state) { collisionQuery(state, false); }
void BM_SpriteQueryMasksMiss(benchmark::State& state) { collisionQuery(state, true); }
BENCHMARK(BM_SpriteQueryBoxesMiss)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SpriteQueryMasksMiss)->Arg(1000)->Arg(10000);

}  // namespace bench_sprites
