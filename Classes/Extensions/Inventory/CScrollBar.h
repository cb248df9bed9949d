// The scroll bar of a list inventory: a frame along one edge of the object and a slider inside it
// whose place and length stand for the visible part of the list.
#pragma once

#include <cstdint>

#include "Helpers.h"

class CRenderer;
class CRun;

class CScrollBar {
public:
    // Places the bar in the rectangle (screen coordinates), horizontal when it is wider than high,
    // and applies the stored position, length and total again.
    void Initialise(CRun* run, int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour,
                    int32_t highlight);
    void SetPosition(int32_t position, int32_t length, int32_t total);
    // Nothing until initialised, or while the length covers the total.
    void DrawBar(CRenderer* renderer) const;

    int32_t position = 0, length = 0, total = 0;
    int32_t color = 0, colorHilight = 0;  // 0x00RRGGBB
    CRun* rhPtr = nullptr;
    CRect slider{}, center{}, surface{};
    bool bInitialised = false;
    bool bHorizontal = false;
};

// Filled rectangles and 1-pixel outlines in a colour 0x00RRGGBB, in screen coordinates.
namespace inventorydraw {
void fill(CRenderer* renderer, int32_t colour, int32_t x, int32_t y, int32_t width, int32_t height);
void outline(CRenderer* renderer, int32_t colour, const CRect& r);
}  // namespace inventorydraw
