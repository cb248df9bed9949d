// The outputs a user names to the packer and the player: a device or a FIFO is written through and
// never replaced by a file (and a pack into one writes no files beside it); the player refuses an
// output that is the game it plays; a limit on file sizes fails a write as any failed write does;
// where the volume takes no second name, a pack that fails still leaves the old files whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <poll.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ImmutableFile.h"
#include "PlayerSupport.h"
#include "Support/SmallVolume.h"

namespace outputs_test {

namespace fs = std::filesystem;
using nlohmann::json;

// A small game with a file beside its data file.
const char* const kGame = R"j({"name": "Outputs", "sideFiles": [{"name": "levels.txt", "lines": ["one", "two"]}],
    "objects": [{"handle": 1, "name": "Tile", "type": "quickBackdrop", "width": 8, "height": 8, "colour": "#336699"}],
    "frames": [{"name": "Only", "width": 64, "height": 48, "layers": [{"name": "L", "backdrops": [{"object": 1, "x": 2, "y": 3}]}]}]})j";

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::map<std::string, std::string> folderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = entry.is_regular_file() ? readText(entry.path().string()) : "(not a file)";
    return files;
}

// Reads a FIFO whole on a thread of its own, while a program writes it.
struct FifoReader {
    explicit FifoReader(const std::string& path)
        : thread([this, path] {
              std::ifstream in(path, std::ios::binary);
              bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
          }) {}
    std::string wait() {
        thread.join();
        return bytes;
    }
    std::string bytes;
    std::thread thread;
};

// What the packer writes for the game into a regular file: the bytes a device or a FIFO must get.
std::string packedBytes(const TempFolder& tmp) {
    fs::create_directories(tmp.file("plain"));
    PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("plain/game.gvd")});
    EXPECT_EQ(r.status, 0) << r.errors;
    return readText(tmp.file("plain/game.gvd"));
}

TEST(Outputs, ADeviceOrAFifoNamedAsAnOutputIsWrittenThrough) {
    TempFolder tmp;
    writeFile(tmp.file("game.json"), kGame);
    const std::string expected = packedBytes(tmp);
    ASSERT_FALSE(expected.empty());
    fs::create_directories(tmp.file("out"));
    const std::string null = tmp.file("out/null"), fifo = tmp.file("out/fifo");
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no devices can be made here: " << std::strerror(errno);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    auto stillThere = [&] {
        struct stat a {}, b {};
        return ::stat(null.c_str(), &a) == 0 && S_ISCHR(a.st_mode) && a.st_rdev == makedev(1, 3) && ::stat(fifo.c_str(), &b) == 0 &&
               S_ISFIFO(b.st_mode);
    };
    {
        PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), null});
        EXPECT_EQ(r.status, 0) << r.errors;
        FifoReader reader(fifo);
        r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), fifo});
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_TRUE(reader.wait() == expected) << "the FIFO gets the data file's bytes";
    }
    ASSERT_TRUE(stillThere());
    // No file beside the data file, nor a temporary one.
    EXPECT_EQ(folderFiles(tmp.file("out")).size(), 2u);
    // Through a symbolic link, and through /dev/stdout when it is a pipe.
    fs::create_directories(tmp.file("links"));
    fs::create_symlink(fifo, tmp.file("links/fifo"));
    {
        FifoReader reader(fifo);
        PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("links/fifo")});
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_TRUE(reader.wait() == expected);
        EXPECT_TRUE(fs::is_symlink(tmp.file("links/fifo")));
        EXPECT_EQ(folderFiles(tmp.file("links")).size(), 1u);
    }
    PlayerResult piped = runProgram("/bin/sh", {"-c", "set -e; " + quoted(GVD_PACKER_PATH) + " " + quoted(tmp.file("game.json")) +
                                                          " /dev/stdout | cmp - " + quoted(tmp.file("plain/game.gvd")) + " >&2"});
    EXPECT_EQ(piped.status, 0) << piped.errors;

    // The player's dump and screenshot, into the device and into the FIFO.
    const std::string game = tmp.file("plain/game.gvd");
    for (const char* option : {"--dump", "--screenshot"}) {
        SCOPED_TRACE(option);
        PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "2", option, null, game});
        EXPECT_EQ(r.status, 0) << r.errors;
        FifoReader reader(fifo);
        r = runPlayer({"--headless", "--fixed-step", "--ticks", "2", option, fifo, game});
        EXPECT_EQ(r.status, 0) << r.errors;
        const std::string bytes = reader.wait();
        if (std::string(option) == "--dump")
            EXPECT_EQ(json::parse(bytes, nullptr, false).value("ticks", -1), 2) << bytes.substr(0, 200);
        else
            EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        ASSERT_TRUE(stillThere());
    }
    EXPECT_EQ(folderFiles(tmp.file("out")).size(), 2u);
}

