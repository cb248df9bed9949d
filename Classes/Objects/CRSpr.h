// An object's sprite part: how the object is shown (an image sprite, an owner-drawn sprite or an
// entry of the run's quick-display chain), the pushes of position, image, scale, angle and ink to
// that sprite, the object's fade-in and fade-out through a fade sprite, flashing, hiding and
// showing, and, once a tick, the object's move and its leaving the play area.
//
// The sprite list never owns frame objects: a sprite deleted in the deferred form while its owner
// may go before the next clear pass carries SF_NOKILLNOTICE, so the list never calls into it again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "IDrawable.h"

class CCreateObjectInfo;
class CObject;
class CObjectCommon;
class CRun;
class CSprite;
class CSpriteGen;

// A running object fade, as the transition framework makes it.
class IObjectFade {
public:
    virtual ~IObjectFade() = default;
    virtual bool isCompleted() = 0;
    // Draws one step on the renderer's current target: 1 fading in, 2 fading out.
    virtual void stepDraw(int32_t flag) = 0;
    // Frees the fade's working buffers.
    virtual void end() = 0;
    virtual std::u16string description() const { return u"Transition"; }
};

// Starts object fades: the application's transition manager.
class IObjectFadeStarter {
public:
    virtual ~IObjectFadeStarter() = default;
    // The fade of the object's definition (its fade-out with true, its fade-in with false), or null.
    virtual std::unique_ptr<IObjectFade> startObjectFade(CObject* ho, bool fadeOut) = 0;
};

// The drawable of a fade sprite: draws the running fade in place of the object's sprite.
class CFadeSprite : public IDrawable {
public:
    explicit CFadeSprite(std::unique_ptr<IObjectFade> fade) : trans(std::move(fade)) {}
    void spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank* bank, int32_t x, int32_t y) override;
    // The fade sprite's owner is never owned by the sprite list: nothing to release.
    void spriteKill(CSprite*) override {}
    CMask* spriteGetMask() override { return nullptr; }
    std::u16string description() const;

    std::unique_ptr<IObjectFade> trans;
};

class CRSpr {
public:
    // Bits of rsFlags.
    static constexpr uint16_t RSFLAG_HIDDEN = 0x1;
    static constexpr uint16_t RSFLAG_INACTIVE = 0x2;
    static constexpr uint16_t RSFLAG_SLEEPING = 0x4;
    static constexpr uint16_t RSFLAG_SCALE_RESAMPLE = 0x8;
    static constexpr uint16_t RSFLAG_ROTATE_ANTIA = 0x10;
    static constexpr uint16_t RSFLAG_SHOWN = 0x20;
    // Values of rsSpriteType.
    static constexpr int16_t SPRTYPE_TRUESPRITE = 0, SPRTYPE_OWNERDRAW = 1, SPRTYPE_QUICKDISPLAY = 2;

    CRSpr() = default;
    ~CRSpr();
    CRSpr(const CRSpr&) = delete;
    CRSpr& operator=(const CRSpr&) = delete;

    // The layer, z-order and creation flags of the sprite to make; creates no sprite.
    void initWithHO(CObject* ho, CObjectCommon* oc, CCreateObjectInfo* cob);
    // The fade-in, or else the object's sprite.
    void init2();
    // Makes the object's sprite, placed before the sprite given (or where its key puts it).
    bool createSprite(CSprite* before);
    // Starts the object's fade-out (true) or fade-in (false); false when there is none.
    bool createFadeSprite(bool fadeOut);
    // One tick: fades, flashing, the move, and the leaving of the play area.
    void handle();
    void modifRoutine();
    void displayRoutine();
    // The object's getZoneInfos, then hoRect in window coordinates.
    void objGetZoneInfos();
    void obHide();
    void obShow();
    // Takes the sprite away; true when a deferred deletion of an owner-drawn sprite leaves it pending.
    bool kill(bool fast);
    // Makes the sprite again when the run took it away; then the display.
    void reInit_Spr(bool fast);
    bool checkEndFadeIn();
    bool checkEndFadeOut();
    // Adds or removes the collision flag of the object's sprite, when there is one.
    void setSpriteColFlag(bool on);
    std::u16string description() const;

    CObject* hoPtr = nullptr;
    CSpriteGen* spriteGen = nullptr;  // plain reference, taken from the run at creation
    int32_t rsFlash = 0;
    double rsFlashCpt = 0;
    int16_t rsLayer = 0;
    int32_t rsZOrder = 0;
    uint32_t rsCreaFlags = 0;
    uint32_t rsBackColor = 0;
    int32_t rsEffect = 0, rsEffectParam = 0;
    uint16_t rsFlags = 0;
    uint16_t rsFadeCreaFlags = 0;
    int16_t rsSpriteType = SPRTYPE_TRUESPRITE;
    bool rsSpriteTaken = false;  // the run took the sprite away: reInit_Spr makes it again
    IObjectFade* rsTrans = nullptr;           // held by fadeSprite
    std::unique_ptr<CFadeSprite> fadeSprite;  // the drawable of the fade sprite

private:
    CRun* run() const;
    CSprite* sprite() const;
    void setSprite(CSprite* s);
    void setRectFromPosition();
    struct Box {
        int64_t left, top, right, bottom;
    };
    // The object's box in frame coordinates.
    Box frameBox() const;
    bool boxMeetsPlayArea() const;
    // Marks the sprite (when there is one) to be deleted at the next clear pass, without a kill notice.
    void deferDelete(CSprite* s);
};
