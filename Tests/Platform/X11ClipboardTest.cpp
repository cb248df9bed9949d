// The X clipboard as an older program or a script offers it, through xclip on the display :89
// (a virtual X server, started here when none runs): each text target alone, a large text in parts.
// Skips without Xvfb or xclip.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Clipboard.h"

extern char** environ;

namespace {

constexpr const char* kDisplay = ":89";

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A program run for the test, its output dropped, stopped when the test leaves it.
struct Spawned {
    explicit Spawned(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Spawned() { stop(); }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
    pid_t pid = -1;
};

// Waits, a bounded number of times, for the check to hold.
template <typename F>
bool eventually(F check) {
    for (int i = 0; i < 400; i++) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

bool clipboardOwned(bool owned) {
    Display* d = XOpenDisplay(kDisplay);
    if (d == nullptr) return false;
    const bool has = XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False)) != 0;
    XCloseDisplay(d);
    return has == owned;
}

TEST(X11Clipboard, EachOlderTextTargetIsAskedForAndRead) {
    if (!onPath("xclip") || !onPath("Xvfb")) GTEST_SKIP() << "xclip and Xvfb are needed";
    std::unique_ptr<Spawned> server;
    Display* keeper = XOpenDisplay(kDisplay);
    if (keeper == nullptr) {
        server = std::make_unique<Spawned>(std::vector<std::string>{"Xvfb", kDisplay, "-nolisten", "tcp", "-noreset", "-screen", "0", "64x64x24"});
        ASSERT_GT(server->pid, 0);
        ASSERT_TRUE(eventually([&keeper] { return (keeper = XOpenDisplay(kDisplay)) != nullptr; }))
            << "Xvfb did not come up on " << kDisplay;
    }
    // Held open to the end, so that the server does not reset as the other clients come and go.
    std::unique_ptr<Display, int (*)(Display*)> held(keeper, XCloseDisplay);
    std::string big;
    for (int i = 0; i < 100000; i++) big += "line \xE9t\xE9\n";  // Latin-1, 1.1 MB
    std::string bigUtf8;
    for (int i = 0; i < 100000; i++) bigUtf8 += "line \xC3\xA9t\xC3\xA9\n";
    struct Case {
        const char* target;
        std::string bytes, text;
    } cases[] = {
        {"STRING", "caf\xE9 \xA0na\xEFve", "caf\xC3\xA9 \xC2\xA0na\xC3\xAFve"},
        {"TEXT", "na\xC3\xAFve", "na\xC3\xAFve"},
        {"TEXT", "caf\xE9", "caf\xC3\xA9"},
        {"text/plain", "\xE6\x97\xA5\xE6\x9C\xAC\tline\r\n", "\xE6\x97\xA5\xE6\x9C\xAC\tline\r\n"},
        {"UTF8_STRING", "\xF0\x9F\x98\x80 ok", "\xF0\x9F\x98\x80 ok"},
        {"STRING", big, bigUtf8},
    };
    const std::string file = "/tmp/gvd-x11clip-" + std::to_string(getpid());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " of " + std::to_string(c.bytes.size()) + " bytes");
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        Spawned owner({"xclip", "-quiet", "-display", kDisplay, "-selection", "clipboard", "-target", c.target, "-i", file});
        ASSERT_GT(owner.pid, 0);
        ASSERT_TRUE(eventually([] { return clipboardOwned(true); })) << "xclip took no clipboard";
        const std::string got = platform::x11ClipboardText(kDisplay);
        EXPECT_EQ(got.size(), c.text.size());
        EXPECT_TRUE(got == c.text) << got.substr(0, 80);
        owner.stop();
        ASSERT_TRUE(eventually([] { return clipboardOwned(false); }));
    }
    std::remove(file.c_str());
    EXPECT_EQ(platform::x11ClipboardText(kDisplay), "") << "no owner, no text";
}

}  // namespace
