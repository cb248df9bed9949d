// The application delegate: it builds everything when the launch ends (the crash logger, the root
// application on the data file, the root view, the run view and the ad banner) and turns the window's
// life-cycle notices into the engine's reactions: pausing and resuming the run and the tick, freeing
// memory on a warning and ending the application.
#pragma once

#include <memory>
#include <string>

#include "CArrayList.h"
#include "Clock.h"

class CIAdViewController;
class CRunApp;
class CRunView;
class CRunViewController;
class MainViewController;

// Receives the life-cycle notices the delegate forwards; every notice does nothing unless overridden.
class IAppEventSubscriber {
public:
    virtual ~IAppEventSubscriber() = default;
    virtual void applicationWillResignActive(CRunApp* app) {}
    virtual void applicationDidBecomeActive(CRunApp* app) {}
    virtual void applicationDidReceiveMemoryWarning(CRunApp* app) {}
    virtual void applicationDidEnterBackground(CRunApp* app) {}
    virtual void applicationWillEnterForeground(CRunApp* app) {}
    virtual void applicationWillTerminate(CRunApp* app) {}
};

struct LaunchOptions {
    std::string appPath;  // the data file
    bool headless = false;
    platform::Clock* clock = nullptr;
};

class RuntimeIPhoneAppDelegate {
public:
    RuntimeIPhoneAppDelegate();
    ~RuntimeIPhoneAppDelegate();
    RuntimeIPhoneAppDelegate(const RuntimeIPhoneAppDelegate&) = delete;
    RuntimeIPhoneAppDelegate& operator=(const RuntimeIPhoneAppDelegate&) = delete;

    // False, with one log line, when the data file cannot be opened or read or no view can be made:
    // no frame is started then.
    bool didFinishLaunching(const LaunchOptions& options);
    int32_t supportedInterfaceOrientationsForWindow() const;
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidReceiveMemoryWarning();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    // The window changed size.
    void windowResized(int width, int height);

    CRunView* runView() const;

    std::unique_ptr<CRunApp> runApp;
    std::unique_ptr<MainViewController> mainViewController;
    std::unique_ptr<CRunViewController> runViewController;
    std::unique_ptr<CIAdViewController> iAdViewController;
    std::string appPath;
    CArrayList<IAppEventSubscriber> eventSubscribers;  // plain references

private:
    template <typename F>
    void forward(F&& f);
};
