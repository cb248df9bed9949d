// The joysticks through the real application and run view: a frame that asks for the on-screen
// joystick shows it over the game and its touches reach the player input; a frame that reads the
// accelerometer takes the readings of the device.
#include <gtest/gtest.h>

#include "Application/JoystickSupport.h"
#include "CJoystick.h"
#include "CJoystickAcc.h"
#include "CRun.h"
#include "LaunchedGame.h"

namespace joystickwiring_test {

AppDescription gameWithJoystick(int type, int options) {
    AppDescription d = plainApplication(1);
    d.frames[0].background = 0x000000;
    d.frames[0].joystick = type;
    d.frames[0].iPhoneOptions = options;
    return d;
}

std::array<uint8_t, 3> capturedAt(CRunView* view, int x, int y) {
    size_t i = (static_cast<size_t>(y) * view->capturedWidth + x) * 4;
    return {view->capturedFrame[i], view->capturedFrame[i + 1], view->capturedFrame[i + 2]};
}

std::array<uint8_t, 3> rgb(uint32_t c) { return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}; }

TEST(JoystickWiring, TheFramesJoystickIsDrawnOverTheGameAndWorkedByTouches) {
    Launched l(gameWithJoystick(1, 0x1));  // the stick and fire button 1
    ASSERT_NE(l.view, nullptr);
    ASSERT_TRUE(writeJoystickPictures(l.tmp.path.string()));  // the game's own bundle
    l.view->captureFrames = true;
    l.tick();
    l.tick();
    CJoystick* j = l.app->touchJoystick.get();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->flags, 3);
    EXPECT_EQ(l.app->joystick, j);
    int32_t sx = j->imagesX[0], sy = j->imagesY[0], fx = j->imagesX[1], fy = j->imagesY[1];
    int32_t ring = static_cast<int32_t>(96 / 2 * j->zoom) - 3;  // inside the base, outside the knob
    EXPECT_EQ(capturedAt(l.view, sx, sy), rgb(0xE0E0E0));
    EXPECT_EQ(capturedAt(l.view, sx + ring, sy), rgb(0x204080));
    EXPECT_EQ(capturedAt(l.view, fx, fy), rgb(0x800000));
    EXPECT_EQ(capturedAt(l.view, 160, 20), rgb(0x000000));

    // Fire 1 pressed and the stick pushed up: the bits reach the run in the same tick.
    l.view->touchesBegan({touchAt(1, fx, fy)});
    l.view->touchesBegan({touchAt(2, sx, sy)});
    l.view->touchesMoved({touchAt(2, sx, sy - 40)});
    l.tick();
    EXPECT_EQ(l.app->run->rhPlayer, 16 | 1);
    EXPECT_EQ(capturedAt(l.view, fx, fy), rgb(0xFF0000));
    EXPECT_EQ(capturedAt(l.view, sx, sy - j->joystickY - 2), rgb(0x204080)) << "the knob has left the centre";
    EXPECT_FALSE(l.app->bMouseDown) << "the joystick's touches press no button";
    l.view->touchesEnded({touchAt(1, fx, fy)});
    l.view->touchesEnded({touchAt(2, sx, sy - 40)});
    l.tick();
    EXPECT_EQ(l.app->run->rhPlayer, 0);
    EXPECT_EQ(capturedAt(l.view, fx, fy), rgb(0x800000));
}

TEST(JoystickWiring, AnAccelerometerFrameReadsTheStillDeviceAndTheEndStopsIt) {
    Launched l(gameWithJoystick(2, 0));
    ASSERT_NE(l.view, nullptr);
    l.delegate.applicationDidBecomeActive();
    EXPECT_GT(l.ticksOver(1000000), 30);
    ASSERT_NE(l.app->joystickAcc, nullptr);
    EXPECT_EQ(l.app->touchJoystick, nullptr);
    EXPECT_DOUBLE_EQ(l.app->accZ, -1) << "the device lies face up";
    EXPECT_LT(l.app->filteredAccZ, -0.9);
    EXPECT_EQ(l.app->accX, 0);
    EXPECT_EQ(l.app->run->rhPlayer, 0) << "nothing tilts";
    EXPECT_TRUE(platform::Accelerometer::device().hasReceiver());
    l.app->endApplication();
    EXPECT_FALSE(platform::Accelerometer::device().hasReceiver());
    EXPECT_EQ(l.app->joystickAcc, nullptr);
}

}  // namespace joystickwiring_test
