// The run's playfield: the screen update, scrolling, the level drawing of every layer and the
// run-time backdrops.
#include <algorithm>

#include "CBkd2.h"
#include "CColMask.h"
#include "CImageBank.h"
#include "CLOList.h"
#include "COCBackground.h"
#include "COCQBackdrop.h"
#include "COIList.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CPlayfieldObjects.h"
#include "CPlayfieldParts.h"
#include "CRenderToTexture.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CSpriteGen.h"
#include "PlayfieldGeometry.h"

using namespace playfield;

namespace {

// Requests collected in rh3Scrolling between two screen updates. screen_Update serves them and
// then zeroes the field. SCROLL_REDRAW takes precedence over SCROLL_MOVE and SCROLL_FULL, and
// SCROLL_COLMASK has an effect only together with it.
constexpr uint8_t SCROLL_MOVE = 0x1, SCROLL_FULL = 0x2, SCROLL_REDRAW = 0x4, SCROLL_COLMASK = 0x8;
// Bits of the flags given to redrawLevel. RL_SHOWHIDE is tested as "any of these bits" and
// contains the bit of RL_WINDOWPOS, so a call that moves the window, such as 0x84, also carries
// out the pending shows and hides.
constexpr int32_t RL_WINDOWPOS = 0x4, RL_SHOWHIDE = 0x10C, RL_KEEPMASK = 0x10, RL_CLEARBYRECT = 0x20,
                  RL_SKIPLAYER0 = 0x40, RL_ACTIVEALL = 0x80;
// Sprite flags of level backdrops, one set per obstacle kind. The BKD2 sets for run-time backdrops
// are the same values without 0x400000, so a change to one family probably concerns the other.
constexpr int32_t BKD_FLAGS = 0x480008, BKD_OBSTACLE = 0x490028, BKD_PLATFORM = 0x4A0028;
constexpr int32_t BKD2_FLAGS = 0x80008, BKD2_OBSTACLE = 0x90028, BKD2_PLATFORM = 0xA0028;
// Base of the z values of run-time backdrops. Level objects count up from 0 in steps of four, so
// this base keeps the two ranges of a layer apart, with the run-time ones higher.
constexpr int32_t BKD2_ZORDER = 0x10000000;

// Prefers the bank the sprite generator draws from, then the application's own. The result can be
// null, and bkd2Box copes with that.
CImageBank* bankOf(CRun& run) {
    if (run.spriteGen != nullptr && run.spriteGen->bank != nullptr) return run.spriteGen->bank;
    return run.rhApp != nullptr ? run.rhApp->imageBank.get() : nullptr;
}

COI* oiOf(CRun& run, int16_t handle) {
    return run.rhApp != nullptr && run.rhApp->OIList ? run.rhApp->OIList->getOIFromHandle(handle) : nullptr;
}

// All four comparisons are inclusive, so a box that only touches the border counts as inside. With
// x2edge at 639, a left of 639 passes and 640 does not, while a right of 0 still passes.
bool inWindow(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x2edge, int32_t y2edge) {
    return top <= y2edge && left <= x2edge && right >= 0 && bottom >= 0;
}

// The run's own application as the renderer clears for it: a sub-application clears to its own
// frame's colour, not to that of the application the view shows.
class RunApplicationColours : public IRendererApplication {
public:
    explicit RunApplicationColours(const CRunApp& application) : app(application) {}
    bool rendererHasFrame() override { return app.frame != nullptr; }
    int32_t rendererFrameBackground() override { return app.frame != nullptr ? app.frame->leBackground : 0; }
    int32_t rendererBorderColour() override { return app.gaBorderColour; }

private:
    // Held by reference, so the application must outlive this object. screen_Update builds it on
    // the stack just for the clear.
    const CRunApp& app;
};

}  // namespace

// ---- Screen update and scrolling.

void CRun::screen_Update() {
    if (renderer != nullptr && rhApp != nullptr) {
        RunApplicationColours colours(*rhApp);
        renderer->clearWithRunApp(&colours);
    }
    if (rh3Scrolling != 0 && rhFrame != nullptr) {
        // A full redraw (asked when run-time backdrops go) always rebuilds the collision mask,
        // whatever other request meets it in the tick: else a deleted obstacle stays in the mask.
        if (rh3Scrolling & SCROLL_REDRAW) {
            // Copies the wanted position into leX and leY first, because redrawLevel moves the
            // window to those fields and not to rh3DisplayX and rh3DisplayY.
            if (rh3DisplayX != rhFrame->leX || rh3DisplayY != rhFrame->leY) updateScrollLevelPos();
            // 0x84 is RL_WINDOWPOS with RL_ACTIVEALL. The mask may be kept only when no request
            // asks for its rebuilding and the frame has LEF_TOTALCOLMASK, for then a scroll needs
            // no more than the new origin that redrawLevel sets at its end.
            int32_t flags = 0x84;
            bool maskKept = (rh3Scrolling & (SCROLL_COLMASK | SCROLL_FULL)) == 0;
            if (maskKept && (rhFrame->leFlags & CRunFrame::LEF_TOTALCOLMASK)) flags |= 0x10;
            redrawLevel(flags);
            // redrawLevel has just set rhWindowX and rhWindowY, so the wanted position and the
            // shown one agree again.
            rh3DisplayX = rhWindowX;
            rh3DisplayY = rhWindowY;
        } else {
            // The scroll runs before the full redraw because 0x86 places the window from leX and
            // leY, which scrollLevel updates. That redraw has no RL_KEEPMASK bit, so it rebuilds
            // the collision mask as well.
            if ((rh3Scrolling & SCROLL_MOVE) && (rh3DisplayX != rhFrame->leX || rh3DisplayY != rhFrame->leY))
                scrollLevel();
            if (rh3Scrolling & SCROLL_FULL) redrawLevel(0x86);
        }
    }
    // This must follow the level redraw, which adds, moves and deletes backdrop sprites through
    // the same generator. The quick display comes after it and so is drawn over the sprites.
    if (spriteGen != nullptr) {
        spriteGen->spriteClear();
        spriteGen->spriteUpdate();
        spriteGen->spriteDraw(renderer);
    }
    draw_QuickDisplay(renderer);
    // Cleared last, so a request raised while this update is running is dropped along with those
    // it served.
    rh3Scrolling = 0;
}

