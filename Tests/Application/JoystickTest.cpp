// The on-screen joystick: its layout, hit areas, knob and buttons worked by touches.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Application/JoystickSupport.h"
#include "CJoystick.h"
#include "CRunApp.h"
#include "Player/PlayerSupport.h"
#include "Support/LogCapture.h"

namespace {

class Joystick : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeJoystickPictures(tmp.path.string()));
        app.folders.bundle = {tmp.path.string()};
        app.gaCxWin = 320;
        app.gaCyWin = 240;
    }
    // A joystick of the flags at zoom z, its centres at their defaults.
    std::unique_ptr<CJoystick> make(int32_t flags, double z = 1.0) {
        auto j = std::make_unique<CJoystick>(&app);
        j->zoom = z;
        j->reset(flags);
        return j;
    }
    TempFolder tmp;
    CRunApp app;
};

TEST_F(Joystick, DefaultCentresFollowTheLayoutThePicturesAndTheZoom) {
    constexpr int32_t S = CJoystick::JFLAG_JOYSTICK, F1 = CJoystick::JFLAG_FIRE1, F2 = CJoystick::JFLAG_FIRE2,
                      L = CJoystick::JFLAG_LEFTHAND;
    struct Case {
        int32_t flags;
        std::array<int32_t, 6> centres;  // stick x, y, fire 1 x, y, fire 2 x, y
    };
    // Zoom 0.5 on a 320 x 240 window; base 96, fire 1 56, fire 2 40 pixels square. The right-handed
    // stick keeps its 16-pixel margins unscaled: x = 48 * 0.5 + 16, y = 224 - 24.
    const Case cases[] = {
        {S | F1 | F2, {40, 200, 290, 218, 302, 190}},
        {S | F1, {40, 200, 298, 218, 302, 222}},
        {S | F2, {40, 200, 298, 218, 302, 222}},
        {S | F1 | F2 | L, {288, 208, 35, 218, 18, 190}},
        {S | F1 | L, {288, 208, 22, 218, 18, 222}},
    };
    for (const Case& c : cases) {
        auto j = make(c.flags, 0.5);
        std::array<int32_t, 6> got = {j->imagesX[0], j->imagesY[0], j->imagesX[1],
                                      j->imagesY[1], j->imagesX[2], j->imagesY[2]};
        EXPECT_EQ(got, c.centres) << "flags " << c.flags;
    }
    // A desktop is no tablet: the zoom of a phone.
    EXPECT_NEAR(CJoystick::zoomForWindow(320, 240), 240 / 5.1 * 1.5 / 80, 1e-6);
    EXPECT_NEAR(CJoystick::zoomForWindow(480, 1024), 480 / 5.1 * 1.5 / 80, 1e-6);
    // The setters place one element: the first the flags name.
    auto j = make(S | F1 | F2);
    j->setXPosition(F1 | F2, 77);
    j->setYPosition(F2, 88);
    EXPECT_EQ(j->imagesX[1], 77);
    EXPECT_EQ(j->imagesY[2], 88);
    EXPECT_NE(j->imagesX[2], 77);
}

