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

// Runs a program of the build with the arguments: its exit status and its stderr.
inline PlayerResult runProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string command = quoted(program);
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

inline PlayerResult runPlayer(const std::vector<std::string>& args) { return runProgram(GVD_PLAYER_PATH, args); }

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

// Writes the description into the folder as game.json and packs it into game.gvd there: the
// packer's exit status and what it said.
inline PlayerResult packGame(const TempFolder& tmp, const std::string& description) {
    {
        std::ofstream out(tmp.file("game.json"));
        out << description;
    }
    return runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
}

// Packs the description, plays it headless for that many ticks and reads the player's dump.
inline ::testing::AssertionResult packPlayAndDump(const TempFolder& tmp, const std::string& description, int ticks,
                                                  nlohmann::json& state) {
    PlayerResult packed = packGame(tmp, description);
    if (packed.status != 0) return ::testing::AssertionFailure() << "packing: " << packed.errors;
    PlayerResult played = runPlayer({"--headless", "--fixed-step", "--ticks", std::to_string(ticks), "--dump",
                                     tmp.file("d.json"), tmp.file("game.gvd")});
    if (played.status != 0) return ::testing::AssertionFailure() << "playing: " << played.errors;
    state = nlohmann::json::parse(readText(tmp.file("d.json")), nullptr, false);
    if (state.is_discarded()) return ::testing::AssertionFailure() << "the dump is not JSON";
    return ::testing::AssertionSuccess();
}

// The object of that name in a player's dump; null when it holds none.
inline nlohmann::json dumpObject(const nlohmann::json& dump, const std::string& name) {
    for (const nlohmann::json& o : dump["objects"])
        if (o["name"] == name) return o;
    return nlohmann::json();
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
