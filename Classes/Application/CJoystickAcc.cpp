/*
 * Turns the application's filtered tilt into direction bits, holding the accelerometer feed from
 * construction to destruction; a reading within 0.1 of zero on an axis sets no bit for that axis.
 */
#include "CJoystickAcc.h"

#include "CJoystick.h"
#include "CRunApp.h"

CJoystickAcc::CJoystickAcc(CRunApp* owner) : app(owner) {
    if (app != nullptr) app->startAccelerometer();
}

CJoystickAcc::~CJoystickAcc() {
    if (app != nullptr) app->endAccelerometer();
}

void CJoystickAcc::handle() {
    joystick = 0;
    if (app == nullptr) return;
    if (app->filteredAccX < -0.1) joystick |= CJoystick::JOY_LEFT;
    if (app->filteredAccX > 0.1) joystick |= CJoystick::JOY_RIGHT;
    if (app->filteredAccY < -0.1) joystick |= CJoystick::JOY_DOWN;
    if (app->filteredAccY > 0.1) joystick |= CJoystick::JOY_UP;
}
