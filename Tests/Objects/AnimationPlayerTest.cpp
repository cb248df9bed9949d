// The animation player on its own: an active object with common run data and an animation part over
// a definition read from written animation data, driven one animate call at a time.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CActive.h"
#include "CAnimHeader.h"
#include "CObjectCommon.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "Objects/ObjectFixtures.h"
#include "ObjectWriter.h"

namespace animationplayer_test {

using namespace gvdwriter;

// Goes into the object's ocFlags2 through the second argument of Animated. With it set, a turn is
// shown as an angle on direction 0 instead of by another direction's images.
constexpr uint16_t ANGLE_FOLLOWS_DIRECTION = 0x40;

// The image of frame f of direction d of animation a: every frame has its own handle.
int16_t imageOf(int a, int d, int f) { return static_cast<int16_t>(a * 1000 + d * 10 + f); }

// The handles from imageOf can be taken apart again: handle / 1000 is the animation and handle /
// 10 % 100 the direction, as long as a direction has at most ten frames. Frame 2 of direction 16
// of animation 1 is 1162, which gives back 1 and 16.
AnimDirection framesOf(int a, int d, int n, int minSpeed = 100, int maxSpeed = 100, int repeat = 0, int loop = 0) {
    AnimDirection dir{minSpeed, maxSpeed, repeat, loop, {}};
    for (int f = 0; f < n; f++) dir.frames.push_back(imageOf(a, d, f));
    return dir;
}

// Animation a with the directions given, each of `n` frames.
Animation directionsOf(int a, std::initializer_list<int> dirs, int n, int minSpeed = 100, int maxSpeed = 100,
                       int repeat = 0, int loop = 0) {
    // Directions not listed stay unset, so the written data marks them as absent. The tests on
    // missing directions rely on this.
    Animation anim;
    for (int d : dirs) anim.directions[static_cast<size_t>(d)] = framesOf(a, d, n, minSpeed, maxSpeed, repeat, loop);
    return anim;
}

using Animations = std::vector<std::optional<Animation>>;

// The object and the definition it points to live together. ho keeps the address of oc, so oc is
// declared first and destroyed last, and an Animated has to stay where it was built: a copy would
// still point into the source.
struct Animated {
    CObjectCommon oc;
    CActive ho;

    // Round-trips the animations through their written form, so the player works on loaded data.
    // No animation is started here: a test first sets the speed, the direction or the run header
    // and then calls start(). A failed load is reported with EXPECT because an ASSERT cannot
    // return from a constructor.
    explicit Animated(const Animations& anims, uint16_t flags2 = 0) {
        auto bytes = animationBlock(anims);
        auto file = readerOver(bytes);
        oc.ocAnimations = std::make_unique<CAnimHeader>();
        EXPECT_TRUE(oc.ocAnimations->load(*file));
        oc.ocFlags2 = flags2;
        ho.hoCommon = &oc;
        ho.roc = std::make_unique<CRCom>();
        ho.roa = std::make_unique<CRAni>();
        ho.roa->initWithHO(&ho);
    }
    CRAni& ani() { return *ho.roa; }
    CRCom& rc() { return *ho.roc; }
    // Equal limits of 0 and 0 make a fixed object speed: the player then takes the middle of the
    // animation's own two speeds, whatever s is. With 20 and 80 that is a step of 50.
    Animated& speed(int s, int lo = 0, int hi = 100) {
        rc().rcSpeed = s;
        rc().rcMinSpeed = lo;
        rc().rcMaxSpeed = hi;
        return *this;
    }
    // Starting already takes the first step: with a step of 50 the counter stands at 50
    // afterwards, before any tick. Expected lists therefore begin with the state after creation.
    Animated& start() {
        ani().initRAni();
        return *this;
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; i++) ani().animate();
    }
};

