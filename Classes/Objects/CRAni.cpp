/*
 * Plays an object's animation by writing image, angle and box into the object and its common run
 * data. animate runs the routine named by raRoutineAnimation: normal play, or a single play of the
 * appear or disappear animation. The forcing and restoring calls as well as the ticks end in
 * animIn, which picks the animation, then the direction, then moves a counter that turns speed
 * into frames. Forced values are stored plus one, so 0 means not forced. Without an object or its
 * common run data, animIn does nothing.
 */
#include "CRAni.h"

#include <algorithm>
#include <cmath>

#include "CAnimHeader.h"
#include "CEventProgram.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CValue.h"
#include "Helpers.h"

namespace {

constexpr uint16_t OCFLAGS2_AUTOMATICROTATION = 0x40;  // the angle follows the direction
constexpr int32_t GAMEFLAGS_NOANIMEVENTS = 0x200;      // no end-of-animation events
// With this frame flag, advanceFrames scales its step by the run's movement timer coefficient.
constexpr int32_t FRAMEFLAG_TIMEDMOVEMENTS = 0x8000;
constexpr uint32_t CND_ANIMFINISHED = 0xFFFE0000u;  // condition -2 of an object type
// Wraps a number into the 32 directions: 33 becomes 1 and -1 becomes 31.
constexpr int32_t DIR_MASK = 31;
constexpr int32_t RUN_SPEED = 75;  // from this speed a walking request plays animation 2

// Wrapping +1 and -1 for the forced values, which actions fill with any number.
int32_t plusOne(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }
// Undoes plusOne for all inputs: the largest int32_t is stored as the smallest and comes back
// unchanged.
int32_t minusOne(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) - 1u); }


}  // namespace

const CAnimHeader* CRAni::header() const {
    const CObjectCommon* oc = hoPtr != nullptr ? hoPtr->hoCommon : nullptr;
    return oc != nullptr ? oc->ocAnimations.get() : nullptr;
}

// The declared count and the size of the table are both checked, so neither alone can lead to a
// read past the end.
bool CRAni::anim_Exist(int32_t n) const {
    const CAnimHeader* h = header();
    if (h == nullptr || n < 0 || n >= h->ahAnimMax || static_cast<size_t>(n) >= h->ahAnimExists.size()) return false;
    return h->ahAnimExists[static_cast<size_t>(n)] != 0;
}

// Starts with the walk animation, then decides on a single opening play. An appear animation has
// priority; a disappear animation is played at once only when none of the other numbers from 0 to
// 15 exists. raRoutineAnimation gets the lasting routine last, after the set-up steps have run.
void CRAni::initRAni() {
    raRoutineAnimation = ROUTINE_SETUP;
    init_Animation(ANIMID_WALK);
    raRoutineAnimation = ROUTINE_NORMAL;
    int32_t once = -1;
    if (anim_Exist(ANIMID_APPEAR)) {
        once = ROUTINE_APPEAR;
    } else if (anim_Exist(ANIMID_DISAPPEAR)) {
        bool other = false;
        for (int32_t n = 0; n <= 15 && !other; n++)
            if (n != ANIMID_APPEAR && n != ANIMID_DISAPPEAR) other = anim_Exist(n);
        if (!other) once = ROUTINE_DISAPPEAR;
    }
    if (once < 0) return;
    raRoutineAnimation = ROUTINE_SETUP;
    animation_Force(once == ROUTINE_APPEAR ? ANIMID_APPEAR : ANIMID_DISAPPEAR);
    // Must follow animation_Force, which loads the repeat count of the new direction. An endless
    // animation would otherwise not finish, and anim_Appear or anim_Disappear would keep waiting
    // for its end.
    animation_OneLoop();
    animations();
    raRoutineAnimation = once;
}

// Clears the state so that the next choice counts as new: raAnimOn of -1 forces a lookup, the null
// raAnimOffset makes the slot found differ and so resets the direction, and the -1 minimum speed
// makes setUpDirection reload the speeds. It then plays one step.
void CRAni::init_Animation(int32_t n) {
    if (hoPtr != nullptr && hoPtr->roc) hoPtr->roc->rcAnim = n;
    raAnimStopped = 0;
    raAnimForced = raAnimDirForced = raAnimSpeedForced = raAnimFrameForced = 0;
    raAnimCounter = 0;
    raAnimFrame = 0;
    raAnimOffset = nullptr;
    raAnimDirOffset = nullptr;
    raAnimOn = -1;
    raAnimMinSpeed = -1;
    raAnimPreviousDir = -1;
    animations();
}

