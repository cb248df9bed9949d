// The native multi-line edit box ("iOSMultipleEdit"): a text view over the game, editable or read
// only, scrolling by the wheel with its indicator or not (either way its text follows the caret).
// The return key starts a new line; a tap on the game view ends editing.
#pragma once

#include <cstdint>

#include "Widgets/CNativeEditBox.h"

class CRuniOSMultipleEdit : public CNativeEditBox {
public:
    static constexpr int16_t FLAG_SCROLLING = 0x04, FLAG_EDITABLE = 0x08, FLAG_SECURE = 0x20;
    enum : int32_t { CND_BEGAN = 0, CND_ENDED, CND_VISIBLE, CND_EDITABLE };
    enum : int32_t { ACT_BACKCOLOR = 0, ACT_SHOW, ACT_HIDE, ACT_EDITABLE, ACT_READONLY, ACT_SETTEXT };

    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;

    bool bEditing = false;
    bool scrolling = false;

protected:
    int32_t beganCondition() const override { return CND_BEGAN; }
    int32_t endedCondition() const override { return CND_ENDED; }
    void beforeSlide() override;
    bool dumpEnabled() const override { return control.editable; }
};
