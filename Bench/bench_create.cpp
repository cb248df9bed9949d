// The create action at 1,000 selected parents in one action run, against the same 1,000 objects
// made by direct creations; the create action at 4,000 parents beside the shoot action from 4,000
// shooters, which joins each projectile to the selection as the create action joins what it makes;
// and the zone and line-of-sight picks over 10,000 objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AppWriter.h"
#include "BenchSupport.h"
#include "CEventProgram.h"
#include "CFile.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventRoutines.h"
#include "EventWriter.h"
#include "ObjectWriter.h"

namespace bench_create {

constexpr int16_t PARENT = 1, MADE = 2;
constexpr int16_t MADE_LEVEL_OBJECT = 2;  // the frame's level object of MADE
constexpr int PARENTS = 1000;
constexpr int SHOOTERS = 4000;
constexpr int CROWD = 10000;

// What the event's one action does at each parent object.
enum class Making { create, shoot };

// A running frame of `count` plain actives of the parent type at (i, i), and one event whose one
// action creates a MADE object at each parent, or has each parent shoot one (its condition never
// holds: the benchmark runs the actions itself). There is room for `made` objects more.
struct CreateBench {
    std::vector<uint8_t> data;
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    CEventProgram* prog = nullptr;
    tagEVG group{};

