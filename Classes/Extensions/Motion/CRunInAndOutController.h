// The in-and-out controller: places an object that moves by the in-and-out movement at its inside
// or outside position, or starts its move in or out, through the movement's numbered requests. It
// holds one current object, as the movement controller does; no conditions, no expressions.
#pragma once

#include <cstdint>

#include "CMvtControlTarget.h"
#include "CRunExtension.h"

class CRunInAndOutController : public CRunExtension {
public:
    // The module name it asks for; it matches the movement's "inandout" without regard to case.
    static constexpr std::u16string_view MODULE = u"InAndOut";

    int32_t getNumberOfConditions() override { return 0; }
    bool createRunObject(CFile*, CCreateObjectInfo*, int32_t) override { return true; }
    void action(int32_t num, CActExtension* act) override;
    void dumpFields(DumpSink& sink) override;

    CObject* getCurrentObject(const std::u16string_view* module) { return currentObject.get(rh, module); }

    CMvtControlTarget currentObject;
};
