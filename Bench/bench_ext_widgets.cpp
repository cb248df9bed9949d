// The widget family: native controls on screen (in each twenty, ten buttons of every kind with
// titles, five text fields and five text views holding text) drawn by their layer in a tick, into
// a 640 x 360 headless target, after their texts were drawn once: twenty of them, and a hundred
// times as many, whose tick should cost about a hundred times as much. A multi-line edit box of
// 640 x 480 and one of 8000 x 8000 in a 640 x 480 window, their text set every tick: the large
// one holds and costs what the window shows of it, as the small one does. And a damaged PNG picture,
// a few bytes claiming 16384 x 16384 pixels, refused: its time, and the memory the refusal takes
// beyond what the process holds (the peak of a child that decodes it, less that of one that does
// not).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "CControlLayer.h"
#include "CFontInfo.h"
#include "JpegImage.h"
#include "Tests/Platform/ClaimedSizePictures.h"
#include "Tests/Display/RendererTestSupport.h"
#include "Widgets/CButtonControl.h"
#include "Widgets/CTextEditControl.h"

namespace {

// A layer of controls over a 640 x 360 headless target, drawn once and then once per iteration.
struct ControlScene {
    HeadlessRenderer h{false, 640, 360};
    CControlLayer layer;
    CFontInfo font;
    ControlScene() { font.lfHeight = 14; }
    bool ready(benchmark::State& state) {
        if (!h.renderer) state.SkipWithError("no ES 2 context");
        return static_cast<bool>(h.renderer);
    }
    void drawEachTick(benchmark::State& state) {
        layer.draw(*h.renderer);
        for (auto _ : state) {
            layer.draw(*h.renderer);
            h.renderer->flush();
            glFinish();
        }
    }
};

void BM_ControlsDrawnInATick(benchmark::State& state) {
    const int groups = static_cast<int>(state.range(0)) / 20;
    ControlScene scene;
    if (!scene.ready(state)) return;
    CControlLayer& layer = scene.layer;
    CFontInfo& font = scene.font;
    std::vector<std::unique_ptr<CButtonControl>> buttons;
    std::vector<std::unique_ptr<CTextEditControl>> edits;
    std::vector<std::unique_ptr<CControlHandle>> handles;
    for (int i = 0; i < 10 * groups; i++) {
        auto b = std::make_unique<CButtonControl>();
        b->kind = i % 5;
        b->title = u"Button " + std::u16string(1, static_cast<char16_t>(u'0' + i));
        b->titleColour = 0x2040C0;
        b->frame[0] = 10 + (i % 5) * 125;
        b->frame[1] = 10 + (i / 5 % 2) * 50;
        b->frame[2] = 115;
        b->frame[3] = 40;
        handles.push_back(std::make_unique<CControlHandle>(&layer, b.get()));
        buttons.push_back(std::move(b));
    }
    for (int k = 0; k < 10 * groups; k++) {
        const int i = k % 10;
        auto e = std::make_unique<CTextEditControl>();
        e->model.multiline = i >= 5;
        e->model.setText(i >= 5 ? u"A text view\nwith two lines" : u"A text field");
        e->font = &font;
        e->border = CTextEditControl::ROUNDED;
        e->frame[0] = 10 + (i % 5) * 125;
        e->frame[1] = 120 + (i / 5) * 110;
        e->frame[2] = 115;
        e->frame[3] = i >= 5 ? 100 : 30;
        handles.push_back(std::make_unique<CControlHandle>(&layer, e.get()));
        edits.push_back(std::move(e));
    }
    for (auto& handle : handles) handle->add();
    scene.drawEachTick(state);
    state.counters["controls"] = static_cast<double>(layer.controls().size());
}
BENCHMARK(BM_ControlsDrawnInATick)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A text view holding 2.4 MB of text, drawn in a tick once its text was laid out and drawn: what
// did not change is not laid out, copied or compared again.
void BM_LongTextViewDrawnInATick(benchmark::State& state) {
    ControlScene scene;
    if (!scene.ready(state)) return;
    CTextEditControl view;
    view.model.multiline = true;
    view.scrolls = true;
    std::u16string text;
    while (text.size() < 1200000) text += u"A line of the long text, with a few words in it.\n";
    view.model.setText(text);
    view.font = &scene.font;
    view.frame[0] = 10, view.frame[1] = 10, view.frame[2] = 400, view.frame[3] = 300;
    CControlHandle handle(&scene.layer, &view);
    handle.add();
    scene.drawEachTick(state);
    state.counters["text_bytes"] = static_cast<double>(text.size() * sizeof(char16_t));
}
BENCHMARK(BM_LongTextViewDrawnInATick)->Unit(benchmark::kMicrosecond);

// The bytes the heap hands out, the large blocks it maps included.
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// A multi-line edit box of the size at the window's top-left, in a 640 x 480 window, its text
// set anew every tick (the tick: the text set, the layer drawn, the drawing finished). What the
// box holds once drawn, past what the process held before it, is counted.
void BM_EditBoxTextSetEachTick(benchmark::State& state) {
    const int32_t width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
    HeadlessRenderer h{false, 640, 480};
    if (!h.renderer) {
        state.SkipWithError("no ES 2 context");
        return;
    }
    CControlLayer layer;
    CFontInfo font;
    font.lfHeight = 14;
    std::u16string texts[2];
    for (int i = 0; i < 30; i++) {
        texts[0] += u"A line of the box, with a few words in it\n";
        texts[1] += u"Another line of the box, with other words\n";
    }
    const size_t before = heapInUse();
    {
        CTextEditControl box;
        box.model.multiline = true;
        box.font = &font;
        box.frame[0] = 0, box.frame[1] = 0, box.frame[2] = width, box.frame[3] = height;
        CControlHandle handle(&layer, &box);
        handle.add();
        layer.draw(*h.renderer);
        size_t tick = 0;
        for (auto _ : state) {
            box.model.setText(texts[++tick % 2]);
            layer.draw(*h.renderer);
            h.renderer->flush();
            glFinish();
        }
        state.counters["held_MiB"] = static_cast<double>(heapInUse() - std::min(heapInUse(), before)) / (1 << 20);
    }
}
BENCHMARK(BM_EditBoxTextSetEachTick)->Args({640, 480})->Args({8000, 8000})->Unit(benchmark::kMicrosecond);

// The largest resident size of a child that runs the work, in bytes.
long childPeakBytes(void (*work)()) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    if (child < 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return -1;
    return usage.ru_maxrss * 1024L;
}

const std::vector<uint8_t>& damagedPng() {
    static const std::vector<uint8_t> png = claimedsize::pngClaiming(16384, 16384);
    return png;
}

void BM_DamagedHugePngRefused(benchmark::State& state) {
    const std::vector<uint8_t>& png = damagedPng();
    bool refused = true;
    for (auto _ : state) {
        std::optional<platform::RgbaImage> picture = platform::decodePicture(png);
        refused = refused && !picture;
        benchmark::DoNotOptimize(picture);
    }
    if (!refused) state.SkipWithError("the damaged picture was taken");
    const long idle = childPeakBytes([] {});
    const long decoding = childPeakBytes([] { benchmark::DoNotOptimize(platform::decodePicture(damagedPng())); });
    state.counters["file_bytes"] = static_cast<double>(png.size());
    state.counters["extra_peak_bytes"] = idle >= 0 && decoding >= 0 ? static_cast<double>(std::max(0L, decoding - idle)) : -1;
}
BENCHMARK(BM_DamagedHugePngRefused)->Unit(benchmark::kMicrosecond);

}  // namespace
