// A string rendered into a software bitmap and kept as an image texture: redrawn only when the
// string, its alignment flags, its colour or its font change, and otherwise drawn as one image.
// The text, counter, score and lives objects own one each.
//
// A redrawn bitmap is sent to the texture when the surface is next drawn, through the renderer
// that draws it, so that the renderer's pending draws and its texture binding stay its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CBitmap.h"
#include "CImage.h"
#include "Helpers.h"

class CRenderer;
class IFont;

class CTextSurface {
public:
    std::u16string prevText;
    int16_t prevFlags = 0;
    int32_t prevColor = 0;
    const IFont* prevFont = nullptr;  // compared by identity, never used
    std::unique_ptr<CImage> textTexture;
    CRect rect{};
    int32_t width = 0, height = 0;
    std::unique_ptr<CBitmap> textBitmap;
    // Bitmaps sent to the texture so far.
    int32_t uploads = 0;

    // Both sides clamped to 1..1024.
    static std::unique_ptr<CTextSurface> initWidthWidth(int32_t width, int32_t height);
    ~CTextSurface();

    // False when both equal the current size; otherwise a new bitmap of the new size (clamped).
    // The rectangle, the texture and the cached values are kept.
    bool setSizeWithWidth(int32_t width, int32_t height);
    // Draws the text again unless text, flags, colour and font are those of the last draw.
    void setText(std::u16string_view text, int16_t flags, int32_t color, IFont* font);
    void manualClear(int32_t color);
    void manualDrawText(std::u16string_view text, int16_t flags, const CRect& rect, int32_t color, IFont* font);
    void manualUploadTexture();
    // The texture at (x, y) with the surface's size.
    void draw(CRenderer* renderer, int32_t x, int32_t y, int32_t effect, int32_t effectParam);
    // Whether the bitmap changed since it was last sent to the texture.
    bool uploadPending() const { return pendingUpload_; }

private:
    bool pendingUpload_ = false;
};
