// An object's alterable data: 26 values and 10 texts, each made when first used, and 32 flags.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CDefValues.h"
#include "CValue.h"

class CObject;
class CObjectCommon;
class CCreateObjectInfo;

class CRVal {
public:
    uint32_t rvValueFlags = 0;
    std::unique_ptr<CValue> rvValues[CDefValues::VALUES_NUMBEROF_ALTERABLE];
    std::unique_ptr<std::u16string> rvStrings[CDefStrings::STRINGS_NUMBEROF_ALTERABLE];

    // Empty slots, then the definition's initial values and strings.
    void initWithHO(CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob);
    void kill(bool fast) {}

    // The value of slot 0 to 25, made (the integer 0) when first used; null for another index.
    CValue* getValue(int32_t index);
    // The text of slot 0 to 9, made (empty) when first used; the empty text for another index.
    const std::u16string& getString(int32_t index);
    // Slot 0 to 9 holds a copy of the text; another index is ignored.
    void setString(int32_t index, std::u16string_view text);
};
