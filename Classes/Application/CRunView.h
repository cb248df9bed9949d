// The view that carries the OpenGL ES drawing layer: it makes the renderer, queues the window's
// touches, owns the tick (a repeating timer at the game's frame rate, or the display refresh) and the
// texture clean-up timers, and on every tick replays the touches, runs the application's state
// machine once and presents the image. CRunViewController makes it at the game window's size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CAlertPresenter.h"
#include "CControlFocus.h"
#include "CControlLayer.h"
#include "CRendererHost.h"
#include "CTickServices.h"
#include "CTouch.h"
#include "Clipboard.h"
#include "Clock.h"
#include "GLLayer.h"
#include "IRunAppHost.h"

class CPresentTargets;
class CRenderer;
class CRunApp;

struct TouchEventWrapper {
    CTouchSet touches;
};

class CRunView : public IRendererView, public IRunAppHost, public IRendererApplication {
public:
    // A view of the given frame (points) on a new drawable; null when neither renderer can be made.
    static std::unique_ptr<CRunView> initWithFrame(int32_t width, int32_t height, bool headless, platform::Clock* clock);
    ~CRunView() override;
    CRunView(const CRunView&) = delete;
    CRunView& operator=(const CRunView&) = delete;

    // Keeps the application (a plain reference: the delegate owns it), gives it the view and starts it.
    void initApplication(CRunApp* app);
    // With multiple touch off, a touch that begins while another is down is not delivered, nor
    // are its moves and its end; the touches already down go on being delivered either way.
    void setMultiTouch(bool on) override { multiTouch = on; }
    void touchesBegan(const CTouchSet& set);
    void touchesMoved(const CTouchSet& set);
    void touchesEnded(const CTouchSet& set);
    void touchesCancelled(const CTouchSet& set);
    // A touch of the window, already in run-view points.
    void queueTouch(const CTouch& touch);
    // Typed text and the keys, wheel steps, clipboard commands and compositions of the window: at the
    // next tick an alert that is up takes them, else the control that has the focus; with neither
    // they are dropped.
    void queueText(std::u16string text);
    void queueKey(platform::EditInput key);
    // The window lost the focus: every touch down is cancelled at once (the button, the
    // joystick and the controls let go), and what the window system still says of them is dropped.
    void cancelTouches();

    void pauseTimer();
    void resumeTimer();
    void resetFrameRate() override;
    void endApplication() override;
    // Fires the timers that are due on the view's clock: the tick, the clean-up and the prune step.
    void fireTimers();
    // The time the next timer fires; -1 when none is scheduled.
    int64_t nextTimerTime() const;
    void timerEntry();
    void cleanEntry();
    void drawNoUpdate();
    void layoutSubviews();
    // The window changed size: the drawable follows it, the game keeps its own size.
    void windowResized(int width, int height);
    CRenderer* getRenderer() { return renderer.get(); }

    // The scaling of the drawn game in the drawable: set by the root view; a rectangle in pixels.
    void setViewportRect(double x, double y, double width, double height);

    // IRendererView
    platform::GLLayer* rendererLayer() override { return layer.get(); }
    float applicationWidth() override { return static_cast<float>(appRect[2]); }
    float applicationHeight() override { return static_cast<float>(appRect[3]); }
    IRendererApplication* rendererApplication() override { return pRunApp != nullptr ? this : nullptr; }
    // IRendererApplication
    bool rendererHasFrame() override;
    int32_t rendererFrameBackground() override;
    int32_t rendererBorderColour() override;
    // IRunAppHost
    void viewSize(double& width, double& height) override;
    void screenSize(double& width, double& height) override;
    void resetProjection() override;
    void cleanMemory() override;
    IAlertHost* alertHost() override { return alertHostOverride != nullptr ? alertHostOverride : alerts.get(); }
    CTickServices* tickServices() override { return &perTick; }
    CControlFocus* controlFocus() override { return &focus; }
    CControlLayer* controlLayer() override { return &controls; }
    std::unique_ptr<ITexture> createBackingImage() override;
    std::unique_ptr<ITransitionRun> createFade(CRunApp& app, CRunFrame& frame, const CChunkRef& record, bool fadeIn,
                                               ITexture& startImage) override;

