// Opening a data file of 200 frames and 64 MiB of banks up to the first frame's start, against the
// limit: mapping the same file and walking its chunk headers alone. And a name missing from the
// 10,000 files embedded in a data file, looked up as a game does at every tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AppWriter.h"
#include "CChunk.h"
#include "CFile.h"
#include "CRunApp.h"
#include "StringUtilities.h"

namespace {

const std::string& benchFile() {
    static std::string path = [] {
        AppDescription d = plainApplication(200);
        d.globalValues = std::vector<int32_t>(100, 1);
        d.globalStrings = std::vector<std::u16string>(50, u"text");
        d.frameHandles = std::vector<int>(200);
        for (int i = 0; i < 200; i++) {
            (*d.frameHandles)[static_cast<size_t>(i)] = i;
            d.frames[static_cast<size_t>(i)].password = u"pw";
            d.frames[static_cast<size_t>(i)].events = emptyEventProgram();
        }
        d.imageBank.assign(48u << 20, 0x5A);
        std::fill_n(d.imageBank.begin(), 4, 0);  // the frame start indexes it: no handles, no records
        d.fontBank.assign(1u << 20, 0x11);
        d.soundBank.assign(15u << 20, 0x22);
        std::fill_n(d.soundBank.begin(), 4, 0);  // indexed when the file opens: no handles, no records
        std::string p = (std::filesystem::temp_directory_path() / "gvd-bench-app.gvd").string();
        auto bytes = writeApplication(d);
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

void BM_OpenApplicationToFirstFrame(benchmark::State& state) {
    const std::string& path = benchFile();
    for (auto _ : state) {
        auto app = CRunApp::initWithPath(path);
        app->folders.documents = "/nonexistent-gvd-bench";
        bool ok = app->load() && app->startApplication() && app->playApplication(false);
        if (!ok) state.SkipWithError("the file did not open");
        benchmark::DoNotOptimize(app->currentFrame);
        app->endApplication();
    }
}
BENCHMARK(BM_OpenApplicationToFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_MapAndWalkChunkHeaders(benchmark::State& state) {
    const std::string& path = benchFile();
    for (auto _ : state) {
        auto file = CFile::initWithMemoryMappedFile(path);
        file->seek(16);
        int64_t chunks = 0;
        walkChunks(*file, [&](CChunk& c, CFile& f) {
            chunks++;
            if (c.chID == 0x3333) {
                walkChunks(f, [&](CChunk&, CFile&) {
                    chunks++;
                    return true;
                });
            }
            return true;
        });
        benchmark::DoNotOptimize(chunks);
    }
}
BENCHMARK(BM_MapAndWalkChunkHeaders)->Unit(benchmark::kMicrosecond);

// A data file embedding 10,000 files, opened once, with no folder to search (null when it does not
// open).
CRunApp* appEmbeddingFiles() {
    static std::unique_ptr<CRunApp> app = [] {
        AppDescription d = plainApplication(1);
        for (int i = 0; i < 10000; i++) d.embedded.push_back({u"Data/Level " + asciiToText(std::to_string(i)) + u".txt", {'x'}});
        std::string p = (std::filesystem::temp_directory_path() / "gvd-bench-embedded.gvd").string();
        auto bytes = writeApplication(d);
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        auto made = CRunApp::initWithPath(p);
        if (made != nullptr && !made->load()) made.reset();
        if (made != nullptr) made->folders = {};
        return made;
    }();
    return app.get();
}

void BM_MissingNameAmongEmbeddedFiles(benchmark::State& state) {
    CRunApp* app = appEmbeddingFiles();
    if (app == nullptr || app->embeddedFiles.size() != 10000) {
        state.SkipWithError("the file did not open");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(app->resourceFileExists(u"Data/Missing.txt"));
}
BENCHMARK(BM_MissingNameAmongEmbeddedFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
