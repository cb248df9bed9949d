// The accelerometer and location objects: readings shared by two accelerometer objects, the
// orientation event, and the location object on a scripted provider (its settings, new positions,
// their age and a restart) and on a machine without a location service.
#include <gtest/gtest.h>

#include "Device/CRunAccelerometer.h"
#include "Device/CRunLocation.h"
#include "DeviceInfo.h"
#include "ExtDeviceBlocks.h"
#include "Extensions/Device/DeviceFixture.h"
#include "LocationProvider.h"
#include "Support/ScopedWallClock.h"

namespace devicetest {
namespace {

// Checks the accelerometer and location objects against sources the tests control. Event programs
// copy each object's expressions and conditions into numbered values, which the tests compare
// after the frame is built or after a tick. Scripted sources install themselves when constructed
// and put the previous source back when destroyed, so they are declared before the frame that uses
// them and outlive it. The location provider also logs the calls its managers get and keeps the
// receiver, through which a test delivers positions.
constexpr int TILT = 40, TILT2 = 41, WHERE = 42;

struct ScriptedOrientation : platform::DeviceOrientationSource {
    // Members are initialised in the order they are declared, so the orientation already has its
    // value when this source is installed.
    ScriptedOrientation() : previous(platform::setDeviceOrientationSource(this)) {}
    ~ScriptedOrientation() override { platform::setDeviceOrientationSource(previous); }
    int32_t orientation() override { return now; }
    int32_t now = platform::ORIENTATION_FACE_UP;
    platform::DeviceOrientationSource* previous;
};

TEST(AccelerometerKind, TwoObjectsShareTheReadingsAndTheLastToGoStopsThem) {
    DeviceFrame f({{TILT, ACCELEROMETER}, {TILT2, ACCELEROMETER}});
    ASSERT_NE(f.run, nullptr);
    EXPECT_EQ(f.app->accelerometerCount, 2);
    ASSERT_NE(f.app->accelerometer, nullptr);
    EXPECT_TRUE(f.app->accelerometer->hasReceiver());
    f.run->destroy_Add(f.kind<CRunAccelerometer>(0)->ho->hoNumber);
    f.tick();
    EXPECT_EQ(f.app->accelerometerCount, 1);
    EXPECT_TRUE(f.app->accelerometer->hasReceiver()) << "the other still reads";
    // Index 0 now finds the remaining object, since the first has gone. The application's
    // accelerometer itself stays, only without a receiver.
    f.run->destroy_Add(f.kind<CRunAccelerometer>(0)->ho->hoNumber);
    f.tick();
    EXPECT_EQ(f.app->accelerometerCount, 0);
    EXPECT_FALSE(f.app->accelerometer->hasReceiver());
}

TEST(AccelerometerKind, ExpressionsReadTheApplicationsValuesAndTheDeviceLiesFaceUp) {
    EventProgramWriter w = programWriter();
    std::vector<EventRecord> reads;
    for (int n = 0; n <= 10; n++) reads.push_back(setValue(n, own(ACCELEROMETER, TILT, n)));
    w.event({always()}, reads);
    DeviceFrame f({{TILT, ACCELEROMETER}}, w);
    ASSERT_NE(f.run, nullptr);
    // Listed in the order of expressions 0 to 8, so the index serves for both the field and the
    // expression.
    double* fields[] = {&f.app->accX,         &f.app->accY,         &f.app->accZ,
                        &f.app->filteredAccX, &f.app->filteredAccY, &f.app->filteredAccZ,
                        &f.app->instantAccX,  &f.app->instantAccY,  &f.app->instantAccZ};
    // Gives nine different values from -0.75 to 1.25 in steps of a quarter. Quarters are exact in
    // binary, so the reads can be compared for equality, and two swapped fields would show.
    for (int n = 0; n < 9; n++) *fields[n] = 0.25 * (n + 1) - 1.0;
    f.tick();
    for (int n = 0; n < 9; n++) EXPECT_EQ(f.real(n), 0.25 * (n + 1) - 1.0) << n;
    EXPECT_EQ(f.value(9), 5);
    EXPECT_EQ(f.real(10), 0.0);
}

TEST(AccelerometerKind, AnOrientationChangeIsAnEventOfItsLoopOnly) {
    ScriptedOrientation device;
    EventProgramWriter w = programWriter();
    w.event({ownCondition(ACCELEROMETER, TILT, 0)}, {addValue(0, 1)});
    w.event(tested(ownCondition(ACCELEROMETER, TILT, 0)), {addValue(1, 1)});
    DeviceFrame f({{TILT, ACCELEROMETER}}, w);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    EXPECT_EQ(f.value(0), 0);
    // The first tick raised nothing because the device had stayed face up. The change to 3 is
    // noticed in the next tick and remembered in oldOrientation, so later ticks with the same
    // value raise nothing.
    device.now = 3;
    f.tick();
    EXPECT_EQ(f.value(0), 1);
    EXPECT_EQ(f.value(1), 1);
    f.tick();
    f.tick();
    EXPECT_EQ(f.value(0), 1);
    EXPECT_EQ(f.value(1), 1) << "only in the loop of the change";
    EXPECT_EQ(f.kind<CRunAccelerometer>()->oldOrientation, 3);
}

// Hands out managers whose calls and receiver it keeps (they outlive the managers).
struct ScriptedProvider : platform::LocationProvider {
    struct Manager : platform::LocationManager {
        explicit Manager(ScriptedProvider& p) : p(p) {}
        // The cast drops any fraction, so the log holds plain whole numbers such as "accuracy 3".
        void setDesiredAccuracy(double m) override { p.calls.push_back("accuracy " + std::to_string(static_cast<int>(m))); }
        void setDistanceFilter(double m) override { p.calls.push_back("distance " + std::to_string(static_cast<int>(m))); }
        void startUpdating(platform::LocationReceiver* r) override {
            // Kept so that the test can deliver positions itself; stopUpdating clears it, so a
            // null receiver means that updates are stopped.
            p.receiver = r;
            p.calls.push_back("start");
        }
        void stopUpdating() override {
            p.receiver = nullptr;
            p.calls.push_back("stop");
        }
        ScriptedProvider& p;
    };
    ScriptedProvider() : previous(platform::setLocationProvider(this)) {}
    ~ScriptedProvider() override { platform::setLocationProvider(previous); }
    bool servicesEnabled() override { return true; }
    // The caller owns the manager and may destroy it at any time, so what the test checks is
    // stored in the provider instead.
    std::unique_ptr<platform::LocationManager> makeManager() override { return std::make_unique<Manager>(*this); }
    std::vector<std::string> calls;
    platform::LocationReceiver* receiver = nullptr;
    platform::LocationProvider* previous;
};

// Value 0 counts the events raised for a new position and value 1 the loops in which the tested
// condition held. Values 2 to 9 take expressions 0 to 7, and value 10 becomes 1 when the service
// is enabled.
EventProgramWriter locationProgram(std::vector<EventRecord> onceActions = {}) {
    EventProgramWriter w = programWriter();
    // This event comes first, so its settings are in place when the reads further down run in the
    // same loop.
    if (!onceActions.empty()) w.event({once()}, std::move(onceActions));
    w.event({ownCondition(LOCATION, WHERE, 1)}, {addValue(0, 1)});
    w.event(tested(ownCondition(LOCATION, WHERE, 1)), {addValue(1, 1)});
    std::vector<EventRecord> reads;
    for (int n = 0; n <= 7; n++) reads.push_back(setValue(2 + n, own(LOCATION, WHERE, n)));
    w.event({always()}, reads);
    w.event(tested(ownCondition(LOCATION, WHERE, 0)), {setValue(10, number(1))});
    return w;
}

TEST(LocationKind, AScriptedPositionIsAnEventAndItsAgeIsCutToWholeSeconds) {
    ScriptedProvider provider;
    platform::ManualWallClock wall(1'800'000'000);
    ScopedWallClock clockShown(&wall);
    // The block holds the distance, then the accuracy. The manager receives them in the opposite
    // order, and both before the start.
    DeviceFrame f({{WHERE, LOCATION, gvdwriter::LocationBlock{25, 3}.bytes()}}, locationProgram());
    ASSERT_NE(f.run, nullptr);
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"accuracy 3", "distance 25", "start"}));
    EXPECT_EQ(f.value(10), 1) << "enabled";
    EXPECT_EQ(f.real(2), 0.0) << "nothing before the first position";
    struct Case {
        int64_t ageMicros;
        int32_t deltaTime;
    };
    // The age is cut, not rounded, to whole seconds and given as negative milliseconds: 1.5 s
    // gives -1000 and 2.999999 s gives -2000, while 0.6 s gives 0.
    const Case cases[] = {{600'000, 0}, {1'500'000, -1000}, {0, 0}, {2'999'999, -2000}};
    int32_t raised = 0;
    for (const Case& c : cases) {
        platform::LocationFix fix;
        fix.latitude = 48.5;
        fix.longitude = -2.25;
        fix.altitude = 120;
        fix.course = -1;
        fix.speed = 3.5;
        fix.timestampMicros = wall.micros - c.ageMicros;
        // Without a start there is no receiver, and the call below would go through a null
        // pointer.
        ASSERT_NE(provider.receiver, nullptr);
        provider.receiver->didUpdateToLocation(fix);
        f.tick();
        raised++;
        EXPECT_EQ(f.value(0), raised);
        EXPECT_EQ(f.value(1), raised) << "tested in the loop it arrived for";
        EXPECT_EQ(f.value(7), c.deltaTime) << c.ageMicros;
    }
    EXPECT_EQ(f.real(2), 48.5);
    EXPECT_EQ(f.real(3), -2.25);
    EXPECT_EQ(f.real(4), 120.0);
    EXPECT_EQ(f.real(5), -1.0);
    EXPECT_EQ(f.real(6), 3.5);
    f.tick();
    EXPECT_EQ(f.value(1), raised) << "not in a later loop";
}

TEST(LocationKind, SettingsAreStoredAndReachTheManagerAsTheirRulesSay) {
    ScriptedProvider provider;
    DeviceFrame f({{WHERE, LOCATION, gvdwriter::LocationBlock{10, 2}.bytes()}},
                  locationProgram({ownAction(LOCATION, WHERE, 2, {expr(5)}), ownAction(LOCATION, WHERE, 2, {expr(-1)}),
                                   ownAction(LOCATION, WHERE, 1, {expr(0)}), ownAction(LOCATION, WHERE, 2, {expr(4)}),
                                   ownAction(LOCATION, WHERE, 1, {expr(40)}), ownAction(LOCATION, WHERE, 0)}));
    ASSERT_NE(f.run, nullptr);
    // The first three calls come from the block. Accuracies 5 and -1 and distance 0 never reach
    // the manager; accuracy 4 and distance 40 do, at once. Action 0 then restarts the updates,
    // seen as a stop followed by a start.
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"accuracy 2", "distance 10", "start", "accuracy 4",
                                                        "distance 40", "stop", "start"}));
    EXPECT_EQ(f.value(8), 40);
    EXPECT_EQ(f.value(9), 4);
    CRunLocation* where = f.kind<CRunLocation>();
    ASSERT_NE(where, nullptr);
    f.run->destroy_Add(where->ho->hoNumber);
    f.tick();
    // The object is gone after the tick, so the pointer taken above must not be used from here on.
    EXPECT_EQ(f.kind<CRunLocation>(), nullptr);
    EXPECT_EQ(provider.calls.back(), "stop") << "destruction stops the updates";
    EXPECT_EQ(provider.receiver, nullptr);
}

