/*
 * Draws an on-screen stick with two fire buttons and turns touches on them into joystick bits. The
 * constructor loads the pictures and fixes the zoom; reset then stores which controls are shown
 * and places them, which drawing and hit tests both rely on. A touch is matched to a control by
 * position and its identifier kept in touches, so later moves and the lift are matched by
 * identifier. The bits gather in joystick, while joystickX and joystickY hold the knob's offset
 * from the stick's centre.
 */
#include "CJoystick.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CImage.h"
#include "CRenderer.h"
#include "CRunApp.h"
#include "CValue.h"
#include "Log.h"

namespace {

// A picture of the application's bundle, or nothing (logged) when no bundle folder holds it.
std::optional<platform::RgbaImage> bundlePicture(const CRunApp* app, const char* name) {
    std::string file = std::string(name) + ".png";
    if (app != nullptr)
        for (const std::string& folder : app->folders.bundle) {
            auto path = platform::joinInside(folder, file);
            // A folder without the file, or whose copy does not decode, passes the search on to
            // the next one, so the log line below also covers a picture that exists but cannot be
            // decoded.
            if (!path || !platform::regularFileExists(*path)) continue;
            if (auto picture = platform::decodePngFile(*path)) return picture;
        }
    platform::logFormat("Joystick image missing: %@", file);
    return std::nullopt;
}

std::unique_ptr<CImage> textureOf(const std::optional<platform::RgbaImage>& picture) {
    return picture ? CImage::loadUIImage(*picture) : nullptr;
}

// Drops the fraction toward zero before converting: 10.9 gives 10 and -10.9 gives -10.
int32_t truncated(double v) { return doubleToIntSaturated(std::trunc(v)); }

}  // namespace

// A missing picture leaves its texture null, which drawing skips, and its size zero, which no
// touch can hit. The zoom is taken from the window size once, here; later layouts reuse it.
CJoystick::CJoystick(CRunApp* owner) : app(owner) {
    joyBack = bundlePicture(app, "joyback");
    joyFront = bundlePicture(app, "joyfront");
    fire1U = bundlePicture(app, "fire1U");
    fire2U = bundlePicture(app, "fire2U");
    fire1D = bundlePicture(app, "fire1D");
    fire2D = bundlePicture(app, "fire2D");
    joyBackTex = textureOf(joyBack);
    joyFrontTex = textureOf(joyFront);
    fire1UTex = textureOf(fire1U);
    fire2UTex = textureOf(fire2U);
    fire1DTex = textureOf(fire1D);
    fire2DTex = textureOf(fire2D);
    zoom = app != nullptr ? zoomForWindow(app->gaCxWin, app->gaCyWin) : 1.0;
}

CJoystick::~CJoystick() {
    // The textures go through the renderer that drew them.
    CRenderer* renderer = app != nullptr ? app->renderer : nullptr;
    // This runs before the members are destroyed, so the renderer gives up each texture while its
    // image still exists. The application must therefore outlive this object.
    for (CImage* t : {joyBackTex.get(), joyFrontTex.get(), fire1UTex.get(), fire2UTex.get(), fire1DTex.get(),
                      fire2DTex.get()})
        if (t != nullptr && renderer != nullptr) renderer->removeTexture(t, false);
}

// The scale follows the shorter side of the window, so turning it round changes nothing: 320 by
// 480 gives 320 / 5.1 * 1.5 / 80, about 1.18.
double CJoystick::zoomForWindow(int32_t width, int32_t height) {
    // A desktop is no tablet.
    constexpr float kDiagonal = 5.1f, kMultiplier = 1.5f;
    float side = static_cast<float>(width < height ? width : height);
    return static_cast<double>(side / kDiagonal * kMultiplier) / 80.0;
}

int32_t CJoystick::widthOf(const std::optional<platform::RgbaImage>& image) { return image ? image->width : 0; }
int32_t CJoystick::heightOf(const std::optional<platform::RgbaImage>& image) { return image ? image->height : 0; }

void CJoystick::reset(int32_t newFlags) {
    if (app != nullptr && app->host != nullptr) app->host->setMultiTouch(true);
    // The flags must be stored before the layout, which reads the hand and the buttons from them.
    // Laying out again also replaces positions given through setXPosition and setYPosition.
    flags = newFlags;
    setPositions();
}

