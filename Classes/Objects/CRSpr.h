// An object's sprite part. Creation makes it and then calls init2; the sprite itself, its updates
// and its fades are added with the sprite part.
#pragma once

#include <cstdint>

class CCreateObjectInfo;
class CObject;
class CObjectCommon;

class CRSpr {
public:
    static constexpr uint32_t RSFLAG_HIDDEN = 0x1;

    // Keeps the object and whether it starts hidden (creation flag 0x2).
    void initWithHO(CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob);
    // Makes the sprite: nothing to make until sprites are built.
    void init2() {}
    void kill(bool fast) {}
    // Makes the sprite again after f_RemoveObjects.
    void reInit_Spr(bool fast) {}

    CObject* hoPtr = nullptr;
    uint32_t rsFlags = 0;
    int32_t rsLayer = 0;
    int32_t rsZOrder = 0;
};
