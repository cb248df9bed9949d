// Linking an event program of 10,000 events to a frame of 200 object types: preparing the records,
// linking them (indexes, qualifiers, event lists, collision and obstacle data) and unlinking.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CEventProgram.h"
#include "CFile.h"
#include "CObjInfo.h"
#include "CRun.h"
#include "EventWriter.h"

namespace {

constexpr int TYPES = 200;
constexpr int EVENTS = 10000;

// A frame's type list and a loaded event program that point at each other. The types are in place
// before the program is loaded, and their handles and qualifiers must agree with those the events
// name.
struct LinkBench {
    CRun run{nullptr};
    CEventProgram prog{nullptr};
    std::vector<uint8_t> body;

    LinkBench() {
        using namespace eventparam;
        for (int i = 0; i < TYPES; i++) {
            auto info = std::make_unique<CObjInfo>();
            // Handles run from 1 to 200, the range that the events' "% TYPES + 1" gives.
            info->oilOi = static_cast<int16_t>(i + 1);
            info->oilType = 2;
            info->oilOEFlags = 0x210;  // movement and sprite
            // Ten qualifiers over 200 types: each stands for 20 of them.
            info->oilQualifiers[0] = static_cast<int16_t>(i % 10);
            run.rhOiList.push_back(std::move(info));
        }
        run.rhMaxOI = TYPES;
        EventProgramWriter w;
        w.nConditions[6] = 26;
        w.nConditions[9] = 1;
        for (int q = 0; q < 10; q++) w.qualifiers.push_back({0x8000 | q, 2});
        for (int e = 0; e < EVENTS; e++) {
            // Event 203 gives a = 4 and b = 22. At multiples of 100 the two are equal: event 100
            // tests type 101 against itself.
            int a = e % TYPES + 1, b = (e * 7) % TYPES + 1;
            switch (e % 4) {
                case 0:
                    w.event({condition(2, -14, a, {object(b, 2)})}, {action(2, 4, a)});
                    break;
                case 1:
                    // Here e % 4 is 1, so e is odd and only the odd qualifiers are named, though
                    // all ten are declared.
                    w.event({condition(2, -5, 0x8000 | (e % 10)), condition(-1, -24), condition(2, -6, b)},
                            {action(2, 80, a, {expression(15, 0, w.expression().object(2, 81, b).add().integer(e))})});
                    break;
                case 2:
                    w.event({condition(2, -12, a, {shortValue(14, 5)})}, {action(2, 8, a), action(2, 9, a)});
                    break;
                default:
                    w.event({condition(-1, -1)}, {action(-1, 3, -1, {expression(45, 0, w.expression().string(u"text"))})});
                    break;
            }
        }
        body = w.body();
        prog.setCRun(&run);
        run.rhEvtProg = &prog;
        auto file = CFile::initWithBytes(body.data(), static_cast<int32_t>(body.size()));
        prog.load(*file, static_cast<int32_t>(body.size()));
    }
};

void BM_LinkProgram(benchmark::State& state) {
    LinkBench bench;
    if (!bench.prog.hasProgram()) {
        state.SkipWithError("the program did not load");
        return;
    }
    // The three calls are timed together. Each round must end unlinked, since the next one
    // prepares and links the same records again.
    for (auto _ : state) {
        bench.prog.prepareProgram();
        bench.prog.assemblePrograms();
        benchmark::DoNotOptimize(bench.prog.eventPointers.data());
        bench.prog.unBranchPrograms();
    }
    // Counts events, so the reported rate is events linked and unlinked per second.
    state.SetItemsProcessed(state.iterations() * EVENTS);
}
BENCHMARK(BM_LinkProgram)->Unit(benchmark::kMillisecond);

}  // namespace
