// The definition of a quick backdrop (object type 0): a line, rectangle or ellipse filled with a
// solid colour, a gradient or a repeated image. A solid fill is kept as a gradient of one colour.
#pragma once

#include <cstdint>

#include "COC.h"
#include "CShapeFill.h"

class COCQBackdrop : public COC, public CShapeFill {
public:
    int16_t ocImage = 0;
    COI* pCOI = nullptr;  // the object info, not owned

    bool load(CFile& file, int16_t type, COI* coi) override;
    void enumElements(IEnum* imageEnum, IEnum* fontEnum) override;
};
