/*
 * Keeps sprites in a sorted linked list, carries their changes from one tick to the next, draws
 * them and answers collision queries. Positions, images and boxes are first written to pending
 * fields (the ones ending in new) and SF_CHANGED is set; spriteUpdate copies them to the current
 * fields, which drawing and the queries read. Removal is either immediate, through killSprite and
 * winFreeSprite, or marked by delSprite and carried out by spriteClear. The layer queries stop
 * early and the sorted insertions stop at the first fitting place, so both depend on the list
 * staying in ascending order of layer key. The sprite queries share one walk, forEachMet, which
 * compares boxes first and masks only when the boxes overlap.
 */
#include "CSpriteGen.h"

#include <algorithm>
#include <cmath>

#include "CImageBank.h"
#include "CRenderer.h"
#include "CValue.h"
#include "IDrawable.h"

namespace {
// Layer 3 gives key 6 for its background sprites and 7 for its ordinary ones, so a plain
// comparison of keys puts the background first. The unsigned multiplication keeps large layers
// from overflowing a signed integer before the result is cut to 16 bits.
int16_t layerKey(int32_t layer, bool background) {
    return static_cast<int16_t>(static_cast<uint32_t>(layer) * 2u + (background ? 0u : 1u));
}
// In C++ the remainder takes the sign of the dividend, so -90 gives -90 and then 270, while 360
// gives 0. The result lies in 0 to 359 and therefore fits the 16-bit sprAngle.
int32_t normaliseAngle(int32_t angle) {
    int32_t a = angle % 360;
    return a < 0 ? a + 360 : a;
}
// modifSpriteEx compares and replaces these two bits together.
constexpr int32_t kSmoothFlags = SF_SMOOTHSCALE | SF_SMOOTHROTATE;
}  // namespace

CSpriteGen::~CSpriteGen() {
    CSprite* s = firstSprite;
    while (s != nullptr) {
        // The link has to be read before the sprite is deleted.
        CSprite* next = s->objNext;
        delete s;
        s = next;
    }
}

// The bank and the application are kept as plain pointers, so the bank must outlive the use of the
// list for drawing and masks.
std::unique_ptr<CSpriteGen> CSpriteGen::initWithBank(CImageBank* imageBank, CRunApp* application) {
    auto list = std::make_unique<CSpriteGen>();
    list->bank = imageBank;
    list->app = application;
    return list;
}

// ---- links

void CSpriteGen::unlink(CSprite* s) {
    if (s->objPrev != nullptr) s->objPrev->objNext = s->objNext; else firstSprite = s->objNext;
    if (s->objNext != nullptr) s->objNext->objPrev = s->objPrev; else lastSprite = s->objPrev;
    s->objPrev = s->objNext = nullptr;
}

// The sprite must not be linked at this point, because its old links are overwritten without
// repairing its former neighbours.
void CSpriteGen::insertBefore(CSprite* s, CSprite* next) {
    CSprite* prev = next != nullptr ? next->objPrev : lastSprite;
    s->objPrev = prev;
    s->objNext = next;
    if (prev != nullptr) prev->objNext = s; else firstSprite = s;
    if (next != nullptr) next->objPrev = s; else lastSprite = s;
}

void CSpriteGen::exchangePlaces(CSprite* a, CSprite* b) {
    if (a == b) return;
    // Neighbours need their own cases: the general branch would remember b as the sprite after a,
    // and then insert b before itself. Here the order a, b, c becomes b, a, c by moving a alone.
    if (a->objNext == b) {
        unlink(a);
        insertBefore(a, b->objNext);
    } else if (b->objNext == a) {
        unlink(b);
        insertBefore(b, a->objNext);
    } else {
        // Both successors are noted before either sprite is unlinked, since unlink clears the
        // links. From a, x, b, y the two insertions give b, x, a, y; a null successor means the
        // end of the list.
        CSprite* afterA = a->objNext;
        CSprite* afterB = b->objNext;
        unlink(a);
        unlink(b);
        insertBefore(a, afterB);
        insertBefore(b, afterA);
    }
}

// The new sprite goes to the end whatever its key, so the list may be out of order until the
// caller has filled in layer and z-order and called sortLastSprite. The list takes ownership of
// the released pointer.
CSprite* CSpriteGen::winAllocSprite() {
    CSprite* s = CSprite::initWithBank(bank).release();
    insertBefore(s, nullptr);
    nSprites++;
    return s;
}

// Only frees and counts down; the caller must have unlinked the sprite first, or its neighbours
// would keep pointing to freed memory.
void CSpriteGen::release(CSprite* s) {
    nSprites--;
    delete s;
}

// Frees at once, without a kill notice to the owner.
void CSpriteGen::winFreeSprite(CSprite* sprite) {
    if (sprite == nullptr || sprite->detached) return;  // a detached sprite is freed by whoever detached it
    unlink(sprite);
    release(sprite);
}

IDrawable* CSpriteGen::drawableOf(const CSprite* s) {
    // A sprite marked for deletion without kill notice may outlive its owner.
    if ((s->sprFlags & (SF_TOKILL | SF_NOKILLNOTICE)) == (SF_TOKILL | SF_NOKILLNOTICE)) return nullptr;
    return s->sprRout;
}

// ---- adding and changing