bool CRAni::animate() {
    switch (raRoutineAnimation) {
        case ROUTINE_NORMAL: animations(); break;
        case ROUTINE_APPEAR: anim_Appear(); break;
        case ROUTINE_DISAPPEAR: anim_Disappear(); break;
        default: break;
    }
    return false;
}

// Keeps the position, box edges, image and angle as they are before the step, so animations calls
// it ahead of animIn. With hoX 100, hot spot 10 and width 32 the old edges are 90 and 122. The
// sums wrap because positions can lie anywhere in the int32_t range.
void CRAni::recordState(CObject& ho) {
    if (!ho.roc) return;
    CRCom& rc = *ho.roc;
    auto sum = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    auto difference = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    };
    rc.rcOldX = ho.hoX;
    rc.rcOldY = ho.hoY;
    rc.rcOldX1 = difference(ho.hoX, ho.hoImgXSpot);
    rc.rcOldY1 = difference(ho.hoY, ho.hoImgYSpot);
    rc.rcOldX2 = sum(rc.rcOldX1, ho.hoImgWidth);
    rc.rcOldY2 = sum(rc.rcOldY1, ho.hoImgHeight);
    rc.rcOldImage = rc.rcImage;
    rc.rcOldAngle = rc.rcAngle;
}

void CRAni::animations() {
    if (hoPtr == nullptr || !hoPtr->roc) return;
    recordState(*hoPtr);
    animIn(true);
}

// Picks up a changed animation or direction without advancing the counter.
void CRAni::check_Animate() { animIn(false); }

bool CRAni::extAnimations(int32_t n) {
    if (hoPtr != nullptr && hoPtr->roc) hoPtr->roc->rcAnim = n;
    return animate();
}

void CRAni::animation_Force(int32_t n) {
    // A number of -1 is stored as 0, which reads as no forced animation.
    raAnimForced = plusOne(n);
    animIn(false);
}

void CRAni::animation_Restore() {
    raAnimForced = 0;
    animIn(false);
}

void CRAni::animDir_Force(int32_t dir) {
    raAnimDirForced = (dir & DIR_MASK) + 1;
    animIn(false);
}

void CRAni::animDir_Restore() {
    raAnimDirForced = 0;
    animIn(false);
}

void CRAni::animSpeed_Force(int32_t speed) {
    // Limited to 0 to 100 before the one is added: 250 is stored as 101, and a forced speed of 0
    // as 1, distinct from no forcing.
    raAnimSpeedForced = std::clamp(speed, 0, 100) + 1;
    animIn(false);
}

void CRAni::animSpeed_Restore() {
    raAnimSpeedForced = 0;
    animIn(false);
}

void CRAni::animFrame_Force(int32_t frame) {
    // With 5 frames, frame 9 becomes 4 and is stored as 5. A frame count of 0 gives -1 here, which
    // the next line raises to frame 0.
    frame = std::min(frame, raAnimNumberOfFrame - 1);
    raAnimFrameForced = std::max(frame, 0) + 1;
    animIn(false);
}

void CRAni::animFrame_Restore() {
    raAnimFrameForced = 0;
    animIn(false);
}

void CRAni::anim_Restart() {
    raAnimOn = -1;
    animIn(false);
}

void CRAni::animation_OneLoop() {
    // A repeat count of 0 means endless; other counts are left alone.
    if (raAnimRepeat == 0) raAnimRepeat = 1;
}

// Plays until the forced number is no longer the appear animation, which endAnimation brings about
// by clearing it. The object then goes on to normal play if it has a stop, walk or run animation,
// and otherwise starts to disappear.
void CRAni::anim_Appear() {
    animIn(true);
    if (raAnimForced == ANIMID_APPEAR + 1) return;
    if (anim_Exist(ANIMID_STOP) || anim_Exist(ANIMID_WALK) || anim_Exist(ANIMID_RUN)) {
        raRoutineAnimation = ROUTINE_NORMAL;
        animation_Restore();
        return;
    }
    raRoutineAnimation = ROUTINE_DISAPPEAR;
    if (hoPtr != nullptr && hoPtr->hoAdRunHeader != nullptr) hoPtr->hoAdRunHeader->init_Disappear(hoPtr);
}

