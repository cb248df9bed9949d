// The animation table of a definition: animations of up to 32 directions, each direction a list of
// images with a speed range and a repeat rule. Gaps are filled when the table is read: a missing
// animation takes a related present one, a missing direction maps to the nearest present ones.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CFile;
class IEnum;

class CAnimDir {
public:
    uint8_t adMinSpeed = 0;
    uint8_t adMaxSpeed = 0;
    int16_t adRepeat = 0;
    int16_t adRepeatFrame = 0;
    int16_t adNumberOfFrame = 0;
    std::unique_ptr<int16_t[]> adFrames;

    bool load(CFile& file);
    void enumElements(IEnum* imageEnum);
};

class CAnim {
public:
    static constexpr int DIR_MAX = 32;
    static constexpr uint8_t NEAREST = 0x40;  // marks the nearer of the two mapped directions

    std::unique_ptr<CAnimDir> anDirs[DIR_MAX];
    uint8_t anTrigo[DIR_MAX] = {};
    uint8_t anAntiTrigo[DIR_MAX] = {};

    bool load(CFile& file);
    // Maps the missing directions and, for slots 0, 3, 4 and 6, plays present ones at one speed.
    void approximate(int32_t slot);
    void enumElements(IEnum* imageEnum);
};

class CAnimHeader {
public:
    int16_t ahAnimMax = 0;
    std::vector<CAnim*> ahAnims;        // substitutes of missing slots are not owned here
    std::vector<uint8_t> ahAnimExists;  // 1 where the animation is in the data

    bool load(CFile& file);
    void enumElements(IEnum* imageEnum);

private:
    std::vector<std::unique_ptr<CAnim>> owned_;
};
