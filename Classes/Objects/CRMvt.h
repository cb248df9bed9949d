// An object's movement slot. This holds what creation gives it: the object, its definition and the
// number of the movement definition it starts with. The movements themselves, their per-tick move
// and their end are added with the movement kinds.
#pragma once

#include <cstdint>

class CCreateObjectInfo;
class CObject;
class CObjectCommon;

class CRMvt {
public:
    // Sets up movement definition n of the object's definition; forcedType -1 keeps the
    // definition's own kind.
    void initMovement(int32_t n, CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob, int32_t forcedType);
    void kill(bool fast) {}
    // One tick of the movement: nothing until the movement kinds exist.
    void move() {}

    CObject* hoPtr = nullptr;
    CObjectCommon* rmCommon = nullptr;  // owned by the object-info list
    int32_t rmMvtNum = -1;              // -1 until initMovement
    int32_t rmForcedType = -1;
    // Set by the event program's linking: the play-area borders on which the object wraps around.
    uint8_t rmWrapping = 0;
};
