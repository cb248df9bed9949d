// The expression evaluator over a parameter of 20 tokens:
// 1 + 2 * 3 - (4 + 5) * 6 / 7 + 8 mod 3, then the end token. Integers only: an evaluation works in
// the preallocated stacks and allocates nothing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "CExtLoader.h"
#include "CRun.h"
#include "CRunApp.h"
#include "DataWriter.h"
#include "EventWriter.h"
#include "RunClock.h"

namespace {

void evaluateTwentyTokens(benchmark::State& state) {
    ExpressionWriter e;
    e.integer(1).add().integer(2).mul().integer(3).sub().open().integer(4).add().integer(5).close().mul()
        .integer(6).div().integer(7).add().integer(8).mod().integer(3);
    DataWriter w;
    EventProgramWriter::writeParam(w, eventparam::expression(PARAM_EXPRESSION, 0, e));
    std::vector<uint8_t> bytes = w.bytes;
    CRun run(nullptr);
    tagEVP param{bytes.data()};
    if (run.get_EventExpressionInt(param) != 1 + 2 * 3 - 9 * (6 / 7) + 8 % 3) {
        state.SkipWithError("wrong value");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(run.get_EventExpressionInt(param));
    state.counters["ns/evaluation"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(evaluateTwentyTokens);

// 1000 + (U - U - ... - U - 5) with N calls of an extension kind without counts and without an
// instance: each call followed by a minus is read by the structure of the whole expression, in two
// passes over it, so the time grows linearly with N.
void evaluateChainOfCallsWithoutCount(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ExpressionWriter e;
    e.integer(1000).add().open();
    for (int i = 0; i < n; i++) e.object(33, 80, 1).sub();
    e.integer(5).close();
    DataWriter w;
    EventProgramWriter::writeParam(w, eventparam::expression(PARAM_EXPRESSION, 0, e));
    std::vector<uint8_t> bytes = w.bytes;
    CRun run(nullptr);
    tagEVP param{bytes.data()};
    if (run.get_EventExpressionInt(param) != 995) {
        state.SkipWithError("wrong value");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(run.get_EventExpressionInt(param));
    state.counters["ns/evaluation"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(evaluateChainOfCallsWithoutCount)->Arg(12)->Arg(24)->Arg(48)->Arg(96)->Arg(500)->Arg(1000)->Arg(2000);

// Evaluates the expression, a parameter outside any program, in a file that tells the usual ending
// codes (the third argument not 0) or none; answers its size in bytes.
size_t evaluateOutsideAProgram(benchmark::State& state, const ExpressionWriter& e) {
    DataWriter w;
    EventProgramWriter::writeParam(w, eventparam::expression(PARAM_EXPRESSION, 0, e));
    std::vector<uint8_t> bytes = w.bytes;
    CRun run(nullptr);
    CRunApp app;
    if (state.range(2) != 0) {
        app.extLoader = std::make_unique<CExtLoader>(&app);
        app.extLoader->endings = CExtLoader::Endings::LEARNED;
        app.extLoader->closingCode = ExpressionEndings::usual().closing;
        app.extLoader->separatorCode = ExpressionEndings::usual().separator;
        run.rhApp = &app;
    }
    tagEVP param{bytes.data()};
    for (auto _ : state) benchmark::DoNotOptimize(run.get_EventExpressionInt(param));
    run.rhApp = nullptr;
    state.counters["bytes"] = static_cast<double>(bytes.size());
    return bytes.size();
}

// Calls without a count followed by a minus, in the shapes whose reading is found only after
// others were tried, written out to about N bytes of tokens: 0, nested, each taking a negative
// argument (U - U - ... - 1) ) ...); 1, side by side, each taking one (1 + U - 1) + U - 1) ...);
// 2, in pairs of which either may take arguments, inside a two-argument call, with separators
// after the first pair and at the end; 3, each before a parenthesis, nested, half of them taking
// arguments, the first one forced to by a separator at the end. The second number: whether the file tells its ending codes
// (the usual pair) or not. Each evaluation reads the expression whole once.
void evaluateCallsWithoutCountReadLate(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const auto target = static_cast<size_t>(state.range(1));
    ExpressionWriter e;
    const auto size = [&] { return e.bytes().size(); };
    const auto pair = [&] { e.object(33, 82, 1).sub().object(33, 83, 1).sub().integer(1).close(); };
    int n = 0;
    if (shape == 0) {
        e.integer(1).add();
        for (; size() + 6 * static_cast<size_t>(n) < target; n++) e.object(33, 82, 1).sub();
        e.integer(1);
        for (int i = 0; i < n; i++) e.close();
    } else if (shape == 1) {
        e.integer(1);
        while (size() < target) e.add().object(33, 82, 1).sub().integer(1).close();
    } else if (shape == 3) {
        e.integer(1000).add();
        for (; size() + 18 * static_cast<size_t>(n) < target; n++) e.object(33, 80, 1).sub().open();
        e.integer(1);
        for (int i = 0; i < n + n / 2 - 1; i++) e.close();
        e.separator().integer(5).close();
    } else {
        e.function(-1, 41);  // a system function of two arguments
        pair();
        e.separator().integer(7);
        while (size() + 40 < target) e.add(), pair();
        e.close().separator().integer(9).close();
    }
    evaluateOutsideAProgram(state, e);
    state.counters["ns/evaluation"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(evaluateCallsWithoutCountReadLate)->ArgsProduct({{0, 1, 2, 3}, {1453, 65536}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Shapes that make the sets of stacks a choice merges as large as they can be, at 1, 2, 4, 8 and
// 16 times a size, to see how the reading grows and where its work is bounded (the largest are read
// with their calls taking no arguments): 0, N levels alternately a two-argument system
// function and a call without a count followed by a minus, then a pair of such calls of which
// either may take the one closing after it, then the levels' separators and closings (every
// choice is made at a depth where each level below still needs something of its own); 1, N times
// that whole, 40 levels deep, side by side; 2, N calls without a count followed by a minus, each
// followed by a two-argument call holding the next (up to 144 levels), the separators and closings at
// the end.
void readShapesAtSizes(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    ExpressionWriter e;
    const auto deep = [&](int levels, int pairs) {
        for (int i = 0; i < levels; i++) {
            if (i % 2 == 0)
                e.function(-1, 41);
            else
                e.object(33, 80, 1).sub();
        }
        e.integer(1);
        for (int i = 0; i < pairs; i++) e.add().object(33, 82, 1).sub().object(33, 83, 1).sub().integer(1).close();
        for (int i = levels; i-- > 0;) {
            if (i % 2 == 0)
                e.separator().integer(2).close();
            else if (i % 4 == 1)
                e.close();
        }
    };
    e.integer(1000).add();
    if (shape == 0) {
        deep(n, 1);
    } else if (shape == 1) {
        for (int i = 0; i < n; i++) {
            if (i > 0) e.add();
            deep(40, 4);
        }
    } else {
        for (int i = 0; i < n; i++) e.object(33, 80, 1).sub().function(-1, 41);
        e.integer(1);
        for (int i = 0; i < n; i++) e.separator().integer(2).close().close();
    }
    const size_t bytes = evaluateOutsideAProgram(state, e);
    state.counters["ns/byte"] = benchmark::Counter(static_cast<double>(state.iterations() * bytes),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(readShapesAtSizes)
    ->ArgsProduct({{0}, {18, 36, 72, 144, 288}, {0, 1}})
    ->ArgsProduct({{1}, {10, 20, 40, 80}, {0, 1}})
    ->ArgsProduct({{2}, {9, 18, 36, 72}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A tick whose action runs a fast loop of 300,000 turns; each turn's event adds the constant 1 to an
// alterable value of its 100 selected actives: 30 million evaluated parameters, in a game that holds
// no call without a count.
void fastLoopTurnsOverSelectedObjects(benchmark::State& state) {
    constexpr int OBJECTS = 100, TURNS = 300000, DOT = 1;
    AppDescription d = plainApplication(1, false);
    gvdwriter::ObjectDefinition values;
    values.oeFlags = 0x100;
    values.flags2 = 0x8;
    DataWriter w;
    gvdwriter::writeObjectInfos(w, {{DOT, 2, 0, 0, 0, u"Dot", values.bytes()}});
    d.objectInfos = w.bytes;
    std::vector<LevelObjectRecord> dots;
    for (int i = 0; i < OBJECTS; i++) dots.push_back({1 + i, DOT, i, 0, 0, 0, 0});
    d.frames[0].levelObjects = dots;
    const auto text = [] { return eventparam::expression(45, 0, ExpressionWriter().string(u"L")); };
    const auto number = [](int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); };
    EventProgramWriter p;
    p.event({everyTick(condition(-1, -1))}, {action(-1, 14, -1, {text(), number(TURNS)})});
    p.event({condition(-1, -16, -1, {text()})}, {action(2, 32, DOT, {eventparam::valueNumber(0), number(1)})});
    d.frames[0].events = bench::withSystemConditionCounts(p, OBJECTS + 10).body();
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CRun* run = bench::runningFrame(d, bytes, app);
    if (run == nullptr) return state.SkipWithError("the frame did not start");
    ManualRunClock clock{1000};
    run->setClock(&clock);
    for (auto _ : state) {
        clock.advance(20);
        run->doRunLoop();
    }
    state.SetItemsProcessed(state.iterations() * TURNS);
}
BENCHMARK(fastLoopTurnsOverSelectedObjects)->Unit(benchmark::kMillisecond);

}  // namespace
