// Shared arithmetic of the level drawing, the run-time backdrops and the background tests: a layer's
// scroll offset, the wrap copies of a box and the write of an element into the collision mask.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "CColMask.h"
#include "CImageBank.h"
#include "CLayer.h"
#include "CRunFrame.h"

namespace playfield {

constexpr int32_t LAYER_XCOEF = 0x1, LAYER_YCOEF = 0x2, LAYER_NOSAVE = 0x4, LAYER_VISIBLE = 0x10;
constexpr int32_t LAYER_WRAPX = 0x20, LAYER_WRAPY = 0x40;
constexpr int32_t LAYER_REDRAW = 0x10000, LAYER_TOHIDE = 0x20000, LAYER_TOSHOW = 0x40000;
constexpr int16_t OBST_NONE = 0, OBST_OBSTACLE = 1, OBST_PLATFORM = 2, OBST_LADDER = 3, OBST_TRANSPARENT = 4;

inline int32_t saturate(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);  // towards 0
}
inline int32_t add(int64_t a, int64_t b) {
    int64_t r = a + b;
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}
// The last column (or row) of a window of the size, saturated.
inline int32_t lastPixel(int32_t size) { return add(size, -1); }
// Remainder with the sign of the dividend; a zero divisor leaves the value.
inline int32_t mod(int32_t v, int32_t d) {
    return d == 0 ? v : static_cast<int32_t>(static_cast<int64_t>(v) % d);
}

// The layer's offset: the scroll position scaled by the coefficients, plus the layer's position,
// wrapped on its wrapping axes.
inline void layerOffset(const CRunFrame& frame, const CLayer& layer, int32_t& ox, int32_t& oy) {
    ox = (layer.dwOptions & LAYER_XCOEF) ? saturate(frame.leX * layer.xCoef) : frame.leX;
    oy = (layer.dwOptions & LAYER_YCOEF) ? saturate(frame.leY * layer.yCoef) : frame.leY;
    ox = add(ox, layer.x);
    oy = add(oy, layer.y);
    if (layer.dwOptions & LAYER_WRAPX) ox = mod(ox, frame.leWidth);
    if (layer.dwOptions & LAYER_WRAPY) oy = mod(oy, frame.leHeight);
}

struct Copy {
    int k;           // 0 at the place, 1 horizontal, 2 vertical, 3 both
    int32_t dx, dy;  // shift from copy 0
};

// The copies a box at (left, top, right, bottom) needs on the layer, in drawing order 0, 3, 2, 1;
// needed[k] tells which.
inline int wrapCopies(const CRunFrame& frame, const CLayer& layer, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, Copy out[4], bool needed[4]) {
    for (int k = 0; k < 4; k++) needed[k] = false;
    needed[0] = true;
    out[0] = {0, 0, 0};
    int n = 1;
    bool h = (layer.dwOptions & LAYER_WRAPX) && (left < 0 || right > frame.leWidth);
    bool v = (layer.dwOptions & LAYER_WRAPY) && (top < 0 || bottom > frame.leHeight);
    // A frame size of -2^31 has no negation in 32 bits: the shift saturates.
    int32_t dx = left < 0 ? frame.leWidth : add(0, -int64_t(frame.leWidth));
    int32_t dy = top < 0 ? frame.leHeight : add(0, -int64_t(frame.leHeight));
    if (h && v) out[n++] = {3, dx, dy}, needed[3] = true;
    if (v) out[n++] = {2, 0, dy}, needed[2] = true;
    if (h) out[n++] = {1, dx, 0}, needed[1] = true;
    return n;
}

// An image's collision mask (its platform form on request) unturned and unscaled; null when the
// image is not loaded.
inline CMask* imageMask(CImageBank* bank, int16_t image, bool platformForm) {
    CImage* img = bank != nullptr ? bank->getImageFromHandle(image) : nullptr;
    return img != nullptr ? img->getMask(platformForm ? 1 : 0, 0, 1.0, 1.0) : nullptr;
}

// Writes one element of layer 0 into the collision mask, in frame coordinates; keeps the state
// that says whether the mask is still empty since its clear.
inline void writeColMask(CColMask& mask, int16_t obstacle, bool boxCollision, CMask* shape, CMask* platformShape,
                         int32_t left, int32_t top, int32_t right, int32_t bottom, bool& cleared) {
    int value = 0;
    if (obstacle == OBST_OBSTACLE) {
        value = 3;
        cleared = false;
    }
    if (value != 0 || !cleared) {
        if (boxCollision || shape == nullptr)
            mask.fillRectangle(left, top, add(right, -1), add(bottom, -1), value);
        else
            mask.orMask(shape, left, top, 3, value);
    }
    if (obstacle == OBST_PLATFORM) {
        if (boxCollision || platformShape == nullptr)
            mask.fillRectangle(left, top, add(right, -1), add(std::min(add(top, 6), bottom), -1), 2);
        else
            mask.orPlatformMask(platformShape, left, top);
        cleared = false;
    }
}

}  // namespace playfield
