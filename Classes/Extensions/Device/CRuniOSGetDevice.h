// The device model object ("iOSGetDevice"): tests on the machine's hardware model string, uname's
// machine ("x86_64" on this desktop, which the table counts as the simulator).
#pragma once

#include <cstdint>
#include <string>

#include "CRunExtension.h"

class CRuniOSGetDevice : public CRunExtension {
public:
    static constexpr int32_t CONDITIONS = 13;

    int32_t getNumberOfConditions() override { return CONDITIONS; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    CValue* expression(int32_t num) override;

    // Whether condition num holds for the model string.
    static bool matches(int32_t num, std::u16string_view model);

    std::u16string model;  // read at creation
};
