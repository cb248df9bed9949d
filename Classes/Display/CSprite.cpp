/*
 * Draws a bank image for a display-list entry and computes the box it covers. Position, image and
 * box exist twice: updateBoundingBox reads the pending position and image and writes the pending
 * box, while draw reads the current position and image. Flags, scales and angle exist once, so a
 * change to them shows in both at once. The box must be recomputed after a change to any of its
 * inputs, as nothing here does so by itself.
 */
#include "CSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CImageBank.h"
#include "CRenderer.h"
#include "CValue.h"

std::unique_ptr<CSprite> CSprite::initWithBank(CImageBank* imageBank) { return std::make_unique<CSprite>(imageBank); }

int32_t CSprite::setSpriteFlags(int32_t flags) {
    int32_t old = sprFlags;
    sprFlags = flags;
    return old;
}

// Only the SF_COLLIDES bit of the argument counts; the other flags stay as they are. The result is
// the old bit, either 0 or SF_COLLIDES.
int32_t CSprite::setSpriteColFlag(int32_t colFlag) {
    int32_t old = sprFlags & SF_COLLIDES;
    sprFlags = (sprFlags & ~SF_COLLIDES) | (colFlag & SF_COLLIDES);
    return old;
}

// Answers the pending box, not the current one, and leaves a copy in rect.
CRect CSprite::getSpriteRect() {
    rect = CRect{sprX1new, sprY1new, sprX2new, sprY2new};
    return rect;
}

void CSprite::draw(CRenderer* renderer) {
    if (renderer == nullptr || bank == nullptr) return;
    CImage* image = bank->getImageFromHandle(sprImg);
    if (image == nullptr) return;
    bool noSpot = (sprFlags & SF_NOHOTSPOT) != 0;
    int32_t hx = noSpot ? 0 : image->xSpot, hy = noSpot ? 0 : image->ySpot;
    // Resampling is set on the image, not on the sprite, so it is set again before each draw
    // according to this sprite's flags.
    image->setResampling((sprFlags & (SF_SMOOTHSCALE | SF_SMOOTHROTATE)) != 0);
    renderer->renderScaledRotatedImage(image, sprAngle, sprScaleX, sprScaleY, hx, hy, sprX, sprY, image->width,
                                       image->height, sprEffect, sprEffectParam);
}

namespace {
int32_t trunc32(double v) { return doubleToIntSaturated(v); }
// Sums in 64 bits and clamps, so a box at the edge of the int32_t range sticks there instead of
// wrapping round.
int32_t add32(int64_t a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }
}  // namespace

void CSprite::updateBoundingBox() {
    int64_t x = sprXnew, y = sprYnew;
    CImage* image = bank != nullptr ? bank->getImageFromHandle(sprImgNew) : nullptr;
    // Without an image the box is a single pixel at the position. Right and bottom edges are
    // exclusive throughout.
    if (image == nullptr) {
        sprX1new = sprXnew, sprY1new = sprYnew;
        sprX2new = add32(x, 1), sprY2new = add32(y, 1);
        return;
    }
    bool noSpot = (sprFlags & SF_NOHOTSPOT) != 0;
    int32_t w = image->width, h = image->height;
    int32_t hx = noSpot ? 0 : image->xSpot, hy = noSpot ? 0 : image->ySpot;
    float sx = sprScaleX, sy = sprScaleY;
    if (sprAngle == 0) {
        int32_t x1, y1, x2, y2;
        if (sx == 1.0f) {
            x1 = add32(x, -int64_t{hx}), x2 = add32(x1, w);
        } else {
            // Adding 0.5 before truncating rounds to nearest. With x 100, hot spot 10, width 33
            // and scale 1.5, the left edge is 100 - 15 = 85 and the right edge 85 + 50 = 135.
            x1 = add32(x, -int64_t{trunc32(hx * sx + 0.5f)});
            x2 = add32(x1, trunc32(w * sx + 0.5f));
        }
        if (sy == 1.0f) {
            y1 = add32(y, -int64_t{hy}), y2 = add32(y1, h);
        } else {
            y1 = add32(y, -int64_t{trunc32(hy * sy + 0.5f)});
            y2 = add32(y1, trunc32(h * sy + 0.5f));
        }
        sprX1new = x1, sprY1new = y1, sprX2new = x2, sprY2new = y2;
        return;
    }
    // Across truncated, down rounded.
    if (sx != 1.0f) w = trunc32(w * sx), hx = trunc32(hx * sx);
    if (sy != 1.0f) h = trunc32(h * sy + 0.5f), hy = trunc32(hy * sy + 0.5f);
    // The base is where the image's top-left pixel lands; edge A runs down its height and edge B
    // across its width. Edges span size minus 1, from first pixel to last.
    int64_t bx, by, ax, ay, cx, cy;  // base, edge A, edge B
    // Right angles use whole numbers, free of sine and cosine rounding. At 90 degrees with
    // position (100, 50), hot spot (2, 3) and size 10 by 5, the base is (97, 52), A is (4, 0) and
    // B is (0, -9), which gives the box 97, 43 to 102, 53: 5 wide and 10 high.
    switch (sprAngle) {
        case 90:
            bx = x - hy, by = y + hx, ax = int64_t{h} - 1, ay = 0, cx = 0, cy = 1 - int64_t{w};
            break;
        case 180:
            bx = x + hx, by = y + hy, ax = 0, ay = 1 - int64_t{h}, cx = 1 - int64_t{w}, cy = 0;
            break;
        case 270:
            bx = x + hy, by = y - hx, ax = 1 - int64_t{h}, ay = 0, cx = 0, cy = int64_t{w} - 1;
            break;
        default: {
            double radians = sprAngle * 3.141592653589793 / 180.0;
            float s = static_cast<float>(std::sin(radians)), c = static_cast<float>(std::cos(radians));
            float fw = static_cast<float>(w - 1), fh = static_cast<float>(h - 1);
            // Turns the hot spot's offset counterclockwise on a screen whose y grows downwards,
            // hence the minus sign on the sine in y.
            bx = x - trunc32(hx * c + hy * s);
            by = y - trunc32(hy * c - hx * s);
            ax = trunc32(fh * s + 0.5f), ay = trunc32(fh * c + 0.5f);
            cx = trunc32(fw * c + 0.5f), cy = -int64_t{trunc32(fw * s + 0.5f)};
            break;
        }
    }
    // The four corners in order round the rotated image. Which one is leftmost or topmost depends
    // on the angle, so the extremes are searched for.
    int64_t xs[4] = {bx, bx + ax, bx + ax + cx, bx + cx};
    int64_t ys[4] = {by, by + ay, by + ay + cy, by + cy};
    sprX1new = add32(*std::min_element(xs, xs + 4), 0);
    // The 1 turns the last covered pixel into an exclusive edge.
    sprX2new = add32(*std::max_element(xs, xs + 4), 1);
    sprY1new = add32(*std::min_element(ys, ys + 4), 0);
    sprY2new = add32(*std::max_element(ys, ys + 4), 1);
}

std::string CSprite::description() const {
    char text[160];
    std::snprintf(text, sizeof text, "CSprite: x=%d y=%d object=%p drawable=%p", sprX, sprY,
                  static_cast<const void*>(sprExtraInfo), static_cast<const void*>(sprRout));
    return text;
}