void CPlayfieldParts::captureFrameImage(CRun& run) {
    // Without a renderer nothing can be drawn: the application keeps the image it holds.
    if (run.rhApp == nullptr || run.renderer == nullptr) return;
    // The old image is released before the new one is allocated, so the two screen-sized textures
    // are not held at once. The new one is stored only after the frame is drawn into it and the
    // frame buffer is unbound.
    run.rhApp->oldFrameImage.reset();
    auto image = std::make_unique<CRenderToTexture>(run.renderer->currentWidth, run.renderer->currentHeight, run.renderer);
    image->bindFrameBuffer();
    run.transitionDrawFrame();
    image->unbindFrameBuffer();
    run.rhApp->oldFrameImage = std::move(image);
}

void CRun::transitionDrawFrame() {
    // Forces a redraw of the whole level even when nothing asked for one, so the picture does not
    // depend on what earlier ticks left pending.
    rh3Scrolling |= SCROLL_FULL;
    screen_Update();
}

// Accepts the wanted display position without drawing. The last scroll position changes only when
// layer 0, scaled by its coefficient, really moves. With xCoef 0.25 and a last position of 100, a
// wanted 101 still scales to 25, so leLastScrlX stays 100 while leX becomes 101. Small steps thus
// add up until they make a pixel.
void CRun::updateScrollLevelPos() {
    if (rhFrame == nullptr) return;
    CRunFrame& f = *rhFrame;
    double xc = 1, yc = 1;
    if (!f.layers.empty()) xc = f.layers[0]->xCoef, yc = f.layers[0]->yCoef;
    int32_t nx = rh3DisplayX, lx = f.leLastScrlX, ny = rh3DisplayY, ly = f.leLastScrlY;
    if (xc != 1) nx = saturate(nx * xc), lx = saturate(lx * xc);
    if (yc != 1) ny = saturate(ny * yc), ly = saturate(ly * yc);
    if (nx != lx) f.leLastScrlX = rh3DisplayX;
    if (ny != ly) f.leLastScrlY = rh3DisplayY;
    f.leX = rh3DisplayX;
    f.leY = rh3DisplayY;
}

// Moves the level to the wanted display position and picks the cheapest redrawLevel call that
// still gives a right picture, from how far layer 0 travelled.
void CRun::scrollLevel() {
    if (rhFrame == nullptr) return;
    CRunFrame& f = *rhFrame;
    int32_t W = f.leEditWinWidth, H = f.leEditWinHeight;
    double xc = 1, yc = 1;
    if (!f.layers.empty()) xc = f.layers[0]->xCoef, yc = f.layers[0]->yCoef;
    // Splits the move along one axis into a distance towards smaller and one towards larger
    // coordinates, at least one of them 0. From 100 to 110 with coefficient 1 it gives less 0 and
    // more 10. As in updateScrollLevelPos, last follows only when the scaled position changes.
    auto moved = [](int32_t want, int32_t& last, double coef, int64_t& less, int64_t& more) {
        int32_t n = want, l = last;
        if (coef != 1) n = saturate(n * coef), l = saturate(l * coef);
        less = n < l ? int64_t(l) - n : 0;
        more = n < l ? 0 : int64_t(n) - l;
        if (n != l) last = want;
    };
    int64_t left, right, up, down;
    moved(rh3DisplayX, f.leLastScrlX, xc, left, right);
    moved(rh3DisplayY, f.leLastScrlY, yc, up, down);
    f.leX = rh3DisplayX;
    f.leY = rh3DisplayY;
    if (spriteGen != nullptr) spriteGen->activeSprite(nullptr, 1, CRect{});
    // Shows, hides and the window move are done here because none of the flags passed below (2,
    // 0x12, 0x52) contains an RL_SHOWHIDE or RL_WINDOWPOS bit, so redrawLevel will not do them.
    for (size_t i = 0; i < f.layers.size(); i++) {
        if (f.layers[i]->dwOptions & LAYER_TOSHOW) f_ShowAllObjects(static_cast<int32_t>(i), true);
        if (f.layers[i]->dwOptions & LAYER_TOHIDE) f_ShowAllObjects(static_cast<int32_t>(i), false);
    }
    f_UpdateWindowPos(f.leX, f.leY);
    // Size of the part of the old view that stays on screen. With W at 640 and a move of 500 to
    // the right, 140 pixels remain, which is not more than 160, so the level is redrawn with a
    // rebuilt mask. A smaller move adds RL_KEEPMASK.
    int64_t keptX = int64_t(W) - right - left, keptY = int64_t(H) - down - up;
    if (keptX <= W / 4 || keptY <= H / 4 || keptX <= 0 || keptY <= 0) {
        redrawLevel(2);
    } else if (left != 0 || right != 0 || up != 0 || down != 0) {
        redrawLevel(0x12);
    } else {
        // Layer 0 did not move by a whole pixel, so it is skipped (0x52 adds RL_SKIPLAYER0) unless
        // its content changed. The other layers are still redrawn, as their own coefficients may
        // have moved them.
        bool layer0Redraw = !f.layers.empty() && (f.layers[0]->dwOptions & LAYER_REDRAW);
        redrawLevel(layer0Redraw ? 0x12 : 0x52);
    }
}

