// Events raised from an action, against the same work done outside a raise.
// 1. 100,000 fast-loop turns, each selecting the 1,000 instances of a type, started from an action
//    (outside a raise) or from the actions of an event an instance raised from an action (inside
//    one), the raising event having selected that type too: the time of a tick, and the largest
//    resident size of a process that plays the tick once.
// 2. A tick in which each of 2,000 instances raises a condition its type's event hears, in a frame of
//    3 or of 1,000 object types: the raise's cost must not follow the number of types.
// 3. A tick in which one raise's listener selects again the 1,000 to 20,000 instances the raising
//    event selected, so that the raise notes every one of their links: the same raise every tick
//    reuses the room its notes took; and the notes alone: a raise level opened and closed around a
//    note of each of those links.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "BenchSupport.h"
#include "CActExtension.h"
#include "CCndExtension.h"
#include "CEventProgram.h"
#include "CExtLoad.h"
#include "CExtension.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunExtension.h"
#include "ObjectSelection.h"

namespace {

// Condition 0 holds, condition 1 holds when raised; action 0 counts, action 1 raises condition 1.
class Raiser : public CRunExtension {
public:
    static CRun*& run() {
        static CRun* current = nullptr;
        return current;
    }
    static int64_t& actions() {
        static int64_t count = 0;
        return count;
    }
    bool condition(int num, CCndExtension*) override { return run() != nullptr && (num == 0 || num == 1); }
    void action(int num, CActExtension*) override {
        if (run() == nullptr) return;
        if (num == 0) actions()++;
        if (num == 1 && ho != nullptr) ho->generateEvent(1, 0);
    }
};

constexpr const char16_t* KIND_NAME = u"CalcRect";
constexpr int KIND = 32;

EventRecord holds(int oi) { return condition(KIND, -81, oi); }
EventRecord raised(int oi) { return condition(KIND, -82, oi); }
EventRecord count(int oi) { return action(KIND, 80, oi); }
EventRecord raise(int oi) { return action(KIND, 81, oi); }
EventParam loopName() { return eventparam::expression(45, 0, ExpressionWriter().string(u"n")); }
EventRecord startLoop(int32_t turns) {
    return action(-1, 14, -1, {loopName(), eventparam::expression(22, 0, ExpressionWriter().integer(turns))});
}
EventRecord onLoop() { return condition(-1, -16, -1, {loopName()}); }
EventRecord addToGlobal() {
    return action(-1, 5, -1, {eventparam::shortValue(50, 0), eventparam::expression(22, 0, ExpressionWriter().integer(1))});
}

// A frame of `types` types of the kind: handle 1 has `first` instances, every other type one.
struct RaiseFrame {
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CEventProgram* prog = nullptr;
    std::optional<CExtMaker> previous;

