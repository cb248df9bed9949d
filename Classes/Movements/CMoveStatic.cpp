/*
 * Keeps an object in place, animating it and running its collision pass only on request: the
 * position setters raise rcCheckCollides and a later move() uses it up.
 */
#include "CMoveStatic.h"

#include "CObject.h"
#include "CRun.h"

void CMoveStatic::initMovement(CObject* ho, const CMoveDef*) {
    hoPtr = ho;
    if (ho == nullptr || !ho->roc) return;
    ho->roc->rcSpeed = 0;
    ho->roc->rcCheckCollides = 1;
    ho->roc->rcChanged = 1;
}

void CMoveStatic::move() {
    if (hoPtr == nullptr) return;
    // When this returns true, the pending collision check waits for a later call.
    if (animateOrRecord(*hoPtr)) return;
    if (!hoPtr->roc || hoPtr->roc->rcCheckCollides == 0) return;
    // Cleared before the pass, so a position set during it can ask for another one.
    hoPtr->roc->rcCheckCollides = 0;
    if (hoPtr->hoAdRunHeader != nullptr) hoPtr->hoAdRunHeader->newHandle_Collisions(hoPtr);
}

void CMoveStatic::setXPosition(int32_t x) {
    if (hoPtr == nullptr) return;
    if (hoPtr->hoX != x) {
        hoPtr->hoX = x;
        setMoveFlag();
        if (hoPtr->roc) hoPtr->roc->rcChanged = 1;
    }
    if (hoPtr->roc) hoPtr->roc->rcCheckCollides = 1;
}

void CMoveStatic::setYPosition(int32_t y) {
    if (hoPtr == nullptr) return;
    if (hoPtr->hoY != y) {
        hoPtr->hoY = y;
        setMoveFlag();
        if (hoPtr->roc) hoPtr->roc->rcChanged = 1;
    }
    if (hoPtr->roc) hoPtr->roc->rcCheckCollides = 1;
}
