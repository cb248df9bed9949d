/*
 * Holds a shot back until its shooter's animation allows it, then flies it and removes it outside
 * the level. initMovement hides the object and zeroes its speed, so the speed has to be set before
 * init2 copies it into the limits. move checks the shooter on each tick and calls startBullet once
 * the wait is over, flying on in that same tick.
 */
#include "CMoveBullet.h"

#include "CObject.h"
#include "CRun.h"

CMoveBullet::~CMoveBullet() { setWaiting(false); }

void CMoveBullet::setWaiting(bool on) {
    // Only a real change touches the shared count, so the destructor or a second startBullet
    // cannot lower it twice for one bullet.
    if ((MBul_Wait != 0) == on) return;
    MBul_Wait = on ? 1 : 0;
    waiting += on ? 1 : -1;
}

void CMoveBullet::initMovement(CObject* ho, const CMoveDef*) {
    hoPtr = ho;
    if (ho == nullptr) return;
    if (ho->ros) {
        ho->ros->setSpriteColFlag(false);
        ho->ros->rsFlags &= static_cast<uint16_t>(~CRSpr::RSFLAG_SHOWN);
        ho->ros->obHide();
    }
    setWaiting(true);
    ho->hoCalculX = ho->hoCalculY = 0;
    if (ho->roa) ho->roa->init_Animation(1);
    if (ho->roc) {
        ho->roc->rcSpeed = 0;
        ho->roc->rcCheckCollides = 1;
        ho->roc->rcChanged = 1;
    }
}

void CMoveBullet::init2(CObject* shooter) {
    if (hoPtr != nullptr && hoPtr->roc) hoPtr->roc->rcMaxSpeed = hoPtr->roc->rcMinSpeed = hoPtr->roc->rcSpeed;
    MBul_ShootObject = shooter;
}

void CMoveBullet::startBullet() {
    if (hoPtr != nullptr && hoPtr->ros) {
        hoPtr->ros->setSpriteColFlag(true);
        hoPtr->ros->rsFlags |= CRSpr::RSFLAG_SHOWN;
        hoPtr->ros->obShow();
    }
    setWaiting(false);
    MBul_ShootObject = nullptr;
}

void CMoveBullet::move() {
    if (hoPtr == nullptr || !hoPtr->roc || run() == nullptr) return;
    CObject& ho = *hoPtr;
    CRun& r = *run();
    if (MBul_Wait != 0) {
        const CObject* shooter = MBul_ShootObject;
        if (shooter != nullptr && shooter->roa && shooter->roa->raAnimOn == ANIMID_SHOOT) return;
        startBullet();
    }
    animateOrRecord(ho);
    newMake_Move(ho.roc->rcSpeed, ho.roc->rcDir);
    if (r.collisionMoveChanged != 0) return;
    if (ho.hoX < -OUTSIDE_MARGIN || int64_t{ho.hoX} > int64_t{r.rhLevelSx} + OUTSIDE_MARGIN || ho.hoY < -OUTSIDE_MARGIN ||
        int64_t{ho.hoY} > int64_t{r.rhLevelSy} + OUTSIDE_MARGIN) {
        ho.hoCallRoutine = 0;
        r.destroy_Add(ho.hoNumber);
    }
    if (ho.roc && ho.roc->rcCheckCollides != 0) {
        // Cleared before the call, so one request gives one collision pass; initMovement makes the
        // first request.
        ho.roc->rcCheckCollides = 0;
        r.newHandle_Collisions(&ho);
    }
}