// Sets the window position and the limits derived from it, then passes the move on to the objects.
// It must run before redrawLevel folds dx and dy into the layers, since a pending layer shift
// makes the objects move even when the window stands still.
void CRun::f_UpdateWindowPos(int32_t x, int32_t y) {
    // Taken before rhWindowX and rhWindowY are overwritten below, else both deltas would be 0.
    rh4WindowDeltaX = add(x, -int64_t(rhWindowX));
    rh4WindowDeltaY = add(y, -int64_t(rhWindowY));
    bool mustMove = rh4WindowDeltaX != 0 || rh4WindowDeltaY != 0;
    if (rhFrame != nullptr)
        for (auto& l : rhFrame->layers)
            if (l->dx != 0 || l->dy != 0) mustMove = true;
    rhWindowX = x;
    rhWindowY = y;
    // The limits lie 64 pixels beyond the window sideways and 16 above and below. Where that
    // margin leaves the level, the kill limit replaces it: x at 100 gives a minimum of 36, while x
    // at 50 would give -14 and so takes rh3XMinimumKill. The sums are 64-bit so that they cannot
    // overflow.
    int64_t xMin = int64_t(x) - 64, yMin = int64_t(y) - 16;
    int64_t xMax = int64_t(x) + rh3WindowSx + 64, yMax = int64_t(y) + rh3WindowSy + 16;
    rh3XMinimum = xMin < 0 ? rh3XMinimumKill : static_cast<int32_t>(xMin);
    rh3YMinimum = yMin < 0 ? rh3YMinimumKill : static_cast<int32_t>(yMin);
    rh3XMaximum = xMax > rhLevelSx ? rh3XMaximumKill : static_cast<int32_t>(xMax);
    rh3YMaximum = yMax > rhLevelSy ? rh3YMaximumKill : static_cast<int32_t>(yMax);
    if (playfieldObjects != nullptr) playfieldObjects->updateWindowPos(*this, mustMove);
}

// Asks for the view to be centred on a point. Bit 1 of flags applies x and bit 2 applies y. Only
// the wanted position and a scroll request are stored here, and screen_Update does the move. A
// layer of -1, or one out of range, means no correction for a coefficient.
void CRun::setDisplay(int32_t x, int32_t y, int32_t layer, int32_t flags) {
    if (rhFrame == nullptr) return;
    CRunFrame& f = *rhFrame;
    // Turns the centre into the top left corner: with a window 640 wide, x at 1000 gives 680.
    int64_t nx = int64_t(x) - f.leEditWinWidth / 2, ny = int64_t(y) - f.leEditWinHeight / 2;
    if (layer != -1 && layer >= 0 && layer < static_cast<int32_t>(f.layers.size())) {
        const CLayer& l = *f.layers[static_cast<size_t>(layer)];
        // A layer with a coefficient above 1 travels further than the window, so the window needs
        // to go only part of the way. From 0 towards 680 with xCoef 2 it goes to 340.
        if (l.xCoef > 1) nx = rhWindowX + saturate(double(nx - rhWindowX) / l.xCoef);
        if (l.yCoef > 1) ny = rhWindowY + saturate(double(ny - rhWindowY) / l.yCoef);
    }
    // Keeps the window within the virtual rectangle. A level smaller than the window has a
    // negative maximum, which is raised to 0, so the view stays at the origin.
    auto hold = [](int64_t v, int64_t maxV) { return std::max<int64_t>(0, std::min(v, std::max<int64_t>(0, maxV))); };
    nx = hold(nx, int64_t(f.leVirtualRect.right) - f.leEditWinWidth);
    ny = hold(ny, int64_t(f.leVirtualRect.bottom) - f.leEditWinHeight);
    if ((flags & 1) && nx != rhWindowX) {
        rh3DisplayX = static_cast<int32_t>(nx);
        rh3Scrolling |= SCROLL_MOVE;
    }
    if ((flags & 2) && ny != rhWindowY) {
        rh3DisplayY = static_cast<int32_t>(ny);
        rh3Scrolling |= SCROLL_MOVE;
    }
}

void CRun::ohRedrawLevel(bool colMask) {
    rh3Scrolling |= SCROLL_REDRAW;
    if (colMask) rh3Scrolling |= SCROLL_COLMASK;
}

// Asks for a redraw and decides whether the collision mask must be rebuilt with it. An object
// without a collision mask, or a null one, never asks for that. On layer 0 every kind but a ladder
// does, and on other layers only obstacles and platforms.
void CRun::modif_RedrawLevel(CObject* ho) {
    bool colMask = false;
    if (ho != nullptr && ho->getCollisionMask(-1) != nullptr) {
        // The obstacle type sits in bits 4 and 5 of ocFlags2, so 0x20 there reads as 2.
        int32_t obstacle = ho->hoCommon != nullptr ? (ho->hoCommon->ocFlags2 >> 4) & 3 : OBST_NONE;
        colMask = ho->hoLayer == 0 ? obstacle != OBST_LADDER : obstacle == OBST_OBSTACLE || obstacle == OBST_PLATFORM;
    }
    ohRedrawLevel(colMask);
}

CObject* CRun::find_HeaderObject(int16_t hlo) const {
    // The handle table's own size: lHandleToIndex, 16 bits, cannot hold 32768.
    int32_t handles = rhFrame != nullptr && rhFrame->LOList
                          ? static_cast<int32_t>(rhFrame->LOList->handleToIndex.size())
                          : 0;
    return headerIndex.find(rhObjectList, handles, hlo);
}

void CRun::f_ShowAllObjects(int32_t layer, bool show) {
    if (playfieldObjects != nullptr) playfieldObjects->showAllObjects(*this, layer, show);
}

// ---- Level drawing.

namespace {

// What one redrawLevel call shares among all the level objects it draws.
struct LevelDraw {
    CRun& run;
    CRunFrame& frame;
    CSpriteGen* sprites;
    CImageBank* bank;
    CColMask* mask;  // null while the mask is left alone
    // A reference to redrawLevel's own variable, which displayBkd2Layer also receives, so
    // writeColMask sees one state for level objects and run-time backdrops alike.
    bool& cleared;
    int32_t x2edge, y2edge;

