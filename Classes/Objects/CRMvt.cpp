#include "CRMvt.h"

#include "CObject.h"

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
