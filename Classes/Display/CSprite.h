// One entry of the frame's display list: a bank image at a position with a layer, a z-order, flags,
// an ink effect, scales and an angle, or a box drawn by its owner (IDrawable). Changes write the
// pending ("new") position, image and box; the list's update pass makes them current, and drawing and
// collision tests use the current ones. Sprites are made, changed and freed only by CSpriteGen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Helpers.h"

class CImageBank;
class CObject;
class CRenderer;
class IDrawable;

// Sprite flags (sprFlags).
enum : int32_t {
    SF_TOKILL = 0x1,             // deletion pending: freed by the next clear pass
    SF_RECALC = 0x2,             // image, scale or angle changed
    SF_ACTIVE = 0x8,
    SF_TOHIDE = 0x10,            // the clear pass turns it into hidden
    SF_COLLIDES = 0x20,          // takes part in collisions
    SF_CHANGED = 0x40,           // changed since the last draw
    SF_HIDDEN = 0x80,
    SF_BOXONLY = 0x100,          // collisions by box only
    SF_BACKCOLOR = 0x400,        // keeps a background colour
    SF_NOTDRAWN = 0x800,
    SF_DRAWNMARK = 0x1000,
    SF_OWNERDRAW = 0x2000,
    SF_CREATOR4000 = 0x4000,     // carried for the creator
    SF_FADE = 0x8000,            // fade sprite
    SF_PLATFORM = 0x20000,
    SF_BACKGROUND = 0x80000,
    SF_SMOOTHSCALE = 0x100000,
    SF_SMOOTHROTATE = 0x200000,
    SF_NOHOTSPOT = 0x400000,     // the position is the image's top-left corner
    SF_NOKILLNOTICE = 0x20000000 // freeing the owner-drawn sprite does not call spriteKill
};

class CSprite {
public:
    CSprite* objPrev = nullptr;
    CSprite* objNext = nullptr;
    CImageBank* bank = nullptr;
    CRect rect;
    int32_t sprFlags = 0;
    int16_t sprLayer = 0;
    int16_t sprAngle = 0;
    int32_t sprZOrder = 0;
    int32_t sprX = 0, sprY = 0;
    int32_t sprX1 = 0, sprY1 = 0, sprX2 = 0, sprY2 = 0;
    int32_t sprXnew = 0, sprYnew = 0;
    int32_t sprX1new = 0, sprY1new = 0, sprX2new = 0, sprY2new = 0;
    float sprScaleX = 1.0f, sprScaleY = 1.0f;
    int16_t sprImg = 0;
    int16_t sprImgNew = 0;
    IDrawable* sprRout = nullptr;
    int32_t sprEffect = 0, sprEffectParam = 1;
    int32_t sprBackColor = 0;
    CObject* sprExtraInfo = nullptr;

    explicit CSprite(CImageBank* imageBank) : bank(imageBank) {}
    static std::unique_ptr<CSprite> initWithBank(CImageBank* imageBank);

    int32_t getSpriteLayer() const { return sprLayer / 2; }
    int32_t getSpriteFlags() const { return sprFlags; }
    int32_t setSpriteFlags(int32_t flags);
    int32_t setSpriteColFlag(int32_t colFlag);
    void killSpriteZone() {}
    float getSpriteScaleX() const { return sprScaleX; }
    float getSpriteScaleY() const { return sprScaleY; }
    int32_t getSpriteAngle() const { return sprAngle; }
    bool getSpriteScaleResample() const { return (sprFlags & SF_SMOOTHSCALE) != 0; }
    bool getSpriteAngleAntiA() const { return (sprFlags & SF_SMOOTHROTATE) != 0; }
    CRect getSpriteRect();
    void draw(CRenderer* renderer);
    void updateBoundingBox();
    std::string description() const;

private:
    friend class CSpriteGen;
    bool detached = false;  // unlinked by the list and about to be freed by it
};
