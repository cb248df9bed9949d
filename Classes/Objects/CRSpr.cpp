#include "CRSpr.h"

#include "CCreateObjectInfo.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CObjectCommon.h"

namespace {
constexpr uint32_t SF_RAMBO = 0x20, SF_HIDDEN = 0x80, SF_COLBOX = 0x100, SF_NOSAVE = 0x200, SF_FILLBACK = 0x400,
                   SF_TOKILL_SPRITE = 0x4000;
constexpr uint16_t LIMITFLAG_COLLISIONS = 0x100;
constexpr uint32_t OEFLAG_BACKSAVE = 0x4, OEFLAG_SCROLLINGINDEPENDANT = 0x400;
constexpr uint16_t OCFLAGS2_DONTSAVEBKD = 0x1, OCFLAGS2_SOLIDBKD = 0x2, OCFLAGS2_COLBOX = 0x4;
constexpr int16_t OBJ_TEXT = 3;
}  // namespace

void CRSpr::initWithHO(CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob) {
    hoPtr = ho;
    if (cob != nullptr) {
        rsLayer = static_cast<int16_t>(cob->cobLayer);
        rsZOrder = cob->cobZOrder;
    }
    rsBackColor = 0;
    if (ho == nullptr) return;
    rsCreaFlags = (ho->hoLimitFlags & LIMITFLAG_COLLISIONS) != 0 ? SF_RAMBO : 0;
    uint16_t flags2 = oc != nullptr ? oc->ocFlags2 : 0;
    if ((ho->hoOEFlags & OEFLAG_BACKSAVE) == 0 || (flags2 & OCFLAGS2_DONTSAVEBKD) != 0) {
        ho->hoOEFlags &= ~OEFLAG_BACKSAVE;
        rsCreaFlags |= SF_NOSAVE;
        if ((flags2 & OCFLAGS2_SOLIDBKD) != 0) {
            rsBackColor = oc->ocBackColor;
            rsCreaFlags |= SF_FILLBACK;
        }
    }
    if ((ho->hoOEFlags & OEFLAG_SCROLLINGINDEPENDANT) != 0) rsCreaFlags |= SF_TOKILL_SPRITE;
    if ((flags2 & OCFLAGS2_COLBOX) != 0) rsCreaFlags |= SF_COLBOX;
    if (cob != nullptr && (cob->cobFlags & CCreateObjectInfo::COF_HIDDEN) != 0) {
        rsCreaFlags |= SF_HIDDEN;
        rsFlags = RSFLAG_HIDDEN;
        if (ho->hoType == OBJ_TEXT) ho->hoFlags |= CObject::HOF_HIDDEN;
    } else {
        rsFlags = RSFLAG_SHOWN;
    }
    if (ho->hoOiList != nullptr) {
        rsEffect = ho->hoOiList->oilInkEffect;
        rsEffectParam = ho->hoOiList->oilEffectParam;
    }
}