CSprite* CSpriteGen::addSprite(int32_t x, int32_t y, int16_t image, int16_t layer, int32_t zOrder, int32_t backColor,
                               int32_t flags, CObject* object) {
    CSprite* s = winAllocSprite();
    s->bank = bank;
    // State bits passed in by the caller are dropped so that the sprite starts neither doomed nor
    // marked as drawn. SF_OWNERDRAW goes too, because no drawable is set here.
    s->sprFlags = (flags & ~(SF_TOKILL | SF_RECALC | SF_CHANGED | SF_DRAWNMARK | SF_OWNERDRAW | SF_CREATOR4000)) |
                  SF_CHANGED;
    s->sprLayer = layerKey(layer, (flags & SF_BACKGROUND) != 0);
    s->sprZOrder = zOrder;
    s->sprX = s->sprXnew = x;
    s->sprY = s->sprYnew = y;
    s->sprImg = s->sprImgNew = image;
    s->sprExtraInfo = object;
    s->sprEffect = 0x10000000, s->sprEffectParam = 0;
    s->sprScaleX = s->sprScaleY = 1.0f;
    s->sprAngle = 0;
    s->sprBackColor = (flags & SF_BACKCOLOR) ? backColor : 0;
    // Comes after position, image, scale and angle have been set, since the box is worked out from
    // the sprite's own fields.
    s->updateBoundingBox();
    // The pending box is made current at once, so queries can meet the sprite before the next
    // spriteUpdate.
    s->sprX1 = s->sprX1new, s->sprY1 = s->sprY1new, s->sprX2 = s->sprX2new, s->sprY2 = s->sprY2new;
    // Needs sprLayer and sprZOrder in place, as they decide where the sprite goes.
    sortLastSprite(s);
    return s;
}

// The box comes from the caller instead of an image, and no bounding box is computed. The drawable
// is kept as a plain pointer and is called for drawing, masks and the kill notice.
CSprite* CSpriteGen::addOwnerDrawSprite(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t layer,
                                        int32_t zOrder, int32_t backColor, int32_t flags, CObject* object,
                                        IDrawable* drawable) {
    CSprite* s = winAllocSprite();
    s->sprX = s->sprXnew = x1;
    s->sprY = s->sprYnew = y1;
    s->sprX1 = s->sprX1new = x1, s->sprY1 = s->sprY1new = y1;
    s->sprX2 = s->sprX2new = x2, s->sprY2 = s->sprY2new = y2;
    s->sprLayer = layerKey(layer, (flags & SF_BACKGROUND) != 0);
    s->sprZOrder = zOrder;
    s->sprExtraInfo = object;
    s->sprRout = drawable;
    s->sprFlags = (flags & ~(SF_TOKILL | SF_RECALC | SF_CHANGED | SF_DRAWNMARK | SF_OWNERDRAW)) | SF_OWNERDRAW |
                  SF_CHANGED;
    s->sprEffect = 0x10000000, s->sprEffectParam = 0;
    s->sprScaleX = s->sprScaleY = 1.0f;
    s->sprAngle = 0;
    s->sprBackColor = (flags & SF_BACKCOLOR) ? backColor : 0;
    sortLastSprite(s);
    return s;
}

CSprite* CSpriteGen::modifSprite(CSprite* sprite, int32_t x, int32_t y, int16_t image) {
    if (sprite == nullptr) return nullptr;
    // Compared with the pending values: a move and a move back within one tick both count.
    if (sprite->sprXnew == x && sprite->sprYnew == y && sprite->sprImgNew == image) return sprite;
    // Only a sprite that is rotated or scaled is marked for SF_RECALC when its image changes.
    bool turned = sprite->sprAngle != 0 || sprite->sprScaleX != 1.0f || sprite->sprScaleY != 1.0f;
    if (sprite->sprImgNew != image && turned) sprite->sprFlags |= SF_RECALC;
    sprite->sprXnew = x, sprite->sprYnew = y, sprite->sprImgNew = image;
    sprite->updateBoundingBox();
    sprite->sprFlags |= SF_CHANGED;
    return sprite;
}

// Position, image and box wait for spriteUpdate, while scale, angle and smoothing have no pending
// copy and are replaced at once. Without any difference the sprite is returned with its flags
// untouched.
CSprite* CSpriteGen::modifSpriteEx(CSprite* sprite, int32_t x, int32_t y, int16_t image, float scaleX, float scaleY,
                                   bool scaleFlag, int32_t angle, bool rotateFlag) {
    if (sprite == nullptr) return nullptr;
    // Done before the comparison, so that 360 counts as equal to a stored 0.
    angle = normaliseAngle(angle);
    if (!(scaleX >= 0.0f)) scaleX = 0.0f;  // below 0 (or not a number)
    if (!(scaleY >= 0.0f)) scaleY = 0.0f;
    int32_t smooth = (scaleFlag ? SF_SMOOTHSCALE : 0) | (rotateFlag ? SF_SMOOTHROTATE : 0);
    bool sameLook = sprite->sprScaleX == scaleX && sprite->sprScaleY == scaleY && sprite->sprAngle == angle &&
                    (sprite->sprFlags & kSmoothFlags) == smooth && sprite->sprImgNew == image;
    if (sameLook && sprite->sprXnew == x && sprite->sprYnew == y) return sprite;
    // Must be read before the new scale and angle are stored below, because it asks whether the
    // sprite was already turned or scaled.
    bool turned = sprite->sprAngle != 0 || sprite->sprScaleX != 1.0f || sprite->sprScaleY != 1.0f;
    if (!sameLook && turned) sprite->sprFlags |= SF_RECALC;
    sprite->sprXnew = x, sprite->sprYnew = y, sprite->sprImgNew = image;
    sprite->sprScaleX = scaleX, sprite->sprScaleY = scaleY;
    sprite->sprAngle = static_cast<int16_t>(angle);
    sprite->sprFlags = (sprite->sprFlags & ~kSmoothFlags) | smooth;
    sprite->updateBoundingBox();
    sprite->sprFlags |= SF_CHANGED;
    return sprite;
}

