#include "CRMvt.h"

#include <algorithm>

#include "CObject.h"
#include "CRun.h"

namespace {
constexpr int32_t MVTYPE_DISAPPEAR = 11;
constexpr int32_t ANIMID_DISAPPEAR = 4;
}  // namespace

void CRMvt::initMovement(int32_t n, CObject* ho, CObjectCommon* oc, CCreateObjectInfo*, int32_t forcedType) {
    hoPtr = ho;
    rmCommon = oc;
    rmMvtNum = n;
    rmForcedType = forcedType;
}

namespace {

void movedTo(CObject* ho, int32_t& coordinate, int32_t value, bool& moveFlag) {
    coordinate = value;
    moveFlag = true;
    if (ho->roc) {
        ho->roc->rcChanged = 1;
        ho->roc->rcCheckCollides = 1;
    }
}

}  // namespace

void CRMvt::setXPosition(int32_t x) {
    if (hoPtr != nullptr) movedTo(hoPtr, hoPtr->hoX, x, rmMoveFlag);
}

void CRMvt::setYPosition(int32_t y) {
    if (hoPtr != nullptr) movedTo(hoPtr, hoPtr->hoY, y, rmMoveFlag);
}

void CRMvt::move() {
    if (hoPtr == nullptr) return;
    bool disappearing = hoPtr->roc && hoPtr->roc->rcMovementType == MVTYPE_DISAPPEAR;
    // A disappearing object fading out is ended by its fade.
    if (disappearing && (hoPtr->hoFlags & CObject::HOF_FADEOUT) != 0) return;
    if (hoPtr->roa) hoPtr->roa->animate();
    if (disappearing && hoPtr->roa && hoPtr->roa->raAnimForced != ANIMID_DISAPPEAR + 1 &&
        hoPtr->hoAdRunHeader != nullptr)
        hoPtr->hoAdRunHeader->destroy_Add(hoPtr->hoNumber);
}

void CRMvt::initSimple(CObject* ho, int32_t kind, bool) {
    hoPtr = ho;
    if (ho == nullptr || !ho->roc) return;
    ho->roc->rcMovementType = kind;
    if (kind == MVTYPE_DISAPPEAR) ho->roc->rcCMoveChanged = 1;
}

void CRMvt::setSpeed(int32_t speed) {
    if (hoPtr != nullptr && hoPtr->roc) hoPtr->roc->rcSpeed = std::clamp(speed, 0, 250);
    rmMoveFlag = true;
}