TEST(Outputs, ThePlayerRefusesToWriteOverTheGameItPlays) {
    TempFolder tmp;
    writeFile(tmp.file("game.json"), kGame);
    const std::string bytes = packedBytes(tmp);
    const std::string game = tmp.file("plain/game.gvd");
    fs::create_directories(tmp.file("links"));
    fs::create_symlink(game, tmp.file("links/symbolic.gvd"));
    fs::create_hard_link(game, tmp.file("links/hard.gvd"));
    fs::create_hard_link(game, tmp.file("plain/Application.gvd"));
    const struct {
        const char* what;
        std::string output, played;
    } cases[] = {
        {"the same name", game, game},
        {"another spelling", tmp.file("plain/./../plain//game.gvd"), game},
        {"a symbolic link", tmp.file("links/symbolic.gvd"), game},
        {"a hard link", tmp.file("links/hard.gvd"), game},
        {"the folder played", game, tmp.file("plain")},
    };
    for (const auto& c : cases) {
        for (const char* option : {"--dump", "--screenshot"}) {
            SCOPED_TRACE(std::string(c.what) + " " + option);
            PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "2", option, c.output, c.played});
            EXPECT_EQ(r.status, 2) << r.errors;
            EXPECT_EQ(r.errorLines(), 1) << r.errors;
            EXPECT_NE(r.errors.find("it is the game being played"), std::string::npos) << r.errors;
            EXPECT_TRUE(readText(game) == bytes) << "the game changed";
            EXPECT_TRUE(fs::is_symlink(tmp.file("links/symbolic.gvd")));
        }
    }
    // Another file is written as before.
    PlayerResult r = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--dump", tmp.file("d.json"), game});
    EXPECT_EQ(r.status, 0) << r.errors;
}

