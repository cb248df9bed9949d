/*
 * Carries out the deferred background records. Both clears fill a rectangle of the target through
 * fillZone. The paste draws nothing: it turns the image and its hot spot into a box, which goes
 * either to the run's ladders or to the frame's collision mask.
 */
#include "CBackDraw.h"

#include "CRenderer.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CSpriteGen.h"
#include "PlayfieldGeometry.h"

using namespace playfield;

namespace {

// An empty or inverted rectangle draws nothing. The renderer takes a size, not a far corner: x
// from 10 to 30 gives width 20.
void fillZone(CRenderer* target, int32_t color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (target == nullptr || x2 <= x1 || y2 <= y1) return;
    target->renderSolidColor(color, x1, y1, add(x2, -int64_t(x1)), add(y2, -int64_t(y1)), 0, 0);
}

}  // namespace

void CBackDrawCls::execute(CRun* rhPtr, CRenderer* bitmap) {
    if (rhPtr == nullptr || rhPtr->rhFrame == nullptr) return;
    fillZone(bitmap, color, 0, 0, rhPtr->rhFrame->leEditWinWidth, rhPtr->rhFrame->leEditWinHeight);
}

void CBackDrawClsZone::execute(CRun*, CRenderer* bitmap) { fillZone(bitmap, color, x1, y1, x2, y2); }

void CBackDrawPaste::execute(CRun* rhPtr, CRenderer*) {
    if (rhPtr == nullptr || rhPtr->rhFrame == nullptr || rhPtr->rhFrame->layers.empty()) return;
    if (typeObst == OBST_TRANSPARENT) return;
    CRunFrame& f = *rhPtr->rhFrame;
    CImageBank* bank = rhPtr->spriteGen != nullptr && rhPtr->spriteGen->bank != nullptr
                           ? rhPtr->spriteGen->bank
                           : (rhPtr->rhApp != nullptr ? rhPtr->rhApp->imageBank.get() : nullptr);
    CImage* image = bank != nullptr ? bank->getImageFromHandle(img) : nullptr;
    // Without an image the box is the single pixel at (x, y). With x 100, hot spot 10 and width 32
    // it runs from 90 to 122.
    int32_t left = x, top = y, width = 1, height = 1;
    if (image != nullptr) {
        left = add(x, -int64_t(image->xSpot));
        top = add(y, -int64_t(image->ySpot));
        width = image->width;
        height = image->height;
    }
    int32_t right = add(left, width), bottom = add(top, height);
    if (typeObst == OBST_LADDER) {
        int32_t ox, oy;
        // Ladder zones are stored with layer 0's offset taken off every edge, and need no
        // collision mask.
        layerOffset(f, *f.layers[0], ox, oy);
        rhPtr->y_Ladder_Add(0, add(left, -int64_t(ox)), add(top, -int64_t(oy)), add(right, -int64_t(ox)),
                            add(bottom, -int64_t(oy)));
        return;
    }
    if (!f.colMask) return;
    bool cleared = false;  // a paste writes over whatever the mask holds
    writeColMask(*f.colMask, typeObst, false, imageMask(bank, img, false),
                 typeObst == OBST_PLATFORM ? imageMask(bank, img, true) : nullptr, left, top, right, bottom, cleared);
}
