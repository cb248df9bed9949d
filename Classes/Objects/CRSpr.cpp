/*
 * Gives an object its presence on screen and drives its tick. initWithHO collects the creation
 * flags, then init2 makes either a fade sprite or, through createSprite, an image sprite, a
 * quick-display entry or an owner-drawn sprite. handle() ends fades, flashes, runs the movement,
 * and puts an object that left the play area to sleep or queues its destruction. The link to the
 * sprite lives in the run data (rcSprite), not here, and rsZOrder is saved before a sprite is
 * deleted so that its successor can return to the same depth.
 */
#include "CRSpr.h"

#include "CCreateObjectInfo.h"
#include "CLayer.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CRenderer.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CSpriteGen.h"
#include "Helpers.h"

namespace {
// Sprite flags the sprite list carries for its creators without reading them.
constexpr uint32_t SF_NOSAVE = 0x200, SF_NOTOWNERMASK = 0x800000;
constexpr uint32_t OEFLAG_NEVERKILL = 0x2000, OEFLAG_NEVERSLEEP = 0x4000;
constexpr int32_t LAYER_VISIBLE = 0x10, LAYER_TOHIDE = 0x20000;
constexpr int32_t MVTYPE_STATIC = 0;
constexpr uint16_t LIMITFLAG_COLLISIONS = 0x100;
constexpr uint32_t OEFLAG_BACKSAVE = 0x4, OEFLAG_SCROLLINGINDEPENDANT = 0x400;
constexpr uint16_t OCFLAGS2_DONTSAVEBKD = 0x1, OCFLAGS2_SOLIDBKD = 0x2, OCFLAGS2_COLBOX = 0x4;
constexpr int16_t OBJ_TEXT = 3;
}  // namespace

void CRSpr::initWithHO(CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob) {
    hoPtr = ho;
    if (cob != nullptr) {
        rsLayer = static_cast<int16_t>(cob->cobLayer);
        rsZOrder = cob->cobZOrder;
    }
    rsBackColor = 0;
    if (ho == nullptr) return;
    rsCreaFlags = (ho->hoLimitFlags & LIMITFLAG_COLLISIONS) != 0 ? SF_COLLIDES : 0;
    // flags2 stays 0 without oc, so oc is read further down only when it exists.
    uint16_t flags2 = oc != nullptr ? oc->ocFlags2 : 0;
    // The background is saved only when the object asks for it and its definition does not refuse.
    // Otherwise the request is also cleared from the object's own flags, and a solid background
    // colour may take its place.
    if ((ho->hoOEFlags & OEFLAG_BACKSAVE) == 0 || (flags2 & OCFLAGS2_DONTSAVEBKD) != 0) {
        ho->hoOEFlags &= ~OEFLAG_BACKSAVE;
        rsCreaFlags |= SF_NOSAVE;
        if ((flags2 & OCFLAGS2_SOLIDBKD) != 0) {
            rsBackColor = oc->ocBackColor;
            rsCreaFlags |= SF_BACKCOLOR;
        }
    }
    if ((ho->hoOEFlags & OEFLAG_SCROLLINGINDEPENDANT) != 0) rsCreaFlags |= SF_CREATOR4000;
    if ((flags2 & OCFLAGS2_COLBOX) != 0) rsCreaFlags |= SF_BOXONLY;
    if (cob != nullptr && (cob->cobFlags & CCreateObjectInfo::COF_HIDDEN) != 0) {
        rsCreaFlags |= SF_HIDDEN;
        rsFlags = RSFLAG_HIDDEN;
        if (ho->hoType == OBJ_TEXT) ho->hoFlags |= CObject::HOF_HIDDEN;
    } else {
        rsFlags = RSFLAG_SHOWN;
    }
    if (ho->hoOiList != nullptr) {
        rsEffect = ho->hoOiList->oilInkEffect;
        rsEffectParam = ho->hoOiList->oilEffectParam;
    }
    // Reads the kind recorded by the movement slot; while that is still -1 the object is not
    // marked inactive.
    if (ho->roc != nullptr && ho->roc->rcMovementType == MVTYPE_STATIC) {
        rsFlags |= RSFLAG_INACTIVE;
        rsCreaFlags |= SF_ACTIVE;
    }
    // Taken last, when the flags are complete: createFadeSprite changes rsCreaFlags, and the end
    // of the fade-in restores them from this copy, which holds the low 16 bits.
    rsFadeCreaFlags = static_cast<uint16_t>(rsCreaFlags & 0xFFFF);
    if (ho->hoAdRunHeader != nullptr) spriteGen = ho->hoAdRunHeader->spriteGen;
}

