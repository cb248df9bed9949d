// The player stopped by a signal: SIGINT, SIGTERM and SIGHUP end it cleanly, in a window and
// headless (its objects destroyed, their files written); a tick that never ends does not keep it
// alive past a second, and a second signal ends it at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "PlayerSupport.h"

namespace playersignals_test {

using nlohmann::json;

// A game whose INI object stores a value at every tick: the value waits 50 ticks to be written, so
// only the object's destruction writes it while the ticks go on. With `runaway`, its tenth tick
// starts a loop without end.
std::string packedGame(const TempFolder& tmp, bool runaway) {
    json game = json::parse(R"j({"name": "Signals", "globals": {"values": [0], "strings": [""]},
        "objects": [{"handle": 1, "name": "Store", "type": "extension", "extension": "jxini", "fileName": "kept.ini"}],
        "frames": [{"name": "Only", "layers": [{"name": "L", "objects": [{"object": 1, "x": 0, "y": 0}]}], "events": [
            {"everyTick": true, "conditions": [{"number": -1}], "actions": [
                {"object": 1, "number": 8, "params": [{"stringExpression": [{"string": "Run"}]},
                    {"stringExpression": [{"string": "seen"}]}, {"expression": [7]}]},
                {"number": 5, "params": [{"global": 1}, {"expression": [1]}]}]}
        ]}]})j");
    if (runaway) {
        game["frames"][0]["events"].push_back(json::parse(R"j({"everyTick": true,
            "conditions": [{"number": -8, "params": [{"global": 1}, {"expression": [10], "comparison": "="}]}],
            "actions": [{"number": 14, "params": [{"stringExpression": [{"string": "spin"}]}, {"expression": ["-", 1]}]}]})j"));
    }
    std::ofstream(tmp.file("game.json")) << game.dump();
    PlayerResult packed = runProgram(GVD_PACKER_PATH, {tmp.file("game.json"), tmp.file("game.gvd")});
    EXPECT_EQ(packed.status, 0) << packed.errors;
    return tmp.file("game.gvd");
}

struct Started {
    pid_t pid = -1;
    int errors = -1;  // the read end of the player's stderr
};

// Starts the player on the game, its Documents under the folder, stderr kept.
Started start(const TempFolder& tmp, const std::string& game, bool headless) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        close(pipeFds[0]);
        setenv("XDG_DATA_HOME", tmp.file("data").c_str(), 1);
        setenv("XDG_CACHE_HOME", tmp.file("cache").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
        std::vector<const char*> args = {GVD_PLAYER_PATH};
        if (headless) args.push_back("--headless");
        args.push_back(game.c_str());
        args.push_back(nullptr);
        execv(GVD_PLAYER_PATH, const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// Waits up to the time for the player to end: its wait status, or -1 (and the player killed) when
// it did not end.
int waitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::string drain(int fd) {
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fd);
    return out;
}

// Lets the player start and run some ticks.
// (The player catches the stop signals once it has started: until then a signal would kill it, so
// the wait starts when /proc shows them caught, which a loaded machine can delay by seconds.)
void letItRun(pid_t pid) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const uint64_t wanted = (uint64_t{1} << (SIGINT - 1)) | (uint64_t{1} << (SIGTERM - 1)) | (uint64_t{1} << (SIGHUP - 1));
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        uint64_t caught = 0;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0) caught = std::stoull(line.substr(7), nullptr, 16);
        if ((caught & wanted) == wanted) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

TEST(PlayerSignals, EachStopSignalEndsThePlayerCleanlyInAWindowAndHeadless) {
    struct Case {
        int signal;
        bool headless;
    };
    const Case cases[] = {{SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGINT, false}, {SIGHUP, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.headless ? " headless" : " in a window"));
        TempFolder tmp;
        Started run = start(tmp, packedGame(tmp, false), c.headless);
        ASSERT_GT(run.pid, 0);
        letItRun(run.pid);
        kill(run.pid, c.signal);
        int status = waitFor(run.pid, std::chrono::seconds(20));
        std::string errors = drain(run.errors);
        ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "status " << status << ": " << errors;
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << errors;
        EXPECT_EQ(readText(tmp.file("data/gvdrun/Signals/kept.ini")), "[Run]\nseen=7") << "written at the destruction";
    }
}

TEST(PlayerSignals, ATickThatNeverEndsEndsWithinASecondAndASecondSignalAtOnce) {
    for (bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "two signals" : "one signal");
        TempFolder tmp;
        Started run = start(tmp, packedGame(tmp, true), true);
        ASSERT_GT(run.pid, 0);
        letItRun(run.pid);
        kill(run.pid, SIGTERM);
        if (twice) kill(run.pid, SIGINT);
        int status = waitFor(run.pid, std::chrono::seconds(10));
        std::string errors = drain(run.errors);
        ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "status " << status << ": " << errors;
        // Two signals pending together are taken lowest number first: either may be the first.
        if (twice)
            EXPECT_TRUE(WEXITSTATUS(status) == 128 + SIGTERM || WEXITSTATUS(status) == 128 + SIGINT) << errors;
        else
            EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << errors;
        const char* said = twice ? "stopped at once by a second signal" : "did not end within a second";
        EXPECT_NE(errors.find(said), std::string::npos) << errors;
    }
}

}  // namespace playersignals_test