// The effect is written straight to the current fields and is not compared with the old one, so
// each call marks the sprite as changed.
CSprite* CSpriteGen::modifSpriteEffect(CSprite* sprite, int32_t inkEffect, int32_t inkEffectParam) {
    if (sprite == nullptr) return nullptr;
    sprite->sprEffect = inkEffect, sprite->sprEffectParam = inkEffectParam;
    sprite->sprFlags |= SF_CHANGED;
    return sprite;
}

// Only the pending box is set; spriteUpdate makes it current, and drawSprite then passes its top
// left corner to the owner.
CSprite* CSpriteGen::modifOwnerDrawSprite(CSprite* sprite, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (sprite == nullptr) return nullptr;
    sprite->sprX1new = x1, sprite->sprY1new = y1, sprite->sprX2new = x2, sprite->sprY2new = y2;
    sprite->sprFlags |= SF_CHANGED;
    return sprite;
}

// The flag asks for smooth scaling. A change of the flag alone counts as a change, and a negative
// or not-a-number factor becomes 0.
void CSpriteGen::setSpriteScale(CSprite* sprite, float scaleX, float scaleY, bool flag) {
    if (sprite == nullptr) return;
    if (!(scaleX >= 0.0f)) scaleX = 0.0f;
    if (!(scaleY >= 0.0f)) scaleY = 0.0f;
    bool smooth = (sprite->sprFlags & SF_SMOOTHSCALE) != 0;
    if (sprite->sprScaleX == scaleX && sprite->sprScaleY == scaleY && smooth == flag) return;
    sprite->sprScaleX = scaleX, sprite->sprScaleY = scaleY;
    sprite->sprFlags = (sprite->sprFlags & ~SF_SMOOTHSCALE) | SF_CHANGED | SF_RECALC | (flag ? SF_SMOOTHSCALE : 0);
    sprite->updateBoundingBox();
}

void CSpriteGen::setSpriteAngle(CSprite* sprite, int32_t angle, bool flag) {
    if (sprite == nullptr) return;
    // Brings the angle into the stored range first, so -90 on a sprite already at 270 changes
    // nothing unless the smoothing flag differs.
    angle = normaliseAngle(angle);
    bool smooth = (sprite->sprFlags & SF_SMOOTHROTATE) != 0;
    if (sprite->sprAngle == angle && smooth == flag) return;
    sprite->sprAngle = static_cast<int16_t>(angle);
    sprite->sprFlags = (sprite->sprFlags & ~SF_SMOOTHROTATE) | SF_CHANGED | SF_RECALC | (flag ? SF_SMOOTHROTATE : 0);
    sprite->updateBoundingBox();
}

// ---- order

void CSpriteGen::sortLastSprite(CSprite* sprite) {
    if (sprite == nullptr) return;
    CSprite* place = sprite;  // the sprite goes before this one
    for (CSprite* p = sprite->objPrev; p != nullptr; p = p->objPrev) {
        if (sprite->sprLayer < p->sprLayer) {
            place = p;
            continue;
        }
        if (sprite->sprLayer == p->sprLayer) {
            while (p != nullptr && p->sprLayer == sprite->sprLayer && p->sprZOrder > sprite->sprZOrder) {
                place = p;
                p = p->objPrev;
            }
        }
        // Leaves the loop here because p may have become null in the inner walk, and the loop step
        // would then dereference it.
        break;
    }
    if (place == sprite) return;
    unlink(sprite);
    insertBefore(sprite, place);
}

// Exchanges the z-orders along with the places, so the z-order sequence along the list stays as it
// was: places holding 2 and 5 still hold 2 and 5 afterwards. The layer keys are not exchanged, so
// both sprites must have the same key for the list to stay sorted.
void CSpriteGen::swapSprites(CSprite* a, CSprite* b) {
    if (a == nullptr || b == nullptr || a == b) return;
    exchangePlaces(a, b);
    std::swap(a->sprZOrder, b->sprZOrder);
}

