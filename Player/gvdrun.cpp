// gvdrun: plays a game from its application data file, in a window or headless.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "AudioDevice.h"
#include "CALPlayer.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CRunView.h"
#include "Clock.h"
#include "FileWriting.h"
#include "RunClock.h"
#include "MainViewController.h"
#include "PixelReadback.h"
#include "PlayerDump.h"
#include "RuntimeIPhoneAppDelegate.h"
#include "AppFolders.h"
#include "StringUtilities.h"
#include "UrlOpener.h"
#include "WallClock.h"
#include "WindowEvents.h"

namespace {

using playerdump::dumpState;

const char* const kUsage =
    "usage: gvdrun [options] [GAME]\n"
    "Plays GAME, an application data file or a folder holding Application.gvd; the demo game without one.\n"
    "  --headless          render off-screen, no window\n"
    "  --ticks N           stop after N ticks\n"
    "  --fixed-step        every tick advances the game clock by exactly one frame period\n"
    "  --screenshot F.png  write the last presented frame when stopping\n"
    "  --dump F.json       write the state when stopping\n"
    "  --frame N           start the game at its frame N (from 1)\n"
    "  --scroll X,Y        once a frame runs, scroll its window to X,Y as a scroll action would\n"
    "  --help              this text\n";

struct Options {
    std::string game;
    bool headless = false;
    long long ticks = -1;
    bool fixedStep = false;
    std::string screenshot, dump;
    long long frame = 0;  // 0: the game's own start
    std::string frameText;  // --frame as given
    bool scroll = false;
    int scrollX = 0, scrollY = 0;
};

// One line whatever the names in it hold: a line end in a name is written "\n" (or "\r"), so a file
// named with one does not split the refusal in two.
bool fail(const std::string& line) {
    const std::string one = platform::oneLine(line);
    std::fprintf(stderr, "gvdrun: %s\n", one.c_str());
    return false;
}

// The whole text as a decimal number from min to max: plain digits only (no sign, not even on a
// zero, no space and no base of another form).
bool wholeNumber(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || n < min || n > max) return false;
    out = n;
    return true;
}

bool parse(int argc, char** argv, Options& o, bool& help) {
    bool gameGiven = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return fail("missing value after " + a);
            out = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--ticks") {
            std::string v;
            if (!value(v)) return false;
            if (!wholeNumber(v, 0, LLONG_MAX, o.ticks)) return fail("--ticks wants a count, not " + v);
        } else if (a == "--frame") {
            std::string v;
            if (!value(v)) return false;
            if (!wholeNumber(v, 1, 0x7FFF, o.frame)) return fail("--frame wants a frame number from 1, not " + v);
            o.frameText = v;
        } else if (a == "--scroll") {
            std::string v;
            if (!value(v)) return false;
            size_t comma = v.find(',');
            long long x = 0, y = 0;
            if (comma == std::string::npos || !wholeNumber(v.substr(0, comma), 0, INT32_MAX, x) ||
                !wholeNumber(v.substr(comma + 1), 0, INT32_MAX, y))
                return fail("--scroll wants X,Y, not " + v);
            o.scroll = true;
            o.scrollX = static_cast<int>(x), o.scrollY = static_cast<int>(y);
        } else if (a == "--screenshot" || a == "--dump") {
            std::string& file = a == "--dump" ? o.dump : o.screenshot;
            if (!value(file)) return false;
            if (file.empty()) return fail(a + " wants a file name");
        } else if (a.size() > 1 && a[0] == '-') {
            return fail("unknown option " + a + " (see --help)");
        } else if (!gameGiven) {
            if (a.empty()) return fail("the game's file name is empty");
            o.game = a;
            gameGiven = true;
        } else {
            return fail("one game at a time: " + a);
        }
    }
    return true;
}

// The demo game: next to the player, else where the build wrote it.
std::string demoPath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto p = exe.parent_path() / "Demo" / "Application.gvd";
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    return GVD_DEMO_PATH;
}