    // Places one level object: finds its box in window coordinates, spreads it over its wrapped
    // copies, and for each copy records a ladder, writes the collision mask and creates, updates
    // or deletes the sprite. With maskOnly set, no sprite is created or updated.
    void levelObject(CLayer& layer, int32_t nLayer, CLO& lo, int32_t j, int32_t ox, int32_t oy, bool maskOnly) {
        int32_t left, top, width, height;
        int16_t obstacle = 0;
        bool boxCollision = false, extension = false;
        CMask* shape = nullptr;
        CMask* platformShape = nullptr;
        int16_t image = 0;
        COI* oi = oiOf(run, lo.loOiHandle);
        COC* oc = oi != nullptr ? oi->oiOC.get() : nullptr;
        IDrawable* drawable = nullptr;
        CObject* object = nullptr;
        bool present = oc != nullptr;
        // Types 0 and 1 read box and obstacle from their own OC record, where type 1 is drawn from
        // an image and type 0 draws itself. For other types playfieldObjects supplies everything,
        // and its refusal counts as not present.
        if (present && lo.loType <= 1) {
            left = add(lo.loX, -int64_t(ox));
            top = add(lo.loY, -int64_t(oy));
            width = oc->ocCx, height = oc->ocCy;
            obstacle = oc->ocObstacleType;
            boxCollision = oc->ocColMode != OC_COLMODE_MASK;
            if (lo.loType == 1) {
                image = static_cast<COCBackground*>(oc)->ocImage;
            } else {
                drawable = static_cast<COCQBackdrop*>(oc);
                boxCollision = true;  // a quick backdrop has no image mask
            }
        } else {
            BackgroundObject bo;
            present = present && run.playfieldObjects != nullptr && run.playfieldObjects->backgroundObject(run, lo, bo);
            extension = lo.loType >= 32;
            left = bo.left, top = bo.top, width = bo.width, height = bo.height;
            obstacle = bo.obstacleType, boxCollision = bo.boxCollision;
            shape = platformShape = bo.mask;
            drawable = bo.drawable, object = bo.object;
        }
        if (!present) {
            // Sprites of types from 32 up are not deleted here, nor when a copy leaves the window
            // below.
            if (!extension) removeSprites(lo, 0);
            return;
        }
        int32_t right = add(left, width), bottom = add(top, height);
        // Each copy has a shift and a slot k, which is its index in loSpr. An unwrapped object has
        // just slot 0 with no shift.
        Copy copies[4];
        bool needed[4];
        int n = 1;
        copies[0] = {0, 0, 0};
        if (layer.dwOptions & (LAYER_WRAPX | LAYER_WRAPY)) {
            n = wrapCopies(frame, layer, left, top, right, bottom, copies, needed);
            // The loop below visits only the slots listed in copies, so a sprite left from an
            // earlier position in an unused slot has to go here.
            for (int k = 1; k < 4; k++)
                if (!needed[k]) removeSprite(lo, k);
        }
        for (int c = 0; c < n; c++) {
            int k = copies[c].k;
            int32_t l = add(left, copies[c].dx), t = add(top, copies[c].dy);
            int32_t r = add(right, copies[c].dx), b = add(bottom, copies[c].dy);
            bool box = boxCollision;
            // Recorded before the window test, so ladders outside the view are in the list too. A
            // ladder is always a plain box in the mask, whatever its collision mode.
            if (obstacle == OBST_LADDER) {
                run.y_Ladder_Add(nLayer, l, t, r, b);
                box = true;
            }
            // Only layer 0 writes to the mask, and it does so before the window test because
            // obstacles outside the view count as well. Adding ox and oy back gives playfield
            // coordinates: an object at 1000 with ox 300 is drawn at 700 but enters the mask at
            // 1000.
            if (nLayer == 0 && mask != nullptr && obstacle != OBST_TRANSPARENT) {
                if (!box && lo.loType == 1) {
                    shape = imageMask(bank, image, false);
                    platformShape = obstacle == OBST_PLATFORM ? imageMask(bank, image, true) : nullptr;
                }
                writeColMask(*mask, obstacle, box, shape, platformShape, add(l, ox), add(t, oy), add(r, ox),
                             add(b, oy), cleared);
            }
            if (!inWindow(l, t, r, b, x2edge, y2edge)) {
                if (!extension) removeSprite(lo, k);
                continue;
            }
            if (maskOnly || sprites == nullptr) continue;
            int32_t flags = obstacle == OBST_PLATFORM ? BKD_PLATFORM : obstacle == OBST_OBSTACLE ? BKD_OBSTACLE : BKD_FLAGS;
            if (layer.dwOptions & LAYER_NOSAVE) flags |= 0x200;
            // Four z values per object, one per slot, keep list order between objects and hold an
            // object's copies together. Copy 2 of object 5 gets 22.
            int32_t z = k + 4 * j;
            auto* spr = static_cast<CSprite*>(lo.loSpr[k]);
            if (spr != nullptr) {
                if (lo.loType == 1) {
                    sprites->modifSprite(spr, l, t, image);
                } else if (lo.loType > 1) {
                    sprites->modifOwnerDrawSprite(spr, l, t, r, b);
                } else {
                    // A quick backdrop's sprite is touched only when its rectangle has changed, so
                    // a redraw without movement costs it nothing more than this comparison.
                    CRect rc = spr->getSpriteRect();
                    if (rc.left != l || rc.top != t || rc.right != r || rc.bottom != b)
                        sprites->modifOwnerDrawSprite(spr, l, t, r, b);
                }
            } else if (lo.loType == 1) {
                spr = sprites->addSprite(l, t, image, lo.loLayer, z, 0, flags, nullptr);
                if (spr != nullptr && oi != nullptr) sprites->modifSpriteEffect(spr, oi->oiInkEffect, oi->oiInkEffectParam);
            } else if (lo.loType > 1) {
                spr = sprites->addOwnerDrawSprite(l, t, r, b, lo.loLayer, z, 0, flags | 0x20000100, object, drawable);
            } else {
                spr = sprites->addOwnerDrawSprite(l, t, r, b, lo.loLayer, z, 0, flags | 0x100, nullptr, drawable);
            }
            // Null is stored as well when the creation failed, and the next redraw then tries
            // again.
            lo.loSpr[k] = spr;
        }
    }
    void removeSprite(CLO& lo, int k) {
        if (lo.loSpr[k] != nullptr && sprites != nullptr) sprites->delSprite(static_cast<CSprite*>(lo.loSpr[k]));
        // The slot is emptied even without a sprite generator, so no stale pointer is left to be
        // updated later.
        lo.loSpr[k] = nullptr;
    }
    void removeSprites(CLO& lo, int from) {
        for (int k = from; k < 4; k++) removeSprite(lo, k);
    }
};

}  // namespace

