// What the movement controllers share: the object they drive, chosen by an event and held by its
// fixed value, and the tests of an object's extension movement by its module name.
#pragma once

#include <cstdint>
#include <string_view>

#include "CMoveDef.h"
#include "CObject.h"
#include "CRCom.h"
#include "CRMvt.h"
#include "MotionLive.h"

class CExtension;
class CObjectCommon;
class CRun;

namespace mvtcontrol {

// Whether the object moves by an extension movement: it has a movement (definition flag 0x10) and
// its current movement is of type 14.
inline bool movesByExtension(const CObject* ho) {
    return ho != nullptr && (ho->hoOEFlags & CObject::OEFLAG_MOVEMENTS) != 0 && ho->roc &&
           ho->roc->rcMovementType == CMoveDef::MVTYPE_EXT;
}
// The object's current movement definition, or null.
const CMoveDef* definitionOf(const CObject* ho);
// The module name of the object's current movement definition; empty when it has none.
std::u16string_view moduleNameOf(const CObject* ho);
// An extension movement whose module is the name, compared without regard to case (any extension
// movement when the name is empty).
bool movesBy(const CObject* ho, std::u16string_view module);
// The live objects of the frame that move by the module, in the host's walk order.
int32_t countMovingBy(CExtension* host, std::u16string_view module);
CObject* findMovingBy(CExtension* host, std::u16string_view module);

}  // namespace mvtcontrol

// The current object of a controller.
class CMvtControlTarget {
public:
    // The current object while it lives (held by its fixed value: a newer object in its slot never
    // answers for it; none found clears it), when it moves by an extension movement and, for a given
    // module name, by that module. An object whose movement is not one of them is not answered but
    // stays current.
    [[gnu::always_inline]] CObject* get(CRun* rh, std::u16string_view module = {}) {
        if (!held || rh == nullptr) return nullptr;
        CObject* ho = motionlive::object(rh, fixedValue);
        if (ho == nullptr) {
            held = false;  // destroyed
            return nullptr;
        }
        if (!mvtcontrol::movesByExtension(ho)) return nullptr;
        if (module.empty()) return ho;
        // The movement definition is the object's definition's movement of that number.
        const int32_t mvtNum = ho->rom ? ho->rom->rmMvtNum : -1;
        if (!tested || ho->hoCommon != testedCommon || mvtNum != testedMvtNum || module.data() != testedName.data() ||
            module.size() != testedName.size())
            test(ho, mvtNum, module);
        return testedAnswer ? ho : nullptr;
    }
    // The object becomes current when it moves by an extension movement; otherwise nothing changes.
    void choose(CObject* ho);
    void clear() { held = false; }
    bool isSet() const { return held; }
    int32_t fixed() const { return fixedValue; }

private:
    void test(const CObject* ho, int32_t mvtNum, std::u16string_view module);

    bool held = false;
    int32_t fixedValue = 0;
    // The last module test of the current object: the object's definition and movement number that
    // give its movement definition, the name asked and the answer.
    bool tested = false;
    bool testedAnswer = false;
    int32_t testedMvtNum = -1;
    const CObjectCommon* testedCommon = nullptr;
    std::u16string_view testedName;
};
