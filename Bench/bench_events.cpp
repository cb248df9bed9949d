// The every-tick list of a frame with 10,000 events of one condition and one action each, evaluated as
// the game loop does once a tick. The figure is the evaluation's own cost per event: the walk of the
// list, the dispatch of the condition and the action, the action passes and the reading of the
// parameters. Two programs: the system object's "always" and "add to a global value"; and a
// condition on an extension type of 1,000 instances that keeps the one instance holding a number
// (every instance is asked), with an action on that type (run on the kept instance).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AppWriter.h"
#include "CActExtension.h"
#include "CCndExtension.h"
#include "CEventProgram.h"
#include "CExtLoad.h"
#include "CRunExtension.h"
#include "FrameWriter.h"
#include "ObjectWriter.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"

namespace {

// The application written into `bytes` (which it reads in place), playing its first frame: the frame
// start linked the program.
std::unique_ptr<CRunApp> playing(const AppDescription& d, std::vector<uint8_t>& bytes) {
    bytes = writeApplication(d);
    auto app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
    app->load();
    app->startApplication();
    app->playApplication(false);
    return app;
}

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
        app = playing(d, bytes);
        // Every event is on the every-tick list.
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

// An extension whose condition 0 compares the instance's number with its parameter and whose
// action 0 counts.
class Numbered : public CRunExtension {
public:
    static CRun*& run() {
        static CRun* current = nullptr;
        return current;
    }
    static int32_t& made() {
        static int32_t count = 0;
        return count;
    }
    static int64_t& actions() {
        static int64_t count = 0;
        return count;
    }
    bool condition(int num, CCndExtension* cnd) override {
        return run() != nullptr && num == 0 && number == run()->get_EventExpressionInt(cnd->pParams[0]);
    }
    void action(int num, CActExtension*) override { actions()++; }
    const int32_t number = made()++;
};

constexpr const char16_t* BENCH_EXTENSION = u"CalcRect";

struct InstancesFrame {
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CEventProgram* prog = nullptr;

    InstancesFrame(int events, int instances) {
        Numbered::made() = 0;
        CExtLoad::setMaker(BENCH_EXTENSION, CExtMaker{[]() -> CRunExtension* { return new Numbered(); },
                                                      []() -> int16_t { return 1; }});
        AppDescription d = plainApplication(1);
        d.extensions = std::vector<ExtensionRecord>{{0, BENCH_EXTENSION, u""}};
        d.extensionMaxHandles = 1;
        gvdwriter::ObjectDefinition def;
        def.flags2 = 0x8;
        DataWriter infos;
        gvdwriter::writeObjectInfos(infos, {{1, 32, 0, 0, 0, u"Numbered", def.bytes()}});
        d.objectInfos = infos.bytes;
        std::vector<LevelObjectRecord> objects;
        for (int i = 0; i < instances; i++) objects.push_back({i + 1, 1, i % 300, i % 200, 0, 0, 0});
        d.frames[0].levelObjects = objects;
        EventProgramWriter program;
        program.maxObjects = instances + 100;
        for (int i = 0; i < events; i++) {
            ExpressionWriter n;
            n.integer(i % instances);
            EventRecord cnd = condition(32, -81, 1, {eventparam::expression(22, 0, n)});
            cnd.flags = 0x20;  // evaluated every tick
            program.event({cnd}, {action(32, 80, 1)});
        }
        d.frames[0].events = program.body();
        app = playing(d, bytes);
        prog = app->events.get();
        Numbered::run() = app->run.get();
    }
    ~InstancesFrame() {
        Numbered::run() = nullptr;
        app.reset();
        CExtLoad::setMaker(BENCH_EXTENSION, CExtMaker{});
    }
};

void everyTickListOverInstances(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    const int instances = static_cast<int>(state.range(1));
    InstancesFrame frame(events, instances);
    if (frame.prog == nullptr || frame.prog->rhEventAlways == nullptr || Numbered::made() != instances) {
        state.SkipWithError("the frame did not start with its instances and events");
        return;
    }
    Numbered::actions() = 0;
    for (auto _ : state) frame.prog->computeEventList(frame.prog->rhEventAlways, nullptr);
    if (Numbered::actions() != static_cast<int64_t>(state.iterations()) * events)
        state.SkipWithError("not every event ran its action once");
    state.SetItemsProcessed(state.iterations() * events);  // events per second
}

}  // namespace

BENCHMARK(everyTickListOverInstances)->Args({10000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(everyTickList)->Arg(10000)->Unit(benchmark::kMicrosecond);
