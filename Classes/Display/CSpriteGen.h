// The display list of the running frame: every image object, owner-drawn object and backdrop has a
// sprite here, in one doubly linked list sorted by layer key (a frame layer's background sprites
// first) and z-order, and drawn in that order every tick by three passes: clear, update, draw. It
// answers which sprites a point, a rectangle or an image placed somewhere meets.
//
// The list owns its sprites and nothing else: the objects (sprExtraInfo) and drawables (sprRout) of
// its sprites are plain references. An owner-drawn sprite whose owner may be destroyed before the
// next clear pass must carry SF_NOKILLNOTICE once it is marked for deletion; the list then never
// calls into that owner again (no drawing, no mask, no kill notice).
#pragma once

#include <cstdint>
#include <memory>

#include "CArrayList.h"
#include "CSprite.h"
#include "Helpers.h"

class CImage;
class CImageBank;
class CMask;
class CObject;
class CRenderer;
class CRunApp;
class CRunFrame;
class IDrawable;

// Flags of the collision queries.
enum : int32_t {
    SCF_NOPLATFORM = 0x1,  // with SCF_BACKGROUND: leave out platform sprites
    SCF_ALL = 0x4,         // point and rectangle queries: every sprite, not only those in collisions
    SCF_BACKGROUND = 0x8,  // test the background sprites of the layer instead of the ordinary ones
};

class CSpriteGen {
public:
    CSprite* firstSprite = nullptr;
    CSprite* lastSprite = nullptr;
    CRunApp* app = nullptr;      // plain reference, not used by the list itself
    CRunFrame* frame = nullptr;  // plain reference, not used by the list itself
    CImageBank* bank = nullptr;
    int16_t colMode = 0;

    CSpriteGen() = default;
    ~CSpriteGen();  // frees the sprites left, without kill notices
    CSpriteGen(const CSpriteGen&) = delete;
    CSpriteGen& operator=(const CSpriteGen&) = delete;

    static std::unique_ptr<CSpriteGen> initWithBank(CImageBank* imageBank, CRunApp* application);
    void setFrame(CRunFrame* f) { frame = f; }

    CSprite* addSprite(int32_t x, int32_t y, int16_t image, int16_t layer, int32_t zOrder, int32_t backColor,
                       int32_t flags, CObject* object);
    CSprite* addOwnerDrawSprite(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t layer, int32_t zOrder,
                                int32_t backColor, int32_t flags, CObject* object, IDrawable* drawable);
    CSprite* modifSprite(CSprite* sprite, int32_t x, int32_t y, int16_t image);
    CSprite* modifSpriteEx(CSprite* sprite, int32_t x, int32_t y, int16_t image, float scaleX, float scaleY,
                           bool scaleFlag, int32_t angle, bool rotateFlag);
    CSprite* modifSpriteEffect(CSprite* sprite, int32_t inkEffect, int32_t inkEffectParam);
    CSprite* modifOwnerDrawSprite(CSprite* sprite, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void setSpriteLayer(CSprite* sprite, int32_t layer);
    void setSpriteScale(CSprite* sprite, float scaleX, float scaleY, bool flag);
    void setSpriteAngle(CSprite* sprite, int32_t angle, bool flag);
    void sortLastSprite(CSprite* sprite);
    void swapSprites(CSprite* a, CSprite* b);
    void moveSpriteToFront(CSprite* sprite) { moveWithinKey(sprite, nullptr, true); }
    void moveSpriteToBack(CSprite* sprite) { moveWithinKey(sprite, nullptr, false); }
    void moveSpriteBefore(CSprite* sprite, CSprite* other) {
        if (other != nullptr) moveWithinKey(sprite, other, false);
    }
    void moveSpriteAfter(CSprite* sprite, CSprite* other) {
        if (other != nullptr) moveWithinKey(sprite, other, true);
    }
    static bool isSpriteBefore(const CSprite* a, const CSprite* b);
    static bool isSpriteAfter(const CSprite* a, const CSprite* b);
    CSprite* getFirstSprite(int32_t layer, int32_t flags);
    CSprite* getLastSprite(int32_t layer, int32_t flags);
    CSprite* getNextSprite(CSprite* sprite, int32_t flags);
    CSprite* getPrevSprite(CSprite* sprite, int32_t flags);
    void showSprite(CSprite* sprite, bool show);
    void activeSprite(CSprite* sprite, int32_t action, CRect rect);
    void killSprite(CSprite* sprite, bool fast);
    void delSprite(CSprite* sprite);
    void delSpriteFast(CSprite* sprite) { killSprite(sprite, true); }
    // A sprite keeps no transformed copy of its image: nothing to rebuild.
    void recalcSpriteSurface(CSprite*) {}
    void recalcTempSpriteSurface(CSprite*, int32_t, int32_t) {}
    CMask* getSpriteMask(CSprite* sprite, int16_t image, int32_t flags, int32_t angle, double scaleX, double scaleY);
    CMask* getSpriteMask(CSprite* sprite, int16_t image, int32_t flags);
    void spriteUpdate();
    void spriteClear();
    void pasteSpriteEffect(CRenderer* renderer, int16_t image, int32_t x, int32_t y, int32_t flags, int32_t inkEffect,
                           int32_t inkEffectParam);
    int32_t getNSprites() const { return nSprites; }
    void winDrawSprites(CRenderer* renderer);
    void drawSprite(CSprite* sprite, CRenderer* renderer);
    void spriteDraw(CRenderer* renderer) { winDrawSprites(renderer); }
    CSprite* winAllocSprite();
    void winFreeSprite(CSprite* sprite);
    void winSetColMode(int16_t mode) { colMode = mode; }

    CSprite* spriteCol_TestPoint(CSprite* start, int16_t layer, int32_t x, int32_t y, int32_t flags);
    CSprite* spriteCol_TestRect(CSprite* start, int16_t layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t flags);
    CSprite* spriteCol_TestSprite(CSprite* sprite, int16_t image, int32_t x, int32_t y, int32_t angle, float scaleX,
                                  float scaleY, int32_t foot, int32_t flags);
    // The objects of every other sprite met, or null when none (the caller owns the list).
    std::unique_ptr<CArrayList<CObject>> spriteCol_TestSprite_All(CSprite* sprite, int16_t image, int32_t x, int32_t y,
                                                                  int32_t angle, float scaleX, float scaleY,
                                                                  int32_t flags);

private:
    int32_t nSprites = 0;

    void unlink(CSprite* s);
    void insertBefore(CSprite* s, CSprite* next);  // next null: at the end
    void exchangePlaces(CSprite* a, CSprite* b);
    void moveWithinKey(CSprite* sprite, CSprite* other, bool forward);
    void release(CSprite* s);
    static IDrawable* drawableOf(const CSprite* s);
    // An owner-drawn sprite's mask; otherwise null, with the image whose mask is wanted in img.
    CMask* ownerMask(CSprite* sprite, int16_t image, CImage** img);

    struct Area {
        int64_t x1, y1, x2, y2;
    };
    bool candidate(const CSprite* s, int32_t key, int32_t flags) const;
    CSprite* firstOfKey(CSprite* from, int32_t key) const;
    Area movingArea(const CSprite* sprite, int16_t image, int32_t x, int32_t y, int32_t angle, float scaleX,
                    float scaleY) const;
    // Walks the candidates of a sprite query; visit answers true to stop.
    template <typename Visit>
    void forEachMet(CSprite* sprite, int16_t image, Area area, int32_t angle, float scaleX, float scaleY,
                    bool boxOnly, int32_t foot, int32_t flags, Visit visit);
};