CRSpr::~CRSpr() = default;

CRun* CRSpr::run() const { return hoPtr != nullptr ? hoPtr->hoAdRunHeader : nullptr; }

CSprite* CRSpr::sprite() const { return hoPtr != nullptr && hoPtr->roc != nullptr ? hoPtr->roc->rcSprite : nullptr; }

void CRSpr::setSprite(CSprite* s) {
    if (hoPtr != nullptr && hoPtr->roc != nullptr) hoPtr->roc->rcSprite = s;
}

// The flag is written after delSprite, which works because the sprite stays in the list until the
// next clear pass. It must not be used with a deletion that frees the sprite at once.
void CRSpr::deferDelete(CSprite* s) {
    if (s == nullptr || spriteGen == nullptr) return;
    spriteGen->delSprite(s);
    s->sprFlags |= SF_NOKILLNOTICE;
}

// Gives the box in window coordinates. With hoX 500, the window at 100, a hot spot of 16 and a
// width of 32, left is 384 and right is 416. hoPtr must be set.
void CRSpr::setRectFromPosition() {
    CRun* r = run();
    int32_t wx = r != nullptr ? r->rhWindowX : 0, wy = r != nullptr ? r->rhWindowY : 0;
    CRect& rc = hoPtr->hoRect;
    // Positions and sizes of any value wrap as 32-bit integers.
    auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    rc.left = wrap(int64_t{hoPtr->hoX} - wx - hoPtr->hoImgXSpot);
    rc.top = wrap(int64_t{hoPtr->hoY} - wy - hoPtr->hoImgYSpot);
    rc.right = wrap(int64_t{rc.left} + hoPtr->hoImgWidth);
    rc.bottom = wrap(int64_t{rc.top} + hoPtr->hoImgHeight);
}

void CRSpr::objGetZoneInfos() {
    if (hoPtr == nullptr) return;
    // Runs first so that the rectangle is built from the size and hot spot it leaves behind.
    hoPtr->getZoneInfos();
    setRectFromPosition();
}

// Also runs when a sleeping object wakes, so a fade-in is tried then too; the ordinary sprite is
// made only when no fade starts.
void CRSpr::init2() {
    if (!createFadeSprite(false)) createSprite(nullptr);
}

// False means only that an owner-drawn sprite could not be made. True is no proof of a sprite: the
// image branch answers true even without a sprite list or when addSprite gives null.
bool CRSpr::createSprite(CSprite* before) {
    if (hoPtr == nullptr) return true;
    CRun* r = run();
    int32_t wx = r != nullptr ? r->rhWindowX : 0, wy = r != nullptr ? r->rhWindowY : 0;
    // The animation flag is tested first, so an object that also has the quick-display flag gets
    // an image sprite.
    if ((hoPtr->hoOEFlags & CObject::OEFLAG_ANIMATIONS) != 0) {
        if (spriteGen == nullptr || hoPtr->roc == nullptr) return true;
        CSprite* s = spriteGen->addSprite(windowRelative(hoPtr->hoX, wx), windowRelative(hoPtr->hoY, wy), hoPtr->roc->rcImage, rsLayer, rsZOrder,
                                          static_cast<int32_t>(rsBackColor), static_cast<int32_t>(rsCreaFlags), hoPtr);
        if (s != nullptr) {
            setSprite(s);
            hoPtr->hoFlags |= CObject::HOF_REALSPRITE;
            spriteGen->modifSpriteEffect(s, rsEffect, rsEffectParam);
            spriteGen->moveSpriteBefore(s, before);
            rsSpriteType = SPRTYPE_TRUESPRITE;
        }
        return true;
    }
    if ((hoPtr->hoOEFlags & CObject::OEFLAG_QUICKDISPLAY) != 0) {
        if (r != nullptr) r->add_QuickDisplay(hoPtr);
        rsSpriteType = SPRTYPE_QUICKDISPLAY;
        return true;
    }
    // These bits stay in rsCreaFlags, so a sprite made again later carries them too.
    rsCreaFlags |= SF_OWNERDRAW | SF_ACTIVE;
    if ((rsCreaFlags & SF_BOXONLY) == 0) rsCreaFlags |= SF_NOTOWNERMASK;
    rsFlags |= RSFLAG_INACTIVE;
    hoPtr->hoFlags |= CObject::HOF_OWNERDRAW;
    setRectFromPosition();
    if (spriteGen == nullptr) return false;
    const CRect& rc = hoPtr->hoRect;
    CSprite* s = spriteGen->addOwnerDrawSprite(rc.left, rc.top, rc.right, rc.bottom, rsLayer, rsZOrder,
                                               static_cast<int32_t>(rsBackColor), static_cast<int32_t>(rsCreaFlags),
                                               hoPtr, hoPtr);
    if (s == nullptr) return false;
    setSprite(s);
    spriteGen->moveSpriteBefore(s, before);
    rsSpriteType = SPRTYPE_OWNERDRAW;
    return true;
}

