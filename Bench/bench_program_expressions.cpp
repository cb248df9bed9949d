// One expression of a frame's program evaluated again and again, as an action's parameter is at
// every turn of a loop: the calls without a count in it are of a kind the engine does not host, in
// a file that does not tell its ending codes. 0: 1000 + (U - U - ... - U - 5) with N calls; 1:
// about N bytes of pairs of such calls inside a two-argument system function, either of which may
// take arguments (a parameter's size is 16-bit: a program's expression is shorter than 32 KiB).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "CEventProgram.h"
#include "CRun.h"

namespace {

ExpressionWriter programExpression(int shape, int n) {
    ExpressionWriter e;
    if (shape == 0) {
        e.integer(1000).add().open();
        for (int i = 0; i < n; i++) e.object(33, 80, 1).sub();
        e.integer(5).close();
        return e;
    }
    const auto pair = [&] { e.object(33, 82, 1).sub().object(33, 83, 1).sub().integer(1).close(); };
    e.function(-1, 41);
    pair();
    e.separator().integer(7);
    while (e.bytes().size() + 40 < static_cast<size_t>(n)) e.add(), pair();
    e.close().separator().integer(9).close();
    return e;
}

void evaluateAProgramsExpressionAgain(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    AppDescription d = plainApplication(1, false);
    d.objectInfos = bench::plainActives({{1, u"Dot"}});
    EventProgramWriter p;
    p.event({condition(-1, -1)}, {action(-1, 14, -1, {eventparam::expression(45, 0, ExpressionWriter().string(u"L")),
                                                      eventparam::expression(22, 0, programExpression(shape, static_cast<int>(state.range(1))))})});
    d.frames[0].events = bench::withSystemConditionCounts(p, 10).body();
    std::vector<uint8_t> bytes;
    std::unique_ptr<CRunApp> app;
    CRun* run = bench::runningFrame(d, bytes, app);
    if (run == nullptr || run->rhEvtProg == nullptr) return state.SkipWithError("the frame did not start");
    tagEVP param{};
    run->rhEvtProg->forEachParam([&](tagEVT, tagEVP at) {
        if (at.evpCode() == 22) param = at;
    });
    if (!param) return state.SkipWithError("no parameter");
    const int32_t value = run->get_EventExpressionInt(param);
    if (shape == 0 && value != 995) return state.SkipWithError("wrong value");
    state.counters["value"] = value;
    for (auto _ : state) benchmark::DoNotOptimize(run->get_EventExpressionInt(param));
    state.counters["ns/evaluation"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(evaluateAProgramsExpressionAgain)->Args({0, 96})->Args({0, 500})->Args({1, 8000})->Args({1, 16000})->Args({1, 30000})->Unit(benchmark::kMicrosecond);

}  // namespace
