// An object's animation player. It picks the animation from what the movement asks (rcAnim) and the
// object's speed, the direction from rcDir through the nearest present directions, advances the
// frames at a rate that follows the speed, sets the object's image and box, plays the appearing and
// disappearing animations, raises the end-of-animation event, and lets actions force an animation,
// a direction, a speed or a frame until they are restored.
//
// Damaged animation data never sends it outside its tables: a slot without any animation, an
// animation without directions and a direction without frames keep the object's image and box and
// advance nothing; a loop frame outside the direction's frames loops to frame 0.
#pragma once

#include <cstdint>

class CAnim;
class CAnimDir;
class CAnimHeader;
class CObject;

class CRAni {
public:
    // Animation numbers of their own.
    static constexpr int32_t ANIMID_STOP = 0, ANIMID_WALK = 1, ANIMID_RUN = 2, ANIMID_APPEAR = 3,
                             ANIMID_DISAPPEAR = 4;
    // Values of raRoutineAnimation.
    static constexpr int32_t ROUTINE_SETUP = -1, ROUTINE_NORMAL = 0, ROUTINE_APPEAR = 1, ROUTINE_DISAPPEAR = 2;

    void initWithHO(CObject* ho) { hoPtr = ho; }
    // Set-up at creation, after the movement: the first animation, then the appearing animation
    // (3) played once, or, for an object that has nothing but its disappearing animation (4), that.
    void initRAni();
    // Starts animation n afresh: nothing forced, counter and frame at 0.
    void init_Animation(int32_t n);
    // One tick, by the routine: the animations, the appearing or the disappearing. Answers false.
    bool animate();
    // Records the state before the change in the common run data, then advances one tick.
    void animations();
    // The record of the state before a change: position, box, image and angle (needs roc).
    static void recordState(CObject& ho);
    // Chooses the animation and the direction again without advancing.
    void check_Animate();
    // For movement extensions: asks for animation n, then one tick.
    bool extAnimations(int32_t n);
    // Whether the definition's slot n holds an animation of the data.
    bool anim_Exist(int32_t n) const;
    void animation_Force(int32_t n);
    void animation_Restore();
    void animDir_Force(int32_t dir);
    void animDir_Restore();
    void animSpeed_Force(int32_t speed);
    void animSpeed_Restore();
    void animFrame_Force(int32_t frame);
    void animFrame_Restore();
    // The animation is chosen again and restarts when it changes.
    void anim_Restart();
    // An animation repeated forever is played once.
    void animation_OneLoop();
    void anim_Appear();
    void anim_Disappear();
    // Advances one tick when `advance` is set, else only chooses the animation and the direction.
    // Answers false.
    bool animIn(bool advance);
    void kill(bool fast) {}

    CObject* hoPtr = nullptr;
    int32_t raAnimForced = 0;       // forced animation + 1; 0 = not forced
    int32_t raAnimDirForced = 0;    // forced direction + 1
    int32_t raAnimSpeedForced = 0;  // forced speed + 1
    uint8_t raAnimStopped = 0;      // frames do not advance
    int32_t raAnimOn = -1;          // the animation being played; -1 = none yet
    CAnim* raAnimOffset = nullptr;  // owned by the definition
    int32_t raAnimDir = -1;         // the direction asked; -1 = to be chosen again
    int32_t raAnimPreviousDir = -1;  // the last asked direction the animation has exactly
    CAnimDir* raAnimDirOffset = nullptr;  // owned by the definition
    int32_t raAnimSpeed = -1;       // the speed raAnimDelta was computed for; -1 = to be computed
    int32_t raAnimMinSpeed = -1, raAnimMaxSpeed = 0;
    int32_t raAnimDeltaSpeed = 0;
    int32_t raAnimCounter = 0;      // progress toward the next frame, 0 to 100
    int32_t raAnimDelta = 0;        // counter step per tick
    int32_t raAnimRepeat = 0;       // plays left; 0 = forever
    int32_t raAnimRepeatLoop = 0;   // the frame the play returns to
    int32_t raAnimFrame = 0;
    int32_t raAnimNumberOfFrame = 0;  // 0 once the animation is over or does not advance
    int32_t raAnimFrameForced = 0;    // forced frame + 1
    int32_t raRoutineAnimation = ROUTINE_NORMAL;
    int32_t raOldAngle = 0;

private:
    const CAnimHeader* header() const;
    // Step 1: the animation to play. False when the slot holds no animation.
    bool chooseAnimation(int32_t speed);
    // Step 2: the direction to play. False when the tick ends there.
    bool chooseDirection();
    // Sets up a new direction (step 2.4). False when the tick ends there.
    bool setUpDirection(CAnimDir* dir);
    void computeDelta(int32_t speed);
    // Step 4: advances the frames by the counter; false when the animation ended.
    bool advanceFrames();
    void showFrame();
    void endAnimation();
};
