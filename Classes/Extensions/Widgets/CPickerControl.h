// A single-column picker drawn over the game: rows of text scroll past a band across its middle, and
// the row in the band is the selected one. A drag scrolls the rows and, when it comes to rest, picks
// the row nearest the band; a tap picks the row under it; with the focus (taken by a touch), each
// wheel step or Up and Down arrow moves the band one row and picks that row, Home and End the first
// and last, and Enter picks the row in the band; Escape is told to the source. Every pick is told to
// the source, even of the row already selected. A picker that picks by tap only (a chooser) moves
// its band by drags, wheel and arrows without picking. The rows come from the source, asked again
// at each draw.
//
// The list object shows its lines in one; the picture object's photo chooser lists the album in one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CControlFocus.h"
#include "CControlLayer.h"
#include "Widgets/NativeControlDrawing.h"

class CFont;
class CRunApp;
class CTextSurface;

// What a picker shows and whom it tells.
class IPickerSource {
public:
    virtual ~IPickerSource() = default;
    virtual int32_t pickerRowCount() const = 0;
    // The text of the row (0 <= row < count).
    virtual std::u16string pickerRowTitle(int32_t row) const = 0;
    // The user picked the row.
    virtual void pickerPicked(int32_t row) = 0;
    // The user pressed Escape with the focus on the picker.
    virtual void pickerCancelled() {}
};

class CPickerControl : public CControlView, public IFocusControl {
public:
    // The size the picker takes by nature, and the height of a row, in points.
    static constexpr int32_t NATURAL_WIDTH = 320, NATURAL_HEIGHT = 216, ROW_HEIGHT = 36;
    // A touch that moves no more than this in all is a tap.
    static constexpr double TAP_SLOP = 6.0;

    // On the layer and focus of the application's run view, when it has one.
    CPickerControl(IPickerSource* source, CRunApp* app);
    ~CPickerControl() override;

    void setShown(bool shown);
    bool shown() const { return shown_; }
    // 0x00RRGGBB.
    void setBackground(int32_t colour) { background_ = colour; }
    // Whether a drag at rest, the wheel and the arrows pick (the default), or only move the band.
    void setMovesPick(bool picks) { movesPick_ = picks; }
    // The row shown in the band: clamped to the rows (none when there are none); the selection
    // itself keeps the value. Nothing is told to the source.
    void selectRow(int32_t row);
    int32_t selectedRow() const { return selected_; }
    // The row drawn in the band, -1 when there are no rows.
    int32_t rowInBand() const;
    // The rows changed: the scroll keeps the selected row in the band.
    void reload() { dirty_ = true; }
    bool onLayer() const { return handle_.added(); }
    // Keys and the wheel come to the picker (a touch on it takes the focus too).
    void takeFocus() { focus_.take(); }

    // The control view.
    bool controlShown() const override { return shown_; }
    void drawControl(CRenderer& renderer) override;
    void controlTouchBegan(const CTouch& touch) override;
    void controlTouchMoved(const CTouch& touch) override;
    void controlTouchEnded(const CTouch& touch) override;
    void controlTouchCancelled(const CTouch& touch) override;
    // The focus.
    void focusKey(platform::EditKey key, uint32_t modifiers) override;
    void focusWheel(int32_t x, int32_t y) override;

private:
    int32_t rowCount() const { return source_ != nullptr ? source_->pickerRowCount() : 0; }
    // The row whose middle is nearest the band for a scroll.
    int32_t rowAtScroll(double scroll) const;
    // Scrolls to the row (clamped) and tells the source when `tell` is set.
    void pick(int32_t row, bool tell = true);
    // A move of the band by drag, wheel or arrows.
    void move(int32_t row) { pick(row, movesPick_); }
    double bandTop() const { return (frame[3] - ROW_HEIGHT) / 2; }

    IPickerSource* source_;
    bool shown_ = true;
    bool movesPick_ = true;
    int32_t background_ = 0xFFFFFF;
    int32_t selected_ = 0;
    double scroll_ = 0;  // the rows' offset: row r lies in the band at scroll r * ROW_HEIGHT
    // The touch that drags the rows.
    int64_t dragTouch_ = -1;
    double dragStartY_ = 0, dragStartScroll_ = 0, dragTravel_ = 0, dragLastY_ = 0;
    bool dirty_ = true;
    std::unique_ptr<CFont> font_;
    nativecontrol::TextTiles surface_;
    double drawnScroll_ = -1;
    CControlHandle handle_;
    CFocusHandle focus_;
};
