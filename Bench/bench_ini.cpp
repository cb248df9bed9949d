// INI files of 10,000 lines (1,000 sections of 9 keys): a read and a write in the last section, and
// a whole load and save against reading and writing the same bytes alone; and files looked up in
// full folders.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ByteBuffer.h"
#include "CIni.h"
#include "CRunApp.h"
#include "FileWriting.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {

// A folder made for the benchmarks from the pattern (mkdtemp) and removed with its files after.
struct TemporaryFolder {
    std::string path;
    explicit TemporaryFolder(std::string pattern) {
        const char* made = mkdtemp(pattern.data());
        path = made != nullptr ? made : "/tmp";
    }
    ~TemporaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct IniFolder {
    TemporaryFolder made{"/tmp/gvd-bench-ini-XXXXXX"};
    std::string folder = made.path;
    CRunApp app;
    std::string text;
    IniFolder() {
        app.folders.documents = folder;
        for (int s = 0; s < 1000; s++) {
            text += "[Section " + std::to_string(s) + "]\n";
            for (int k = 0; k < 9; k++) text += "Key" + std::to_string(k) + " = value of " + std::to_string(s * 9 + k) + "\n";
        }
        text.pop_back();  // 10,000 lines
        platform::writeFileWhole(folder + "/big.ini", {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
};

IniFolder& files() {
    static IniFolder f;
    return f;
}

void BM_IniReadInLastSection(benchmark::State& state) {
    CIni ini(&files().app);
    ini.loadIni(u"big.ini");
    for (auto _ : state) benchmark::DoNotOptimize(ini.getPrivateProfileString(u"section 999", u"key8", u"", u"big.ini"));
}
BENCHMARK(BM_IniReadInLastSection)->Unit(benchmark::kMicrosecond);

void BM_IniWriteInLastSection(benchmark::State& state) {
    CIni ini(&files().app);
    ini.loadIni(u"big.ini");
    for (auto _ : state) ini.writePrivateProfileString(u"section 999", u"key8", u"changed", u"big.ini");
}
BENCHMARK(BM_IniWriteInLastSection)->Unit(benchmark::kMicrosecond);

// A file only read is not written again: one value changes before the save.
void BM_IniLoadAndSave(benchmark::State& state) {
    int64_t round = 0;
    for (auto _ : state) {
        CIni ini(&files().app);
        ini.loadIni(u"big.ini");
        ini.writePrivateProfileString(u"section 0", u"key0", u"round " + asciiToText(std::to_string(round++)), u"big.ini");
        ini.saveIni();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files().text.size()));
}
BENCHMARK(BM_IniLoadAndSave)->Unit(benchmark::kMicrosecond);

// A game that names two files in turn, each already held by another object: every switch looks
// the named file up and finds the held lines by the file's identity.
void BM_IniSwitchBetweenHeldFiles(benchmark::State& state) {
    IniFolder& f = files();
    platform::writeFileWhole(f.folder + "/small.ini", std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("[G]\nI=1"), 7));
    CIni holdBig(&f.app), holdSmall(&f.app), ini(&f.app);
    holdBig.loadIni(u"big.ini");
    holdSmall.loadIni(u"small.ini");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ini.getPrivateProfileString(u"G", u"I", u"", u"SMALL.INI"));
        benchmark::DoNotOptimize(ini.getPrivateProfileString(u"section 0", u"key0", u"", u"./big.ini"));
    }
}
BENCHMARK(BM_IniSwitchBetweenHeldFiles)->Unit(benchmark::kMicrosecond);

// The limit: the same bytes read and written whole, with nothing done to them.
void BM_IniBytesAloneReadAndWrite(benchmark::State& state) {
    std::string path = files().folder + "/big.ini";
    for (auto _ : state) {
        auto bytes = ByteBuffer::readFile(path);
        platform::writeFileWhole(path, bytes->span());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files().text.size()));
}
BENCHMARK(BM_IniBytesAloneReadAndWrite)->Unit(benchmark::kMicrosecond);

// A game that asks for a file missing from a full Documents folder at every tick: the exact name is
// not there, so every place that is searched in any letter case is searched that way. Documents
// holds 20,000 files (of no name like the one asked for) and Caches 2,000.
struct FullFolders {
    TemporaryFolder root{"/tmp/gvd-bench-lookup-XXXXXX"};
    CRunApp app;
    FullFolders() {
        app.folders.documents = root.path + "/docs";
        app.folders.caches = root.path + "/caches";
        for (const auto& [folder, count] : {std::pair{app.folders.documents, 20000}, std::pair{app.folders.caches, 2000}}) {
            std::filesystem::create_directories(folder);
            for (int i = 0; i < count; i++) std::ofstream(folder + "/Save " + std::to_string(i) + ".ini") << "[G]\nI=" << i;
        }
        // The folders' names are kept once the folders have not changed for a moment.
        usleep(200000);
    }
};

FullFolders& fullFolders() {
    static FullFolders f;
    return f;
}

void BM_MissingFileAmongManyEveryTick(benchmark::State& state) {
    CRunApp& app = fullFolders().app;
    platform::LogSink previous = platform::setLogSink([](const std::string&) {});
    for (auto _ : state) benchmark::DoNotOptimize(app.loadResourceData(u"Missing.ini"));
    platform::setLogSink(previous);
}
BENCHMARK(BM_MissingFileAmongManyEveryTick)->Unit(benchmark::kMicrosecond);

// The same name spelt in another case than the file's, among the same files: found at every tick.
void BM_FileInAnotherCaseAmongManyEveryTick(benchmark::State& state) {
    CRunApp& app = fullFolders().app;
    for (auto _ : state) benchmark::DoNotOptimize(app.resourceFileExists(u"save 19999.INI"));
}
BENCHMARK(BM_FileInAnotherCaseAmongManyEveryTick)->Unit(benchmark::kMicrosecond);

}  // namespace
