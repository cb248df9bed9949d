/*
 * Runs an object as a state machine with walk, climb, jump, fall, crouch and uncrouch states.
 * move() turns the keys into horizontal and vertical speeds, converts them to one of 32 directions
 * and a speed for newMake_Move, then settles the jump and the next state and lets ride() carry the
 * object along. mpHandle_Background() raises the backdrop event, and stop() places the object by
 * its state, changing the speeds, the state and the jump flags that move() reads next. The foot
 * offsets of calcMBFoot() are shared by all of this and must match the current image and window
 * before a ladder test.
 */
#include "CMovePlatform.h"

#include <algorithm>
#include <cstdlib>

#include "CCollisionGrid.h"
#include "CEventProgram.h"
#include "CImageBank.h"
#include "CMoveDef.h"
#include "CMoveMouse.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "Helpers.h"

namespace {

constexpr uint8_t KEY_UP = 1, KEY_DOWN = 2, KEY_LEFT = 4, KEY_RIGHT = 8, KEY_FIRE1 = 16, KEY_FIRE2 = 32;
constexpr int32_t ANIM_CROUCH = 10, ANIM_UNCROUCH = 11;
constexpr int32_t animOfState[6] = {1, 9, 7, 8, 10, 11};
constexpr int16_t CND_OUTPLAYFIELD = -12, CND_BACKDROP = -13, CND_COLLISION = -14;
constexpr int32_t MAX_FALL_SPEED = 64000;

// Adds modulo 2^32, so extreme coordinates wrap instead of overflowing a signed integer.
int32_t sum(int64_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a + b)); }

// A speed driven by two keys the way the walk is: `negative` pushes it below 0 and `positive` above,
// by `acc` up to `top` x 256; `dec` slows it when neither drives it. Pressing the other key turns
// it round at once with its speed.
int64_t follow(int64_t x, bool negative, bool positive, int64_t acc, int64_t dec, int64_t top) {
    // With x = -1000, acc 100, dec 50 and only the positive key, x slows to -950, is mirrored to
    // 950 and gains 100 in the second half: 1050. The other way, 1000 slows to 950 and becomes
    // -950 at the end.
    if (x <= 0) {
        if (negative) {
            x -= acc;
            // The cap compares whole units: with top 10, x = -2815 still counts as -10 and stays,
            // while -2816 counts as -11 and is set to -2560.
            if (x / 256 < -top) x = -top * 256;
        } else if (x < 0) {
            x = std::min<int64_t>(x + dec, 0);
        }
        if (positive) x = -x;
        if (x < 0) return x;
    }
    if (positive) {
        x += acc;
        if (x / 256 > top) x = top * 256;
    } else if (x > 0) {
        x = std::max<int64_t>(x - dec, 0);
    }
    if (negative) x = -x;
    return x;
}

// Takes the signed high half of the current event code, which is what the CND_ constants are
// compared with. Without an event program it gives 0, which matches no case in stop().
int16_t condition(const CRun& run) {
    if (run.rhEvtProg == nullptr) return 0;
    return static_cast<int16_t>(static_cast<uint32_t>(run.rhEvtProg->rhCurCode) >> 16);
}

}  // namespace

void CMovePlatform::initMovement(CObject* ho, const CMoveDef* def) {
    hoPtr = ho;
    if (ho == nullptr || !ho->roc) return;
    CRCom& rc = *ho->roc;
    // Null for no definition or one of another kind; the object then gets zero acceleration,
    // gravity, jump and top speed.
    const auto* platform = dynamic_cast<const CMoveDefPlatform*>(def);
    ho->hoCalculX = ho->hoCalculY = 0;
    MP_XSpeed = rc.rcSpeed = 0;
    if (def != nullptr) rc.rcPlayer = def->mvControl;
    setAcc(platform != nullptr ? platform->mpAcc : 0);
    setDec(platform != nullptr ? platform->mpDec : 0);
    rc.rcMaxSpeed = platform != nullptr ? std::clamp<int32_t>(platform->mpSpeed, 0, 250) : 0;
    rc.rcMinSpeed = 0;
    MP_Gravity = platform != nullptr ? platform->mpGravity : 0;
    MP_Jump = platform != nullptr ? platform->mpJump : 0;
    int32_t control = platform != nullptr ? platform->mpJumpControl : 0;
    // Keeps the value within the four cases move() knows: 7 becomes 1, -2 becomes 0.
    MP_JumpControl = control > 3 ? 1 : std::max(control, 0);
    MP_YSpeed = 0;
    MP_JumpStopped = 0;
    MP_ObjectUnder = 0;
    moveAtStart(def);
    rc.rcChanged = 1;
    MP_Type = MPTYPE_WALK;
}

