/*
 * Fills an object's alterable slots from its definition and hands them out afterwards. A slot's
 * storage is made by the first call that touches it, so even a read through getValue or getString
 * can allocate. An index outside the arrays yields null, a shared empty text or no action.
 */
#include "CRVal.h"

#include "CObjectCommon.h"

void CRVal::initWithHO(CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob) {
    rvValueFlags = 0;
    for (auto& v : rvValues) v.reset();
    for (auto& s : rvStrings) s.reset();
    if (oc == nullptr) return;
    if (const CDefValues* values = oc->ocValues.get()) {
        // The second bound matters as much as the count: past the last slot getValue answers null,
        // and its result is dereferenced here unchecked.
        for (int16_t i = 0; i < values->nValues && i < CDefValues::VALUES_NUMBEROF_ALTERABLE; i++)
            getValue(i)->forceInt(values->values[i]);
    }
    if (const CDefStrings* strings = oc->ocStrings.get()) {
        for (int16_t i = 0; i < strings->nStrings && i < CDefStrings::STRINGS_NUMBEROF_ALTERABLE; i++)
            setString(i, strings->strings[i]);
    }
}

CValue* CRVal::getValue(int32_t index) {
    if (index < 0 || index >= CDefValues::VALUES_NUMBEROF_ALTERABLE) return nullptr;
    if (!rvValues[index]) rvValues[index] = std::make_unique<CValue>();
    return rvValues[index].get();
}

const std::u16string& CRVal::getString(int32_t index) {
    static const std::u16string empty;
    if (index < 0 || index >= CDefStrings::STRINGS_NUMBEROF_ALTERABLE) return empty;
    if (!rvStrings[index]) rvStrings[index] = std::make_unique<std::u16string>();
    return *rvStrings[index];
}

void CRVal::setString(int32_t index, std::u16string_view text) {
    if (index < 0 || index >= CDefStrings::STRINGS_NUMBEROF_ALTERABLE) return;
    // The new string replaces the old object, so a reference that getString gave earlier for this
    // slot ends here.
    rvStrings[index] = std::make_unique<std::u16string>(text);
}
