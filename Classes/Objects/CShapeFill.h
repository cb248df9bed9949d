// The border, shape and fill that quick backdrops and counter bars share.
#pragma once

#include <cstdint>

class CFile;

class CShapeFill {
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

    // Border size and colour, shape and fill type; then the line flags of a line, or the colours of
    // a gradient or of a solid fill (ocColor1).
    void readShapeFill(CFile& file);
};