    explicit CreateBench(int count, int made = PARENTS, Making making = Making::create) {
        AppDescription description = plainApplication(1);
        description.objectInfos = bench::plainActives({{PARENT, u"Parent"}, {MADE, u"Made"}});
        EventProgramWriter events;
        events.maxObjects = static_cast<int>(count + made + 10);
        EventPosition atParent;
        atParent.parentOi = PARENT;
        atParent.parentType = gvdwriter::objtype::active;
        atParent.x = 3;
        atParent.dirMask = 1;
        EventRecord act = making == Making::create
                              ? action(OBJ_CREATE, 0, -1, {eventparam::create(atParent, MADE)})
                              : action(gvdwriter::objtype::active, 29, PARENT, {eventparam::shoot(atParent, -1, MADE, 20)});
        events.event({condition(OBJ_SYSTEM, -2)}, {act});
        description.frames[0].events = events.body();
        description.frames[0].levelObjects =
            std::vector<LevelObjectRecord>{{1, PARENT, 0, 0, 0, 0, 0}, {MADE_LEVEL_OBJECT, MADE, 0, 0, 0, 0, 0}};
        run = bench::runningFrame(description, data, app);
        prog = run != nullptr ? run->rhEvtProg : nullptr;
        if (prog == nullptr) return;
        group = prog->firstGroup();
        run->killFrameObjects();
        for (int i = 0; i < count; i++) run->f_CreateObject(-1, PARENT, i, i, 0, 0, -1, -1);
        run->rhMaxObjects = count + made;  // room for the creations and no more
    }
    bool whole(int count) const { return prog != nullptr && run->rhNObjects == count; }
    // Removes the objects made by the benchmark.
    void clear() {
        for (CObject* ho : run->rhObjectList)
            if (ho != nullptr && ho->hoOi == MADE) run->f_KillObject(ho->hoNumber, true);
    }
};

// The event's action run over `parents` parents, none selected by a condition: one object made at
// (or shot by) each, every one of them joining the selection of the made type.
void makeAtEveryParent(benchmark::State& state, int parents, Making making) {
    CreateBench bench(parents, parents, making);
    if (!bench.whole(parents)) {
        state.SkipWithError("the frame was not made");
        return;
    }
    CEventProgram& prog = *bench.prog;
    CObjInfo* madeType = bench.run->rhOiList[static_cast<size_t>(prog.get_OiListOffset(MADE, 2))].get();
    int32_t made = 0, selected = 0;
    for (auto _ : state) {
        // A new event: every parent, none selected by a condition.
        prog.rh2EventCount++;
        prog.rhEventGroup = bench.group;
        prog.call_Actions(bench.group.firstAction());
        state.PauseTiming();
        made = bench.run->rhNObjects - parents;
        selected = madeType->oilNumOfSelected;
        bench.clear();
        state.ResumeTiming();
    }
    if (made != parents || selected != parents) state.SkipWithError("not one object per parent, each selected");
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * parents,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void createAtSelectedParents(benchmark::State& state) { makeAtEveryParent(state, PARENTS, Making::create); }
BENCHMARK(createAtSelectedParents)->Unit(benchmark::kMicrosecond);

void createAtManyParents(benchmark::State& state) { makeAtEveryParent(state, SHOOTERS, Making::create); }
BENCHMARK(createAtManyParents)->Unit(benchmark::kMicrosecond);

void shootFromManyShooters(benchmark::State& state) { makeAtEveryParent(state, SHOOTERS, Making::shoot); }
BENCHMARK(shootFromManyShooters)->Unit(benchmark::kMicrosecond);

void createDirectly(benchmark::State& state) {
    CreateBench bench(PARENTS);
    if (!bench.whole(PARENTS)) {
        state.SkipWithError("the frame was not made");
        return;
    }
    int32_t made = 0;
    for (auto _ : state) {
        // The call the action makes: the level object linking gave the creation, the parent's layer.
        for (int i = 0; i < PARENTS; i++) bench.run->f_CreateObject(MADE_LEVEL_OBJECT, MADE, i + 3, i, 0, 0, 0, -1);
        state.PauseTiming();
        made = bench.run->rhNObjects - PARENTS;
        bench.clear();
        state.ResumeTiming();
    }
    if (made != PARENTS) state.SkipWithError("not every object was made");
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * PARENTS,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(createDirectly)->Unit(benchmark::kMicrosecond);

// A condition of the create-objects object over 10,000 objects with 16 x 16 boxes, on a new event
// each time; `expected` is the number of objects it keeps.
void pickOverTheCrowd(benchmark::State& state, const EventRecord& record, int32_t expected) {
    CreateBench bench(CROWD);
    if (!bench.whole(CROWD)) {
        state.SkipWithError("the frame was not made");
        return;
    }
    for (CObject* ho : bench.run->rhObjectList)
        if (ho != nullptr) ho->hoImgWidth = ho->hoImgHeight = 16, ho->hoImgXSpot = ho->hoImgYSpot = 8;
    DataWriter w;
    EventProgramWriter::writeRecord(w, record, true);
    std::vector<uint8_t> bytes = w.bytes;
    tagEVT cnd{bytes.data()};
    CEventProgram& prog = *bench.prog;
    bool held = false;
    for (auto _ : state) {
        prog.rh2EventCount++;
        held = eventdispatch::callCondition(cnd, bench.run);
    }
    int32_t kept = bench.run->rhOiList[static_cast<size_t>(prog.get_OiListOffset(PARENT, 2))]->oilNumOfSelected;
    if (!held || kept != expected) state.SkipWithError(("the pick kept " + std::to_string(kept) + " objects").c_str());
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(state.iterations()) * CROWD,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

EventParam number(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); }

void pickInAZone(benchmark::State& state) {
    // Objects 2,000 to 6,999 lie inside.
    EventRecord r = condition(OBJ_CREATE, -18, -1,
                              {eventparam::raw(24, DataWriter().i16(2000).i16(-32768).i16(7000).i16(32767).bytes)});
    pickOverTheCrowd(state, r, 5000);
}
BENCHMARK(pickInAZone)->Unit(benchmark::kMicrosecond);

void pickOnALineOfSight(benchmark::State& state) {
    // A line across the diagonal meets the 16 boxes around (5000, 5000), objects 4,993 to 5,008.
    EventRecord r = condition(OBJ_CREATE, -23, -1, {number(0), number(10000), number(10000), number(0)});
    pickOverTheCrowd(state, r, 16);
}
BENCHMARK(pickOnALineOfSight)->Unit(benchmark::kMicrosecond);

}  // namespace bench_create