// Computes the centres, not the corners, of the three controls in window pixels; drawCentred and
// hits both expect centres.
void CJoystick::setPositions() {
    double W = app != nullptr ? app->gaCxWin : 0, H = app != nullptr ? app->gaCyWin : 0, z = zoom;
    double w = widthOf(joyBack), h = heightOf(joyBack);
    double w1 = widthOf(fire1U), h1 = heightOf(fire1U), w2 = widthOf(fire2U), h2 = heightOf(fire2U);
    bool left = (flags & JFLAG_LEFTHAND) != 0;
    bool both = (flags & (JFLAG_FIRE1 | JFLAG_FIRE2)) == (JFLAG_FIRE1 | JFLAG_FIRE2);
    if (!left) {
        // The stick's 16-pixel margins are not scaled by the zoom.
        imagesX[KEY_JOYSTICK] = truncated(w * 0.5 * z + 16);
        imagesY[KEY_JOYSTICK] = truncated((H - 16) - h * 0.5 * z);
        if (both) {
            // With both buttons they are stacked, the second above the first and a little further
            // right. For 60-pixel pictures, zoom 1 and a 480 by 320 window, the first is centred
            // at 418, 274 and the second at 434, 206, leaving 8 pixels between them.
            imagesX[KEY_FIRE1] = truncated(W - (w1 * 0.5 + 32) * z);
            imagesY[KEY_FIRE1] = truncated(H - (h1 * 0.5 + 16) * z);
            imagesX[KEY_FIRE2] = truncated(W - (w2 * 0.5 + 16) * z);
            imagesY[KEY_FIRE2] = truncated(H - (h2 * 0.5 + h1 + 24) * z);
        } else {
            // Unless both buttons are shown, each gets the same corner place, so a single button
            // sits there whichever it is.
            imagesX[KEY_FIRE1] = truncated(W - (w1 * 0.5 + 16) * z);
            imagesY[KEY_FIRE1] = truncated(H - (h1 * 0.5 + 16) * z);
            imagesX[KEY_FIRE2] = truncated(W - (w2 * 0.5 + 16) * z);
            imagesY[KEY_FIRE2] = truncated(H - (h2 * 0.5 + 16) * z);
        }
        return;
    }
    // For the left hand the stick goes to the right edge and the buttons to the left. The stick's
    // margin is multiplied by the zoom here: a 100-pixel picture at zoom 1.5 in a 480-pixel window
    // is centred at 381.
    imagesX[KEY_JOYSTICK] = truncated(W - (w * 0.5 + 16) * z);
    imagesY[KEY_JOYSTICK] = truncated(H - (h * 0.5 + 16) * z);
    if (both) {
        imagesX[KEY_FIRE1] = truncated((w1 * 0.5 + 16 + w2 * 2 / 3) * z);
        imagesY[KEY_FIRE1] = truncated(H - (h1 * 0.5 + 16) * z);
        imagesX[KEY_FIRE2] = truncated((w2 * 0.5 + 16) * z);
        imagesY[KEY_FIRE2] = truncated(H - (h2 * 0.5 + h1 + 24) * z);
    } else {
        imagesX[KEY_FIRE1] = truncated((w1 * 0.5 + 16) * z);
        imagesY[KEY_FIRE1] = truncated(H - (h1 * 0.5 + 16) * z);
        imagesX[KEY_FIRE2] = truncated((w2 * 0.5 + 16) * z);
        imagesY[KEY_FIRE2] = truncated(H - (h2 * 0.5 + 16) * z);
    }
}

namespace {
// When several bits are set the first match wins, stick before buttons; with none set the position
// setters do nothing.
int32_t elementOf(int32_t flags) {
    if ((flags & CJoystick::JFLAG_JOYSTICK) != 0) return CJoystick::KEY_JOYSTICK;
    if ((flags & CJoystick::JFLAG_FIRE1) != 0) return CJoystick::KEY_FIRE1;
    if ((flags & CJoystick::JFLAG_FIRE2) != 0) return CJoystick::KEY_FIRE2;
    return CJoystick::KEY_NONE;
}
}  // namespace

