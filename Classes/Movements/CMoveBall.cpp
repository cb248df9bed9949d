/*
 * Drives an object along one of 32 directions and picks a new one when it bounces. initMovement
 * has to run first, since it stores the object and turns the definition into the speeds, direction
 * mask and guard counter used by the rest. move lowers the speed and passes it with the direction
 * to newMake_Move, while bounce replaces the direction. Speed is held twice, whole in rcSpeed and
 * in 256ths in MB_Speed. A nonzero rmStopSpeed means stopped, and then bounce and reverse do
 * nothing.
 */
#include "CMoveBall.h"

#include <algorithm>

#include "CMoveDef.h"
#include "CObject.h"
#include "CRun.h"

namespace {

using Row = std::array<int8_t, 32>;

// Builds the row that leaves a direction as it is, used for rows 0, 5, 10 and 15: no corner, two
// opposite corners or all four blocked.
constexpr Row same() {
    Row r{};
    for (int i = 0; i < 32; i++) r[static_cast<size_t>(i)] = static_cast<int8_t>(i);
    return r;
}

// ANDed with a direction, these clear its low bits: -4 leaves multiples of 4 (30 becomes 28), -2
// even values, -1 everything. The nudges use the same step sizes, so a nudged direction stays in
// the set its mask allows.
constexpr int32_t masks[3] = {-4, -2, -1};
constexpr int32_t nudges[3][2] = {{-4, 4}, {-2, 2}, {-1, 1}};

}  // namespace

const std::array<Row, 16> CMoveBall::bounceTable = {{
    same(),
    {30, 31, 0, 1, 4, 3, 2, 1, 0, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 24, 25, 26, 27, 27, 28, 28, 28, 28, 29, 29},
    {24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 16, 17, 18, 19, 19, 20, 20, 20, 20, 21, 21, 22, 23, 24, 25, 28, 27, 26, 25},
    {0, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 20, 21, 22, 22, 23, 24, 24, 24, 24, 25, 26, 27, 28, 29, 30},
    {8, 7, 6, 5, 4, 8, 9, 10, 11, 11, 12, 12, 12, 12, 13, 13, 14, 15, 16, 17, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9},
    same(),
    {16, 15, 14, 13, 12, 11, 10, 9, 8, 12, 13, 14, 15, 15, 16, 16, 16, 16, 17, 17, 18, 19, 20, 21, 24, 23, 22, 21, 20, 19, 18, 17},
    {16, 17, 18, 19, 20, 21, 22, 23, 24, 23, 22, 21, 20, 19, 18, 17, 16, 17, 18, 19, 20, 21, 22, 23, 24, 23, 22, 21, 20, 19, 18, 17},
    {3, 3, 4, 4, 4, 4, 5, 5, 6, 7, 8, 9, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 31, 30, 29, 28, 0, 1, 2},
    {0, 0, 1, 1, 2, 3, 4, 5, 8, 7, 6, 5, 4, 3, 2, 1, 0, 31, 30, 29, 28, 27, 26, 25, 24, 28, 29, 30, 31, 31, 0, 0},
    same(),
    {0, 31, 30, 29, 28, 27, 26, 25, 24, 25, 26, 27, 28, 29, 30, 31, 0, 31, 30, 29, 28, 27, 25, 25, 24, 25, 26, 27, 28, 29, 30, 31},
    {0, 4, 5, 6, 7, 7, 8, 8, 8, 8, 9, 9, 10, 11, 12, 13, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1},
    {16, 15, 14, 13, 12, 11, 10, 9, 8, 9, 10, 11, 12, 13, 14, 15, 16, 15, 14, 13, 12, 11, 10, 9, 8, 9, 10, 11, 12, 13, 14, 15},
    same(),
}};

