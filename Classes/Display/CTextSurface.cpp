/*
 * Text is drawn into textBitmap on the CPU, marked by pendingUpload_, and copied into textTexture
 * by the next draw that has a renderer. setText keeps both the mark and the remembered values up
 * to date. The manual calls leave the remembered values alone and need manualUploadTexture after
 * them to set the mark.
 */
#include "CTextSurface.h"

#include "CRenderer.h"
#include "CServices.h"

std::unique_ptr<CTextSurface> CTextSurface::initWidthWidth(int32_t w, int32_t h) {
    auto s = std::make_unique<CTextSurface>();
    // A zero or negative request still gives a real bitmap and texture: (0, -5) becomes 1 by 1.
    s->width = clampInt(w, 1, CBitmap::MAX_SIZE);
    s->height = clampInt(h, 1, CBitmap::MAX_SIZE);
    s->textBitmap = CBitmap::initWithWidth(s->width, s->height);
    s->textTexture = CImage::initWithWidth(s->width, s->height);
    s->rect = CRect{0, 0, s->width, s->height};
    return s;
}

CTextSurface::~CTextSurface() = default;

bool CTextSurface::setSizeWithWidth(int32_t w, int32_t h) {
    if (w == width && h == height) return false;
    width = clampInt(w, 1, CBitmap::MAX_SIZE);
    height = clampInt(h, 1, CBitmap::MAX_SIZE);
    textBitmap = CBitmap::initWithWidth(width, height);
    return true;
}

void CTextSurface::setText(std::u16string_view text, int16_t flags, int32_t color, IFont* font) {
    if (text == prevText && color == prevColor && flags == prevFlags && font == prevFont) return;
    // The fill covers the whole bitmap, so a short string leaves no pixels of a longer one before
    // it.
    textBitmap->fillRect(0, 0, textBitmap->width, textBitmap->height, color);
    prevText.assign(text);
    prevColor = color;
    prevFont = font;
    prevFlags = flags;
    CServices::drawText(textBitmap.get(), text, flags, rect, color, font, 0, 0);
    pendingUpload_ = true;
}

void CTextSurface::manualClear(int32_t color) { textBitmap->fillRect(0, 0, textBitmap->width, textBitmap->height, color); }

void CTextSurface::manualDrawText(std::u16string_view text, int16_t flags, const CRect& r, int32_t color, IFont* font) {
    CServices::drawText(textBitmap.get(), text, flags, r, color, font, 0, 0);
}

void CTextSurface::manualUploadTexture() { pendingUpload_ = true; }

void CTextSurface::draw(CRenderer* renderer, int32_t x, int32_t y, int32_t effect, int32_t effectParam) {
    // Without a renderer the mark stays set, and the upload waits for a later draw.
    if (renderer == nullptr) return;
    if (pendingUpload_) {
        // The renderer's gathered draws go first; sending the pixels binds the texture behind the
        // renderer's back, so it forgets which texture it had bound.
        renderer->flushDraws();
        textTexture->loadBitmap(textBitmap->width, textBitmap->height, textBitmap->data.data());
        renderer->currentTextureID = -1;
        pendingUpload_ = false;
        uploads++;
    }
    renderer->renderImage(textTexture.get(), x, y, width, height, effect, effectParam);
}
