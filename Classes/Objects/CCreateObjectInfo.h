// The creation record the run header hands to an object's parts and to its initObject: where the
// object comes from, where it starts and how.
#pragma once

#include <cstdint>

class CLO;

class CCreateObjectInfo {
public:
    // Bits of cobFlags.
    static constexpr int16_t COF_NOMOVEMENT = 0x1;     // the movement slot is made, its movement is not set up
    static constexpr int16_t COF_HIDDEN = 0x2;         // the object starts hidden
    static constexpr int16_t COF_FIRSTTEXT = 0x4;      // a text starts with the text of its first paragraph

    CLO* cobLevObj = nullptr;  // the level object, null for objects created while running
    int16_t cobLevObjSeg = 0;
    int16_t cobFlags = 0;
    int32_t cobX = 0, cobY = 0;
    int32_t cobDir = 0;
    int32_t cobLayer = 0;
    int32_t cobZOrder = 0;
};
