#include "RuntimeIPhoneAppDelegate.h"

#include <sys/stat.h>

#include <vector>

#include "CALPlayer.h"
#include "CIAdViewController.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunView.h"
#include "CrashLogger.h"
#include "GLLayer.h"
#include "AppFolders.h"
#include "Log.h"
#include "MainViewController.h"

namespace {

// Raises condition n of the application events object the application registered, if any: at
// once, unless its run is paused.
void raiseApplicationEvent(CRunApp* app, int32_t n) {
    if (app == nullptr || app->iOSObject == nullptr) return;
    static_cast<CObject*>(app->iOSObject)->generateEvent(n, 0);
}

}  // namespace

RuntimeIPhoneAppDelegate::RuntimeIPhoneAppDelegate() = default;

RuntimeIPhoneAppDelegate::~RuntimeIPhoneAppDelegate() {
    // The view lets go of the application before the application goes.
    if (runViewController && runViewController->runView) runViewController->runView->pRunApp = nullptr;
    if (CRunApp::getRunApp() == runApp.get()) CRunApp::setRunApp(nullptr);
    // The application goes while the view's drawing context still exists for its textures.
    iAdViewController.reset();
    runApp.reset();
    runViewController.reset();
    mainViewController.reset();
}

template <typename F>
void RuntimeIPhoneAppDelegate::forward(F&& f) {
    // A subscriber may register or unregister subscribers, itself among them, while it hears the
    // notice: the notice goes to those registered when it began that are still registered when
    // their turn comes; one registered meanwhile hears the next notice.
    std::vector<IAppEventSubscriber*> registered(eventSubscribers.begin(), eventSubscribers.end());
    for (IAppEventSubscriber* s : registered)
        if (s != nullptr && eventSubscribers.indexOf(s) >= 0) f(*s);
}

CRunView* RuntimeIPhoneAppDelegate::runView() const {
    return runViewController ? runViewController->runView.get() : nullptr;
}

bool RuntimeIPhoneAppDelegate::didFinishLaunching(const LaunchOptions& options) {
    platform::installCrashLogger();
    appPath = options.appPath;
    struct stat st{};
    if (stat(appPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        platform::logFormat("Cannot open the application file %@", platform::oneLine(appPath));
        return false;
    }
    runApp = CRunApp::initWithPath(appPath);
    CRunApp::setRunApp(runApp.get());
    runApp->appDelegate = this;
    if (runApp->file == nullptr || !runApp->file->has(1)) {
        platform::logFormat("Cannot read the application file %@", platform::oneLine(appPath));
        return false;
    }
    // The screen the game is laid out for is the usable area of the display the window opens on;
    // view modes 1, 3 and 4 adapt the game's window to it while the application loads.
    int screenWidth = 0, screenHeight = 0;
    if (platform::usableScreenSize(options.headless, screenWidth, screenHeight))
        runApp->setScreen(screenWidth, screenHeight);
    // An application that does not load has no frames to play.
    // The reader's own complaint joins the one line that says the file is refused.
    std::string reason;
    platform::LogSink previous = platform::setLogSink([&reason](const std::string& line) {
        reason += reason.empty() ? line : "; " + line;
    });
    bool loaded = runApp->load();
    platform::setLogSink(previous);
    if (!loaded) {
        platform::logFormat("Not a valid application file: %@", reason.empty() ? appPath : appPath + " (" + reason + ")");
        return false;
    }
    if (!reason.empty()) platform::logLine(reason);
    // The window opens at the game's window size and is, from here on, the screen the root view
    // lays the game out in, as the window is resized.
    runApp->setScreen(runApp->gaCxWin, runApp->gaCyWin);
    mainViewController = std::make_unique<MainViewController>(runApp.get());
    mainViewController->loadView();
    runViewController = std::make_unique<CRunViewController>(runApp.get());
    if (!runViewController->loadView(options.headless, options.clock)) {
        platform::logLine("Cannot create the game view");
        return false;
    }
    mainViewController->mainView->runView = runView();
    if ((runApp->hdr2Options & 0x100) != 0)
        iAdViewController = std::make_unique<CIAdViewController>(runApp.get(), mainViewController->mainView.get());
    runApp->setIAdViewController(iAdViewController.get());
    runApp->setMainViewController(mainViewController.get());
    runView()->initApplication(runApp.get());
    mainViewController->mainView->layoutSubviews();
    return true;
}

int32_t RuntimeIPhoneAppDelegate::supportedInterfaceOrientationsForWindow() const {
    return (runApp ? runApp->supportedOrientations() : 0) | 0x2;
}

void RuntimeIPhoneAppDelegate::applicationWillResignActive() {
    if (!runApp || !runApp->run) return;
    raiseApplicationEvent(runApp.get(), 2);
    forward([&](IAppEventSubscriber& s) { s.applicationWillResignActive(runApp.get()); });
    // One more loop lets the event's actions take effect, but only while the frame loop runs.
    if (runApp->appRunningState == CRunApp::SL_FRAMELOOP && runApp->run->running) {
        runApp->run->doRunLoop();
        if (CRunView* v = runView()) v->drawNoUpdate();
    }
    // No audio session here: the whole device stops mixing until the application is active again.
    if (runApp->ALPlayer) runApp->ALPlayer->pauseDevice();
    runApp->run->pause();
    if (CRunView* v = runView()) v->pauseTimer();
}

void RuntimeIPhoneAppDelegate::applicationDidBecomeActive() {
    if (!runApp) return;
    if (runApp->run) {
        runApp->run->resume();
        if (runApp->ALPlayer) {
            runApp->ALPlayer->resumeDevice();
            runApp->ALPlayer->resetSources();
        }
        raiseApplicationEvent(runApp.get(), 1);
    }
    if (CRunView* v = runView()) v->resumeTimer();
    forward([&](IAppEventSubscriber& s) { s.applicationDidBecomeActive(runApp.get()); });
}

void RuntimeIPhoneAppDelegate::applicationDidReceiveMemoryWarning() {
    if (!runApp || !runApp->run) return;
    raiseApplicationEvent(runApp.get(), 3);
    forward([&](IAppEventSubscriber& s) { s.applicationDidReceiveMemoryWarning(runApp.get()); });
    runApp->cleanMemory();
}

void RuntimeIPhoneAppDelegate::applicationDidEnterBackground() {
    if (!runApp || !runApp->run) return;
    forward([&](IAppEventSubscriber& s) { s.applicationDidEnterBackground(runApp.get()); });
}

void RuntimeIPhoneAppDelegate::applicationWillEnterForeground() {
    if (!runApp || !runApp->run) return;
    forward([&](IAppEventSubscriber& s) { s.applicationWillEnterForeground(runApp.get()); });
}

void RuntimeIPhoneAppDelegate::applicationWillTerminate() {
    if (!runApp) return;
    forward([&](IAppEventSubscriber& s) { s.applicationWillTerminate(runApp.get()); });
    if (runApp->run && runApp->run->running) runApp->run->killRunLoop(0, false);
    if (CRunView* v = runView()) v->pRunApp = nullptr;
    runApp->endApplication();
    if (CRunApp::getRunApp() == runApp.get()) CRunApp::setRunApp(nullptr);
    runApp.reset();
}

void RuntimeIPhoneAppDelegate::windowResized(int width, int height) {
    if (mainViewController && mainViewController->mainView) mainViewController->mainView->resize(width, height);
}
