// An object's animation player. Creation makes it for the object and starts it; the animation
// frames, their timing and the animation changes are added with the animation player.
#pragma once

#include <cstdint>

class CObject;

class CRAni {
public:
    void initWithHO(CObject* ho) { hoPtr = ho; }
    // Starts the first animation.
    void initRAni() { raAnimOn = 0; }
    void kill(bool fast) {}

    CObject* hoPtr = nullptr;
    int32_t raAnimOn = -1;  // the animation playing, -1 before initRAni
};
