// The every-tick list of a frame with 10,000 events of one condition and one action each (the
// system object's "always" and "add to a global value"), evaluated as the game loop does once a
// tick. The figure is the evaluation's own cost per event: the walk of the list, the dispatch of the
// condition and the action, the action pass and the reading of the action's parameter.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AppWriter.h"
#include "CEventProgram.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"

namespace {

struct EveryTickFrame {
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CEventProgram* prog = nullptr;

    explicit EveryTickFrame(int events) {
        AppDescription d = plainApplication(1);
        EventProgramWriter program;
        ExpressionWriter one;
        one.integer(1);
        EventRecord always = condition(-1, -1);
        always.flags = 0x20;  // evaluated every tick
        for (int i = 0; i < events; i++)
            program.event({always},
                          {action(-1, 5, -1, {eventparam::shortValue(50, 0), eventparam::expression(22, 0, one)})});
        d.frames[0].events = program.body();
        bytes = writeApplication(d);
        app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
        app->load();
        app->startApplication();
        app->playApplication(false);
        // The frame start linked the program: every event is on the every-tick list.
        prog = app->events.get();
    }
};

void everyTickList(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    EveryTickFrame frame(events);
    for (auto _ : state) frame.prog->computeEventList(frame.prog->rhEventAlways, nullptr);
    state.SetItemsProcessed(state.iterations() * events);  // events per second
    benchmark::DoNotOptimize(frame.app->getGlobalValueAt(0)->getInt());
}

}  // namespace

BENCHMARK(everyTickList)->Arg(10000)->Unit(benchmark::kMicrosecond);
