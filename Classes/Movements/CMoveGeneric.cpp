/*
 * Turns joystick input into a direction and a speed, then moves the object by them. MG_Speed
 * carries the speed with 8 fractional bits and rcSpeed its whole part, so both have to change
 * together. MG_Bounce decides what a tick does: at 0 move() steers, and once bounce() has raised
 * it, bounceBack() drives the object the opposite way until the speed is used up or stop() clears
 * the count.
 */
#include "CMoveGeneric.h"

#include <algorithm>

#include "CMoveDef.h"
#include "CObject.h"
#include "CRun.h"

void CMoveGeneric::initMovement(CObject* ho, const CMoveDef* def) {
    hoPtr = ho;
    if (ho == nullptr || !ho->roc) return;
    CRCom& rc = *ho->roc;
    const auto* generic = dynamic_cast<const CMoveDefGeneric*>(def);
    ho->hoCalculX = ho->hoCalculY = 0;
    MG_Speed = rc.rcSpeed = MG_Bounce = 0;
    MG_LastBounce = -1;
    if (def != nullptr) rc.rcPlayer = def->mvControl;
    setAcc(generic != nullptr ? generic->mgAcc : 0);
    setDec(generic != nullptr ? generic->mgDec : 0);
    // A top speed beyond what the setters accept would only make the bounce-back run longer.
    rc.rcMaxSpeed = generic != nullptr ? std::clamp<int32_t>(generic->mgSpeed, 0, 250) : 0;
    rc.rcMinSpeed = 0;
    MG_OkDirs = generic != nullptr ? static_cast<uint32_t>(generic->mgDir) : 0;
    rmOpt = def != nullptr ? def->mvOpt : 0;
    rc.rcChanged = 1;
}

void CMoveGeneric::move() {
    if (hoPtr == nullptr || !hoPtr->roc || run() == nullptr || slot() == nullptr) return;
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    CRun& r = *run();
    // bounceBack() loops only while this is 1, so it has to be set before the loop is reached.
    r.rhVBLObjet = 1;
    rc.rcOldDir = rc.rcDir;
    if (MG_Bounce == 0) {
        slot()->rmBouncing = 0;
        int32_t dir = rc.rcDir;
        // The low four input bits index the table; a negative entry stands for no usable direction
        // and, like a masked one, leads to slowing down.
        int32_t joy = Joy2Dir[playerInput() & 15u];
        if (joy >= 0 && ((MG_OkDirs >> joy) & 1u) != 0) {
            dir = joy;
            if ((MG_Speed >> 8) < rc.rcMaxSpeed) {
                MG_Speed = static_cast<int32_t>(std::clamp<int64_t>(int64_t{MG_Speed} + timeScaled(rmAccValue), 0, INT32_MAX));
                // Cuts an overshoot back to the exact top: with a maximum of 50, MG_Speed ends at
                // 12800.
                if ((MG_Speed >> 8) > rc.rcMaxSpeed) MG_Speed = rc.rcMaxSpeed * 256;
            }
        } else {
            MG_Speed = static_cast<int32_t>(std::max<int64_t>(int64_t{MG_Speed} - timeScaled(rmDecValue), 0));
        }
        // The fraction stays in MG_Speed: 300 gives a speed of 1 and keeps 44 for later ticks.
        rc.rcSpeed = MG_Speed >> 8;
        rc.rcDir = dir;
        rc.rcAnim = 1;
        animateOrRecord(ho);
        if (!newMake_Move(rc.rcSpeed, rc.rcDir) || r.collisionMoveChanged != 0) return;
        if (rc.rcSpeed == 0) {
            // An MG_Speed of 200 is a whole speed of 0 but not yet rest; if the direction has just
            // changed, the old one is restored and moved along.
            if (MG_Speed == 0 || rc.rcOldDir == rc.rcDir) return;
            rc.rcSpeed = MG_Speed >> 8;
            rc.rcDir = rc.rcOldDir;
            if (!newMake_Move(rc.rcSpeed, rc.rcDir) || r.collisionMoveChanged != 0) return;
        }
    }
    bounceBack();
}

void CMoveGeneric::bounceBack() {
    CRCom& rc = *hoPtr->roc;
    CRun& r = *run();
    // Each turn takes at least 2 off a speed of at most 250 x 256.
    while (MG_Bounce != 0 && r.rhVBLObjet == 1) {
        int32_t v = MG_Speed - rmDecValue;
        // With the speed spent the count returns to 0, so the next move() listens to the joystick
        // again.
        if (v < 1) {
            MG_Speed = rc.rcSpeed = MG_Bounce = 0;
            return;
        }
        MG_Speed = v;
        rc.rcSpeed = v >> 8;
        // Adding 16 of 32 directions gives the opposite one, 28 becoming 12, while rcDir keeps the
        // way the object faces.
        if (!newMake_Move(rc.rcSpeed, (rc.rcDir + 16) & 31) || r.collisionMoveChanged != 0) return;
    }
}

void CMoveGeneric::bounce() {
    if (hoPtr == nullptr || run() == nullptr) return;
    if (inOwnCollision()) mv_Approach((rmOpt & 1) != 0);
    // Several collisions in one loop count as a single bounce, though the approach above runs for
    // each.
    if (MG_LastBounce == run()->rhLoopCount) return;
    MG_LastBounce = run()->rhLoopCount;
    MG_Bounce++;
    if (MG_Bounce >= 12) {
        stop();
        return;
    }
    if (CRMvt* s = slot()) s->rmBouncing = 1;
    setMoveFlag();
}

void CMoveGeneric::stop() {
    if (hoPtr == nullptr) return;
    if (hoPtr->roc) hoPtr->roc->rcSpeed = 0;
    MG_Bounce = MG_Speed = 0;
    setMoveFlag();
    if (inOwnCollision()) {
        mv_Approach((rmOpt & 1) != 0);
        MG_Bounce = 0;
    }
}

void CMoveGeneric::start() {
    setMoveFlag();
    rmStopSpeed = 0;
}

void CMoveGeneric::setSpeed(int32_t speed) {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    CRCom& rc = *hoPtr->roc;
    // The top speed also limits the request: 60 under a maximum of 40 stores 40 and 10240.
    int32_t s = std::min(std::clamp(speed, 0, 250), rc.rcMaxSpeed);
    rc.rcSpeed = s;
    MG_Speed = s * 256;
    setMoveFlag();
}

void CMoveGeneric::setMaxSpeed(int32_t speed) {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    CRCom& rc = *hoPtr->roc;
    rc.rcMaxSpeed = std::clamp(speed, 0, 250);
    // Lowering the maximum slows a faster object at once; raising it leaves the current speed
    // alone.
    if (rc.rcMaxSpeed < rc.rcSpeed) {
        rc.rcSpeed = rc.rcMaxSpeed;
        MG_Speed = rc.rcMaxSpeed * 256;
    }
    setMoveFlag();
}
