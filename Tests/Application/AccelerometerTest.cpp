// The accelerometer feed of the application: its counted users, the readings turned to the screen
// and filtered, the accelerometer joystick's bits, and the still device of a desktop.
#include <gtest/gtest.h>

#include "Accelerometer.h"
#include "CJoystickAcc.h"
#include "CRunApp.h"

namespace {

// Readings given by the test.
class ScriptedAccelerometer : public platform::Accelerometer {
public:
    void setUpdateInterval(double seconds) override { interval = seconds; }
    double updateInterval() const override { return interval; }
    void setReceiver(platform::AccelerometerReceiver r) override { receiver = std::move(r); }
    bool hasReceiver() const override { return static_cast<bool>(receiver); }
    void feed(double x, double y, double z) {
        // Passes the reading on before returning, so a test can check the application's values
        // straight after. With no receiver set the reading is dropped.
        if (receiver) receiver(x, y, z);
    }
    double interval = 1.0;
    platform::AccelerometerReceiver receiver;
};

class Accelerometer : public ::testing::Test {
protected:
    void SetUp() override {
        app.accelerometer = &device;
        app.gaFrameRate = 50;
    }
    // Declared before the application, so it is destroyed after it and the pointer given in SetUp
    // stays good to the end.
    ScriptedAccelerometer device;
    CRunApp app;
};

TEST_F(Accelerometer, TheFeedRunsWhileItHasUsers) {
    app.startAccelerometer();
    EXPECT_DOUBLE_EQ(device.interval, 1.0 / 50);
    app.startAccelerometer();
    app.endAccelerometer();
    EXPECT_TRUE(device.hasReceiver()) << "two starts and one end keep it running";
    device.feed(0.5, 0, 0);
    EXPECT_DOUBLE_EQ(app.accX, 0.5);
    app.endAccelerometer();
    EXPECT_FALSE(device.hasReceiver());
    EXPECT_DOUBLE_EQ(device.interval, 1.0);
    // The count has gone 1, 2, 1, 0 by now and must stay at 0: from -1, the next start would bring
    // it only to 0.
    app.endAccelerometer();
    EXPECT_EQ(app.accelerometerCount, 0) << "an end too many is ignored";
    // The application's end stops it whatever its count.
    app.startAccelerometer();
    app.startAccelerometer();
    app.killAccelerometer();
    EXPECT_EQ(app.accelerometerCount, 0);
    EXPECT_FALSE(device.hasReceiver());
}

TEST_F(Accelerometer, ReadingsAreTurnedToTheScreenThenFiltered) {
    struct Case {
        int orientation;
        double accX, accY;
    };
    // The reading (0.25, 0.5, -1) in each orientation; 4 (any other) keeps the last values.
    const Case cases[] = {{0, 0.25, 0.5}, {6, 0.25, 0.5}, {1, 0.5, -0.25}, {2, -0.5, 0.25}, {4, -0.5, 0.25}};
    app.startAccelerometer();
    // The order of the rows matters, as one application takes them all: orientation 1 gives (y,
    // -x), 2 gives (-y, x), and 4 expects what 2 left behind.
    for (const Case& c : cases) {
        app.actualOrientation = c.orientation;
        device.feed(0.25, 0.5, -1);
        EXPECT_DOUBLE_EQ(app.accX, c.accX) << c.orientation;
        EXPECT_DOUBLE_EQ(app.accY, c.accY) << c.orientation;
        EXPECT_DOUBLE_EQ(app.accZ, -1) << c.orientation;
    }
    // The filters carry over from one reading to the next, so their sums need an application that
    // has had none. The device holds one receiver, and this start takes it over.
    CRunApp fresh;
    fresh.accelerometer = &device;
    fresh.startAccelerometer();
    device.feed(1, 0, 0);
    device.feed(1, 0, 0);
    // Low-pass: 0.1, then 0.1 + 0.09. High-pass as the engine has it: 1 - (0.1 + 0.9 * 0), then
    // 1 - (0.1 + 0.9 * 0.9).
    EXPECT_DOUBLE_EQ(fresh.filteredAccX, 1 * 0.1 + 0.1 * 0.9);
    // After two readings of 1 the low-pass stands at 0.19 and the high-pass has fallen from 0.9 to
    // 0.09.
    EXPECT_DOUBLE_EQ(fresh.instantAccX, 1 - (1 * 0.1 + 0.9 * 0.9));
    EXPECT_DOUBLE_EQ(fresh.filteredAccY, 0);
    // Takes the receiver off the shared device before this local application is destroyed.
    fresh.killAccelerometer();
}

TEST_F(Accelerometer, TheAccelerometerJoystickReadsTheFilteredTilt) {
    // Creating the joystick starts the feed by itself, and createJoystickAcc(false) below gives it
    // up again.
    app.createJoystickAcc(true);
    ASSERT_NE(app.joystickAcc, nullptr);
    EXPECT_TRUE(device.hasReceiver());
    struct Case {
        double x, y;
        int32_t bits;
    };
    // Bits: 1 for y above 0.1, 2 for y below -0.1, 4 for x below -0.1, 8 for x above 0.1. A tilt
    // of exactly 0.1 counts as level, and diagonals add up: 8 + 2 = 10.
    const Case cases[] = {{0.1, 0.1, 0},  {-0.1, -0.1, 0}, {0.1001, 0, 8}, {-0.2, 0, 4},
                          {0, 0.2, 1},    {0, -0.2, 2},    {0.3, -0.3, 10}, {-0.3, 0.3, 5}};
    for (const Case& c : cases) {
        app.filteredAccX = c.x;
        app.filteredAccY = c.y;
        app.joystickAcc->handle();
        EXPECT_EQ(app.joystickAcc->getJoystick(), c.bits) << c.x << "," << c.y;
    }
    // A reading runs it.
    for (int i = 0; i < 30; i++) device.feed(-1, 0, 0);
    // The last row left the tilt at (-0.3, 0.3), which reads 5. Each reading keeps 0.9 of the old
    // value, so after thirty y is about 0.013, inside the dead zone, and only the x bit remains.
    EXPECT_EQ(app.joystickAcc->getJoystick(), 4);
    app.createJoystickAcc(false);
    EXPECT_FALSE(device.hasReceiver());
}

TEST(StillAccelerometer, ADesktopLiesStillFaceUpAndReportsAtItsInterval) {
    platform::StillAccelerometer still;
    int readings = 0;
    // Starts at ones, so the zeros checked below must have come from a reading.
    double last[3] = {1, 1, 1};
    still.setUpdateInterval(0.25);
    still.setReceiver([&](double x, double y, double z) {
        readings++;
        last[0] = x, last[1] = y, last[2] = z;
    });
    still.fire(1000000);  // the interval starts here
    still.fire(1200000);
    EXPECT_EQ(readings, 0);
    // The interval of 0.25 s is 250000 microseconds: this call is due exactly, the next is one
    // microsecond short, and the one after gives the second reading.
    still.fire(1250000);
    still.fire(1499999);
    still.fire(1500000);
    EXPECT_EQ(readings, 2);
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(last[2], -1);
    still.setReceiver(nullptr);
    still.fire(5000000);
    EXPECT_EQ(readings, 2);
}

}  // namespace
