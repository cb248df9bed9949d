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

// A colour 0x00RRGGBB as the renderer's solid colour word (red in bits 0-7).
int32_t solidWord(uint32_t rrggbb);
// A run-view point as a pixel (rounded down, kept within +-1e9).
int32_t toPixel(double v);
// A position given in the frame as one of the object (value - window's position), wrapped to 32
// bits as the run's positions are.
inline int32_t lessWindow(int32_t value, int32_t window) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(window));
}
void fill(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t alpha = 255);
void outline(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t thickness = 1);
void disc(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t alpha = 255);
CRect inset(const CRect& r, int32_t dx, int32_t dy);
// The width of the text on one line in the font, in pixels (rounded up).
int32_t textWidth(IFont* font, std::u16string_view text);
// The height of one line of the font.
int32_t lineHeight(IFont* font);
// The largest texture side of the current renderer (4096 without one).
int32_t textureSideLimit();

// The part of the current drawing target the renderer shows, in the coordinates drawn in (before
// its origin is added).
CRect shownArea(const CRenderer& r);

// A text surface over a rectangle of any size, up to MAX_SIDE on each side (past any screen):
// surfaces of at most CBitmap::MAX_SIZE side by side, drawn into and shown as one. Only those the
// caller says are seen are made, as they come into view, and those that leave it are freed, so
// what it holds follows the window and not the rectangle. A tile made is blank until painted: the
// caller paints (clear, drawText, upload) the tiles waiting for it, all of them again after
// repaint().
class TextTiles {
public:
    static constexpr int32_t MAX_SIDE = 8192;
    TextTiles();
    ~TextTiles();
    TextTiles(TextTiles&&) noexcept;
    TextTiles& operator=(TextTiles&&) noexcept;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Covers the size (each side at least 1, at most MAX_SIDE), its tiles dropped; false when it
    // already did, the tiles then kept.
    bool cover(int32_t width, int32_t height);
    // Keeps the tiles the rectangle (from the whole surface's top-left) reaches, making those
    // missing, and frees the others.
    void show(const CRect& seen);
    // The tiles shown here at (x, y) through the renderer: those within its shown area.
    void showIn(const CRenderer& r, int32_t x, int32_t y);
    // Every tile waits to be painted again.
    void repaint();
    // Whether a tile waits to be painted.
    bool waiting() const;
    size_t tileCount() const { return tiles_.size(); }
    // These paint the waiting tiles; upload() ends their painting.
    void clear(int32_t colour);
    // The text laid out in the rectangle, from the whole surface's top-left.
    void drawText(std::u16string_view text, int16_t flags, const CRect& rect, int32_t colour, IFont* font);
    void upload();
    void draw(CRenderer& r, int32_t x, int32_t y, int32_t effect, int32_t effectParam);

private:
    struct Tile {
        std::unique_ptr<CTextSurface> surface;
        int32_t x = 0, y = 0;
        bool painted = false;
    };
    std::vector<Tile> tiles_;
    int32_t width_ = 0, height_ = 0;
};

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
    // box when the text scrolls) and cut to the box. A caller that numbers its texts gives the
    // number (not 0): the same number is the same text, which is then not compared again.
    void drawIn(CRenderer& r, size_t slot, const CRect& box, const CRect& laid, std::u16string_view text, int16_t flags,
                uint32_t rrggbb, IFont* font, int32_t alpha = 255, uint64_t textNumber = 0);

private:
    struct Slot {
        TextTiles surface;
        // What the surface shows.
        std::u16string text;
        int16_t flags = 0;
        int32_t colour = 0;
        const IFont* font = nullptr;  // compared by identity
        CRect laid{};
        uint64_t number = 0;  // the caller's number of the text, 0 for none
        bool drawn = false;
    };
    std::vector<Slot> slots;
};

}  // namespace nativecontrol