// A request for animation 1 is resolved by the speed: 0 gives animation 0, 1 to 74 gives 1, and 75
// or more gives 2. Requests for 0 and 2 are taken as they are. raAnimOn holds the number chosen,
// even where the slot is empty and another animation supplies the image.
TEST(AnimationPlayer, WalkingRequestFollowsTheSpeed) {
    struct Case {
        int rcAnim, speed;
        bool withRun;  // animation 2 present
        int on, shownAnim;
    } cases[] = {
        {1, 0, true, 0, 0},   {1, 1, true, 1, 1},    {1, 50, true, 1, 1}, {1, 74, true, 1, 1},
        {1, 75, true, 2, 2},  {1, 250, true, 2, 2},  {2, 0, true, 2, 2},  {0, 90, true, 0, 0},
        {1, 80, false, 2, 1},  // a missing animation 2 plays animation 1
    };
    for (const Case& c : cases) {
        Animations anims(3);
        for (int a = 0; a < (c.withRun ? 3 : 2); a++) anims[static_cast<size_t>(a)] = directionsOf(a, {0}, 2);
        Animated o(anims);
        o.speed(c.speed).start();
        // Set after start(), so it is the tick that has to pick up the request.
        o.rc().rcAnim = c.rcAnim;
        o.tick();
        EXPECT_EQ(o.ani().raAnimOn, c.on) << c.rcAnim << " at " << c.speed;
        EXPECT_EQ(o.rc().rcImage / 1000, c.shownAnim) << c.rcAnim << " at " << c.speed;
    }
}

// The forced number is kept one higher, leaving 0 for "not forced". raAnimOn reports the number as
// given, while the images come from the nearest slot: 7 shows animation 2 and -5 shows animation
// 0. INT_MAX is the edge where adding one leaves the range of int.
TEST(AnimationPlayer, ForcedNumbersOutsideTheSlotsTakeTheNearestEnd) {
    struct Case {
        int forced, on, shownAnim;
    } cases[] = {
        {2, 2, 2},     {7, 7, 2},   {100000, 100000, 2}, {INT_MAX, INT_MAX, 2},
        {-5, -5, 0},   {INT_MIN, INT_MIN, 0},
        {-1, 1, 1},  // -1 + 1 is "not forced": the walking request at speed 50 plays
    };
    for (const Case& c : cases) {
        Animations anims{directionsOf(0, {0}, 1), directionsOf(1, {0}, 1), directionsOf(2, {0}, 1)};
        Animated o(anims);
        o.speed(50).start();
        // The checks follow without a tick, since forcing an animation takes effect at once.
        o.ani().animation_Force(c.forced);
        EXPECT_EQ(o.ani().raAnimOn, c.on) << c.forced;
        EXPECT_EQ(o.rc().rcImage, imageOf(c.shownAnim, 0, 0)) << c.forced;
    }
}

// With directions 0 and 8 marked, 4 is equally far from both. Turning there from 0 is a turn of 4,
// with bit 0x10 clear, and 0 stays; from 8 it is 28 modulo 32, with the bit set, and 8 stays.
// Direction 20 is 12 steps from either and is settled the same way. Without a tie the distance
// decides: 6 is two steps from 8 and six from 0.
TEST(AnimationPlayer, MissingDirectionsShowTheNearestOrFollowTheTurn) {
    struct Case {
        int from;  // -1: the object starts in `to`
        int to, shown;
        bool forced = false;
    } cases[] = {
        {0, 4, 0}, {8, 4, 8},     // a tie: bit 0x10 of the turn decides
        {0, 20, 0}, {8, 20, 8},   // a tie the long way round
        {-1, 4, 8},               // no exact direction yet: the upward one
        {0, 2, 0}, {0, 6, 8},     // the nearer one is marked
        {0, -28, 0}, {8, 36, 8},  // rcDir is taken modulo 32
        {0, 16, 8, true},         // a forced direction maps the same way
    };
    for (const Case& c : cases) {
        Animations anims(2);
        anims[1] = directionsOf(1, {0, 8}, 1, 20, 80);
        Animated o(anims);
        // The starting direction has to be in place before start(), because a tie depends on where
        // the object turned from.
        o.rc().rcDir = c.from < 0 ? c.to : c.from;
        o.speed(50).start();
        if (c.forced)
            o.ani().animDir_Force(c.to);
        else
            o.rc().rcDir = c.to;
        o.tick();
        EXPECT_EQ(o.rc().rcImage, imageOf(1, c.shown, 0)) << c.from << " to " << c.to;
    }
}