// Plays the forced disappear animation; once that number is cleared, the object is handed to the
// run for destruction.
void CRAni::anim_Disappear() {
    animIn(true);
    if (raAnimForced != ANIMID_DISAPPEAR + 1 && hoPtr != nullptr && hoPtr->hoAdRunHeader != nullptr)
        hoPtr->hoAdRunHeader->destroy_Add(hoPtr->hoNumber);
}

// ---------------------------------------------------------------------------------------------
// One tick

bool CRAni::chooseAnimation(int32_t speed) {
    CRCom& rc = *hoPtr->roc;
    int32_t asked = rc.rcAnim;
    // A walking request depends on speed: 0 gives stop, 74 walk and 75 run. Other requests pass
    // unchanged.
    if (asked == ANIMID_WALK) asked = speed == 0 ? ANIMID_STOP : speed < RUN_SPEED ? ANIMID_WALK : ANIMID_RUN;
    int32_t anim = raAnimForced != 0 ? minusOne(raAnimForced) : asked;
    if (anim != raAnimOn) {
        raAnimOn = anim;
        const CAnimHeader* h = header();
        CAnim* slot = nullptr;
        if (h != nullptr && h->ahAnimMax > 0 && !h->ahAnims.empty()) {
            // Past the end plays the last slot; below 0 (a forced number) the first.
            int32_t last = std::min<int32_t>(h->ahAnimMax, static_cast<int32_t>(h->ahAnims.size())) - 1;
            slot = h->ahAnims[static_cast<size_t>(std::clamp(anim, 0, last))];
        }
        // Slots are compared, not numbers, so two numbers that lead to the same slot go on playing
        // without a restart. A new slot sets raAnimDir to -1, which makes chooseDirection look
        // again.
        if (slot != raAnimOffset) {
            raAnimOffset = slot;
            raAnimDir = -1;
            raAnimFrame = 0;
        }
    }
    return raAnimOffset != nullptr;
}

bool CRAni::chooseDirection() {
    CRCom& rc = *hoPtr->roc;
    // rcDir may be negative or beyond 31: -1 becomes 31 and 35 becomes 3.
    int32_t d = raAnimDirForced != 0 ? ((raAnimDirForced - 1) & DIR_MASK) : (((rc.rcDir % 32) + 32) % 32);
    if (d == raAnimDir) return true;
    raAnimDir = d;
    CAnim& anim = *raAnimOffset;
    CAnimDir* dir = anim.anDirs[d].get();
    if (dir != nullptr) {
        raAnimPreviousDir = d;
    } else {
        // The direction has no frames of its own, so the tables name two substitutes. One marked
        // NEAREST wins; otherwise the last direction that existed decides. Coming from 8 to 10,
        // the difference 2 lacks bit 0x10 and takes down; from 10 to 8, -2 has it and takes up.
        uint8_t down = anim.anAntiTrigo[d], up = anim.anTrigo[d];
        uint8_t chosen;
        if ((down & CAnim::NEAREST) != 0)
            chosen = down;
        else if ((up & CAnim::NEAREST) != 0)
            chosen = up;
        else
            chosen = raAnimPreviousDir == -1 || ((d - raAnimPreviousDir) & 0x10) != 0 ? up : down;
        // The low six bits hold the direction number; one past the table gives no direction.
        int32_t index = chosen & 0x3F;
        dir = index < CAnim::DIR_MAX ? anim.anDirs[index].get() : nullptr;
    }
    const CObjectCommon* oc = hoPtr->hoCommon;
    // Direction 0 serves for all directions and is turned instead. The division is whole:
    // direction 8 gives 90 degrees, direction 1 gives 11.
    if (anim.anDirs[0] && oc != nullptr && (oc->ocFlags2 & OCFLAGS2_AUTOMATICROTATION) != 0) {
        rc.rcAngle = raAnimDir * 360 / 32;
        dir = anim.anDirs[0].get();
        raAnimDirOffset = nullptr;  // set up again as if new: its repeat count restarts
    }
    if (dir == nullptr) {
        // An animation without any direction: nothing to show or advance.
        raAnimDirOffset = nullptr;
        raAnimNumberOfFrame = 0;
        return false;
    }
    // Two directions may share one substitute; the play then goes on with its frame and repeat
    // count.
    if (dir == raAnimDirOffset) return true;
    return setUpDirection(dir);
}

