// The files a pack writes: a pack that fails on the way (a file that cannot grow, memory that runs
// out) leaves every file of the folder as it was, byte for byte; the data file takes its name after
// the files beside it; an output that is the description is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "ImmutableFile.h"
#include "PlayerSupport.h"

namespace packerwriting_test {

using nlohmann::json;

// A game that makes a file of each kind beside its data file: the game service's descriptions, a
// list, a picture and a video clip, and a frame of that many backdrops. `version` changes every
// file's bytes.
json gameWithFilesBeside(int version, int backdropCount = 0) {
    json game = json::parse(R"j({"name": "Beside", "unicode": true,
        "gameService": {"achievements": [{"identifier": "first", "title": "First"}]},
        "sideFiles": [{"name": "levels.txt", "lines": ["one", "two"]},
                      {"name": "quarters.png", "width": 64, "height": 64, "quarters": ["#FF0000", "#00FF00", "#0000FF", "#FFFFFF"]}],
        "videoClips": [{"file": "clip.mkv", "width": 32, "height": 24, "milliseconds": 1000, "fps": 10, "sound": false}],
        "objects": [{"handle": 1, "name": "Tile", "type": "quickBackdrop", "width": 8, "height": 8, "colour": "#336699"}],
        "frames": [{"name": "Only", "width": 320, "height": 240, "layers": [{"name": "L", "backdrops": []}]}]})j");
    // Files of a few KiB (the list) to some tens (the clip; the data file of many backdrops), so
    // that a bound on the size stops one write or another.
    for (int i = 0; i < 1000; i++) game["sideFiles"][0]["lines"].push_back("line " + std::to_string(i));
    json& backdrops = game["frames"][0]["layers"][0]["backdrops"];
    for (int i = 0; i < backdropCount; i++) backdrops.push_back({{"object", 1}, {"x", i % 320}, {"y", i / 320}});
    const std::string v = std::to_string(version);
    game["name"] = "Beside " + v;
    game["gameService"]["achievements"][0]["title"] = "First " + v;
    game["sideFiles"][0]["lines"].push_back("version " + v);
    game["sideFiles"][1]["quarters"][3] = version % 2 == 0 ? "#FFFFFF" : "#000000";
    game["videoClips"][0]["toneHz"] = 400 + version;
    return game;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> folderFiles(const TempFolder& tmp) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path))
        if (!entry.is_directory()) files[entry.path().filename().string()] = readText(entry.path().string());
    return files;
}

// Runs the packer through the shell with a bound on the size of the files it writes (in blocks of
// 512 bytes) or on its memory (in KiB): a write past the one fails with no room, an allocation past
// the other fails.
PlayerResult packWithin(const char* limit, long amount, const std::string& description, const std::string& out) {
    const std::string command = "trap '' XFSZ; ulimit " + std::string(limit) + " " + std::to_string(amount) + "; exec " +
                                quoted(GVD_PACKER_PATH) + " " + quoted(description) + " " + quoted(out);
    return runProgram("/bin/sh", {"-c", command});
}

