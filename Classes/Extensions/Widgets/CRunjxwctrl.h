// The window control object ("jxwctrl"): answers questions about the game window and the screen
// and sets the application's border colour. The window can be neither moved, resized nor retitled
// here, so most of its numbers answer fixed values or do nothing. It reads no data block, draws
// nothing and stops being handled after its first tick (the base class answers so).
#pragma once

#include <cstdint>

#include "CRunExtension.h"

class CRunjxwctrl : public CRunExtension {
public:
    static constexpr int32_t ACT_SETBORDERCOLOUR = 23;

    int32_t getNumberOfConditions() override { return 6; }
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
};
