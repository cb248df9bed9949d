// The frame's background collision tests: layer 0 on the collision mask, the other layers (and a
// wrapping layer 0) element by element over their backdrops, background objects and run-time
// backdrops.
#include <algorithm>

#include "CBkd2.h"
#include "CColMask.h"
#include "CImageBank.h"
#include "CMask.h"
#include "COCBackground.h"
#include "COIList.h"
#include "CObjectCommon.h"
#include "CPlayfieldObjects.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "PlayfieldGeometry.h"

using namespace playfield;

namespace {

// Bit of ocOEFlags; objects without it take no part in background collisions.
constexpr uint32_t OEFLAG_BACKGROUND = 0x2;
constexpr uint16_t FLAG2_BOXCOLLISION = 0x4;

// The obstacle type sits in bits 4 and 5 of ocFlags2: 0x0020 gives 2.
int16_t objectObstacle(const CObjectCommon& oc) { return static_cast<int16_t>((oc.ocFlags2 >> 4) & 3); }

// What is tested: a box in window coordinates, or a mask placed with its top-left at (x, y) of which
// the rows from yBase down take part (the box is then the rows that take part).
struct Probe {
    // Right and bottom edges are exclusive, so boxes that only touch do not collide.
    int64_t x1, y1, x2, y2;
    const CMask* mask = nullptr;
    // mx, my is where row 0 of the mask lies, even when yBase leaves out the upper rows; y1 is
    // then my + yBase.
    int32_t mx = 0, my = 0, yBase = 0;
};

// One element: its box, and its mask (null with box collisions or without a mask).
struct Element {
    int64_t l, t, r, b;
    const CMask* mask;
    bool boxOnly;      // collides by its box
    bool missingHits;  // a mask-shaped element without mask collides by its box (else not at all)
};

// Rejects by the boxes first, then picks one of four tests from whether the probe and the element
// each have a mask or count as a box.
bool hitElement(const Probe& p, const Element& e) {
    if (p.x2 <= e.l || e.r <= p.x1 || p.y2 <= e.t || e.b <= p.y1) return false;
    bool byBox = e.boxOnly || (e.mask == nullptr && e.missingHits);
    // A mask-shaped element without a mask and without missingHits never collides.
    if (!byBox && e.mask == nullptr) return false;
    if (byBox) {
        if (p.mask == nullptr) return true;
        // The element's rows in the probe mask's own coordinates, cut to those from yBase down.
        // With my 100, yBase 28 and an element from 120 to 140, y1 is max(20, 28) = 28 and y2 is
        // 40. An element of zero height can pass the box check above and is stopped by the next
        // test.
        int64_t y1 = std::max<int64_t>(e.t - p.my, p.yBase);
        int64_t y2 = e.b - p.my;
        if (y1 >= y2) return false;
        return p.mask->testRect(0, static_cast<int>(e.l - p.mx), static_cast<int>(y1), static_cast<int>(e.r - e.l),
                                static_cast<int>(y2 - y1));
    }
    // The probe's first row in use is yBase, so the y handed over is that row's window position,
    // my + yBase.
    if (p.mask != nullptr)
        return e.mask->testMask(0, static_cast<int>(e.l), static_cast<int>(e.t), p.mask, p.yBase, p.mx,
                                p.my + p.yBase);
    // The probe's box is moved into the element's mask: x1 110 against l 100 starts at column 10.
    return e.mask->testRect(0, static_cast<int>(p.x1 - e.l), static_cast<int>(p.y1 - e.t),
                            static_cast<int>(p.x2 - p.x1), static_cast<int>(p.y2 - p.y1));
}

// The element at its place, then its wrap copies.
bool hitWrapped(const CRunFrame& frame, const CLayer& layer, const Probe& p, Element e) {
    Copy copies[4];
    bool needed[4];
    int n = 1;
    copies[0] = {0, 0, 0};
    // Without a wrap flag only the unshifted element is tested.
    if (layer.dwOptions & (LAYER_WRAPX | LAYER_WRAPY))
        n = wrapCopies(frame, layer, static_cast<int32_t>(e.l), static_cast<int32_t>(e.t), static_cast<int32_t>(e.r),
                       static_cast<int32_t>(e.b), copies, needed);
    for (int c = 0; c < n; c++) {
        // Each copy is shifted from the original box, so the offsets do not add up from one copy
        // to the next.
        Element shifted = e;
        shifted.l += copies[c].dx, shifted.r += copies[c].dx;
        shifted.t += copies[c].dy, shifted.b += copies[c].dy;
        if (hitElement(p, shifted)) return true;
    }
    return false;
}

// The sprite generator's bank comes before the application's. The result can be null, which the
// callers check.
CImageBank* frameBank(CRunFrame& f) {
    if (f.app == nullptr) return nullptr;
    if (f.app->run && f.app->run->spriteGen != nullptr && f.app->run->spriteGen->bank != nullptr)
        return f.app->run->spriteGen->bank;
    return f.app->imageBank.get();
}

// Walks the layer's level objects, then its run-time backdrops, and stops at the first hit.
// Element positions are brought to window coordinates, as the probe's are, by taking off the
// layer's offset px, py. An index outside the layers is no hit.
bool layerHit(CRunFrame& f, int32_t index, const Probe& p, int32_t plane) {
    if (index < 0 || index >= static_cast<int32_t>(f.layers.size())) return false;
    const CLayer& layer = *f.layers[static_cast<size_t>(index)];
    int32_t px, py;
    layerOffset(f, layer, px, py);
    CImageBank* bank = frameBank(f);
    CRun* run = f.app != nullptr ? f.app->run.get() : nullptr;
    COIList* ois = f.app != nullptr ? f.app->OIList.get() : nullptr;
    for (int32_t j = 0; j < layer.nBkdLOs; j++) {
        CLO* lo = f.LOList ? f.LOList->getLOFromIndex(layer.nFirstLOIndex + j) : nullptr;
        COI* oi = lo != nullptr && ois != nullptr ? ois->getOIFromHandle(lo->loOiHandle) : nullptr;
        COC* oc = oi != nullptr ? oi->oiOC.get() : nullptr;
        // A level object whose definition cannot be found is passed over.
        if (oc == nullptr) continue;
        Element e{};
        int16_t obstacle;
        if (lo->loType <= 1) {
            obstacle = oc->ocObstacleType;
            if (obstacle != OBST_OBSTACLE && obstacle != OBST_PLATFORM) continue;
            // Plane 0 asks for obstacles only, so platforms are left out; the two other element
            // kinds below apply the same rule.
            if (obstacle == OBST_PLATFORM && plane == 0) continue;
            e.l = int64_t(lo->loX) - px, e.t = int64_t(lo->loY) - py;
            e.r = e.l + oc->ocCx, e.b = e.t + oc->ocCy;
            // Type 0 collides by its box whatever its colour mode says.
            e.boxOnly = oc->ocColMode != OC_COLMODE_MASK || lo->loType == 0;
            e.mask = !e.boxOnly ? imageMask(bank, static_cast<COCBackground*>(oc)->ocImage, obstacle == OBST_PLATFORM)
                                : nullptr;
        } else {
            auto* common = static_cast<CObjectCommon*>(oc);
            // These objects get their place from the run's playfield objects, so without a run
            // they cannot be tested.
            if ((common->ocOEFlags & OEFLAG_BACKGROUND) == 0 || run == nullptr || run->playfieldObjects == nullptr)
                continue;
            obstacle = objectObstacle(*common);
            if (obstacle != OBST_OBSTACLE && obstacle != OBST_PLATFORM) continue;
            if (obstacle == OBST_PLATFORM && plane == 0) continue;
            BackgroundObject bo;
            if (!run->playfieldObjects->backgroundObject(*run, *lo, bo)) continue;
            // The box is used as given, without taking off px, py.
            e.l = bo.left, e.t = bo.top, e.r = int64_t(bo.left) + bo.width, e.b = int64_t(bo.top) + bo.height;
            e.boxOnly = (common->ocFlags2 & FLAG2_BOXCOLLISION) != 0;
            e.mask = e.boxOnly ? nullptr : bo.mask;
        }
        // Level objects fall back to their box when no mask is found; run-time backdrops below do
        // not.
        e.missingHits = true;
        if (hitWrapped(f, layer, p, e)) return true;
    }
    if (layer.pBkd2) {
        for (int32_t i = 0; i < layer.pBkd2->size(); i++) {
            const auto* b = static_cast<const CBkd2*>(layer.pBkd2->get(i));
            if (b->obstacleType != OBST_OBSTACLE && b->obstacleType != OBST_PLATFORM) continue;
            if (b->obstacleType == OBST_PLATFORM && plane == 0) continue;
            // The drawn place: the image's box with its hot spot at (x - px, y - py).
            CImage* img = bank != nullptr ? bank->getImageFromHandle(b->img) : nullptr;
            Element e{};
            e.l = int64_t(b->x) - px, e.t = int64_t(b->y) - py;
            // Without an image the backdrop is one pixel at its position, which counts only in box
            // mode.
            e.r = e.l + 1, e.b = e.t + 1;
            if (img != nullptr) {
                // With x 200, px 50, a hot spot of 16 and a width of 32, the box runs from 134 to
                // 166.
                e.l -= img->xSpot, e.t -= img->ySpot;
                e.r = e.l + img->width, e.b = e.t + img->height;
            }
            e.boxOnly = b->colMode != CBkd2::COLMODE_MASK;
            e.mask = e.boxOnly ? nullptr : imageMask(bank, b->img, b->obstacleType == OBST_PLATFORM);
            e.missingHits = false;
            if (hitWrapped(f, layer, p, e)) return true;
        }
    }
    return false;
}

// A negative layer means layers 1 and up. Layer 0 is left out, so callers have to test it
// themselves.
bool layersHit(CRunFrame& f, int32_t layer, const Probe& p, int32_t plane) {
    if (layer >= 0) return layerHit(f, layer, p, plane);
    for (int32_t i = 1; i < static_cast<int32_t>(f.layers.size()); i++)
        if (layerHit(f, i, p, plane)) return true;
    return false;
}

// Decides whether layer 0 is tested on the mask or element by element, where hitWrapped adds the
// wrap copies.
bool layer0Wraps(const CRunFrame& f) {
    return !f.layers.empty() && (f.layers[0]->dwOptions & (LAYER_WRAPX | LAYER_WRAPY)) != 0;
}

// Takes 64-bit values so that x + w cannot overflow for 32-bit arguments.
Probe boxProbe(int64_t x, int64_t y, int64_t w, int64_t h) { return Probe{x, y, x + w, y + h}; }

// The sprite's box for a test at (x, y): an explicit image's box, else its new box moved there.
Probe spriteBox(CRunFrame& f, CSprite* s, int16_t image, int32_t x, int32_t y) {
    // The image's own box is used only for an image other than the sprite's new one on a sprite
    // that is not owner-drawn. It ignores angle and scale; an image that is not found falls
    // through to the sprite's box.
    if (image != 0 && image != s->sprImgNew && (s->sprFlags & SF_OWNERDRAW) == 0) {
        CImageBank* bank = frameBank(f);
        CImage* img = bank != nullptr ? bank->getImageFromHandle(image) : nullptr;
        if (img != nullptr) return boxProbe(int64_t(x) - img->xSpot, int64_t(y) - img->ySpot, img->width, img->height);
    }
    // Shifts the new box by the distance from the new position: a box from 40 to 70 with sprXnew
    // 50, tested at x 60, becomes 50 to 80.
    int64_t dx = int64_t(x) - s->sprXnew, dy = int64_t(y) - s->sprYnew;
    return Probe{s->sprX1new + dx, s->sprY1new + dy, s->sprX2new + dx, s->sprY2new + dy};
}

// Keeps only the lowest foot rows: 100 to 132 with foot 4 becomes 128 to 132. A foot taller than
// the box keeps all of it, and 0 means no band.
void footBand(Probe& p, int32_t foot) {
    if (foot == 0) return;
    int64_t h = p.y2 - p.y1;
    p.y1 += h - std::min<int64_t>(foot, h);
}

// The sprite as a probe: its mask (or box), with the foot band.
Probe spriteProbe(CRunFrame& f, CSprite* s, int16_t image, int32_t x, int32_t y, int32_t angle, float sx, float sy,
                  int32_t foot, bool byBox) {
    CSpriteGen* sprites = f.app != nullptr && f.app->run ? f.app->run->spriteGen : nullptr;
    CMask* m = nullptr;
    if (!byBox && (s->sprFlags & SF_BOXONLY) == 0 && sprites != nullptr)
        m = sprites->getSpriteMask(s, image == 0 ? int16_t(-1) : image, 0, angle, sx, sy);  // 0: its own image
    // Reached for box tests and also when no mask could be had, so every sprite still gives a
    // usable probe.
    if (m == nullptr) {
        Probe p = spriteBox(f, s, image, x, y);
        footBand(p, foot);
        return p;
    }
    Probe p;
    p.mask = m;
    p.mx = x, p.my = y;
    // x, y is the hot spot's place unless the sprite has SF_NOHOTSPOT, in which case it is the
    // top-left corner.
    if ((s->sprFlags & SF_NOHOTSPOT) == 0) p.mx -= m->xSpot, p.my -= m->ySpot;
    // A mask 32 high with foot 4 starts at row 28; a foot of 50 is cut to the height and starts at
    // row 0.
    p.yBase = foot != 0 ? m->height - std::min(m->height, foot) : 0;
    p.x1 = p.mx, p.x2 = int64_t(p.mx) + m->width;
    p.y1 = int64_t(p.my) + p.yBase, p.y2 = int64_t(p.my) + m->height;
    return p;
}

}  // namespace

