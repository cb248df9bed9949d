// An object's sprite part. Creation makes it, which computes the flags its sprite will be made
// with, and then calls init2; the sprite itself, its updates and its fades are added with the
// sprite part.
#pragma once

#include <cstdint>

class CCreateObjectInfo;
class CObject;
class CObjectCommon;

class CRSpr {
public:
    // Bits of rsFlags.
    static constexpr uint16_t RSFLAG_HIDDEN = 0x1;
    static constexpr uint16_t RSFLAG_SHOWN = 0x20;

    // The layer, z-order and creation flags of the sprite to make; creates no sprite.
    void initWithHO(CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob);
    // Makes the sprite: nothing to make until sprites are built.
    void init2() {}
    void kill(bool fast) {}
    // Makes the sprite again after the sprites were taken away.
    void reInit_Spr(bool fast) {}

    CObject* hoPtr = nullptr;
    int16_t rsLayer = 0;
    int32_t rsZOrder = 0;
    uint32_t rsCreaFlags = 0;
    uint32_t rsBackColor = 0;
    int32_t rsEffect = 0, rsEffectParam = 0;
    uint16_t rsFlags = 0;
};