// Computes the offsets that turn the object's position into its foot in the window. With height
// 32, ySpot 16 and a window at y 100, MP_YMB is -84, so an object at y 200 has its foot at window
// y 116. MP_HTFOOT is three eighths of the height, here 12. The image bank's size for the current
// angle and scale replaces the stored one when the image is found.
void CMovePlatform::calcMBFoot() {
    CObject& ho = *hoPtr;
    CRun* r = run();
    int32_t height = ho.hoImgHeight, ySpot = ho.hoImgYSpot;
    if (ho.roc && ho.roc->rcImage >= 0 && r != nullptr && r->rhApp != nullptr && r->rhApp->imageBank) {
        ImageInfo info = r->rhApp->imageBank->getImageInfoEx(ho.roc->rcImage, ho.roc->rcAngle, ho.roc->rcScaleX,
                                                             ho.roc->rcScaleY);
        if (info.isFound != 0) {
            height = info.height;
            ySpot = info.ySpot;
        }
    }
    int32_t wx = r != nullptr ? r->rhWindowX : 0, wy = r != nullptr ? r->rhWindowY : 0;
    MP_XMB = sum(0, -int64_t{wx});
    MP_YMB = sum(int64_t{height} - wy, -int64_t{ySpot});
    MP_HTFOOT = static_cast<int32_t>((int64_t{height} * 3) >> 3);
}

int32_t CMovePlatform::check_Ladder(int32_t layer, int32_t x, int32_t y) {
    CRun* r = run();
    if (r == nullptr) return NO_LADDER;
    CRect ladder = r->y_GetLadderAt(layer, x, y);
    return ladder.right > ladder.left ? ladder.top : NO_LADDER;
}

// Tests dy pixels below the foot, or above it when dy is negative. It relies on MP_XMB and MP_YMB
// from the last calcMBFoot() but reads the position afresh, so it stays right after the object
// moves.
bool CMovePlatform::ladderAtFoot(int32_t dy) {
    const CObject& ho = *hoPtr;
    return check_Ladder(ho.hoLayer, sum(ho.hoX, MP_XMB), sum(int64_t{ho.hoY} + MP_YMB, dy)) != NO_LADDER;
}