// Makes dir the current direction and shows its frame at once. True lets animIn go on to advance
// in the same call; false ends the call there.
bool CRAni::setUpDirection(CAnimDir* dir) {
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    raAnimDirOffset = dir;
    raAnimRepeat = dir->adRepeat;
    raAnimRepeatLoop = dir->adRepeatFrame;
    if (dir->adMinSpeed != raAnimMinSpeed || dir->adMaxSpeed != raAnimMaxSpeed) {
        raAnimMinSpeed = dir->adMinSpeed;
        raAnimMaxSpeed = dir->adMaxSpeed;
        raAnimDeltaSpeed = raAnimMaxSpeed - raAnimMinSpeed;
        raAnimDelta = raAnimMinSpeed;
        // A remembered speed of -1 differs from the usual speeds, so animIn calls computeDelta for
        // the new range.
        raAnimSpeed = -1;
    }
    raAnimNumberOfFrame = dir->adNumberOfFrame;
    // A forced frame the new direction lacks is dropped: stored 5, frame 4, does not fit 4 frames.
    // The played frame is kept where it exists, so turning does not restart the animation.
    if (raAnimFrameForced != 0 && raAnimFrameForced - 1 >= raAnimNumberOfFrame) raAnimFrameForced = 0;
    if (raAnimFrame >= raAnimNumberOfFrame) raAnimFrame = 0;
    // A direction without frames keeps the current image and advances nothing.
    if (raAnimNumberOfFrame <= 0 || !dir->adFrames) {
        raAnimNumberOfFrame = 0;
        return false;
    }
    if (raAnimStopped != 0) return true;
    rc.rcImage = dir->adFrames[static_cast<size_t>(raAnimFrame)];
    if (rc.rcImage < 0) return false;
    ho.setBoxFromImage(rc.rcImage);
    rc.rcChanged = 1;
    rc.rcCheckCollides = 1;
    if (raAnimNumberOfFrame != 1) return true;
    if (raAnimMinSpeed == 0) raAnimNumberOfFrame = 0;  // the image never changes
    return false;
}

// Maps the object's speed onto the animation's speed range. With animation speeds 10 to 50 and
// object speeds 0 to 100, speed 50 gives 10 + 50 * 40 / 100 = 30. The result is remembered with
// its speed, so animIn calls this again only when the speed differs.
void CRAni::computeDelta(int32_t speed) {
    const CRCom& rc = *hoPtr->roc;
    raAnimSpeed = speed;
    int64_t deltaSpeed = raAnimDeltaSpeed;
    if (deltaSpeed == 0) {
        raAnimDelta = raAnimSpeedForced != 0 ? raAnimSpeedForced - 1 : raAnimMinSpeed;
        return;
    }
    // An object with one fixed speed gets the middle of the range: 10 to 50 gives 30.
    if (rc.rcMinSpeed == rc.rcMaxSpeed && raAnimSpeedForced == 0) {
        raAnimDelta = saturate32(raAnimMinSpeed + deltaSpeed / 2);
        return;
    }
    int64_t range = static_cast<int64_t>(rc.rcMaxSpeed) - rc.rcMinSpeed;
    // Reached with a forced speed, which runs from 0 to 100; it also avoids a division by zero.
    if (range == 0) range = 100;
    int64_t d = static_cast<int64_t>(speed) * deltaSpeed / range;
    raAnimDelta = saturate32(std::min<int64_t>(raAnimMinSpeed + d, raAnimMaxSpeed));
}

// Moves the counter by raAnimDelta and turns it into frames. False means the last repeat is over;
// counter and frame are then not stored. The caller guarantees at least one frame, which the clamp
// below needs.
bool CRAni::advanceFrames() {
    int64_t step = raAnimDelta;
    const CRun* run = hoPtr->hoAdRunHeader;
    if (run != nullptr && run->rhFrame != nullptr && (run->rhFrame->leFlags & FRAMEFLAG_TIMEDMOVEMENTS) != 0)
        step = doubleToIntSaturated(std::trunc(static_cast<double>(step) * run->rh4MvtTimerCoef));
    int64_t n = raAnimCounter + step;
    int64_t count = raAnimNumberOfFrame;
    int64_t f = std::clamp<int64_t>(raAnimFrame, 0, count - 1);
    if (n > 100) {
        // Every 100 of the counter is one frame; past the last frame the play goes back to the loop
        // frame and one play is counted. Worked out whole, so a huge step costs no more than one.
        int64_t steps = (n - 1) / 100;
        n -= steps * 100;
        // A loop frame out of range falls back to 0, which keeps period at 1 or more for the
        // division.
        int64_t loop = raAnimRepeatLoop >= 0 && raAnimRepeatLoop < count ? raAnimRepeatLoop : 0;
        int64_t toEnd = count - f;
        if (steps < toEnd) {
            f += steps;
        } else {
            steps -= toEnd;
            int64_t repeat = raAnimRepeat;
            if (repeat != 0 && --repeat == 0) {
                raAnimRepeat = 0;
                return false;
            }
            // With 4 frames, loop frame 1, frame 2 and 5 steps, two steps reach the loop frame and
            // 3 remain. The period is 3, so one more play passes and the frame is 1. A repeat
            // count of 3 drops to 1; a count of 2 ends here.
            int64_t period = count - loop;
            int64_t plays = steps / period;
            if (repeat > 0 && plays >= repeat) {
                raAnimRepeat = 0;
                return false;
            }
            if (repeat != 0) repeat -= plays;
            raAnimRepeat = saturate32(repeat);
            f = loop + steps % period;
        }
    }
    raAnimCounter = saturate32(n);
    raAnimFrame = static_cast<int32_t>(f);
    return true;
}