// The object's speed is mapped from its own range onto the animation's: 50 in 0 to 100 gives 50
// between 0 and 100. Speed 100 in a range up to 50 would map past 80 and is held there. Where the
// animation's two speeds are equal, a forced speed is itself the step, so 70 replaces 40.
TEST(AnimationPlayer, SpeedsSetTheCounterStep) {
    struct Case {
        const char* name;
        int slot, dirMin, dirMax, speed, lo, hi, forcedSpeed;
        int delta;
        std::vector<int> counters, frames;  // after creation and two ticks; a speed is forced after creation
    } cases[] = {
        {"half way", 1, 0, 100, 50, 0, 100, -1, 50, {50, 100, 50}, {0, 0, 1}},
        {"fixed object speed: the middle", 1, 20, 80, 50, 0, 0, -1, 50, {50, 100, 50}, {0, 0, 1}},
        {"one animation speed", 1, 40, 40, 90, 0, 100, -1, 40, {40, 80, 20}, {0, 0, 1}},
        {"one animation speed, forced", 1, 40, 40, 90, 0, 100, 70, 70, {40, 10, 80}, {0, 1, 1}},
        {"capped at the highest", 1, 20, 80, 100, 0, 50, -1, 80, {80, 60, 40}, {0, 1, 2}},
        {"forced on a fixed object speed", 1, 20, 80, 0, 0, 0, 100, 80, {50, 30, 10}, {0, 1, 2}},
        {"animation 0 plays at its highest", 0, 20, 80, 0, 0, 100, -1, 80, {80, 60, 40}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        Animations anims(2);
        anims[static_cast<size_t>(c.slot)] = directionsOf(c.slot, {0}, 4, c.dirMin, c.dirMax);
        Animated o(anims);
        o.speed(c.speed, c.lo, c.hi);
        o.start();
        // Forced after creation, so the first counter still carries the unforced step: 50, then 50
        // + 80 = 130, which leaves 30 and moves on one frame.
        if (c.forcedSpeed >= 0) o.ani().animSpeed_Force(c.forcedSpeed);
        std::vector<int> counters{o.ani().raAnimCounter}, frames{o.ani().raAnimFrame};
        // A frame passes when the counter goes above 100, not when it reaches it. With a step of
        // 50 it runs 50, 100, then 150, which becomes 50 on frame 1.
        for (int t = 0; t < 2; t++) {
            o.tick();
            counters.push_back(o.ani().raAnimCounter);
            frames.push_back(o.ani().raAnimFrame);
        }
        EXPECT_EQ(o.ani().raAnimDelta, c.delta) << c.name;
        EXPECT_EQ(counters, c.counters) << c.name;
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(o.rc().rcImage, imageOf(c.slot, 0, c.frames.back())) << c.name;
    }
}

// The repeat count is the number of plays, and plays after the first begin at the loop frame. Four
// frames, two plays and loop frame 1 give 0 1 2 3, then 1 2 3, then 4 for the end.
TEST(AnimationPlayer, RepeatsAndLoopFrames) {
    struct Case {
        int frames, repeat, loop;
        std::vector<int> played;  // raAnimFrame after creation and each tick
    } cases[] = {
        {4, 2, 1, {0, 1, 2, 3, 1, 2, 3, 4, 4, 4}},  // ends one past the last frame
        {3, 0, 0, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}},  // forever
        {3, 1, 0, {0, 1, 2, 3, 3, 3, 3, 3, 3, 3}},
        {3, 3, 2, {0, 1, 2, 2, 2, 3, 3, 3, 3, 3}},
        {3, 0, 7, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}},   // a loop frame past the frames loops to 0
        {3, 0, -2, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}},  // and so does one below 0
        {3, -1, 1, {0, 1, 2, 1, 2, 1, 2, 1, 2, 1}},  // a negative count never reaches 0
        {1, 2, 0, {0, 0, 0, 1, 1, 1, 1, 1, 1, 1}},   // one frame that advances: counted plays
    };
    for (const Case& c : cases) {
        // Delta 100 through a fixed object speed: one frame a tick once the counter is full.
        Animations anims(2);
        // Direction 16 is there for the turn at the end of the case, which needs a second marked
        // direction to set up.
        anims[1] = directionsOf(1, {0, 16}, c.frames, 100, 100, c.repeat, c.loop);
        Animated o(anims);
        o.speed(50, 0, 0).start();
        std::vector<int> played{o.ani().raAnimFrame};
        while (played.size() < c.played.size()) {
            o.tick();
            played.push_back(o.ani().raAnimFrame);
        }
        std::string name = std::to_string(c.frames) + " frames, repeat " + std::to_string(c.repeat) + ", loop " +
                           std::to_string(c.loop);
        EXPECT_EQ(played, c.played) << name;
        if (c.played.back() == c.frames) {
            // Over: the last image stays and nothing advances until the direction changes.
            EXPECT_EQ(o.ani().raAnimNumberOfFrame, 0) << name;
            // raAnimFrame is one past the last frame by now, so the image shown belongs to the
            // frame before it.
            EXPECT_EQ(o.rc().rcImage, imageOf(1, 0, c.frames - 1)) << name;
            o.rc().rcDir = 16;
            o.tick();
            EXPECT_EQ(o.ani().raAnimNumberOfFrame, c.frames) << name;
            EXPECT_LT(o.ani().raAnimFrame, c.frames) << name;
        }
    }
}