// A FIFO whose reader goes away while the packer or the player writes into it fails the write
// (EPIPE): one line, the status of a failed write, rather than an end by SIGPIPE.
TEST(Outputs, AFifoWhoseReaderLeavesFailsTheWriteAsAWriteFails) {
    TempFolder tmp;
    // Backdrops enough for a data file and a dump of some KiB, past a FIFO that holds 4 KiB.
    json game = json::parse(kGame);
    game["images"] = json::parse(R"j([{"handle": 4, "palette": {"r": "#FF0000"}, "rows": ["rr"]}])j");
    game["objects"].push_back(json::parse(R"j({"handle": 2, "name": "Dot", "type": "active", "animations": [
        {"number": 0, "directions": [{"direction": 0, "frames": [4]}]}]})j"));
    for (int i = 0; i < 400; i++) {
        game["frames"][0]["layers"][0]["backdrops"].push_back({{"object", 1}, {"x", i % 64}, {"y", i / 64}});
        game["frames"][0]["layers"][0]["actives"].push_back({{"object", 2}, {"x", i % 64}, {"y", i / 64}});
    }
    writeFile(tmp.file("game.json"), game.dump());
    const std::string packed = packedBytes(tmp);
    const std::string fifo = tmp.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The reader is there before the writer opens, takes nothing, and leaves once the first bytes
    // are in: the writer still has bytes to write, whatever the timing.
    auto withAReaderThatLeaves = [&](const std::string& program, const std::vector<std::string>& args) {
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(reader, 0) << std::strerror(errno);
        const int room = ::fcntl(reader, F_SETPIPE_SZ, 4096);
        EXPECT_GE(room, 0) << std::strerror(errno);
        std::thread leaves([reader] {
            pollfd in {reader, POLLIN, 0};
            while (::poll(&in, 1, -1) < 0 && errno == EINTR) {}
            ::close(reader);
        });
        // SIGPIPE's default restored, whatever the test runner was started with.
        std::string command = "trap - PIPE; exec " + quoted(program);
        for (const std::string& a : args) command += " " + quoted(a);
        PlayerResult r = runProgram("/bin/sh", {"-c", command});
        leaves.join();
        return std::pair(r, room);
    };
    auto [packer, room] = withAReaderThatLeaves(GVD_PACKER_PATH, {tmp.file("game.json"), fifo});
    ASSERT_GT(packed.size(), static_cast<size_t>(room)) << "the data file must not fit the FIFO";
    EXPECT_EQ(packer.status, 1) << packer.errors;
    EXPECT_EQ(packer.errorLines(), 1) << packer.errors;
    EXPECT_NE(packer.errors.find("Broken pipe"), std::string::npos) << packer.errors;

    PlayerResult plain = runPlayer({"--headless", "--fixed-step", "--ticks", "2", "--dump", tmp.file("plain/d.json"), tmp.file("plain/game.gvd")});
    ASSERT_EQ(plain.status, 0) << plain.errors;
    ASSERT_GT(readText(tmp.file("plain/d.json")).size(), static_cast<size_t>(room)) << "the dump must not fit the FIFO";
    auto [player, unused] = withAReaderThatLeaves(GVD_PLAYER_PATH, {"--headless", "--fixed-step", "--ticks", "2", "--dump", fifo, tmp.file("plain/game.gvd")});
    EXPECT_EQ(player.status, 1) << player.errors;
    EXPECT_EQ(player.errorLines(), 1) << player.errors;
    EXPECT_NE(player.errors.find("cannot write the dump"), std::string::npos) << player.errors;
    EXPECT_NE(player.errors.find("Broken pipe"), std::string::npos) << player.errors;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(folderFiles(tmp.path).size(), 3u);  // game.json, plain, fifo: nothing beside
}

// A limit on file sizes (ulimit -f) makes a write past it fail: one line, the old files as they
// were, no temporary file left, rather than an end by SIGXFSZ.
TEST(Outputs, AFileSizeLimitFailsTheWriteAsAWriteFails) {
    TempFolder tmp;
    // Backdrops enough for a data file of some KiB, past a limit of 512 bytes.
    json game = json::parse(kGame);
    for (int i = 0; i < 200; i++) game["frames"][0]["layers"][0]["backdrops"].push_back({{"object", 1}, {"x", i % 64}, {"y", i / 64}});
    writeFile(tmp.file("game.json"), game.dump());
    packedBytes(tmp);
    fs::create_directories(tmp.file("out"));
    writeFile(tmp.file("out/game.gvd"), "old data file");
    writeFile(tmp.file("out/levels.txt"), "old list");
    writeFile(tmp.file("out/d.json"), "old dump");
    const auto before = folderFiles(tmp.file("out"));
    // The signal's default restored, whatever the test runner was started with.
    auto limited = [](const std::string& program, const std::vector<std::string>& args) {
        std::string command = "trap - XFSZ; ulimit -f 1; exec " + quoted(program);
        for (const std::string& a : args) command += " " + quoted(a);
        return runProgram("/bin/sh", {"-c", command});
    };
    PlayerResult r = limited(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("out/game.gvd")});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_EQ(r.errorLines(), 1) << r.errors;
    EXPECT_NE(r.errors.find("File too large"), std::string::npos) << r.errors;
    EXPECT_TRUE(folderFiles(tmp.file("out")) == before);

    // A dump of some KiB past a limit of 512 bytes.
    r = limited(GVD_PLAYER_PATH, {"--headless", "--fixed-step", "--ticks", "2", "--dump", tmp.file("out/d.json"), tmp.file("plain/game.gvd")});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_EQ(r.errorLines(), 1) << r.errors;
    EXPECT_NE(r.errors.find("cannot write the dump"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("File too large"), std::string::npos) << r.errors;
    EXPECT_TRUE(folderFiles(tmp.file("out")) == before);
}