// Up to the point where the fade object exists, a false answer leaves the old sprite in place. If
// adding the fade sprite fails later, the old one is already being deleted and the link is null,
// so the caller has to make a new sprite.
bool CRSpr::createFadeSprite(bool fadeOut) {
    if (hoPtr == nullptr) return false;
    hoPtr->hoFlags &= static_cast<uint16_t>(~(CObject::HOF_FADEIN | CObject::HOF_FADEOUT));
    CObjectCommon* oc = hoPtr->hoCommon;
    if (oc == nullptr || (fadeOut ? oc->ocFadeOut == nullptr : oc->ocFadeIn == nullptr)) return false;
    // Set before the fade is started and taken back if none comes, because handle() would
    // otherwise wait on a fade that does not exist.
    hoPtr->hoFlags |= fadeOut ? CObject::HOF_FADEOUT : CObject::HOF_FADEIN;
    CRun* r = run();
    std::unique_ptr<IObjectFade> fade;
    // Without a sprite list there is nowhere to show the fade: it is not started.
    if (r != nullptr && r->objectFades != nullptr && spriteGen != nullptr)
        fade = r->objectFades->startObjectFade(hoPtr, fadeOut);
    if (fade == nullptr) {
        hoPtr->hoFlags &= static_cast<uint16_t>(~(CObject::HOF_FADEIN | CObject::HOF_FADEOUT));
        return false;
    }
    // The object's own sprite stays in the list until the next clear pass, so that the fade sprite
    // can take its place; the object outlives it, so the list is told not to call into it.
    CSprite* old = sprite();
    if (old != nullptr) {
        rsZOrder = old->sprZOrder;
        deferDelete(old);
        setSprite(nullptr);
    }
    // The fade sprite neither collides nor counts as active. Only the end of a fade-in brings the
    // old flags back; a fade-out ends in destruction.
    rsCreaFlags = (rsCreaFlags & ~static_cast<uint32_t>(SF_ACTIVE | SF_COLLIDES)) | SF_OWNERDRAW | SF_CREATOR4000;
    setRectFromPosition();
    // An earlier fade sprite is gone or pending without notices: its drawable is not called again.
    fadeSprite = std::make_unique<CFadeSprite>(std::move(fade));
    // Borrowed from fadeSprite, so it has to be cleared whenever fadeSprite is reset.
    rsTrans = fadeSprite->trans.get();
    const CRect& rc = hoPtr->hoRect;
    CSprite* s = spriteGen->addOwnerDrawSprite(rc.left, rc.top, rc.right, rc.bottom, rsLayer, rsZOrder,
                                               static_cast<int32_t>(rsBackColor), static_cast<int32_t>(rsCreaFlags),
                                               hoPtr, fadeSprite.get());
    if (s == nullptr) {
        hoPtr->hoFlags &= static_cast<uint16_t>(~(CObject::HOF_FADEIN | CObject::HOF_FADEOUT));
        rsTrans = nullptr;
        fadeSprite.reset();
        return false;
    }
    setSprite(s);
    s->sprFlags |= SF_FADE;
    hoPtr->hoFlags |= CObject::HOF_REALSPRITE;
    spriteGen->modifSpriteEffect(s, rsEffect, rsEffectParam);
    spriteGen->moveSpriteBefore(s, old);
    rsSpriteType = SPRTYPE_OWNERDRAW;
    rsFlags &= static_cast<uint16_t>(~RSFLAG_SLEEPING);
    return true;
}

