// The text box with text files ("jxedit"): a single-line text field or a multi-line text view over
// the game. Events set and read its text, load it from and save it to text files, move, resize,
// colour, hide and lock it, and ask whether it was modified or holds a number. While the user edits
// it the box slides to the window's upper middle (automatic target, speed 50), and back when editing
// ends. It raises no events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "CRunExtension.h"
#include "Widgets/CTextEditControl.h"
#include "Widgets/ControlSlide.h"

class CRunjxedit : public CRunExtension {
public:
    // Option bits of the block.
    static constexpr int32_t FLAG_SCROLLING = 0x04, FLAG_READONLY = 0x10, FLAG_MULTILINE = 0x20, FLAG_SECURE = 0x40,
                             FLAG_LINE_BORDER = 0x80, FLAG_HIDDEN = 0x100, FLAG_BEZEL_BORDER = 0x2000;
    static constexpr int32_t SLIDE_SPEED = 50;
    enum : int32_t { CND_VISIBLE = 0, CND_ENABLED = 1, CND_MODIFIED = 3, CND_EDITING = 4, CND_NUMBER = 5, CONDITIONS = 7 };
    enum : int32_t {
        ACT_LOAD = 0, ACT_SAVE = 2, ACT_SETTEXT = 4, ACT_CLEAR = 9, ACT_SHOW = 12, ACT_HIDE = 13,
        ACT_ENABLE = 17, ACT_DISABLE = 18, ACT_READONLY_ON = 19, ACT_READONLY_OFF = 20,
        ACT_SET_MODIFIED = 21, ACT_CLEAR_MODIFIED = 22, ACT_POSITION = 24, ACT_X = 25, ACT_Y = 26,
        ACT_SIZE = 27, ACT_WIDTH = 28, ACT_HEIGHT = 29, ACT_TEXTCOLOR = 34, ACT_BACKCOLOR = 35
    };
    enum : int32_t {
        EXP_TEXT = 0, EXP_X = 2, EXP_Y = 3, EXP_WIDTH = 4, EXP_HEIGHT = 5, EXP_VALUE = 6, EXP_ONE = 8,
        EXP_TEXTCOLOR = 9, EXP_BACKCOLOR = 10
    };

    CRunjxedit();
    ~CRunjxedit() override;

    int32_t getNumberOfConditions() override { return CONDITIONS; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    int32_t handleRunObject() override;
    void displayRunObject(CRenderer* renderer) override;
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    CFontInfo* getRunObjectFont() override { return font.get(); }
    void setRunObjectFont(const CFontInfo* font, const CRect* rect) override;
    int32_t getRunObjectTextColor() override { return textColor; }
    void setRunObjectTextColor(int32_t color) override;
    void dumpFields(DumpSink& sink) override;

    bool multiline() const { return (flags & FLAG_MULTILINE) != 0; }
    const std::u16string& text() const { return control.model.text(); }
    // Whether a text reads as a number: after spaces, a digit, or a sign, spaces and a digit.
    static bool textIsNumber(std::u16string_view text);
    // The text of the named file (found as resources are), decoded; false, and nothing changed,
    // when there is no such file, it is empty or it cannot be decoded.
    bool loadTextFile(std::u16string_view name);
    // The text written whole, as UTF-8, to the named file in Documents; false (and logged) when
    // it could not be written, the old file then left as it was.
    bool saveTextFile(std::u16string_view name);

    int32_t backColor = 0, textColor = 0;  // 0x00RRGGBB
    int32_t flags = 0;
    std::unique_ptr<CFontInfo> font;
    ControlSlide slide;  // automatic target, speed 50
    bool bModified = false;
    bool bEditing = false;  // the multi-line view is being edited
    bool scrolling = false;
    CTextEditControl control;

private:
    void place();
    void editingBegan();
    void editingEnded();
    // The control's frame follows the object's new size.
    void resized();
};
