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
    // The name is given by the address of a view that lives as long as the run: the last test is
    // known again by it.
    [[gnu::always_inline]] CObject* get(CRun* rh, const std::u16string_view* module = nullptr) {
        CObject* ho = live(rh);
        if (ho == nullptr || module == nullptr || module->empty()) return ho;
        if (!knows(ho, module)) test(ho, module);
        return testedAnswer ? ho : nullptr;
    }
    // The current object while it lives and moves by an extension movement, whatever its module
    // (none found clears it).
    [[gnu::always_inline]] CObject* live(CRun* rh) {
        if (!held || rh == nullptr) return nullptr;
        CObject* ho = motionlive::object(rh, fixedValue);
        if (ho == nullptr) {
            held = false;  // destroyed
            return nullptr;
        }
        return mvtcontrol::movesByExtension(ho) ? ho : nullptr;
    }
    // Whether the last module test was of the object's present movement definition and of that
    // name (then answers() is its answer), for the object live() answered.
    [[gnu::always_inline]] bool knows(const CObject* ho, const std::u16string_view* module) const {
        // The movement definition is the object's definition's movement of that number.
        return module == testedName && ho->hoCommon == testedCommon && mvtNumOf(ho) == testedMvtNum;
    }
    bool answers() const { return testedAnswer; }
    // The module test of the object live() answered, kept for knows().
    void test(const CObject* ho, const std::u16string_view* module);
    // The object becomes current when it moves by an extension movement; otherwise nothing changes.
    void choose(CObject* ho);
    void clear() { held = false; }
    bool isSet() const { return held; }
    int32_t fixed() const { return fixedValue; }

private:
    static int32_t mvtNumOf(const CObject* ho) { return ho->rom ? ho->rom->rmMvtNum : -1; }

    bool held = false;
    int32_t fixedValue = 0;
    // The last module test of the current object: the object's definition and movement number that
    // give its movement definition, the name asked (none: no test kept) and the answer.
    bool testedAnswer = false;
    int32_t testedMvtNum = -1;
    const CObjectCommon* testedCommon = nullptr;
    const std::u16string_view* testedName = nullptr;
};
