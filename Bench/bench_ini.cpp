// INI files of 10,000 lines (1,000 sections of 9 keys): a read and a write in the last section, and
// a whole load and save against reading and writing the same bytes alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ByteBuffer.h"
#include "CIni.h"
#include "CRunApp.h"
#include "FileWriting.h"
#include "StringUtilities.h"

namespace {

struct IniFolder {
    std::string folder;
    CRunApp app;
    std::string text;
    IniFolder() {
        char pattern[] = "/tmp/gvd-bench-ini-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp";
        app.folders.documents = folder;
        for (int s = 0; s < 1000; s++) {
            text += "[Section " + std::to_string(s) + "]\n";
            for (int k = 0; k < 9; k++) text += "Key" + std::to_string(k) + " = value of " + std::to_string(s * 9 + k) + "\n";
        }
        text.pop_back();  // 10,000 lines
        platform::writeFileWhole(folder + "/big.ini", {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
    ~IniFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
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

}  // namespace