void CJoystick::setXPosition(int32_t f, int32_t pos) {
    int32_t e = elementOf(f);
    if (e != KEY_NONE) imagesX[static_cast<size_t>(e)] = pos;
}

void CJoystick::setYPosition(int32_t f, int32_t pos) {
    int32_t e = elementOf(f);
    if (e != KEY_NONE) imagesY[static_cast<size_t>(e)] = pos;
}

void CJoystick::drawCentred(CRenderer* renderer, CImage* texture, int32_t cx, int32_t cy) {
    if (texture == nullptr) return;
    int32_t tw = texture->getWidth(), th = texture->getHeight();
    // The half size is an integer division before scaling: a 33-pixel texture at zoom 1.5 centred
    // on 100 starts at 100 - 16 * 1.5 = 76 and is 49 wide.
    int32_t left = truncated(cx - (tw / 2) * zoom), top = truncated(cy - (th / 2) * zoom);
    renderer->renderImage(texture, left, top, truncated(tw * zoom), truncated(th * zoom), 0, 0);
}

void CJoystick::draw(CRenderer* renderer) {
    if (renderer == nullptr) return;
    if ((flags & JFLAG_JOYSTICK) != 0) {
        drawCentred(renderer, joyBackTex.get(), imagesX[KEY_JOYSTICK], imagesY[KEY_JOYSTICK]);
        // The sum is made in 64 bits because a position set from outside can be any 32-bit value,
        // and adding the knob's offset could overflow. The knob is drawn after the base so that it
        // lies on top.
        int64_t kx = static_cast<int64_t>(imagesX[KEY_JOYSTICK]) + joystickX;
        int64_t ky = static_cast<int64_t>(imagesY[KEY_JOYSTICK]) + joystickY;
        drawCentred(renderer, joyFrontTex.get(), doubleToIntSaturated(static_cast<double>(kx)),
                    doubleToIntSaturated(static_cast<double>(ky)));
    }
    if ((flags & JFLAG_FIRE1) != 0)
        drawCentred(renderer, (joystick & JOY_FIRE1) != 0 ? fire1DTex.get() : fire1UTex.get(), imagesX[KEY_FIRE1],
                    imagesY[KEY_FIRE1]);
    if ((flags & JFLAG_FIRE2) != 0)
        drawCentred(renderer, (joystick & JOY_FIRE2) != 0 ? fire2DTex.get() : fire2UTex.get(), imagesX[KEY_FIRE2],
                    imagesY[KEY_FIRE2]);
}

bool CJoystick::hits(int32_t element, double x, double y) const {
    const std::optional<platform::RgbaImage>& image =
        element == KEY_JOYSTICK ? joyBack : element == KEY_FIRE1 ? fire1U : fire2U;
    double cx = imagesX[static_cast<size_t>(element)], cy = imagesY[static_cast<size_t>(element)];
    // The area is the scaled base or released-button picture, even while the pressed one is drawn.
    // The left edge counts as inside; the other three do not.
    double hw = widthOf(image) * 0.5 * zoom, hh = heightOf(image) * 0.5 * zoom;
    return x >= cx - hw && x < cx + hw && y > cy - hh && y < cy + hh;
}

int32_t CJoystick::getKey(double x, double y) const {
    // Where controls overlap, the stick takes the point first, then the first button. Hidden
    // controls are never hit.
    if ((flags & JFLAG_JOYSTICK) != 0 && hits(KEY_JOYSTICK, x, y)) return KEY_JOYSTICK;
    if ((flags & JFLAG_FIRE1) != 0 && hits(KEY_FIRE1, x, y)) return KEY_FIRE1;
    if ((flags & JFLAG_FIRE2) != 0 && hits(KEY_FIRE2, x, y)) return KEY_FIRE2;
    return KEY_NONE;
}

