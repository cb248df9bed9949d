// A backdrop pasted into a layer while the frame runs: an image at a place, with its obstacle type,
// its collision shape, its ink effect and the sprites of its wrap copies. Owned by its layer's list
// (CLayer::pBkd2) once added to the run.
#pragma once

#include <cstdint>

class CRun;
class CSprite;

class CBkd2 {
public:
    // colMode: the collision shape is the image's mask; otherwise the image's box.
    static constexpr int16_t COLMODE_MASK = 1;
    static constexpr int16_t COLMODE_BOX = 0;

    CRun* rhPtr = nullptr;
    int16_t loHnd = 0, oiHnd = 0;
    int32_t x = 0, y = 0;  // the image's hot spot in the frame
    int16_t img = 0;
    int16_t colMode = 0;
    int16_t nLayer = 0;
    int16_t obstacleType = 0;  // 0 none, 1 obstacle, 2 platform, 3 ladder, 4 not in the collision mask
    CSprite* pSpr[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t inkEffect = 0, inkEffectParam = 0;
    int32_t spriteFlag = 0;

    CBkd2() = default;
    explicit CBkd2(CRun* run) { initWithCRun(run); }
    ~CBkd2();  // deletes its sprites at once
    CBkd2(const CBkd2&) = delete;
    CBkd2& operator=(const CBkd2&) = delete;

    void initWithCRun(CRun* run);
    // Marks its sprites for deletion and forgets them.
    void delSprites();
};