// Redraws the backdrops of the layers in a fixed order: pending shows and hides, sprites of layers
// being hidden, window position, clearing of the mask, then each layer with its level objects
// before its run-time backdrops. The origin of the mask is set last.
void CRun::redrawLevel(int32_t flags) {
    if (rhFrame == nullptr) return;
    CRunFrame& f = *rhFrame;
    auto nLayers = static_cast<int32_t>(f.layers.size());
    if (flags & RL_SHOWHIDE)
        for (int32_t i = 0; i < nLayers; i++) {
            if (f.layers[i]->dwOptions & LAYER_TOSHOW) f_ShowAllObjects(i, true);
            if (f.layers[i]->dwOptions & LAYER_TOHIDE) f_ShowAllObjects(i, false);
        }
    bool cleared = true;
    // Null when the mask is to be kept, which turns off the clearing below and every mask write of
    // the level objects.
    CColMask* mask = ((flags & RL_KEEPMASK) == 0) ? f.colMask.get() : nullptr;
    const int32_t x2edge = lastPixel(f.leEditWinWidth), y2edge = lastPixel(f.leEditWinHeight);
    LevelDraw draw{*this, f, spriteGen, bankOf(*this), mask, cleared, x2edge, y2edge};
    for (int32_t i = 0; i < nLayers; i++) {
        CLayer& layer = *f.layers[i];
        if ((layer.dwOptions & LAYER_TOHIDE) == 0) continue;
        for (int32_t j = 0; j < layer.nBkdLOs; j++) {
            CLO* lo = f.LOList ? f.LOList->getLOFromIndex(layer.nFirstLOIndex + j) : nullptr;
            if (lo != nullptr) draw.removeSprites(*lo, 0);
        }
    }
    // Before the layer loop, because f_UpdateWindowPos still has to see the dx and dy that the
    // loop resets.
    if (flags & RL_WINDOWPOS) {
        if ((flags & RL_ACTIVEALL) && spriteGen != nullptr) spriteGen->activeSprite(nullptr, 1, CRect{});
        f_UpdateWindowPos(f.leX, f.leY);
        if (spriteGen != nullptr) spriteGen->activeSprite(nullptr, 1, CRect{});
    }
    if (mask != nullptr) {
        // The writes below use playfield coordinates, so a mask with LEF_TOTALCOLMASK gets its
        // origin back at 0 while it is filled. The scrolled origin returns at the end.
        if (f.leFlags & CRunFrame::LEF_TOTALCOLMASK) mask->setOrigin(0, 0);
        if (flags & RL_CLEARBYRECT)
            mask->fillRectangle(-32767, -32767, 32767, 32767, 0);
        else
            mask->fill(0);
    }
    for (int32_t i = (flags & RL_SKIPLAYER0) ? 1 : 0; i < nLayers; i++) {
        CLayer& layer = *f.layers[i];
        // The pending shift is folded into the layer's position and zeroed, so it is applied once.
        // layerOffset must come after this to count it.
        layer.x = add(layer.x, layer.dx);
        layer.y = add(layer.y, layer.dy);
        layer.dx = layer.dy = 0;
        if (layer.dwOptions & LAYER_TOSHOW) layer.dwOptions |= LAYER_VISIBLE;
        // Layer 0 carries the collision mask, so while hidden it is still gone through when the
        // mask is rebuilt. Any other hidden layer is skipped.
        bool maskOnly = false;
        if ((layer.dwOptions & LAYER_VISIBLE) == 0) {
            if (i != 0 || mask == nullptr) continue;
            maskOnly = true;
        }
        // Without this, levelObject would create again the sprites that were deleted above for a
        // layer on its way to being hidden.
        if (i == 0 && (layer.dwOptions & LAYER_TOHIDE)) maskOnly = true;
        int32_t ox, oy;
        layerOffset(f, layer, ox, oy);
        // Ladder boxes are stored in window coordinates, so they are emptied and collected anew
        // whenever the layer is redrawn, even if the mask is kept.
        y_Ladder_Reset(i);
        if (i == 0 || (layer.dwOptions & LAYER_TOHIDE) == 0) {
            layer.dwOptions &= ~LAYER_TOSHOW;
            for (int32_t j = 0; j < layer.nBkdLOs; j++) {
                CLO* lo = f.LOList ? f.LOList->getLOFromIndex(layer.nFirstLOIndex + j) : nullptr;
                if (lo != nullptr) draw.levelObject(layer, i, *lo, j, ox, oy, maskOnly);
            }
        }
        if (layer.pBkd2) displayBkd2Layer(&layer, i, flags, x2edge, y2edge, cleared);
        // Must come after displayBkd2Layer, which reads LAYER_TOHIDE to delete the sprites of the
        // run-time backdrops.
        if (layer.dwOptions & LAYER_TOHIDE) layer.dwOptions &= ~(LAYER_TOHIDE | LAYER_VISIBLE);
    }
    // Uses f.colMask and not mask, so a kept mask also follows the scroll. With leX at 200, xCoef
    // 0.5 and the layer's x at 10, the origin becomes 110.
    if (f.colMask && (f.leFlags & CRunFrame::LEF_TOTALCOLMASK) && nLayers > 0) {
        const CLayer& l0 = *f.layers[0];
        int32_t ox = (l0.dwOptions & LAYER_XCOEF) ? saturate(f.leX * l0.xCoef) : f.leX;
        int32_t oy = (l0.dwOptions & LAYER_YCOEF) ? saturate(f.leY * l0.yCoef) : f.leY;
        f.colMask->setOrigin(add(ox, l0.x), add(oy, l0.y));
    }
}