// One frame at a time, as the counter passes 100: what any step must come to.
struct FrameModel {
    // The order here is count, loop, repeat, while the test's table lists repeat before loop.
    int count, loop, repeat, frame = 0, counter = 0;
    bool over = false;
    // The sum is 64-bit because a saturated step of 2147483647 plus the counter does not fit in 32
    // bits. A step of 3352 from 0 passes 33 frames and leaves 52.
    void advance(int64_t step) {
        int64_t n = counter + step;
        while (n > 100 && !over) {
            n -= 100;
            if (++frame >= count) {
                frame = loop >= 0 && loop < count ? loop : 0;
                // Zero means forever and is not counted down; a negative count moves away from
                // zero, so it does not end either.
                if (repeat != 0 && --repeat == 0) over = true;
            }
        }
        if (over) frame = count;
        else counter = static_cast<int>(n);
    }
};

// A scaled step can pass many frames and several loops in one tick. The player must land where
// counting frame by frame lands, including when the plays run out partway through a step.
TEST(AnimationPlayer, TimeBasedStepsScaleTheCounter) {
    CRun run(nullptr);
    CRunFrame frame(nullptr);
    frame.leFlags = 0x8000;
    run.rhFrame = &frame;
    struct Case {
        double coef;
        int frames, repeat, loop, delta;
    } cases[] = {
        {2.0, 4, 0, 0, 30},     {0.5, 4, 0, 0, 70},     {37.25, 5, 0, 2, 90},   {37.25, 5, 6, 2, 90},
        {1000.0, 7, 0, 3, 255}, {1000.0, 7, 40, 6, 255}, {1e6, 9, 0, 4, 200}, {1e6, 9, 30000, 1, 200},
        {1e12, 3, 0, 9, 100},  // saturated step
    };
    for (const Case& c : cases) {
        Animations anims(2);
        anims[1] = directionsOf(1, {0}, c.frames, c.delta, c.delta, c.repeat, c.loop);
        Animated o(anims);
        // The run header and the coefficient must be set before start(), whose first step is
        // scaled too.
        o.ho.hoAdRunHeader = &run;
        run.rh4MvtTimerCoef = c.coef;
        o.speed(50, 0, 0).start();
        // The fraction is dropped: 90 x 37.25 = 3352.5 steps by 3352. A product beyond the 32-bit
        // range is held at its maximum, as 1e12 x 100 is.
        int64_t step = static_cast<int64_t>(std::min(c.delta * c.coef, double(INT32_MAX)));
        FrameModel model{c.frames, c.loop, c.repeat};
        // Matches the step taken by start(), so that model and player agree before the first tick.
        model.advance(step);
        std::string name = std::to_string(c.coef) + " x " + std::to_string(c.delta);
        for (int t = 0; t < 4; t++) {
            EXPECT_EQ(o.ani().raAnimFrame, model.frame) << name << ", tick " << t;
            // Once the animation is over the model leaves its counter alone, so there is no value
            // to compare.
            if (!model.over) { EXPECT_EQ(o.ani().raAnimCounter, model.counter) << name << ", tick " << t; }
            o.tick();
            if (!model.over) model.advance(step);
        }
    }
    // Time-based: a delta of 30 at a coefficient of 2 grows the counter by 60 a tick.
    Animations anims(2);
    anims[1] = directionsOf(1, {0}, 4, 30, 30);
    Animated o(anims);
    o.ho.hoAdRunHeader = &run;
    run.rh4MvtTimerCoef = 2.0;
    o.speed(50, 0, 0).start();
    EXPECT_EQ(o.ani().raAnimCounter, 60);
    o.tick();
    EXPECT_EQ(o.ani().raAnimCounter, 20);
    EXPECT_EQ(o.ani().raAnimFrame, 1);
    // frame is destroyed before run, being declared after it, so run must let go of it first. The
    // checks above are all EXPECT, so a failure does not skip this line.
    run.rhFrame = nullptr;
}

