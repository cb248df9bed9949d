// The owner of an owner-drawn sprite: it draws the sprite's box itself, answers its collision mask and
// hears when the sprite list frees the sprite. Frame objects, quick-backdrop definitions and fade
// sprites implement it.
#pragma once

#include <cstdint>

class CImageBank;
class CMask;
class CRenderer;
class CSprite;

class IDrawable {
public:
    virtual ~IDrawable() = default;
    // Draws the sprite with its box's top-left corner at (x, y), in frame-window pixels.
    virtual void spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank* bank, int32_t x, int32_t y) = 0;
    // The sprite list is about to free the sprite. A notice only: the sprite list never owns its
    // sprites' owners, so an implementation releases nothing of itself here. It may add, change and
    // delete other sprites.
    virtual void spriteKill(CSprite* sprite) = 0;
    // The mask of the drawn box (its top-left at the sprite's box), or null: box collisions only.
    virtual CMask* spriteGetMask() = 0;
};
