// The definition of a backdrop (object type 1): an image drawn as part of the frame's background.
#pragma once

#include <cstdint>

#include "COC.h"
#include "IDrawable.h"

// The collision mode of both backdrop definitions (ocColMode): 0 collides by the image's mask, any other
// value by the box. Run-time backdrops use the opposite word (CBkd2::COLMODE_MASK).
constexpr int16_t OC_COLMODE_MASK = 0;

class COCBackground : public COC, public IDrawable {
public:
    int16_t ocImage = 0;
    COI* pCOI = nullptr;  // the object info, not owned

    bool load(CFile& file, int16_t type, COI* coi) override;
    void enumElements(IEnum* imageEnum, IEnum* fontEnum) override;

    // Its sprites are image sprites: the definition draws nothing itself.
    void spriteDraw(CRenderer*, CSprite*, CImageBank*, int32_t, int32_t) override {}
    void spriteKill(CSprite*) override {}
    CMask* spriteGetMask() override { return nullptr; }
};

// Reads the head both backdrop definitions share: obstacle type, collision mode and size.
bool readBackdropHead(COC& oc, CFile& file);
