/*
 * Builds one-bit collision masks from pixels or from another mask, and answers whether set bits
 * meet a second mask, a rectangle or a point. Both builders size and zero the words, set bits,
 * then call measureFull, whose answer lets the mask-against-mask tests skip their walk. Bits past
 * the width in a row's last word stay zero in both builders, and the word-wise walk relies on
 * that. The tests clip to the mask's bounds before they index the words.
 */
#include "CMask.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CImage.h"
#include "Helpers.h"

namespace maskbits {

// Tests up to sixteen pixels at a time; the caller has already clipped the rectangle. For x1 = 3
// and x2 = 20, word 0 is tested with 0x1FFF (pixels 3 to 15) and word 1 with 0xF000 (pixels 16 to
// 19).
bool anyInRect(const uint16_t* words, int lineWidth, int x1, int y1, int x2, int y2) {
    if (x1 >= x2 || y1 >= y2) return false;
    // x2 is exclusive, so the last word comes from x2 - 1: with x2 = 16 the rectangle ends in word
    // 0, and word 1 may already belong to the next row.
    int w1 = x1 >> 4, w2 = (x2 - 1) >> 4;
    uint16_t left = leftEdge(x1 & 15), right = rightEdge(((x2 - 1) & 15) + 1);
    for (int y = y1; y < y2; y++) {
        const uint16_t* row = words + static_cast<size_t>(y) * lineWidth;
        // When both edges fall in one word, their masks must be combined, or pixels beside the
        // rectangle would count.
        if (w1 == w2) {
            if (row[w1] & left & right) return true;
            continue;
        }
        if (row[w1] & left) return true;
        for (int w = w1 + 1; w < w2; w++)
            if (row[w]) return true;
        if (row[w2] & right) return true;
    }
    return false;
}

// Splits the rows as anyInRect does. Edge words are merged, so pixels outside the rectangle keep
// their state; only words wholly inside are overwritten.
void fillRect(uint16_t* words, int lineWidth, int x1, int y1, int x2, int y2, bool set) {
    if (x1 >= x2 || y1 >= y2) return;
    int w1 = x1 >> 4, w2 = (x2 - 1) >> 4;
    uint16_t left = leftEdge(x1 & 15), right = rightEdge(((x2 - 1) & 15) + 1);
    auto apply = [set](uint16_t& word, uint16_t bits) {
        word = set ? static_cast<uint16_t>(word | bits) : static_cast<uint16_t>(word & ~bits);
    };
    for (int y = y1; y < y2; y++) {
        uint16_t* row = words + static_cast<size_t>(y) * lineWidth;
        if (w1 == w2) {
            apply(row[w1], left & right);
            continue;
        }
        apply(row[w1], left);
        for (int w = w1 + 1; w < w2; w++) row[w] = set ? 0xFFFF : 0;
        apply(row[w2], right);
    }
}

}  // namespace maskbits

namespace {

// Any non-zero alpha counts as solid in format 0. Formats 1 and 2 look only at low bits of the
// first byte, and any other format makes every pixel solid.
bool pixelSolid(const uint8_t* p, int format) {
    switch (format) {
        case 0: return p[3] != 0;
        case 1: return (p[0] & 0x0F) != 0;
        case 2: return (p[0] & 0x01) != 0;
        default: return true;
    }
}

// Converting a NaN or an out-of-range double to an integer is undefined in C++, so those cases are
// answered before the cast.
int64_t saturate64(double v) {
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max() / 4;
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min() / 4;
    return static_cast<int64_t>(v);
}

int saturate32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Turned masks larger than this are not made (a hostile scale must not exhaust memory).
constexpr int64_t kMaxMaskSide = 1 << 16;
// The side limit alone would let a 65536 x 65536 mask through, which needs 2^28 words; this caps
// the total at 2^26 words, or 128 MiB.
constexpr int64_t kMaxMaskWords = int64_t(1) << 26;

}  // namespace

