/*
 * Draws a scrolling column of rows and turns touches, keys and the wheel into a selected row.
 * Changes of row made by the user end in pick(), directly or through move(), which clamps the row,
 * stores it and may tell the source. During a drag scroll_ decides what is drawn; otherwise
 * drawControl works the scroll out again from selected_, which is the lasting state. Row text is
 * kept in surface_ and painted again when the scroll changes, dirty_ is set or the surface is
 * waiting.
 */
#include "Widgets/CPickerControl.h"

#include <algorithm>
#include <cmath>

#include "CFont.h"
#include "CFontInfo.h"
#include "CRenderer.h"
#include "CRunApp.h"
#include "CServices.h"
#include "CTextSurface.h"
#include "Helpers.h"
#include "IRunAppHost.h"

namespace {
// Null without an application or host; the picker is then built on a null layer.
CControlLayer* layerOf(CRunApp* app) { return app != nullptr && app->host != nullptr ? app->host->controlLayer() : nullptr; }
CControlFocus* focusOf(CRunApp* app) { return app != nullptr && app->host != nullptr ? app->host->controlFocus() : nullptr; }
}  // namespace

CPickerControl::CPickerControl(IPickerSource* source, CRunApp* app)
    : source_(source), handle_(layerOf(app), this), focus_(focusOf(app), this) {
    frame[2] = NATURAL_WIDTH;
    frame[3] = NATURAL_HEIGHT;
    CFontInfo info;
    info.lfHeight = 16;
    font_ = CFont::createFromFontInfo(info);
    // Added last, when the frame and font that drawing uses are set.
    handle_.add();
}

// Members go in reverse order of declaration, so focus_ and handle_ are destroyed before the
// surface and the font.
CPickerControl::~CPickerControl() = default;

// Hiding forgets the drag, so the rest of a touch still down is ignored, and gives up the focus.
// Showing again does not take it back.
void CPickerControl::setShown(bool shown) {
    shown_ = shown;
    if (!shown) {
        dragTouch_ = -1;
        focus_.giveBack();
    }
}

// Ending the drag lets the next draw scroll to the new row. The row is stored unclamped: 9 with
// five rows shows row 4, and shows row 9 once there are twelve.
void CPickerControl::selectRow(int32_t row) {
    selected_ = row;
    dragTouch_ = -1;
    dirty_ = true;
}

int32_t CPickerControl::rowInBand() const {
    const int32_t n = rowCount();
    if (n <= 0) return -1;
    return std::clamp(selected_, 0, n - 1);
}

// Adding 0.5 rounds to the nearest row, a tie going to the later one: scroll 89 gives row 2,
// scroll 90 gives row 3. The bounds are checked before the cast to an integer.
int32_t CPickerControl::rowAtScroll(double scroll) const {
    const int32_t n = rowCount();
    if (n <= 0) return -1;
    const double r = std::floor(scroll / ROW_HEIGHT + 0.5);
    return r < 0 ? 0 : r >= n ? n - 1 : static_cast<int32_t>(r);
}

void CPickerControl::pick(int32_t row, bool tell) {
    const int32_t n = rowCount();
    if (n <= 0) return;
    selected_ = std::clamp(row, 0, n - 1);
    dirty_ = true;
    // The source may remove the picker as it is told: nothing of it is used after.
    if (tell && source_ != nullptr) source_->pickerPicked(selected_);
}

void CPickerControl::drawControl(CRenderer& renderer) {
    const int32_t x = nativecontrol::toPixel(frame[0]), y = nativecontrol::toPixel(frame[1]);
    // The whole frame, however wide: its rows are drawn over as many surfaces as it takes, those
    // the window shows.
    if (surface_.cover(nativecontrol::toPixel(frame[2]), nativecontrol::toPixel(frame[3]))) dirty_ = true;
    surface_.showIn(renderer, x, y);
    const int32_t w = surface_.width(), h = surface_.height();
    // Drawn straight to the renderer under the row text, so a new background colour needs no
    // repaint of the surface.
    renderer.renderSolidColor(nativecontrol::solidWord(static_cast<uint32_t>(background_)), x, y, w, h, 0, 0);
    // Without a drag the selected row sits exactly in the band: row 3 gives scroll 108. With no
    // rows, rowInBand's -1 is raised to 0.
    const double scroll = dragTouch_ >= 0 ? scroll_ : static_cast<double>(std::max(rowInBand(), 0)) * ROW_HEIGHT;
    scroll_ = scroll;
    if (dirty_ || scroll != drawnScroll_) {
        surface_.repaint();
        drawnScroll_ = scroll;
        dirty_ = false;
    }
    if (surface_.waiting()) {
        surface_.clear(0);
        const int32_t n = rowCount();
        const double top = bandTop();
        // Only the rows that reach into the picker are drawn.
        const int32_t first = std::max(0, static_cast<int32_t>(std::floor((scroll - top) / ROW_HEIGHT)));
        // At height 216 the band starts at 90. With scroll 108, row 0 starts at -18 and is partly
        // seen, row 3 lies in the band, and row 7 would start at 234, so the loop stops there.
        for (int32_t r = first; r < n; r++) {
            const int32_t rowTop = static_cast<int32_t>(std::lround(top + r * static_cast<double>(ROW_HEIGHT) - scroll));
            if (rowTop >= h) break;
            surface_.drawText(source_->pickerRowTitle(r), CServices::DT_CENTER | CServices::DT_VCENTER,
                              CRect{4, rowTop, w - 4, rowTop + ROW_HEIGHT}, 0x000000, font_.get());
        }
        surface_.upload();
    }
    surface_.draw(renderer, x, y, 0, 0);
    // The band's edges.
    const int32_t band = y + static_cast<int32_t>(bandTop());
    renderer.renderSolidColor(nativecontrol::solidWord(0x808080), x, band, w, 1, 0, 0);
    renderer.renderSolidColor(nativecontrol::solidWord(0x808080), x, band + ROW_HEIGHT, w, 1, 0, 0);
}

