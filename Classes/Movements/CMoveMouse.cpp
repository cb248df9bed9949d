/*
 * Places the object at the pointer, limited to a box computed once in initMovement(), and derives
 * speed and direction from the jump. move() works out the target, animates with the resulting
 * speed, writes the position and only then handles collisions. rmStopSpeed gates the pointer:
 * stop() outside the object's own collision makes it nonzero and start() clears it.
 */
#include "CMoveMouse.h"

#include <algorithm>
#include <cstdlib>

#include "CMoveDef.h"
#include "CObject.h"
#include "CRun.h"

namespace {
// Adds in 64 bits and wraps to 32 through unsigned, so extreme box offsets cause no signed
// overflow.
int32_t sum(int64_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a + b)); }
}  // namespace

void CMoveMouse::initMovement(CObject* ho, const CMoveDef* def) {
    hoPtr = ho;
    if (ho == nullptr || !ho->roc) return;
    const auto* mouse = dynamic_cast<const CMoveDefMouse*>(def);
    if (def != nullptr) ho->roc->rcPlayer = def->mvControl;
    // The edges are offsets from the starting position: an object at 500 with offsets -100 and 100
    // may range from 400 to 600.
    MM_DXMouse = sum(ho->hoX, mouse != nullptr ? mouse->mmDx : 0);
    MM_FXMouse = sum(ho->hoX, mouse != nullptr ? mouse->mmFx : 0);
    MM_DYMouse = sum(ho->hoY, mouse != nullptr ? mouse->mmDy : 0);
    MM_FYMouse = sum(ho->hoY, mouse != nullptr ? mouse->mmFy : 0);
    rmOpt = def != nullptr ? def->mvOpt : 0;
    ho->roc->rcSpeed = MM_OldSpeed = MM_Stopped = ho->roc->rcMinSpeed = 0;
    ho->roc->rcMaxSpeed = 100;
    moveAtStart(def);
    ho->roc->rcChanged = 1;
}

int32_t CMoveMouse::directionOf(int32_t dx, int32_t dy) {
    int64_t ax = std::llabs(int64_t{dx}), ay = std::llabs(int64_t{dy});
    // The slope is |dx| x 256 / |dy|, with a zero dy taken as 1; (30, 10) gives 768. The first
    // table entry not above it supplies the direction, and 24 remains if none does.
    int64_t ratio = ax * 256 / (ay == 0 ? 1 : ay);
    int32_t dir = 24;
    for (size_t i = 0; i + 1 < CosSurSin32.size(); i += 2) {
        if (ratio >= CosSurSin32[i]) {
            dir = CosSurSin32[i + 1];
            break;
        }
    }
    // The lookup ignores signs, so the result is mirrored here: 28 becomes 4 for a negative dy, or
    // 20 for a negative dx.
    if (dy < 0) dir = (32 - dir) & 31;
    if (dx < 0) dir = (-16 - dir) & 31;
    return dir;
}

void CMoveMouse::move() {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    CRun* run = ho.hoAdRunHeader;
    int32_t x = ho.hoX, y = ho.hoY;
    if (rmStopSpeed == 0 && run != nullptr && run->rh2InputMask != 0) {
        // Written as min over max, this stays defined even if the box edges are reversed; the FX
        // edge then wins.
        x = std::min(std::max(run->rh2MouseX, MM_DXMouse), MM_FXMouse);
        y = std::min(std::max(run->rh2MouseY, MM_DYMouse), MM_FYMouse);
        int64_t dx = int64_t{x} - ho.hoX, dy = int64_t{y} - ho.hoY;
        // Four units per pixel travelled: a jump of 30 across and 10 down gives 160, and longer
        // ones are capped at 250.
        int64_t speed = 4 * (std::llabs(dx) + std::llabs(dy));
        rc.rcSpeed = static_cast<int32_t>(std::min<int64_t>(speed, 250));
        if (rc.rcSpeed != 0)
            rc.rcDir = directionOf(static_cast<int32_t>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX)),
                                   static_cast<int32_t>(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX)));
    }
    if (rc.rcSpeed != 0) {
        MM_Stopped = 0;
        MM_OldSpeed = rc.rcSpeed;
    }
    // A moving tick leaves the count at 1, nine resting ticks bring it to 10, and the tenth
    // reaches 11 and drops the shown speed.
    if (++MM_Stopped >= 11) MM_OldSpeed = 0;
    // The count stops where it tells: a pointer at rest for ever keeps it from wrapping.
    MM_Stopped = std::min(MM_Stopped, 11);
    rc.rcSpeed = MM_OldSpeed;
    animateOrRecord(ho);
    ho.hoX = x;
    ho.hoY = y;
    rc.rcChanged = 1;
    if (run == nullptr) return;
    run->rh3CollisionCount = static_cast<int16_t>(static_cast<uint16_t>(run->rh3CollisionCount) + 1u);
    rmCollisionCount = run->rh3CollisionCount;
    run->newHandle_Collisions(&ho);
}

void CMoveMouse::stop() {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    if (inOwnCollision()) {
        mv_Approach((rmOpt & 1) != 0);
        hoPtr->roc->rcSpeed = 0;
        return;
    }
    // The added bit keeps the value nonzero even when the speed was 0, which is what makes move()
    // ignore the pointer.
    rmStopSpeed = hoPtr->roc->rcSpeed | 0x8000;
    hoPtr->roc->rcSpeed = 0;
}

void CMoveMouse::start() {
    rmStopSpeed = 0;
    setMoveFlag();
}

void CMoveMouse::setXPosition(int32_t x) { changeXPosition(x); }

void CMoveMouse::setYPosition(int32_t y) { changeYPosition(y); }