void CMask::measureFull() {
    full = false;
    // An empty mask, or one whose words do not cover its stated size, is never full.
    if (width <= 0 || height <= 0 || lineWidth < (width + 15) >> 4 ||
        mask.size() < static_cast<size_t>(height) * static_cast<size_t>(lineWidth))
        return;
    const int whole = width >> 4;
    // For width 20 this is 0xF000, so the twelve unused bits are ignored. For a multiple of 16 it
    // is 0, and no partial word is read.
    const uint16_t rest = maskbits::rightEdge(width & 15);
    for (int y = 0; y < height; y++) {
        const uint16_t* row = mask.data() + static_cast<size_t>(y) * lineWidth;
        for (int w = 0; w < whole; w++)
            if (row[w] != 0xFFFF) return;
        if (rest != 0 && (row[whole] & rest) != rest) return;
    }
    full = true;
}

// Needs the pixels in memory, since they can be freed after upload. The hot spot is not set here.
// On failure the old size and bits remain, but full is already cleared.
bool CMask::createMask(const CImage* image, int flags) {
    full = false;
    if (image == nullptr || !image->hasData) return false;
    width = image->width;
    height = image->height;
    lineWidth = (width + 15) >> 4;
    mask.assign(static_cast<size_t>(height) * lineWidth + 1, 0);
    const uint8_t* data = image->data.data();
    int bpp = image->bytesPrPixel, stride = image->bLineWidth, format = image->format;
    auto solid = [&](int x, int y) { return pixelSolid(data + static_cast<size_t>(y) * stride + x * bpp, format); };
    auto setBit = [&](int x, int y) {
        mask[static_cast<size_t>(y) * lineWidth + (x >> 4)] |= static_cast<uint16_t>(0x8000u >> (x & 15));
    };
    if ((flags & 1) == 0) {
        for (int y = 0; y < height; y++) {
            uint16_t* row = mask.data() + static_cast<size_t>(y) * lineWidth;
            for (int x = 0; x < width; x++)
                if (solid(x, y)) row[x >> 4] |= static_cast<uint16_t>(0x8000u >> (x & 15));
        }
        measureFull();
        return true;
    }
    // Each column keeps the solid pixels among six rows starting at its topmost solid one. With
    // height 12 and the first solid pixel at row 10, only rows 10 and 11 are examined; an empty
    // column leaves y at height and sets nothing.
    for (int x = 0; x < width; x++) {
        int y = 0;
        while (y < height && !solid(x, y)) y++;
        for (int end = std::min(height, y + 6); y < end; y++)
            if (solid(x, y)) setBit(x, y);
    }
    measureFull();
    return true;
}

void CMask::rotateRect(int* pWidth, int* pHeight, int* pxSpot, int* pySpot, double angle) {
    double c, s;
    // Right angles use exact values, because the rounded cosine would leave tiny fractions that
    // truncation could turn into a lost pixel.
    if (angle == 90) {
        c = 0, s = 1;
    } else if (angle == 180) {
        c = -1, s = 0;
    } else if (angle == 270) {
        c = 0, s = -1;
    } else {
        c = std::cos(angle * 0.017453292);
        s = std::sin(angle * 0.017453292);
    }
    double hx = pxSpot ? *pxSpot : 0, hy = pySpot ? *pySpot : 0;
    double w = *pWidth, h = *pHeight;
    auto turn = [&](double x, double y, int64_t& ox, int64_t& oy) {
        ox = saturate32(x * c + y * s);
        oy = saturate32(y * c - x * s);
    };
    // Corners are taken relative to the hot spot, so the turned hot spot lies at minus the
    // smallest x and y. A 100 x 50 rectangle with its spot at (0, 0), turned by 90, becomes 50 x
    // 100 with the spot at (0, 100).
    int64_t x1, y1, x2, y2, x3, y3;
    turn(-hx, -hy, x1, y1);
    turn(w - hx, -hy, x2, y2);
    turn(w - hx, h - hy, x3, y3);
    int64_t x4 = x1 + x3 - x2, y4 = y1 + y3 - y2;
    int64_t minX = std::min({x1, x2, x3, x4}), maxX = std::max({x1, x2, x3, x4});
    int64_t minY = std::min({y1, y2, y3, y4}), maxY = std::max({y1, y2, y3, y4});
    *pWidth = saturate32(maxX - minX);
    *pHeight = saturate32(maxY - minY);
    if (pxSpot) *pxSpot = saturate32(-minX);
    if (pySpot) *pySpot = saturate32(-minY);
}

