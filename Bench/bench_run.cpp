// One tick of the game loop: an empty frame, and a frame whose object table holds 10,000 objects
// with nothing to do. The objects are stand-ins (no object class exists yet): table entries the
// loop hands to the objects' handle, which does nothing, so the figure is the loop's own cost per
// object (slot test, bookkeeping, one call). The tick must not allocate: the counter reports the
// allocations per tick in steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "AppWriter.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"

namespace {
std::atomic<long> allocations{0};
}

// The allocations made so far, for the benchmarks that check that a steady tick makes none.
long benchAllocationCount() { return allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// GCC pairs the inlined free with the operator new above and calls it mismatched; both are ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The stand-ins below are no objects: their turn in the loop, the changed-objects step and the
// teardown leave them alone.
struct StandInParts : CRunLoopParts {
    void handleObject(CRun&, CObject*) override {}
    void modif_ChangedObjects(CRun&) override {}
    void killFrameObjects(CRun&) override {}
};

struct RunningFrame {
    StandInParts parts;
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    ManualRunClock clock;
    std::vector<char> objects;

    explicit RunningFrame(int objectCount) {
        AppDescription d = plainApplication(1);
        EventProgramWriter program;
        program.maxObjects = objectCount > 0 ? objectCount : 500;
        d.frames[0].events = program.body();
        bytes = writeApplication(d);
        app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
        app->load();
        app->startApplication();
        app->run->setClock(&clock);
        app->run->setParts(&parts);
        app->playApplication(false);
        CRun& run = *app->run;
        objects.resize(static_cast<size_t>(objectCount));
        for (int i = 0; i < objectCount; i++)
            run.rhObjectList[static_cast<size_t>(i)] = reinterpret_cast<CObject*>(&objects[static_cast<size_t>(i)]);
        run.rhNObjects = objectCount;
    }
};

void tickFrame(benchmark::State& state) {
    int objectCount = static_cast<int>(state.range(0));
    RunningFrame frame(objectCount);
    CRun& run = *frame.app->run;
    for (int i = 0; i < 10; i++) {
        frame.clock.advance(16);
        run.doRunLoop();
    }
    long before = allocations.load();
    for (auto _ : state) {
        frame.clock.advance(16);
        benchmark::DoNotOptimize(run.doRunLoop());
    }
    long made = allocations.load() - before;
    state.counters["allocs/tick"] = benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
    if (objectCount > 0)
        state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * objectCount,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(tickFrame)->Arg(0)->Arg(10000);

}  // namespace