// Takes an angle in radians from -pi to pi, counter-clockwise from the right with up positive, and
// splits the circle into eight sectors of pi / 4 centred on the directions. Pi / 4 gives right and
// up; both ends of the range give left.
int32_t CJoystick::directionForAngle(double a) {
    constexpr double pi = std::numbers::pi;
    if (a >= 0) {
        if (a < pi / 8) return JOY_RIGHT;
        if (a < 3 * pi / 8) return JOY_RIGHT | JOY_UP;
        if (a < 5 * pi / 8) return JOY_UP;
        if (a < 7 * pi / 8) return JOY_UP | JOY_LEFT;
        return JOY_LEFT;
    }
    if (a > -pi / 8) return JOY_RIGHT;
    if (a > -3 * pi / 8) return JOY_RIGHT | JOY_DOWN;
    if (a > -5 * pi / 8) return JOY_DOWN;
    if (a > -7 * pi / 8) return JOY_DOWN | JOY_LEFT;
    return JOY_LEFT;
}

bool CJoystick::touchBegan(const CTouch& touch) {
    int32_t key = getKey(touch.x, touch.y);
    if (key == KEY_NONE) return false;
    // A newer touch replaces the one holding the control, so lifting the earlier finger no longer
    // releases it.
    touches[static_cast<size_t>(key)] = touch.identifier;
    switch (key) {
        case KEY_JOYSTICK: joystick &= ~JOY_DIRECTIONS; break;
        case KEY_FIRE1: joystick |= JOY_FIRE1; break;
        default: joystick |= JOY_FIRE2; break;
    }
    return true;
}

void CJoystick::moveKnob(double x, double y) {
    double limitX = widthOf(joyBack) * 0.25 * zoom, limitY = heightOf(joyBack) * 0.25 * zoom;
    // Each axis is limited on its own, so the knob moves within a rectangle a quarter of the
    // base's size to each side of the centre.
    double dx = std::clamp(std::trunc(x - imagesX[KEY_JOYSTICK]), -limitX, limitX);
    double dy = std::clamp(std::trunc(y - imagesY[KEY_JOYSTICK]), -limitY, limitY);
    joystickX = truncated(dx);
    joystickY = truncated(dy);
    joystick &= ~JOY_DIRECTIONS;
    double distance = std::sqrt(static_cast<double>(joystickX) * joystickX + static_cast<double>(joystickY) * joystickY);
    // Below a sixth of the base's width no direction is set. For a 120-pixel square base at zoom 1
    // the limit is 30 and the threshold 20: an offset of 15, 10 (about 18) gives nothing, while
    // 30, -30 gives right and up. Y is negated because window coordinates grow downwards.
    if (distance >= widthOf(joyBack) / 6.0 * zoom)
        joystick |= directionForAngle(std::atan2(-static_cast<double>(joystickY), static_cast<double>(joystickX)));
}

void CJoystick::touchMoved(const CTouch& touch) {
    // Any touch sliding onto the stick takes it over, even from another finger. Once held, the
    // stick keeps following that touch outside its picture; buttons are not taken by sliding.
    if (getKey(touch.x, touch.y) == KEY_JOYSTICK) touches[KEY_JOYSTICK] = touch.identifier;
    if (touches[KEY_JOYSTICK] == touch.identifier) moveKnob(touch.x, touch.y);
}

void CJoystick::release(int32_t element) {
    touches[static_cast<size_t>(element)].reset();
    switch (element) {
        case KEY_JOYSTICK:
            joystickX = joystickY = 0;
            joystick &= ~JOY_DIRECTIONS;
            break;
        case KEY_FIRE1: joystick &= ~JOY_FIRE1; break;
        default: joystick &= ~JOY_FIRE2; break;
    }
}

void CJoystick::touchEnded(const CTouch& touch) {
    // Every element holding the touch lets go: a fire-button touch that slid over the stick holds
    // both, and lifting it must leave no bit set.
    for (int32_t e = KEY_JOYSTICK; e <= KEY_FIRE2; e++)
        if (touches[static_cast<size_t>(e)] == touch.identifier) release(e);
}

void CJoystick::touchCancelled(const CTouch& touch) { touchEnded(touch); }

// Lets go of everything at once without waiting for the touches to end; the flags and the layout
// stay.
void CJoystick::resetTouches() {
    for (auto& t : touches) t.reset();
    joystickX = joystickY = 0;
    joystick = 0;
}
