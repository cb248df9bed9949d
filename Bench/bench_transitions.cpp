// Each transition effect stepping a 640 x 480 frame transition on the real ES 2 back end (llvmpipe
// headless), beside one full-frame renderBlitFull, the limit each step is measured against; and
// Trame's busiest step per 1 x 1 copy.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <memory>

#include "CRenderToTexture.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CTrans.h"
#include "CTransitionData.h"
#include "ES2Renderer.h"
#include "GLLayer.h"
#include "RunClock.h"
#include "TransitionWriter.h"

namespace {

constexpr int kW = 640, kH = 480;

class View : public IRendererView {
public:
    platform::GLLayer* layer = nullptr;
    platform::GLLayer* rendererLayer() override { return layer; }
    float applicationWidth() override { return kW; }
    float applicationHeight() override { return kH; }
    IRendererApplication* rendererApplication() override { return nullptr; }
};

struct Rig {
    std::unique_ptr<platform::GLLayer> layer;
    View view;
    std::unique_ptr<ES2Renderer> renderer;
    Rig() {
        platform::GLLayerOptions o;
        o.width = kW, o.height = kH, o.headless = true;
        layer = platform::GLLayer::create(o);
        if (!layer) return;
        view.layer = layer.get();
        renderer = std::make_unique<ES2Renderer>();
        if (!renderer->initWithView(&view) || !renderer->resizeFromLayer(layer.get())) {
            renderer.reset();
            return;
        }
        renderer->bindRenderBuffer();
        renderer->updateViewport();
        renderer->useBlending(true);
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

const char* const kCodes[] = {"BAND", "SE00", "SE10", "SE12", "DOOR", "SE03", "MOSA", "SE05", "SE06", "SCRL", "SE01",
                              "SE07", "SE09", "SE13", "SE08", "SE02", "ZIGZ", "SE04", "ZOOM", "SE11", "FADE"};

// An application on the rig's renderer with a manual clock, reading one effect's parameters.
struct EffectApp {
    std::vector<uint8_t> params;
    std::unique_ptr<CFile> file;
    ManualRunClock clock{0};
    CRunApp app;
    CTransitionData data;
    EffectApp(Rig& r, const char* code, const std::vector<int32_t>& values)
        : params(gvdwriter::transitionParameters(code, values)),
          file(CFile::initWithBytes(params.data(), static_cast<int32_t>(params.size()))) {
        app.renderer = r.renderer.get();
        app.startApplication();
        app.run->setClock(&clock);
        app.file = file.get();
        data.dllName = u"twtrans";
        data.transID = code[0] | (code[1] << 8) | (code[2] << 16) | (code[3] << 24);
        data.transDuration = 1000;
    }
    ~EffectApp() { app.file = nullptr; }
    std::unique_ptr<CTrans> make(Rig& r, CRenderToTexture* start, std::unique_ptr<CRenderToTexture> end) {
        clock.now = 0;
        return app.getTransitionManager()->createTransition(data, r.renderer.get(), start, std::move(end), 0);
    }
};

void BM_FullFrameBlit(benchmark::State& state) {
    Rig& r = rig();
    if (!r.renderer) return state.SkipWithError("no ES 2 context");
    CRenderToTexture image(kW, kH, r.renderer.get());
    image.fillWithColor(0x336699);
    for (auto _ : state) {
        r.renderer->renderBlitFull(&image);
        r.renderer->flush();
        glFinish();
    }
}
BENCHMARK(BM_FullFrameBlit)->Unit(benchmark::kMillisecond);

// One step per iteration, the clock moving through the duration and starting again at its end.
void BM_TransitionStep(benchmark::State& state) {
    Rig& r = rig();
    if (!r.renderer) return state.SkipWithError("no ES 2 context");
    const char* code = kCodes[state.range(0)];
    state.SetLabel(code);
    EffectApp effect(r, code, {4, 1, 0});
    ManualRunClock& clock = effect.clock;
    CRenderToTexture start(kW, kH, r.renderer.get());
    auto make = [&] {
        start.fillWithColor(0xFF0000);
        auto end = std::make_unique<CRenderToTexture>(kW, kH, r.renderer.get());
        end->fillWithColor(0x0000FF);
        return effect.make(r, &start, std::move(end));
    };
    auto trans = make();
    double t = 0;
    for (auto _ : state) {
        t += 1000.0 / 60;
        if (t > 1000) {
            state.PauseTiming();
            trans->end();
            trans = make();
            t = 1000.0 / 60;
            state.ResumeTiming();
        }
        clock.now = t;
        trans->stepDraw(1);
        r.renderer->flush();
        glFinish();
    }
    trans->end();
    trans.reset();
}
BENCHMARK(BM_TransitionStep)->DenseRange(0, 20)->Unit(benchmark::kMillisecond);

// Trame's style 2 at its busiest step: a jump from the start to the end copies every pixel once.
void BM_TrameBusiestStep(benchmark::State& state) {
    Rig& r = rig();
    if (!r.renderer) return state.SkipWithError("no ES 2 context");
    EffectApp effect(r, "SE13", {2});
    ManualRunClock& clock = effect.clock;
    CRenderToTexture start(kW, kH, r.renderer.get());
    int64_t copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto trans = effect.make(r, &start, std::make_unique<CRenderToTexture>(kW, kH, r.renderer.get()));
        trans->stepDraw(1);
        clock.now = 1000;
        state.ResumeTiming();
        trans->stepDraw(1);
        r.renderer->flush();
        glFinish();
        state.PauseTiming();
        trans->end();
        copies += static_cast<int64_t>(kW) * kH;  // style 2 from the start to the end copies every pixel
        state.ResumeTiming();
    }
    // Seconds per copy; multiplied by 1e9 this is the figure beside the renderer's per-quad cost.
    state.counters["s_per_copy"] = benchmark::Counter(static_cast<double>(copies),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrameBusiestStep)->Unit(benchmark::kMillisecond)->Iterations(3);

// Mosaic of one-pixel blocks over a 1920 x 1080 frame (2,073,600 blocks), at 60 steps a second:
// argument 0 times the whole effect, argument 1 its last step alone, where nearly every picked block
// is taken and a free one is searched for.
void BM_MosaicOnePixelBlocks(benchmark::State& state) {
    Rig& r = rig();
    if (!r.renderer) return state.SkipWithError("no ES 2 context");
    constexpr int W = 1920, H = 1080;
    const bool lastStepOnly = state.range(0) == 1;
    state.SetLabel(lastStepOnly ? "last step" : "whole effect");
    EffectApp effect(r, "MOSA", {0});  // blocks of 1 pixel
    CRenderToTexture start(W, H, r.renderer.get());
    constexpr int kSteps = 60;
    for (auto _ : state) {
        state.PauseTiming();
        effect.app.run->rh3Graine = 0;
        auto trans = effect.make(r, &start, std::make_unique<CRenderToTexture>(W, H, r.renderer.get()));
        if (!lastStepOnly) state.ResumeTiming();
        for (int k = 0; k <= kSteps; k++) {
            if (lastStepOnly && k == kSteps) state.ResumeTiming();
            effect.clock.now = 1000.0 * k / kSteps;
            trans->stepDraw(1);
            r.renderer->flush();
        }
        glFinish();
        state.PauseTiming();
        trans->end();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MosaicOnePixelBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