void CRAni::showFrame() {
    CObject& ho = *hoPtr;
    CRCom& rc = *ho.roc;
    // Raised before the image is compared, so a tick that keeps the same image still asks for a
    // redraw and a collision test.
    rc.rcChanged = 1;
    rc.rcCheckCollides = 1;
    if (raAnimDirOffset == nullptr || raAnimFrame < 0 || raAnimFrame >= raAnimDirOffset->adNumberOfFrame) return;
    int16_t image = raAnimDirOffset->adFrames[static_cast<size_t>(raAnimFrame)];
    // The box depends on image and angle, so with both unchanged it need not be computed again.
    if (image == rc.rcImage && raOldAngle == rc.rcAngle) return;
    rc.rcImage = image;
    raOldAngle = rc.rcAngle;
    if (image >= 0) ho.setBoxFromImage(image);
}

void CRAni::endAnimation() {
    CObject& ho = *hoPtr;
    raAnimFrame = raAnimNumberOfFrame;
    // A count of 0 marks the animation as over: animIn stops at it until a direction is set up
    // again.
    raAnimNumberOfFrame = 0;
    // Cleared before the event goes out, so an animation forced by the event's actions is not
    // wiped.
    if (raAnimForced != 0) raAnimForced = raAnimDirForced = raAnimSpeedForced = 0;
    CRun* run = ho.hoAdRunHeader;
    if (run == nullptr || (run->rhGameFlags & GAMEFLAGS_NOANIMEVENTS) != 0) return;
    CEventProgram* program = run->rhEvtProg;
    if (program == nullptr) return;
    // The type fills the low word: type 2 gives 0xFFFE0002.
    auto code = static_cast<int32_t>(CND_ANIMFINISHED | static_cast<uint16_t>(ho.hoType));
    if (raRoutineAnimation >= 0) {
        // An event handled at once reads its parameter from here, so it is set first; a pushed
        // event carries it along.
        program->rhCurParam[0] = raAnimOn;
        program->handle_Event(&ho, code);
    } else {
        program->push_Event(1, code, raAnimOn, &ho, ho.hoOi);
    }
}

// The common path of ticks and forcing calls. The order matters: chooseDirection uses the slot
// chooseAnimation found, and the frame steps use the direction set up before them. The result is
// false on each path.
bool CRAni::animIn(bool advance) {
    if (hoPtr == nullptr || !hoPtr->roc) return false;
    int32_t speed = raAnimSpeedForced != 0 ? raAnimSpeedForced - 1 : hoPtr->roc->rcSpeed;
    if (!chooseAnimation(speed)) return false;
    if (!chooseDirection()) return false;
    // Without an advance, only a forced frame still has to be shown.
    if (!advance && raAnimFrameForced == 0) return false;
    // An animation over, or one that does not advance, has no frame count. Nothing below indexes
    // the frames of a direction that has none.
    if (raAnimNumberOfFrame <= 0 || raAnimDirOffset == nullptr || raAnimDirOffset->adNumberOfFrame <= 0) return false;
    if (speed != raAnimSpeed) computeDelta(speed);
    if (raAnimFrameForced != 0) {
        raAnimFrame = raAnimFrameForced - 1;
    } else {
        // A step of 0 or a stopped animation holds the frame. When the play ends, showFrame is
        // skipped and the last image stays.
        if (raAnimDelta == 0 || raAnimStopped != 0) return false;
        if (!advanceFrames()) {
            endAnimation();
            return false;
        }
    }
    showFrame();
    return false;
}
