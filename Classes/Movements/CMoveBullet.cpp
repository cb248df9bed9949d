#include "CMoveBullet.h"

#include "CObject.h"

CMoveBullet::~CMoveBullet() { setWaiting(false); }

void CMoveBullet::setWaiting(bool on) {
    if ((MBul_Wait != 0) == on) return;
    MBul_Wait = on ? 1 : 0;
    waiting += on ? 1 : -1;
}

void CMoveBullet::initMovement(CObject* ho) {
    hoPtr = ho;
    if (ho == nullptr) return;
    if (ho->ros) {
        ho->ros->setSpriteColFlag(false);
        ho->ros->rsFlags &= static_cast<uint16_t>(~CRSpr::RSFLAG_SHOWN);
        ho->ros->obHide();
    }
    setWaiting(true);
    ho->hoCalculX = ho->hoCalculY = 0;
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