// The focus is taken before the rows are counted, so that an empty picker can still receive
// Escape.
void CPickerControl::controlTouchBegan(const CTouch& touch) {
    focus_.take();
    if (rowCount() <= 0) return;
    dragTouch_ = touch.identifier;
    dragStartY_ = dragLastY_ = touch.y;
    dragStartScroll_ = scroll_ = static_cast<double>(rowInBand()) * ROW_HEIGHT;
    dragTravel_ = 0;
}

void CPickerControl::controlTouchMoved(const CTouch& touch) {
    if (touch.identifier != dragTouch_) return;
    // Sums the whole path, so a finger that wanders and returns to its start still counts as a
    // drag.
    dragTravel_ += std::fabs(touch.y - dragLastY_);
    dragLastY_ = touch.y;
    const double last = std::max(0, rowCount() - 1) * static_cast<double>(ROW_HEIGHT);
    // Moving up raises the scroll, within the first and last rows: from 72, a move from y 100 to
    // 60 gives 112, cut to 108 with four rows.
    scroll_ = std::clamp(dragStartScroll_ - (touch.y - dragStartY_), 0.0, last);
}

void CPickerControl::controlTouchEnded(const CTouch& touch) {
    if (touch.identifier != dragTouch_) return;
    // Counts the final position in the travel and scroll before tap or drag is decided.
    controlTouchMoved(touch);
    // Cleared before picking, because the source may remove the picker when told.
    dragTouch_ = -1;
    if (dragTravel_ <= TAP_SLOP) {
        // A tap: the row under the touch, when there is one.
        const double offset = touch.y - frame[1] - bandTop() + dragStartScroll_;
        if (offset < 0) return;
        // With the frame at 0, the band at 90 and a starting scroll of 72, a touch at 130 gives
        // 112 / 36, row 3. The cap keeps the cast within int32_t. The pick below tells the source
        // even when moves do not.
        const int32_t row = static_cast<int32_t>(std::min(offset / ROW_HEIGHT, 1e9));
        if (row < rowCount()) pick(row);
        return;
    }
    move(rowAtScroll(scroll_));
}

// Picks nothing; the next draw goes back to the selected row.
void CPickerControl::controlTouchCancelled(const CTouch& touch) {
    if (touch.identifier != dragTouch_) return;
    dragTouch_ = -1;
    dirty_ = true;
}

void CPickerControl::focusKey(platform::EditKey key, uint32_t) {
    if (!shown_) return;
    if (key == platform::EditKey::Escape) {
        if (source_ != nullptr) source_->pickerCancelled();
        return;
    }
    if (rowCount() <= 0) return;
    // Steps past either end are clamped by pick(), so Up on row 0 picks row 0 again. Enter
    // bypasses move() and so tells the source whatever movesPick_ says.
    const int32_t row = rowInBand();
    switch (key) {
        case platform::EditKey::Up: move(row - 1); break;
        case platform::EditKey::Down: move(row + 1); break;
        case platform::EditKey::Home: move(0); break;
        case platform::EditKey::End: move(rowCount() - 1); break;
        case platform::EditKey::Enter: pick(row); break;
        default: break;
    }
}

void CPickerControl::focusWheel(int32_t, int32_t y) {
    if (!shown_ || rowCount() <= 0 || y == 0) return;
    // A wheel turned away from the user moves the rows down, towards the first.
    move(static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(rowInBand()) - y, 0, rowCount() - 1)));
}
