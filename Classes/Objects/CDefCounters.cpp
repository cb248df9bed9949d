/*
 * Reads the common display fields, then only the data that the display type needs: a fill for bars
 * and text, a frame list for digits and image sequences. enumElements follows the same split and
 * reports either the font or the images.
 */
#include "CDefCounters.h"

#include "DefinitionReading.h"
#include "IEnum.h"

bool CDefCounters::load(CFile& file) {
    file.skipBytes(4);
    odCx = file.readAInt();
    odCy = file.readAInt();
    odPlayer = file.readAUnichar();
    odDisplayType = file.readAUnichar();
    if (odDisplayType > CTA_TEXT) return definition::check(file, "counter display");
    odDisplayFlags = file.readAUnichar();
    odFont = file.readAShort();
    switch (odDisplayType) {
        case CTA_VBAR:
        case CTA_HBAR:
        case CTA_TEXT:
            readShapeFill(file);
            break;
        case CTA_DIGITS:
        case CTA_ANIM:
            nFrames = file.readAUnichar();
            // The bytes are checked before the table is allocated, so a damaged count is refused
            // early: 300 frames need 600 bytes left.
            if (!file.has(static_cast<int64_t>(nFrames) * 2)) return definition::refuse("counter frames");
            frames = std::make_unique<int16_t[]>(nFrames);
            for (uint16_t i = 0; i < nFrames; i++) frames[i] = file.readAShort();
            break;
        default:
            break;
    }
    return definition::check(file, "counter display");
}

void CDefCounters::enumElements(IEnum* imageEnum, IEnum* fontEnum) {
    if (odDisplayType == CTA_TEXT) {
        enumerateHandle(fontEnum, odFont);
    } else if (odDisplayType == CTA_DIGITS || odDisplayType == CTA_ANIM) {
        if (imageEnum == nullptr) return;
        for (uint16_t i = 0; i < nFrames; i++) enumerateHandle(imageEnum, frames[i]);
    }
}