// Tells which obstacle kinds layer 0 holds: 1 for obstacles, 2 for platforms, 3 for both, and 0
// for neither or when the lists are not there.
int32_t CRunFrame::getMaskBits() {
    int32_t bits = 0;
    if (!LOList || app == nullptr || !app->OIList) return 0;
    for (CLO& lo : LOList->list) {
        // Stops at the first object of another layer, so the level objects of layer 0 must come
        // first in the list.
        if (lo.loLayer != 0) break;
        COI* oi = app->OIList->getOIFromHandle(lo.loOiHandle);
        if (oi == nullptr || !oi->oiOC) continue;
        int16_t obstacle = 0;
        if (oi->oiType <= 1) {
            obstacle = oi->oiOC->ocObstacleType;
        } else {
            auto* common = static_cast<CObjectCommon*>(oi->oiOC.get());
            if (common->ocOEFlags & OEFLAG_BACKGROUND) obstacle = objectObstacle(*common);
        }
        if (obstacle == OBST_OBSTACLE) bits |= 1;
        if (obstacle == OBST_PLATFORM) bits |= 2;
    }
    return bits;
}

// A point is tested as a box of one pixel. Here layer -1 covers layers 1 and up, unlike in
// bkdCol_TestPoint, which also looks at layer 0.
bool CRunFrame::bkdLevObjCol_TestPoint(int32_t x, int32_t y, int32_t layer, int32_t plane) {
    return layersHit(*this, layer, boxProbe(x, y, 1, 1), plane);
}

