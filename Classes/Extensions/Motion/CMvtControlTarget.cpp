/*
 * Finds out which extension module moves an object, and keeps a controller's current object. The
 * functions go from the object's movement number to its definition and on to the module name,
 * which is compared without case. test() stores its answer with what it depended on, so that get()
 * can reuse it without comparing names again.
 */
#include "CMvtControlTarget.h"

#include "CExtension.h"
#include "CMoveDef.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CRCom.h"
#include "CRMvt.h"
#include "CRun.h"
#include "StringUtilities.h"

namespace {

// Module names are ASCII: compared without case letter by letter, and by the full case folding only
// when either holds another character.
bool sameModule(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        char16_t x = a[i], y = b[i];
        // The whole names are compared afresh here, so the letters already matched do not matter.
        if (x >= 0x80 || y >= 0x80) return equalsCaseInsensitive(a, b);
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

namespace mvtcontrol {

const CMoveDef* definitionOf(const CObject* ho) {
    if (ho == nullptr || !ho->rom || ho->hoCommon == nullptr || !ho->hoCommon->ocMovements) return nullptr;
    const auto& list = ho->hoCommon->ocMovements->moveList;
    const int32_t n = ho->rom->rmMvtNum;
    // The number is checked against the list, so an object without a matching definition answers
    // null.
    if (n < 0 || static_cast<size_t>(n) >= list.size()) return nullptr;
    return list[static_cast<size_t>(n)].get();
}

std::u16string_view moduleNameOf(const CObject* ho) {
    // The cast answers null both for no definition and for one of another kind. The view points
    // into the definition's own string and must not outlive it.
    const auto* def = dynamic_cast<const CMoveDefExtension*>(definitionOf(ho));
    return def != nullptr ? std::u16string_view(def->moduleName) : std::u16string_view();
}

bool movesBy(const CObject* ho, std::u16string_view module) {
    if (!movesByExtension(ho)) return false;
    return module.empty() || sameModule(moduleNameOf(ho), module);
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

void CMvtControlTarget::test(const CObject* ho, const std::u16string_view* module) {
    testedCommon = ho->hoCommon;
    testedMvtNum = mvtNumOf(ho);
    // The address is kept, not the text: knows() compares pointers, so the same name in another
    // view is tested anew.
    testedName = module;
    testedAnswer = sameModule(mvtcontrol::moduleNameOf(ho), *module);
}

void CMvtControlTarget::choose(CObject* ho) {
    if (!mvtcontrol::movesByExtension(ho)) return;
    held = true;
    fixedValue = ho->fixedValue();
    // Forgetting the name makes the next get() with a module name test again.
    testedName = nullptr;
}
