// The inline-if object ("IIF"): sixteen expressions that choose between two values, by comparing
// two values of one type with an operator written as a string, or by an integer taken as a truth
// value, and one that answers the outcome of the last comparison. No conditions, no actions, no
// data block, nothing drawn.
#pragma once

#include <cstdint>
#include <string>

#include "CRunExtension.h"

class CRunIIF : public CRunExtension {
public:
    // The operator string's outcome for a and b: only its first one or two characters count.
    static bool CompareInts(std::u16string_view op, int32_t a, int32_t b);
    static bool CompareFloats(std::u16string_view op, double a, double b);
    // Strings are ordered by their UTF-16 units, case counting.
    static bool CompareStrings(std::u16string_view op, std::u16string_view a, std::u16string_view b);

    int32_t getNumberOfConditions() override { return 0; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override { return REFLAG_ONESHOT; }
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // The outcome of the last comparison made by expressions 0 to 8 and 12 to 14.
    uint8_t Last = 0;
};
