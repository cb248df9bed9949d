/*
 * Drives an object like a car: a heading turned by left and right, and one speed x 256 along it.
 * move() reads the keys and moves the car while MR_Bounce is 0; newMake_Move can lead to bounce(),
 * which sets MR_Bounce, and the loop at the end of move() then backs the car out, in the same tick
 * if it can. MR_RotPos holds the full heading, while rcDir gets the masked one that is shown and
 * driven along.
 */
#include "CMoveRace.h"

#include <algorithm>

#include "CMoveDef.h"
#include "CObject.h"
#include "CRun.h"

namespace {
// Each mask rounds a heading down to its grid: 13 becomes 8, 12, 12 or 13.
constexpr int32_t rotMasks[4] = {-8, -4, -2, -1};
}  // namespace

void CMoveRace::initMovement(CObject* ho, const CMoveDef* def) {
    hoPtr = ho;
    if (ho == nullptr || !ho->roc) return;
    CRCom& rc = *ho->roc;
    const auto* race = dynamic_cast<const CMoveDefRace*>(def);
    MR_Speed = rc.rcSpeed = MR_Bounce = 0;
    if (def != nullptr) rc.rcPlayer = def->mvControl;
    setAcc(race != nullptr ? race->mrAcc : 0);
    setDec(race != nullptr ? race->mrDec : 0);
    // A top speed beyond what the setters accept would only make the bounce-back run longer.
    rc.rcMaxSpeed = race != nullptr ? std::clamp<int32_t>(race->mrSpeed, 0, 250) : 0;
    rc.rcMinSpeed = 0;
    MR_OkReverse = race != nullptr ? race->mrOkReverse : 0;
    if (CRMvt* s = slot()) s->rmReverse = 0;
    rmOpt = def != nullptr ? def->mvOpt : 0;
    MR_OldJoy = 0;
    MR_LastBounce = -1;
    // The index is limited to the table; without a race definition entry 1 gives 8 directions.
    MR_RotMask = rotMasks[std::clamp<int32_t>(race != nullptr ? race->mrAngles : 1, 0, 3)];
    MR_RotSpeed = race != nullptr ? race->mrRot : 0;
    MR_RotCpt = 0;
    MR_RotPos = rc.rcDir;
    ho->hoCalculX = ho->hoCalculY = 0;
    moveAtStart(def);
    rc.rcChanged = 1;
}

