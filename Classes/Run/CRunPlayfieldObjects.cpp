/*
 * Gives the playfield its view of the run's objects, working on the object table, frame and layers
 * that the run holds. backgroundObject finds one object by its level handle and describes it as a
 * box relative to the frame's scroll position. updateWindowPos and showAllObjects walk the live
 * objects instead, the first to correct positions after a scroll, the second to hide or show them.
 * The run's new window position and its delta must both be set before updateWindowPos, which
 * derives the old position from them.
 */
#include "CRunPlayfieldObjects.h"

#include "CLOList.h"
#include "CLayer.h"
#include "COIList.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CSpriteGen.h"
#include "ObjectWalk.h"
#include "PlayfieldGeometry.h"

using namespace playfield;

namespace {

constexpr uint32_t OEFLAG_BACKGROUND = 0x2, OEFLAG_MOVEMENTS = 0x10, OEFLAG_SCROLLINGINDEPENDANT = 0x800;
constexpr uint16_t FLAG2_BOXCOLLISION = 0x4;
constexpr int16_t OBJ_EXTENSION = 32;

// The flags of the object's definition (those it was made with when it has none).
uint32_t definitionFlags(const CObject& ho) { return ho.hoCommon != nullptr ? ho.hoCommon->ocOEFlags : ho.hoOEFlags; }

CLayer* layerAt(CRun& run, int32_t index) {
    // Object layer numbers come here unchecked, so callers must handle null for one out of range.
    if (run.rhFrame == nullptr || index < 0 || index >= static_cast<int32_t>(run.rhFrame->layers.size())) return nullptr;
    return run.rhFrame->layers[static_cast<size_t>(index)].get();
}

// Through the object's movement, or straight into its position.
void moveObject(CObject& ho, int64_t x, int64_t y, bool throughMovement) {
    // An object without a movement gets its position written directly even when the movement was
    // asked for; both ways clamp to 32 bits.
    if (throughMovement && ho.rom) {
        ho.rom->setXPosition(add(x, 0));
        ho.rom->setYPosition(add(y, 0));
    } else {
        ho.hoX = add(x, 0);
        ho.hoY = add(y, 0);
    }
}

// A window coordinate as the layer sees it: scaled by its coefficient on the axes it scrolls by it.
int64_t onLayer(int64_t window, bool scaled, double coef) { return scaled ? saturate(double(window) * coef) : window; }

}  // namespace

CRunPlayfieldObjects& CRunPlayfieldObjects::instance() {
    static CRunPlayfieldObjects objects;
    return objects;
}

bool CRunPlayfieldObjects::backgroundObject(CRun& run, const CLO& lo, BackgroundObject& out) {
    COI* oi = run.rhApp != nullptr && run.rhApp->OIList ? run.rhApp->OIList->getOIFromHandle(lo.loOiHandle) : nullptr;
    const auto* oc = oi != nullptr ? dynamic_cast<const CObjectCommon*>(oi->oiOC.get()) : nullptr;
    // The cast gives null for a definition of another kind, so such level objects are refused
    // along with those not flagged as background.
    if (oc == nullptr || (oc->ocOEFlags & OEFLAG_BACKGROUND) == 0 || run.rhFrame == nullptr) return false;
    CObject* ho = run.find_HeaderObject(lo.loHandle);
    if (ho == nullptr) return false;
    // From frame to window coordinates, then from hot spot to corner: hoX 500, leX 200 and a spot
    // of 16 give left 284.
    out.left = add(int64_t(ho->hoX) - run.rhFrame->leX, -int64_t(ho->hoImgXSpot));
    out.top = add(int64_t(ho->hoY) - run.rhFrame->leY, -int64_t(ho->hoImgYSpot));
    out.width = ho->hoImgWidth;
    out.height = ho->hoImgHeight;
    // Bits 4 and 5 hold the type, so 0x20 gives 2, OBST_PLATFORM; OBST_TRANSPARENT (4) cannot come
    // out of two bits.
    out.obstacleType = static_cast<int16_t>((oc->ocFlags2 >> 4) & 3);
    out.boxCollision = (oc->ocFlags2 & FLAG2_BOXCOLLISION) != 0;
    out.mask = ho->getCollisionMask(0);
    out.object = ho;
    out.drawable = ho;
    out.extension = ho->hoType >= OBJ_EXTENSION;
    return true;
}