TEST(PackerWriting, AWriteThatFailsLeavesEveryOldFileAsItWas) {
    // A data file smaller than the files beside it, and one larger than them all.
    for (int backdrops : {0, 4000}) {
        // The sizes of the new files, each a bound that stops its own write: the data file, one of
        // the files beside it, or the first.
        std::vector<long> bounds = {0};
        {
            TempFolder sizes;
            writeFile(sizes.file("game.json"), gameWithFilesBeside(2, backdrops).dump());
            PlayerResult r = runProgram(GVD_PACKER_PATH, {sizes.file("game.json"), sizes.file("game.gvd")});
            ASSERT_EQ(r.status, 0) << r.errors;
            for (const auto& [name, bytes] : folderFiles(sizes))
                if (name != "game.json" && bytes.size() > 512) bounds.push_back(static_cast<long>((bytes.size() - 1) / 512));
            ASSERT_GE(bounds.size(), backdrops > 0 ? 4u : 3u) << "the list, the clip and the data file outgrow a block";
        }
        for (long blocks : bounds) {
            const std::string what = std::to_string(backdrops) + " backdrops, " + std::to_string(blocks) + " blocks";
            TempFolder tmp;
            writeFile(tmp.file("game.json"), gameWithFilesBeside(1, backdrops).dump());
            PlayerResult first = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
            ASSERT_EQ(first.status, 0) << first.errors;
            writeFile(tmp.file("next.json"), gameWithFilesBeside(2, backdrops).dump());
            const std::map<std::string, std::string> before = folderFiles(tmp);
            ASSERT_EQ(before.size(), 7u);  // two descriptions, the data file and four beside it

            PlayerResult r = packWithin("-f", blocks, tmp.file("next.json"), tmp.file("game.gvd"));
            EXPECT_EQ(r.status, 1) << what;
            EXPECT_EQ(r.errorLines(), 1) << what << ": " << r.errors;
            EXPECT_NE(r.errors.find("cannot write"), std::string::npos) << what << ": " << r.errors;
            // No file changed, none left half written, no temporary file left.
            EXPECT_TRUE(folderFiles(tmp) == before) << what;
        }
    }
}

TEST(PackerWriting, ANameThatCannotChangePutsBackTheFilesThatTookTheirs) {
    TempFolder tmp;
    writeFile(tmp.file("game.json"), gameWithFilesBeside(1).dump());
    ASSERT_EQ(runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")}).status, 0);
    writeFile(tmp.file("next.json"), gameWithFilesBeside(2).dump());
    // The list takes its name after the game service's descriptions, which are put back.
    if (!setImmutable(tmp.file("levels.txt"), true)) GTEST_SKIP() << "no immutable files here";
    struct Mutable {
        std::string path;
        ~Mutable() { setImmutable(path, false); }
    } undo{tmp.file("levels.txt")};
    const std::map<std::string, std::string> before = folderFiles(tmp);
    PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("next.json"), tmp.file("game.gvd")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorLines(), 1) << r.errors;
    EXPECT_NE(r.errors.find("cannot write " + tmp.file("levels.txt")), std::string::npos) << r.errors;
    EXPECT_TRUE(folderFiles(tmp) == before);
}

TEST(PackerWriting, TheDataFileTakesItsNameAfterTheFilesBesideIt) {
    TempFolder tmp;
    writeFile(tmp.file("game.json"), gameWithFilesBeside(1).dump());
    // Every name a file takes in the folder, in the order it takes it.
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, tmp.path.c_str(), IN_MOVED_TO), 0);
    PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<std::string> named;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if ((event->mask & IN_MOVED_TO) != 0) named.emplace_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    ASSERT_EQ(named.size(), 5u);
    EXPECT_EQ(named.back(), "game.gvd");
    std::vector<std::string> beside(named.begin(), named.end() - 1);
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"GameService.json", "clip.mkv", "levels.txt", "quarters.png"}));
}

TEST(PackerWriting, AnOutputThatIsTheDescriptionIsRefused) {
    struct Case {
        const char* what;
        std::string out;       // the data file, from the folder
        const char* sideFile;  // a side file's name, or null
    } cases[] = {
        {"the same path", "game.json", nullptr},
        {"another spelling", "./sub/../game.json", nullptr},
        {"a hard link", "hard.json", nullptr},
        {"a symbolic link", "soft.json", nullptr},
        {"a side file", "game.gvd", "game.json"},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        json game = gameWithFilesBeside(1);
        if (c.sideFile != nullptr) game["sideFiles"][0]["name"] = c.sideFile;
        writeFile(tmp.file("game.json"), game.dump());
        std::filesystem::create_directory(tmp.file("sub"));
        std::filesystem::create_hard_link(tmp.file("game.json"), tmp.file("hard.json"));
        std::filesystem::create_symlink("game.json", tmp.file("soft.json"));
        const std::map<std::string, std::string> before = folderFiles(tmp);
        PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file(c.out)});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.errorLines(), 1) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find("is the description being packed"), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_TRUE(folderFiles(tmp) == before) << c.what;
    }
}

