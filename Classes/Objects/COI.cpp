/*
 * Creates the kind of definition that an object info's type calls for and fills it from the data
 * file at the stored offset.
 */
#include "COI.h"

#include "CFile.h"
#include "COCBackground.h"
#include "COCQBackdrop.h"
#include "CObjectCommon.h"
#include "DefinitionReading.h"

bool COI::load(CFile& file) {
    oiOC.reset();
    oiLoadFlags = 0;
    if (oiFileOffset < 0) return definition::refuse("object info without a definition");
    file.seek(oiFileOffset);
    if (!definition::check(file, "definition position")) return false;
    std::unique_ptr<COC> oc;
    if (oiType == 1)
        oc = std::make_unique<COCBackground>();
    else if (oiType == 0)
        oc = std::make_unique<COCQBackdrop>();
    else
        oc = std::make_unique<CObjectCommon>();
    if (!oc->load(file, oiType, this)) return false;
    // Ownership passes to oiOC only after a complete load, so a failed one leaves it empty.
    oiOC = std::move(oc);
    return true;
}

void COI::enumElements(IEnum* imageEnum, IEnum* fontEnum) {
    if (oiOC) oiOC->enumElements(imageEnum, fontEnum);
}
