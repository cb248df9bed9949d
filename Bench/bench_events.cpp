// The every-tick list of a frame with 10,000 events of one condition and one action each, evaluated as
// the game loop does once a tick. The figure is the evaluation's own cost per event: the walk of the
// list, the dispatch of the condition and the action, the action passes and the reading of the
// parameters. Two programs: the system object's "always" and "add to a global value"; and a
// condition on an extension type of 1,000 instances that keeps the one instance holding a number
// (every instance is asked), with an action on that type (run on the kept instance).
// Two more figures: a trigger raised by one instance of a type of 8,000 instances, whose event runs
// an action on that type (on the raised instance alone), as each instance's turn in the loop may do;
// and a tick of 4,000 events that each ask whether a group is active.
#include <optional>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AppWriter.h"
#include "BenchSupport.h"
#include "CActExtension.h"
#include "CCndExtension.h"
#include "CEventProgram.h"
#include "CExtLoad.h"
#include "CRunExtension.h"
#include "FrameWriter.h"
#include "ObjectWriter.h"
#include "CFile.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"

namespace {

// The frame start links the program.
using bench::playing;

// The system's "always", evaluated every tick.
EventRecord alwaysEveryTick() {
    EventRecord always = condition(-1, -1);
    always.flags = 0x20;  // evaluated every tick
    return always;
}

// Adds 1 to global value 0.
EventRecord addOneToGlobal() {
    ExpressionWriter one;
    one.integer(1);
    return action(-1, 5, -1, {eventparam::shortValue(50, 0), eventparam::expression(22, 0, one)});
}

struct EveryTickFrame {
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CEventProgram* prog = nullptr;

    explicit EveryTickFrame(int events) {
        AppDescription d = plainApplication(1);
        EventProgramWriter program;
        for (int i = 0; i < events; i++) program.event({alwaysEveryTick()}, {addOneToGlobal()});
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

// An extension whose condition 0 compares the instance's number with its parameter, whose condition 1
// holds when it is raised, and whose action 0 counts.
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
        if (run() == nullptr) return false;
        if (num == 1) return true;
        return num == 0 && number == run()->get_EventExpressionInt(cnd->pParams[0]);
    }
    void action(int num, CActExtension*) override { actions()++; }
    const int32_t number = made()++;
};

constexpr const char16_t* BENCH_EXTENSION = u"CalcRect";

struct InstancesFrame {
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CEventProgram* prog = nullptr;

    // `events` every-tick events of condition 0 and action 0 each; with `triggered`, one event of
    // condition 1 (raised) and action 0 instead.
    InstancesFrame(int events, int instances, bool triggered = false) {
        Numbered::made() = 0;
        previous = CExtLoad::setMaker(BENCH_EXTENSION, CExtMaker{[]() -> CRunExtension* { return new Numbered(); },
                                                                 []() -> int16_t { return 2; }});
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
        if (triggered) program.event({condition(32, -82, 1)}, {action(32, 80, 1)});
        for (int i = 0; i < events && !triggered; i++) {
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
        if (previous) CExtLoad::setMaker(BENCH_EXTENSION, *previous);
    }
    std::optional<CExtMaker> previous;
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

// One instance raises its condition 1, and the event runs the action on it: the cost of one trigger,
// which must not grow with the number of instances of the type.
void triggerPerInstance(benchmark::State& state) {
    const int instances = static_cast<int>(state.range(0));
    InstancesFrame frame(0, instances, true);
    std::vector<CObject*> hosts;
    if (frame.prog != nullptr)
        for (CObject* ho : frame.app->run->rhObjectList)
            if (ho != nullptr) hosts.push_back(ho);
    if (frame.prog == nullptr || static_cast<int>(hosts.size()) != instances) {
        state.SkipWithError("the frame did not start with its instances");
        return;
    }
    const int32_t raised = evrec::makeCode(32, -82);
    Numbered::actions() = 0;
    size_t next = 0;
    for (auto _ : state) {
        frame.prog->handle_Event(hosts[next], raised);
        if (++next == hosts.size()) next = 0;
    }
    if (Numbered::actions() != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("the action did not run once per trigger");
    state.SetItemsProcessed(state.iterations());  // triggers per second
}

// `checks` every-tick events each asking whether the program's one group, which follows them, is
// active, and adding 1 to a global value when it is.
struct GroupChecksFrame {
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CEventProgram* prog = nullptr;

    explicit GroupChecksFrame(int checks) {
        constexpr int GROUP_PARAM = 38;
        AppDescription d = plainApplication(1);
        EventProgramWriter program;
        for (int i = 0; i < checks; i++)
            program.event({alwaysEveryTick(), condition(-1, -12, -1, {eventparam::raw(GROUP_PARAM, {0, 0, 0, 0})})},
                          {addOneToGlobal()});
        // The group, after the checks: the program's last events.
        program.event({condition(-1, -10, -1, {eventparam::shortValue(GROUP_PARAM, 0)})});
        program.event({condition(-1, -11)});
        d.frames[0].events = program.body();
        app = playing(d, bytes);
        prog = app->events.get();
        if (!prog->hasProgram()) return;
        tagEVG group = prog->firstGroup();
        for (int i = 0; i < checks; i++) group = group.next();
        for (tagEVG evg = prog->firstGroup(); evg.p != group.p; evg = evg.next()) {
            tagEVP p = evg.firstEvent().next().firstParam();
            p.writeInt(0, static_cast<int32_t>(group.p - p.p));
        }
    }
};

void groupChecks(benchmark::State& state) {
    const int checks = static_cast<int>(state.range(0));
    GroupChecksFrame frame(checks);
    if (frame.prog == nullptr || frame.prog->rhEventAlways == nullptr) {
        state.SkipWithError("the frame did not start with its events");
        return;
    }
    for (auto _ : state) frame.prog->computeEventList(frame.prog->rhEventAlways, nullptr);
    if (frame.app->getGlobalValueAt(0)->getInt() != static_cast<int64_t>(state.iterations()) * checks)
        state.SkipWithError("not every check found its group active");
    state.SetItemsProcessed(state.iterations() * checks);  // checks per second
}

}  // namespace

BENCHMARK(triggerPerInstance)->Arg(1000)->Arg(8000)->Unit(benchmark::kNanosecond);
BENCHMARK(groupChecks)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(everyTickListOverInstances)->Args({10000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(everyTickList)->Arg(10000)->Unit(benchmark::kMicrosecond);
