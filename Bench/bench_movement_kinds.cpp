// The built-in movements: 10,000 objects of each kind moving for 600 ticks, per object and tick,
// beside the static movement of the same objects: eight directions and the race car steered by a
// held joystick, balls bounced back at the frame's edges, a looping square path, and platform
// characters of 16 x 16 images walking to and fro on their floors. Then the ball scene of the player comparison: N
// balls of 32 x 32 moved, bounced off the frame's edges and drawn on the ES 2 renderer, per frame.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include "CMove.h"
#include "CMovePlatform.h"
#include "CObject.h"
#include "CRunFrame.h"

#include "Tests/Display/RendererTestSupport.h"
#include "Tests/Movements/MovementFixture.h"

namespace bench_movement_kinds {

using namespace movetest;

constexpr int kTicks = 600;
constexpr uint8_t UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8;

// Bounces the object at each frame-edge event, as a game's events would.
struct BounceAtEdges : CPlayfieldParts {
    void handle_Event(CRun& run, CObject* ho, int32_t code) override {
        if (run.rhEvtProg != nullptr) run.rhEvtProg->rhCurCode = code;
        if ((code >> 16) == -12 && ho->rom && ho->rom->rmMovement) ho->rom->rmMovement->bounce();
    }
};

std::unique_ptr<CMoveDef> definitionOf(int kind) {
    switch (kind) {
        case CMoveDef::MVTYPE_GENERIC: return genericDefinition(40, 20, 20, 0xFFFFFFFFu);
        case CMoveDef::MVTYPE_RACE: return raceDefinition(40, 20, 20, 40, 3, 0);
        case CMoveDef::MVTYPE_BALL: return ballDefinition(40, 0, 2, 50);
        case CMoveDef::MVTYPE_TAPED:
            return pathDefinition({{40, 0, 40, 0, 40}, {40, 24, 0, 40, 40}, {40, 16, -40, 0, 40}, {40, 8, 0, -40, 40}}, 1);
        case CMoveDef::MVTYPE_PLATFORM: return platformDefinition(20, 30, 30, 0, 20, 30);
        default: return plainDefinition(0);
    }
}

void moveKind(benchmark::State& state, int kind) {
    constexpr int n = 10000;
    MovementFrame f(4000, 4000);
    f.frame->maxObjects = n + 10;
    BounceAtEdges bounces;
    std::vector<std::unique_ptr<CMoveDef>> defs;
    defs.push_back(definitionOf(kind));
    int16_t type = f.objectType(std::move(defs), MOVES | SPRITES);
    int16_t nobody = f.objectType({});
    f.start();
    f.run->setParts(&bounces);
    // Frame edges for all. A platform character is a 16 x 16 image standing on one of 39 floors 8
    // pixels thick, which the background tests of its image meet; it finds what it stands on among
    // the objects of an empty type, and walks to and fro well inside its floor.
    bool platform = kind == CMoveDef::MVTYPE_PLATFORM;
    f.limits(type, platform ? static_cast<int16_t>(BACKGROUND | 0x10) : BORDERS, {nobody});
    int16_t walker = -1;
    if (platform) {
        for (int row = 0; row < 39; row++) f.frame->colMask->fillRectangle(0, row * 100 + 99, 3999, row * 100 + 106, 3);
        walker = f.solid(16, 16, 0xFF3366CCu, 8, 16);
    }
    std::vector<CObject*> objects;
    for (int i = 0; i < n; i++) {
        int x = platform ? 400 + (i * 37) % 3200 : 100 + (i * 37) % 3800;
        int y = platform ? (i % 39) * 100 + 99 : 100 + (i * 91) % 3800;
        CObject* ho = f.create(type, x, y, 0, walker, (i * 7) & 31);
        if (ho == nullptr) break;
        if (!platform) MovementFrame::box(ho, 16, 16, 8, 8);
        objects.push_back(ho);
    }
    if (objects.size() != static_cast<size_t>(n)) {
        state.SkipWithError("the table holds fewer objects");
        return;
    }

    int tick = 0;
    for (auto _ : state) {
        // Joystick kinds: held diagonally, then turned; platform characters walk to and fro.
        f.run->rhPlayer = platform ? ((tick / 100) % 2 == 0 ? RIGHT : LEFT) : ((tick / 50) % 2 == 0 ? UP | RIGHT : UP | LEFT | DOWN);
        for (CObject* ho : objects) ho->rom->move();
        f.run->rhLoopCount++;
        tick++;
    }
    state.SetItemsProcessed(state.iterations() * n);
    if (platform) {
        // What was measured: characters walking on their floor at the end, not falling.
        int walking = 0;
        for (size_t i = 0; i < objects.size(); i++) {
            auto* m = dynamic_cast<CMovePlatform*>(objects[i]->rom->rmMovement.get());
            int row = static_cast<int>(i % 39);
            if (m != nullptr && m->MP_Type == CMovePlatform::MPTYPE_WALK && objects[i]->hoY == row * 100 + 99 &&
                m->MP_XSpeed != 0)
                walking++;
        }
        state.counters["walking"] = static_cast<double>(walking) / n;
        if (walking != n) state.SkipWithError("not every character walks on its floor");
    }
    f.run->setParts(nullptr);
}

void BM_MoveStatic(benchmark::State& s) { moveKind(s, CMoveDef::MVTYPE_STATIC); }
void BM_MoveEightDirections(benchmark::State& s) { moveKind(s, CMoveDef::MVTYPE_GENERIC); }
void BM_MoveRaceCar(benchmark::State& s) { moveKind(s, CMoveDef::MVTYPE_RACE); }
void BM_MoveBall(benchmark::State& s) { moveKind(s, CMoveDef::MVTYPE_BALL); }
void BM_MovePath(benchmark::State& s) { moveKind(s, CMoveDef::MVTYPE_TAPED); }
void BM_MovePlatform(benchmark::State& s) { moveKind(s, CMoveDef::MVTYPE_PLATFORM); }
BENCHMARK(BM_MoveStatic)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveEightDirections)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveRaceCar)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveBall)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovePath)->Iterations(kTicks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovePlatform)->Iterations(kTicks)->Unit(benchmark::kMillisecond);

