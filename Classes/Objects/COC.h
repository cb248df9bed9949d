// The base of every loaded definition: a backdrop, a quick backdrop or an object type 2 and up.
#pragma once

#include <cstdint>

class CFile;
class COI;
class IEnum;

class COC {
public:
    int16_t ocObstacleType = 0;
    int16_t ocColMode = 0;
    int32_t ocCx = 0;
    int32_t ocCy = 0;

    COC() = default;
    virtual ~COC() = default;
    COC(const COC&) = delete;
    COC& operator=(const COC&) = delete;

    // Reads the definition at the reader's position. False (with a log line) when damaged.
    virtual bool load(CFile& file, int16_t type, COI* coi) { return true; }
    // Reports every image and font handle the definition holds.
    virtual void enumElements(IEnum* imageEnum, IEnum* fontEnum) {}
};
