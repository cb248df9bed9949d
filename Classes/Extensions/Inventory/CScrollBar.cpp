/*
 * Turns a list's scroll position into a slider rectangle and draws it, filled, inside a one-pixel
 * frame. Initialise sets the bar's rectangle and orientation, SetPosition derives the slider from
 * them, and DrawBar only reads the result, so a change of position shows at the next draw.
 */
#include "Inventory/CScrollBar.h"

#include <algorithm>
#include <climits>

#include "CRenderer.h"

namespace inventorydraw {

// Empty sizes are skipped here, so callers may pass a slider whose length has rounded down to
// zero: 1 item of 1000 on a 200-pixel bar gives 200 / 1000 = 0.
void fill(CRenderer* renderer, int32_t colour, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (renderer == nullptr || width <= 0 || height <= 0) return;
    // The renderer's solid colours are 0x00BBGGRR.
    renderer->renderSolidColor(static_cast<int32_t>(swapRedBlue(static_cast<uint32_t>(colour))), x, y, width, height, 0, 0);
}

void outline(CRenderer* renderer, int32_t colour, const CRect& r) {
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    fill(renderer, colour, r.left, r.top, w, 1);
    // The right and bottom edges are exclusive, so the last column inside the rectangle is right -
    // 1.
    fill(renderer, colour, r.right - 1, r.top, 1, h);
    fill(renderer, colour, r.left, r.top, 1, h);
    fill(renderer, colour, r.left, r.bottom - 1, w, 1);
}

}  // namespace inventorydraw

void CScrollBar::Initialise(CRun* run, int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour,
                            int32_t highlight) {
    rhPtr = run;
    surface = CRect{x, y, x + width, y + height};
    center = surface;
    // A square bar counts as vertical.
    bHorizontal = height < width;
    color = colour;
    colorHilight = highlight;
    bInitialised = true;
    // Must come last: the slider is computed from center and bHorizontal.
    SetPosition(position, length, total);
}

void CScrollBar::SetPosition(int32_t p, int32_t l, int32_t t) {
    position = p;
    length = l;
    total = t;
    // Avoids dividing by zero; the new values are stored, but the slider keeps its former
    // rectangle.
    if (total <= 0) return;
    // Sides kept within 16 bits so that the products stay inside 64 bits; the slider inside 32.
    const int64_t width = std::clamp<int64_t>(static_cast<int64_t>(center.right) - center.left, 0, 0xFFFF);
    const int64_t height = std::clamp<int64_t>(static_cast<int64_t>(center.bottom) - center.top, 0, 0xFFFF);
    auto narrow = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    if (bHorizontal) {
        const int64_t left = std::min<int64_t>(center.left + width * position / total, center.right);
        // Multiplying before dividing keeps the fraction that integer division would drop. With
        // left edge 100, width 200, position 5, length 4 and total 20, the slider runs from 100 +
        // 1000 / 20 = 150 to 150 + 800 / 20 = 190.
        const int64_t right = std::min<int64_t>(left + static_cast<int64_t>(length) * width / total, center.right);
        slider = CRect{narrow(left), center.top, narrow(right), center.bottom};
    } else {
        const int64_t top = std::min<int64_t>(center.top + height * position / total, center.bottom);
        const int64_t bottom = std::min<int64_t>(top + static_cast<int64_t>(length) * height / total, center.bottom);
        slider = CRect{center.left, narrow(top), center.right, narrow(bottom)};
    }
}

void CScrollBar::DrawBar(CRenderer* renderer) const {
    if (!bInitialised || length >= total) return;
    inventorydraw::outline(renderer, color, center);
    inventorydraw::fill(renderer, color, slider.left, slider.top, slider.right - slider.left, slider.bottom - slider.top);
}
