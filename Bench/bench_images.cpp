// Decoding 10,000 64 x 64 images from the data file against inflating the same compressed bytes
// alone, and a mask-against-mask test of two 64 x 64 masks. A JPEG picture of many scans against
// the same picture in one scan: at the most times its scans may go over its blocks, one scan
// more, and the 704 scans of a picture in colour (refused before any is decoded).
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>

#include "CFile.h"
#include "CImage.h"
#include "CMask.h"
#include "DataUtilities.h"
#include "ImageWriter.h"
#include "JpegImage.h"
#include "Log.h"
#include "Tests/Platform/JpegCodings.h"

namespace {

constexpr int kImages = 10000;

struct Images {
    DataWriter file;
    std::vector<int32_t> records;                  // position of each record
    std::vector<std::pair<int32_t, int32_t>> zlib;  // position and size of each compressed stream
};

const Images& images() {
    static Images all = [] {
        Images a;
        a.file.zeros(4);
        uint32_t seed = 99;
        for (int i = 0; i < kImages; i++) {
            ImageRecord r;
            r.handle = i, r.format = 0, r.width = 64, r.height = 64;
            r.argb.resize(64 * 64);
            for (int p = 0; p < 64 * 64; p++) {
                seed = seed * 1103515245u + 12345u;
                int x = p & 63, y = p >> 6;
                bool inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 900;
                r.argb[p] = inside ? 0xFF000000u | ((x * 4 + i) << 16) | (y * 4 << 8) | ((seed >> 29) * 8) : 0;
            }
            a.records.push_back(static_cast<int32_t>(a.file.size()));
            writeImageRecord(a.file, r);
            int32_t end = static_cast<int32_t>(a.file.size());
            int32_t start = a.records.back() + 22;
            a.zlib.emplace_back(start, end - start);
        }
        return a;
    }();
    return all;
}

void BM_DecodeImages(benchmark::State& state) {
    const Images& a = images();
    auto file = CFile::initWithBytes(a.file.bytes.data(), static_cast<int32_t>(a.file.size()));
    for (auto _ : state) {
        for (int32_t position : a.records) {
            file->seek(position);
            CImage image;
            bool ok = image.load(*file);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(image.data.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}
BENCHMARK(BM_DecodeImages)->Unit(benchmark::kMillisecond);

void BM_InflateImageBytesAlone(benchmark::State& state) {
    const Images& a = images();
    for (auto _ : state) {
        for (auto [start, size] : a.zlib) {
            auto out = zlibInflate(std::span<const uint8_t>(a.file.bytes.data() + start, static_cast<size_t>(size)),
                                   64 * 64 * 4);
            benchmark::DoNotOptimize(out->data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
}
BENCHMARK(BM_InflateImageBytesAlone)->Unit(benchmark::kMillisecond);

CMask ringMask(int inner, int outer) {
    CMask m;
    m.width = m.height = 64, m.lineWidth = 4;
    m.mask.assign(64 * 4 + 1, 0);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
            if (d < outer && d >= inner) m.mask[y * 4 + x / 16] |= 0x8000 >> (x & 15);
        }
    return m;
}

void BM_MaskAgainstMask64(benchmark::State& state) {
    // A ring and a disk inside its hole: no common pixel, so every row of the overlap is compared,
    // aligned (0) or shifted (3, 9: each word of one meets two of the other).
    CMask a = ringMask(900, 1024), b = ringMask(0, 400);
    int dx = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bool hit = a.testMask(0, 0, 0, &b, 0, dx, 0);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_MaskAgainstMask64)->Arg(0)->Arg(3)->Arg(9);

// A 1024 x 1024 picture in colour, a photo or a drawing of flat bands, in one scan or in a
// progression of that many scans.
const std::vector<uint8_t>& pictureJpeg(int scans, bool drawing) {
    static std::map<std::pair<int, bool>, std::vector<uint8_t>> files;
    std::vector<uint8_t>& file = files[{scans, drawing}];
    if (file.empty()) {
        jpegcodings::Encoding e{scans == 1 ? jpegcodings::Coding::Baseline : jpegcodings::Coding::Progressive,
                                jpegcodings::Inks::Colour, 85, 0, {}};
        if (scans > 1) e.scans = jpegcodings::manyScans(3, scans);
        const auto bands = [](int x, int y) { return (x / 128 + y / 96) % 2 != 0 ? 0xE04030u : 0x2040C0u; };
        file = drawing ? jpegcodings::jpegWith(1024, 1024, e, bands) : jpegcodings::jpegWith(1024, 1024, e, jpegcodings::photo);
    }
    return file;
}

void BM_JpegScans(benchmark::State& state) {
    const std::vector<uint8_t>& file = pictureJpeg(static_cast<int>(state.range(0)), state.range(1) != 0);
    platform::LogSink previous = platform::setLogSink([](const std::string&) {});
    bool decoded = false;
    for (auto _ : state) {
        std::optional<platform::RgbaImage> picture = platform::decodeJpeg(file);
        decoded = picture.has_value();
        benchmark::DoNotOptimize(picture);
    }
    platform::setLogSink(previous);
    state.SetLabel(std::to_string(file.size()) + " bytes, " + (decoded ? "decoded" : "refused"));
}
// One scan; libjpeg's progression (10 scans) for comparison; the most passes a colour file may
// make (1 + 15 x 3 scans of a component's share each: 16 passes); one scan more; 704 scans.
BENCHMARK(BM_JpegScans)->ArgsProduct({{1, 10, 46, 47, 704}, {0, 1}})->ArgNames({"scans", "drawing"})->Unit(benchmark::kMillisecond);

}  // namespace