TEST(AnimationPlayer, ForcedValuesHoldUntilRestored) {
    Animations anims{directionsOf(0, {0, 16}, 4), directionsOf(1, {0, 16}, 4, 0, 100),
                     directionsOf(2, {0, 16}, 4, 0, 100, 1)};
    Animated o(anims);
    o.speed(50).start();
    CRAni& a = o.ani();
    CRCom& rc = o.rc();

    a.animation_Force(2);
    // Animation 2 plays once, and three ticks at a step of 50 do not reach its end, which would
    // lift the forcing.
    o.tick(3);
    EXPECT_EQ(a.raAnimOn, 2);
    EXPECT_EQ(rc.rcImage / 1000, 2);
    a.animation_Restore();
    EXPECT_EQ(a.raAnimOn, 1);

    // A forced direction is taken modulo 32: 48 is 16.
    a.animDir_Force(16 + 32);
    EXPECT_EQ(rc.rcImage / 10 % 100, 16);
    a.animDir_Restore();
    EXPECT_EQ(rc.rcImage / 10 % 100, 0);

    a.animSpeed_Force(100);
    o.tick();
    EXPECT_EQ(a.raAnimDelta, 100);
    a.animSpeed_Force(500);  // clamped to 100
    // Stored one higher, like the forced animation number, so that a forced speed of 0 differs
    // from none.
    EXPECT_EQ(a.raAnimSpeedForced, 101);
    a.animSpeed_Restore();
    o.tick();
    EXPECT_EQ(a.raAnimDelta, 50);

    struct FrameCase {
        int forced, shown;
    } frames[] = {{2, 2}, {99, 3}, {-3, 0}};
    // A forced frame is held to the frames there are, 0 to 3 here. The counter stands still
    // meanwhile, so play resumes from where it was.
    for (const FrameCase& f : frames) {
        a.animFrame_Force(f.forced);
        int counter = a.raAnimCounter;
        o.tick(3);
        EXPECT_EQ(a.raAnimFrame, f.shown) << f.forced;
        EXPECT_EQ(rc.rcImage, imageOf(1, 0, f.shown)) << f.forced;
        EXPECT_EQ(a.raAnimCounter, counter) << f.forced;
    }
    a.animFrame_Restore();
    // Two steps of 50 add 100 to a counter between 1 and 100, which passes exactly one frame: from
    // the forced frame 0 to 1.
    o.tick(2);
    EXPECT_EQ(a.raAnimFrame, 1);

    a.raAnimStopped = 1;
    // Four ticks would otherwise pass two frames.
    o.tick(4);
    EXPECT_EQ(a.raAnimFrame, 1);
    a.raAnimStopped = 0;
    o.tick(2);
    EXPECT_EQ(a.raAnimFrame, 2);

    // The end of a forced animation clears the forced animation, direction and speed.
    a.animation_Force(2);
    a.animDir_Force(16);
    a.animSpeed_Force(100);
    // The limit of ten ticks ends the loop even if the forcing is not cleared; the check below
    // then reports it.
    for (int t = 0; t < 10 && a.raAnimForced != 0; t++) o.tick();
    EXPECT_EQ(a.raAnimForced, 0);
    EXPECT_EQ(a.raAnimDirForced, 0);
    EXPECT_EQ(a.raAnimSpeedForced, 0);
    EXPECT_EQ(a.raAnimOn, 2);  // until the next tick chooses again
    o.tick();
    EXPECT_EQ(a.raAnimOn, 1);

    // One loop of an animation repeated forever; a restart chooses again.
    a.animation_OneLoop();
    EXPECT_EQ(a.raAnimRepeat, 1);
    a.anim_Restart();
    EXPECT_EQ(a.raAnimOn, 1);
}