void CMoveBall::initMovement(CObject* ho, const CMoveDef* def) {
    hoPtr = ho;
    if (ho == nullptr || !ho->roc) return;
    CRCom& rc = *ho->roc;
    const auto* ball = dynamic_cast<const CMoveDefBall*>(def);
    ho->hoCalculX = ho->hoCalculY = 0;
    int32_t speed = ball != nullptr ? std::clamp<int32_t>(ball->mbSpeed, 0, 250) : 0;
    rc.rcSpeed = rc.rcMaxSpeed = rc.rcMinSpeed = speed;
    MB_Speed = speed * 256;
    if (ball != nullptr && ball->mbDecelerate != 0) {
        rmDecValue = getAccelerator(ball->mbDecelerate);
        rc.rcMinSpeed = 0;
    } else {
        rmDecValue = 0;
    }
    MB_Bounce = ball != nullptr ? ball->mbBounce : 0;
    MB_Angles = std::clamp<int32_t>(ball != nullptr ? ball->mbAngles : 0, 0, 2);
    MB_MaskBounce = masks[MB_Angles];
    MB_Blocked = 0;
    MB_LastBounce = -1;
    // Security 0 gives 12, 50 gives 6 and 100 gives 0. bounce takes 12 as guard off, so settings 0
    // to 4 all disable it.
    MB_Securite = MB_SecuCpt = (100 - (ball != nullptr ? ball->mbSecurity : 0)) / 8;
    moveAtStart(def);
    rc.rcChanged = 1;
}

void CMoveBall::move() {
    if (hoPtr == nullptr || !hoPtr->roc || run() == nullptr) return;
    CRCom& rc = *hoPtr->roc;
    if (CRMvt* s = slot()) s->rmBouncing = 0;
    run()->rhVBLObjet = 1;
    rc.rcAnim = 1;
    animateOrRecord(*hoPtr);
    if (rmDecValue != 0 && MB_Speed > 0) {
        // Working in 256ths lets a small deceleration add up over ticks: 2560 less 100 is 2460,
        // and >> 8 gives speed 9. The subtraction is 64-bit so it cannot overflow.
        MB_Speed = static_cast<int32_t>(std::max<int64_t>(int64_t{MB_Speed} - timeScaled(rmDecValue), 0));
        rc.rcSpeed = MB_Speed >> 8;
    }
    newMake_Move(rc.rcSpeed, rc.rcDir);
}

bool CMoveBall::mvb_Test(int32_t dir) {
    const CObject& ho = *hoPtr;
    auto axis = [](int32_t whole, int32_t fraction, int32_t entry) {
        // 16.16 fixed point: the pixel position above, the low 16 bits of the stored fraction
        // below. The sum is unsigned because it may wrap, which would be undefined for signed
        // values.
        uint32_t v = (static_cast<uint32_t>(whole) << 16) + (static_cast<uint32_t>(fraction) & 0xFFFFu) +
                     static_cast<uint32_t>(entry * 2048);
        return static_cast<int32_t>(v) >> 16;
    };
    size_t d = static_cast<size_t>(dir) & 31;
    return tst_Position(axis(ho.hoX, ho.hoCalculX, Cosinus32[d]), axis(ho.hoY, ho.hoCalculY, Sinus32[d]), false);
}

