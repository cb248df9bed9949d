// What the application object asks of the view, the renderer and the frame transitions around it.
// The run view provides it; an application without one (headless runs, tests, a sub-application
// before it is shown) skips every step that needs it.
#pragma once

#include <cstdint>
#include <memory>

#include "ITexture.h"

class CControlFocus;
class CControlLayer;
class CRunApp;
class CRunFrame;
class CTickServices;
class IAlertHost;

// Position and size of a chunk body in the data file, for readers that load it later.
struct CChunkRef {
    int32_t offset = -1;  // body start; -1 when the chunk was not met
    int32_t size = 0;
    bool present() const { return offset >= 0; }
};

// One frame transition in progress.
class ITransitionRun {
public:
    virtual ~ITransitionRun() = default;
    virtual bool isCompleted() = 0;
    // Draws one step: 1 for a fade-in, 2 for a fade-out.
    virtual void stepDraw(int flag) = 0;
    virtual void end() = 0;
};

class IRunAppHost {
public:
    virtual ~IRunAppHost() = default;

    // The run view's bounds in pixels.
    virtual void viewSize(double& width, double& height) = 0;
    // The screen size in the application's orientation.
    virtual void screenSize(double& width, double& height) = 0;
    // Sets the renderer's projection to its current origin and size.
    virtual void resetProjection() {}
    virtual void setIdleTimerDisabled(bool disabled) {}
    // Whether the view delivers several touches at once, or one at a time.
    virtual void setMultiTouch(bool on) {}
    // The tick's frame rate changed (root application only).
    virtual void resetFrameRate() {}
    // The root application ends: the view stops its tick.
    virtual void endApplication() {}

    // An off-screen texture of the renderer's backing size; null when none can be made.
    virtual std::unique_ptr<ITexture> createBackingImage() { return nullptr; }
    // A fade of the frame from its transition record (the fade-in or fade-out chunk of the frame):
    // for a fade-in it renders the frame into a new end image and, when the record asks for it, fills
    // the start image with the record's colour; for a fade-out it makes the end image (the record's
    // colour or black) and makes the start image opaque. Null when no transition can be made.
    virtual std::unique_ptr<ITransitionRun> createFade(CRunApp& app, CRunFrame& frame, const CChunkRef& record,
                                                       bool fadeIn, ITexture& startImage) {
        return nullptr;
    }
    // Frees what the renderer can rebuild.
    virtual void cleanMemory() {}
    // Who shows the engine's alerts over the game; null when nothing can show them.
    virtual IAlertHost* alertHost() { return nullptr; }
    // The work run once before each tick, and the focus of the controls; null without a view.
    virtual CTickServices* tickServices() { return nullptr; }
    virtual CControlFocus* controlFocus() { return nullptr; }
    // The controls laid over the game; null without a view.
    virtual CControlLayer* controlLayer() { return nullptr; }
};