// The angle is the direction times 360 / 32, cut to whole degrees: 5 gives 56.25 and so 56, and 31
// gives 348.75 and so 348. The image stays that of direction 0.
TEST(AnimationPlayer, AngleFollowingTheDirectionRestartsDirectionZero) {
    Animations anims(2);
    anims[1] = directionsOf(1, {0}, 3, 100, 100, 2);
    Animated o(anims, ANGLE_FOLLOWS_DIRECTION);
    o.speed(50, 0, 0).start();
    // The counter is at 100 after creation, so the ticks show frames 1 and 2 and then loop to 0,
    // using up one of the two plays. Finding 2 plays again after a turn shows that the animation
    // was set up afresh.
    o.tick(3);  // past the first play
    EXPECT_EQ(o.ani().raAnimRepeat, 1);
    struct Case {
        int dir, angle;
    } cases[] = {{8, 90}, {5, 56}, {24, 270}, {31, 348}};
    for (const Case& c : cases) {
        o.rc().rcDir = c.dir;
        o.ani().check_Animate();
        EXPECT_EQ(o.rc().rcAngle, c.angle) << c.dir;
        EXPECT_EQ(o.ani().raAnimRepeat, 2) << c.dir;  // set up anew
        EXPECT_EQ(o.rc().rcImage / 10 % 100, 0) << c.dir;
    }
}

// Without a playable frame, neither ticking nor forcing may touch the image or its box, and the
// frame count stays 0.
TEST(AnimationPlayer, DamagedAnimationDataAnimatesNothing) {
    Animation noFrames;
    noFrames.directions[0] = AnimDirection{50, 50, 0, 0, {}};
    struct Case {
        const char* name;
        Animations anims;
        bool noHeader = false;
    } cases[] = {
        {"no animation present", Animations(3)},
        {"no slot at all", Animations{}},
        {"no animation data", Animations{}, true},
        {"an animation without any direction", Animations{std::nullopt, Animation()}},
        {"a direction without frames", Animations{std::nullopt, noFrames}},
    };
    for (const Case& c : cases) {
        Animated o(c.anims);
        if (c.noHeader) o.oc.ocAnimations.reset();
        // Marker values set before the start, so that any write to the image or the box would
        // show.
        o.rc().rcImage = 77;
        o.ho.hoImgWidth = 5;
        o.ho.hoImgXSpot = 2;
        o.speed(50).start();
        o.tick(5);
        // Forcing looks up animations, directions and frames by itself, so each lookup has to cope
        // with finding nothing, also with numbers out of range.
        o.ani().animFrame_Force(3);
        o.ani().animation_Force(-7);
        o.ani().animDir_Force(9);
        o.tick(2);
        EXPECT_EQ(o.rc().rcImage, 77) << c.name;
        EXPECT_EQ(o.ho.hoImgWidth, 5) << c.name;
        EXPECT_EQ(o.ho.hoImgXSpot, 2) << c.name;
        EXPECT_EQ(o.ani().raAnimFrame, 0) << c.name;
        EXPECT_EQ(o.ani().raAnimNumberOfFrame, 0) << c.name;
    }
}

}  // namespace animationplayer_test
