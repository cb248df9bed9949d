// An object's movement slot. This holds what creation gives it: the object, its definition and the
// number of the movement definition it starts with. The movements themselves, their per-tick move
// and their end are added with the movement kinds.
#pragma once

#include <cstdint>
#include <memory>

#include "CMoveBullet.h"

class CCreateObjectInfo;
class CObject;
class CObjectCommon;

class CRMvt {
public:
    // Sets up movement definition n of the object's definition; forcedType -1 keeps the
    // definition's own kind.
    void initMovement(int32_t n, CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob, int32_t forcedType);
    void kill(bool fast) {}
    // One tick of the movement. Until the movement kinds exist every movement is static: it stays
    // where it is and animates the object; the disappear movement (kind 11) deletes the object
    // once its disappearing animation is over.
    void move();
    // Installs a run-time movement; only the disappear movement (kind 11) exists yet: the object's
    // movement type becomes 11 and the running collision pass learns that the movement changed.
    void initSimple(CObject* ho, int32_t kind, bool flag);
    // The speed, clamped to 0 to 250; the motion changed.
    void setSpeed(int32_t speed);
    // Position setters of the current movement. Until the movement kinds exist, every kind follows
    // the rule they share: the coordinate is stored in hoX (hoY), rmMoveFlag ends a move that is
    // running, and the object is marked changed and to be tested for collisions.
    void setXPosition(int32_t x);
    void setYPosition(int32_t y);

    CObject* hoPtr = nullptr;
    CObjectCommon* rmCommon = nullptr;  // owned by the object-info list
    int32_t rmMvtNum = -1;              // -1 until initMovement
    int32_t rmForcedType = -1;
    // Set by the event program's linking: the play-area borders on which the object wraps around.
    uint8_t rmWrapping = 0;
    bool rmMoveFlag = false;  // set by the operations that change the motion
    // The bullet movement of a shot object (kind 13) while it waits for its shooter; null otherwise.
    std::unique_ptr<CMoveBullet> rmBullet;
};
