#include "CRMvt.h"

void CRMvt::initMovement(int32_t n, CObject* ho, CObjectCommon* oc, CCreateObjectInfo*, int32_t forcedType) {
    hoPtr = ho;
    rmCommon = oc;
    rmMvtNum = n;
    rmForcedType = forcedType;
}
