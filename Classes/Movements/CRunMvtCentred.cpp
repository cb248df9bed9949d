/*
 * Moves the centre along with an object placed from outside, and keeps the angular velocity in
 * radians beside the plain speed.
 */
#include "CRunMvtCentred.h"

#include "CObject.h"

using namespace mvtext;

void CRunMvtCentred::setXPosition(int32_t x) {
    if (ho == nullptr) return;
    // The shift is taken before hoX changes: from 100 to 150, a centre at 60 goes to 110.
    r_CX = add(r_CX, int64_t{x} - ho->hoX);
    ho->hoX = x;
}

void CRunMvtCentred::setYPosition(int32_t y) {
    if (ho == nullptr) return;
    r_CY = add(r_CY, int64_t{y} - ho->hoY);
    ho->hoY = y;
}

void CRunMvtCentred::setPosition(int32_t x, int32_t y) {
    setXPosition(x);
    setYPosition(y);
}

void CRunMvtCentred::setSpeed(int32_t speed) {
    r_AngVel = degToRad(speed / 50.0);
    if (ho != nullptr && ho->roc) ho->roc->rcSpeed = speed;
}

int32_t CRunMvtCentred::getSpeed() { return ho != nullptr && ho->roc ? ho->roc->rcSpeed : 0; }

bool CRunMvtCentred::rest() {
    animations(0);
    collisions();
    return false;
}
