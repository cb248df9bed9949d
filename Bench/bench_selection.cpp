// Object selection over 10,000 objects of one type: a condition that walks the type's selection and
// removes every other object, and the selection service's filter over the same objects.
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
#include "EventWriter.h"
#include "ObjectSelection.h"
#include "ObjectWriter.h"

namespace {

// Two benchmarks narrow 10,000 objects of one type to the 5,000 with even x: one walks the
// selection and deletes the odd ones, the other passes a predicate to ObjectSelection.
// SelectionBench builds the frame for both, and whole must hold before run or prog is used.
// Raising rh2EventCount before each pass makes it a new event, so it does not continue from the
// selection already narrowed.
constexpr int COUNT = 10000;
constexpr int16_t HANDLE = 1;

// A running frame holding COUNT objects of one type without parts.
struct SelectionBench {
    // Declared before app, so these bytes outlive the application made along with them.
    std::vector<uint8_t> data;
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    CEventProgram* prog = nullptr;

    SelectionBench() {
        AppDescription description = plainApplication(1);
        description.objectInfos = bench::plainActives({{HANDLE, u"Item"}});
        EventProgramWriter events;
        events.maxObjects = COUNT;
        description.frames[0].events = events.body();
        description.frames[0].levelObjects = std::vector<LevelObjectRecord>{{1, HANDLE, 0, 0, 0, 0, 0}};
        run = bench::runningFrame(description, data, app);
        prog = run != nullptr ? run->rhEvtProg : nullptr;
        if (prog == nullptr) return;
        // Clears the object placed by the level record, so the count afterwards can be exactly
        // COUNT.
        run->killFrameObjects();
        for (int i = 0; i < COUNT; i++) run->f_CreateObject(-1, HANDLE, i, i, 0, 0, -1, -1);
    }
    // prog is set only when run is not null, so testing it first guards the access to run.
    bool whole() const { return prog != nullptr && run->rhNObjects == COUNT; }
};

void perObject(benchmark::State& state) {
    // Inverting the rate gives time per object: a pass of 50 microseconds shows as 5 ns.
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * COUNT,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void selectAndNarrow(benchmark::State& state) {
    SelectionBench bench;
    if (!bench.whole()) {
        state.SkipWithError("the frame was not made");
        return;
    }
    CEventProgram& prog = *bench.prog;
    int32_t kept = 0;
    for (auto _ : state) {
        prog.rh2EventCount++;
        for (CObject* o = prog.evt_FirstObject(0); o != nullptr; o = prog.evt_NextObject())
            if ((o->hoX & 1) != 0) prog.evt_DeleteCurrentObject();
        kept = bench.run->rhOiList[0]->oilNumOfSelected;
    }
    // Odd x values are removed, leaving 0, 2 and so on up to 9998.
    if (kept != COUNT / 2) state.SkipWithError("the narrowed selection is wrong");
    perObject(state);
}
BENCHMARK(selectAndNarrow)->Unit(benchmark::kMicrosecond);

// The opposite test to the walk above: true means keep.
bool even(void*, CObject* o) { return (o->hoX & 1) == 0; }

void filterWithTheService(benchmark::State& state) {
    SelectionBench bench;
    if (!bench.whole()) {
        state.SkipWithError("the frame was not made");
        return;
    }
    ObjectSelection service(bench.app.get());
    bool any = false;
    for (auto _ : state) {
        bench.prog->rh2EventCount++;
        any = service.filterObjects(nullptr, HANDLE, false, even);
    }
    if (!any || service.getNumberOfSelected(HANDLE) != COUNT / 2) state.SkipWithError("the filter kept the wrong objects");
    perObject(state);
}
BENCHMARK(filterWithTheService)->Unit(benchmark::kMicrosecond);

}  // namespace
