// The on-screen joystick's pictures written by a test: solid squares of known sizes and colours in a
// bundle folder, so layouts, hit areas and drawn pixels can be worked out by hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CTouch.h"
#include "PixelReadback.h"

struct JoystickPicture {
    const char* name;
    int size;
    uint32_t rgb;  // 0xRRGGBB, opaque
};

// Stick base 96, knob 48, fire button 1 56 and fire button 2 40 pixels square; each state its colour.
inline const std::vector<JoystickPicture>& joystickPictures() {
    static const std::vector<JoystickPicture> pictures = {
        {"joyback", 96, 0x204080}, {"joyfront", 48, 0xE0E0E0}, {"fire1U", 56, 0x800000},
        {"fire1D", 56, 0xFF0000},  {"fire2U", 40, 0x008000},   {"fire2D", 40, 0x00FF00}};
    return pictures;
}

inline bool writeJoystickPictures(const std::string& folder) {
    for (const JoystickPicture& p : joystickPictures()) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < p.size * p.size; i++)
            for (uint8_t b : {uint8_t(p.rgb >> 16), uint8_t(p.rgb >> 8), uint8_t(p.rgb), uint8_t(255)}) rgba.push_back(b);
        if (!platform::writePNG(folder + "/" + p.name + ".png", p.size, p.size, rgba)) return false;
    }
    return true;
}

inline CTouch touchAt(int64_t id, double x, double y) {
    CTouch t;
    t.identifier = id;
    t.x = x;
    t.y = y;
    return t;
}