// The sprite becomes the last of its new key, in front of the sprites already there, and keeps its
// background or ordinary kind.
void CSpriteGen::setSpriteLayer(CSprite* sprite, int32_t layer) {
    if (sprite == nullptr) return;
    int16_t key = layerKey(layer, (sprite->sprFlags & SF_BACKGROUND) != 0);
    if (key == sprite->sprLayer) return;
    bool grew = key > sprite->sprLayer;
    sprite->sprLayer = key;
    // Going up, the walk passes all keys up to and including the new one; going down, it passes
    // only keys above it. Both end right after the last sprite of the new key, or where that key
    // would belong.
    if (grew) {
        CSprite* next = sprite->objNext;
        while (next != nullptr && next->sprLayer <= key) next = next->objNext;
        if (next != sprite->objNext) {
            unlink(sprite);
            insertBefore(sprite, next);
        }
    } else {
        CSprite* prev = sprite->objPrev;
        while (prev != nullptr && prev->sprLayer > key) prev = prev->objPrev;
        if (prev != sprite->objPrev) {
            unlink(sprite);
            // Read after the unlinking, so that both prev->objNext and firstSprite already leave
            // the moved sprite out.
            insertBefore(sprite, prev != nullptr ? prev->objNext : firstSprite);
        }
    }
    CSprite* prev = sprite->objPrev;
    // One more than the sprite before it in the same key, so after a z-order of 7 it gets 8; the
    // first sprite of a key gets 1.
    sprite->sprZOrder = (prev != nullptr && prev->sprLayer == key)
                            ? static_cast<int32_t>(static_cast<uint32_t>(prev->sprZOrder) + 1u)
                            : 1;
    sprite->sprFlags |= SF_CHANGED;
    if (!(sprite->sprFlags & SF_HIDDEN)) activeSprite(sprite, 1, CRect{});
}

namespace {
CSprite* neighbour(const CSprite* s, bool forward) { return forward ? s->objNext : s->objPrev; }
}  // namespace

// Exchanges the sprite with its neighbours in one direction while they have its key, until it has
// passed the other sprite (null: to the end of the key). Nothing when the other sprite is not of its
// key on that side.
void CSpriteGen::moveWithinKey(CSprite* sprite, CSprite* other, bool forward) {
    if (sprite == nullptr || sprite == other) return;
    // Checked before anything moves, so a sprite that cannot be reached in this direction leaves
    // the order as it was.
    if (other != nullptr) {
        const CSprite* n = neighbour(sprite, forward);
        while (n != nullptr && n != other && n->sprLayer == sprite->sprLayer) n = neighbour(n, forward);
        if (n != other || other->sprLayer != sprite->sprLayer) return;
    }
    // The neighbour is looked up again after each swap because the sprite has moved. Moving A to
    // the end of A1, B2, C3 gives B1, A2, C3 and then B1, C2, A3: the z-orders stay with the
    // places.
    for (CSprite* n = neighbour(sprite, forward); n != nullptr && n->sprLayer == sprite->sprLayer;
         n = neighbour(sprite, forward)) {
        swapSprites(sprite, n);
        if (n == other) break;
    }
    if (!(sprite->sprFlags & SF_HIDDEN)) activeSprite(sprite, 1, CRect{});
}

// Compares key and z-order, not places in the list, so for two sprites equal in both neither this
// nor isSpriteAfter is true.
bool CSpriteGen::isSpriteBefore(const CSprite* a, const CSprite* b) {
    if (a == nullptr || b == nullptr) return false;
    return a->sprLayer < b->sprLayer || (a->sprLayer == b->sprLayer && a->sprZOrder < b->sprZOrder);
}

bool CSpriteGen::isSpriteAfter(const CSprite* a, const CSprite* b) {
    if (a == nullptr || b == nullptr) return false;
    return a->sprLayer > b->sprLayer || (a->sprLayer == b->sprLayer && a->sprZOrder > b->sprZOrder);
}

// ---- walking

CSprite* CSpriteGen::getFirstSprite(int32_t layer, int32_t flags) {
    if (layer == -1) return firstSprite;
    int16_t key = layerKey(layer, (flags & 1) != 0);
    for (CSprite* s = firstSprite; s != nullptr; s = s->objNext) {
        if (s->sprLayer == key) return s;
        // Keys only grow along the list, so nothing further on can match.
        if (s->sprLayer > key) break;
    }
    return nullptr;
}

CSprite* CSpriteGen::getLastSprite(int32_t layer, int32_t flags) {
    if (layer == -1) return lastSprite;
    int16_t key = layerKey(layer, (flags & 1) != 0);
    for (CSprite* s = lastSprite; s != nullptr; s = s->objPrev) {
        if (s->sprLayer == key) return s;
        if (s->sprLayer < key) break;
    }
    return nullptr;
}

namespace {
bool wantedKind(const CSprite* s, int32_t flags) {
    return ((s->sprFlags & SF_BACKGROUND) != 0) == ((flags & 1) != 0);
}
}  // namespace

// With bit 2 only the direct neighbour is considered, and it must share the key. Without it the
// walk crosses layers and skips the other kind, so from an ordinary sprite of layer 1 it passes
// the backgrounds of layer 2 to reach that layer's ordinary sprites.
CSprite* CSpriteGen::getNextSprite(CSprite* sprite, int32_t flags) {
    if (sprite == nullptr) return nullptr;
    if (flags & 2) {
        CSprite* n = sprite->objNext;
        return n != nullptr && wantedKind(n, flags) && n->sprLayer == sprite->sprLayer ? n : nullptr;
    }
    for (CSprite* n = sprite->objNext; n != nullptr; n = n->objNext)
        if (wantedKind(n, flags)) return n;
    return nullptr;
}

CSprite* CSpriteGen::getPrevSprite(CSprite* sprite, int32_t flags) {
    if (sprite == nullptr) return nullptr;
    if (flags & 2) {
        CSprite* p = sprite->objPrev;
        return p != nullptr && wantedKind(p, flags) && p->sprLayer == sprite->sprLayer ? p : nullptr;
    }
    for (CSprite* p = sprite->objPrev; p != nullptr; p = p->objPrev)
        if (wantedKind(p, flags)) return p;
    return nullptr;
}

