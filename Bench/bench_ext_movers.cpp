// The kinds that move objects by events: a platform hero at 2,000 hundredths of a pixel a tick on
// each axis, its obstacle tests answered by one event (80 test events a tick), against the limit,
// the event engine raising the same trigger to the same handler 80 times; and move-it stepping
// 10,000 moves a tick, against a plain loop doing the same integer steps.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AppWriter.h"
#include "BenchSupport.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "ExtMoversBlocks.h"
#include "Motion/CRunMoveIt.h"
#include "Motion/CRunPlatform.h"
#include "ObjectWriter.h"

namespace bench_ext_movers {

constexpr int KIND = 32, KIND_OI = 1, ACTIVE_OI = 2;
constexpr int ITEMS = 10000;
constexpr int TESTS_PER_TICK = 80;  // 20 pixels on each axis, two obstacle tests a pixel

// A frame with one object of the kind and `actives` actives; the kind's condition 0 answered by
// its action 1 in one event.
struct KindFrame {
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    CExtension* host = nullptr;

    KindFrame(const char16_t* name, const std::vector<uint8_t>& block, int actives) {
        AppDescription d = plainApplication(1);
        gvdwriter::ObjectDefinition own, active;
        own.flags2 = active.flags2 = 0x8;
        own.extension = gvdwriter::extensionBlock(0, 0, 0, block);
        DataWriter infos;
        gvdwriter::writeObjectInfos(infos, {{KIND_OI, KIND, 0, 0, 0, u"Kind", own.bytes()},
                                            {ACTIVE_OI, gvdwriter::objtype::active, 0, 0, 0, u"A", active.bytes()}});
        d.objectInfos = infos.bytes;
        d.extensions = std::vector<ExtensionRecord>{{0, name, u"", std::nullopt, 0}};
        d.extensionMaxHandles = 1;
        std::vector<LevelObjectRecord> objects = {{1, KIND_OI, 0, 0, 0, 0, 0}};
        for (int i = 0; i < actives; i++) objects.push_back({2 + i, ACTIVE_OI, i % 600, i / 600, 0, 0, 0});
        d.frames[0].levelObjects = objects;
        EventProgramWriter program = bench::withSystemConditionCounts(EventProgramWriter(), actives + 10);
        program.event({condition(KIND, -81, KIND_OI)}, {action(KIND, 81, KIND_OI)});
        d.frames[0].events = program.body();
        app = bench::playing(d, bytes);
        run = app ? app->run.get() : nullptr;
        if (run == nullptr) return;
        for (CObject* ho : run->rhObjectList)
            if (CExtension* h = ho != nullptr ? ho->extensionHost() : nullptr) host = h;
    }
    template <typename T>
    T* kind() const {
        return host != nullptr ? dynamic_cast<T*>(host->ext.get()) : nullptr;
    }
    CObject* firstActive() const {
        for (CObject* ho : run->rhObjectList)
            if (ho != nullptr && ho->hoOi == ACTIVE_OI) return ho;
        return nullptr;
    }
};

gvdwriter::PlatformBlock fastHero() {
    gvdwriter::PlatformBlock b;
    b.numbers = {2000, 2000, 0, 0, 0, 0, 0, 0, 0};
    return b;
}

void platformTestEvents(benchmark::State& state) {
    KindFrame f(u"Platform", fastHero().bytes(), 1);
    CRunPlatform* p = f.kind<CRunPlatform>();
    CObject* hero = f.run != nullptr ? f.firstActive() : nullptr;
    if (p == nullptr || hero == nullptr) return state.SkipWithError("no frame");
    p->ObjFixed = hero->fixedValue();
    p->PFMove.XVelocity = 2000;
    p->PFMove.YVelocity = 2000;
    for (auto _ : state) {
        // Back where it began, its counts as a tick's move leaves them: 20 pixels each way.
        hero->hoX = 100;
        hero->hoY = 100;
        p->PFMove.XMoveCount = 100;
        p->PFMove.YMoveCount = 100;
        p->handleRunObject();
    }
    if (hero->hoX != 120 || hero->hoY != 120) state.SkipWithError("the hero did not move 20 pixels each way");
    state.counters["testsPerTick"] = TESTS_PER_TICK;
}
BENCHMARK(platformTestEvents)->Unit(benchmark::kMicrosecond);

// The limit: the same trigger raised to the same handler as many times.
void platformRaiseLimit(benchmark::State& state) {
    KindFrame f(u"Platform", fastHero().bytes(), 1);
    if (f.host == nullptr) return state.SkipWithError("no frame");
    for (auto _ : state)
        for (int i = 0; i < TESTS_PER_TICK; i++) f.host->generateEvent(0, f.host->getEventParam());
    state.counters["testsPerTick"] = TESTS_PER_TICK;
}
BENCHMARK(platformRaiseLimit)->Unit(benchmark::kMicrosecond);

void moveItItems(benchmark::State& state) {
    KindFrame f(u"MoveIt", {}, ITEMS);
    CRunMoveIt* m = f.kind<CRunMoveIt>();
    if (m == nullptr) return state.SkipWithError("no frame");
    for (CObject* ho : f.run->rhObjectList)
        if (ho != nullptr && ho->hoOi == ACTIVE_OI) m->moveObject(ho, 5000, 4000, INT32_MAX);
    if (m->moveCount() != ITEMS) return state.SkipWithError("not every active is moving");
    for (auto _ : state) m->doMoveStep();
    if (m->moveCount() != ITEMS) state.SkipWithError("a move ended");
    state.counters["items"] = ITEMS;
}
BENCHMARK(moveItItems)->Unit(benchmark::kMicrosecond);

// 20,000 one-step moves arriving in one tick, each raising the arrival event that one event hears.
void moveItArrivals(benchmark::State& state) {
    constexpr int ARRIVALS = 20000;
    KindFrame f(u"MoveIt", {}, ARRIVALS);
    CRunMoveIt* m = f.kind<CRunMoveIt>();
    if (m == nullptr) return state.SkipWithError("no frame");
    std::vector<CObject*> actives;
    for (CObject* ho : f.run->rhObjectList)
        if (ho != nullptr && ho->hoOi == ACTIVE_OI) actives.push_back(ho);
    for (auto _ : state) {
        state.PauseTiming();
        for (CObject* ho : actives) m->moveObject(ho, 300, 200, 1);
        state.ResumeTiming();
        m->doMoveStep();
    }
    if (m->moveCount() != 0 || actives.size() != ARRIVALS) state.SkipWithError("not every move arrived");
    state.counters["arrivals"] = ARRIVALS;
}
BENCHMARK(moveItArrivals)->Unit(benchmark::kMillisecond);

// The limit: the same integer steps over plain arrays.
void moveItLoopLimit(benchmark::State& state) {
    struct Step {
        int32_t sx, sy, dx, dy, cycles, step;
    };
    std::vector<Step> steps;
    std::vector<int32_t> xs(ITEMS), ys(ITEMS);
    for (int i = 0; i < ITEMS; i++) steps.push_back({i % 600, i / 600, 5000, 4000, INT32_MAX, 0});
    for (auto _ : state) {
        for (size_t i = 0; i < steps.size(); i++) {
            Step& s = steps[i];
            if (s.step < s.cycles) s.step++;
            xs[i] = CRunMoveIt::stepPosition(s.sx, s.dx, s.step, s.cycles);
            ys[i] = CRunMoveIt::stepPosition(s.sy, s.dy, s.step, s.cycles);
        }
        benchmark::DoNotOptimize(xs.data());
        benchmark::DoNotOptimize(ys.data());
    }
    state.counters["items"] = ITEMS;
}
BENCHMARK(moveItLoopLimit)->Unit(benchmark::kMicrosecond);

}  // namespace bench_ext_movers
