#include "CMvtControlTarget.h"

#include "CExtension.h"
#include "CMoveDef.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CRCom.h"
#include "CRMvt.h"
#include "CRun.h"
#include "StringUtilities.h"

namespace mvtcontrol {

bool movesByExtension(const CObject* ho) {
    return ho != nullptr && (ho->hoOEFlags & CObject::OEFLAG_MOVEMENTS) != 0 && ho->roc &&
           ho->roc->rcMovementType == CMoveDef::MVTYPE_EXT;
}

std::u16string_view moduleNameOf(const CObject* ho) {
    if (ho == nullptr || !ho->rom || ho->hoCommon == nullptr || !ho->hoCommon->ocMovements) return {};
    const auto& list = ho->hoCommon->ocMovements->moveList;
    const int32_t n = ho->rom->rmMvtNum;
    if (n < 0 || static_cast<size_t>(n) >= list.size() || !list[static_cast<size_t>(n)]) return {};
    const auto* def = dynamic_cast<const CMoveDefExtension*>(list[static_cast<size_t>(n)].get());
    return def != nullptr ? std::u16string_view(def->moduleName) : std::u16string_view();
}

bool movesBy(const CObject* ho, std::u16string_view module) {
    if (!movesByExtension(ho)) return false;
    return module.empty() || equalsCaseInsensitive(moduleNameOf(ho), module);
}

int32_t countMovingBy(CExtension* host, std::u16string_view module) {
    int32_t n = 0;
    if (host == nullptr) return 0;
    for (CObject* o = host->getFirstObject(); o != nullptr; o = host->getNextObject())
        if (movesBy(o, module)) n++;
    return n;
}

CObject* findMovingBy(CExtension* host, std::u16string_view module) {
    if (host == nullptr) return nullptr;
    for (CObject* o = host->getFirstObject(); o != nullptr; o = host->getNextObject())
        if (movesBy(o, module)) return o;
    return nullptr;
}

}  // namespace mvtcontrol

CObject* CMvtControlTarget::get(CRun* rh, std::u16string_view module) {
    if (!held || rh == nullptr) return nullptr;
    CObject* ho = rh->getLiveObjectFromFixed(fixedValue);
    if (ho == nullptr) {
        held = false;  // destroyed
        return nullptr;
    }
    return mvtcontrol::movesBy(ho, module) ? ho : nullptr;
}

void CMvtControlTarget::choose(CObject* ho) {
    if (!mvtcontrol::movesByExtension(ho)) return;
    held = true;
    fixedValue = ho->fixedValue();
}