// Works in frame coordinates, unlike hoRect, and in 64 bits, so extreme positions cannot wrap to
// the other side of the play area.
CRSpr::Box CRSpr::frameBox() const {
    Box b;
    b.left = static_cast<int64_t>(hoPtr->hoX) - hoPtr->hoImgXSpot;
    b.top = static_cast<int64_t>(hoPtr->hoY) - hoPtr->hoImgYSpot;
    b.right = b.left + hoPtr->hoImgWidth;
    b.bottom = b.top + hoPtr->hoImgHeight;
    return b;
}

// Touching an edge counts as inside. With a minimum of 0, a width of 32 and a hot spot of 16, hoX
// -16 gives right 0 and still meets the area, while -17 gives -1 and does not. Without a run the
// answer is true, so nothing falls asleep.
bool CRSpr::boxMeetsPlayArea() const {
    CRun* r = run();
    if (r == nullptr) return true;
    Box b = frameBox();
    return b.right >= r->rh3XMinimum && b.left <= r->rh3XMaximum && b.bottom >= r->rh3YMinimum && b.top <= r->rh3YMaximum;
}

// True means the fade has used up this tick, and handle() goes no further: the object does not
// move while it fades in.
bool CRSpr::checkEndFadeIn() {
    if ((hoPtr->hoFlags & CObject::HOF_FADEIN) == 0) return false;
    if (rsTrans != nullptr && !rsTrans->isCompleted()) {
        if (hoPtr->roc != nullptr) hoPtr->roc->rcChanged = 1;
        return true;
    }
    hoPtr->hoFlags &= static_cast<uint16_t>(~CObject::HOF_FADEIN);
    if (rsTrans != nullptr) rsTrans->end();
    CSprite* s = sprite();
    if (s != nullptr) {
        rsZOrder = s->sprZOrder;
        if (spriteGen != nullptr) spriteGen->delSpriteFast(s);
        setSprite(nullptr);
    }
    // Replaces the flags changed for the fade before the real sprite is made. The 16-bit copy is
    // widened with its sign, so 0x0200 stays 0x200, while a set bit 15 would fill the upper half.
    rsCreaFlags = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(rsFadeCreaFlags)));
    createSprite(nullptr);
    // Stays on until the next handle(), which takes it as the sign to free the finished fade
    // sprite.
    hoPtr->hoFlags |= CObject::HOF_NOCOLLISION;
    return true;
}

// HOF_FADEOUT is not cleared at the end, so every later handle() also stops here until the object
// is destroyed.
bool CRSpr::checkEndFadeOut() {
    if ((hoPtr->hoFlags & CObject::HOF_FADEOUT) == 0) return false;
    if (rsTrans != nullptr && !rsTrans->isCompleted()) return true;
    if (rsTrans != nullptr) rsTrans->end();
    rsTrans = nullptr;
    hoPtr->hoFlags |= CObject::HOF_NOCOLLISION;
    if (CRun* r = run()) r->destroy_Add(hoPtr->hoNumber);
    return true;
}

