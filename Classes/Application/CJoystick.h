// The on-screen joystick: a stick and up to two fire buttons drawn over the game and worked by
// touches. It makes the player input bits (1 up, 2 down, 4 left, 8 right, 16 fire 1, 32 fire 2) that
// the game loop reads once a tick. Its six pictures are bundle resources; their sizes set the layout
// and the hit areas, and a missing one is neither drawn nor hit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "CTouch.h"
#include "PngImage.h"

class CImage;
class CRenderer;
class CRunApp;

class CJoystick : public ITouches {
public:
    static constexpr int32_t JFLAG_JOYSTICK = 1, JFLAG_FIRE1 = 2, JFLAG_FIRE2 = 4, JFLAG_LEFTHAND = 8;
    static constexpr int32_t KEY_JOYSTICK = 0, KEY_FIRE1 = 1, KEY_FIRE2 = 2, KEY_NONE = -1;
    static constexpr int32_t JOY_UP = 1, JOY_DOWN = 2, JOY_LEFT = 4, JOY_RIGHT = 8, JOY_FIRE1 = 16, JOY_FIRE2 = 32;
    static constexpr int32_t JOY_DIRECTIONS = 15;

    // Loads the six pictures ("joyback", "joyfront", "fire1U", "fire2U", "fire1D", "fire2D", type
    // "png") from the application's bundle and makes their textures; sets the zoom.
    explicit CJoystick(CRunApp* app);
    ~CJoystick() override;
    CJoystick(const CJoystick&) = delete;
    CJoystick& operator=(const CJoystick&) = delete;

    // Multiple touch on for the run view, the flags stored, the default centres.
    void reset(int32_t flags);
    void setPositions();
    // Sets the x or y centre of the first element the flags name: the stick, else fire button 1,
    // else fire button 2.
    void setXPosition(int32_t flags, int32_t pos);
    void setYPosition(int32_t flags, int32_t pos);
    // Draws the elements of the flags through the renderer, in view pixels.
    void draw(CRenderer* renderer);
    // The element under the point: KEY_JOYSTICK, KEY_FIRE1, KEY_FIRE2 or KEY_NONE.
    int32_t getKey(double x, double y) const;
    int32_t getJoystick() const { return joystick & 0xFF; }
    // The direction bits of a knob angle in radians, upwards positive, within [-pi, pi].
    static int32_t directionForAngle(double angle);
    // The zoom of the pictures for a window of the size.
    static double zoomForWindow(int32_t width, int32_t height);

    // ITouches
    bool touchBegan(const CTouch& touch) override;
    void touchMoved(const CTouch& touch) override;
    void touchEnded(const CTouch& touch) override;
    void touchCancelled(const CTouch& touch) override;
    void resetTouches() override;

    CRunApp* app = nullptr;
    // Pictures: stick base, knob, fire buttons up and down.
    std::optional<platform::RgbaImage> joyBack, joyFront, fire1U, fire2U, fire1D, fire2D;
    std::unique_ptr<CImage> joyBackTex, joyFrontTex, fire1UTex, fire2UTex, fire1DTex, fire2DTex;
    // The touch holding the stick (0), fire button 1 (1) and fire button 2 (2).
    std::array<std::optional<int64_t>, 3> touches;
    std::array<int32_t, 3> imagesX{}, imagesY{};
    int32_t joystickX = 0, joystickY = 0;
    int32_t joystick = 0;
    int32_t flags = 0;
    double zoom = 1.0;

private:
    // Width and height of a picture; 0 when it is missing.
    static int32_t widthOf(const std::optional<platform::RgbaImage>& image);
    static int32_t heightOf(const std::optional<platform::RgbaImage>& image);
    bool hits(int32_t element, double x, double y) const;
    void moveKnob(double x, double y);
    void release(int32_t element);
    void drawCentred(CRenderer* renderer, CImage* texture, int32_t cx, int32_t cy);
};