void CMovePlatform::move() {
    if (hoPtr == nullptr || !hoPtr->roc || run() == nullptr || slot() == nullptr) return;
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    CRun& r = *run();
    r.rhVBLObjet = 1;
    const uint8_t c = playerInput();
    const bool up = (c & KEY_UP) != 0, down = (c & KEY_DOWN) != 0;
    const bool left = (c & KEY_LEFT) != 0, right = (c & KEY_RIGHT) != 0;
    calcMBFoot();
    const int64_t acc = timeScaled(rmAccValue), dec = timeScaled(rmDecValue), top = rc.rcMaxSpeed;

    // Horizontal speed.
    if (MP_JumpStopped == 0) MP_XSpeed = saturate32(follow(MP_XSpeed, left, right, acc, dec, top));
    const int64_t x = MP_XSpeed;

    // Vertical speed.
    int64_t y = MP_YSpeed;
    bool grabbed = false;
    // Looks 4 pixels ahead in the direction pressed, so that down can grab a ladder that begins
    // just under the foot.
    if (MP_Type == MPTYPE_WALK && (up || down) && ladderAtFoot(up ? -4 : 4)) {
        MP_Type = MPTYPE_CLIMB;
        grabbed = true;
    }
    switch (MP_Type) {
        case MPTYPE_JUMP:
        case MPTYPE_FALL:
            // The cap of 64000 is 250 x 256, the same 250 that limits rcSpeed below.
            y = std::min<int64_t>(y + timeScaled(saturate32(int64_t{MP_Gravity} * 32)), MAX_FALL_SPEED);
            break;
        case MPTYPE_CLIMB: {
            bool drive = true;
            // A ladder grabbed this tick may still lie up to 4 pixels from the foot, so it skips
            // this check and is driven at once. Later ticks need a ladder at the foot or 4 pixels
            // above it; otherwise the keys leave the vertical speed as it was.
            if (!grabbed) {
                MP_JumpStopped = 0;
                if (!ladderAtFoot() && !ladderAtFoot(-4)) drive = false;
            }
            if (drive) y = follow(y, up, down, acc, dec, top);
            break;
        }
        default: break;
    }
    MP_YSpeed = saturate32(y);
    y = MP_YSpeed;

    // The motion's direction and speed.
    int32_t motion;
    if (y == 0) {
        motion = x < 0 ? 16 : 0;
    } else {
        motion = CMoveMouse::directionOf(saturate32(x), saturate32(y));
    }
    // Recovers the speed along the direction from one component, the reverse of the product in
    // setSpeed(). Dividing by the larger of the two table values keeps the divisor away from zero
    // and loses the least precision.
    int64_t cosinus = std::llabs(Cosinus32[static_cast<size_t>(motion)]);
    int64_t sinus = std::llabs(Sinus32[static_cast<size_t>(motion)]);
    int64_t speed = cosinus >= sinus ? std::llabs(x) / cosinus : std::llabs(y) / sinus;
    rc.rcSpeed = static_cast<int32_t>(std::min<int64_t>(speed, 250));

    // The direction shown.
    if (MP_Type == MPTYPE_FALL) {
        // Falling shows the true direction of motion; the other states show only left and right
        // or, on a ladder, up and down. A zero speed there keeps the last direction.
        rc.rcDir = motion;
    } else if (MP_Type == MPTYPE_CLIMB) {
        if (y < 0) rc.rcDir = 8;
        if (y > 0) rc.rcDir = 24;
    } else {
        if (x < 0) rc.rcDir = 16;
        if (x > 0) rc.rcDir = 0;
    }
    rc.rcAnim = animOfState[MP_Type];
    animateOrRecord(ho);
    // The animation step can change the image, and with it the height and hot spot, so the foot is
    // measured again before the move and the tests after it.
    calcMBFoot();
    newMake_Move(rc.rcSpeed, motion);
    // With this flag set after the move, the jump, the state changes and the ride are left out for
    // this tick.
    if (r.collisionMoveChanged != 0) return;

    // Jump.
    if ((MP_Type == MPTYPE_WALK || MP_Type == MPTYPE_CLIMB) && MP_NoJump == 0 && MP_JumpControl != 0) {
        bool key = false;
        switch (MP_JumpControl) {
            case 1: key = up && (left || right); break;
            case 2: key = (c & KEY_FIRE1) != 0; break;
            case 3: key = (c & KEY_FIRE2) != 0; break;
            default: break;
        }
        if (key) {
            // Negative is upwards: a jump of 10 gives -2560. The move of this tick is already
            // done, so the launch shows from the next tick on.
            MP_YSpeed = -MP_Jump * 256;
            MP_Type = MPTYPE_JUMP;
        }
    }

    // State changes.
    switch (MP_Type) {
        case MPTYPE_WALK: {
            const bool ladder = ladderAtFoot();
            // Unlike the grab before the move, this one wants the ladder right at the foot and
            // neither left nor right held, so walking past a ladder does not catch on it.
            if ((up || down) && !(left || right) && ladder) {
                MP_Type = MPTYPE_CLIMB;
                MP_XSpeed = 0;
                break;
            }
            if (down && ho.roa && ho.roa->anim_Exist(ANIM_CROUCH)) {
                MP_XSpeed = 0;
                MP_Type = MPTYPE_CROUCH;
            }
            // A ladder at the foot holds the object up, so neither the fall nor the settling on
            // the ground applies.
            if (ladder) break;
            // If the object still fits 10 pixels lower, there is no ground near and it falls. This
            // also overrides a crouch begun just above.
            if (tst_SpritePosition(ho.hoX, sum(ho.hoY, 10), static_cast<int16_t>(MP_HTFOOT), 1, true)) {
                MP_Type = MPTYPE_FALL;
            } else {
                // Ground lies within 10 pixels, so the object is settled onto it; this keeps it in
                // contact when walking down slopes and low steps instead of falling at each one.
                int32_t wx = sum(ho.hoX, -int64_t{r.rhWindowX}), wy = sum(ho.hoY, -int64_t{r.rhWindowY});
                CApproach ap = mpApproachSprite(wx, sum(wy, int64_t{MP_HTFOOT} - 1), wx, wy,
                                                static_cast<int16_t>(MP_HTFOOT), 1);
                placeAt(ap.point);
                MP_NoJump = 0;
            }
            break;
        }
        case MPTYPE_CLIMB:
            if (!ladderAtFoot()) {
                // Climbing up carried the foot past the top of the ladder. The nearest ladder
                // point within 31 pixels below is looked for and the object is lowered to it, so
                // it stops at the top; if none is found the position stays.
                if (MP_YSpeed < 0) {
                    for (int32_t k = 0; k < 32; k++) {
                        if (ladderAtFoot(k)) {
                            ho.hoY = sum(ho.hoY, k);
                            break;
                        }
                    }
                }
                MP_YSpeed = 0;
            }
            if (left || right) {
                MP_Type = MPTYPE_WALK;
                MP_YSpeed = 0;
            }
            break;
        case MPTYPE_JUMP:
            // The top of the jump: gravity has used up the upward speed. A jump strength of 0 gets
            // here in the same tick.
            if (MP_YSpeed >= 0) MP_Type = MPTYPE_FALL;
            break;
        case MPTYPE_FALL:
            if (ladderAtFoot()) {
                MP_Type = MPTYPE_CLIMB;
                MP_YSpeed = 0;
                rc.rcDir = 8;
            }
            break;
        case MPTYPE_CROUCH:
            if (!down) {
                if (ho.roa && ho.roa->anim_Exist(ANIM_UNCROUCH)) {
                    MP_Type = MPTYPE_UNCROUCH;
                    rc.rcAnim = ANIM_UNCROUCH;
                    animateOrRecord(ho);
                    // One pass only, since the uncrouch state waits for the animation to run out.
                    ho.roa->raAnimRepeat = 1;
                } else {
                    MP_Type = MPTYPE_WALK;
                }
            }
            break;
        case MPTYPE_UNCROUCH:
            // Without animations there is nothing to wait for, so the object walks at once.
            if (!ho.roa || ho.roa->raAnimNumberOfFrame == 0) MP_Type = MPTYPE_WALK;
            break;
        default: break;
    }
    ride();
}