bool CRunFrame::bkdLevObjCol_TestRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t layer, int32_t plane) {
    return layersHit(*this, layer, boxProbe(x, y, w, h), plane);
}

bool CRunFrame::bkdLevObjCol_TestSprite(CSprite* sprite, int16_t image, int32_t x, int32_t y, int32_t angle,
                                        float scaleX, float scaleY, int32_t foot, int32_t plane) {
    if (sprite == nullptr) return false;
    // byBox is false, so the sprite generator's colMode is not consulted on this path; SF_BOXONLY
    // still forces the box.
    Probe p = spriteProbe(*this, sprite, image, x, y, angle, scaleX, scaleY, foot, false);
    return layerHit(*this, sprite->getSpriteLayer(), p, plane);
}

bool CRunFrame::bkdCol_TestPoint(int32_t x, int32_t y, int32_t layer, int32_t plane) {
    bool wraps = layer0Wraps(*this);
    if (layer == 0) {
        if (wraps) return bkdLevObjCol_TestPoint(x, y, 0, plane);
        // A frame without a collision mask has no hits on a layer 0 that does not wrap.
        return colMask && colMask->testPoint(x, y, plane);
    }
    if (layer == -1) {
        if (wraps) return bkdLevObjCol_TestPoint(x, y, 0, plane);
        if (colMask && colMask->testPoint(x, y, plane)) return true;
        // The mask has already answered for layer 0, and -1 passed on walks only the layers above
        // it, so none is tested twice.
        return nLayers > 1 && bkdLevObjCol_TestPoint(x, y, -1, plane);
    }
    return nLayers > 1 && bkdLevObjCol_TestPoint(x, y, layer, plane);
}

