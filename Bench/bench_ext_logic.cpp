// The logic extension kinds. A for-each loop over 10,000 objects, one action on the turn's object a
// turn, against its limit: a fast loop of 10,000 turns running that action on one object. A tick
// that tests 8,000 objects for membership of a group of 8,000, against the same tick without the
// test (its limit). The
// Mersenne Twister object's real against std::mt19937 making the same two outputs into a real.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "CRun.h"
#include "Logic/CRunMTRandom.h"
#include "RunClock.h"

namespace {

constexpr int OBJECTS = 10000;
constexpr int DOT = 1, ONE = 2, LOOPS = 3, T_LOOPS = 32;

EventRecord always() { return everyTick(condition(-1, -1)); }
EventParam text(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); }
EventParam number(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); }
// Alterable value A of the objects the event selected, plus 1.
EventRecord addOne(int oi) { return action(2, 32, oi, {eventparam::valueNumber(0), number(1)}); }

// 10,000 dots, one other active and the for-each object, playing the program.
struct LoopFrame {
    explicit LoopFrame(const EventProgramWriter& program, int count = OBJECTS) {
        AppDescription d = plainApplication(1, false);
        gvdwriter::ObjectDefinition values;
        values.oeFlags = 0x100;
        values.flags2 = 0x8;
        gvdwriter::ObjectDefinition loops;
        loops.flags2 = 0x8;
        loops.extension = gvdwriter::extensionBlock(0, 0, 0, {});
        std::vector<gvdwriter::ObjectInfo> infos = {{DOT, 2, 0, 0, 0, u"Dot", values.bytes()},
                                                    {ONE, 2, 0, 0, 0, u"One", values.bytes()},
                                                    {LOOPS, T_LOOPS, 0, 0, 0, u"Loops", loops.bytes()}};
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        d.extensions = std::vector<ExtensionRecord>{{0, u"ForEach", u"", std::nullopt, 0}};
        d.extensionMaxHandles = 1;
        std::vector<LevelObjectRecord> objects = {{1, ONE, 0, 0, 0, 0, 0}, {2, LOOPS, 0, 0, 0, 0, 0}};
        for (int i = 0; i < count; i++) objects.push_back({3 + i, DOT, i % 640, i / 640, 0, 0, 0});
        d.frames[0].levelObjects = objects;
        d.frames[0].events = bench::withSystemConditionCounts(program, count + 10).body();
        run = bench::runningFrame(d, bytes, app);
        if (run != nullptr) run->setClock(&clock);
    }
    void tick() {
        clock.advance(20);
        run->doRunLoop();
    }
    ManualRunClock clock{1000};
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
};

void BM_ForEachLoopOverObjects(benchmark::State& state) {
    EventProgramWriter p;
    p.event({always()}, {action(T_LOOPS, 80, LOOPS, {text(u"L"), eventparam::object(DOT, 2)})});
    p.event({condition(T_LOOPS, -(81 + 4), LOOPS, {text(u"L")})}, {addOne(DOT)});
    LoopFrame f(p);
    if (f.run == nullptr) return state.SkipWithError("the frame did not start");
    for (auto _ : state) f.tick();
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_ForEachLoopOverObjects)->Unit(benchmark::kMillisecond);

// Every dot joins group "G" at the first tick; then each tick adds 1 to the dots of the group.
void groupMembership(benchmark::State& state, bool tested) {
    constexpr int MEMBERS = 8000;
    EventProgramWriter p;
    EventRecord once = condition(-1, -6);
    once.flags |= EVFLAGS_ALWAYS;
    p.event({once}, {action(T_LOOPS, 80 + 5, LOOPS, {eventparam::object(DOT, 2), text(u"G")})});
    if (tested)
        p.event({always(), condition(T_LOOPS, -(81 + 3), LOOPS, {eventparam::object(DOT, 2), text(u"G")})}, {addOne(DOT)});
    else
        p.event({always()}, {addOne(DOT)});
    LoopFrame f(p, MEMBERS);
    if (f.run == nullptr) return state.SkipWithError("the frame did not start");
    f.tick();
    for (auto _ : state) f.tick();
    state.SetItemsProcessed(state.iterations() * MEMBERS);
}
void BM_ForEachGroupMembership(benchmark::State& state) { groupMembership(state, true); }
void BM_ForEachGroupMembershipLimit(benchmark::State& state) { groupMembership(state, false); }
BENCHMARK(BM_ForEachGroupMembership)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForEachGroupMembershipLimit)->Unit(benchmark::kMicrosecond);

void BM_FastLoopOfAsManyTurns(benchmark::State& state) {
    EventProgramWriter p;
    p.event({always()}, {action(-1, 14, -1, {text(u"L"), number(OBJECTS)})});
    p.event({condition(-1, -16, -1, {text(u"L")})}, {addOne(ONE)});
    LoopFrame f(p);
    if (f.run == nullptr) return state.SkipWithError("the frame did not start");
    for (auto _ : state) f.tick();
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_FastLoopOfAsManyTurns)->Unit(benchmark::kMillisecond);

void BM_MTRandomNextDouble(benchmark::State& state) {
    MTRandomMersenne r;
    r.setSeed(5489u);
    for (auto _ : state) benchmark::DoNotOptimize(r.nextDouble());
}
BENCHMARK(BM_MTRandomNextDouble);

void BM_Mt19937TwoOutputsAsAReal(benchmark::State& state) {
    std::mt19937 g(5489u);
    for (auto _ : state) {
        uint32_t a = g() >> 6, b = g() >> 5;
        benchmark::DoNotOptimize((static_cast<double>(a) * 134217728.0 + b) * (1.0 / 9007199254740992.0));
    }
}
BENCHMARK(BM_Mt19937TwoOutputsAsAReal);

}  // namespace
