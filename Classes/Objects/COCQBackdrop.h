// The definition of a quick backdrop (object type 0): a line, rectangle or ellipse filled with a
// solid colour, a gradient or a repeated image. A solid fill is kept as a gradient of one colour.
#pragma once

#include <cstdint>

#include "COC.h"
#include "CShapeFill.h"
#include "IDrawable.h"

class COCQBackdrop : public COC, public CShapeFill, public IDrawable {
public:
    int16_t ocImage = 0;
    COI* pCOI = nullptr;  // the object info, not owned

    bool load(CFile& file, int16_t type, COI* coi) override;
    void enumElements(IEnum* imageEnum, IEnum* fontEnum) override;

    // Draws the gradient or pattern of a rectangle or an ellipse, ocCx x ocCy at (x, y), with the
    // object info's ink effect. Lines, empty fills and a pattern whose image is not loaded draw nothing.
    void spriteDraw(CRenderer* renderer, CSprite* sprite, CImageBank* bank, int32_t x, int32_t y) override;
    void spriteKill(CSprite*) override {}
    CMask* spriteGetMask() override { return nullptr; }
};