// Chooses between mask and elements just as bkdCol_TestPoint does; the two should be changed
// together.
bool CRunFrame::bkdCol_TestRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t layer, int32_t plane) {
    bool wraps = layer0Wraps(*this);
    if (layer == 0) {
        if (wraps) return bkdLevObjCol_TestRect(x, y, w, h, 0, plane);
        return colMask && colMask->testRect(x, y, w, h, plane);
    }
    if (layer == -1) {
        if (wraps) return bkdLevObjCol_TestRect(x, y, w, h, 0, plane);
        if (colMask && colMask->testRect(x, y, w, h, plane)) return true;
        return nLayers > 1 && bkdLevObjCol_TestRect(x, y, w, h, -1, plane);
    }
    return nLayers > 1 && bkdLevObjCol_TestRect(x, y, w, h, layer, plane);
}

bool CRunFrame::bkdCol_TestSprite(CSprite* sprite, int16_t image, int32_t x, int32_t y, int32_t angle, float scaleX,
                                  float scaleY, int32_t foot, int32_t plane) {
    if (sprite == nullptr) return false;
    int32_t layer = sprite->getSpriteLayer();
    // A negative sprLayer is handled as layer 0 too. Other sprites are tested only against the
    // backdrops of their own layer.
    if (sprite->sprLayer < 0 || layer == 0) {
        if (layer0Wraps(*this)) return bkdLevObjCol_TestSprite(sprite, image, x, y, angle, scaleX, scaleY, foot, plane);
        return colMask_TestSprite(sprite, image, x, y, angle, scaleX, scaleY, foot, plane);
    }
    return nLayers > 1 && bkdLevObjCol_TestSprite(sprite, image, x, y, angle, scaleX, scaleY, foot, plane);
}

bool CRunFrame::colMask_TestSprite(CSprite* sprite, int16_t image, int32_t x, int32_t y, int32_t angle, float scaleX,
                                   float scaleY, int32_t foot, int32_t plane) {
    if (sprite == nullptr || !colMask) return false;
    CSpriteGen* sprites = app != nullptr && app->run ? app->run->spriteGen : nullptr;
    // The sprite is tested as a box without a sprite generator, with colMode 0, or when it is
    // flagged SF_BOXONLY.
    bool byBox = sprites == nullptr || sprites->colMode == 0 || (sprite->sprFlags & SF_BOXONLY) != 0;
    Probe p = spriteProbe(*this, sprite, image, x, y, angle, scaleX, scaleY, foot, byBox);
    if (p.mask != nullptr) return colMask->testMask(p.mask, p.yBase, p.mx, p.my + p.yBase, plane);
    // The probe's 64-bit values are narrowed to half the int range, so that adding a position and
    // a size still fits an int.
    auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    return colMask->testRect(clampInt(p.x1), clampInt(p.y1), clampInt(p.x2 - p.x1), clampInt(p.y2 - p.y1), plane);
}
