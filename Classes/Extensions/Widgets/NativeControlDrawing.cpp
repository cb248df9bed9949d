/*
 * Draws the parts of on-screen controls through the renderer: boxes, outlines and discs as solid
 * rectangles, texts through cached surfaces. TextPainter keeps a slot per element and compares
 * what it last drew with what is asked for; TextTiles splits the slot's area into tiles. A text
 * goes through fixed steps: cover sets the size, showIn picks the tiles in view, repaint marks
 * them when something changed, clear, drawText and upload fill the waiting ones, and draw puts
 * them on the target. The painted flag of the tiles links these steps.
 */
#include "Widgets/NativeControlDrawing.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "CRenderer.h"
#include "CBitmap.h"
#include "CServices.h"
#include "CTextSurface.h"
#include "IFont.h"
#include "PlatformFont.h"
#include "Widgets/TextEditLayout.h"

namespace nativecontrol {

namespace {

// The opacity goes in the top byte. 128 gives 0x80000000, which reaches the sign bit, so the shift
// is done unsigned.
int32_t alphaParam(int32_t alpha) { return static_cast<int32_t>(static_cast<uint32_t>(clampInt(alpha, 0, 255)) << 24); }

}  // namespace

// Swaps the outer bytes and leaves green in place: 0x112233 becomes 0x332211.
int32_t solidWord(uint32_t rrggbb) {
    return static_cast<int32_t>(((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16));
}

// The floor matters below zero: -0.5 gives -1, where a plain cast would give 0. The clamp keeps
// the cast within int32_t.
int32_t toPixel(double v) { return static_cast<int32_t>(std::clamp(std::floor(v), -1e9, 1e9)); }

void fill(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t alpha) {
    if (box.right <= box.left || box.bottom <= box.top) return;
    r.renderSolidColor(solidWord(rrggbb), box.left, box.top, box.right - box.left, box.bottom - box.top, BOP_EFFECTEX,
                       alphaParam(alpha));
}

void outline(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t t) {
    fill(r, {box.left, box.top, box.right, box.top + t}, rrggbb);
    fill(r, {box.left, box.bottom - t, box.right, box.bottom}, rrggbb);
    // The side bars run between the top and bottom ones, so no corner is filled twice. In a box no
    // higher than 2 * t they have no height left, and fill skips them.
    fill(r, {box.left, box.top + t, box.left + t, box.bottom - t}, rrggbb);
    fill(r, {box.right - t, box.top + t, box.right, box.bottom - t}, rrggbb);
}

void disc(CRenderer& r, const CRect& box, uint32_t rrggbb, int32_t alpha) {
    // Rows of solid spans, which every back end draws alike.
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0) return;
    const double rx = w / 2.0, ry = h / 2.0;
    // Each row is measured at its middle, hence the 0.5. In a 4 by 4 box, row 0 has dy = -0.75 and
    // half = 1.32, so it fills columns 1 and 2; row 1 has half = 1.94 and fills all four.
    for (int32_t row = 0; row < h; row++) {
        const double dy = (row + 0.5 - ry) / ry;
        const double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const int32_t from = static_cast<int32_t>(std::lround(rx - half));
        const int32_t to = static_cast<int32_t>(std::lround(rx + half));
        if (to > from) fill(r, {box.left + from, box.top + row, box.left + to, box.top + row + 1}, rrggbb, alpha);
    }
}

CRect inset(const CRect& r, int32_t dx, int32_t dy) { return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy}; }

int32_t textWidth(IFont* font, std::u16string_view text) {
    platform::Font* f = font != nullptr ? font->createFont() : nullptr;
    return f != nullptr ? static_cast<int32_t>(std::ceil(TextEditLayout::lineWidth(*f, text))) : 0;
}

int32_t lineHeight(IFont* font) {
    platform::Font* f = font != nullptr ? font->createFont() : nullptr;
    return f != nullptr ? static_cast<int32_t>(std::ceil(std::min(static_cast<double>(f->lineHeight()), 1e6))) : 0;
}

int32_t textureSideLimit() {
    if (CRenderer::currentRenderer() == nullptr) return 4096;
    // Starts at 0 so that a query that writes nothing ends in the 4096 below.
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 4096;
}

// Defaulted here because the header only forward-declares CTextSurface, and the unique_ptr in a
// tile needs the complete type to delete it.
TextTiles::TextTiles() = default;
TextTiles::~TextTiles() = default;
TextTiles::TextTiles(TextTiles&&) noexcept = default;
TextTiles& TextTiles::operator=(TextTiles&&) noexcept = default;

CRect shownArea(const CRenderer& r) {
    const int64_t left = static_cast<int64_t>(r.topLeftX) - r.originX, top = static_cast<int64_t>(r.topLeftY) - r.originY;
    const auto clamped = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clamped(left), clamped(top), clamped(left + std::max(r.currentWidth, 0)),
            clamped(top + std::max(r.currentHeight, 0))};
}

bool TextTiles::cover(int32_t width, int32_t height) {
    // Clamped before the comparison, so asking for 9000 twice compares 8192 with 8192 and keeps
    // the tiles the second time.
    width = clampInt(width, 1, MAX_SIDE);
    height = clampInt(height, 1, MAX_SIDE);
    if (width == width_ && height == height_) return false;
    width_ = width;
    height_ = height;
    tiles_.clear();
    return true;
}

