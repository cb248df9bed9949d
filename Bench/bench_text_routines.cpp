// Object expressions and the text display over many objects: one action over 10,000 selected
// objects whose expression reads each object's x, an alterable value and a flag (12 tokens), per
// evaluation; and the display of a text at a point among 1,000 and 10,000 objects, per action (the
// text at the point is the last object the walk meets).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AppWriter.h"
#include "CEventProgram.h"
#include "CFile.h"
#include "CObject.h"
#include "CRun.h"
#include "BenchSupport.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "ObjectWriter.h"

namespace {

// The handles under which the two object types are written; the level objects, the events and make
// all refer to the types by them.
constexpr int16_t ACTIVE = 1, TEXT = 2;

EventRecord always() { return everyTick(condition(-1, -1)); }

// Starts a one-frame application holding one active type and one text type, then empties the frame
// so that each benchmark fills it through make. The members are destroyed in reverse order, so the
// application goes before `data`. When the start fails, run and prog stay null, and callers check
// prog before anything else.
struct TextBench {
    std::vector<uint8_t> data;
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    CEventProgram* prog = nullptr;

    TextBench(const EventProgramWriter& events, int maxObjects) {
        AppDescription description = plainApplication(1);
        gvdwriter::ObjectDefinition active;
        active.flags2 = 0x8;
        active.oeFlags = 0x100;  // alterable values
        gvdwriter::ObjectDefinition text;
        text.flags2 = 0x8;
        text.kindData = gvdwriter::textsBlock(40, 12, {{0, 0, 0xFFFFFF, u"one"}, {0, 0, 0xFFFFFF, u"two"}}, false);
        DataWriter infos;
        gvdwriter::writeObjectInfos(infos, {{ACTIVE, gvdwriter::objtype::active, 0, 0, 0, u"A", active.bytes()},
                                            {TEXT, gvdwriter::objtype::text, 0, 0, 0, u"T", text.bytes()}});
        description.objectInfos = infos.bytes;
        description.frames[0].events = bench::withSystemConditionCounts(events, maxObjects).body();
        description.frames[0].levelObjects =
            std::vector<LevelObjectRecord>{{1, ACTIVE, 0, 0, 0, 0, 0}, {2, TEXT, 0, 0, 0, 0, 0}};
        run = bench::runningFrame(description, data, app);
        prog = run != nullptr ? run->rhEvtProg : nullptr;
        // The two objects placed by the level go, leaving the benchmark's own objects as the ones
        // to walk.
        if (prog != nullptr) run->killFrameObjects();
    }
    // Gives null when the frame refuses the object, which f_CreateObject reports with a negative
    // number; otherwise the number is the object's index in rhObjectList.
    CObject* make(int16_t oi, int32_t x, int32_t y) {
        int32_t n = run->f_CreateObject(-1, oi, x, y, 0, 0, -1, -1);
        return n >= 0 ? run->rhObjectList[static_cast<size_t>(n)] : nullptr;
    }
};

void expressionOverObjects(benchmark::State& state) {
    constexpr int count = 10000;
    // x = X + ValueN(0) + Flag(3) * 2, each object reading its own parts.
    ExpressionWriter e;
    // With the value and the flag both at 0, an object at x = 7 gets 7 + 0 + 0 * 2 = 7. The action
    // therefore leaves each object where it was, every iteration does the same work, and the check
    // after the loop can look for 7.
    e.object(2, 11, ACTIVE).add().object(2, 30, ACTIVE).integer(0).close().add();
    e.object(2, 13, ACTIVE).integer(3).close().mul().integer(2);
    EventProgramWriter w;
    w.event({always(), condition(2, -17, ACTIVE, {eventparam::expression(22, 4, ExpressionWriter().integer(0))})},
            {action(2, 2, ACTIVE, {eventparam::expression(22, 0, e)})});
    // Room for the 10,000 objects and ten more, so make does not run into the frame's limit.
    TextBench bench(w, count + 10);
    if (bench.prog == nullptr || bench.prog->rhEventAlways == nullptr) {
        state.SkipWithError("the frame was not made");
        return;
    }
    for (int i = 0; i < count; i++) bench.make(ACTIVE, 7, 0);
    // The event list is run directly, without a tick of the frame, so drawing and movement stay
    // out of the time.
    for (auto _ : state) bench.prog->computeEventList(bench.prog->rhEventAlways, nullptr);
    for (CObject* ho : bench.run->rhObjectList)
        if (ho != nullptr && ho->hoOi == ACTIVE && ho->hoX != 7) {
            state.SkipWithError("an object moved");
            break;
        }
    // An inverted rate: time divided by evaluations, in seconds. An iteration of 1 ms over 10,000
    // objects gives 1e-7, that is 100 ns.
    state.counters["ns/evaluation"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(expressionOverObjects)->Unit(benchmark::kMicrosecond);

void displayTextAmong(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    EventPosition point;
    point.x = 500;
    point.y = 600;
    EventProgramWriter w;
    w.event({always()}, {action(3, 81, TEXT, {eventparam::position(point), eventparam::shortValue(31, 1)})});
    TextBench bench(w, count + 10);
    if (bench.prog == nullptr || bench.prog->rhEventAlways == nullptr) {
        state.SkipWithError("the frame was not made");
        return;
    }
    // Objects alternate between the two types on a grid 400 wide: with 10,000 of them x stays
    // below 400 and y reaches 24, so none stands at (500, 600) and only the text made next can
    // match.
    for (int i = 0; i < count - 1; i++) bench.make(i % 2 == 0 ? ACTIVE : TEXT, i % 400, i / 400);
    bench.make(TEXT, 500, 600);
    int32_t before = bench.run->rhNObjects;
    for (auto _ : state) bench.prog->computeEventList(bench.prog->rhEventAlways, nullptr);
    // An unchanged count shows that the action found the text at the point; making a new one would
    // be different work from what is measured.
    if (bench.run->rhNObjects != before) state.SkipWithError("a text was made instead of reused");
    state.counters["ns/action"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(displayTextAmong)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
