// gvdrun: plays a game from its application data file, in a window or headless.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CExtension.h"
#include "CCounter.h"
#include "CGRB.h"
#include "CJoystick.h"
#include "CJoystickAcc.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CPlayerValueObject.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CRunView.h"
#include "CText.h"
#include "CSound.h"
#include "CSoundPlayer.h"
#include "Clock.h"
#include "RunClock.h"
#include "MainViewController.h"
#include "PixelReadback.h"
#include "RuntimeIPhoneAppDelegate.h"
#include "StringUtilities.h"
#include "WindowEvents.h"

namespace {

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
    bool scroll = false;
    int scrollX = 0, scrollY = 0;
};

bool fail(const std::string& line) {
    std::fprintf(stderr, "gvdrun: %s\n", line.c_str());
    return false;
}

// The whole text as a decimal number from min to max.
bool wholeNumber(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long n = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || n < min || n > max) return false;
    out = n;
    return true;
}

bool parse(int argc, char** argv, Options& o, bool& help) {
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
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--dump") {
            if (!value(o.dump)) return false;
        } else if (a.size() > 1 && a[0] == '-') {
            return fail("unknown option " + a + " (see --help)");
        } else if (o.game.empty()) {
            o.game = a;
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

std::string colour(int32_t bgr) {
    uint32_t c = static_cast<uint32_t>(bgr);
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

nlohmann::json numberOf(CValue* v) {
    if (v == nullptr) return 0;
    if (v->getType() == CValue::TYPE_DOUBLE) return v->getDouble();
    return v->getInt();
}

// The animation played, its frame and the direction, for an object with an animation part.
void dumpAnimation(const CObject* o, nlohmann::json& object) {
    if (!o->roa || !o->roc) return;
    object["animation"] = o->roa->raAnimOn;
    object["animationFrame"] = o->roa->raAnimFrame;
    object["direction"] = o->roc->rcDir;
}

// The speed and the movement kind, for an object with a movement part.
void dumpMovement(const CObject* o, nlohmann::json& object) {
    if (!o->rom || !o->roc) return;
    object["speed"] = o->roc->rcSpeed;
    object["movement"] = o->roc->rcMovementType;
}

// What text, counter, score and lives objects show: "text" for a text, "value" for the others.
void addShownContent(nlohmann::json& entry, CObject* o) {
    if (auto* text = dynamic_cast<CText*>(o)) entry["text"] = textToUtf8(text->shownText());
    if (auto* counter = dynamic_cast<CCounter*>(o)) entry["value"] = numberOf(counter->rsValue.get());
    if (auto* player = dynamic_cast<CPlayerValueObject*>(o)) entry["value"] = numberOf(player->rsValue.get());
}

// Every live object of the frame in table order.
nlohmann::json dumpObjects(CRun* run) {
    nlohmann::json objects = nlohmann::json::array();
    if (run == nullptr) return objects;
    for (CObject* o : run->rhObjectList) {
        if (o == nullptr) continue;
        nlohmann::json values = nlohmann::json::array();
        nlohmann::json strings = nlohmann::json::array();
        if (o->rov) {
            for (auto& v : o->rov->rvValues) values.push_back(numberOf(v.get()));
            for (auto& t : o->rov->rvStrings) strings.push_back(t ? textToUtf8(*t) : std::string());
        }
        std::string name;
        if (o->hoOiList != nullptr && o->hoOiList->oilName) name = textToUtf8(*o->hoOiList->oilName);
        nlohmann::json entry = {{"type", o->hoType},
                                {"name", name},
                                {"number", o->hoNumber},
                                {"x", o->hoX},
                                {"y", o->hoY},
                                {"values", values},
                                {"strings", strings}};
        if (auto* host = dynamic_cast<CExtension*>(o); host != nullptr && o->hoType >= 32)
            entry["extension"] = textToUtf8(host->extName);
        addShownContent(entry, o);
        // Objects with a sprite part are drawn in a layer (from 0) at a place in its order.
        if (o->ros) {
            entry["layer"] = o->hoLayer;
            entry["order"] = o->ros->rsZOrder;
        }
        if (auto* grb = dynamic_cast<CGRB*>(o)) {
            // The application it runs: its frame index and state, or null once there is none.
            CRunApp* child = grb->subApp.get();
            entry["child"] = child != nullptr ? nlohmann::json{{"frame", child->currentFrame}, {"state", child->appRunningState}}
                                              : nlohmann::json(nullptr);
        }
        dumpAnimation(o, entry);
        dumpMovement(o, entry);
        objects.push_back(entry);
    }
    return objects;
}

// The handle of the sound on each of the sample player's channels, -1 where a channel is free.
nlohmann::json dumpChannels(CRunApp* app) {
    nlohmann::json channels = nlohmann::json::array();
    CSoundPlayer* player = app != nullptr ? app->soundPlayer.get() : nullptr;
    for (int c = 0; c < CSoundPlayer::NCHANNELS; c++) {
        CSound* sound = player != nullptr ? player->channels[c] : nullptr;
        channels.push_back(sound != nullptr ? sound->handle : -1);
    }
    return channels;
}

// The root application's joysticks, where the running frame has them: the on-screen joystick's
// elements ("stick", "fire1", "fire2", each a centre [x, y]) and its input bits; the accelerometer
// joystick's bits and the filtered reading.
void dumpJoysticks(CRunApp& app, nlohmann::json& j) {
    if (CJoystick* joy = app.touchJoystick.get()) {
        nlohmann::json o = {{"flags", joy->flags}, {"bits", joy->getJoystick()}};
        const char* names[] = {"stick", "fire1", "fire2"};
        for (int e = 0; e < 3; e++)
            if ((joy->flags & (1 << e)) != 0) o[names[e]] = {joy->imagesX[e], joy->imagesY[e]};
        j["joystick"] = o;
    }
    if (CJoystickAcc* acc = app.joystickAcc.get())
        j["accelerometer"] = {{"bits", acc->getJoystick()},
                              {"filtered", {app.filteredAccX, app.filteredAccY, app.filteredAccZ}}};
}

// The alert over the game, when one is up: its title, message and buttons.
void dumpAlert(const RuntimeIPhoneAppDelegate& delegate, nlohmann::json& j) {
    CRunView* view = delegate.runView();
    CAlertView* alert = view != nullptr && view->alerts ? view->alerts->current() : nullptr;
    if (alert == nullptr) return;
    nlohmann::json buttons = nlohmann::json::array();
    for (const std::u16string& b : alert->buttons) buttons.push_back(textToUtf8(b));
    j["alert"] = {{"title", textToUtf8(alert->title)}, {"message", textToUtf8(alert->message)}, {"buttons", buttons}};
}

// The four players' scores, lives and names, as the application keeps them across frames.
nlohmann::json dumpPlayers(CRunApp& app) {
    nlohmann::json scores = nlohmann::json::array(), lives = nlohmann::json::array(), names = nlohmann::json::array();
    const int32_t* s = app.getScores();
    const int32_t* l = app.getLives();
    for (size_t p = 0; p < app.playerNames.size(); p++) {
        scores.push_back(s[p]);
        lives.push_back(l[p]);
        names.push_back(textToUtf8(app.playerNames[p]));
    }
    return {{"scores", scores}, {"lives", lives}, {"names", names}};
}

nlohmann::json dumpState(const RuntimeIPhoneAppDelegate& delegate, long long ticks) {
    nlohmann::json j;
    j["ticks"] = ticks;
    CRunApp* app = delegate.runApp.get();
    j["state"] = app != nullptr ? app->appRunningState : CRunApp::SL_QUIT;
    nlohmann::json a = nlohmann::json::object();
    nlohmann::json globals = {{"values", nlohmann::json::array()}, {"strings", nlohmann::json::array()}};
    j["frame"] = nullptr;
    if (app != nullptr) {
        a["name"] = textToUtf8(app->appName);
        a["frameCount"] = app->gaNbFrames;
        a["frameRate"] = app->gaFrameRate;
        a["window"] = {{"width", app->gaCxWin}, {"height", app->gaCyWin}};
        if (CRunFrame* f = app->frame.get()) {
            j["frame"] = {{"index", app->currentFrame},
                          {"name", textToUtf8(f->frameName)},
                          {"width", f->leWidth},
                          {"height", f->leHeight},
                          {"background", colour(f->leBackground)}};
            if (CRun* run = app->run.get(); run != nullptr && run->running) {
                j["frame"]["loops"] = run->rhLoopCount;
                j["frame"]["timer"] = run->rhTimer;
            }
        }
        if (app->gValues) {
            for (CValue* v : *app->gValues) {
                if (v == nullptr) continue;
                if (v->getType() == CValue::TYPE_DOUBLE)
                    globals["values"].push_back(v->getDouble());
                else
                    globals["values"].push_back(v->getInt());
            }
        }
        if (app->gStrings)
            for (std::u16string* s : *app->gStrings) globals["strings"].push_back(s != nullptr ? textToUtf8(*s) : "");
    }
    j["application"] = a;
    j["globals"] = globals;
    if (app != nullptr) j["players"] = dumpPlayers(*app);
    if (app != nullptr) dumpJoysticks(*app, j);
    dumpAlert(delegate, j);
    j["objects"] = dumpObjects(app != nullptr ? app->run.get() : nullptr);
    j["channels"] = dumpChannels(app);
    return j;
}

bool writeWhole(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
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

    RuntimeIPhoneAppDelegate delegate;
    LaunchOptions launch;
    launch.appPath = gamePath(o.game);
    launch.headless = o.headless;
    launch.clock = clock;
    if (!delegate.didFinishLaunching(launch)) return 1;
    if (delegate.runApp && delegate.runApp->run) delegate.runApp->run->setClock(&runClock);
    keepLibrariesLoaded();
    CRunView* view = delegate.runView();
    MainView* mainView = delegate.mainViewController->mainView.get();
    if (!o.screenshot.empty()) view->captureFrames = true;
    if (o.frame > 0 && view->pRunApp != nullptr) view->pRunApp->startFrame = static_cast<int32_t>(o.frame - 1);
    delegate.applicationDidBecomeActive();

    bool quit = false;
    while (!quit && view->pRunApp != nullptr && (o.ticks < 0 || view->ticks < o.ticks)) {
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
                case platform::WindowEventKind::Deactivated: delegate.applicationWillResignActive(); break;
                case platform::WindowEventKind::LowMemory: delegate.applicationDidReceiveMemoryWarning(); break;
                case platform::WindowEventKind::Quit: quit = true; break;
                default: break;
            }
        }
        if (quit) break;
        int64_t next = view->nextTimerTime();
        if (next < 0) {
            // No tick while the window is inactive: wait for its events.
            realClock.waitUntil(realClock.nowMicros() + 10000);
            continue;
        }
        clock->waitUntil(next);
        if (o.scroll) scrollRunningFrame(view->pRunApp, o.scrollX, o.scrollY);
        view->fireTimers();
    }

    int status = 0;
    if (!o.screenshot.empty()) {
        if (view->capturedFrame.empty() ||
            !platform::writePNG(o.screenshot, view->capturedWidth, view->capturedHeight, view->capturedFrame)) {
            fail("cannot write the screenshot " + o.screenshot);
            status = 1;
        }
    }
    if (!o.dump.empty() && !writeWhole(o.dump, dumpState(delegate, view->ticks).dump(2) + "\n")) {
        fail("cannot write the dump " + o.dump);
        status = 1;
    }
    delegate.applicationWillTerminate();
    return status;
}