// The source must be a different mask, because this one's size and words are overwritten before
// the source is sampled.
bool CMask::createRotatedMask(const CMask* source, double angle, double scaleX, double scaleY) {
    full = false;
    if (source == nullptr || !std::isfinite(scaleX) || !std::isfinite(scaleY) || !std::isfinite(angle)) return false;
    if (scaleX == 0 || scaleY == 0) return false;
    int w = saturate32(source->width * scaleX), h = saturate32(source->height * scaleY);
    int hx = saturate32(source->xSpot * scaleX), hy = saturate32(source->ySpot * scaleY);
    rotateRect(&w, &h, &hx, &hy, angle);
    // A small scale can truncate a side to zero: width 5 at scale 0.1 gives 0.
    if (w <= 0 || h <= 0) return false;
    int64_t lw = (static_cast<int64_t>(w) + 15) >> 4;
    if (w > kMaxMaskSide || h > kMaxMaskSide || lw * h > kMaxMaskWords) return false;
    width = w;
    height = h;
    lineWidth = static_cast<int32_t>(lw);
    xSpot = hx;
    ySpot = hy;
    mask.assign(static_cast<size_t>(lw * h + 1), 0);

    double c = std::cos(angle * 0.017453292), s = std::sin(angle * 0.017453292);
    // Works backwards from each destination pixel to a source pixel in 16.16 fixed point, so
    // enlarging leaves no holes. At angle 0 and scale 2, dxx is 32768, half a source pixel per
    // step. The start values make the two centres coincide.
    int64_t dxx = saturate64(c * 65536 / scaleX), dxy = saturate64(s * 65536 / scaleY);
    int64_t dyx = saturate64(s * 65536 / scaleX), dyy = saturate64(c * 65536 / scaleY);
    int64_t x0 = saturate64((source->width * 0.5 - (w * 0.5 * c - h * 0.5 * s) / scaleX) * 65536);
    int64_t y0 = saturate64((source->height * 0.5 - (w * 0.5 * s + h * 0.5 * c) / scaleY) * 65536);
    int64_t limitX = static_cast<int64_t>(source->width) << 16, limitY = static_cast<int64_t>(source->height) << 16;
    const uint16_t* src = source->mask.data();
    int srcLw = source->lineWidth;
    auto sample = [&](int64_t sx, int64_t sy) -> bool {
        if (sx < 0 || sy < 0 || sx >= limitX || sy >= limitY) return false;
        int px = static_cast<int>(sx >> 16), py = static_cast<int>(sy >> 16);
        return (src[static_cast<size_t>(py) * srcLw + (px >> 4)] & (0x8000u >> (px & 15))) != 0;
    };
    for (int Y = 0; Y < h; Y++) {
        int64_t sx = x0 - Y * dyx, sy = y0 + Y * dyy;
        uint16_t* row = mask.data() + static_cast<size_t>(Y) * lineWidth;
        int X = 0;
        for (int word = 0; X + 16 <= w; word++) {
            uint32_t bits = 0;
            // The first of the sixteen samples is shifted up to the highest bit, the leftmost
            // pixel.
            for (int b = 0; b < 16; b++, X++, sx += dxx, sy += dxy) bits = (bits << 1) | (sample(sx, sy) ? 1u : 0u);
            row[word] = static_cast<uint16_t>(bits);
        }
        // X, sx and sy carry on from the full words to finish the last width % 16 pixels.
        for (; X < w; X++, sx += dxx, sy += dxy)
            if (sample(sx, sy)) row[X >> 4] |= static_cast<uint16_t>(0x8000u >> (X & 15));
    }
    measureFull();
    return true;
}