// ---- Ladders.

void CRun::y_Ladder_Reset(int32_t layer) {
    if (rhFrame == nullptr || layer < 0 || layer >= static_cast<int32_t>(rhFrame->layers.size())) return;
    auto& list = rhFrame->layers[static_cast<size_t>(layer)]->pLadders;
    if (!list) return;
    // The list holds untyped pointers and does not know their type, so each CRect is deleted by
    // hand before clear. The list itself stays for the next redraw.
    for (int32_t i = 0; i < list->size(); i++) delete static_cast<CRect*>(list->get(i));
    list->clear();
}

void CRun::y_Ladder_Add(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (rhFrame == nullptr || layer < 0 || layer >= static_cast<int32_t>(rhFrame->layers.size())) return;
    auto& list = rhFrame->layers[static_cast<size_t>(layer)]->pLadders;
    if (!list) list = std::make_unique<CArrayList<void>>();
    // The corners are sorted so that left is never greater than right, nor top greater than
    // bottom. The list owns the new rectangle until y_Ladder_Reset deletes it.
    list->add(new CRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
}

// ---- Run-time backdrops.

namespace {

struct Bkd2Box {
    int32_t left, top, right, bottom;
};

// The drawn place of a run-time backdrop: its image's box with the hot spot at (x - ox, y - oy).
Bkd2Box bkd2Box(CImageBank* bank, const CBkd2& b, int32_t ox, int32_t oy) {
    CImage* img = bank != nullptr ? bank->getImageFromHandle(b.img) : nullptr;
    int32_t hx = add(b.x, -int64_t(ox)), hy = add(b.y, -int64_t(oy));
    // Without an image the backdrop still has a box of one pixel at its hot spot, so it can be
    // tested and deleted like the others.
    if (img == nullptr) return {hx, hy, add(hx, 1), add(hy, 1)};
    // For example, x at 300 with ox 100, xSpot 16 and a width of 32 gives a box from 184 to 216.
    int32_t l = add(hx, -int64_t(img->xSpot)), t = add(hy, -int64_t(img->ySpot));
    return {l, t, add(l, img->width), add(t, img->height)};
}

int32_t bkd2Flags(const CLayer& layer, int16_t obstacle) {
    int32_t f = obstacle == OBST_OBSTACLE ? BKD2_OBSTACLE : obstacle == OBST_PLATFORM ? BKD2_PLATFORM : BKD2_FLAGS;
    if (layer.dwOptions & LAYER_NOSAVE) f |= 0x200;
    return f;
}

}  // namespace

// Takes ownership of the backdrop: on every early return the unique_ptr deletes it, so the caller
// must not use the pointer afterwards. It is added to the layer's list and, if the layer is
// visible, gets its sprites, ladder and mask at once without waiting for a redraw.
void CRun::addBackdrop2(CBkd2* backdrop) {
    std::unique_ptr<CBkd2> record(backdrop);
    if (!record || rhFrame == nullptr) return;
    CRunFrame& f = *rhFrame;
    if (record->nLayer < 0 || record->nLayer >= static_cast<int32_t>(f.layers.size())) return;
    record->rhPtr = this;
    CLayer& layer = *f.layers[static_cast<size_t>(record->nLayer)];
    if (layer.pBkd2) {
        auto& list = *layer.pBkd2;
        for (int32_t i = 0; i < list.size(); i++) {
            auto* b = static_cast<CBkd2*>(list.get(i));
            // A backdrop with the same place, layer and image, and no ink effect of its own, is
            // reused in place of stacking a second one on it. Repeated pasting at one spot thus
            // does not fill the list.
            if (b->x != record->x || b->y != record->y || b->nLayer != record->nLayer || b->img != record->img ||
                b->inkEffect != 0)
                continue;
            // The reused backdrop goes to the end of the list and its sprites to the front, as a
            // newly pasted one would.
            if (i != list.size() - 1) {
                for (CSprite* s : b->pSpr)
                    if (s != nullptr && spriteGen != nullptr) spriteGen->moveSpriteToFront(s);
                list.removeIndex(i);
                list.add(b);
            }
            b->colMode = record->colMode;
            b->obstacleType = record->obstacleType;
            if (b->inkEffect != record->inkEffect || b->inkEffectParam != record->inkEffectParam) {
                b->inkEffect = record->inkEffect;
                b->inkEffectParam = record->inkEffectParam;
                for (CSprite* s : b->pSpr)
                    if (s != nullptr && spriteGen != nullptr)
                        spriteGen->modifSpriteEffect(s, b->inkEffect, b->inkEffectParam);
            }
            return;
        }
    }
    // Each layer holds at most maxObjects run-time backdrops, and one more is dropped without
    // notice.
    if (layer.pBkd2 && layer.pBkd2->size() >= f.maxObjects) return;
    if (!layer.pBkd2) layer.pBkd2 = std::make_unique<CArrayList<void>>();
    int32_t n = layer.pBkd2->size();
    // From here the list owns the record as a raw pointer. n, taken before the add, is its index
    // and sets its z value.
    CBkd2* b = record.release();
    layer.pBkd2->add(b);
    // On a layer that is hidden or being hidden the backdrop only waits in the list, and
    // displayBkd2Layer draws it once the layer is shown.
    if ((layer.dwOptions & (LAYER_TOHIDE | LAYER_VISIBLE)) != LAYER_VISIBLE) return;

    CImageBank* bank = bankOf(*this);
    int32_t ox, oy;
    layerOffset(f, layer, ox, oy);
    Bkd2Box box = bkd2Box(bank, *b, ox, oy);
    Copy copies[4];
    bool needed[4];
    int nc = wrapCopies(f, layer, box.left, box.top, box.right, box.bottom, copies, needed);
    if ((layer.dwOptions & (LAYER_WRAPX | LAYER_WRAPY)) == 0) nc = 1;
    bool cleared = false;  // an addition writes over whatever the mask holds
    for (int c = 0; c < nc; c++) {
        int k = copies[c].k;
        int32_t l = add(box.left, copies[c].dx), t = add(box.top, copies[c].dy);
        int32_t r = add(box.right, copies[c].dx), bt = add(box.bottom, copies[c].dy);
        if (b->obstacleType == OBST_LADDER) y_Ladder_Add(b->nLayer, l, t, r, bt);
        if (inWindow(l, t, r, bt, lastPixel(f.leEditWinWidth), lastPixel(f.leEditWinHeight)) && spriteGen != nullptr) {
            // The sprite is placed by its hot spot, not by the corner of the box, which serves the
            // window test, the ladder and the mask.
            CSprite* s = spriteGen->addSprite(add(b->x - int64_t(ox), copies[c].dx), add(b->y - int64_t(oy), copies[c].dy),
                                              b->img, b->nLayer, BKD2_ZORDER + 4 * n + k, 0,
                                              bkd2Flags(layer, b->obstacleType) | b->spriteFlag, nullptr);
            if (s != nullptr) spriteGen->modifSpriteEffect(s, b->inkEffect, b->inkEffectParam);
            b->pSpr[k] = s;
        }
        if (b->nLayer == 0 && f.colMask && b->obstacleType != OBST_TRANSPARENT) {
            // Ladders and backdrops in box mode enter the mask as full rectangles. Others use the
            // image's mask, and a platform needs a second one made for platforms.
            bool boxShape = b->colMode != CBkd2::COLMODE_MASK || b->obstacleType == OBST_LADDER;
            CMask* shape = boxShape ? nullptr : imageMask(bank, b->img, false);
            CMask* plat = b->obstacleType == OBST_PLATFORM && !boxShape ? imageMask(bank, b->img, true) : nullptr;
            writeColMask(*f.colMask, b->obstacleType, boxShape, shape, plat, add(l, ox), add(t, oy), add(r, ox),
                         add(bt, oy), cleared);
        }
    }
}

// Makes a run-time backdrop from the object's current image, place, layer and ink effect. The
// object itself is left as it is, and addBackdrop2 takes over the new record.
void CRun::activeToBackdrop(CObject* ho, int32_t obstacle, bool) {
    if (ho == nullptr || ho->roc == nullptr) return;
    auto* b = new CBkd2(this);
    b->img = ho->roc->rcImage;
    b->x = ho->hoX;
    b->y = ho->hoY;
    b->nLayer = static_cast<int16_t>(ho->hoLayer);
    b->obstacleType = static_cast<int16_t>(obstacle);
    b->colMode = CBkd2::COLMODE_MASK;
    if (ho->ros != nullptr) {
        if (ho->ros->rsCreaFlags & SF_BOXONLY) b->colMode = CBkd2::COLMODE_BOX;
        b->inkEffect = ho->ros->rsEffect;
        b->inkEffectParam = ho->ros->rsEffectParam;
    }
    addBackdrop2(b);
}

void CRun::deleteAllBackdrop2(int32_t layerIndex) {
    if (rhFrame == nullptr || layerIndex < 0 || layerIndex >= static_cast<int32_t>(rhFrame->layers.size())) return;
    CLayer& layer = *rhFrame->layers[static_cast<size_t>(layerIndex)];
    if (!layer.pBkd2) return;
    for (int32_t i = 0; i < layer.pBkd2->size(); i++) {
        auto* b = static_cast<CBkd2*>(layer.pBkd2->get(i));
        // Sprites go first, since the pointers to them are lost with the record.
        b->delSprites();
        delete b;
    }
    layer.pBkd2.reset();
    // LAYER_REDRAW stops scrollLevel from skipping layer 0, and SCROLL_FULL makes the next screen
    // update rebuild the mask without the deleted obstacles.
    layer.dwOptions |= LAYER_REDRAW;
    rh3Scrolling |= SCROLL_FULL;
}

// Frees the run-time backdrops and ladders of all layers. Unlike deleteAllBackdrop2 it neither
// calls delSprites nor asks for a redraw.
void CRun::freeLayerLists() {
    if (rhFrame == nullptr) return;
    for (size_t i = 0; i < rhFrame->layers.size(); i++) {
        CLayer& layer = *rhFrame->layers[i];
        if (layer.pBkd2) {
            for (int32_t j = 0; j < layer.pBkd2->size(); j++) delete static_cast<CBkd2*>(layer.pBkd2->get(j));
            layer.pBkd2.reset();
        }
        // The rectangles must be deleted before the list goes, because the list does not free
        // them.
        y_Ladder_Reset(static_cast<int32_t>(i));
        layer.pLadders.reset();
    }
}

// Deletes every run-time backdrop of the layer under a point, not just the top one. The point is
// in window coordinates, like the boxes it is compared with. With fine set, a backdrop in mask
// mode is hit only where its image mask has a pixel.
void CRun::deleteBackdrop2At(int32_t layerIndex, int32_t x, int32_t y, bool fine) {
    if (rhFrame == nullptr || layerIndex < 0 || layerIndex >= static_cast<int32_t>(rhFrame->layers.size())) return;
    CRunFrame& f = *rhFrame;
    CLayer& layer = *f.layers[static_cast<size_t>(layerIndex)];
    if (!layer.pBkd2) return;
    CImageBank* bank = bankOf(*this);
    int32_t ox, oy;
    layerOffset(f, layer, ox, oy);
    bool removed = false;
    auto& list = *layer.pBkd2;
    // The index advances only when the backdrop stays, because removeIndex moves the next one into
    // its place.
    for (int32_t i = 0; i < list.size();) {
        auto* b = static_cast<CBkd2*>(list.get(i));
        bool hit = false;
        if (b->nLayer == layerIndex) {
            Bkd2Box box = bkd2Box(bank, *b, ox, oy);
            Copy copies[4] = {{0, 0, 0}};
            bool needed[4];
            int nc = (layer.dwOptions & (LAYER_WRAPX | LAYER_WRAPY))
                         ? wrapCopies(f, layer, box.left, box.top, box.right, box.bottom, copies, needed)
                         : 1;
            for (int c = 0; c < nc && !hit; c++) {
                int64_t l = int64_t(box.left) + copies[c].dx, t = int64_t(box.top) + copies[c].dy;
                int64_t r = int64_t(box.right) + copies[c].dx, bt = int64_t(box.bottom) + copies[c].dy;
                // Right and bottom are exclusive here: a box from 184 to 216 is hit at 184 up to
                // 215.
                if (x < l || x >= r || y < t || y >= bt) continue;
                if (fine && b->colMode == CBkd2::COLMODE_MASK) {
                    CMask* m = imageMask(bank, b->img, false);
                    // Without a mask, or on an empty pixel, this copy is no hit, but the remaining
                    // wrapped copies are still tried.
                    if (m == nullptr || !m->testPoint(static_cast<int>(x - l), static_cast<int>(y - t))) continue;
                }
                hit = true;
            }
        }
        if (!hit) {
            i++;
            continue;
        }
        b->delSprites();
        list.removeIndex(i);
        delete b;
        removed = true;
    }
    if (removed) {
        layer.dwOptions |= LAYER_REDRAW;
        rh3Scrolling |= SCROLL_FULL;
    }
}

// Brings the run-time backdrops of one layer in line with its present offset, much as levelObject
// does for level objects. redrawLevel empties the ladder list beforehand, so the ladders added
// here are not doubled.
void CRun::displayBkd2Layer(CLayer* layer, int32_t nLayer, int32_t flags, int32_t x2edge, int32_t y2edge,
                            bool& maskCleared) {
    if (layer == nullptr || !layer->pBkd2 || rhFrame == nullptr) return;
    CRunFrame& f = *rhFrame;
    auto& list = *layer->pBkd2;
    // The backdrops of a hidden layer, or of one being hidden, have no sprite and no part in the
    // collision mask (layer 0 is redrawn for the mask even while hidden).
    if ((layer->dwOptions & (LAYER_TOHIDE | LAYER_VISIBLE)) != LAYER_VISIBLE) {
        for (int32_t i = 0; i < list.size(); i++) static_cast<CBkd2*>(list.get(i))->delSprites();
        return;
    }
    CImageBank* bank = bankOf(*this);
    int32_t ox, oy;
    layerOffset(f, *layer, ox, oy);
    // Same condition under which redrawLevel cleared the mask, so nothing is written over a kept
    // one.
    bool writeMask = nLayer == 0 && (flags & RL_KEEPMASK) == 0 && f.colMask;
    for (int32_t n = 0; n < list.size(); n++) {
        auto* b = static_cast<CBkd2*>(list.get(n));
        Bkd2Box box = bkd2Box(bank, *b, ox, oy);
        Copy copies[4];
        bool needed[4] = {true, false, false, false};
        int nc = 1;
        copies[0] = {0, 0, 0};
        if (layer->dwOptions & (LAYER_WRAPX | LAYER_WRAPY))
            nc = wrapCopies(f, *layer, box.left, box.top, box.right, box.bottom, copies, needed);
        // Slots whose wrapped copy has vanished are emptied here, as the loop below no longer
        // reaches them.
        for (int k = 1; k < 4; k++)
            if (!needed[k] && b->pSpr[k] != nullptr) {
                if (spriteGen != nullptr) spriteGen->delSprite(b->pSpr[k]);
                b->pSpr[k] = nullptr;
            }
        for (int c = 0; c < nc; c++) {
            int k = copies[c].k;
            int32_t l = add(box.left, copies[c].dx), t = add(box.top, copies[c].dy);
            int32_t r = add(box.right, copies[c].dx), bt = add(box.bottom, copies[c].dy);
            bool boxShape = b->colMode != CBkd2::COLMODE_MASK;
            if (b->obstacleType == OBST_LADDER) {
                y_Ladder_Add(nLayer, l, t, r, bt);
                boxShape = true;
            }
            if (writeMask && b->obstacleType != OBST_TRANSPARENT) {
                CMask* shape = boxShape ? nullptr : imageMask(bank, b->img, false);
                CMask* plat = b->obstacleType == OBST_PLATFORM && !boxShape ? imageMask(bank, b->img, true) : nullptr;
                writeColMask(*f.colMask, b->obstacleType, boxShape, shape, plat, add(l, ox), add(t, oy), add(r, ox),
                             add(bt, oy), maskCleared);
            }
            // Only the sprite depends on the window. The ladder and mask entries of a copy outside
            // the view were already made above.
            if (!inWindow(l, t, r, bt, x2edge, y2edge)) {
                if (b->pSpr[k] != nullptr && spriteGen != nullptr) spriteGen->delSprite(b->pSpr[k]);
                b->pSpr[k] = nullptr;
                continue;
            }
            if (spriteGen == nullptr) continue;
            int32_t hx = add(b->x - int64_t(ox), copies[c].dx), hy = add(b->y - int64_t(oy), copies[c].dy);
            if (b->pSpr[k] != nullptr) {
                spriteGen->modifSprite(b->pSpr[k], hx, hy, b->img);
            } else {
                // The z value follows the place in the list, so copy 1 of the fourth backdrop gets
                // the base plus 13. The ink effect is set only on creation, and an existing sprite
                // keeps the one it has.
                CSprite* s = spriteGen->addSprite(hx, hy, b->img, b->nLayer, BKD2_ZORDER + 4 * n + k, 0,
                                                  bkd2Flags(*layer, b->obstacleType), nullptr);
                if (s != nullptr) spriteGen->modifSpriteEffect(s, b->inkEffect, b->inkEffectParam);
                b->pSpr[k] = s;
            }
        }
    }
}
