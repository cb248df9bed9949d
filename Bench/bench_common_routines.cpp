// The routines common to the object kinds over many objects: a walker condition (compare x) and a
// common action (set x) over 10,000 selected objects, beside a plain loop over the same objects
// doing the same work; and 1,000 pairs of objects that keep overlapping, each raising its collision
// trigger every tick, with the allocations a steady tick makes; and a crowd of one type whose
// objects each touch a few dozen others, where every collision after the first tick is a repeat
// that runs the event's bounce action alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AppWriter.h"
#include "BenchSupport.h"
#include "CEventProgram.h"
#include "CFile.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunLoopParts.h"
#include "EventWriter.h"
#include "ObjectWriter.h"

long benchAllocationCount();

namespace {

constexpr int16_t FIRST = 1, SECOND = 2;

ExpressionWriter number(int32_t v) { return ExpressionWriter().integer(v); }
EventRecord always() { return everyTick(condition(-1, -1)); }

// A running frame of two object types without parts; `make` fills it once the program is linked.
struct CommonBench {
    std::vector<uint8_t> data;
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    CEventProgram* prog = nullptr;

    CommonBench(const EventProgramWriter& events, int maxObjects) {
        AppDescription description = plainApplication(1);
        description.objectInfos = bench::plainActives({{FIRST, u"One"}, {SECOND, u"Two"}});
        description.frames[0].events = bench::withSystemConditionCounts(events, maxObjects).body();
        description.frames[0].levelObjects =
            std::vector<LevelObjectRecord>{{1, FIRST, 0, 0, 0, 0, 0}, {2, SECOND, 0, 0, 0, 0, 0}};
        run = bench::runningFrame(description, data, app);
        prog = run != nullptr ? run->rhEvtProg : nullptr;
        if (prog != nullptr) run->killFrameObjects();
    }
    CObject* make(int16_t oi, int32_t x) {
        int32_t n = run->f_CreateObject(-1, oi, x, 0, 0, 0, -1, -1);
        return n >= 0 ? run->rhObjectList[static_cast<size_t>(n)] : nullptr;
    }
};

constexpr int COUNT = 10000;

void perObject(benchmark::State& state, int count) {
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every object passes the comparison; with `act`, each then takes x = its x.
void walkerOver(benchmark::State& state, bool act) {
    EventProgramWriter w;
    std::vector<EventRecord> actions = {action(-1, 0)};
    if (act) actions = {action(2, 2, FIRST, {eventparam::expression(22, 0, number(7))})};
    w.event({always(), condition(2, -17, FIRST, {eventparam::expression(22, 4, number(0))})}, actions);
    CommonBench bench(w, COUNT + 10);
    if (bench.prog == nullptr || bench.prog->rhEventAlways == nullptr) {
        state.SkipWithError("the frame was not made");
        return;
    }
    for (int i = 0; i < COUNT; i++) bench.make(FIRST, 7);
    for (auto _ : state) bench.prog->computeEventList(bench.prog->rhEventAlways, nullptr);
    int kept = bench.run->rhOiList[0]->oilNumOfSelected;
    if (kept != COUNT) state.SkipWithError("the walker kept the wrong objects");
    perObject(state, COUNT);
}
void compareX(benchmark::State& state) { walkerOver(state, false); }
void compareXThenSetX(benchmark::State& state) { walkerOver(state, true); }
BENCHMARK(compareX)->Unit(benchmark::kMicrosecond);
BENCHMARK(compareXThenSetX)->Unit(benchmark::kMicrosecond);

// The limit: the same comparison and store in a plain loop over the type's chain.
void plainLoopOverTheObjects(benchmark::State& state) {
    CommonBench bench(EventProgramWriter{}, COUNT + 10);
    if (bench.prog == nullptr) {
        state.SkipWithError("the frame was not made");
        return;
    }
    for (int i = 0; i < COUNT; i++) bench.make(FIRST, 7);
    CRun& run = *bench.run;
    int32_t kept = 0;
    for (auto _ : state) {
        kept = 0;
        for (int16_t n = run.rhOiList[0]->oilObject; n >= 0; n = run.rhObjectList[static_cast<size_t>(n)]->hoNumNext) {
            CObject* ho = run.rhObjectList[static_cast<size_t>(n)];
            if (ho->hoX >= 0) {
                CRun::setXPosition(ho, 7);
                kept++;
            }
        }
        benchmark::DoNotOptimize(kept);
    }
    if (kept != COUNT) state.SkipWithError("the loop missed objects");
    perObject(state, COUNT);
}
BENCHMARK(plainLoopOverTheObjects)->Unit(benchmark::kMicrosecond);

// 1,000 pairs that keep overlapping: each tick moves every object's no-repeat lists on and raises
// each pair's collision; after the first tick only the once-only check runs.
void collisionTriggers(benchmark::State& state) {
    constexpr int PAIRS = 1000;
    EventProgramWriter w;
    EventRecord hit = condition(2, -14, FIRST, {eventparam::object(SECOND, 2)});
    hit.identifier = 3;
    w.event({hit}, {action(-1, 5, -1, {eventparam::shortValue(50, 0), eventparam::expression(22, 0, number(1))})});
    CommonBench bench(w, 2 * PAIRS + 10);
    if (bench.prog == nullptr) {
        state.SkipWithError("the frame was not made");
        return;
    }
    std::vector<std::pair<CObject*, CObject*>> pairs;
    for (int i = 0; i < PAIRS; i++) pairs.emplace_back(bench.make(FIRST, i), bench.make(SECOND, i));
    CRunLoopParts steps;
    CEventProgram& prog = *bench.prog;
    const int32_t code = evrec::makeCode(2, -14);
    auto tick = [&] {
        for (auto& [a, b] : pairs) {
            steps.handleObject(*bench.run, a);
            steps.handleObject(*bench.run, b);
        }
        for (auto& [a, b] : pairs) {
            prog.rhCurParam[0] = SECOND;
            prog.rh1stObjectNumber = b->hoNumber;
            prog.handle_Event(a, code);
        }
    };
    for (int i = 0; i < 3; i++) tick();  // the lists reach their steady size
    long before = benchAllocationCount();
    int64_t ticks = 0;
    for (auto _ : state) {
        tick();
        ticks++;
    }
    double perTick = ticks > 0 ? static_cast<double>(benchAllocationCount() - before) / static_cast<double>(ticks) : 0;
    if (bench.run->rhApp->getGlobalValueAt(0)->getInt() != PAIRS) state.SkipWithError("the collisions ran more than once");
    state.counters["allocations/tick"] = perTick;
    state.counters["ns/trigger"] = benchmark::Counter(static_cast<double>(state.iterations()) * PAIRS,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(collisionTriggers)->Unit(benchmark::kMicrosecond);

// A crowd of one type: each object touches the next NEIGHBOURS objects of the crowd, and the pair's
// collision is raised as each of the two is handled, as the collision pass raises it. After the
// first tick every collision is a repeat, and only the bounce action runs (the objects have no
// movement, so it finds nothing to bounce): what is measured is the event's own path.
void repeatedCrowdCollisions(benchmark::State& state) {
    constexpr int CROWD = 2000, NEIGHBOURS = 32;
    EventProgramWriter w;
    EventRecord hit = condition(2, -14, FIRST, {eventparam::object(FIRST, 2)});
    hit.identifier = 3;
    w.event({hit}, {action(2, 9, FIRST),
                    action(-1, 5, -1, {eventparam::shortValue(50, 0), eventparam::expression(22, 0, number(1))})});
    CommonBench bench(w, CROWD + 10);
    if (bench.prog == nullptr) {
        state.SkipWithError("the frame was not made");
        return;
    }
    std::vector<CObject*> crowd;
    for (int i = 0; i < CROWD; i++) crowd.push_back(bench.make(FIRST, i));
    CRunLoopParts steps;
    CEventProgram& prog = *bench.prog;
    const int32_t code = evrec::makeCode(2, -14);
    auto tick = [&] {
        for (int i = 0; i < CROWD; i++) {
            CObject* ho = crowd[static_cast<size_t>(i)];
            steps.handleObject(*bench.run, ho);
            for (int k = -NEIGHBOURS; k <= NEIGHBOURS; k++) {
                if (k == 0) continue;
                CObject* other = crowd[static_cast<size_t>((i + k + CROWD) % CROWD)];
                prog.rhCurParam[0] = FIRST;
                prog.rh1stObjectNumber = other->hoNumber;
                prog.handle_Event(ho, code);
            }
        }
    };
    for (int i = 0; i < 3; i++) tick();  // the lists reach their steady size
    int64_t stopsBefore = prog.rh2ActionCount;
    for (auto _ : state) tick();
    // Every collision of a steady tick is a repeat: each ran the bounce action alone.
    const int64_t events = static_cast<int64_t>(state.iterations()) * CROWD * 2 * NEIGHBOURS;
    if (prog.rh2ActionCount - stopsBefore != events) state.SkipWithError("a collision ran other than its stops");
    state.counters["ns/collision"] = benchmark::Counter(static_cast<double>(events),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(repeatedCrowdCollisions)->Unit(benchmark::kMillisecond);

}  // namespace
