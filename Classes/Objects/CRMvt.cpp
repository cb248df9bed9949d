/*
 * Keeps one movement per object and swaps it without pulling it out from under its own code.
 * initMovement turns a definition into a movement object, initSimple installs one that needs no
 * definition, and both first hand the old movement to retire(). move() runs the current movement
 * and, once no move of the slot is still on the stack, frees what was retired. The next, previous
 * and select calls go back through initMovement with the stored rmCommon, so they do nothing until
 * it has run once. The kind in use is published in the object's rcMovementType.
 */
#include "CRMvt.h"

#include <bit>

#include "CCreateObjectInfo.h"
#include "CMoveDef.h"
#include "CMoveDefList.h"
#include "CMoveBall.h"
#include "CMoveBullet.h"
#include "CMoveDisappear.h"
#include "CMoveExtension.h"
#include "CMoveGeneric.h"
#include "CMoveMouse.h"
#include "CMovePath.h"
#include "CMovePlatform.h"
#include "CMoveRace.h"
#include "CMoveStatic.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CRun.h"

CRMvt::~CRMvt() = default;

// Destroys nothing and leaves rmMovement null, so the caller has to install a new movement
// afterwards. The earlier backup is moved to rmRetired first, because assigning over it would
// destroy a movement whose move() may still be running.
void CRMvt::retire() {
    if (!rmMovement) return;
    if (rmMovementBackup) rmRetired.push_back(std::move(rmMovementBackup));
    rmMovementBackup = std::move(rmMovement);
}

// Assigns straight over rmMovement, so it is called only when the slot is empty or after retire().
void CRMvt::makeStatic(CObject* ho) {
    rmMovement = std::make_unique<CMoveStatic>();
    rmMovement->hoPtr = ho;
    rmMovement->initMovement(ho, nullptr);
}

int32_t CRMvt::movementCount() const {
    if (rmCommon == nullptr || !rmCommon->ocMovements) return 0;
    return static_cast<int32_t>(rmCommon->ocMovements->moveList.size());
}

void CRMvt::initMovement(int32_t n, CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob, int32_t forcedType) {
    hoPtr = ho;
    rmCommon = oc;
    retire();
    if (ho == nullptr || !ho->roc) {
        makeStatic(ho);
        return;
    }
    CRCom& rc = *ho->roc;
    if (cob != nullptr) rc.rcDir = cob->cobDir;
    rmWrapping = ho->hoOiList != nullptr ? ho->hoOiList->oilWrap : 0;
    // -1 marks that no definition has been used yet; it is still there at the end only when n is
    // out of range.
    rc.rcMovementType = -1;
    if (n >= 0 && n < movementCount()) {
        const CMoveDef* def = oc->ocMovements->moveList[static_cast<size_t>(n)].get();
        rmMvtNum = n;
        int32_t kind = forcedType == -1 ? def->mvType : forcedType;
        rc.rcMovementType = kind;
        switch (kind) {
            case CMoveDef::MVTYPE_MOUSE: rmMovement = std::make_unique<CMoveMouse>(); break;
            case CMoveDef::MVTYPE_RACE: rmMovement = std::make_unique<CMoveRace>(); break;
            case CMoveDef::MVTYPE_GENERIC: rmMovement = std::make_unique<CMoveGeneric>(); break;
            case CMoveDef::MVTYPE_BALL: rmMovement = std::make_unique<CMoveBall>(); break;
            case CMoveDef::MVTYPE_TAPED: rmMovement = std::make_unique<CMovePath>(); break;
            case CMoveDef::MVTYPE_PLATFORM: rmMovement = std::make_unique<CMovePlatform>(); break;
            case CMoveDef::MVTYPE_STATIC: rmMovement = std::make_unique<CMoveStatic>(); break;
            case CMoveDef::MVTYPE_EXT: rmMovement = loadMvtExtension(ho, def); break;
            default: break;
        }
        if (!rmMovement) {
            // Kinds of no movement at all, and a module name no extension movement has, stand still
            // as a static movement does.
            rmMovement = std::make_unique<CMoveStatic>();
            rc.rcMovementType = CMoveDef::MVTYPE_STATIC;
        }
        rmMovement->hoPtr = ho;
        // Owner and start direction are in place before initMovement, so the movement can read
        // both. Without a cob, rcDir still holds the object's present direction, which is kept if
        // it is 0 to 31.
        rc.rcDir = dirAtStart(ho, def->mvDirAtStart, rc.rcDir);
        rmMovement->initMovement(ho, def);
    }
    if (rc.rcMovementType == -1) {
        rc.rcMovementType = CMoveDef::MVTYPE_STATIC;
        makeStatic(ho);
        rc.rcDir = 0;
    }
}