void TextTiles::show(const CRect& seen) {
    constexpr int32_t SIDE = CBitmap::MAX_SIZE;
    const int32_t left = std::max(seen.left, 0), top = std::max(seen.top, 0);
    const int32_t right = std::min(seen.right, width_), bottom = std::min(seen.bottom, height_);
    if (right <= left || bottom <= top) {
        tiles_.clear();
        return;
    }
    // The tiles' columns and rows the rectangle reaches, ends included.
    const int32_t firstX = left / SIDE * SIDE, lastX = (right - 1) / SIDE * SIDE;
    // bottom is exclusive. When it falls exactly on a tile boundary, such as 2 * SIDE, the - 1
    // keeps lastY at SIDE instead of adding a row that shows nothing.
    const int32_t firstY = top / SIDE * SIDE, lastY = (bottom - 1) / SIDE * SIDE;
    std::erase_if(tiles_, [&](const Tile& t) { return t.x < firstX || t.x > lastX || t.y < firstY || t.y > lastY; });
    for (int32_t y = firstY; y <= lastY; y += SIDE)
        for (int32_t x = firstX; x <= lastX; x += SIDE) {
            if (std::any_of(tiles_.begin(), tiles_.end(), [&](const Tile& t) { return t.x == x && t.y == y; })) continue;
            // The last column and row are cut to what remains of the covered size. A new tile
            // starts unpainted, so waiting() reports it, while the tiles kept above hold on to
            // their pixels.
            tiles_.push_back(
                {CTextSurface::initWidthWidth(std::min(SIDE, width_ - x), std::min(SIDE, height_ - y)), x, y, false});
        }
}

void TextTiles::showIn(const CRenderer& r, int32_t x, int32_t y) {
    // Moves the shown area into the surface's own coordinates. With the area starting at 0 and the
    // surface at x = 100, left becomes -100, which show cuts to 0.
    const CRect area = shownArea(r);
    const auto less = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} - b, INT32_MIN, INT32_MAX));
    };
    show({less(area.left, x), less(area.top, y), less(area.right, x), less(area.bottom, y)});
}

void TextTiles::repaint() {
    for (Tile& t : tiles_) t.painted = false;
}

bool TextTiles::waiting() const {
    return std::any_of(tiles_.begin(), tiles_.end(), [](const Tile& t) { return !t.painted; });
}

void TextTiles::clear(int32_t colour) {
    for (Tile& t : tiles_)
        if (!t.painted) t.surface->manualClear(colour);
}

// Each waiting tile gets the whole layout rectangle, shifted by the tile's own corner, so the text
// lines up across the seams.
void TextTiles::drawText(std::u16string_view text, int16_t flags, const CRect& rect, int32_t colour, IFont* font) {
    for (Tile& t : tiles_)
        if (!t.painted)
            t.surface->manualDrawText(text, flags, {rect.left - t.x, rect.top - t.y, rect.right - t.x, rect.bottom - t.y},
                                      colour, font);
}

void TextTiles::upload() {
    for (Tile& t : tiles_)
        if (!t.painted) {
            t.surface->manualUploadTexture();
            t.painted = true;
        }
}

void TextTiles::draw(CRenderer& r, int32_t x, int32_t y, int32_t effect, int32_t effectParam) {
    for (Tile& t : tiles_) t.surface->draw(&r, x + t.x, y + t.y, effect, effectParam);
}

TextPainter::TextPainter() = default;
TextPainter::~TextPainter() = default;

void TextPainter::draw(CRenderer& r, size_t slot, const CRect& box, std::u16string_view text, int16_t flags,
                       uint32_t rrggbb, IFont* font, int32_t alpha) {
    drawIn(r, slot, box, {0, 0, box.right - box.left, box.bottom - box.top}, text, flags, rrggbb, font, alpha);
}

void TextPainter::drawIn(CRenderer& r, size_t slot, const CRect& box, const CRect& laid, std::u16string_view text,
                         int16_t flags, uint32_t rrggbb, IFont* font, int32_t alpha, uint64_t textNumber) {
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0 || text.empty()) return;
    // Growing the vector may move the slots, so the reference e is taken only afterwards.
    if (slots.size() <= slot) slots.resize(slot + 1);
    Slot& e = slots[slot];
    TextTiles& s = e.surface;
    const int32_t colour = static_cast<int32_t>(rrggbb & 0xFFFFFF);
    // A new size has dropped the tiles, so the slot must forget what it showed; drawn = false
    // forces the full update below.
    if (s.cover(w, h)) {
        e.text.clear();
        e.drawn = false;
    }
    s.showIn(r, box.left, box.top);
    // Drawn again only when something it shows changed, and then over every tile shown; a tile
    // that came into view is drawn alone.
    const bool sameText = textNumber != 0 ? textNumber == e.number : text == e.text;
    if (!e.drawn || !sameText || flags != e.flags || colour != e.colour || font != e.font || laid.left != e.laid.left ||
        laid.top != e.laid.top || laid.right != e.laid.right || laid.bottom != e.laid.bottom) {
        s.repaint();
        // A numbered text is not kept: its number stands for it.
        if (textNumber != 0)
            e.text.clear();
        else
            e.text.assign(text);
        // An unnumbered text stores 0, which no numbered call matches. The other way round, the
        // cleared e.text matches no unnumbered text, since an empty one has already returned at
        // the top.
        e.number = textNumber;
        e.flags = flags;
        e.colour = colour;
        e.font = font;
        e.laid = laid;
        e.drawn = true;
    }
    if (s.waiting()) {
        s.clear(colour);
        s.drawText(text, flags, laid, colour, font);
        s.upload();
    }
    s.draw(r, box.left, box.top, alpha >= 255 ? 0 : BOP_EFFECTEX, alpha >= 255 ? 0 : alphaParam(alpha));
}

}  // namespace nativecontrol