void CRunPlayfieldObjects::updateWindowPos(CRun& run, bool mustMove) {
    const int64_t deltaX = run.rh4WindowDeltaX, deltaY = run.rh4WindowDeltaY;
    const int64_t newX = run.rhWindowX, newY = run.rhWindowY;
    const int64_t oldX = newX - deltaX, oldY = newY - deltaY;
    forEachLiveObject(run, [&](CObject* ho) {
        uint32_t flags = definitionFlags(*ho);
        bool background = (flags & OEFLAG_BACKGROUND) != 0;
        // Without a move, positions stay as they are and only the non-background objects are
        // displayed.
        if (!mustMove) {
            if (!background) ho->display();
            return;
        }
        if (flags & OEFLAG_SCROLLINGINDEPENDANT) {
            // It keeps its place on the screen.
            moveObject(*ho, ho->hoX + deltaX, ho->hoY + deltaY, true);
        } else if (const CLayer* layer = layerAt(run, ho->hoLayer)) {
            // It keeps its place on its layer.
            bool sx = (layer->dwOptions & LAYER_XCOEF) != 0, sy = (layer->dwOptions & LAYER_YCOEF) != 0;
            // With hoX 300, a scroll from 100 to 110, coefficient 0.5 and dx 0, this gives 300 +
            // 10 + 50 - 55 = 305: on screen the object shifts by 5, not 10. Unscaled, the terms
            // cancel and hoX stays 300. Both positions are scaled rather than the delta, so that
            // truncation does not add up over small scrolls.
            int64_t x = int64_t(ho->hoX) + deltaX + onLayer(oldX, sx, layer->xCoef) - onLayer(newX, sx, layer->xCoef) -
                        layer->dx;
            int64_t y = int64_t(ho->hoY) + deltaY + onLayer(oldY, sy, layer->yCoef) - onLayer(newY, sy, layer->yCoef) -
                        layer->dy;
            moveObject(*ho, x, y, (flags & OEFLAG_MOVEMENTS) != 0);
        }
        // Reached also by objects whose layer number is invalid, which were not moved.
        if (!background) ho->modif();
    });
}

void CRunPlayfieldObjects::showAllObjects(CRun& run, int32_t layer, bool show) {
    forEachLiveObject(run, [&](CObject* ho) {
        // Layer -1 takes in the objects of all layers.
        if ((layer != -1 && ho->hoLayer != layer) || !ho->ros) return;
        CRSpr& ros = *ho->ros;
        CSprite* sprite = ho->roc ? ho->roc->rcSprite : nullptr;
        if (sprite != nullptr && run.spriteGen != nullptr) run.spriteGen->activeSprite(sprite, 1, CRect{});
        if (!show) {
            ros.obHide();
        } else if (ros.rsFlags & CRSpr::RSFLAG_SHOWN) {
            // Shown while its layer still counts as hidden: the layer the sprite part looks at is made
            // visible, without pending changes, for the time of the show.
            CLayer* own = layerAt(run, ros.rsLayer);
            int32_t kept = own != nullptr ? own->dwOptions : 0;
            // Found by rsLayer, while the filter above uses hoLayer.
            if (own != nullptr) own->dwOptions = (kept & ~(LAYER_TOHIDE | LAYER_TOSHOW)) | LAYER_VISIBLE;
            ros.obShow();
            // Puts back the whole option word, pending show or hide bits included, so nothing
            // obShow changes in it survives.
            if (own != nullptr) own->dwOptions = kept;
        }
        ros.rsFlash = 0;
    });
}