// ---- flags, hiding and deletion

void CSpriteGen::showSprite(CSprite* sprite, bool show) {
    if (sprite == nullptr) return;
    if (show) {
        // Also cancels a hide that is still waiting for spriteClear.
        sprite->sprFlags &= ~(SF_TOHIDE | SF_HIDDEN);
        if (sprite->sprFlags & SF_ACTIVE) sprite->sprFlags |= SF_CHANGED;
    } else if (!(sprite->sprFlags & SF_HIDDEN)) {
        sprite->killSpriteZone();
        sprite->sprFlags |= SF_HIDDEN;
    }
}

// A null sprite applies the action to the whole list; the rectangle is not used. The two cases
// differ: for one sprite an unknown action does nothing and SF_CHANGED is set even when it is
// hidden, while the list walk leaves hidden sprites unmarked.
void CSpriteGen::activeSprite(CSprite* sprite, int32_t action, CRect) {
    if (sprite != nullptr) {
        switch (action) {
            case 0: sprite->sprFlags |= SF_ACTIVE | SF_CHANGED; break;
            case 1: sprite->sprFlags |= SF_CHANGED; break;
            case 2: sprite->sprFlags &= ~SF_ACTIVE; break;
            case 4: sprite->sprFlags &= ~SF_NOTDRAWN; break;
            case 8: sprite->sprFlags |= SF_NOTDRAWN; break;
            default: break;
        }
        return;
    }
    for (CSprite* s = firstSprite; s != nullptr; s = s->objNext) {
        bool hidden = (s->sprFlags & SF_HIDDEN) != 0;
        switch (action) {
            case 0:
                s->sprFlags |= SF_ACTIVE;
                if (!hidden) s->sprFlags |= SF_CHANGED;
                break;
            case 1:
                if (!hidden) s->sprFlags |= SF_CHANGED;
                break;
            case 4: s->sprFlags &= ~SF_NOTDRAWN; break;
            case 8: s->sprFlags |= SF_NOTDRAWN; break;
            case 17:
                if (!hidden && !(s->sprFlags & SF_BACKGROUND)) s->sprFlags |= SF_CHANGED;
                break;
            // Action 2 arrives here in the list walk, and so does any value without a case of its
            // own.
            default: s->sprFlags &= ~SF_ACTIVE; break;
        }
    }
}

// Removes the sprite at once, so the pointer is invalid after the call. The fast form skips the
// notice to the owner.
void CSpriteGen::killSprite(CSprite* sprite, bool fast) {
    if (sprite == nullptr || sprite->detached) return;
    sprite->killSpriteZone();
    // Unlinked before the notice, so that the owner may change the list, this sprite included.
    unlink(sprite);
    // Makes a nested killSprite or winFreeSprite on this sprite return at once, so that it is
    // unlinked and freed only once.
    sprite->detached = true;
    if (!fast && (sprite->sprFlags & SF_OWNERDRAW) && !(sprite->sprFlags & SF_NOKILLNOTICE) &&
        sprite->sprRout != nullptr)
        sprite->sprRout->spriteKill(sprite);
    // Freed only after the notice, since the owner is handed the sprite in spriteKill.
    release(sprite);
}

// Only marks the sprite; its memory stays valid until spriteClear. Without SF_COLLIDES it drops
// out at once from the queries that do not pass SCF_ALL.
void CSpriteGen::delSprite(CSprite* sprite) {
    if (sprite == nullptr) return;
    bool visibleActive = (sprite->sprFlags & SF_ACTIVE) && !(sprite->sprFlags & SF_HIDDEN);
    sprite->sprFlags = (sprite->sprFlags & ~SF_COLLIDES) | SF_TOKILL | SF_CHANGED;
    if (visibleActive) sprite->sprFlags &= ~SF_ACTIVE;
}

// ---- the passes

void CSpriteGen::spriteClear() {
    // The sprites to free are unlinked during the walk and their owners hear of it afterwards, so
    // that an owner deleting other sprites in its notice never leaves the walk on a freed sprite.
    CSprite* doomed = nullptr;
    // The doomed sprites are chained through objNext, which unlink has just cleared. Appending at
    // the tail keeps the notices in list order.
    CSprite* doomedLast = nullptr;
    CSprite* s = firstSprite;
    while (s != nullptr) {
        // Read before the sprite is unlinked, because unlink clears objNext and the chain of
        // doomed sprites reuses it.
        CSprite* next = s->objNext;
        if (s->sprFlags & SF_TOHIDE) {
            s->killSpriteZone();
            s->sprFlags = (s->sprFlags & ~SF_TOHIDE) | SF_HIDDEN;
        }
        if (s->sprFlags & SF_TOKILL) {
            s->killSpriteZone();
            unlink(s);
            s->detached = true;
            if (doomedLast != nullptr) doomedLast->objNext = s; else doomed = s;
            doomedLast = s;
        }
        s = next;
    }
    while (doomed != nullptr) {
        CSprite* d = doomed;
        // The chain moves on before the notice, so it no longer depends on the sprite about to be
        // freed.
        doomed = d->objNext;
        d->objNext = nullptr;
        if ((d->sprFlags & SF_OWNERDRAW) && !(d->sprFlags & SF_NOKILLNOTICE) && d->sprRout != nullptr)
            d->sprRout->spriteKill(d);
        release(d);
    }
}