std::string gamePath(const std::string& game) {
    if (game.empty()) return demoPath();
    struct stat st{};
    if (stat(game.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return (std::filesystem::path(game) / "Application.gvd").string();
    return game;
}

// The temporary file of the output being written, which a second stop signal removes as it ends
// the player at once.
const char* volatile gPartFile = nullptr;

// Writes the bytes whole to the path, or to the file a link there names, making its folder when
// asked. False, with the system's reason, when a step fails: the temporary file is then removed and
// the file left as it was.
bool writeWhole(const std::string& path, std::span<const uint8_t> bytes, bool makeFolder, std::string& reason) {
    platform::WholeFileWriter writer(path, makeFolder, true);
    writer.announceTemporaryTo(&gPartFile);
    writer.write(bytes);
    const bool written = writer.commit(&reason);
    gPartFile = nullptr;
    return written;
}

bool writeWhole(const std::string& path, const std::string& text, std::string& reason) {
    return writeWhole(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), false, reason);
}

// Whether the output is the game's own file, under any name or link: false when either is not there.
bool isTheGame(const std::string& output, const std::string& game) {
    struct stat a {}, b {};
    return ::stat(output.c_str(), &a) == 0 && ::stat(game.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The last frame shown as a PNG file, its folder made when missing. False, with the reason, when
// no frame was shown or the file cannot be written.
bool writeScreenshot(const std::string& path, const CRunView& view, std::string& reason) {
    if (view.capturedFrame.empty()) {
        reason = "no frame was shown";
        return false;
    }
    // The window shows the drawable's colours whatever their alpha (text leaves it below 255): the
    // file shows them so too.
    std::vector<uint8_t> opaque(view.capturedFrame);
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 0xFF;
    std::vector<uint8_t> png;
    if (!platform::encodePNG(png, view.capturedWidth, view.capturedHeight, opaque)) {
        reason = "the frame cannot be encoded";
        return false;
    }
    return writeWhole(path, png, true, reason);
}

// Every library loaded now stays loaded for the process: the GL driver is not unloaded at exit while
// the allocations it keeps for the process are still held by it.
void keepLibrariesLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Asks the running frame for a window whose top-left is at (x, y), held inside the frame; the next
// screen update scrolls there.
void scrollRunningFrame(CRunApp* app, int x, int y) {
    if (app == nullptr || !app->run || !app->run->running || app->frame == nullptr) return;
    CRunFrame& f = *app->frame;
    app->run->setDisplay(static_cast<int32_t>(std::min<int64_t>(int64_t(x) + f.leEditWinWidth / 2, 0x7FFFFFFF)),
                         static_cast<int32_t>(std::min<int64_t>(int64_t(y) + f.leEditWinHeight / 2, 0x7FFFFFFF)), -1, 3);
}

// The frame timer on the player's clock, so that with --fixed-step the game's time moves by one
// frame period per tick as the ticks do.
class PlayerRunClock : public RunClock {
public:
    explicit PlayerRunClock(platform::Clock& clock) : clock_(clock) {}
    double milliseconds() override { return static_cast<double>(clock_.nowMicros()) / 1000.0; }

private:
    platform::Clock& clock_;
};

// The wall clock of a --fixed-step run: a fixed instant (2026-01-01 00:00:00 UTC, in UTC) moved on
// by the player's manual clock, a frame period per tick, so that dates and times of day repeat.
class StepWallClock : public platform::ManualWallClock {
public:
    static constexpr int64_t START_SECONDS = 1767225600;
    explicit StepWallClock(platform::Clock& clock) : platform::ManualWallClock(START_SECONDS, 0), clock_(clock) {}
    int64_t microsSinceEpoch() override { return START_SECONDS * 1000000 + clock_.nowMicros(); }

private:
    platform::Clock& clock_;
};

// The sound device of a --fixed-step run: a loopback device, mixed up to the game clock's time.
class FixedStepAudio {
public:
    static constexpr int32_t RATE = 44100;
    void install() {
        platform::AudioDevice::setOpener([] { return platform::AudioDevice::openLoopback(RATE, 2); });
    }
    void renderTo(CRunApp* app, int64_t micros) {
        platform::AudioDevice* device =
            app != nullptr && app->ALPlayer ? app->ALPlayer->getDevice() : nullptr;
        if (device == nullptr || !device->isLoopback() || micros <= 0) return;
        const int64_t due = micros * RATE / 1000000;
        while (rendered_ < due) {
            const auto frames = static_cast<int32_t>(std::min<int64_t>(due - rendered_, CHUNK));
            if (!device->render(mix_.data(), frames)) return;
            rendered_ += frames;
        }
    }

private:
    static constexpr int64_t CHUNK = 4096;
    std::vector<int16_t> mix_ = std::vector<int16_t>(static_cast<size_t>(CHUNK) * 2);
    int64_t rendered_ = 0;
};

// Ending on a signal. SIGINT, SIGTERM and SIGHUP stop the loop at the end of the tick in progress,
// and the player ends as it does when its window closes: the state is dumped, the objects are
// destroyed and their files written. A tick that does not end within a second (a game looping
// without end) ends the player there, without that step; a second signal ends it at once.
volatile sig_atomic_t gStopSignal = 0;
volatile sig_atomic_t gLeftLoop = 0;

void writeAlone(const char* text, size_t length) {
    // Only async-signal-safe calls in the handlers.
    ssize_t written = ::write(STDERR_FILENO, text, length);
    (void)written;
}

extern "C" void onStopSignal(int signal) {
    if (gStopSignal != 0) {
        static const char kAgain[] = "gvdrun: stopped at once by a second signal\n";
        if (const char* part = gPartFile) ::unlink(part);
        writeAlone(kAgain, sizeof kAgain - 1);
        _exit(128 + gStopSignal);
    }
    gStopSignal = signal;
    alarm(1);
}

extern "C" void onStopAlarm(int) {
    if (gLeftLoop != 0) return;
    static const char kStuck[] = "gvdrun: the tick in progress did not end within a second; stopped without saving\n";
    writeAlone(kStuck, sizeof kStuck - 1);
    _exit(128 + gStopSignal);
}

void catchStopSignals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onStopAlarm;
    sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = onStopSignal;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A hang-up ignored by whoever started the player (nohup) stays ignored.
        struct sigaction before {};
        if (signal == SIGHUP && sigaction(SIGHUP, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool help = false;
    if (!parse(argc, argv, o, help)) return 2;
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Headless runs need no audio device: OpenAL Soft's null back end, unless the environment names
    // another (its wave writer, to hear the mix).
    if (o.headless) setenv("ALSOFT_DRIVERS", "null", 0);
    platform::MonotonicClock realClock;
    platform::ManualClock manualClock;
    platform::Clock* clock = o.fixedStep ? static_cast<platform::Clock*>(&manualClock) : &realClock;
    PlayerRunClock runClock(*clock);  // outlives the delegate, whose run reads it
    StepWallClock stepWallClock(manualClock);
    if (o.fixedStep) platform::setWallClock(&stepWallClock);
    // Headless runs open no browser: the addresses a game opens are noted in the log instead.
    platform::RecordingUrlOpener recordingOpener;
    if (o.headless) platform::setUrlOpener(&recordingOpener);

    // Under --fixed-step the sounds keep the game clock: they mix through a loopback device, rendered
    // by the clock's time after each tick, so every sound's end, position and channel is the same
    // on every run. (They are not heard.)
    FixedStepAudio fixedStepAudio;
    if (o.fixedStep) fixedStepAudio.install();

    catchStopSignals();
    // A write past a file-size limit fails as any write does (EFBIG), rather than end the player; so
    // does a write into a FIFO or pipe whose reader has gone (EPIPE).
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    RuntimeIPhoneAppDelegate delegate;
    LaunchOptions launch;
    launch.appPath = gamePath(o.game);
    for (const auto& [option, output] : {std::pair{"--screenshot", &o.screenshot}, std::pair{"--dump", &o.dump}})
        if (!output->empty() && isTheGame(*output, launch.appPath)) {
            fail(std::string(option) + " " + *output + ": it is the game being played");
            return 2;
        }
    launch.headless = o.headless;
    launch.clock = clock;
    if (!delegate.didFinishLaunching(launch)) return 1;
    if (delegate.runApp && delegate.runApp->run) delegate.runApp->run->setClock(&runClock);
    keepLibrariesLoaded();
    CRunView* view = delegate.runView();
    MainView* mainView = delegate.mainViewController->mainView.get();
    if (!o.screenshot.empty()) view->captureFrames = true;
    if (o.frame > 0 && view->pRunApp != nullptr) {
        // Refused before anything plays: a frame past the game's last has nothing to load.
        const CRunApp& app = *view->pRunApp;
        const long long frames = std::min<long long>(app.frameMaxIndex, static_cast<long long>(app.frameOffsets.size()));
        if (o.frame > frames) {
            fail("--frame " + o.frameText + ": the game has " + std::to_string(frames) + (frames == 1 ? " frame" : " frames"));
            delegate.applicationWillTerminate();
            return 2;
        }
        view->pRunApp->startFrame = static_cast<int32_t>(o.frame - 1);
    }
    delegate.applicationDidBecomeActive();

    bool quit = false;
    while (!quit && gStopSignal == 0 && view->pRunApp != nullptr && (o.ticks < 0 || view->ticks < o.ticks)) {
        platform::WindowEvent e;
        while (platform::pollWindowEvent(e, static_cast<int>(mainView->screenRect[2]), static_cast<int>(mainView->screenRect[3]))) {
            switch (e.kind) {
                case platform::WindowEventKind::Touch: {
                    CTouch t;
                    t.identifier = e.touch.id;
                    t.phase = e.touch.phase;
                    t.tapCount = e.touch.tapCount;
                    mainView->windowToRunView(e.touch.x, e.touch.y, t.x, t.y);
                    view->queueTouch(t);
                    break;
                }
                case platform::WindowEventKind::Text: view->queueText(utf8ToText(e.text)); break;
                case platform::WindowEventKind::Key: view->queueKey(e.key); break;
                case platform::WindowEventKind::Resized: delegate.windowResized(e.width, e.height); break;
                case platform::WindowEventKind::Activated: delegate.applicationDidBecomeActive(); break;
                case platform::WindowEventKind::Deactivated:
                    // The touches end with the focus: a release made elsewhere never comes.
                    view->cancelTouches();
                    delegate.applicationWillResignActive();
                    break;
                case platform::WindowEventKind::LowMemory: delegate.applicationDidReceiveMemoryWarning(); break;
                case platform::WindowEventKind::Quit: quit = true; break;
                default: break;
            }
        }
        if (quit || gStopSignal != 0) break;
        int64_t next = view->nextTimerTime();
        if (next < 0) {
            // No tick while the window is inactive: wait for its events.
            realClock.waitUntil(realClock.nowMicros() + 10000);
            continue;
        }
        clock->waitUntil(next);
        if (o.scroll) scrollRunningFrame(view->pRunApp, o.scrollX, o.scrollY);
        view->fireTimers();
        if (o.fixedStep) fixedStepAudio.renderTo(view->pRunApp, manualClock.nowMicros());
    }

    gLeftLoop = 1;
    alarm(0);
    int status = 0;
    std::string reason;
    if (!o.screenshot.empty() && !writeScreenshot(o.screenshot, *view, reason)) {
        fail("cannot write the screenshot " + o.screenshot + ": " + reason);
        status = 1;
    }
    if (!o.dump.empty() && !writeWhole(o.dump, dumpState(delegate, view->ticks).dump(2) + "\n", reason)) {
        fail("cannot write the dump " + o.dump + ": " + reason);
        status = 1;
    }
    delegate.applicationWillTerminate();
    // Ended by a signal, it answers as the signal's default would have, once the objects are gone.
    if (status == 0 && gStopSignal != 0) status = 128 + gStopSignal;
    return status;
}