void CMoveBall::bounce() {
    // The tests that end a bounce at once come alone, ahead of the work and its registers: a ball in
    // a crowd is asked to bounce by every object it touches, and only its first bounce of a tick
    // does anything.
    if (hoPtr == nullptr || !hoPtr->roc || run() == nullptr) return;
    if (rmStopSpeed != 0 || MB_LastBounce == run()->rhLoopCount) return;
    [this]() __attribute__((noinline)) {
        CObject& ho = *hoPtr;
        CRCom& rc = *ho.roc;
        CRun& r = *run();
        MB_LastBounce = r.rhLoopCount;
        if (inOwnCollision()) mb_Approach(MB_Blocked != 0);
        const bool ignoreOwn = MB_Blocked != 0;
        auto add = [](int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); };
        // Each blocked corner sets one bit of the row number. With both upper corners blocked the
        // row is 3, and a ball going 8 leaves as 24.
        int row = 0;
        if (!tst_Position(add(ho.hoX, -8), add(ho.hoY, -8), ignoreOwn)) row |= 1;
        if (!tst_Position(add(ho.hoX, 8), add(ho.hoY, -8), ignoreOwn)) row |= 2;
        if (!tst_Position(add(ho.hoX, 8), add(ho.hoY, 8), ignoreOwn)) row |= 4;
        if (!tst_Position(add(ho.hoX, -8), add(ho.hoY, 8), ignoreOwn)) row |= 8;
        int32_t d = bounceTable[static_cast<size_t>(row)][static_cast<size_t>(rc.rcDir) & 31] & MB_MaskBounce;
        if (!mvb_Test(d)) {
            bool found = false;
            // Tries both sides of the wanted direction, 4 further out each time: from 24 the order
            // is 20, 28, 16, 0, 12, 4, 8. Steps of 4 keep to the directions of every mask.
            for (int32_t step = 4; step <= 16 && !found; step += 4) {
                for (int32_t candidate : {(d - step) & 31, (d + step) & 31}) {
                    if (mvb_Test(candidate)) {
                        d = candidate;
                        found = true;
                        break;
                    }
                }
            }
            if (!found) {
                // With no way free, a random direction is taken untested, and MB_Blocked makes
                // ignoreOwn true for the next bounce.
                MB_Blocked = 1;
                rc.rcDir = r.random(32) & MB_MaskBounce;
                if (CRMvt* s = slot()) s->rmBouncing = 1;
                setMoveFlag();
                return;
            }
        }
        MB_Blocked = 0;
        rc.rcDir = d;
        bool deviated = false;
        int32_t chance = r.random(100);
        if (chance < MB_Bounce) {
            // One draw decides both whether to deviate and where to: 30 gives 20 + 7 = 27, masked
            // by -4 to 24, while 50 gives 32, which wraps to 0.
            int32_t candidate = ((20 + chance / 4) & MB_MaskBounce) & 31;
            if (mvb_Test(candidate)) {
                deviated = candidate != rc.rcDir;
                rc.rcDir = candidate;
            }
        }
        if (!deviated && MB_SecuCpt != 12) {
            // Multiples of 8 are the horizontal and vertical directions; any other refills the
            // counter. With a period of 6, the seventh horizontal or vertical bounce in a row
            // brings it to -1 and asks for a nudge. If the nudged way is blocked, the counter
            // stays negative and the next such bounce tries again.
            if ((rc.rcDir & 7) != 0) {
                MB_SecuCpt = MB_Securite;
            } else {
                if (MB_SecuCpt > INT32_MIN) MB_SecuCpt--;
                if (MB_SecuCpt < 0) {
                    int32_t v = (rc.rcDir + nudges[MB_Angles][r.random(2) & 1]) & 31;
                    if (mvb_Test(v)) {
                        rc.rcDir = v;
                        MB_SecuCpt = MB_Securite;
                    }
                }
            }
        }
        if (CRMvt* s = slot()) s->rmBouncing = 1;
        setMoveFlag();
    }();
}

void CMoveBall::stop() {
    if (rmStopSpeed != 0 || hoPtr == nullptr || !hoPtr->roc) return;
    // Bit 15 keeps the value nonzero even for a ball stopped at speed 0; speed 100 is stored as
    // 0x8064.
    rmStopSpeed = (hoPtr->roc->rcSpeed & 0x7FFF) | 0x8000;
    hoPtr->roc->rcSpeed = MB_Speed = 0;
    setMoveFlag();
}

void CMoveBall::start() {
    if (rmStopSpeed == 0 || hoPtr == nullptr || !hoPtr->roc) return;
    int32_t speed = rmStopSpeed & 0x7FFF;
    hoPtr->roc->rcSpeed = speed;
    MB_Speed = speed * 256;
    rmStopSpeed = 0;
    setMoveFlag();
}

void CMoveBall::setSpeed(int32_t speed) {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    int32_t s = std::clamp(speed, 0, 250);
    hoPtr->roc->rcSpeed = s;
    MB_Speed = s * 256;
    // Ends a stop too, so a later start() has nothing to restore and returns.
    rmStopSpeed = 0;
    setMoveFlag();
}

void CMoveBall::reverse() {
    if (rmStopSpeed != 0 || hoPtr == nullptr || !hoPtr->roc) return;
    setMoveFlag();
    hoPtr->roc->rcDir = (hoPtr->roc->rcDir + 16) & 31;
}
