// A frame of 1,000 counters run inside a sub-application object whose box fills the window,
// stretched, against the same frame run as the root application plus one renderStretch of a
// picture of the frame's size to the whole window: milliseconds per tick of the parent.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CGRB.h"
#include "CRenderToTexture.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunView.h"
#include "LaunchedBench.h"
#include "RuntimeIPhoneAppDelegate.h"
#include "Tests/Display/RendererTestSupport.h"
#include "Tests/Objects/SubAppGameWriter.h"

namespace {

// Argument 0: the frame as the root application; 1: inside the sub-application object.
void BM_ThousandObjectsInASubApplication(benchmark::State& state) {
    using namespace subapp_test;
    const bool inside = state.range(0) == 1;
    const int n = 1000;
    SubAppGame g;
    g.host.cx = 320, g.host.cy = 240;
    g.host.options = subappoption::autoStart | subappoption::stretch;
    g.fillerObjects = n;
    EventProgramWriter program = eventProgram();
    program.maxObjects = n + 100;
    g.childEvents = program;
    HeadlessRenderer::keepDriverLoaded();
    platform::ManualClock clock;
    RuntimeIPhoneAppDelegate delegate;
    if (!launchHeadless(delegate, clock, subAppGame(g), "gvd-bench-subapp.gvd")) {
        state.SkipWithError("no headless view");
        return;
    }
    CRunView* view = delegate.runView();
    CRunApp* app = delegate.runApp.get();
    if (!inside) app->startFrame = 1;
    view->timerEntry();
    CRun* frameRun = nullptr;
    if (inside) {
        for (CObject* obj : app->run->rhObjectList)
            if (auto* host = dynamic_cast<CGRB*>(obj); host != nullptr && host->subApp) frameRun = host->subApp->run.get();
    } else {
        frameRun = app->run.get();
    }
    if (frameRun == nullptr || frameRun->rhNObjects < n) {
        state.SkipWithError("the frame did not start with its objects");
        return;
    }
    CRenderer* renderer = app->renderer;
    std::unique_ptr<CRenderToTexture> picture;
    if (!inside && renderer != nullptr) picture = std::make_unique<CRenderToTexture>(160, 120, renderer);
    for (auto _ : state) {
        view->timerEntry();
        if (picture) {
            renderer->renderStretch(picture.get(), 0, 0, app->gaCxWin, app->gaCyWin, 0, 0, 160, 120);
            renderer->flush();
        }
    }
    state.counters["objects"] = static_cast<double>(frameRun->rhNObjects);
}
BENCHMARK(BM_ThousandObjectsInASubApplication)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
