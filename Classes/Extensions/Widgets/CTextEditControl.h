// A text field or a text view over the game. A tap on it begins editing and puts the cursor at the
// tapped character: it takes the keyboard focus (one control at a time), so typed text,
// compositions, the edit keys and the clipboard reach it, and draws its caret, a thin bar between
// two characters. Editing ends with the return key (a field; a view takes line breaks), Escape, the
// Done bar, its owner's call, or the focus going to another control; the owner hears each beginning
// and end. The text being composed when editing ends, or when the box is tapped, is committed into
// the box. A number-pad field shows a Done bar along the bottom of the game view while edited. A
// secure field shows dots and gives nothing to copy.
//
// The text keeps the caret in view while edited: a field too narrow for its text slides it
// sideways, a view shows the lines from its first shown one down, as many as fit. A scrolling view
// also moves its lines by the wheel (while it has the focus: a tap on a read-only scrolling view
// takes it) and shows a scroll indicator while its text is taller than it. A field's clear button
// (by its mode) stands at its right end while it holds text; a tap on it empties the field and
// begins editing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CControlFocus.h"
#include "CControlLayer.h"
#include "Widgets/NativeControlDrawing.h"
#include "Widgets/TextEditLayout.h"
#include "Widgets/TextEditModel.h"

class CFontInfo;
class CObject;
class IFont;
struct CRect;

class CTextEditControl : public CControlView, public IFocusControl {
public:
    // Border styles of a field.
    enum Border : int32_t { NO_BORDER = 0, LINE = 1, BEZEL = 2, ROUNDED = 3 };
    // When a field shows its clear button.
    enum ClearMode : int32_t { CLEAR_NEVER = 0, CLEAR_WHILE_EDITING = 1, CLEAR_UNLESS_EDITING = 2, CLEAR_ALWAYS = 3 };
    static constexpr int32_t DONE_BAR_HEIGHT = 40, DONE_BUTTON_WIDTH = 72;
    static constexpr int32_t CARET_WIDTH = 2, CLEAR_BUTTON_SIZE = 16, SCROLL_STEP_LINES = 3;
    static constexpr uint32_t CARET_COLOUR = 0x007AFF, CLEAR_BUTTON_COLOUR = 0xB3B3B3, INDICATOR_COLOUR = 0x808080;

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
    int32_t clearMode = CLEAR_NEVER;  // a field's clear button
    bool scrolls = false;   // a view the wheel scrolls, with its indicator
    // The game view's size in run-view points, where the Done bar goes: it is the whole view's,
    // never cut to the boxes the control stands in.
    double viewWidth = 0, viewHeight = 0;
    // The owner hears the beginnings and ends of editing.
    std::function<void()> editingBegan, editingEnded;

    bool editing() const { return editing_; }
    // Begins editing (taking the focus); false when there is no focus to take.
    bool beginEditing();
    void endEditing();
    // Whether the point is on the Done button, the Done bar, while they show.
    bool onDoneButton(double x, double y) const;
    bool onDoneBar(double x, double y) const;
    bool clearButtonShown() const;
    // The clear button's disc, in pixels of the run view (empty when the field is too low for it).
    CRect clearButtonBox() const;
    // Where the text lies and the caret stands, as last drawn or touched: the layout in the text's
    // box, that box in pixels of the run view, and a view's first shown line.
    const TextEditLayout& layout() const { return layout_; }
    CRect textBox() const;
    size_t firstLine() const { return firstLine_; }
    size_t shownLines() const { return shownLines_; }

    // CControlView
    bool controlShown() const override { return !hidden || doneBarShown(); }
    void drawControl(CRenderer& renderer) override;
    void drawUncut(CRenderer& renderer) override;  // the Done bar
    bool controlHit(double x, double y) const override;
    void controlTouchBegan(const CTouch& touch) override;
    void controlTouchEnded(const CTouch& touch) override;
    // IFocusControl
    // Only while editing a control that may be edited: one disabled or made read-only while
    // edited takes no more typed text.
    bool takesText() const override { return editing_ && mayEdit(); }
    void focusText(std::u16string_view text) override;
    void focusKey(platform::EditKey key, uint32_t modifiers) override;
    void focusComposition(std::u16string_view text, int32_t cursor, int32_t length) override;
    void focusWheel(int32_t x, int32_t y) override;
    std::u16string focusSelection() override { return model.selection(); }
    void focusDeleteSelection() override;
    void focusLost() override;

private:
    bool doneBarShown() const { return doneBar && editing_; }
    bool mayEdit() const { return model.multiline ? editable : enabled; }
    bool onClearButton(double x, double y) const;
    CRect box() const;  // the frame in pixels
    IFont* drawingFont() const;
    // Lays the text out where it is drawn, first moving the text to show the caret when asked.
    void layOut(bool showCaret);
    // The character of the shown text (the composition among it) nearest the point, on the text
    // as drawn.
    size_t shownPositionAt(double x, double y);
    void drawText(CRenderer& r);
    void drawClearButton(CRenderer& r);
    // Commits the text being composed into the box and resets the input method.
    void commitComposition();
    void finish();
    // What the last layout was made of: the same again is not laid out again.
    struct LaidKey {
        uint64_t revision;
        CRect box;
        const platform::Font* font;
        int32_t alignment;
        size_t firstLine;
        bool multiline, secure;
        bool operator==(const LaidKey& o) const {
            return revision == o.revision && box.left == o.box.left && box.top == o.box.top && box.right == o.box.right &&
                   box.bottom == o.box.bottom && font == o.font && alignment == o.alignment && firstLine == o.firstLine &&
                   multiline == o.multiline && secure == o.secure;
        }
    };
    std::optional<LaidKey> laidKey_;
    uint64_t shownVersion_ = 0;  // counts the shown texts made
    TextEditLayout layout_;
    CRect laid_{};  // the rectangle the text is drawn in, relative to textBox()
    int16_t laidFlags_ = 0;
    std::u16string shownText_;
    size_t drawnFrom_ = 0;  // the 16-bit unit of the shown text the drawing starts at
    size_t firstLine_ = 0, shownLines_ = 1;
    int32_t scrollX_ = 0;
    bool showCaret_ = false;  // the caret moved or the text changed: bring it into view
    bool clearPressed_ = false;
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
