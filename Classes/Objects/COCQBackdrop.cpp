#include "COCQBackdrop.h"

#include "COCBackground.h"
#include "DefinitionReading.h"
#include "IEnum.h"

bool COCQBackdrop::load(CFile& file, int16_t type, COI* coi) {
    pCOI = coi;
    readBackdropHead(*this, file);
    readShapeFill(file);
    if (ocShape != SHAPE_LINE) {
        if (ocFillType == FILLTYPE_SOLID) {  // kept as a gradient of one colour
            ocColor2 = ocColor1;
            ocFillType = FILLTYPE_GRADIENT;
        } else if (ocFillType == FILLTYPE_MOTIF) {
            ocImage = file.readAShort();
        }
    }
    return definition::check(file, "quick backdrop");
}

void COCQBackdrop::enumElements(IEnum* imageEnum, IEnum* fontEnum) {
    if (ocFillType == FILLTYPE_MOTIF) enumerateHandle(imageEnum, ocImage);
}
