// The slide of a control while the user types into it: when editing begins the control eases out
// to a target point (given, or automatic: centred across the window and risen to its upper
// quarter), and when editing ends it eases back to where it stood. Each tick advances an angle by a
// step the speed gives; the position follows the sine of that angle, so the move slows as it lands.
//
// A beginning while the control slides back keeps the place it slides back to: the control returns
// there once editing ends again, rather than settling wherever the second beginning caught it.
#pragma once

#include <cstdint>

struct ControlSlide {
    static constexpr int32_t AUTOMATIC = -1;  // gotoX or gotoY chosen from the window's size

    int32_t gotoX = AUTOMATIC, gotoY = AUTOMATIC;
    int32_t gotoSpeed = 0;  // clamped to 1..99 when a move starts
    int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    int32_t savedX = 0, savedY = 0;  // where the control stood before editing began
    double plusPosition = 0;         // angle step per tick, radians
    double position = 0;             // angle reached
    bool running = false;
    bool returning = false;  // the running move goes back to the saved place

    // Editing began with the control's object at (x, y), of the size, in a window of the size.
    void begin(int32_t x, int32_t y, int32_t width, int32_t height, int32_t windowWidth, int32_t windowHeight);
    // Editing ended with the object at (x, y): a move back to the saved place starts from there.
    void end(int32_t x, int32_t y);
    // One tick of the running move: the object's new position. False, and nothing written, when no
    // move runs.
    bool step(int32_t& x, int32_t& y);
};