void CMovePlatform::ride() {
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    CRun& r = *run();
    // In the air or on a ladder nothing carries the object, and forgetting the carrier prevents a
    // jump in position on the next landing.
    if (MP_Type != MPTYPE_WALK && MP_Type != MPTYPE_CROUCH && MP_Type != MPTYPE_UNCROUCH) {
        MP_ObjectUnder = 0;
        return;
    }
    const int16_t* colList = ho.hoOiList != nullptr ? ho.hoOiList->oilColList.get() : nullptr;
    CObject* under = nullptr;
    {
        // The two queries look at one table: nothing moves between them.
        CCollisionGrid::Batch batch(r.collisionGrid(), r);
        CRun::ObjectList here = r.objectAllCol_IXY(&ho, rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY, ho.hoX, ho.hoY, colList);
        // An object already overlapping another is not standing on it.
        if (here) {
            MP_ObjectUnder = 0;
            return;
        }
        CRun::ObjectList below = r.objectAllCol_IXY(&ho, rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY, ho.hoX,
                                                    sum(ho.hoY, 1), colList);
        // Exactly one object must appear when looking one pixel lower; with two there is no single
        // carrier to follow.
        if (below.size() != 1) {
            MP_ObjectUnder = 0;
            return;
        }
        under = below[0];
    }
    // The same carrier as before: the object moves by as much as the carrier did. If it was at x
    // 100 and is now at 103, the rider gains 3. The collision pass then runs because this shift
    // bypassed newMake_Move.
    if (MP_ObjectUnder != 0 && r.getLiveObjectFromFixed(MP_ObjectUnder) == under) {
        ho.hoX = sum(ho.hoX, int64_t{under->hoX} - MP_XObjectUnder);
        ho.hoY = sum(ho.hoY, int64_t{under->hoY} - MP_YObjectUnder);
        MP_XObjectUnder = under->hoX;
        MP_YObjectUnder = under->hoY;
        r.newHandle_Collisions(&ho);
        if (ho.roc) ho.roc->rcChanged = 1;
    } else if (under->hoOi != ho.hoOi) {
        // First contact only notes where the carrier is; the carrying starts on the next call,
        // when there is a difference to apply. Objects with the same hoOi as the rider are not
        // taken as carriers.
        MP_ObjectUnder = under->fixedValue();
        MP_XObjectUnder = under->hoX;
        MP_YObjectUnder = under->hoY;
    }
}