// On a full disk a video clip's failure says so, rather than naming the encoding step it stopped at.
TEST(Outputs, AFullDiskIsToldAsSuchForAVideoClip) {
    TempFolder tmp;
    SmallVolume volume = SmallVolume::tmpfs(tmp.file("volume"), 8 * 1024);
    if (!volume.mounted()) GTEST_SKIP() << volume.why();
    for (bool sound : {false, true}) {
        SCOPED_TRACE(sound ? "with sound" : "without sound");
        json game = json::parse(kGame);
        game["videoClips"] = {{{"file", "clip.mkv"}, {"width", 320}, {"height", 240}, {"milliseconds", 4000}, {"fps", 25}, {"sound", sound}}};
        writeFile(tmp.file("game.json"), game.dump());
        PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), volume.path() + "/game.gvd"});
        EXPECT_EQ(r.status, 1) << r.errors;
        EXPECT_EQ(r.errorLines(), 1) << r.errors;
        EXPECT_NE(r.errors.find("cannot write " + volume.path() + "/clip.mkv: No space left on device"), std::string::npos) << r.errors;
        EXPECT_TRUE(folderFiles(volume.path()).empty()) << "a file was left";
    }
}

// A video clip packed again keeps its permissions when they let its owner write it no more (the
// encoder writes its temporary file by name): the packer runs as a user whom no permissions pass
// over, another than root where the test is root.
TEST(Outputs, ARepackedVideoClipKeepsPermissionsThatDenyWriting) {
    std::vector<std::string> asUser;
    if (::geteuid() == 0) {
        if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv here to leave root";
        asUser = {"--reuid=65534", "--regid=65534", "--clear-groups", GVD_PACKER_PATH};
    }
    for (mode_t mode : {0444, 0}) {
        SCOPED_TRACE(mode);
        TempFolder tmp;
        ::chmod(tmp.path.c_str(), 0777);
        json game = json::parse(kGame);
        game["videoClips"] = {{{"file", "clip.mkv"}, {"width", 32}, {"height", 24}, {"milliseconds", 200}, {"fps", 10}}};
        writeFile(tmp.file("game.json"), game.dump());
        ::chmod(tmp.file("game.json").c_str(), 0644);
        std::vector<std::string> args = asUser;
        args.insert(args.end(), {tmp.file("game.json"), tmp.file("game.gvd")});
        const std::string program = asUser.empty() ? GVD_PACKER_PATH : "/usr/bin/setpriv";
        if (asUser.empty()) args.erase(args.begin(), args.end() - 2);
        PlayerResult first = runProgram(program, args);
        ASSERT_EQ(first.status, 0) << first.errors;
        ASSERT_EQ(::chmod(tmp.file("clip.mkv").c_str(), mode), 0);
        PlayerResult again = runProgram(program, args);
        EXPECT_EQ(again.status, 0) << again.errors;
        struct stat status {};
        ASSERT_EQ(::stat(tmp.file("clip.mkv").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
}

// The old files belong to another user, so the packer may give them no second name (as on FAT and
// exFAT media): it copies them, or, where it cannot read them either, moves them aside as the new
// files take their names. The data file's name cannot change, and the list that took its name
// already gets its old bytes back.
TEST(Outputs, APackThatFailsWhereOldFilesTakeNoSecondNameLeavesThemWhole) {
    if (::geteuid() != 0) GTEST_SKIP() << "the test runs the packer as another user, which takes root";
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv here";
    for (mode_t mode : {0644, 0200}) {
        SCOPED_TRACE(mode == 0644 ? "copied" : "moved aside");
        TempFolder tmp;
        ::chmod(tmp.path.c_str(), 0777);
        writeFile(tmp.file("game.json"), kGame);
        ASSERT_EQ(runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")}).status, 0);
        json next = json::parse(kGame);
        next["sideFiles"][0]["lines"].push_back("three");
        next["name"] = "Outputs again";
        writeFile(tmp.file("next.json"), next.dump());
        for (const char* name : {"game.json", "next.json"}) ::chmod(tmp.file(name).c_str(), 0644);
        for (const char* name : {"game.gvd", "levels.txt"}) ::chmod(tmp.file(name).c_str(), mode);
        if (!setImmutable(tmp.file("game.gvd"), true)) GTEST_SKIP() << "no immutable files here";
        struct Mutable {
            std::string path;
            ~Mutable() { setImmutable(path, false); }
        } undo{tmp.file("game.gvd")};
        const auto before = folderFiles(tmp.path.string());
        PlayerResult r = runProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", GVD_PACKER_PATH,
                                                         tmp.file("next.json"), tmp.file("game.gvd")});
        EXPECT_EQ(r.status, 1) << r.errors;
        EXPECT_EQ(r.errorLines(), 1) << r.errors;
        EXPECT_NE(r.errors.find("cannot write " + tmp.file("game.gvd")), std::string::npos) << r.errors;
        EXPECT_TRUE(folderFiles(tmp.path.string()) == before);
    }
}

// A second stop signal while the player writes its dump ends it at once, and the temporary file of
// the dump goes with it (the dump of 30,000 objects takes some MB: the signal comes while it is
// written, as soon as its temporary file is made).
TEST(Outputs, ASecondStopSignalWhileTheDumpIsWrittenLeavesNoTemporaryFile) {
    TempFolder tmp;
    json game = json::parse(kGame);
    game["objects"].push_back({{"handle", 2}, {"name", "Dot"}, {"type", "active"},
                               {"animations", {{{"number", 0}, {"directions", {{{"direction", 0}, {"frames", {1}}}}}}}}});
    game["images"] = {{{"handle", 1}, {"xSpot", 0}, {"ySpot", 0}, {"palette", {{"r", "#FF0000"}}}, {"rows", {"rr"}}}};
    game["frames"][0]["maxObjects"] = 30000;
    json& actives = game["frames"][0]["layers"][0]["actives"] = json::array();
    for (int i = 0; i < 30000; i++) actives.push_back({{"object", 2}, {"x", i % 64}, {"y", i / 64 % 48}});
    writeFile(tmp.file("game.json"), game.dump());
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    fs::create_directories(tmp.file("out"));
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, tmp.file("out").c_str(), IN_CREATE), 0);
    const std::string dump = tmp.file("out/d.json");
    const pid_t player = fork();
    if (player == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO), dup2(null, STDERR_FILENO);
        setenv("XDG_DATA_HOME", tmp.file("data").c_str(), 1);
        setenv("XDG_CACHE_HOME", tmp.file("cache").c_str(), 1);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
        execl(GVD_PLAYER_PATH, GVD_PLAYER_PATH, "--headless", "--fixed-step", "--dump", dump.c_str(), tmp.file("game.gvd").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(player, 0);
    // Once the player (not the child before it became the player) catches the stop signals, the
    // first ends its loop and the dump is written.
    const uint64_t wanted = uint64_t{1} << (SIGINT - 1);
    for (int i = 0; i < 2000; i++) {
        std::ifstream command("/proc/" + std::to_string(player) + "/cmdline");
        std::string program;
        std::getline(command, program, '\0');
        std::ifstream status("/proc/" + std::to_string(player) + "/status");
        uint64_t caught = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0) caught = std::stoull(line.substr(7), nullptr, 16);
        if (program == GVD_PLAYER_PATH && (caught & wanted) == wanted) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(player, SIGINT);
    bool seen = false;
    alignas(inotify_event) char buffer[4096];
    int status = 0;
    bool ended = false;
    // Waits for the temporary file, or for the player's end (a fault), at most two minutes.
    for (int waits = 0; !seen && !ended && waits < 1200; waits++) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            ended = waitpid(player, &status, WNOHANG) == player;
            continue;
        }
        const ssize_t n = read(watch, buffer, sizeof buffer);
        if (n <= 0) break;
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            seen = seen || std::string(event->name).find(".part-") != std::string::npos;
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    if (!seen && !ended) kill(player, SIGKILL);
    if (!ended) {
        if (seen) kill(player, SIGINT);
        ASSERT_EQ(waitpid(player, &status, 0), player);
    }
    ASSERT_TRUE(seen) << "no temporary file was made for the dump";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    for (const auto& [name, bytes] : folderFiles(tmp.file("out"))) EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
}

