// The data-file reader and the inflater: a 64 MiB zlib stream against plain zlib uncompress into a
// buffer of known size, and a chunk list of 1,000,000 small chunks.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include "CChunk.h"
#include "CFile.h"
#include "DataUtilities.h"
#include "DataWriter.h"

namespace {

// Times three ways of inflating one 64 MiB stream, and a walk over a list of a million chunks.
// packed64 builds the stream once and the three inflate benchmarks share it; they differ in how
// the output is obtained: zlibInflate without a size, zlibInflate told the size, and zlib's
// uncompress into a vector allocated in each iteration. Their rates count inflated bytes, not
// packed ones.
const size_t kInflated = 64u << 20;

const std::vector<uint8_t>& packed64() {
    static std::vector<uint8_t> packed = [] {
        // Image-like content: runs and gradients with some noise, about 4:1 under zlib.
        std::vector<uint8_t> raw(kInflated);
        // A fixed seed gives the same content on every run.
        uint32_t seed = 12345;
        for (size_t i = 0; i < raw.size(); i++) {
            seed = seed * 1103515245u + 12345u;
            // The base rises by one every 64 bytes and wraps after 16 KiB; the noise adds 0 to 3.
            // Byte 130 is therefore 2 to 5.
            raw[i] = static_cast<uint8_t>(((i >> 6) & 0xFF) + ((seed >> 28) & 3));
        }
        return zlibDeflate(raw);
    }();
    return packed;
}

void BM_ZlibInflate64MiB(benchmark::State& state) {
    const auto& packed = packed64();
    for (auto _ : state) {
        auto out = zlibInflate(packed);
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kInflated));
}
BENCHMARK(BM_ZlibInflate64MiB)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate64MiBKnownSize(benchmark::State& state) {
    const auto& packed = packed64();
    for (auto _ : state) {
        auto out = zlibInflate(packed, kInflated);
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kInflated));
}
BENCHMARK(BM_ZlibInflate64MiBKnownSize)->Unit(benchmark::kMillisecond);

void BM_PlainUncompress64MiB(benchmark::State& state) {
    const auto& packed = packed64();
    for (auto _ : state) {
        std::vector<uint8_t> out(kInflated);
        uLongf length = out.size();
        // length goes in as the capacity of out and comes back as the bytes written.
        uncompress(out.data(), &length, packed.data(), packed.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kInflated));
}
BENCHMARK(BM_PlainUncompress64MiB)->Unit(benchmark::kMillisecond);

void BM_ChunkWalkMillion(benchmark::State& state) {
    static DataWriter list = [] {
        DataWriter w;
        for (int i = 0; i < 1000000; i++) w.chunkHeader(0x1000 + (i & 0xFF), 4).i32(i);
        w.endList();
        return w;
    }();
    for (auto _ : state) {
        auto f = CFile::initWithBytes(list.bytes.data(), static_cast<int32_t>(list.size()));
        // 64 bits are needed: 0 to 999,999 add up to 499,999,500,000.
        int64_t sum = 0;
        bool ok = walkChunks(*f, [&](CChunk& c, CFile& file) {
            // Takes the four payload bytes; returning true lets the walk go on.
            sum += file.readAInt();
            return true;
        });
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000000);
}
BENCHMARK(BM_ChunkWalkMillion)->Unit(benchmark::kMillisecond);

}  // namespace
