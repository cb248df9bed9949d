// Pictures past the cap: a 12000 x 9000 photo, baseline and progressive, decoded smaller to the
// largest scale whose texture fits, and a 9000 x 9000 PNG sampled down as its rows are read. Each
// reports its time and the peak memory of a child that decodes it once, above an idle child's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "JpegImage.h"
#include "Log.h"
#include "Tests/Platform/JpegCodings.h"

namespace largepictures {

// Forks a child that decodes the file once, or does nothing when it is null, and gives the child's
// peak resident size in bytes, or -1 if the fork or the wait fails. A process's peak never falls,
// so measured in this process it would still hold the timed decodes and the building of the
// pictures.
long peakOfChild(const std::vector<uint8_t>* file) {
    const pid_t child = fork();
    if (child == 0) {
        if (file != nullptr) benchmark::DoNotOptimize(platform::decodePicture(*file));
        // Leaves without running exit handlers or flushing the output buffers copied from the
        // parent, which would otherwise be written twice.
        _exit(0);
    }
    if (child < 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return -1;
    // Linux gives ru_maxrss in units of 1024 bytes.
    return usage.ru_maxrss * 1024L;
}

// Each of the two codings is encoded on its first request and kept, so repeated runs share the
// bytes. The call is an argument of report, so the encoding ends before timing starts.
const std::vector<uint8_t>& photo(bool progressive) {
    static std::vector<uint8_t> files[2];
    std::vector<uint8_t>& file = files[progressive ? 1 : 0];
    if (file.empty())
        file = jpegcodings::jpegWith(12000, 9000,
                                     {progressive ? jpegcodings::Coding::Progressive : jpegcodings::Coding::Baseline,
                                      jpegcodings::Inks::Colour, 85, 0, {}},
                                     jpegcodings::photo);
    return file;
}

// A 9000 x 9000 grey PNG of shades, its rows unfiltered.
const std::vector<uint8_t>& largePng() {
    static std::vector<uint8_t> png;
    if (!png.empty()) return png;
    constexpr uint32_t SIDE = 9000;
    png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one chunk: length, type, body, checksum. The length counts the body alone while the
    // CRC covers type and body, which is why those two are joined first.
    const auto chunk = [](const char* type, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        // PNG numbers are big-endian: 9000 is 0x2328 and goes out as 00 00 23 28.
        const auto put = [](uint32_t v) { png.insert(png.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); };
        put(uint32_t(body.size()));
        png.insert(png.end(), typed.begin(), typed.end());
        put(uint32_t(crc32(crc32(0, nullptr, 0), typed.data(), uInt(typed.size()))));
    };
    std::vector<uint8_t> header = {0, 0, 0x23, 0x28, 0, 0, 0x23, 0x28, 8, 0, 0, 0, 0};  // 9000 x 9000, 8-bit grey
    chunk("IHDR", header);
    // Each row is a filter byte and 9000 samples, 9001 bytes in all. The loop writes from offset
    // 1, so the filter byte stays 0, which means no filter.
    std::vector<uint8_t> rows(size_t{SIDE} * (SIDE + 1));
    for (uint32_t y = 0; y < SIDE; y++)
        for (uint32_t x = 0; x < SIDE; x++) rows[size_t(y) * (SIDE + 1) + 1 + x] = uint8_t((x / 35 + y / 35) & 0xFF);
    // The buffer starts at zlib's worst case; compress2 then puts the real length in packed, and
    // the resize cuts off the unused tail.
    uLongf packed = compressBound(uLong(rows.size()));
    std::vector<uint8_t> data(packed);
    compress2(data.data(), &packed, rows.data(), uLong(rows.size()), 1);
    data.resize(packed);
    chunk("IDAT", data);
    chunk("IEND", {});
    return png;
}

void report(benchmark::State& state, const std::vector<uint8_t>& file) {
    platform::LogSink previous = platform::setLogSink([](const std::string&) {});
    std::string shown = "refused";
    for (auto _ : state) {
        std::optional<platform::RgbaImage> picture = platform::decodePicture(file);
        if (picture) shown = std::to_string(picture->width) + " x " + std::to_string(picture->height);
        benchmark::DoNotOptimize(picture);
    }
    // Both children begin with the memory inherited from this process, encoded file included, so
    // the difference leaves roughly what decoding adds. They are forked before the log sink is put
    // back, so the decoding child is silent too.
    const long idle = peakOfChild(nullptr), decoding = peakOfChild(&file);
    platform::setLogSink(previous);
    // A count of -1 means that one of the children could not be measured.
    state.counters["peak_MiB"] = idle >= 0 && decoding >= 0 ? double(decoding - idle) / double(1 << 20) : -1;
    state.SetLabel(std::to_string(file.size()) + " bytes, shown at " + shown);
}

void BM_LargePhoto(benchmark::State& state) { report(state, photo(state.range(0) != 0)); }
BENCHMARK(BM_LargePhoto)->Arg(0)->Arg(1)->ArgName("progressive")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LargePngSampledDown(benchmark::State& state) { report(state, largePng()); }
BENCHMARK(BM_LargePngSampledDown)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace largepictures
