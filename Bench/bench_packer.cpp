// The packer's reading of a description and the writing of its game in memory, for 20,000 and
// 160,000 backdrops (in frames of 20,000) and as many events: eight times the backdrops or events
// should take about eight times as long.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppWriter.h"
#include "PackerGame.h"
#include "PackerJson.h"

namespace {

constexpr int PER_FRAME = 20000;

// A game of one quick backdrop object: `backdrops` placements of it, or `events` events that set a
// global value, one frame for every 20,000.
std::string description(int backdrops, int events) {
    std::string text = R"j({"name": "Bench", "window": {"width": 320, "height": 240},
        "objects": [{"handle": 1, "name": "Tile", "type": "quickBackdrop", "width": 8, "height": 8, "colour": "#336699"}],
        "frames": [)j";
    const int frames = (std::max(backdrops, events) + PER_FRAME - 1) / PER_FRAME;
    for (int f = 0; f < frames; f++) {
        text += f > 0 ? "," : "";
        text += R"j({"width": 320, "height": 240, "layers": [{"name": "L", "backdrops": [)j";
        for (int i = f * PER_FRAME; i < std::min(backdrops, (f + 1) * PER_FRAME); i++)
            text += (i > f * PER_FRAME ? "," : "") + std::string(R"j({"object": 1, "x": )j") + std::to_string(i % 320) +
                    ", \"y\": " + std::to_string(i / 320 % 240) + "}";
        text += "]}], \"events\": [";
        for (int i = f * PER_FRAME; i < std::min(events, (f + 1) * PER_FRAME); i++)
            text += (i > f * PER_FRAME ? "," : "") +
                    std::string(R"j({"conditions": [{"number": -1}], "actions": [{"number": 3, "params": [{"global": 1}, {"expression": [)j") +
                    std::to_string(i % 1000) + "]}]}]}";
        text += "]}";
    }
    return text + "]}";
}

void pack(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        packer::json j;
        std::string error;
        AppDescription app;
        if (!packer::parseDescription(text, j, error) || !packer::describeGame(j, "/nonexistent/bench.gvd", app, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<uint8_t> bytes = writeApplication(app);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_PackBackdrops(benchmark::State& state) { pack(state, description(static_cast<int>(state.range(0)), 0)); }
BENCHMARK(BM_PackBackdrops)->Arg(20000)->Arg(160000)->Unit(benchmark::kMillisecond);

void BM_PackEvents(benchmark::State& state) { pack(state, description(0, static_cast<int>(state.range(0)))); }
BENCHMARK(BM_PackEvents)->Arg(20000)->Arg(160000)->Unit(benchmark::kMillisecond);

}  // namespace
