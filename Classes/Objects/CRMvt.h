// An object's movement slot: it makes the movement of the definition it is told to use, moves it
// once a tick, switches to another definition when an action asks, installs the run-time movements
// (the disappear movement, and the bullet of a shot object) and ends the movement with the object.
// A replaced movement stays alive until the slot's next move has returned: it may be the movement
// whose own move, through the collision events, replaced it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CMove.h"

class CCreateObjectInfo;
class CMoveBullet;
class CMoveDef;
class CObject;
class CObjectCommon;

class CRMvt {
public:
    CRMvt() = default;
    ~CRMvt();
    CRMvt(const CRMvt&) = delete;
    CRMvt& operator=(const CRMvt&) = delete;

    // Starts movement definition n of the object's definition; forcedType -1 keeps the definition's
    // own kind. Without a definition n the object gets a static movement heading in direction 0.
    void initMovement(int32_t n, CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob, int32_t forcedType);
    // Installs a run-time movement: 11 the disappear movement, which tells the running collision
    // pass that the movement changed; 13 the bullet of a shot object. With flag false the new
    // movement is set up without a definition.
    void initSimple(CObject* ho, int32_t kind, bool flag);
    // One tick of the current movement; the movements it replaced are released afterwards.
    void move();
    void kill(bool fast);
    void nextMovement(CObject* ho);
    void previousMovement(CObject* ho);
    void selectMovement(CObject* ho, int32_t n);
    // The object's direction when it is 0 to 31, else one of the mask's directions at random (0
    // for an empty mask).
    int32_t dirAtStart(CObject* ho, int32_t mask, int32_t dir);

    // The current movement's own speed setter: each kind keeps its speed its own way (a static or
    // disappearing object has none, an invaders formation takes it as its step interval).
    void setSpeed(int32_t speed);
    // Position setters of the current movement.
    void setXPosition(int32_t x);
    void setYPosition(int32_t y);

    CObject* hoPtr = nullptr;
    CObjectCommon* rmCommon = nullptr;  // owned by the object-info list
    int32_t rmMvtNum = -1;              // -1 until initMovement
    std::unique_ptr<CMove> rmMovement;
    // The play-area borders on which the object wraps around (1 left, 2 right, 4 top, 8 bottom).
    uint8_t rmWrapping = 0;
    bool rmMoveFlag = false;  // set by the operations that change the motion
    // The movement replaced last; rmRetired holds those replaced before it since the last move.
    std::unique_ptr<CMove> rmMovementBackup;
    std::vector<std::unique_ptr<CMove>> rmRetired;
    int32_t rmReverse = 0;
    uint8_t rmBouncing = 0;
    uint16_t rmEventFlags = 0;  // set by the collision pass: 1 entered the play area, 2 began to leave it
    // The current movement when it is the bullet of a shot object (kind 13); null otherwise.
    CMoveBullet* bullet() const;

private:
    // The current movement becomes the replaced one; one replaced before it is kept too.
    void retire();
    // A static movement of kind 0, set up without a definition.
    void makeStatic(CObject* ho);
    // The extension movement a kind-14 definition names, in its wrapper; null when no movement has
    // the definition's module name.
    std::unique_ptr<CMove> loadMvtExtension(CObject* ho, const CMoveDef* def);
    int32_t movementCount() const;
    int32_t movesRunning = 0;
};