// Makes the pending values current. SF_CHANGED stays set here and is cleared by winDrawSprites, so
// a sprite that is not drawn keeps the mark and is copied again at the next update.
void CSpriteGen::spriteUpdate() {
    for (CSprite* s = firstSprite; s != nullptr; s = s->objNext) {
        if (s->sprFlags & SF_CHANGED) {
            s->sprX = s->sprXnew, s->sprY = s->sprYnew;
            s->sprX1 = s->sprX1new, s->sprY1 = s->sprY1new, s->sprX2 = s->sprX2new, s->sprY2 = s->sprY2new;
            // An owner-drawn sprite has no image to carry over.
            if (!(s->sprFlags & SF_OWNERDRAW)) s->sprImg = s->sprImgNew;
        }
        if (s->sprFlags & SF_RECALC) {
            recalcSpriteSurface(s);
            s->sprFlags &= ~SF_RECALC;
        }
    }
}

void CSpriteGen::drawSprite(CSprite* sprite, CRenderer* renderer) {
    if (sprite == nullptr) return;
    if (sprite->sprFlags & SF_OWNERDRAW) {
        // Drawn by its owner only: an owner-drawn sprite has no image of its own.
        if (IDrawable* d = drawableOf(sprite)) d->spriteDraw(renderer, sprite, bank, sprite->sprX1, sprite->sprY1);
        return;
    }
    sprite->draw(renderer);
}

// Sprites later in the list are drawn over earlier ones. The flags and the next link are read
// after the drawing call, so an owner must not free its sprite from within spriteDraw.
void CSpriteGen::winDrawSprites(CRenderer* renderer) {
    for (CSprite* s = firstSprite; s != nullptr; s = s->objNext) {
        if (s->sprFlags & (SF_HIDDEN | SF_NOTDRAWN)) continue;
        drawSprite(s, renderer);
        s->sprFlags &= ~(SF_CHANGED | SF_DRAWNMARK);
    }
}

// Draws an image directly without creating a sprite. Nothing happens when the renderer, the bank
// or the image is null.
void CSpriteGen::pasteSpriteEffect(CRenderer* renderer, int16_t image, int32_t x, int32_t y, int32_t flags,
                                   int32_t inkEffect, int32_t inkEffectParam) {
    if (renderer == nullptr || bank == nullptr) return;
    CImage* img = bank->getImageFromHandle(image);
    if (img == nullptr) return;
    // With bit 1 the given point is the hot spot, so x 100 with a hot spot at 16 draws from 84;
    // otherwise it is the top left corner.
    if (flags & 1) {
        x = static_cast<int32_t>(static_cast<int64_t>(x) - img->xSpot);
        y = static_cast<int32_t>(static_cast<int64_t>(y) - img->ySpot);
    }
    renderer->renderImage(img, x, y, img->width, img->height, inkEffect, inkEffectParam);
}

// ---- masks

CMask* CSpriteGen::getSpriteMask(CSprite* sprite, int16_t image, int32_t flags, int32_t angle, double scaleX,
                                 double scaleY) {
    CImage* img = nullptr;
    if (CMask* owners = ownerMask(sprite, image, &img)) return owners;
    return img != nullptr ? img->getMask(flags, angle, scaleX, scaleY) : nullptr;
}

CMask* CSpriteGen::getSpriteMask(CSprite* sprite, int16_t image, int32_t flags) {
    CImage* img = nullptr;
    if (CMask* owners = ownerMask(sprite, image, &img)) return owners;
    return img != nullptr ? img->getMask(flags) : nullptr;
}

CMask* CSpriteGen::ownerMask(CSprite* sprite, int16_t image, CImage** img) {
    if (sprite == nullptr) return nullptr;
    if (sprite->sprFlags & SF_OWNERDRAW) {
        IDrawable* d = drawableOf(sprite);
        // The image stays unset here, so an owner that gives no mask makes getSpriteMask return
        // null too.
        return d != nullptr ? d->spriteGetMask() : nullptr;
    }
    if (image == -1) image = sprite->sprImg;
    if (image != -1 && bank != nullptr) *img = bank->getImageFromHandle(image);
    return nullptr;
}

// ---- collision queries

bool CSpriteGen::candidate(const CSprite* s, int32_t key, int32_t flags) const {
    // A negative key means all layers, and only the lowest bit of the sprite's key counts: even
    // keys are background, odd ones ordinary. Otherwise the key must match exactly.
    if (key >= 0 ? s->sprLayer != key : ((s->sprLayer & 1) == 0) != ((flags & SCF_BACKGROUND) != 0)) return false;
    if (!(flags & SCF_ALL) && !(s->sprFlags & SF_COLLIDES)) return false;
    if ((flags & (SCF_BACKGROUND | SCF_NOPLATFORM)) == (SCF_BACKGROUND | SCF_NOPLATFORM) &&
        (s->sprFlags & SF_PLATFORM))
        return false;
    return true;
}

namespace {
// The mask flags of a candidate: its platform mask when background sprites are tested.
int32_t maskFlagsOf(const CSprite* s, int32_t flags) {
    return (flags & SCF_BACKGROUND) && (s->sprFlags & SF_PLATFORM) ? 1 : 0;
}
// Layer -1 must not go through layerKey, as the queries use a negative key to mean all layers.
int32_t queryKey(int16_t layer, int32_t flags) {
    return layer == -1 ? -1 : layerKey(layer, (flags & SCF_BACKGROUND) != 0);
}
}  // namespace

