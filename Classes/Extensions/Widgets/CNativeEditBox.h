// What the two native edit boxes share: a text control over the game at the object's rectangle,
// the conditions raised when editing begins and ends (which also hold in the loop they were raised
// in), the slide to a target point while the user types and back when editing ends, the font and
// the text colour of the host's interface, and the "control" fields of the dump. The single-line
// box (CRuniOSSingleEdit) and the multi-line box (CRuniOSMultipleEdit) read their own blocks and
// number their conditions and actions their own way.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CRunExtension.h"
#include "Widgets/CTextEditControl.h"
#include "Widgets/ControlSlide.h"

class CNativeEditBox : public CRunExtension {
public:
    // Option bits of the block.
    static constexpr int16_t FLAG_SLIDE = 0x01, FLAG_VISIBLE = 0x02;
    static constexpr int32_t KEYBOARD_NUMBER_PAD = 4;

    CNativeEditBox();
    ~CNativeEditBox() override;

    int32_t getNumberOfConditions() override { return 4; }
    int32_t handleRunObject() override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    CValue* expression(int32_t num) override;
    CFontInfo* getRunObjectFont() override { return font.get(); }
    void setRunObjectFont(const CFontInfo* font, const CRect* rect) override;
    int32_t getRunObjectTextColor() override { return textColor; }
    void setRunObjectTextColor(int32_t color) override;
    void dumpFields(DumpSink& sink) override;

    // Lays the control over the object.
    void place();
    // The control's text as typed (the block's `text` is only its start).
    const std::u16string& currentText() const { return control.model.text(); }

    int32_t backColor = 0, textColor = 0;
    int32_t keyboard = 0, ret = 0, align = 0;
    int16_t flags = 0;
    std::unique_ptr<CFontInfo> font;
    std::u16string text;
    ControlSlide slide;  // gotoX, gotoY and gotoSpeed from the block
    bool bBlockEvents = false;
    int32_t enterEditCount = -1, quitEditCount = -1;
    CTextEditControl control;

protected:
    // The fields both blocks end with, from the return key to the font.
    void readReturnKeyToFont(CFile& file);
    // After the block is read: the control takes the block's values, its place over the game and
    // its right to the focus.
    void setUp(bool multiline);
    // The conditions raised when editing begins and ends.
    virtual int32_t beganCondition() const = 0;
    virtual int32_t endedCondition() const = 0;
    // Work of the tick before the slide.
    virtual void beforeSlide() {}
    // Whether the box is enabled (single-line), editable (multi-line), for the dump.
    virtual bool dumpEnabled() const = 0;
    bool triggered(int32_t storedCount) const;
    void setBackColor(int32_t color);
    void setText(std::u16string_view text) { control.model.setText(text); }

private:
    void editingBegan();
    void editingEnded();
};