void CRSpr::handle() {
    if (hoPtr == nullptr) return;
    CRun* r = run();
    // A sleeping object does nothing but test its box: no fade, flash or movement runs, so it
    // wakes only when its position, its size or the play area changes from outside.
    if ((rsFlags & RSFLAG_SLEEPING) != 0) {
        if (boxMeetsPlayArea()) {
            rsFlags &= static_cast<uint16_t>(~RSFLAG_SLEEPING);
            init2();
        }
        return;
    }
    if (checkEndFadeIn()) return;
    if (checkEndFadeOut()) return;
    // The fade-in ended on an earlier tick and its sprite has left the list, so the drawable can
    // be freed now.
    if ((hoPtr->hoFlags & CObject::HOF_NOCOLLISION) != 0 && fadeSprite != nullptr) {
        hoPtr->hoFlags &= static_cast<uint16_t>(~CObject::HOF_NOCOLLISION);
        rsTrans = nullptr;
        fadeSprite.reset();
    }
    if (rsFlash != 0) {
        rsFlashCpt -= r != nullptr ? r->rhTimerDelta : 0;
        // From a counter of 100 with deltas of 20, the fifth tick reaches 0 and the sixth reaches
        // -20 and toggles. The counter restarts at the full interval; the overshoot is dropped.
        if (rsFlashCpt < 0) {
            rsFlashCpt = rsFlash;
            // RSFLAG_SHOWN holds the phase of the flashing and is separate from RSFLAG_HIDDEN,
            // which obHide and obShow manage.
            if ((rsFlags & RSFLAG_SHOWN) != 0) {
                rsFlags &= static_cast<uint16_t>(~RSFLAG_SHOWN);
                obHide();
            } else {
                rsFlags |= RSFLAG_SHOWN;
                obShow();
            }
        }
    }
    // Comes before the play-area tests so that they judge the new position.
    if (hoPtr->rom != nullptr) hoPtr->rom->move();
    // Objects tied to a player and never-sleep objects leave here, so being outside the area
    // neither puts them to sleep nor destroys them.
    if ((hoPtr->roc != nullptr && hoPtr->roc->rcPlayer != 0) || (hoPtr->hoOEFlags & OEFLAG_NEVERSLEEP) != 0) return;
    if (boxMeetsPlayArea() || r == nullptr) return;
    Box b = frameBox();
    if (b.right < r->rh3XMinimumKill || b.left > r->rh3XMaximumKill || b.bottom < r->rh3YMinimumKill ||
        b.top > r->rh3YMaximumKill) {
        // A never-kill object beyond the kill limits also returns without falling asleep, so it
        // goes on moving and can come back.
        if ((hoPtr->hoOEFlags & OEFLAG_NEVERKILL) == 0) r->destroy_Add(hoPtr->hoNumber);
        return;
    }
    // Reached between the play area and the kill limits. Only the sprite or the quick-display
    // entry goes; init2 makes it again on waking.
    rsFlags |= RSFLAG_SLEEPING;
    CSprite* s = sprite();
    if (s != nullptr) {
        rsZOrder = s->sprZOrder;
        if (spriteGen != nullptr) spriteGen->delSpriteFast(s);
        setSprite(nullptr);
    } else {
        r->remove_QuickDisplay(hoPtr);
    }
}

// Brings what is shown in line with the object's present state. A quick-display object has no
// sprite, so only its size and box are refreshed.
void CRSpr::modifRoutine() {
    if (hoPtr == nullptr) return;
    if (rsSpriteType == SPRTYPE_QUICKDISPLAY) {
        objGetZoneInfos();
        return;
    }
    CSprite* s = sprite();
    if (s == nullptr || spriteGen == nullptr) return;
    if (rsSpriteType == SPRTYPE_OWNERDRAW) {
        objGetZoneInfos();
        const CRect& rc = hoPtr->hoRect;
        spriteGen->modifOwnerDrawSprite(s, rc.left, rc.top, rc.right, rc.bottom);
        return;
    }
    CRun* r = run();
    // A sprite was found above, and sprite() finds one only through roc, so roc is not null here.
    const CRCom& rc = *hoPtr->roc;
    spriteGen->modifSpriteEx(s, windowRelative(hoPtr->hoX, r != nullptr ? r->rhWindowX : 0), windowRelative(hoPtr->hoY, r != nullptr ? r->rhWindowY : 0),
                             rc.rcImage, rc.rcScaleX, rc.rcScaleY, (rsFlags & RSFLAG_SCALE_RESAMPLE) != 0, rc.rcAngle,
                             (rsFlags & RSFLAG_ROTATE_ANTIA) != 0);
}

void CRSpr::displayRoutine() {
    if (hoPtr == nullptr) return;
    if (rsSpriteType == SPRTYPE_TRUESPRITE) {
        modifRoutine();
        return;
    }
    CSprite* s = sprite();
    // An owner-drawn sprite is only activated, without recomputing its box; modifRoutine does
    // that. Quick-display objects need nothing here.
    if (rsSpriteType == SPRTYPE_OWNERDRAW && s != nullptr && spriteGen != nullptr)
        spriteGen->activeSprite(s, 1, CRect{});
}

