// What the playfield (scrolling, level drawing, background collisions) asks of the frame objects:
// the objects that act as background, the move of every object when the window scrolls, showing and
// hiding the objects of a layer. CRunPlayfieldObjects answers it over the run's object table; without
// one the playfield has no frame objects. The quick-display chain is drawn by the run itself, through
// the objects' draw.
#pragma once

#include <cstdint>

class CLO;
class CMask;
class CObject;
class CRenderer;
class CRun;
class IDrawable;

// A live frame object made from a level object, whose definition makes it part of the background.
struct BackgroundObject {
    int32_t left = 0, top = 0, width = 0, height = 0;  // image box in window coordinates
    int16_t obstacleType = 0;                         // bits 4 and 5 of the definition's second flags
    bool boxCollision = false;                        // the definition's second flags have 0x4
    CMask* mask = nullptr;                            // its collision mask, null for none
    CObject* object = nullptr;
    IDrawable* drawable = nullptr;
    bool extension = false;  // an extension object (type 32 and up): its sprites are its own
};

class IPlayfieldObjects {
public:
    virtual ~IPlayfieldObjects() = default;
    // The object made from the level object when its definition's object flags have 0x2; false when
    // there is none.
    virtual bool backgroundObject(CRun& run, const CLO& lo, BackgroundObject& out) = 0;
    // Step 3 of the window update: objects move with the window (mustMove) or are redisplayed.
    virtual void updateWindowPos(CRun& run, bool mustMove) = 0;
    // CRun::f_ShowAllObjects for the objects of the layer (-1 every layer).
    virtual void showAllObjects(CRun& run, int32_t layer, bool show) = 0;
};
