// Running the gvdrun and gvdpack binaries from tests: exit status and what it wrote on stderr.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AppWriter.h"

struct PlayerResult {
    int status = -1;  // exit code; -1 when it did not exit normally
    std::string errors;
    int errorLines() const {
        int n = 0;
        for (char c : errors) n += c == '\n';
        return n;
    }
};

inline std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a program of the build with the arguments, and the variables of `environment` ("NAME=value
// ...", already quoted) set for it: its exit status and its stderr.
inline PlayerResult runProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::string& environment = "") {
    std::string command = environment.empty() ? quoted(program) : environment + " " + quoted(program);
    for (const auto& a : args) command += " " + quoted(a);
    command += " 2>&1 >/dev/null";
    PlayerResult r;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return r;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.errors.append(buffer, n);
    int status = pclose(p);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

// Under the address sanitizer the player runs without its exit-time leak check. With this system's
// C library, the checker sizes a dynamically loaded library's thread-local block from the allocator
// header before it, which under the sanitizer's own allocator is not a size; when the guess is wild,
// the checker scans that range and crashes, making the run fail at random with the GL driver's threads.
// The engine's leaks are still checked in this test process, which plays the same code in-process.
inline PlayerResult runPlayer(const std::vector<std::string>& args) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool sanitized = true;
#elif defined(__has_feature)
    constexpr bool sanitized = __has_feature(address_sanitizer);
#else
    constexpr bool sanitized = false;
#endif
    if (!sanitized) return runProgram(GVD_PLAYER_PATH, args);
    const char* options = std::getenv("ASAN_OPTIONS");
    return runProgram(GVD_PLAYER_PATH, args,
                      "ASAN_OPTIONS=" + quoted(std::string(options != nullptr ? options : "") + ":detect_leaks=0"));
}

// A temporary folder for the files of one test, removed with it.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        char pattern[] = "/tmp/gvdrun-test-XXXXXX";
        char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "/tmp";
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file(name);
    }
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Packs the description and expects the packer to refuse it: exit status 1, one line on stderr that
// says `says`, and no data file left behind.
inline void expectPackerRefuses(const std::string& description, const std::string& what, const std::string& says) {
    TempFolder tmp;
    {
        std::ofstream out(tmp.file("game.json"));
        out << description;
    }
    PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_EQ(r.errorLines(), 1) << what << ": " << r.errors;
    EXPECT_NE(r.errors.find(says), std::string::npos) << what << ": " << r.errors;
    EXPECT_FALSE(std::filesystem::exists(tmp.file("game.gvd"))) << what;
}

// The demo's frame of that name, numbered from 1 as --frame takes it; 0 when it has none.
inline int demoFrameNumber(const char* name) {
    std::ifstream in(std::string(GVD_RESOURCES_DIR) + "/../Demo/demo.json");
    nlohmann::json demo = nlohmann::json::parse(in, nullptr, false);
    if (!demo.is_object() || !demo.contains("frames")) return 0;
    for (size_t i = 0; i < demo["frames"].size(); i++)
        if (demo["frames"][i]["name"] == name) return static_cast<int>(i) + 1;
    return 0;
}