void CMovePlatform::placeAt(CPoint windowPoint) {
    CObject& ho = *hoPtr;
    const CRun* r = run();
    int32_t x = sum(windowPoint.x, r != nullptr ? r->rhWindowX : 0);
    int32_t y = sum(windowPoint.y, r != nullptr ? r->rhWindowY : 0);
    if (ho.roc && (x != ho.hoX || y != ho.hoY)) ho.roc->rcChanged = 1;
    ho.hoX = x;
    ho.hoY = y;
}

void CMovePlatform::lastResort() {
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    // The old image and angle come back first, since a new animation frame or rotation alone may
    // cause the overlap. Only if the object still does not fit does it return to its old position.
    if (rc.rcOldImage >= 0) rc.rcImage = rc.rcOldImage;
    rc.rcAngle = rc.rcOldAngle;
    if (!tst_SpritePosition(ho.hoX, ho.hoY, 0, 1, true)) {
        ho.hoX = rc.rcOldX;
        ho.hoY = rc.rcOldY;
        rc.rcChanged = 1;
    }
}

void CMovePlatform::mpStopIt() {
    if (hoPtr != nullptr && hoPtr->roc) hoPtr->roc->rcSpeed = 0;
    MP_XSpeed = MP_YSpeed = 0;
}

void CMovePlatform::stop() {
    if (hoPtr == nullptr || !hoPtr->roc || run() == nullptr) return;
    // Called from outside a collision of this object, a stop only clears the speeds and leaves
    // position and state alone.
    if (!inOwnCollision()) {
        mpStopIt();
        return;
    }
    setMoveFlag();
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    CRun& r = *run();
    switch (condition(r)) {
        case CND_OUTPLAYFIELD: {
            // Bits 1 and 2 of the result end the horizontal speed, bits 4 and 8 the vertical one;
            // a corner can do both, and then MP_NoJump ends at 0.
            int32_t sides = backInside();
            if ((sides & 3) != 0) {
                MP_XSpeed = 0;
                MP_NoJump = 1;
            }
            if ((sides & 12) != 0) {
                MP_YSpeed = 0;
                MP_NoJump = 0;
            }
            // A rising object starts to fall at the edge; every other state, climbing included,
            // goes back to walking, and move() sorts out the rest.
            MP_Type = MP_Type == MPTYPE_JUMP ? MPTYPE_FALL : MPTYPE_WALK;
            MP_JumpStopped = 0;
            return;
        }
        case CND_COLLISION:
        case CND_BACKDROP: break;
        default: return;
    }
    MP_NoJump = 0;
    const int32_t wx = r.rhWindowX, wy = r.rhWindowY;
    // mpApproachSprite works on window points, so both positions are made window-relative;
    // placeAt() converts back.
    const int32_t x = sum(ho.hoX, -int64_t{wx}), y = sum(ho.hoY, -int64_t{wy});
    const int32_t oldX = sum(rc.rcOldX, -int64_t{wx}), oldY = sum(rc.rcOldY, -int64_t{wy});
    // Looks for a free place from the current point up to MP_HTFOOT above it, which lets the
    // object mount small steps: for a height of 32, up to 12 pixels.
    auto climbStep = [&] {
        CApproach ap = mpApproachSprite(x, y, x, sum(y, -int64_t{MP_HTFOOT}), 0, 1);
        if (ap.found) placeAt(ap.point);
        return ap.found;
    };
    // Toward the old position, stopped there when a free point is found; else the last resort.
    auto backToOldPlace = [&] {
        CApproach ap = mpApproachSprite(x, y, oldX, oldY, 0, 1);
        if (!ap.found) {
            lastResort();
            return;
        }
        placeAt(ap.point);
        mpStopIt();
    };
    switch (MP_Type) {
        case MPTYPE_WALK:
            if (!climbStep()) backToOldPlace();
            return;
        case MPTYPE_FALL: {
            CApproach ap = mpApproachSprite(x, y, oldX, oldY, static_cast<int16_t>(MP_HTFOOT), 1);
            placeAt(ap.point);
            MP_Type = MPTYPE_WALK;
            // Room one pixel lower means the object hit something sideways: it loses its
            // horizontal speed but keeps the vertical one for the fall.
            if (tst_SpritePosition(ho.hoX, sum(ho.hoY, 1), 0, 1, true)) {
                rc.rcSpeed = 0;
                MP_XSpeed = 0;
            } else {
                // Landed: the walk resumes with the horizontal speed it had in the air, so an
                // MP_XSpeed of -640 gives an rcSpeed of 2.
                MP_JumpStopped = 0;
                rc.rcSpeed = std::abs(MP_XSpeed / 256);
                MP_YSpeed = 0;
            }
            return;
        }
        case MPTYPE_JUMP:
            if (climbStep()) return;
            // Stops the keys from driving the object into the wall again while it is in the air.
            // The vertical speed stays, so the jump goes on straight up. Landing, climbing or the
            // playfield edge lifts the block.
            MP_JumpStopped = 1;
            MP_XSpeed = 0;
            lastResort();
            return;
        case MPTYPE_CLIMB: backToOldPlace(); return;
        default: lastResort(); return;
    }
}