// A FIFO named as the data file waits for its reader in open: a stop signal must still end the
// pack meanwhile, so the signals are not held back while it waits. And a FIFO beside the data file,
// where a side file goes, is no output the user named: it is refused, not opened (which would wait
// for a reader that never comes), and the old files stay as they were.
std::string procText(pid_t pid, const char* what) {
    return readText("/proc/" + std::to_string(pid) + "/" + what);
}

TEST(Outputs, APackWaitingForAFifosReaderCanStillBeStopped) {
    TempFolder tmp;
    writeFile(tmp.file("game.json"), kGame);
    const std::string fifo = tmp.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execl(GVD_PACKER_PATH, GVD_PACKER_PATH, tmp.file("game.json").c_str(), fifo.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the packer waits in the FIFO's open (or ends, which fails the test).
    bool waiting = false, ended = false;
    int status = 0;
    while (!waiting && !ended) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (ended) break;
        const std::string in = procText(pid, "wchan"), stat = procText(pid, "stat");
        waiting = in.find("fifo") != std::string::npos || in == "wait_for_partner";
        const size_t state = stat.rfind(')');
        if (!waiting && in == "0" && state != std::string::npos && stat.compare(state, 4, ") S ") == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            GTEST_SKIP() << "the kernel does not tell where a process waits";
        }
        if (!waiting) ::usleep(1000);
    }
    ASSERT_TRUE(waiting) << "the packer ended before it opened the FIFO";
    // The stop signals' bits in the mask of blocked signals.
    const std::string statusText = procText(pid, "status");
    const size_t at = statusText.find("SigBlk:");
    ASSERT_NE(at, std::string::npos);
    const unsigned long long blocked = std::stoull(statusText.substr(at + 7), nullptr, 16);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) EXPECT_EQ(blocked & (1ull << (signal - 1)), 0u) << "held back: " << signal;
    // Let it go: a reader comes, takes the data file, and the pack ends.
    FifoReader reader(fifo);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(reader.wait().empty());
}

TEST(Outputs, AFifoWhereASideFileGoesIsRefusedNotOpened) {
    TempFolder tmp;
    writeFile(tmp.file("game.json"), kGame);
    fs::create_directories(tmp.file("out"));
    writeFile(tmp.file("out/game.gvd"), "old data file");
    ASSERT_EQ(::mkfifo(tmp.file("out/levels.txt").c_str(), 0644), 0);
    // A reader that is there at once: a FIFO opened would take the side file's bytes.
    const int reader = ::open(tmp.file("out/levels.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    const auto before = folderFiles(tmp.file("out"));
    PlayerResult r = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("out/game.gvd")});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_EQ(r.errorLines(), 1) << r.errors;
    EXPECT_NE(r.errors.find("levels.txt"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("not a regular file"), std::string::npos) << r.errors;
    EXPECT_TRUE(folderFiles(tmp.file("out")) == before);
    EXPECT_TRUE(fs::is_fifo(tmp.file("out/levels.txt")));
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "the side file went into the FIFO";
    ::close(reader);
}

}  // namespace outputs_test