// Starts from a sprite in the list and walks back as long as the sprite before still has at least
// this key, then forward over lower keys. When the key is absent the result is null or a sprite of
// a higher key, so the caller has to check it.
CSprite* CSpriteGen::firstOfKey(CSprite* from, int32_t key) const {
    CSprite* s = from;
    while (s != nullptr && s->objPrev != nullptr && s->objPrev->sprLayer >= key) s = s->objPrev;
    while (s != nullptr && s->sprLayer < key) s = s->objNext;
    return s;
}

// The search begins after start, so passing the last hit continues to the next one; null begins at
// the head. The first match in list order is returned, which is the one drawn earliest.
CSprite* CSpriteGen::spriteCol_TestPoint(CSprite* start, int16_t layer, int32_t x, int32_t y, int32_t flags) {
    int32_t key = queryKey(layer, flags);
    for (CSprite* s = start != nullptr ? start->objNext : firstSprite; s != nullptr; s = s->objNext) {
        if (key >= 0 && s->sprLayer > key) break;
        if (!candidate(s, key, flags)) continue;
        // The right and bottom edges lie outside: a box from 10 to 20 takes the points 10 to 19.
        if (x < s->sprX1 || x >= s->sprX2 || y < s->sprY1 || y >= s->sprY2) continue;
        // In mode 0, or for a box-only sprite, lying in the box is enough and no mask is asked
        // for.
        if (colMode == 0 || (s->sprFlags & SF_BOXONLY)) return s;
        // No image pixel lies under a point of a sprite scaled to nothing.
        if (s->sprScaleX == 0.0f || s->sprScaleY == 0.0f) continue;
        // This mask is neither turned nor scaled. The point is carried back into the image's
        // coordinates instead, which is why the hot spot below is also asked for at angle 0 and
        // scale 1.
        CMask* mask = getSpriteMask(s, -1, maskFlagsOf(s, flags));
        if (mask == nullptr) continue;
        float hx = 0, hy = 0;
        // The hot spot is the image's unless the position is its corner (no hot spot, or owner-drawn).
        if (bank != nullptr && !(s->sprFlags & (SF_NOHOTSPOT | SF_OWNERDRAW))) {
            ImageInfo info = bank->getImageInfoEx(s->sprImg, 0, 1.0f, 1.0f);
            hx = info.xSpot, hy = info.ySpot;
        }
        Matrix3 m = makePointToImageMatrix(static_cast<float>(s->sprX), static_cast<float>(s->sprY), hx, hy,
                                           s->sprScaleX, s->sprScaleY, static_cast<float>(s->sprAngle));
        Vector3 p = multiplyMatrixVector(m, makeVector3(static_cast<float>(x), static_cast<float>(y), 1.0f));
        if (mask->testPoint(doubleToIntSaturated(p.x), doubleToIntSaturated(p.y))) return s;
    }
    return nullptr;
}

CSprite* CSpriteGen::spriteCol_TestRect(CSprite* start, int16_t layer, int32_t x, int32_t y, int32_t width,
                                        int32_t height, int32_t flags) {
    int32_t key = queryKey(layer, flags);
    // Summed in 64 bits so that a rectangle near the end of the integer range does not wrap
    // around.
    int64_t right = int64_t{x} + width, bottom = int64_t{y} + height;
    for (CSprite* s = start != nullptr ? start->objNext : firstSprite; s != nullptr; s = s->objNext) {
        if (key >= 0 && s->sprLayer > key) break;
        // Sprites marked for deletion are left out here even with SCF_ALL.
        if ((s->sprFlags & SF_TOKILL) || !candidate(s, key, flags)) continue;
        // The sprite's right and bottom edges count as inside.
        if (s->sprX2 < x || s->sprX1 >= right || s->sprY2 < y || s->sprY1 >= bottom) continue;
        if (colMode == 0 || (s->sprFlags & SF_BOXONLY)) return s;
        // Here the mask is asked for already turned and scaled, so the rectangle only needs
        // shifting by the corner of the sprite's box: x 50 against a box starting at 30 gives 20.
        CMask* mask = getSpriteMask(s, -1, maskFlagsOf(s, flags), s->sprAngle, s->sprScaleX, s->sprScaleY);
        if (mask == nullptr) continue;
        int64_t rx = int64_t{x} - s->sprX1, ry = int64_t{y} - s->sprY1;
        // An offset that no longer fits an int counts as not met instead of being cut to a wrong
        // value.
        if (rx < INT32_MIN || rx > INT32_MAX || ry < INT32_MIN || ry > INT32_MAX) continue;
        if (mask->testRect(0, static_cast<int>(rx), static_cast<int>(ry), width, height)) return s;
    }
    return nullptr;
}

// Gives the box the sprite would have at the given place. An owner-drawn sprite keeps its current
// size with x and y as the corner. For an image at x 100 with hot spot 16 and width 32, the box
// runs from 84 to 116.
CSpriteGen::Area CSpriteGen::movingArea(const CSprite* sprite, int16_t image, int32_t x, int32_t y, int32_t angle,
                                        float scaleX, float scaleY) const {
    if (sprite->sprFlags & SF_OWNERDRAW)
        return Area{x, y, int64_t{x} + (int64_t{sprite->sprX2} - sprite->sprX1),
                    int64_t{y} + (int64_t{sprite->sprY2} - sprite->sprY1)};
    ImageInfo info;
    if (bank != nullptr) info = bank->getImageInfoEx(image, angle, scaleX, scaleY);
    int64_t x1 = x, y1 = y;
    if (!(sprite->sprFlags & SF_NOHOTSPOT)) x1 -= info.xSpot, y1 -= info.ySpot;
    return Area{x1, y1, x1 + info.width, y1 + info.height};
}

