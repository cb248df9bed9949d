// The run data an object that moves, animates or shows a sprite carries: what its movement, its
// animation player and its sprite part share.
#pragma once

#include <cstdint>

class CSprite;

class CRCom {
public:
    int32_t rcPlayer = 0;
    int32_t rcMovementType = -1;
    CSprite* rcSprite = nullptr;  // owned by the sprite list
    int32_t rcAnim = 0;
    int16_t rcImage = -1;
    float rcScaleX = 1.0f, rcScaleY = 1.0f;
    int32_t rcAngle = 0;
    int32_t rcDir = 0;
    int32_t rcSpeed = 0, rcMinSpeed = 0, rcMaxSpeed = 0;
    uint8_t rcChanged = 0;
    uint8_t rcCheckCollides = 0;
    int32_t rcOldX = 0, rcOldY = 0;
    int16_t rcOldImage = -1;
    int32_t rcOldAngle = 0, rcOldDir = 0;
    int32_t rcOldX1 = 0, rcOldY1 = 0, rcOldX2 = 0, rcOldY2 = 0;
    uint8_t rcCMoveChanged = 0;

    void kill(bool fast) {}
};
