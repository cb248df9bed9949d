#include "CRSpr.h"

#include "CCreateObjectInfo.h"

void CRSpr::initWithHO(CObject* ho, CObjectCommon*, CCreateObjectInfo* cob) {
    hoPtr = ho;
    rsFlags = 0;
    if (cob == nullptr) return;
    if ((cob->cobFlags & CCreateObjectInfo::COF_HIDDEN) != 0) rsFlags |= RSFLAG_HIDDEN;
    rsLayer = cob->cobLayer;
    rsZOrder = cob->cobZOrder;
}