void CRSpr::obHide() {
    if (hoPtr == nullptr || (rsFlags & RSFLAG_HIDDEN) != 0) return;
    rsFlags |= RSFLAG_HIDDEN;
    rsCreaFlags |= SF_HIDDEN;
    // The copy kept for the end of a fade-in is changed as well; without this, an object hidden
    // during its fade would reappear when the fade ends.
    rsFadeCreaFlags |= SF_HIDDEN;
    if (hoPtr->roc != nullptr) hoPtr->roc->rcChanged = 1;
    CSprite* s = sprite();
    if (s != nullptr && spriteGen != nullptr) spriteGen->showSprite(s, false);
}

void CRSpr::obShow() {
    if (hoPtr == nullptr || (rsFlags & RSFLAG_HIDDEN) == 0) return;
    CRun* r = run();
    if (r != nullptr && r->rhFrame != nullptr) {
        const auto& layers = r->rhFrame->layers;
        if (rsLayer >= 0 && static_cast<size_t>(rsLayer) < layers.size() && layers[static_cast<size_t>(rsLayer)]) {
            int32_t options = layers[static_cast<size_t>(rsLayer)]->dwOptions;
            // On a layer that is not visible or is about to be hidden, the request is dropped and
            // RSFLAG_HIDDEN stays set, so a later obShow can still succeed. A layer number outside
            // the list skips this test.
            if ((options & LAYER_VISIBLE) == 0 || (options & LAYER_TOHIDE) != 0) return;
        }
    }
    rsCreaFlags &= ~static_cast<uint32_t>(SF_HIDDEN);
    rsFadeCreaFlags &= static_cast<uint16_t>(~SF_HIDDEN);
    rsFlags &= static_cast<uint16_t>(~RSFLAG_HIDDEN);
    hoPtr->hoFlags &= static_cast<uint16_t>(~CObject::HOF_HIDDEN);
    if (hoPtr->roc != nullptr) hoPtr->roc->rcChanged = 1;
    CSprite* s = sprite();
    if (s != nullptr && spriteGen != nullptr) spriteGen->showSprite(s, true);
}

// True means that an owner-drawn sprite is still in the list awaiting deletion. A fast kill
// answers false, and so does an object without a sprite. The link is cleared in either mode.
bool CRSpr::kill(bool fast) {
    CSprite* s = sprite();
    if (s == nullptr) return false;
    rsZOrder = s->sprZOrder;
    bool pending = false;
    if (spriteGen != nullptr) {
        if (fast) {
            spriteGen->delSpriteFast(s);
        } else {
            // Pending until the next clear pass, when the object may be gone: the list never calls
            // into it again. The list owns no object, so nothing is handed over.
            pending = (s->sprFlags & SF_OWNERDRAW) != 0;
            deferDelete(s);
        }
    }
    setSprite(nullptr);
    return pending;
}

void CRSpr::reInit_Spr(bool) {
    // Only a sprite the run took away is made again: a second sprite beside a live one would
    // outlive the link to it and keep naming the object after its end.
    if (rsSpriteTaken && sprite() == nullptr) init2();
    rsSpriteTaken = false;
    displayRoutine();
}

// Changes the live sprite only. rsCreaFlags keeps its collision bit, so a sprite made later
// follows the creation flags again.
void CRSpr::setSpriteColFlag(bool on) {
    CSprite* s = sprite();
    if (s != nullptr) s->setSpriteColFlag(on ? SF_COLLIDES : 0);
}

std::u16string CRSpr::description() const {
    std::u16string object = hoPtr != nullptr ? hoPtr->description() : u"(null)";
    std::u16string fade = fadeSprite != nullptr ? fadeSprite->description() : u"(null)";
    return u"CRSpr: " + object + u" - " + fade;
}

void CFadeSprite::spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank*, int32_t x, int32_t y) {
    if (trans == nullptr) return;
    // The direction is read from the object at each draw: 2 for fading out, 1 for fading in, which
    // is also the value when the sprite names no object.
    bool fadingOut = sprite != nullptr && sprite->sprExtraInfo != nullptr &&
                     (sprite->sprExtraInfo->hoFlags & CObject::HOF_FADEOUT) != 0;
    if (renderer != nullptr) renderer->setOriginX(x, y);
    trans->stepDraw(fadingOut ? 2 : 1);
    // Put back to zero, or whatever is drawn next would be shifted by this sprite's position.
    if (renderer != nullptr) renderer->setOriginX(0, 0);
}

std::u16string CFadeSprite::description() const {
    return u"FadeSprite: " + (trans != nullptr ? trans->description() : std::u16string(u"(null)"));
}
