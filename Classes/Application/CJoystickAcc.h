// The accelerometer tilted like a joystick: the application's low-pass readings make the direction
// bits of the player input (1 up, 2 down, 4 left, 8 right). While it exists it counts as one user of
// the application's accelerometer feed.
#pragma once

#include <cstdint>

class CRunApp;

class CJoystickAcc {
public:
    // Starts the application's accelerometer.
    explicit CJoystickAcc(CRunApp* app);
    // Stops it.
    ~CJoystickAcc();
    CJoystickAcc(const CJoystickAcc&) = delete;
    CJoystickAcc& operator=(const CJoystickAcc&) = delete;

    // The bits of the last filtered reading.
    void handle();
    int32_t getJoystick() const { return joystick; }

    CRunApp* app = nullptr;
    int32_t joystick = 0;
};