TEST(LocationKind, WithoutALocationServiceNothingStartsAndTheSettingsAreStillStored) {
    // No scripted provider is installed, so the frame uses the platform's own, which here has no
    // service to offer.
    DeviceFrame f({{WHERE, LOCATION, gvdwriter::LocationBlock{10, 2}.bytes()}},
                  locationProgram({ownAction(LOCATION, WHERE, 1, {expr(0)}), ownAction(LOCATION, WHERE, 2, {expr(3)}),
                                   ownAction(LOCATION, WHERE, 0)}));
    ASSERT_NE(f.run, nullptr);
    f.tick();
    EXPECT_EQ(f.value(10), 0) << "disabled";
    // A distance of 0 is stored and can be read back, although the test above shows that it is not
    // passed on to a manager.
    EXPECT_EQ(f.value(8), 0);
    EXPECT_EQ(f.value(9), 3);
    for (int n = 2; n <= 7; n++) EXPECT_EQ(f.real(n), 0.0) << n;
    EXPECT_EQ(f.value(0), 0);
}

TEST(LocationKind, ABlockCutShortReadsZeroForWhatItLacks) {
    struct Case {
        std::vector<uint8_t> block;
        int32_t distance, accuracy;
    };
    // Each setting takes four bytes, lowest first, and one that is cut short counts as 0: in the
    // third block the distance is whole and reads 7, but the accuracy has only two of its bytes
    // and reads 0, not 3. The last block shows that a negative distance is kept as it is.
    const Case cases[] = {
        {{}, 0, 0},
        {{7, 0}, 0, 0},
        {{7, 0, 0, 0, 3, 0}, 7, 0},
        {gvdwriter::LocationBlock{-9, 4}.bytes(), -9, 4},
    };
    for (const Case& c : cases) {
        DeviceFrame f({{WHERE, LOCATION, c.block}}, locationProgram());
        ASSERT_NE(f.run, nullptr);
        // No tick is needed: the events have already run once when the frame is built.
        EXPECT_EQ(f.value(8), c.distance) << c.block.size();
        EXPECT_EQ(f.value(9), c.accuracy) << c.block.size();
    }
}

}  // namespace
}  // namespace devicetest
