/*
 * Plays the object's last animation tick by tick and requests its deletion afterwards; the
 * position setters write and flag real changes only.
 */
#include "CMoveDisappear.h"

#include "CObject.h"
#include "CRun.h"

namespace {
constexpr int32_t ANIMID_DISAPPEAR = 4;
}

void CMoveDisappear::move() {
    if (hoPtr == nullptr) return;
    // An object fading out is ended by its fade.
    if ((hoPtr->hoFlags & CObject::HOF_FADEOUT) != 0) return;
    if (!hoPtr->roa) return;
    hoPtr->roa->animate();
    // The forced animation is compared as its number plus one, here 4 + 1 = 5, and only after
    // animate(), which may have just ended it.
    if (hoPtr->roa->raAnimForced != ANIMID_DISAPPEAR + 1 && hoPtr->hoAdRunHeader != nullptr)
        hoPtr->hoAdRunHeader->destroy_Add(hoPtr->hoNumber);
}

void CMoveDisappear::setXPosition(int32_t x) {
    if (hoPtr == nullptr || hoPtr->hoX == x) return;
    hoPtr->hoX = x;
    setMoveFlag();
    if (hoPtr->roc) hoPtr->roc->rcChanged = 1;
}

void CMoveDisappear::setYPosition(int32_t y) {
    if (hoPtr == nullptr || hoPtr->hoY == y) return;
    hoPtr->hoY = y;
    setMoveFlag();
    if (hoPtr->roc) hoPtr->roc->rcChanged = 1;
}