    CRunApp* pRunApp = nullptr;
    std::unique_ptr<platform::RepeatingTimer> timer, cleanTimer, pruneTimer, displayLink;
    bool usesDisplayLink = false;
    int32_t frameInterval = 1;
    std::unique_ptr<platform::GLLayer> layer;
    std::unique_ptr<CRenderer> renderer;
    double appRect[4] = {0, 0, 0, 0};
    std::vector<TouchEventWrapper> touchesBeganQueue, touchesMovedQueue, touchesEndedQueue, touchesCanceledQueue;
    // The alerts drawn over the game; while one is up it takes the tick's touches, text and keys.
    std::unique_ptr<CAlertPresenter> alerts;
    IAlertHost* alertHostOverride = nullptr;  // a test's scripted host (plain reference)
    // Run once at the start of every tick, before its input (the OpenAL feed among them).
    CTickServices perTick;
    // The control that takes the input no alert takes.
    CControlFocus focus;
    // The controls over the game: they take the touches that begin on them, before the game.
    CControlLayer controls;
    // The clipboard of the controls' cut, copy and paste: the system's unless a test set another
    // (plain reference).
    platform::SystemClipboard systemClipboard;
    platform::Clipboard* clipboard = &systemClipboard;
    struct TypedInput {
        std::u16string text;  // empty for a key
        platform::EditInput key;
        size_t afterBegan = 0;  // the touch beginnings queued before it
    };
    std::vector<TypedInput> typedQueue;
    std::vector<int64_t> alertTouches;  // touches that began while an alert was up
    bool bTimer = false;
    bool multiTouch = false;
    // Touches whose beginning was delivered and that have not ended; touches refused while
    // multiple touch was off.
    std::vector<int64_t> touchesDown, touchesRefused;
    // The window (screen) size the root view lays the game out in.
    double screenWidth = 0, screenHeight = 0;
    platform::Clock* clock = nullptr;
    int64_t ticks = 0;  // ticks run so far
    // When set, each tick keeps a copy of its image before presenting it (RGBA rows from the top).
    bool captureFrames = false;
    std::vector<uint8_t> capturedFrame;
    int32_t capturedWidth = 0, capturedHeight = 0;
    // Screen capture objects that live: while there is one, the ticks are drawn into two off-screen
    // targets in turn (CPresentTargets) and presented from them, so the last presented image stays
    // readable without reading the drawable back at every tick. A back end that cannot draw off
    // screen, and the tick during which the first holder came, read the drawable back as
    // captureFrames does. The first holder drops an image left from before it, which it never saw.
    void holdPresentedImage();
    void releasePresentedImage();
    int32_t presentedImageHolders = 0;
    // The last presented image (RGBA rows from the top, drawable pixels), kept by captureFrames or
    // for the holders; null when none was presented since. An image presented from a target is read
    // back on the first ask.
    const std::vector<uint8_t>* presentedImage(int32_t& width, int32_t& height);
    // Whether a tick drawn into a target is drawn into the drawable too: not headless, where the
    // drawable is shown to nobody.
    bool targetsToDrawable = true;
    // The game's rectangle in the drawable, in pixels from its top left: the whole drawable unless the
    // root view scales the game into a viewport.
    void gameRectInDrawable(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    static constexpr int32_t DISPLAY_REFRESH_RATE = 60;
    // The fastest tick: the game's timers count whole milliseconds, and the tick timer's arithmetic
    // stays far from overflowing over any run.
    static constexpr int32_t MAX_TICK_RATE = 1000;
    // Ticks per second for the file's frame rate: the display refresh for none, at most MAX_TICK_RATE.
    static int32_t tickRate(int32_t frameRate);

private:
    CRunView() = default;
    // The touches of the set that are delivered in this phase.
    CTouchSet deliveredTouches(const CTouchSet& set, platform::TouchPhase phase);
    void prepareDrawing();
    void clearFrame();
    // The on-screen joystick over a running frame.
    void drawJoystick();
    // The controls over the game, after the joystick.
    void drawControls();
    // The tick's touches, text and keys: to the alert that is up, else to the application.
    void replayInput();
    // Typed input for the control that has the focus.
    void deliverToFocus(IFocusControl& control, const TypedInput& typed);
    // Text input is on while an alert with a field is up, or, with no alert, while the control
    // that has the focus takes text.
    void updateTextInput();
    // The alert that is up, over everything else.
    void drawAlert();
    // Ends the tick's drawing: flushes it and lifts the clip to the game's rectangle.
    void endFrameDrawing();
    // Presents the drawn image, keeping a copy first when captureFrames is set (drawing it from its
    // target into the drawable first when the tick drew into one).
    void present();
    double viewport[4] = {0, 0, 0, 0};
    bool hasViewport = false;
    // Whether capturedFrame holds an image presented while a holder lived.
    bool keptForHolders = false;
    // The targets of the holders; whether the tick draws into one; whether the image presented from
    // a target is still to be read into capturedFrame.
    std::unique_ptr<CPresentTargets> presentTargets;
    bool drawingIntoTarget = false;
    bool presentedUnread = false;
    // Reads the image presented from a target into capturedFrame if it is not read yet.
    void readPresentedTarget();
};

class CRunViewController {
public:
    explicit CRunViewController(CRunApp* app) : runApp(app) {}
    // Makes the run view at the application's window size; false when it cannot be made.
    bool loadView(bool headless, platform::Clock* clock);
    std::unique_ptr<CRunView> runView;
    CRunApp* runApp = nullptr;
    double screenRect[4] = {0, 0, 0, 0};
    double appRect[4] = {0, 0, 0, 0};
};
