// The application object's touch routing and emulated mouse, the placing of native views over
// frame objects, its orientation answers and its life-cycle subscribers.
#include <algorithm>
#include <cmath>

#include "CGRB.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CValue.h"
#include "RuntimeIPhoneAppDelegate.h"
#include "UIElementPlace.h"

namespace {

// Drops the fraction towards zero: 12.9 becomes 12 and -0.5 becomes 0.
int32_t pointToInt(double v) { return doubleToIntSaturated(std::trunc(v)); }

template <typename F>
void forEachSubApplication(CRun* run, F&& f) {
    // A null run is accepted, so callers need not test it; objects that have no application at the
    // moment are skipped.
    if (run == nullptr) return;
    for (ISubApplicationObject* object : run->subApps)
        if (object != nullptr)
            if (CRunApp* sub = object->subApplication()) f(*sub);
}

}  // namespace

bool CRunApp::isOverSubApplication(double x, double y) const {
    if (run == nullptr) return false;
    for (ISubApplicationObject* object : run->subApps) {
        // A hidden sub-application cannot be touched: the search goes on past it.
        if (object == nullptr || !object->isVisible()) continue;
        CRect r = object->subAppRect();
        // Left and top are inside, right and bottom are not: a box from 10 to 20 takes 10 but not
        // 20, so two adjoining boxes never both claim a point.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}

// Offers each new touch to the joystick first, then to the multiple-touch object, and lets one
// touch at a time drive the mouse. The set is then passed down unchanged, so sub-applications get
// the same coordinates as this application.
void CRunApp::touchesBegan(const CTouchSet& set) {
    if (run != nullptr) run->resume();
    double x = 0, y = 0;
    if (!set.empty()) {
        x = set.front().x;
        y = set.front().y;
    }
    bool overSubApp = isOverSubApplication(x, y);
    // The mouse follows the first touch of a set only when no earlier touch holds it; currentTouch
    // keeps the hold until that touch ends, is cancelled or is reset.
    if (!currentTouch && !set.empty()) {
        mouseMoved(pointToInt(x), pointToInt(y));
        currentTouch = set.front().identifier;
    }
    bool joystickTook = false;
    int32_t tapCount = 0;
    for (size_t i = 0; i < set.size(); i++) {
        const CTouch& t = set[i];
        if (i == 0) tapCount = t.tapCount;
        bool taken = joystick != nullptr && joystick->touchBegan(t);
        if (!taken) {
            if (touches != nullptr) touches->touchBegan(t);
            continue;
        }
        joystickTook = true;
        // The identifier is remembered in the first free slot so that touchesMoved and
        // touchesEnded can keep this touch from the multiple-touch object, which never saw it
        // begin.
        for (auto& slot : cancelledTouches)
            if (!slot) {
                slot = t.identifier;
                break;
            }
    }
    // One touch taken by the joystick suppresses the press and the click for the whole set.
    if (!joystickTook) {
        mouseDown(true);
        // Over a visible sub-application the button still goes down here, but the click is left to
        // the sub-application, which gets the set below.
        if (!overSubApp) mouseClicked(tapCount);
    }
    if (run != nullptr) forEachSubApplication(run.get(), [&](CRunApp& sub) { sub.touchesBegan(set); });
}

void CRunApp::touchesMoved(const CTouchSet& set) {
    for (const CTouch& t : set) {
        // An empty currentTouch equals no identifier, so without a driving touch the mouse stays
        // put.
        if (currentTouch == t.identifier) mouseMoved(pointToInt(t.x), pointToInt(t.y));
        // The joystick is told of every move, including touches it did not take, while the
        // multiple-touch object gets only those not recorded as the joystick's.
        if (joystick != nullptr) joystick->touchMoved(t);
        bool joystickTouch = false;
        for (auto& slot : cancelledTouches) joystickTouch = joystickTouch || slot == t.identifier;
        if (!joystickTouch && touches != nullptr) touches->touchMoved(t);
    }
    forEachSubApplication(run.get(), [&](CRunApp& sub) { sub.touchesMoved(set); });
}

void CRunApp::touchesEnded(const CTouchSet& set) {
    bool joystickEnded = false;
    for (const CTouch& t : set) {
        // The mouse goes to the release point before the touch lets go of it, so the final
        // position is the one where the finger was lifted.
        if (currentTouch == t.identifier) {
            mouseMoved(pointToInt(t.x), pointToInt(t.y));
            currentTouch.reset();
        }
        if (joystick != nullptr) joystick->touchEnded(t);
        bool joystickTouch = false;
        for (auto& slot : cancelledTouches)
            if (slot == t.identifier) {
                slot.reset();
                joystickTouch = true;
            }
        if (joystickTouch)
            joystickEnded = true;
        else if (touches != nullptr)
            touches->touchEnded(t);
    }
    // A set holding a joystick touch leaves the button as it is, matching touchesBegan, where such
    // a set pressed nothing.
    if (!joystickEnded) mouseDown(false);
    forEachSubApplication(run.get(), [&](CRunApp& sub) { sub.touchesEnded(set); });
}

// Differs from touchesEnded: the mouse keeps its last position, the multiple-touch object hears of
// joystick touches too, and the button is released in every case.
void CRunApp::touchesCancelled(const CTouchSet& set) {
    for (const CTouch& t : set) {
        if (currentTouch == t.identifier) currentTouch.reset();
        if (joystick != nullptr) joystick->touchCancelled(t);
        for (auto& slot : cancelledTouches)
            if (slot == t.identifier) slot.reset();
        if (touches != nullptr) touches->touchCancelled(t);
    }
    mouseDown(false);
    forEachSubApplication(run.get(), [&](CRunApp& sub) { sub.touchesCancelled(set); });
}

void CRunApp::resetTouches() {
    // Freeing the hold lets the next touch that begins take the mouse.
    currentTouch.reset();
    mouseDown(false);
    if (touches != nullptr) touches->resetTouches();
    forEachSubApplication(run.get(), [](CRunApp& sub) { sub.resetTouches(); });
}

void CRunApp::mouseMoved(int32_t x, int32_t y) {
    // The new position is stored before the run is told to refresh its own mouse coordinates.
    mouseX = x;
    mouseY = y;
    if (run != nullptr) run->getMouseCoords();
}

void CRunApp::mouseDown(bool down) { bMouseDown = down; }

void CRunApp::mouseClicked(int32_t tapCount) {
    mouseClick = tapCount;
    // mouseClick is kept in any case, but the event is queued only while a run exists.
    if (run != nullptr) sysEvents.add(new CSysEventClick(tapCount));
}

namespace {

// A sub-application's screen in its object's box: as large as its frame within the parent's
// window, stretched to fill the box (the scales) or shown 1:1 and cut to it, as the object draws
// it; right and bottom are the part of the box it covers.
void screenInBox(const CRunApp& app, double& sx, double& sy, double& right, double& bottom) {
    const CObject* box = app.subApp;
    const CRunApp* parent = app.parentApp;
    double screenW = box->hoImgWidth, screenH = box->hoImgHeight;
    // Until the frame is there, the box's own size stands for the screen, which makes both scales
    // 1.
    if (app.frame != nullptr && parent != nullptr) {
        // A frame 800 wide in a parent window of 640 counts as 640.
        screenW = std::min(app.frame->leWidth, parent->gaCxWin);
        screenH = std::min(app.frame->leHeight, parent->gaCyWin);
    }
    sx = 1, sy = 1, right = std::min<double>(screenW, box->hoImgWidth), bottom = std::min<double>(screenH, box->hoImgHeight);
    // A screen 320 wide in a box of 640 gives a scale of 2. The tests for sizes above zero prevent
    // a division by zero here and a zero scale, by which toFrame would divide.
    if ((app.parentOptions & CGRB::OPT_PARENTSIZE) != 0 && screenW > 0 && screenH > 0 && box->hoImgWidth > 0 &&
        box->hoImgHeight > 0) {
        sx = box->hoImgWidth / screenW;
        sy = box->hoImgHeight / screenH;
        right = box->hoImgWidth;
        bottom = box->hoImgHeight;
    }
}

// The way back of placeUIElement, from the root's screen to the application's frame: the outer
// applications' steps are undone first.
UIPoint toFrame(const CRunApp* app, UIPoint point) {
    if (app == nullptr) return point;
    // The recursion reaches the root first, so each level receives a point already in its parent's
    // frame coordinates. With an unscrolled root, a box at 50, a scale of 2 and an inner scroll of
    // 30, 150 becomes (150 - 50) / 2 + 30 = 80.
    point = toFrame(app->parentApp, point);
    if (app->subApp != nullptr) {
        double sx = 1, sy = 1, right = 0, bottom = 0;
        screenInBox(*app, sx, sy, right, bottom);
        point.x = (point.x - app->subApp->hoX) / sx;
        point.y = (point.y - app->subApp->hoY) / sy;
    }
    if (app->run != nullptr) {
        point.x += app->run->rhWindowX;
        point.y += app->run->rhWindowY;
    }
    return point;
}

}  // namespace

// Climbs from the object's application to the root. Each level takes off its scrolling, scales
// into the box that shows it and adds the box's position, giving coordinates in the parent's
// frame. For example, 80 with a scroll of 30, a scale of 2 and a box at 50 becomes (80 - 30) * 2 +
// 50 = 150.
UIElementPlace placeUIElement(const CRunApp& from, const CObject& object) {
    double x = object.hoX, y = object.hoY, w = object.hoImgWidth, h = object.hoImgHeight;
    // The part of the screen left to the view, in the coordinates of x and y (left, top, right,
    // bottom); the whole screen until a sub-application's box cuts it.
    bool clipped = false;
    double cut[4] = {0, 0, 0, 0};
    for (const CRunApp* app = &from; app != nullptr; app = app->parentApp) {
        if (app->run != nullptr) {
            x -= app->run->rhWindowX;
            y -= app->run->rhWindowY;
            // The cut lies in the same coordinates as x and y, so it must scroll with them. Before
            // the first box this has no effect, since that box overwrites all four edges.
            cut[0] -= app->run->rhWindowX;
            cut[2] -= app->run->rhWindowX;
            cut[1] -= app->run->rhWindowY;
            cut[3] -= app->run->rhWindowY;
        }
        if (app->subApp == nullptr) continue;
        const CObject* box = app->subApp;
        double sx = 1, sy = 1, right = 0, bottom = 0;
        screenInBox(*app, sx, sy, right, bottom);
        x *= sx;
        w *= sx;
        y *= sy;
        h *= sy;
        // An inner box's cut is scaled into this box and then intersected with it: edges 20 and
        // 300 at scale 1, in a box covering up to 200, become 20 and 200. This must come before
        // the box's position is added, as right and bottom are measured from the box's corner.
        if (clipped) {
            cut[0] = std::max(cut[0] * sx, 0.0);
            cut[1] = std::max(cut[1] * sy, 0.0);
            cut[2] = std::min(cut[2] * sx, right);
            cut[3] = std::min(cut[3] * sy, bottom);
        } else {
            cut[0] = cut[1] = 0;
            cut[2] = right;
            cut[3] = bottom;
            clipped = true;
        }
        x += box->hoX;
        y += box->hoY;
        cut[0] += box->hoX;
        cut[2] += box->hoX;
        cut[1] += box->hoY;
        cut[3] += box->hoY;
    }
    UIElementPlace place;
    // The frame keeps the object's full scaled size even where a box hides part of it; only the
    // clip tells what may show.
    place.frame[0] = x;
    place.frame[1] = y;
    place.frame[2] = w;
    place.frame[3] = h;
    place.clipped = clipped;
    if (clipped) {
        place.clip[0] = cut[0];
        place.clip[1] = cut[1];
        // The edges become a width and a height. When the boxes leave nothing visible, right can
        // fall below left, as with 250 and 200, and the size is held at 0.
        place.clip[2] = std::max(cut[2] - cut[0], 0.0);
        place.clip[3] = std::max(cut[3] - cut[1], 0.0);
    }
    return place;
}

void CRunApp::positionUIElement(CNativeView* view, CObject* object) const {
    if (view == nullptr || object == nullptr) return;
    // Only the placement part of the view is overwritten; its other members keep their values.
    static_cast<UIElementPlace&>(*view) = placeUIElement(*this, *object);
}

UIPoint CRunApp::adjustPoint(UIPoint point) const { return toFrame(this, point); }

void CRunApp::screenSize(double& width, double& height) {
    // A desktop's screen is not turned with the application: its size is the one in force. The
    // view answers once there is one; before it, the screen the launch gave; without either, the
    // game's own window.
    if (host != nullptr) {
        host->screenSize(width, height);
        return;
    }
    // Both sizes must be above zero, or the width and height both come from the game's window.
    bool given = screenRect[2] > 0 && screenRect[3] > 0;
    width = given ? screenRect[2] : gaCxWin;
    height = given ? screenRect[3] : gaCyWin;
}

void CRunApp::setScreen(double width, double height) {
    screenRect[0] = screenRect[1] = 0;
    screenRect[2] = width;
    screenRect[3] = height;
}

// Answers with one bit per orientation number that supportsOrientation accepts: 3 and 4 give 8 +
// 16 = 24, and 1 and 2 give 2 + 4 = 6. The two switches must change together.
int32_t CRunApp::supportedOrientations() const {
    switch (orientation) {
        case 1: return 16;
        case 2: return 8;
        case 4: return 24;
        case 5: return 6;
        default: return 2;
    }
}

bool CRunApp::supportsOrientation(int32_t o) const {
    switch (orientation) {
        case 2: return o == 3;
        case 4: return o == 3 || o == 4;
        case 1: return o == 4;
        case 5: return o == 1 || o == 2;
        default: return o == 1;
    }
}

void CRunApp::registerForiOSEvents(IAppEventSubscriber* subscriber) {
    // Without a delegate the request is dropped and not kept for later, so the delegate has to be
    // set before subscribers register.
    if (appDelegate != nullptr && subscriber != nullptr) appDelegate->eventSubscribers.add(subscriber);
}

void CRunApp::unregisterForiOSEvents(IAppEventSubscriber* subscriber) {
    if (appDelegate != nullptr) appDelegate->eventSubscribers.removeObject(subscriber);
}
