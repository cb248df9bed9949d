/*
 * Reads a shape's border and fill in stored order, where the shape and fill type decide which
 * fields follow.
 */
#include "CShapeFill.h"

#include "CFile.h"

void CShapeFill::readShapeFill(CFile& file) {
    ocBorderSize = file.readAUnichar();
    ocBorderColor = file.readAColor();
    ocShape = file.readAUnichar();
    ocFillType = file.readAUnichar();
    // A line is tested first, so its fill type never causes colours to be read.
    if (ocShape == SHAPE_LINE) {
        ocLineFlags = file.readAUnichar();
    } else if (ocFillType == FILLTYPE_GRADIENT) {
        ocColor1 = file.readAColor();
        ocColor2 = file.readAColor();
        ocGradientFlags = file.readAInt();
    } else if (ocFillType == FILLTYPE_SOLID) {
        ocColor1 = file.readAColor();
    }
}