std::unique_ptr<CMove> CRMvt::loadMvtExtension(CObject* ho, const CMoveDef* def) {
    // A forced kind can ask for an extension on a definition of another class; the cast then gives
    // null and the caller falls back to a static movement.
    const auto* ext = dynamic_cast<const CMoveDefExtension*>(def);
    if (ext == nullptr) return nullptr;
    std::unique_ptr<CRunMvtExtension> movement = makeMvtExtension(ext->moduleName);
    if (!movement) return nullptr;
    movement->setObject(ho);
    auto wrapper = std::make_unique<CMoveExtension>();
    wrapper->initWithObject(std::move(movement));
    return wrapper;
}

// With mask 0x1010 the set bits are 4 and 12, so count is 2: a draw of 0 gives direction 4, a draw
// of 1 skips it and gives 12. Without a run the lowest set bit wins.
int32_t CRMvt::dirAtStart(CObject* ho, int32_t mask, int32_t dir) {
    if (dir >= 0 && dir < 32) return dir;
    auto bits = static_cast<uint32_t>(mask);
    int count = std::popcount(bits);
    if (count == 0) return 0;
    CRun* run = ho != nullptr ? ho->hoAdRunHeader : nullptr;
    int32_t r = run != nullptr ? run->random(static_cast<uint32_t>(count)) : 0;
    for (int d = 0; d < 32; d++) {
        if ((bits & (1u << d)) == 0) continue;
        if (r-- == 0) return d;
    }
    return 0;
}

void CRMvt::initSimple(CObject* ho, int32_t kind, bool flag) {
    hoPtr = ho;
    retire();
    if (ho != nullptr && ho->roc) {
        ho->roc->rcMovementType = kind;
        if (kind == CMoveDef::MVTYPE_DISAPPEAR) ho->roc->rcCMoveChanged = 1;
    }
    if (kind == CMoveDef::MVTYPE_DISAPPEAR)
        rmMovement = std::make_unique<CMoveDisappear>();
    else if (kind == CMoveDef::MVTYPE_BULLET)
        rmMovement = std::make_unique<CMoveBullet>();
    else
        rmMovement = std::make_unique<CMoveStatic>();
    rmMovement->hoPtr = ho;
    // rmMvtNum is left alone, so a later next or previous still counts from the last definition
    // used.
    if (!flag) rmMovement->initMovement(ho, nullptr);
}

void CRMvt::move() {
    if (!rmMovement) makeStatic(hoPtr);
    // A move may replace the movement that runs it: what it replaces stays until the outermost move
    // of the slot has returned.
    movesRunning++;
    // The raw pointer matters: retire() may empty rmMovement during the call, while the object
    // lives on in the backup or in rmRetired. A nested move brings the count from 2 back to 1 and
    // frees nothing; only the outer one reaches 0.
    CMove* running = rmMovement.get();
    running->move();
    if (--movesRunning > 0) return;
    rmMovementBackup.reset();
    rmRetired.clear();
}

void CRMvt::kill(bool) {
    if (rmMovement) rmMovement->kill();
}

void CRMvt::nextMovement(CObject* ho) {
    if (movementCount() == 0) return;
    // There is no wrap-around: with three definitions, number 2 stays where it is.
    if (rmMvtNum + 1 < movementCount()) initMovement(rmMvtNum + 1, ho, rmCommon, nullptr, -1);
}

void CRMvt::previousMovement(CObject* ho) {
    if (movementCount() == 0) return;
    if (rmMvtNum > 0) initMovement(rmMvtNum - 1, ho, rmCommon, nullptr, -1);
}

void CRMvt::selectMovement(CObject* ho, int32_t n) {
    if (n >= 0 && n < movementCount()) initMovement(n, ho, rmCommon, nullptr, -1);
}

void CRMvt::setSpeed(int32_t speed) {
    if (!rmMovement) makeStatic(hoPtr);
    rmMovement->setSpeed(speed);
}

void CRMvt::setXPosition(int32_t x) {
    if (!rmMovement) makeStatic(hoPtr);
    rmMovement->setXPosition(x);
}

void CRMvt::setYPosition(int32_t y) {
    if (!rmMovement) makeStatic(hoPtr);
    rmMovement->setYPosition(y);
}

CMoveBullet* CRMvt::bullet() const {
    if (!rmMovement || hoPtr == nullptr || !hoPtr->roc || hoPtr->roc->rcMovementType != CMoveDef::MVTYPE_BULLET)
        return nullptr;
    return dynamic_cast<CMoveBullet*>(rmMovement.get());
}