// Starts the packer on its own, its errors put away, with the ending signals as a program started
// from a shell has them (not ignored, not held back): its process, or -1.
pid_t startPacker(const std::string& description, const std::string& out) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t ending, none;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &ending);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = GVD_PACKER_PATH;
    std::vector<char*> argv = {program.data(), const_cast<char*>(description.c_str()), const_cast<char*>(out.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

TEST(PackerWriting, ASignalWhileTheFilesAreWrittenLeavesEveryOldFileAndNoTemporaryOne) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string what = strsignal(signal);
        TempFolder tmp;
        writeFile(tmp.file("game.json"), gameWithFilesBeside(1).dump());
        ASSERT_EQ(runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")}).status, 0);
        // Clips that take seconds to make, so that the signal comes while the files are written.
        json next = gameWithFilesBeside(2);
        for (int k = 0; k < 4; k++)
            next["videoClips"].push_back({{"file", "long" + std::to_string(k) + ".mkv"}, {"width", 640}, {"height", 480},
                                          {"milliseconds", 20000}, {"fps", 25}});
        writeFile(tmp.file("next.json"), next.dump());
        const std::map<std::string, std::string> before = folderFiles(tmp);
        pid_t packer = startPacker(tmp.file("next.json"), tmp.file("game.gvd"));
        ASSERT_GT(packer, 0);
        // Waits for the first temporary file (or for the packer's end, which would be a fault).
        int status = 0;
        bool writing = false, ended = false;
        while (!writing && !ended) {
            for (const auto& [name, bytes] : folderFiles(tmp)) writing = writing || name.find(".part-") != std::string::npos;
            ended = !writing && waitpid(packer, &status, WNOHANG) == packer;
            if (!writing && !ended) usleep(1000);
        }
        ASSERT_TRUE(writing) << what << ": the packer ended before writing";
        kill(packer, signal);
        ASSERT_EQ(waitpid(packer, &status, 0), packer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << what << ": " << status;
        EXPECT_TRUE(folderFiles(tmp) == before) << what;
    }
}

// Whether a bound on the memory holds the packer to it: not under the address sanitizer, whose own
// memory does not keep to it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MEMORY_BOUND_HOLDS = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool MEMORY_BOUND_HOLDS = false;
#else
constexpr bool MEMORY_BOUND_HOLDS = true;
#endif
#else
constexpr bool MEMORY_BOUND_HOLDS = true;
#endif

// How a pack of the folder's `description` into game.gvd within a bound on the memory ended: it did
// not get to start, it packed, or it ran out of memory, which it must say in one line leaving every
// file of the folder as it was (`before`); any other end is a fault.
enum class Within { notStarted, packed, outOfMemory, fault };

Within packWithinMemory(long kib, const TempFolder& tmp, const std::string& description,
                        const std::map<std::string, std::string>& before) {
    PlayerResult r = packWithin("-v", kib, tmp.file(description), tmp.file("game.gvd"));
    // Too little to load the libraries, or for one of them to start.
    if (r.errors.find("error while loading shared libraries") != std::string::npos || r.errors.rfind("GLib", 0) == 0)
        return Within::notStarted;
    EXPECT_TRUE(r.status == 0 || r.status == 1) << kib << " KiB: " << r.status << " " << r.errors;
    if (r.status != 1) return r.status == 0 ? Within::packed : Within::fault;
    EXPECT_EQ(r.errorLines(), 1) << kib << " KiB: " << r.errors;
    EXPECT_NE(r.errors.find("out of memory"), std::string::npos) << kib << " KiB: " << r.errors;
    EXPECT_TRUE(folderFiles(tmp) == before) << kib << " KiB";
    return Within::outOfMemory;
}

TEST(PackerWriting, RunningOutOfMemoryIsOneLineAndNoOldFileChanges) {
    if (!MEMORY_BOUND_HOLDS) GTEST_SKIP() << "the address sanitizer keeps no memory bound";
    TempFolder tmp;
    writeFile(tmp.file("game.json"), gameWithFilesBeside(1).dump());
    ASSERT_EQ(runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")}).status, 0);
    // Twenty frames of 30,000 backdrops: a description of 20 MB, whose value takes some hundreds.
    json big = gameWithFilesBeside(2);
    big["objects"] = json::parse(R"j([{"handle": 1, "name": "Tile", "type": "quickBackdrop", "width": 8, "height": 8, "colour": "#336699"}])j");
    json backdrops = json::array();
    for (int i = 0; i < 30000; i++) backdrops.push_back({{"object", 1}, {"x", i % 320}, {"y", i / 320}});
    big["frames"] = json::array();
    for (int f = 0; f < 20; f++)
        big["frames"].push_back({{"width", 320}, {"height", 240}, {"layers", {{{"name", "L"}, {"backdrops", backdrops}}}}});
    writeFile(tmp.file("big.json"), big.dump());
    const std::map<std::string, std::string> before = folderFiles(tmp);
    // Bounds that stop it at different places in the reading; the loader and its libraries take
    // the first hundreds of MiB.
    int outOfMemory = 0;
    for (long kib : {300'000L, 350'000L, 400'000L, 500'000L, 700'000L}) {
        const Within ended = packWithinMemory(kib, tmp, "big.json", before);
        if (ended == Within::notStarted) continue;
        ASSERT_NE(ended, Within::fault);
        if (ended == Within::packed) break;  // enough, as every larger bound is
        outOfMemory++;
    }
    EXPECT_GT(outOfMemory, 0) << "no bound ran the packer out of memory";
}

TEST(PackerWriting, RunningOutOfMemoryWhileTheSoundsAreEncodedIsOneLine) {
    if (!MEMORY_BOUND_HOLDS) GTEST_SKIP() << "the address sanitizer keeps no memory bound";
    TempFolder tmp;
    writeFile(tmp.file("game.json"), gameWithFilesBeside(1).dump());
    ASSERT_EQ(runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")}).status, 0);
    // Minutes of music in every coding: the encoders' own allocations, some unchecked, come to tens of MiB.
    json sounds = gameWithFilesBeside(2);
    sounds["sounds"] = json::array();
    json& events = sounds["frames"][0]["events"] = json::array();
    int handle = 0;
    for (const char* format : {"ogg", "flac", "wav", "ogg"}) {
        sounds["sounds"].push_back({{"handle", handle}, {"name", format}, {"synth", "music"}, {"seconds", 60}, {"format", format}});
        events.push_back({{"conditions", {{{"number", -1}}}},
                          {"actions", {{{"object", "sound"}, {"number", 0}, {"params", {{{"sound", handle}, {"flags", 0}}}}}}}});
        handle++;
    }
    writeFile(tmp.file("sounds.json"), sounds.dump());
    const std::map<std::string, std::string> before = folderFiles(tmp);
    // From the least the packer starts with up to enough, in steps finer than the encoders' needs.
    int outOfMemory = 0;
    for (long kib = 150'000; kib < 1'000'000; kib += 3'000) {
        const Within ended = packWithinMemory(kib, tmp, "sounds.json", before);
        if (ended == Within::notStarted) continue;
        ASSERT_NE(ended, Within::fault);
        if (ended == Within::packed) break;
        outOfMemory++;
    }
    EXPECT_GT(outOfMemory, 0) << "no bound ran the packer out of memory";
}

}  // namespace packerwriting_test