void CMovePlatform::mpHandle_Background() {
    if (hoPtr == nullptr || !hoPtr->roc || run() == nullptr) return;
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    CRun& r = *run();
    calcMBFoot();
    // On a ladder the backdrop does not stop the object, which lets it climb through platforms.
    if (ladderAtFoot()) return;
    int32_t code = r.colMask_TestObject_IXY(&ho, rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY, ho.hoX, ho.hoY, 0, 0);
    if (code == 0) {
        // A rising object passes through platforms from below; otherwise only the strip of
        // MP_HTFOOT at the bottom is tested against them.
        if (MP_YSpeed < 0) return;
        code = r.colMask_TestObject_IXY(&ho, rc.rcImage, rc.rcAngle, rc.rcScaleX, rc.rcScaleY, ho.hoX, ho.hoY, MP_HTFOOT, 1);
        if (code == 0) return;
    }
    // The condition goes into the high half and the object type into the low half, the layout
    // condition() takes apart.
    r.raiseObjectEvent(&ho, static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(CND_BACKDROP)) << 16) |
                                                 static_cast<uint16_t>(ho.hoType)),
                       0, -1);
}

void CMovePlatform::setSpeed(int32_t speed) {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    CRCom& rc = *hoPtr->roc;
    // Limited to 0..250 first, then to the object's own top: 300 with a top of 100 gives 100.
    rc.rcSpeed = std::min(std::clamp(speed, 0, 250), rc.rcMaxSpeed);
    MP_XSpeed = rc.rcSpeed * Cosinus32[static_cast<size_t>(rc.rcDir) & 31];
    MP_YSpeed = rc.rcSpeed * Sinus32[static_cast<size_t>(rc.rcDir) & 31];
    setMoveFlag();
}

void CMovePlatform::setMaxSpeed(int32_t speed) {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    int32_t top = std::clamp(speed, 0, 250);
    // A faster leftward speed stays until follow() next runs with left held and caps it.
    hoPtr->roc->rcMaxSpeed = top;
    // Only a rightward speed is lowered.
    if (top * 256 < MP_XSpeed) MP_XSpeed = top * 256;
    setMoveFlag();
}

// Keeps rcSpeed and splits it anew along the direction. The table index wraps at 32, so 33 reads
// entry 1, while rcDir keeps the value as given.
void CMovePlatform::setDir(int32_t dir) {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    CRCom& rc = *hoPtr->roc;
    rc.rcDir = dir;
    MP_XSpeed = saturate32(int64_t{Cosinus32[static_cast<size_t>(dir) & 31]} * rc.rcSpeed);
    MP_YSpeed = saturate32(int64_t{Sinus32[static_cast<size_t>(dir) & 31]} * rc.rcSpeed);
}
