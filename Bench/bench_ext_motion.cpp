// The direction and distance object's list of the nearest objects: listing 10,000 actives by its
// action 1 (one action call handing out every instance), then its expression 8 for the nearest and
// for the 5,000th nearest, against the limit, a library n-th element selection over a copy of the
// same (distance, index) pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "AppWriter.h"
#include "BenchSupport.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "ExtMotionBlocks.h"
#include "Motion/CRunAdvDir.h"
#include "ObjectWriter.h"

namespace bench_ext_motion {

constexpr int OBJECTS = 10000;
constexpr int KIND = 32, KIND_OI = 1, ACTIVE_OI = 2;

// The AdvDir object and 10,000 actives; the program's first event lists them from (0, 0), and its
// action's further parameters are expression 8 for n = 0 and n = 5,000.
struct ListingFrame {
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    CRunAdvDir* kind = nullptr;
    tagEVT listing{};
    tagEVP nearest, middle;

    ListingFrame() {
        AppDescription d = plainApplication(1);
        gvdwriter::ObjectDefinition own, active;
        own.flags2 = active.flags2 = 0x8;
        own.extension = gvdwriter::extensionBlock(0, 0, 0, gvdwriter::advDirBlock(32));
        DataWriter infos;
        gvdwriter::writeObjectInfos(infos, {{KIND_OI, KIND, 0, 0, 0, u"Ranks", own.bytes()},
                                            {ACTIVE_OI, gvdwriter::objtype::active, 0, 0, 0, u"A", active.bytes()}});
        d.objectInfos = infos.bytes;
        d.extensions = std::vector<ExtensionRecord>{{0, u"AdvDir", u"", std::nullopt, 0}};
        d.extensionMaxHandles = 1;
        std::vector<LevelObjectRecord> objects = {{1, KIND_OI, 0, 0, 0, 0, 0}};
        for (int i = 0; i < OBJECTS; i++)
            objects.push_back({2 + i, ACTIVE_OI, (i * 7919) % 4000, (i * 104729) % 3000, 0, 0, 0});
        d.frames[0].levelObjects = objects;
        EventProgramWriter program;
        program.maxObjects = OBJECTS + 10;
        program.nConditions = {6, 12, 23, 5, 10, 9, 26, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4};
        EventPosition origin;
        ExpressionWriter n0, n5000;
        n0.object(KIND, 80 + CRunAdvDir::EXP_GET_FIXED_OBJ, KIND_OI).integer(0).close();
        n5000.object(KIND, 80 + CRunAdvDir::EXP_GET_FIXED_OBJ, KIND_OI).integer(OBJECTS / 2).close();
        program.event({condition(-1, -1)},
                      {action(KIND, 80 + CRunAdvDir::ACT_GET_OBJECTS, KIND_OI,
                              {eventparam::object(ACTIVE_OI, 2), eventparam::position(origin)}),
                       action(-1, 0, -1, {eventparam::expression(22, 0, n0), eventparam::expression(22, 0, n5000)})});
        d.frames[0].events = program.body();
        app = bench::playing(d, bytes);
        run = app ? app->run.get() : nullptr;
        if (run == nullptr) return;
        for (CObject* ho : run->rhObjectList)
            if (CExtension* host = ho != nullptr ? ho->extensionHost() : nullptr)
                kind = dynamic_cast<CRunAdvDir*>(host->ext.get());
        tagEVG group = run->rhEvtProg->firstGroup();
        listing = group.firstAction();
        tagEVT queries = listing.next();
        nearest = queries.param(0);
        middle = queries.param(1);
    }
    // One listing, as the first action 1 of a game loop runs it.
    void list() {
        run->rh4EventCount++;
        run->rhEvtProg->rh2EventCount++;  // a new evaluation: every instance selected
        run->rhEvtProg->rhEventGroup = run->rhEvtProg->firstGroup();
        run->rhEvtProg->call_Actions(listing);
    }
};

void advDirListing(benchmark::State& state) {
    ListingFrame f;
    if (f.kind == nullptr) return state.SkipWithError("no frame");
    f.list();
    if (f.kind->CurrentObject != OBJECTS) return state.SkipWithError("not every object was listed");
    for (auto _ : state) f.list();
    state.counters["objects"] = f.kind->CurrentObject;
}
BENCHMARK(advDirListing)->Unit(benchmark::kMicrosecond);

void query(benchmark::State& state, bool middle) {
    ListingFrame f;
    if (f.kind == nullptr) return state.SkipWithError("no frame");
    f.list();
    if (f.kind->CurrentObject != OBJECTS) return state.SkipWithError("not every object was listed");
    tagEVP param = middle ? f.middle : f.nearest;
    for (auto _ : state) {
        f.run->rhCurTempValue = f.run->rhBaseTempValues;
        benchmark::DoNotOptimize(f.run->get_EventExpressionInt(param));
    }
}
void advDirNearest(benchmark::State& state) { query(state, false); }
void advDirNth5000(benchmark::State& state) { query(state, true); }
BENCHMARK(advDirNearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(advDirNth5000)->Unit(benchmark::kMicrosecond);

// The limit: the same pairs copied and selected by the library.
void nthElementLimit(benchmark::State& state) {
    ListingFrame f;
    if (f.kind == nullptr) return state.SkipWithError("no frame");
    f.list();
    std::vector<std::pair<float, int32_t>> pairs, scratch;
    for (int32_t i = 0; i < f.kind->CurrentObject; i++) pairs.emplace_back(f.kind->Distance[static_cast<size_t>(i)], i);
    const auto n = static_cast<long>(state.range(0));
    for (auto _ : state) {
        scratch.assign(pairs.begin(), pairs.end());
        std::nth_element(scratch.begin(), scratch.begin() + n, scratch.end());
        benchmark::DoNotOptimize(f.kind->FFixed[static_cast<size_t>(scratch[static_cast<size_t>(n)].second)]);
    }
}
BENCHMARK(nthElementLimit)->Arg(0)->Arg(OBJECTS / 2)->Unit(benchmark::kMicrosecond);

}  // namespace bench_ext_motion