template <typename Visit>
void CSpriteGen::forEachMet(CSprite* sprite, int16_t image, Area area, int32_t angle, float scaleX, float scaleY,
                            bool boxOnly, int32_t foot, int32_t flags, Visit visit) {
    // A sprite outside collisions meets nothing, except when it is tested against the background.
    if (!(sprite->sprFlags & SF_COLLIDES) && !(flags & SCF_BACKGROUND)) return;
    // Only the sprite's own layer is searched, in its background or its ordinary half as the flags
    // say.
    int32_t key = layerKey(sprite->getSpriteLayer(), (flags & SCF_BACKGROUND) != 0);
    flags &= ~SCF_ALL;  // the sprite queries test only sprites in collisions
    CMask* moving = nullptr;
    int32_t maskRow = 0;
    bool movingFetched = false;
    CMaskHistory* history = bank != nullptr ? bank->runApp : nullptr;
    for (CSprite* s = firstOfKey(sprite, key); s != nullptr && s->sprLayer == key; s = s->objNext) {
        if (s == sprite || (s->sprFlags & SF_TOKILL) || !candidate(s, key, flags)) continue;
        // Boxes that merely touch do not meet: one ending at 116 and one starting at 116 are
        // apart.
        if (area.x2 <= s->sprX1 || area.x1 >= s->sprX2 || area.y2 <= s->sprY1 || area.y1 >= s->sprY2) continue;
        bool met;
        if (boxOnly || (s->sprFlags & SF_BOXONLY)) {
            met = true;
        } else {
            // The moving mask is fetched at the first overlap that needs it and then kept for the
            // rest of the walk, even if it is null.
            if (!movingFetched) {
                moving = getSpriteMask(sprite, image, 0, angle, scaleX, scaleY);
                movingFetched = true;
                // A mask 32 rows high with a foot of 4 is tested from row 28. A foot higher than
                // the mask gives row 0, which is the whole mask.
                if (moving != nullptr && foot != 0) maskRow = moving->height - std::min(moving->height, foot);
            }
            // Without a mask of its own the moving sprite meets whatever its box overlaps, whereas
            // a candidate without a mask is never met.
            if (moving == nullptr) {
                met = true;
            } else {
                CMask* other = getSpriteMask(s, -1, maskFlagsOf(s, flags), s->sprAngle, s->sprScaleX, s->sprScaleY);
                // The moving mask stays among the masks a collision test holds, so that the image's
                // cache of turned masks does not replace it while this walk goes on.
                if (history != nullptr) history->add(moving);
                met = other != nullptr && area.x1 >= INT32_MIN && area.x1 <= INT32_MAX && area.y1 >= INT32_MIN &&
                      area.y1 <= INT32_MAX &&
                      moving->testMask(maskRow, static_cast<int>(area.x1), static_cast<int>(area.y1), other, 0,
                                       s->sprX1, s->sprY1);
            }
        }
        // The next link is read after the visit, so the visitor must not remove the sprite it is
        // given.
        if (met && visit(s)) return;
    }
}

CSprite* CSpriteGen::spriteCol_TestSprite(CSprite* sprite, int16_t image, int32_t x, int32_t y, int32_t angle,
                                          float scaleX, float scaleY, int32_t foot, int32_t flags) {
    if (sprite == nullptr) return nullptr;
    Area area = movingArea(sprite, image, x, y, angle, scaleX, scaleY);
    // With a foot only the lowest rows of the sprite take part.
    if (foot != 0) area.y1 = area.y2 - std::min<int64_t>(foot, area.y2 - area.y1);
    bool boxOnly = colMode == 0 || (sprite->sprFlags & SF_BOXONLY);
    CSprite* found = nullptr;
    forEachMet(sprite, image, area, angle, scaleX, scaleY, boxOnly, foot, flags, [&](CSprite* s) {
        found = s;
        // Stops the walk at the first sprite met.
        return true;
    });
    return found;
}

std::unique_ptr<CArrayList<CObject>> CSpriteGen::spriteCol_TestSprite_All(CSprite* sprite, int16_t image, int32_t x,
                                                                          int32_t y, int32_t angle, float scaleX,
                                                                          float scaleY, int32_t flags) {
    std::unique_ptr<CArrayList<CObject>> met;
    if (sprite == nullptr) return met;
    Area area = movingArea(sprite, image, x, y, angle, scaleX, scaleY);
    bool boxOnly = colMode == 0 || (sprite->sprFlags & SF_BOXONLY);
    forEachMet(sprite, image, area, angle, scaleX, scaleY, boxOnly, 0, flags, [&](CSprite* s) {
        // Created at the first hit, so the result stays null when nothing is met.
        if (!met) met = std::make_unique<CArrayList<CObject>>();
        met->add(s->sprExtraInfo);
        // Goes on to the next candidate. Objects are added in list order without a check for
        // duplicates, so one with two sprites in the way appears twice.
        return false;
    });
    return met;
}
