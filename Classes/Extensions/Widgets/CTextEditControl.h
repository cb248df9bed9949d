// A text field or a text view over the game. A tap on it begins editing: it takes the keyboard
// focus (one control at a time), so typed text, compositions, the edit keys and the clipboard reach
// it, and draws its cursor. Editing ends with the return key (a field; a view takes line breaks),
// Escape, the Done bar, its owner's call, or the focus going to another control; the owner hears
// each beginning and end. A number-pad field shows a Done bar along the bottom of the game view
// while edited. A secure field shows dots and gives nothing to copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CControlFocus.h"
#include "CControlLayer.h"
#include "Widgets/NativeControlDrawing.h"
#include "Widgets/TextEditModel.h"

class CFontInfo;
class IFont;

class CFontInfo;
class CObject;
struct CRect;

class CTextEditControl : public CControlView, public IFocusControl {
public:
    // Border styles of a field.
    enum Border : int32_t { NO_BORDER = 0, LINE = 1, BEZEL = 2, ROUNDED = 3 };
    static constexpr int32_t DONE_BAR_HEIGHT = 40, DONE_BUTTON_WIDTH = 72;

    CTextEditControl();
    ~CTextEditControl() override;

    // Takes its place on the layer and the right to the focus; either may be null (no view).
    void attach(CControlLayer* layer, CControlFocus* focus);
    void detach();

    TextEditModel model;
    uint32_t backColour = 0xFFFFFF, textColour = 0;  // 0x00RRGGBB
    int32_t border = NO_BORDER;
    int32_t alignment = 0;  // 0 left, 1 centre, 2 right
    std::u16string placeholder;
    IFont* font = nullptr;  // the owner's (plain reference); null draws in the system font
    bool enabled = true;    // a field that is not enabled does not begin editing
    bool editable = true;   // a view that is not editable does not begin editing
    bool hidden = false;
    bool doneBar = false;   // the Done bar shows while editing
    // The game view's size in run-view points, where the Done bar goes.
    double viewWidth = 0, viewHeight = 0;
    // The owner hears the beginnings and ends of editing, and places the control before a draw.
    std::function<void()> editingBegan, editingEnded, beforeDraw;

    bool editing() const { return editing_; }
    // Begins editing (taking the focus); false when there is no focus to take.
    bool beginEditing();
    void endEditing();
    // Whether the point is on the Done button, the Done bar, while they show.
    bool onDoneButton(double x, double y) const;
    bool onDoneBar(double x, double y) const;

    // CControlView
    bool controlShown() const override { return !hidden || doneBarShown(); }
    void drawControl(CRenderer& renderer) override;
    bool controlHit(double x, double y) const override;
    void controlTouchBegan(const CTouch& touch) override;
    void controlTouchEnded(const CTouch& touch) override;
    // IFocusControl
    bool takesText() const override { return true; }
    void focusText(std::u16string_view text) override;
    void focusKey(platform::EditKey key, uint32_t modifiers) override;
    void focusComposition(std::u16string_view text, int32_t cursor, int32_t length) override;
    std::u16string focusSelection() override { return model.selection(); }
    void focusDeleteSelection() override { model.deleteSelection(); }
    void focusLost() override;

private:
    bool doneBarShown() const { return doneBar && editing_; }
    bool mayEdit() const { return model.multiline ? editable : enabled; }
    void finish();
    std::unique_ptr<CControlHandle> place_;
    std::unique_ptr<CFocusHandle> focus_;
    nativecontrol::TextPainter texts;
    bool editing_ = false;
    bool donePressed = false;
    // The font of the Done button.
    std::unique_ptr<CFontInfo> doneFont;
};

// The font an edit kind's control draws with: the one the game gives, kept in `font` (a default
// when there is none yet), and the object's size from the rectangle given with it, when it has one.
void setEditControlFont(CTextEditControl& control, std::unique_ptr<CFontInfo>& font, const CFontInfo* given,
                        CObject* ho, const CRect* rect);
