#include "COCQBackdrop.h"

#include "COCBackground.h"
#include "DefinitionReading.h"
#include "IEnum.h"

bool COCQBackdrop::load(CFile& file, int16_t type, COI* coi) {
    pCOI = coi;
    readBackdropHead(*this, file);
    ocBorderSize = file.readAUnichar();
    ocBorderColor = file.readAColor();
    ocShape = file.readAUnichar();
    ocFillType = file.readAUnichar();
    if (ocShape == SHAPE_LINE) {
        ocLineFlags = file.readAUnichar();
    } else {
        switch (ocFillType) {
            case FILLTYPE_SOLID:
                ocColor1 = ocColor2 = file.readAColor();
                ocFillType = FILLTYPE_GRADIENT;
                break;
            case FILLTYPE_GRADIENT:
                ocColor1 = file.readAColor();
                ocColor2 = file.readAColor();
                ocGradientFlags = file.readAInt();
                break;
            case FILLTYPE_MOTIF:
                ocImage = file.readAShort();
                break;
            default:
                break;
        }
    }
    return definition::check(file, "quick backdrop");
}

void COCQBackdrop::enumElements(IEnum* imageEnum, IEnum* fontEnum) {
    if (ocFillType == FILLTYPE_MOTIF) enumerateHandle(imageEnum, ocImage);
}
