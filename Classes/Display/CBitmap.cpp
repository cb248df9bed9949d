/*
 * Paints solid rectangles and 8-bit coverage into a buffer of 32-bit pixels. Both drawing calls
 * cut their area to the clip rectangle, turn the 0x00RRGGBB colour into the buffer's byte order
 * once, then walk the rows through line(), which does the bottom-up flip. A fill leaves the fourth
 * byte 0, so coverage drawn later finds an empty pixel and takes the text colour unmixed.
 */
#include "CBitmap.h"

#include <algorithm>

#include "Helpers.h"

std::unique_ptr<CBitmap> CBitmap::initWithWidth(int32_t w, int32_t h) {
    auto b = std::make_unique<CBitmap>();
    b->width = clampInt(w, 1, MAX_SIZE);
    b->height = clampInt(h, 1, MAX_SIZE);
    b->clipX2 = b->width;
    b->clipY2 = b->height;
    b->data.resize(static_cast<size_t>(b->width) * static_cast<size_t>(b->height));
    b->context = true;
    // The size, the clip and the buffer must be set by now: fillRect cuts to the clip and writes
    // through line().
    b->fillRect(0, 0, b->width, b->height, 0);
    return b;
}

void CBitmap::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t color) {
    // The sums are made in 64 bits so that x + w cannot overflow. With x = -5, w = 10 and a clip
    // from 0, columns 0 to 4 remain.
    int64_t x1 = std::max<int64_t>(x, clipX1), x2 = std::min<int64_t>(clipX2, int64_t{x} + w);
    if (x2 - x1 < 1) return;
    int64_t y1 = std::max<int64_t>(y, clipY1), y2 = std::min<int64_t>(clipY2, int64_t{y} + h);
    if (y2 - y1 <= 0) return;
    uint32_t word = swapRedBlue(static_cast<uint32_t>(color) & 0xFFFFFFu);
    for (int64_t row = y1; row < y2; row++) {
        uint32_t* p = line(static_cast<int32_t>(row));
        std::fill(p + x1, p + x2, word);
    }
}

void CBitmap::drawCoverage(int32_t x, int32_t y, const uint8_t* coverage, int32_t w, int32_t rows, int32_t stride,
                           int32_t color) {
    if (coverage == nullptr || w <= 0 || rows <= 0) return;
    int64_t x1 = std::max<int64_t>(x, clipX1), x2 = std::min<int64_t>(clipX2, int64_t{x} + w);
    int64_t y1 = std::max<int64_t>(y, clipY1), y2 = std::min<int64_t>(clipY2, int64_t{y} + rows);
    if (x2 <= x1 || y2 <= y1) return;
    const uint32_t rgb = swapRedBlue(static_cast<uint32_t>(color) & 0xFFFFFFu);
    for (int64_t py = y1; py < y2; py++) {
        const uint8_t* src = coverage + (py - y) * stride;
        uint32_t* dst = line(static_cast<int32_t>(py));
        for (int64_t px = x1; px < x2; px++) {
            uint32_t c = src[px - x];
            if (c == 0) continue;
            uint32_t old = dst[px];
            uint32_t a = old >> 24;
            // Coverage over what the pixel held: alpha = c + a (1 - c).
            uint32_t outA = c + (a * (255 - c) + 127) / 255;
            // On an empty pixel or one of the same colour only the alpha grows, so the shade stays
            // exact. With a = 128 and c = 128, outA is 128 + 64 = 192.
            if ((old & 0xFFFFFFu) == rgb || a == 0) {
                dst[px] = rgb | (outA << 24);
                continue;
            }
            // Another colour under it (text composed of several colours): blended by coverage.
            uint32_t keep = a * (255 - c) / 255;
            uint32_t out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t s = (rgb >> shift) & 0xFF, d = (old >> shift) & 0xFF;
                // Adding outA / 2 rounds to the nearest value. The division is defined because c
                // is at least 1 here, and so is outA.
                out |= std::min<uint32_t>(255, (s * c + d * keep + outA / 2) / outA) << shift;
            }
            dst[px] = out | (outA << 24);
        }
    }
}
