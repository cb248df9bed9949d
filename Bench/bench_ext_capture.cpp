// The screen capture object: a 1280 x 720 window captured and saved as a PNG file in Documents,
// beside libpng writing the same pixels alone (the limit); and the tick of the run view with a
// capture object, which keeps the presented image readable, beside the same tick without one,
// headless and in a window.
#include <benchmark/benchmark.h>
#include <png.h>

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "CRunApp.h"
#include "CRunView.h"
#include "Clock.h"
#include "Device/CRunCapture.h"
#include "RunClock.h"
#include "Tests/Extensions/Device/CaptureGameWriter.h"

namespace {

using namespace capturetest;

constexpr int WIDE = 1280, HIGH = 720;

// The 1280 x 720 capture game played by a run view, headless or in a window shown on the display,
// Documents in a temporary folder.
struct WideGame {
    explicit WideGame(bool headless = true) {
        char pattern[] = "/tmp/gvd-capture-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        folder = pattern;
        CaptureGame g;
        g.width = WIDE;
        g.height = HIGH;
        g.captureBlock = gvdwriter::CaptureBlock{u"Documents"}.bytes(true);
        bytes = writeApplication(captureGame(g));
        for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0", "libglapi.so.0"})
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
        view = CRunView::initWithFrame(WIDE, HIGH, headless, &clock);
        app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
        if (view == nullptr || app == nullptr || !app->load()) return;
        app->folders.documents = folder + "/Documents";
        view->initApplication(app.get());
        if (app->run) app->run->setClock(&runClock);
        for (int i = 0; i < 3; i++) tick();
        capture = devicetest::extensionOf<CRunCapture>(app->run.get());
    }
    ~WideGame() {
        if (view != nullptr && app != nullptr) {
            app->endApplication();
            view->initApplication(nullptr);
        }
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    void tick() {
        view->timerEntry();
        runClock.advance(16);
    }
    bool ready() {
        int32_t w = 0, h = 0;
        return capture != nullptr && view->presentedImage(w, h) != nullptr && w == WIDE && h == HIGH;
    }

    std::string folder;
    std::vector<uint8_t> bytes;
    platform::ManualClock clock;
    ManualRunClock runClock;
    std::unique_ptr<CRunView> view;
    std::unique_ptr<CRunApp> app;
    CRunCapture* capture = nullptr;
};

// With the argument 1 a tick comes before each capture, which then reads the presented picture
// back from its target first; with 0 the picture read once is saved again and again.
void captureWindowSaved(benchmark::State& state) {
    WideGame l;
    CRunCapture* c = l.capture;
    if (!l.ready()) {
        state.SkipWithError("the game did not start at 1280 x 720");
        return;
    }
    const bool afterATick = state.range(0) != 0;
    c->setFilename(u"window.png");
    for (auto _ : state) {
        if (afterATick) l.tick();
        if (!c->capture(CRunCapture::Kind::window)) {
            state.SkipWithError("nothing was written");
            return;
        }
    }
    state.SetLabel(afterATick ? "a tick and the read-back before each" : "the picture read once");
}
BENCHMARK(captureWindowSaved)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// libpng alone: the same RGBA rows written as RGB to a file, default settings.
bool writePlainPng(const std::string& path, const std::vector<uint8_t>& rgba) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, WIDE, HIGH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        for (int r = 0; r < HIGH; r++) png_write_row(png, &rgba[static_cast<size_t>(r) * WIDE * 4]);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

void captureWindowPlainLibpng(benchmark::State& state) {
    WideGame l;
    if (!l.ready()) {
        state.SkipWithError("the game did not start at 1280 x 720");
        return;
    }
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = *l.view->presentedImage(w, h);
    const std::string path = l.folder + "/plain.png";
    for (auto _ : state)
        if (!writePlainPng(path, pixels)) {
            state.SkipWithError("libpng failed");
            return;
        }
}
BENCHMARK(captureWindowPlainLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tick of the timed loop, a function of its own so that an instruction count can be limited to it.
[[gnu::noinline]] void timedTick(WideGame& l) { l.tick(); }

// Ticks of the 1280 x 720 game. 0: the capture object lets its view go, so the tick presents
// straight into the drawable; 1: the capture object lives, the ticks draw into its targets in turn
// (headless: not drawn into the drawable); 2: the same, each target then drawn into the drawable
// (as with a window shown); 3: no capture object but every presented image read back from the
// drawable (what the capture object cost before it had targets).
void captureTickKeepingTheImage(benchmark::State& state) {
    WideGame l;
    if (!l.ready()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const int64_t how = state.range(0);
    if (how == 0 || how == 3) l.view->releasePresentedImage();
    l.view->targetsToDrawable = how == 2;
    l.view->captureFrames = how == 3;
    for (int i = 0; i < 2; i++) l.tick();
    for (auto _ : state) timedTick(l);
    l.view->captureFrames = false;
    if (how == 0 || how == 3) l.view->holdPresentedImage();
    const char* labels[] = {"without", "targets, headless", "targets drawn into the drawable", "read back each tick"};
    state.SetLabel(labels[static_cast<size_t>(how) % 4]);
}
BENCHMARK(captureTickKeepingTheImage)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same ticks in a window shown on the display (an X server, Xvfb will do), each presented to it.
// 0: no capture object (the limit); 1: a capture object lives. The video system keeps the driver it
// started with for the whole process, so this runs only when asked, alone:
// GVD_BENCH_WINDOW=1 engine_bench --benchmark_filter=captureTickInAWindow.
void captureTickInAWindow(benchmark::State& state) {
    if (std::getenv("GVD_BENCH_WINDOW") == nullptr) {
        state.SkipWithError("needs a display: GVD_BENCH_WINDOW=1, run alone");
        return;
    }
    WideGame l(false);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0) {
        state.SkipWithError("no window shown: run it alone, on a display");
        return;
    }
    if (!l.ready()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const bool holder = state.range(0) != 0;
    if (!holder) l.view->releasePresentedImage();
    for (int i = 0; i < 2; i++) l.tick();
    for (auto _ : state) timedTick(l);
    if (!holder) l.view->holdPresentedImage();
    state.SetLabel(holder ? "a capture object" : "without");
}
BENCHMARK(captureTickInAWindow)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