// N balls of 32 x 32 in a 640 x 480 frame, bounced at its edges, their sprites updated and drawn.
void BM_BallsBouncedAndDrawn(benchmark::State& state) {
    auto n = static_cast<int>(state.range(0));
    HeadlessRenderer h(false, 640, 480);
    if (!h.renderer) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    {
        MovementFrame f(640, 480);
        f.frame->maxObjects = n + 10;
        BounceAtEdges bounces;
        std::vector<std::unique_ptr<CMoveDef>> defs;
        defs.push_back(ballDefinition(40, 0, 2, 50));
        int16_t type = f.objectType(std::move(defs));
        f.start();
        f.run->setParts(&bounces);
        f.limits(type, BORDERS);
        f.run->renderer = h.renderer.get();
        int16_t image = f.solid(32, 32, 0xFF3366CCu, 16, 16);
        for (int i = 0; i < n; i++) {
            if (f.create(type, 20 + (i * 37) % 600, 20 + (i * 91) % 440, 0, image, (i * 5) & 31) == nullptr) {
                state.SkipWithError("the table holds fewer objects");
                return;
            }
        }
        for (auto _ : state) {
            for (CObject* ho : f.run->rhObjectList)
                if (ho != nullptr && ho->rom) ho->rom->move();
            f.run->rhLoopCount++;
            f.run->modif_ChangedObjects();
            h.renderer->clear(0, 0, 0);
            f.run->screen_Update();
            h.renderer->flush();
        }
        glFinish();
        f.run->setParts(nullptr);
        f.run->renderer = nullptr;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BallsBouncedAndDrawn)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace bench_movement_kinds
