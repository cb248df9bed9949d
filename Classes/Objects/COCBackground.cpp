/*
 * Reads the definition of an image backdrop, the head it shares with quick backdrops first and its
 * image handle after that, and reports the handle when images are gathered.
 */
#include "COCBackground.h"

#include "DefinitionReading.h"
#include "IEnum.h"

bool readBackdropHead(COC& oc, CFile& file) {
    file.skipBytes(4);
    oc.ocObstacleType = file.readAShort();
    oc.ocColMode = file.readAShort();
    oc.ocCx = file.readAInt();
    oc.ocCy = file.readAInt();
    return !file.failed();
}

bool COCBackground::load(CFile& file, int16_t type, COI* coi) {
    pCOI = coi;
    readBackdropHead(*this, file);
    ocImage = file.readAShort();
    return definition::check(file, "backdrop");
}

void COCBackground::enumElements(IEnum* imageEnum, IEnum* fontEnum) { enumerateHandle(imageEnum, ocImage); }
