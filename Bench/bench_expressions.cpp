// The expression evaluator over a parameter of 20 tokens:
// 1 + 2 * 3 - (4 + 5) * 6 / 7 + 8 mod 3, then the end token. Integers only: an evaluation works in
// the preallocated stacks and allocates nothing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "CRun.h"
#include "DataWriter.h"
#include "EventWriter.h"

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
// instance: each call followed by a minus is read by the closings the expression leaves over, in
// one pass over the expression, so the time grows linearly with N.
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
BENCHMARK(evaluateChainOfCallsWithoutCount)->Arg(12)->Arg(24)->Arg(48)->Arg(96);

}  // namespace
