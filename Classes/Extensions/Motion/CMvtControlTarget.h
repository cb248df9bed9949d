// What the movement controllers share: the object they drive, chosen by an event and held by its
// fixed value, and the tests of an object's extension movement by its module name.
#pragma once

#include <cstdint>
#include <string_view>

class CExtension;
class CMoveDef;
class CObject;
class CRun;

namespace mvtcontrol {

// Whether the object moves by an extension movement: it has a movement (definition flag 0x10) and
// its current movement is of type 14.
bool movesByExtension(const CObject* ho);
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
    CObject* get(CRun* rh, std::u16string_view module = {});
    // The object becomes current when it moves by an extension movement; otherwise nothing changes.
    void choose(CObject* ho);
    void clear() { held = false; }
    bool isSet() const { return held; }
    int32_t fixed() const { return fixedValue; }

private:
    bool held = false;
    int32_t fixedValue = 0;
    // The last module test of the current object: its movement definition, the name asked and the
    // answer, kept while the object keeps that definition.
    const void* testedDefinition = nullptr;
    const char16_t* testedName = nullptr;
    bool testedAnswer = false;
};
