/*
 * Reads the shape and fill of a quick backdrop and draws it through the renderer. Loading turns a
 * solid fill into a gradient, so the drawing code has just two fills to tell apart, gradient and
 * pattern.
 */
#include "COCQBackdrop.h"

#include "COCBackground.h"
#include "DefinitionReading.h"
#include "CImageBank.h"
#include "COI.h"
#include "CRenderer.h"
#include "Helpers.h"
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
            // The image handle follows the fill data only for a pattern in a rectangle or ellipse,
            // so reading it in other cases would move the reader past the definition's end.
            ocImage = file.readAShort();
        }
    }
    return definition::check(file, "quick backdrop");
}

void COCQBackdrop::enumElements(IEnum* imageEnum, IEnum* fontEnum) {
    if (ocFillType == FILLTYPE_MOTIF) enumerateHandle(imageEnum, ocImage);
}

void COCQBackdrop::spriteDraw(CRenderer* renderer, CSprite*, CImageBank* bank, int32_t x, int32_t y) {
    if (renderer == nullptr || (ocShape != SHAPE_RECTANGLE && ocShape != SHAPE_ELLIPSE)) return;
    int32_t ink = pCOI != nullptr ? pCOI->oiInkEffect : 0;
    int32_t inkParam = pCOI != nullptr ? pCOI->oiInkEffectParam : 0;
    // Solid fills arrive here too, with both colours equal. As an example of the conversion below,
    // 0x00FF8000 becomes 0xFF0080FF: red in the low byte, opaque alpha in the high one.
    if (ocFillType == FILLTYPE_GRADIENT) {
        // Colours are 0x00RRGGBB as read; the renderer takes bytes R, G, B, A from the low byte up.
        uint32_t c1 = swapRedBlue(ocColor1) | 0xFF000000u, c2 = swapRedBlue(ocColor2) | 0xFF000000u;
        uint32_t colors[4];
        if (ocGradientFlags != 0) {  // top to bottom
            colors[0] = c1, colors[1] = c1, colors[2] = c2, colors[3] = c2;
        } else {
            // The first pair of entries is the top edge and the second the bottom, so here both
            // edges run from c1 to c2.
            colors[0] = c1, colors[1] = c2, colors[2] = c1, colors[3] = c2;
        }
        if (ocShape == SHAPE_RECTANGLE)
            renderer->renderGradient(colors, x, y, ocCx, ocCy, ink, inkParam);
        else
            renderer->renderGradientEllipse(colors, x, y, ocCx, ocCy, ink, inkParam);
    } else if (ocFillType == FILLTYPE_MOTIF) {
        CImage* image = bank != nullptr ? bank->getImageFromHandle(ocImage) : nullptr;
        if (image == nullptr) return;  // the pattern's image is not loaded: nothing to repeat
        if (ocShape == SHAPE_RECTANGLE)
            renderer->renderPattern(image, x, y, ocCx, ocCy, ink, inkParam);
        else
            renderer->renderPatternEllipse(image, x, y, ocCx, ocCy, ink, inkParam);
    }
}
