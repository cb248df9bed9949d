// The definition of a quick backdrop (object type 0): a line, rectangle or ellipse filled with a
// solid colour, a gradient or a repeated image. A solid fill is kept as a gradient of one colour.
#pragma once

#include <cstdint>

#include "COC.h"

class COCQBackdrop : public COC {
public:
    static constexpr uint16_t SHAPE_LINE = 1;
    static constexpr uint16_t SHAPE_RECTANGLE = 2;
    static constexpr uint16_t SHAPE_ELLIPSE = 3;
    static constexpr uint16_t FILLTYPE_NONE = 0;
    static constexpr uint16_t FILLTYPE_SOLID = 1;
    static constexpr uint16_t FILLTYPE_GRADIENT = 2;
    static constexpr uint16_t FILLTYPE_MOTIF = 3;

    uint16_t ocBorderSize = 0;
    uint32_t ocBorderColor = 0;
    uint16_t ocShape = 0;
    uint16_t ocFillType = 0;
    uint16_t ocLineFlags = 0;
    uint32_t ocColor1 = 0;
    uint32_t ocColor2 = 0;
    int32_t ocGradientFlags = 0;
    int16_t ocImage = 0;
    COI* pCOI = nullptr;  // the object info, not owned

    bool load(CFile& file, int16_t type, COI* coi) override;
    void enumElements(IEnum* imageEnum, IEnum* fontEnum) override;
};