TEST_F(Joystick, HitTestsTakeTheFirstElementWithinItsPicture) {
    auto j = make(CJoystick::JFLAG_JOYSTICK | CJoystick::JFLAG_FIRE1);
    j->imagesX = {100, 130, 300};
    j->imagesY = {100, 100, 100};
    struct Case {
        double x, y;
        int32_t key;
    };
    // Stick 96 square round (100, 100): x from 52 included to 148 excluded, y between 52 and 148
    // both excluded; fire 1 (56) round (130, 100) answers only where the stick does not.
    const Case cases[] = {{52, 100, 0},     {51.9, 100, -1},  {147.9, 100, 0}, {148, 100, 1},  {100, 52, -1},
                          {100, 52.5, 0},   {100, 147.5, 0},  {100, 148, -1},  {157.9, 127.5, 1}, {158, 100, -1},
                          {150, 72, -1},    {300, 100, -1}};  // fire 2 is not shown
    for (const Case& c : cases) EXPECT_EQ(j->getKey(c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST_F(Joystick, TheKnobSetsDirectionsBeyondTheDeadZone) {
    struct Case {
        int dx, dy;
        int32_t bits;
        int32_t knobX, knobY;
    };
    // Zoom 1, base 96: dead zone 16 pixels, knob held within 24.
    const Case cases[] = {
        {16, 0, 8, 16, 0},    {15, 0, 0, 15, 0},     {0, -16, 1, 0, -16},  {0, 16, 2, 0, 16},
        {-16, 0, 4, -16, 0},  {12, -12, 9, 12, -12}, {-12, -12, 5, -12, -12}, {-12, 12, 6, -12, 12},
        {12, 12, 10, 12, 12}, {11, -11, 0, 11, -11}, {90, 3, 8, 24, 3},    {-90, -90, 5, -24, -24},
    };
    for (const Case& c : cases) {
        auto j = make(CJoystick::JFLAG_JOYSTICK);
        int32_t cx = j->imagesX[0], cy = j->imagesY[0];
        ASSERT_TRUE(j->touchBegan(touchAt(1, cx, cy)));
        // The offset is cut towards the centre.
        auto away = [](int d) { return d + (d < 0 ? -0.7 : 0.7); };
        j->touchMoved(touchAt(1, cx + away(c.dx), cy + away(c.dy)));
        EXPECT_EQ(j->getJoystick(), c.bits) << c.dx << "," << c.dy;
        EXPECT_EQ(j->joystickX, c.knobX) << c.dx << "," << c.dy;
        EXPECT_EQ(j->joystickY, c.knobY) << c.dx << "," << c.dy;
    }
}

TEST(JoystickAngles, EighthsOfAHalfTurnBoundTheDirections) {
    constexpr double pi = std::numbers::pi;
    auto below = [](double a) { return std::nextafter(a, 0.0); };
    struct Case {
        double angle;
        int32_t bits;
    };
    const Case cases[] = {
        {0, 8},           {below(pi / 8), 8},     {pi / 8, 9},           {below(3 * pi / 8), 9},
        {3 * pi / 8, 1},  {5 * pi / 8, 5},        {7 * pi / 8, 4},       {pi, 4},
        {-0.0, 8},        {below(-pi / 8), 8},    {-pi / 8, 10},         {-3 * pi / 8, 2},
        {-5 * pi / 8, 6}, {-7 * pi / 8, 4},       {-pi, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(CJoystick::directionForAngle(c.angle), c.bits) << c.angle;
}

TEST_F(Joystick, TwoFingersWorkTheStickAndTheButtonsApart) {
    auto j = make(CJoystick::JFLAG_JOYSTICK | CJoystick::JFLAG_FIRE1 | CJoystick::JFLAG_FIRE2);
    int32_t sx = j->imagesX[0], sy = j->imagesY[0];
    ASSERT_TRUE(j->touchBegan(touchAt(1, sx, sy)));
    j->touchMoved(touchAt(1, sx - 30, sy));
    EXPECT_EQ(j->getJoystick(), 4);
    // A second finger on fire 1 adds its bit and leaves the directions alone.
    ASSERT_TRUE(j->touchBegan(touchAt(2, j->imagesX[1], j->imagesY[1])));
    EXPECT_EQ(j->getJoystick(), 4 | 16);
    ASSERT_TRUE(j->touchBegan(touchAt(3, j->imagesX[2], j->imagesY[2])));
    EXPECT_EQ(j->getJoystick(), 4 | 16 | 32);
    // Lifting the finger on fire 2 clears bit 32 only; the stick's finger clears the directions.
    j->touchEnded(touchAt(3, j->imagesX[2], j->imagesY[2]));
    EXPECT_EQ(j->getJoystick(), 4 | 16);
    j->touchMoved(touchAt(2, j->imagesX[1] + 3, j->imagesY[1]));
    EXPECT_EQ(j->getJoystick(), 4 | 16) << "a button's finger moving does not move the knob";
    j->touchCancelled(touchAt(1, sx, sy));
    EXPECT_EQ(j->getJoystick(), 16);
    EXPECT_EQ(j->joystickX, 0);
    // A touch away from every element is not taken.
    EXPECT_FALSE(j->touchBegan(touchAt(4, 160, 20)));
}

TEST_F(Joystick, ATouchSlidingOntoTheStickTakesItAndItsLiftReleasesEverythingItHeld) {
    auto j = make(CJoystick::JFLAG_JOYSTICK | CJoystick::JFLAG_FIRE1);
    int32_t sx = j->imagesX[0], sy = j->imagesY[0];
    // From fire button 1 onto the stick: the finger holds both.
    ASSERT_TRUE(j->touchBegan(touchAt(5, j->imagesX[1], j->imagesY[1])));
    j->touchMoved(touchAt(5, sx, sy - 20));
    EXPECT_EQ(j->getJoystick(), 16 | 1);
    j->touchEnded(touchAt(5, sx, sy - 20));
    EXPECT_EQ(j->getJoystick(), 0) << "no bit stays set with no finger down";
    EXPECT_FALSE(j->touches[0].has_value());
    EXPECT_FALSE(j->touches[1].has_value());
    // A touch that began elsewhere takes the stick over when it slides onto it.
    EXPECT_FALSE(j->touchBegan(touchAt(6, 200, 20)));
    j->touchMoved(touchAt(6, 200, 30));
    EXPECT_EQ(j->getJoystick(), 0);
    j->touchMoved(touchAt(6, sx + 20, sy));
    EXPECT_EQ(j->touches[0], 6);
    EXPECT_EQ(j->getJoystick(), 8);
    j->resetTouches();
    EXPECT_EQ(j->getJoystick(), 0);
    EXPECT_FALSE(j->touches[0].has_value());
}

TEST_F(Joystick, MissingPicturesAreNeitherHitNorDrawn) {
    LogCapture log;
    app.folders.bundle = {tmp.file("nothing-here")};
    auto j = make(CJoystick::JFLAG_JOYSTICK | CJoystick::JFLAG_FIRE1);
    EXPECT_TRUE(log.contains("Joystick image missing: joyback.png"));
    EXPECT_EQ(j->joyBackTex, nullptr);
    EXPECT_EQ(j->getKey(j->imagesX[0], j->imagesY[0]), -1);
    EXPECT_FALSE(j->touchBegan(touchAt(1, j->imagesX[1], j->imagesY[1])));
    j->draw(nullptr);
}

}  // namespace
