// The native single-line edit box ("iOSSingleEdit"): a text field over the game with a border, a
// placeholder, a clear button by its mode and, for the number pad, a Done bar while edited. The
// return key ends editing.
#pragma once

#include <cstdint>
#include <string>

#include "Widgets/CNativeEditBox.h"

class CRuniOSSingleEdit : public CNativeEditBox {
public:
    static constexpr int16_t FLAG_SECURE = 0x08;
    enum : int32_t { CND_ENABLED = 0, CND_BEGAN, CND_ENDED, CND_VISIBLE };
    enum : int32_t { ACT_ENABLE = 0, ACT_DISABLE, ACT_BACKCOLOR, ACT_SHOW, ACT_HIDE, ACT_SETTEXT };

    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;

    int32_t border = 0, correction = 0, clear = 0;
    std::u16string placeHolder;

protected:
    int32_t beganCondition() const override { return CND_BEGAN; }
    int32_t endedCondition() const override { return CND_ENDED; }
    bool dumpEnabled() const override { return control.enabled; }
};
