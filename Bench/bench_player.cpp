// One tick of the run view on a headless drawable: the touches of the tick replayed, the state
// machine stepped once, the frame cleared and presented.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "AppWriter.h"
#include "CRunApp.h"
#include "CRunView.h"
#include "LaunchedBench.h"
#include "RuntimeIPhoneAppDelegate.h"

namespace {

void BM_RunViewTick(benchmark::State& state) {
    AppDescription d = plainApplication(1, true);
    d.frames[0].background = 0x336699;
    platform::ManualClock clock;
    RuntimeIPhoneAppDelegate delegate;
    if (!launchHeadless(delegate, clock, d, "gvd-bench-player.gvd")) {
        state.SkipWithError("no headless view");
        return;
    }
    CRunView* view = delegate.runView();
    CTouch t;
    t.x = 10;
    t.y = 10;
    for (auto _ : state) {
        t.phase = platform::TouchPhase::Began;
        view->touchesBegan({t});
        t.phase = platform::TouchPhase::Ended;
        view->touchesEnded({t});
        view->timerEntry();
    }
    benchmark::DoNotOptimize(delegate.runApp->mouseX);
}
BENCHMARK(BM_RunViewTick);

}  // namespace