bool CMask::testMaskWalk(int yBase1, int x1, int y1, const CMask* other, int yBase2, int x2, int y2) const {
    if (other == nullptr) return false;
    struct Placed {
        const CMask* m;
        int64_t x, y, base;
    };
    // Row yBase of a mask sits at its y position, and the rows above it are left out: height 32
    // with base 24 at y 100 covers rows 100 to 107.
    Placed a{this, x1, y1, std::clamp(yBase1, 0, height)};
    Placed b{other, x2, y2, std::clamp(yBase2, 0, other->height)};
    const Placed& L = a.x <= b.x ? a : b;
    const Placed& R = a.x <= b.x ? b : a;
    if (R.x >= L.x + L.m->width) return false;
    int64_t top = std::max(a.y, b.y);
    int64_t bottom = std::min(a.y + a.m->height - a.base, b.y + b.m->height - b.base);
    if (top >= bottom) return false;
    int64_t overlap = std::min(L.x + L.m->width - R.x, static_cast<int64_t>(R.m->width));
    if (overlap <= 0) return false;
    // The rows and columns meet: the first word of the walk below holds a pixel of both.
    if (full && other->full) return true;
    // The left mask's words are shifted to line up with the right one's. At distance 20, k is 1
    // and s is 4, so the right mask's word 0 meets rowL[1] << 4 joined with rowL[2] >> 12.
    int64_t distance = R.x - L.x;
    int k = static_cast<int>(distance >> 4), s = static_cast<int>(distance & 15);
    // Rounded up, and the last word is not trimmed to the overlap: stray bits beyond either width
    // would give false hits.
    int words = static_cast<int>((overlap + 15) >> 4);
    int lwL = L.m->lineWidth, lwR = R.m->lineWidth;
    for (int64_t y = top; y < bottom; y++) {
        const uint16_t* rowL = L.m->mask.data() + static_cast<size_t>(y - L.y + L.base) * lwL;
        const uint16_t* rowR = R.m->mask.data() + static_cast<size_t>(y - R.y + R.base) * lwR;
        for (int j = 0; j < words && k + j < lwL; j++) {
            uint32_t l = (static_cast<uint32_t>(rowL[k + j]) << s) & 0xFFFF;
            if (s != 0 && k + j + 1 < lwL) l |= static_cast<uint32_t>(rowL[k + j + 1]) >> (16 - s);
            if (rowR[j] & l) return true;
        }
    }
    return false;
}

bool CMask::testRect(int yBase, int x, int y, int w, int h) const {
    int64_t ry = y, rh = h;
    // With a base and a non-negative y, h is ignored and the strip runs to the mask's bottom:
    // height 32, base 24 and y 2 test rows 26 to 31.
    if (yBase != 0 && y >= 0) {
        ry = static_cast<int64_t>(y) + yBase;
        rh = static_cast<int64_t>(height) - y - yBase;
    }
    // Sums are made in 64 bits so that a large position plus size cannot overflow before clipping.
    int64_t cx1 = std::max<int64_t>(x, 0), cx2 = std::min<int64_t>(static_cast<int64_t>(x) + w, width);
    int64_t cy1 = std::max<int64_t>(ry, 0), cy2 = std::min<int64_t>(ry + rh, height);
    if (cx1 >= cx2 || cy1 >= cy2) return false;
    return maskbits::anyInRect(mask.data(), lineWidth, static_cast<int>(cx1), static_cast<int>(cy1),
                               static_cast<int>(cx2), static_cast<int>(cy2));
}

// Points outside the mask miss. Pixel x = 18 is bit 0x2000 of the row's word 1.
bool CMask::testPoint(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return (mask[static_cast<size_t>(y) * lineWidth + (x >> 4)] & (0x8000u >> (x & 15))) != 0;
}
