// The application object's on-screen joystick, accelerometer joystick and accelerometer feed.
#include "CJoystick.h"
#include "CJoystickAcc.h"
#include "CRunApp.h"

// The stick is made once and kept: a second call with create true only resets it with the new
// flags. On release, joystick is cleared only if it still points at this stick, so another
// receiver set there stays in use.
void CRunApp::createJoystick(bool create, int32_t flags) {
    if (!create) {
        if (joystick == touchJoystick.get()) joystick = nullptr;
        touchJoystick.reset();
        return;
    }
    if (!touchJoystick) {
        touchJoystick = std::make_unique<CJoystick>(this);
        joystick = touchJoystick.get();
    }
    touchJoystick->reset(flags);
}

void CRunApp::createJoystickAcc(bool create) {
    if (!create) {
        joystickAcc.reset();
        return;
    }
    if (!joystickAcc) joystickAcc = std::make_unique<CJoystickAcc>(this);
}

void CRunApp::startAccelerometer() {
    // The count rises even without an accelerometer, so each start still pairs with one
    // endAccelerometer. Only the first user goes on to set the feed up.
    if (accelerometerCount++ > 0 || accelerometer == nullptr) return;
    // A file without a frame rate ticks at the display's refresh.
    int32_t rate = gaFrameRate > 0 ? gaFrameRate : 60;
    // The interval is in seconds: a rate of 50 gives 0.02.
    accelerometer->setUpdateInterval(1.0 / rate);
    // The receiver captures this application, so it has to be removed before the application is
    // destroyed.
    accelerometer->setReceiver([this](double x, double y, double z) { accelerometerDidAccelerate(x, y, z); });
}

void CRunApp::endAccelerometer() {
    if (accelerometerCount <= 0) return;
    if (--accelerometerCount > 0 || accelerometer == nullptr) return;
    accelerometer->setUpdateInterval(1.0);
    accelerometer->setReceiver(nullptr);
}

void CRunApp::killAccelerometer() {
    if (accelerometerCount <= 0) return;
    // Forcing the count to 1 lets the decrement in endAccelerometer reach zero, so the feed stops
    // however many users remain.
    accelerometerCount = 1;
    endAccelerometer();
}

void CRunApp::accelerometerDidAccelerate(double x, double y, double z) {
    // An orientation outside these cases keeps the previous accX, accY and accZ, and the filters
    // below still run on them.
    switch (actualOrientation) {
        case 0:
        case 6: accX = x, accY = y, accZ = z; break;
        case 1: accX = y, accY = -x, accZ = z; break;
        case 2: accX = -y, accY = x, accZ = z; break;
        default: break;
    }
    // Each reading counts for a tenth: from 0, a steady 1 gives 0.1, then 0.19, then 0.271.
    filteredAccX = accX * 0.1 + filteredAccX * 0.9;
    filteredAccY = accY * 0.1 + filteredAccY * 0.9;
    filteredAccZ = accZ * 0.1 + filteredAccZ * 0.9;
    // The instant value as the engine has always computed it.
    instantAccX = accX - (accX * 0.1 + instantAccX * 0.9);
    instantAccY = accY - (accY * 0.1 + instantAccY * 0.9);
    instantAccZ = accZ - (accZ * 0.1 + instantAccZ * 0.9);
    // Runs last, when all the values of this reading are stored.
    if (joystickAcc) joystickAcc->handle();
}
