// The object table: creating 10,000 active objects (movement, animation, sprite part and values)
// and deleting them all at the end of the same tick, and walking one type's chain of 10,000.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AppWriter.h"
#include "CFile.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "ObjectWriter.h"

namespace {

// Used both as the frame's `maxObjects` and as the loop bounds, so one `createAll` asks for
// exactly as many objects as the table was set up for.
constexpr int OBJECTS = 10000;

struct ObjectFrame {
    // Declared before `app` and so destroyed after it, because the application's file is opened on
    // this buffer's data.
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    // Borrowed from `app`, which owns it.
    CRun* run = nullptr;

    ObjectFrame() {
        using namespace gvdwriter;
        AppDescription d = plainApplication(1);
        ObjectDefinition active;
        active.oeFlags = oeflags::movements | oeflags::animations | oeflags::sprites | oeflags::values;
        active.flags2 = 0x8;
        active.values = valuesBlock({1, 2, 3});
        DataWriter w;
        writeObjectInfos(w, {{1, objtype::active, 0, 0, 0, u"Active", active.bytes()}});
        d.objectInfos = w.bytes;
        EventProgramWriter program;
        program.maxObjects = OBJECTS;
        d.frames[0].events = program.body();
        d.frames[0].levelObjects = std::vector<LevelObjectRecord>{{1, 1, 0, 0, 0, 0, 0}};  // loads the definition
        bytes = writeApplication(d);
        app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
        app->load();
        app->startApplication();
        app->playApplication(false);
        run = app->run.get();
        // Removes the object placed only to load the definition, so `rhNObjects` counts nothing
        // but what `createAll` makes.
        run->killFrameObjects();
    }
    // Results of the creations are ignored here, so callers compare the object count with
    // `OBJECTS` afterwards.
    void createAll() {
        for (int i = 0; i < OBJECTS; i++) run->f_CreateObject(-1, 1, i, i, 0, 0, -1, -1);
    }
};

void createThenDeleteInOneTick(benchmark::State& state) {
    ObjectFrame frame;
    CRun& run = *frame.run;
    for (auto _ : state) {
        frame.createAll();
        if (run.rhNObjects != OBJECTS) {
            state.SkipWithError("objects not created");
            break;
        }
        // Deletes by table index, not by handle: with the table full, the objects occupy slots 0
        // to 9,999. `destroy_List` then carries out the deletions queued here.
        for (int i = 0; i < OBJECTS; i++) run.destroy_Add(i);
        run.destroy_List();
        benchmark::DoNotOptimize(run.rhNObjects);
    }
    if (run.rhNObjects != 0) state.SkipWithError("objects left after the deletions");
    // Inverting the rate gives seconds per object: 2 ms for an iteration of 10,000 objects is 200
    // ns each.
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * OBJECTS,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(createThenDeleteInOneTick)->Unit(benchmark::kMillisecond);

// The objects are created once, outside the timed loop, so only the walk is measured.
void walkTypeChain(benchmark::State& state) {
    ObjectFrame frame;
    frame.createAll();
    CRun& run = *frame.run;
    const CObjInfo& info = *run.rhOiList[0];
    // After `SkipWithError` the timed loop below runs no iterations.
    if (info.oilNObjects != OBJECTS) state.SkipWithError("the chain is not whole");
    for (auto _ : state) {
        int64_t sum = 0;
        // `oilObject` holds the first object's table index and each `hoNumNext` the next one; a
        // negative index ends the chain. Summing `hoX` forces a read of every object.
        for (int16_t n = info.oilObject; n >= 0;) {
            CObject* o = run.rhObjectList[static_cast<size_t>(n)];
            sum += o->hoX;
            n = o->hoNumNext;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * OBJECTS,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(walkTypeChain)->Unit(benchmark::kMicrosecond);

}  // namespace
