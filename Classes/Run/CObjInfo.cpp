/*
 * Fills the run record of an object type from its object info, and describes that record as text.
 * The values are copied, the name into a string the record owns.
 */
#include "CObjInfo.h"

#include "COI.h"
#include "CObjectCommon.h"
#include "StringUtilities.h"

void CObjInfo::copyData(const COI& oi) {
    oilOi = oi.oiHandle;
    oilType = oi.oiType;
    oilOIFlags = static_cast<int16_t>(oi.oiFlags);
    oilInkEffect = oi.oiInkEffect;
    oilEffectParam = oi.oiInkEffectParam;
    // Without a definition of this class, the flags, colour and qualifiers keep the values they
    // had.
    if (const auto* oc = dynamic_cast<const CObjectCommon*>(oi.oiOC.get())) {
        oilOCFlags2 = static_cast<int16_t>(oc->ocFlags2);
        oilOEFlags = static_cast<int32_t>(oc->ocOEFlags);
        oilBackColor = static_cast<int32_t>(oc->ocBackColor);
        for (int i = 0; i < 8; i++) oilQualifiers[i] = oc->ocQualifiers[i];
    }
    oilEventCount = 0;
    oilObject = -1;
    oilLimitFlags = -1;
    oilName = oi.oiName ? std::make_unique<std::u16string>(*oi.oiName) : nullptr;
}

std::u16string CObjInfo::description() const {
    std::string tail = "' oi: " + std::to_string(oilOi) + "  nObjects: " + std::to_string(oilNObjects);
    return u"CObjInfo: Name: '" + (oilName ? *oilName : std::u16string()) + utf8ToText(tail);
}
