// What the native controls over the game draw with: solid rectangles and outlines in 0x00RRGGBB
// with an opacity, filled circles, and texts drawn through text surfaces kept one per element of a
// control, made again only when the element's size changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Helpers.h"

class CRenderer;
class CTextSurface;
class IFont;

namespace nativecontrol {

void fill(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t alpha = 255);
void outline(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t thickness = 1);
void disc(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t alpha = 255);
CRect inset(const CRect& r, int32_t dx, int32_t dy);
// The width of the text on one line in the font, in pixels (rounded up).
int32_t textWidth(IFont* font, std::u16string_view text);
// The height of one line of the font.
int32_t lineHeight(IFont* font);

// The texts of one control.
class TextPainter {
public:
    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // The text of element `slot` in the box, aligned by CServices' DT_ flags, at an opacity.
    void draw(CRenderer& r, size_t slot, const CRect& box, std::u16string_view text, int16_t flags, uint32_t rrggbb,
              IFont* font, int32_t alpha = 255);
    // The same, laid out in the rectangle `laid` (relative to the box's top-left, reaching past the
    // box when the text scrolls) and cut to the box.
    void drawIn(CRenderer& r, size_t slot, const CRect& box, const CRect& laid, std::u16string_view text, int16_t flags,
                uint32_t rrggbb, IFont* font, int32_t alpha = 255);

private:
    struct Slot {
        std::unique_ptr<CTextSurface> surface;
        // What the surface shows.
        std::u16string text;
        int16_t flags = 0;
        int32_t colour = 0;
        const IFont* font = nullptr;  // compared by identity
        CRect laid{};
        bool drawn = false;
    };
    std::vector<Slot> slots;
};

}  // namespace nativecontrol