    RaiseFrame(int types, int first, const EventProgramWriter& events) {
        previous = CExtLoad::setMaker(KIND_NAME, CExtMaker{[]() -> CRunExtension* { return new Raiser(); },
                                                           []() -> int16_t { return 2; }});
        AppDescription d = plainApplication(1);
        d.extensions = std::vector<ExtensionRecord>{{0, KIND_NAME, u""}};
        d.extensionMaxHandles = 1;
        gvdwriter::ObjectDefinition def;
        def.flags2 = 0x8;
        std::vector<gvdwriter::ObjectInfo> infos;
        for (int t = 0; t < types; t++) infos.push_back({static_cast<int16_t>(t + 1), KIND, 0, 0, 0, u"Raiser", def.bytes()});
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        std::vector<LevelObjectRecord> objects;
        for (int i = 0; i < first; i++) objects.push_back({static_cast<int>(objects.size()) + 1, 1, i % 300, i % 200, 0, 0, 0});
        for (int t = 1; t < types; t++) objects.push_back({static_cast<int>(objects.size()) + 1, t + 1, 0, 0, 0, 0, 0});
        d.frames[0].levelObjects = objects;
        EventProgramWriter program = events;
        program.maxObjects = static_cast<int16_t>(objects.size() + 100);
        d.frames[0].events = program.body();
        app = bench::playing(d, bytes);
        prog = app->events.get();
        Raiser::run() = app->run.get();
    }
    ~RaiseFrame() {
        Raiser::run() = nullptr;
        app.reset();
        if (previous) CExtLoad::setMaker(KIND_NAME, *previous);
    }
    RaiseFrame(const RaiseFrame&) = delete;
    RaiseFrame& operator=(const RaiseFrame&) = delete;
    bool ready() const { return prog != nullptr && prog->rhEventAlways != nullptr; }
    void tick() const { prog->computeEventList(prog->rhEventAlways, nullptr); }
};

constexpr int TURNS = 100000, SELECTED = 1000;

// Handle 1: the 1,000 instances each turn selects; handle 2: the instance that raises.
EventProgramWriter loopProgram(bool inRaise) {
    EventProgramWriter p = bench::withSystemConditionCounts(EventProgramWriter{}, SELECTED + 100);
    if (inRaise) {
        p.event({everyTick(holds(1))}, {raise(2)});
        p.event({raised(2)}, {startLoop(TURNS)});
    } else {
        p.event({everyTick(holds(1))}, {startLoop(TURNS)});
    }
    p.event({onLoop(), holds(1)}, {addToGlobal()});
    return p;
}

// The largest resident size of a child that makes the frame and plays one tick, in bytes.
long peakOfOneTick(bool inRaise) {
    const pid_t child = fork();
    if (child == 0) {
        RaiseFrame f(2, SELECTED, loopProgram(inRaise));
        if (f.ready()) f.tick();
        _exit(f.ready() ? 0 : 1);
    }
    if (child < 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss * 1024L;
}

// range(0): 1 inside a raise, 0 outside.
void fastLoopTurnsInARaise(benchmark::State& state) {
    const bool inRaise = state.range(0) != 0;
    RaiseFrame f(2, SELECTED, loopProgram(inRaise));
    if (!f.ready()) {
        state.SkipWithError("the frame did not start with its events");
        return;
    }
    CValue* turns = f.app->getGlobalValueAt(0);
    const int32_t before = turns->getInt();
    for (auto _ : state) f.tick();
    if (turns->getInt() - before != static_cast<int64_t>(state.iterations()) * TURNS)
        state.SkipWithError("the loop did not run its turns");
    state.SetItemsProcessed(state.iterations() * TURNS);  // turns per second
    state.counters["peak_bytes"] = static_cast<double>(peakOfOneTick(inRaise));
}
BENCHMARK(fastLoopTurnsInARaise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

constexpr int RAISERS = 2000;

// Each of the 2,000 instances of handle 1 raises its condition, which an event hears.
void heardRaisesAmongTypes(benchmark::State& state) {
    const int types = static_cast<int>(state.range(0));
    EventProgramWriter p = bench::withSystemConditionCounts(EventProgramWriter{}, RAISERS + types + 100);
    p.event({everyTick(holds(1))}, {raise(1)});
    p.event({raised(1)}, {count(1)});
    RaiseFrame f(types, RAISERS, p);
    if (!f.ready()) {
        state.SkipWithError("the frame did not start with its events");
        return;
    }
    Raiser::actions() = 0;
    for (auto _ : state) f.tick();
    if (Raiser::actions() != static_cast<int64_t>(state.iterations()) * RAISERS)
        state.SkipWithError("not every raise was heard once");
    state.SetItemsProcessed(state.iterations() * RAISERS);  // raises per second
}
BENCHMARK(heardRaisesAmongTypes)->Arg(3)->Arg(1000)->Unit(benchmark::kMillisecond);

// Handle 1: the instances the raising event selects and the listener selects again; handle 2: the
// instance that raises, once a tick.
void raiseNotingManyLinks(benchmark::State& state) {
    const int selected = static_cast<int>(state.range(0));
    EventProgramWriter p = bench::withSystemConditionCounts(EventProgramWriter{}, selected + 100);
    p.event({everyTick(holds(1))}, {raise(2)});
    p.event({raised(2), holds(1)}, {count(2)});
    RaiseFrame f(2, selected, p);
    if (!f.ready()) {
        state.SkipWithError("the frame did not start with its events");
        return;
    }
    Raiser::actions() = 0;
    for (auto _ : state) f.tick();
    if (Raiser::actions() != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("the raise was not heard once a tick");
    state.SetItemsProcessed(state.iterations() * selected);  // links noted per second
}
BENCHMARK(raiseNotingManyLinks)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The level kept around the notes selects handle 1, whose links are then noted one by one.
void raiseLinkNotes(benchmark::State& state) {
    const int selected = static_cast<int>(state.range(0));
    RaiseFrame f(2, selected, bench::withSystemConditionCounts(EventProgramWriter{}, selected + 100));
    CRun* run = f.app->run.get();
    if (f.prog == nullptr || run == nullptr || !run->objectSelection) {
        state.SkipWithError("the frame did not start");
        return;
    }
    std::vector<const CObject*> objects;
    for (CObject* ho : run->rhObjectList)
        if (ho != nullptr && ho->hoOi == 1) objects.push_back(ho);
    for (auto _ : state) {
        run->objectSelection->selectAll(1);
        f.prog->keepActionList();
        for (const CObject* ho : objects) f.prog->keepLink(ho);
        f.prog->restoreActionList();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));  // notes per second
}
BENCHMARK(raiseLinkNotes)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
