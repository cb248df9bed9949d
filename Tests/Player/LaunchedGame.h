// A game written here and launched by the delegate, headless, on a manual clock: the player tests
// drive its run view tick by tick.
#pragma once

#include "AppWriter.h"
#include "CEventProgram.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunView.h"
#include "Display/RendererTestSupport.h"
#include "PlayerSupport.h"
#include "RuntimeIPhoneAppDelegate.h"

// A delegate launched on a written game, headless, on a manual clock.
struct Launched {
    TempFolder tmp;
    platform::ManualClock clock;
    RuntimeIPhoneAppDelegate delegate;
    CRunView* view = nullptr;
    CRunApp* app = nullptr;

    explicit Launched(AppDescription description = plainApplication(2)) {
        launch(tmp.write("Application.gvd", writeApplication(description)));
    }
    // A game's data file, started at its frame `frame` (from 0).
    Launched(const std::string& path, int frame) {
        launch(path);
        if (app != nullptr) app->startFrame = frame;
    }
    void launch(const std::string& path) {
        HeadlessRenderer::keepDriverLoaded();
        LaunchOptions o;
        o.appPath = path;
        o.headless = true;
        o.clock = &clock;
        if (!delegate.didFinishLaunching(o)) return;
        view = delegate.runView();
        app = delegate.runApp.get();
    }
    // The first object of the object info `oi` in the running frame, or null.
    CObject* firstObject(int oi) const {
        if (app == nullptr || !app->run) return nullptr;
        for (CObject* ho : app->run->rhObjectList)
            if (ho != nullptr && ho->hoOi == oi) return ho;
        return nullptr;
    }
    // One tick; the first starts the frame and readies its (empty) event program.
    void tick() {
        view->timerEntry();
        if (app != nullptr && app->events != nullptr) app->events->bReady = true;
    }
    // Runs the timers over the given time.
    int ticksOver(int64_t micros) {
        int64_t before = view->ticks, end = clock.now + micros;
        for (int64_t next = view->nextTimerTime(); next >= 0 && next <= end; next = view->nextTimerTime()) {
            clock.waitUntil(next);
            view->fireTimers();
        }
        clock.waitUntil(end);
        return static_cast<int>(view->ticks - before);
    }
};
