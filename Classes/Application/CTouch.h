// Touches as the application object receives them, and the receivers it offers them to: the on-screen
// joystick and the multiple-touch extension object answer ITouches; a sub-application object running
// in a frame answers ISubApplicationObject.
#pragma once

#include <cstdint>
#include <vector>

#include "Helpers.h"
#include "WindowEvents.h"

class CRunApp;

struct CTouch {
    int64_t identifier = 0;
    platform::TouchPhase phase = platform::TouchPhase::Began;
    double x = 0, y = 0;  // location in the run view, in points
    int32_t tapCount = 1;
};

using CTouchSet = std::vector<CTouch>;

class ITouches {
public:
    virtual ~ITouches() = default;
    // True when the receiver takes the touch for itself.
    virtual bool touchBegan(const CTouch& touch) = 0;
    virtual void touchMoved(const CTouch& touch) = 0;
    virtual void touchEnded(const CTouch& touch) = 0;
    virtual void touchCancelled(const CTouch& touch) = 0;
    virtual void resetTouches() {}
};

class ISubApplicationObject {
public:
    virtual ~ISubApplicationObject() = default;
    virtual bool isVisible() = 0;
    // The object's rectangle in the run view (left and top included, right and bottom excluded).
    virtual CRect subAppRect() = 0;
    // The application it runs; may be null.
    virtual CRunApp* subApplication() = 0;
    // The run that holds the object pauses or resumes: so does the application it runs.
    virtual void pauseSubApplication() {}
    virtual void resumeSubApplication() {}
};
