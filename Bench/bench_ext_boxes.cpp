// The drawn boxes: a 640 x 480 box tiled with an 8 x 8 image, per display, beside one pattern fill
// of the same area by the renderer (the limit); and 200 and 1,600 button boxes handled per tick with
// the pointer over one of them, and 1,000 and 10,000 stacked at one place under the pointer, per
// tick.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include "Boxes/BoxColors.h"
#include "Tests/Display/RendererTestSupport.h"
#include "Tests/Extensions/Boxes/BoxFixture.h"

namespace {

using namespace boxtest;

void tiledBox(benchmark::State& state, bool asBox) {
    HeadlessRenderer h(false, 640, 480);
    if (!h.renderer) {
        state.SkipWithError("no OpenGL ES context can be created here");
        return;
    }
    TestTexture tile(8, 8, [](int x, int y) { return ((x ^ y) & 1) != 0 ? 0xFF00FF00u : 0xFF0000FFu; });
    CRunJxBoxA box;
    box.createRunObject(nullptr, nullptr, 0);
    box.rData.fillColor = box.rData.borderColor1 = box.rData.borderColor2 = jxbox::NO_COLOR;
    box.rData.dwFlags = CRunJxBox::FLAG_IMAGE_TILE;
    box.rData.wImage = &tile;
    const CRect area{0, 0, 640, 480};
    for (auto _ : state) {
        if (asBox)
            box.DisplayObject(h.renderer.get(), area, box.wFont);
        else
            h.renderer->renderPattern(&tile, 0, 0, 640, 480, 0, 0);
        h.renderer->flush();
        glFinish();
    }
}
void BM_BoxTiledDisplay(benchmark::State& state) { tiledBox(state, true); }
void BM_BoxTiledPatternLimit(benchmark::State& state) { tiledBox(state, false); }
BENCHMARK(BM_BoxTiledDisplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxTiledPatternLimit)->Unit(benchmark::kMicrosecond);

// Buttons of 16 x 8 in rows of 40, the pointer held over the last one; each iteration is one tick
// of the run's loop counter.
// Plays ticks of the run's loop counter over buttons of one size at the places given, the
// pointer at (px, py); each iteration is one tick. Null when the frame did not start.
std::vector<CRunJxBox*> handleButtons(benchmark::State& state, BoxFrame& f, int px, int py) {
    std::vector<CRunJxBox*> boxes = f.boxes();
    if (boxes.size() != static_cast<size_t>(state.range(0))) {
        state.SkipWithError("the frame did not start");
        return {};
    }
    f.app->mouseMoved(px, py);
    for (auto _ : state) {
        f.run->rhLoopCount++;
        for (CRunJxBox* b : boxes) benchmark::DoNotOptimize(b->handleRunObject());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    return boxes;
}

BoxFrame buttonFrame(int width, int height, const std::vector<Placed>& placed) {
    gvdwriter::BoxBlock button;
    button.width = width, button.height = height;
    button.flags = CRunJxBox::FLAG_BUTTON;
    EventProgramWriter program = boxProgram();
    program.maxObjects = static_cast<int>(placed.size()) + 20;
    return BoxFrame({{1, button}}, placed, program);
}

void BM_BoxButtonsHandled(benchmark::State& state) {
    const int COUNT = static_cast<int>(state.range(0));
    std::vector<Placed> placed;
    for (int i = 0; i < COUNT; i++) placed.push_back({1, (i % 40) * 16, (i / 40) * 10});
    BoxFrame f = buttonFrame(16, 8, placed);
    std::vector<CRunJxBox*> boxes = handleButtons(state, f, (COUNT - 1) % 40 * 16 + 4, (COUNT - 1) / 40 * 10 + 4);
    if (boxes.empty()) return;
    if ((boxes.back()->rData.dwFlags & CRunJxBox::FLAG_OVER) == 0) state.SkipWithError("the pointer is not over the last box");
}
BENCHMARK(BM_BoxButtonsHandled)->Arg(200)->Arg(1600)->Unit(benchmark::kMicrosecond);

// Buttons of 64 x 32 all at one place, the pointer over them: every box but the highest has the
// others above it under the pointer. Each iteration is one tick.
void BM_BoxStackedButtonsHandled(benchmark::State& state) {
    const int COUNT = static_cast<int>(state.range(0));
    BoxFrame f = buttonFrame(64, 32, std::vector<Placed>(static_cast<size_t>(COUNT), Placed{1, 100, 100}));
    std::vector<CRunJxBox*> boxes = handleButtons(state, f, 120, 110);
    if (boxes.empty()) return;
    size_t over = 0;
    for (CRunJxBox* b : boxes) over += (b->rData.dwFlags & CRunJxBox::FLAG_OVER) != 0 ? 1 : 0;
    if (over != 1) state.SkipWithError("the pointer is not over one box alone");
}
BENCHMARK(BM_BoxStackedButtonsHandled)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