void CMoveRace::move() {
    if (hoPtr == nullptr || !hoPtr->roc || run() == nullptr || slot() == nullptr) return;
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    CRun& r = *run();
    CRMvt& s = *slot();
    r.rhVBLObjet = 1;
    if (MR_Bounce == 0) {
        s.rmBouncing = 0;
        uint8_t c = playerInput();
        // Left wins when both are held.
        int32_t turn = (c & 4) != 0 ? 1 : (c & 8) != 0 ? -1 : 0;
        if (turn != 0) {
            int64_t count = int64_t{MR_RotCpt} + timeScaled(MR_RotSpeed);
            // A step needs more than 100: a count of 250 gives 2 steps and leaves 50, while 200
            // gives 1 step and leaves 100.
            if (count > 100) {
                // The steps of the counter's passes over 100, at once.
                int64_t steps = (count - 1) / 100;
                count -= steps * 100;
                // Whole turns of 32 drop out before the product, and the final mask wraps below
                // zero: one step right from 0 gives 31. Keeping the unmasked heading lets small
                // steps add up to the next direction shown.
                MR_RotPos = static_cast<int32_t>((MR_RotPos + turn * (steps & 31)) & 31);
                rc.rcDir = MR_RotPos & MR_RotMask & 31;
            }
            MR_RotCpt = static_cast<int32_t>(std::max<int64_t>(count, INT32_MIN));
        }
        bool up = (c & 1) != 0, down = (c & 2) != 0;
        // In reverse the pedals swap, and down wins over up either way: it brakes going forwards
        // and accelerates going backwards.
        bool brake = s.rmReverse == 0 ? down : (!down && up);
        bool accelerate = s.rmReverse == 0 ? (!down && up) : down;
        const int32_t top = rc.rcMaxSpeed * 256;
        if (brake) {
            if (MR_Speed > 0) {
                MR_Speed = static_cast<int32_t>(std::max<int64_t>(int64_t{MR_Speed} - timeScaled(rmDecValue), 0));
            } else if (MR_OkReverse != 0 && (MR_OldJoy & 3) == 0) {
                s.rmReverse = s.rmReverse == 0 ? 1 : 0;
                MR_Speed = std::min(timeScaled(rmAccValue), top);
            }
        } else if (accelerate) {
            MR_Speed = static_cast<int32_t>(std::clamp<int64_t>(int64_t{MR_Speed} + timeScaled(rmAccValue), INT32_MIN, INT32_MAX));
            if ((MR_Speed >> 8) > rc.rcMaxSpeed) MR_Speed = top;
        }
        MR_OldJoy = c & 15;
        rc.rcSpeed = MR_Speed >> 8;
        rc.rcAnim = 1;
        animateOrRecord(ho);
        // Reversing moves opposite to the heading, 16 steps round, without turning the car shown.
        int32_t dir = s.rmReverse != 0 ? (rc.rcDir + 16) & 31 : rc.rcDir;
        if (!newMake_Move(rc.rcSpeed, dir) || r.collisionMoveChanged != 0) return;
    }
    // Driven back: each turn takes at least 2 off a speed of at most 250 x 256.
    while (MR_Bounce != 0 && r.rhVBLObjet == 1) {
        // The speed falls on every pass: with 2560 and a deceleration of 100, the first pass
        // leaves 2460 and moves at 9. Reaching 0 ends the bounce and gives control back to the
        // keys.
        int32_t v = MR_Speed - rmDecValue;
        if (v <= 0) {
            MR_Speed = MR_Bounce = 0;
            return;
        }
        MR_Speed = v;
        if (!newMake_Move(v >> 8, (rc.rcDir + 16) & 31) || r.collisionMoveChanged != 0) return;
    }
}

void CMoveRace::bounce() {
    if (hoPtr == nullptr || run() == nullptr) return;
    // Only in a collision of its own is there an obstacle to back the car away from.
    if (inOwnCollision()) mv_Approach((rmOpt & 1) != 0);
    // A second bounce in the tick only backs the car out: cutting the move short again would let a
    // car wedged between obstacles bounce to and fro until its speed is gone, all in one tick.
    if (MR_LastBounce == run()->rhLoopCount) return;
    MR_LastBounce = run()->rhLoopCount;
    CRMvt* s = slot();
    if (s == nullptr) return;
    // Never 0, as that would mean no bounce: 1 from forwards, 2 from reverse. Clearing the reverse
    // gear means the car is in forward gear when the keys take over.
    MR_Bounce = s->rmReverse + 1;
    s->rmReverse = 0;
    s->rmMoveFlag = true;
    s->rmBouncing = 1;
}

void CMoveRace::stop() {
    MR_Bounce = MR_Speed = 0;
    if (CRMvt* s = slot()) s->rmReverse = 0;
    if (hoPtr != nullptr && inOwnCollision()) {
        mv_Approach((rmOpt & 1) != 0);
        setMoveFlag();
    }
}

void CMoveRace::start() {
    rmStopSpeed = 0;
    setMoveFlag();
}

void CMoveRace::setSpeed(int32_t speed) {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    MR_Speed = std::min(std::clamp(speed, 0, 250), hoPtr->roc->rcMaxSpeed) * 256;
    setMoveFlag();
}

void CMoveRace::setMaxSpeed(int32_t speed) {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    int32_t top = std::clamp(speed, 0, 250);
    hoPtr->roc->rcMaxSpeed = top;
    // Lowered here because move() checks the top speed only while accelerating; a coasting car
    // would otherwise keep its old speed.
    if (top * 256 < MR_Speed) MR_Speed = top * 256;
    setMoveFlag();
}

void CMoveRace::setDir(int32_t dir) {
    // The full heading is kept for later turns and only the shown one is masked: 13 with mask -4
    // shows 12.
    MR_RotPos = dir & 31;
    if (hoPtr != nullptr && hoPtr->roc) hoPtr->roc->rcDir = dir & MR_RotMask & 31;
}
