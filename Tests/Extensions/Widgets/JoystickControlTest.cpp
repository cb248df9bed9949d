// The joystick control object: the on-screen stick started, moved, stopped and started again with
// the coordinates it keeps; the accelerometer joystick; frames whose joystick type is not left to
// the events and sub-applications, where only the positions and the mask are stored; the input
// mask; and the end of objects that started, or did not start, the joysticks.
#include <gtest/gtest.h>

#include "CGRB.h"
#include "CJoystick.h"
#include "CJoystickAcc.h"
#include "CRunApp.h"
#include "Extensions/Widgets/WidgetsInputFixture.h"
#include "Widgets/CRunJoystickControl.h"

namespace widgetsinput {
namespace {

// Handles of the joystick control objects. A test writes actions tied to numbered steps, lists its
// objects under these handles and then runs the steps one at a time through the fixture, comparing
// the object's fields, its expressions and the application's joysticks after each.
constexpr int JOY = 60, JOY2 = 61;
constexpr int32_t JOY_UNSET = CRunJoystickControl::UNSET;

// A start turns the parameters, in this order, into the flag bits 1, 2, 4 and 8: (1, 0, 1, 1)
// gives 1 | 4 | 8 = 13. With the first three all zero the action is a stop.
EventRecord startStop(int oi, int32_t stick, int32_t fire1, int32_t fire2, int32_t mirrored) {
    return kindAction(JOYCTL, oi, CRunJoystickControl::ACT_STARTSTOP, {expr(stick), expr(fire1), expr(fire2), expr(mirrored)});
}
EventRecord joySet(int oi, int n, int32_t v) { return kindAction(JOYCTL, oi, n, {expr(v)}); }
// One position parameter sets x and y together, unlike joySet, which passes a single value.
EventRecord joyPlace(int oi, int n, int x, int y) {
    EventPosition p;
    p.x = x;
    p.y = y;
    return kindAction(JOYCTL, oi, n, {eventparam::position(p)});
}
// Values 0 to 5 of the board: the object's six expressions, read at the end of every loop.
void readCoordinates(EventProgramWriter& w, int oi) {
    // Call this after the test's other events are written: the reads then stand last in the
    // program and show what the actions of the same loop left. The order is stick x, y, fire 1 x,
    // y, fire 2 x, y, which defaultCentres and centresOf share.
    std::vector<EventRecord> reads;
    for (int n = 0; n < 6; n++) reads.push_back(setValue(n, kindExp(JOYCTL, oi, n)));
    w.event({always()}, reads);
}

// The default centres of a joystick of the flags in the application's window.
std::array<int32_t, 6> defaultCentres(CRunApp* app, int32_t flags) {
    // A separate stick on the same application, so the expected centres come from the same window
    // without reading the stick under test.
    CJoystick reference(app);
    reference.reset(flags);
    return {reference.imagesX[0], reference.imagesY[0], reference.imagesX[1],
            reference.imagesY[1], reference.imagesX[2], reference.imagesY[2]};
}
std::array<int32_t, 6> centresOf(const CJoystick& j) {
    return {j.imagesX[0], j.imagesY[0], j.imagesX[1], j.imagesY[1], j.imagesX[2], j.imagesY[2]};
}

TEST(JoystickControl, TheStickStartsMovesStopsAndStartsAgainWithTheKeptCoordinates) {
    EventProgramWriter w = programWriter();
    // Fire 2's y is set while no stick exists, so the start that follows finds one coordinate
    // given and five unset, and must fill just those five.
    w.event({atStep(1)}, {joySet(JOY, CRunJoystickControl::ACT_FIRE2Y, 77), startStop(JOY, 1, 1, 1, 0)});
    // The position action changes both stick coordinates and ACT_FIRE1X only one, so fire 1's y
    // and both of fire 2's must stay. The -20 lies above the window and must not be clamped.
    w.event({atStep(2)}, {joyPlace(JOY, CRunJoystickControl::ACT_STICKPOS, 10, -20),
                          joySet(JOY, CRunJoystickControl::ACT_FIRE1X, 300)});
    // The stop comes before the set, so the 55 arrives when there is no stick to apply it to.
    w.event({atStep(3)}, {startStop(JOY, 0, 0, 0, 0), joySet(JOY, CRunJoystickControl::ACT_STICKX, 55)});
    w.event({atStep(4)}, {startStop(JOY, 1, 0, 1, 1)});
    readCoordinates(w, JOY);
    InputFrame f({{{JOY, JOYCTL}}, w, FRAME_JOYSTICK_EVENTS});
    ASSERT_NE(f.run, nullptr);
    CRunJoystickControl* joy = f.kind<CRunJoystickControl>();
    ASSERT_NE(joy, nullptr);
    EXPECT_EQ(f.app->touchJoystick, nullptr) << "a frame of joystick type 3 starts none itself";
    for (int n = 0; n < 6; n++) EXPECT_EQ(f.value(n), JOY_UNSET) << "expression " << n << " before any start";

    // Started with the three controls: unset coordinates take the defaults, fire 2's y is applied.
    f.step(1);
    ASSERT_NE(f.app->touchJoystick, nullptr);
    EXPECT_EQ(f.app->joystick, f.app->touchJoystick.get()) << "it takes the touches";
    EXPECT_EQ(f.app->touchJoystick->flags, 7);
    EXPECT_TRUE(joy->bJoystick);
    std::array<int32_t, 6> expected = defaultCentres(f.app.get(), 7);
    expected[5] = 77;
    EXPECT_EQ(centresOf(*f.app->touchJoystick), expected);
    for (int n = 0; n < 6; n++) EXPECT_EQ(f.value(n), expected[static_cast<size_t>(n)]) << "expression " << n;
    EXPECT_NE(expected[4], JOY_UNSET) << "fire 2's x was filled from the default";

    // Moved while started: stored and applied.
    f.step(2);
    expected[0] = 10, expected[1] = -20, expected[2] = 300;
    EXPECT_EQ(centresOf(*f.app->touchJoystick), expected);
    for (int n = 0; n < 6; n++) EXPECT_EQ(f.value(n), expected[static_cast<size_t>(n)]) << "expression " << n;

    // Stopped: the coordinates stay, and one set while stopped is stored.
    f.step(3);
    EXPECT_EQ(f.app->touchJoystick, nullptr);
    EXPECT_EQ(f.app->joystick, nullptr);
    EXPECT_FALSE(joy->bJoystick);
    expected[0] = 55;
    for (int n = 0; n < 6; n++) EXPECT_EQ(f.value(n), expected[static_cast<size_t>(n)]) << "expression " << n;

    // Started again, mirrored with the stick and fire 2: every kept coordinate is applied.
    f.step(4);
    ASSERT_NE(f.app->touchJoystick, nullptr);
    EXPECT_EQ(f.app->touchJoystick->flags, 1 | 4 | 8);
    // The kept set is now 55, -20, 300, fire 1's default y, fire 2's default x and 77. Fire 1's
    // centre is compared although its flag is not set, and the mirrored flag must not bring in
    // default places of its own.
    EXPECT_EQ(centresOf(*f.app->touchJoystick), expected);
    for (int n = 0; n < 6; n++) EXPECT_EQ(f.value(n), expected[static_cast<size_t>(n)]) << "expression " << n;
}

// Each case first starts a full stick, so the second action either changes a running stick or has
// something to stop. Whether it starts depends on the three controls; the mirrored parameter does
// not count as one.
TEST(JoystickControl, WhatEachStartOrStopLeaves) {
    struct Case {
        const char* what;
        std::array<int32_t, 4> params;  // stick, fire 1, fire 2, mirrored
        bool started;
        int32_t flags;
    };
    // Flags are sums of the control bits: {-1, 0, INT32_MIN, 0} gives 1 + 4 = 5. INT32_MIN is
    // negative and its low bits are 0, so a check for a positive value or for the lowest bit would
    // miss it.
    const Case cases[] = {
        {"the mirrored layout alone stops it", {0, 0, 0, 1}, false, 0},
        {"all zero stops it", {0, 0, 0, 0}, false, 0},
        {"fire 1 alone", {0, 5, 0, 0}, true, 2},
        {"any non-zero value counts", {-1, 0, INT32_MIN, 0}, true, 5},
        {"mirrored stick", {1, 0, 0, 7}, true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {startStop(JOY, 1, 1, 1, 0)});
        w.event({atStep(2)}, {startStop(JOY, c.params[0], c.params[1], c.params[2], c.params[3])});
        readCoordinates(w, JOY);
        InputFrame f({{{JOY, JOYCTL}}, w, FRAME_JOYSTICK_EVENTS});
        ASSERT_NE(f.run, nullptr);
        f.step(1);
        ASSERT_NE(f.app->touchJoystick, nullptr);
        f.step(2);
        CRunJoystickControl* joy = f.kind<CRunJoystickControl>();
        ASSERT_NE(joy, nullptr);
        EXPECT_EQ(joy->bJoystick, c.started);
        ASSERT_EQ(f.app->touchJoystick != nullptr, c.started);
        if (c.started) {
            EXPECT_EQ(f.app->touchJoystick->flags, c.flags);
        }
        // The first start's defaults are kept either way.
        const std::array<int32_t, 6> first = defaultCentres(f.app.get(), 7);
        // The defaults of flags 7 are expected even in the mirrored case with flags 9: the first
        // start filled the coordinates, so the second finds none unset.
        for (int n = 0; n < 6; n++) EXPECT_EQ(f.value(n), first[static_cast<size_t>(n)]) << "expression " << n;
    }
}

TEST(JoystickControl, TheAccelerometerJoystickStartsOnceAndStopsWithoutAFrameTest) {
    EventProgramWriter w = programWriter();
    // Two starts stand in one event, and step 1 is asked for again below. The pointer kept in made
    // must not change, which shows that a start leaves a joystick that is already there in place.
    w.event({atStep(1)}, {joySet(JOY, CRunJoystickControl::ACT_STARTACC, 0), joySet(JOY, CRunJoystickControl::ACT_STARTACC, 0)});
    w.event({atStep(2)}, {joySet(JOY, CRunJoystickControl::ACT_STOPACC, 0)});
    InputFrame f({{{JOY, JOYCTL}}, w, FRAME_JOYSTICK_EVENTS});
    ASSERT_NE(f.run, nullptr);
    EXPECT_EQ(f.app->joystickAcc, nullptr);
    f.step(1);
    ASSERT_NE(f.app->joystickAcc, nullptr);
    CJoystickAcc* made = f.app->joystickAcc.get();
    EXPECT_TRUE(f.kind<CRunJoystickControl>()->bAccelerometer);
    f.step(1);
    EXPECT_EQ(f.app->joystickAcc.get(), made) << "started once";
    f.step(2);
    EXPECT_EQ(f.app->joystickAcc, nullptr);
    EXPECT_FALSE(f.kind<CRunJoystickControl>()->bAccelerometer);
}

// The actions of a frame whose joysticks the events do not start, or of a sub-application: the
// starts do nothing, the positions and the mask are stored.
EventProgramWriter startsAndStores(int oi) {
    // The stick's position is left out on purpose, so the test can see it still unset. The mask
    // has a bit above the low eight: 0x1EF & 0xFF = 0xEF.
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {joySet(oi, CRunJoystickControl::ACT_STARTACC, 0), startStop(oi, 1, 1, 1, 0),
                          joyPlace(oi, CRunJoystickControl::ACT_FIRE1POS, -3, 4), joySet(oi, CRunJoystickControl::ACT_FIRE2Y, 9),
                          joySet(oi, CRunJoystickControl::ACT_MASK, 0x1EF)});
    return w;
}

TEST(JoystickControl, OutsideJoystickTypeThreeOnlyThePositionsAndTheMaskTakeEffect) {
    struct Case {
        int type;
        bool frameStick;  // the frame's own start makes the stick
    };
    for (const Case c : {Case{FRAME_JOYSTICK_NONE, false}, Case{FRAME_JOYSTICK_TOUCH, true},
                         Case{FRAME_JOYSTICK_ACCELEROMETER, false}}) {
        SCOPED_TRACE(c.type);
        InputFrame f({{{JOY, JOYCTL}}, startsAndStores(JOY), c.type});
        ASSERT_NE(f.run, nullptr);
        // Taken before step 1 because a frame can make a joystick at its own start. Comparing
        // pointers afterwards covers both outcomes: null must stay null, and the frame's joystick
        // must remain the same one.
        CJoystick* before = f.app->touchJoystick.get();
        CJoystickAcc* accBefore = f.app->joystickAcc.get();
        EXPECT_EQ(before != nullptr, c.frameStick);
        std::array<int32_t, 6> centres{};
        if (before != nullptr) centres = centresOf(*before);
        f.step(1);
        CRunJoystickControl* joy = f.kind<CRunJoystickControl>();
        ASSERT_NE(joy, nullptr);
        EXPECT_FALSE(joy->bJoystick);
        EXPECT_FALSE(joy->bAccelerometer);
        EXPECT_EQ(f.app->touchJoystick.get(), before);
        EXPECT_EQ(f.app->joystickAcc.get(), accBefore);
        if (before != nullptr) {
            EXPECT_EQ(centresOf(*before), centres) << "the frame's stick is not moved";
        }
        EXPECT_EQ(joy->xFire1, -3);
        EXPECT_EQ(joy->yFire1, 4);
        EXPECT_EQ(joy->yFire2, 9);
        // No action set the stick's x, so this shows that the start without effect filled in no
        // defaults either.
        EXPECT_EQ(joy->xJoystick, JOY_UNSET);
        EXPECT_EQ(f.run->rhJoystickMask, 0xEF) << "the low 8 bits";
    }
}

TEST(JoystickControl, TheMaskTakesFireOneOutOfThePlayerInput) {
    // 0xEF is 0xFF without the bit 0x10. The expected value is worked out from the mask itself, so
    // fire 1 must reach the player when its bit is in the mask and be held back when it is not.
    for (int32_t mask : {0xFF, 0xEF}) {
        SCOPED_TRACE(mask);
        EventProgramWriter w = programWriter();
        w.event({atStep(1)}, {startStop(JOY, 1, 1, 0, 0), joySet(JOY, CRunJoystickControl::ACT_MASK, mask)});
        InputFrame f({{{JOY, JOYCTL}}, w, FRAME_JOYSTICK_EVENTS});
        ASSERT_NE(f.run, nullptr);
        f.step(1);
        CJoystick* stick = f.app->touchJoystick.get();
        ASSERT_NE(stick, nullptr);
        // Touches fire 1 at its own centre, wherever the default layout put it, so the test does
        // not depend on the window's size.
        EXPECT_TRUE(stick->touchBegan(touchAt(1, stick->imagesX[1], stick->imagesY[1])));
        // The stick itself reports fire 1 under both masks; the mask acts when the tick passes the
        // input on to rhPlayer. Without this check a missed touch could pass for a masked one.
        ASSERT_EQ(stick->getJoystick() & CJoystick::JOY_FIRE1, CJoystick::JOY_FIRE1);
        f.tick();
        EXPECT_EQ(f.run->rhPlayer & CJoystick::JOY_FIRE1, mask & CJoystick::JOY_FIRE1);
    }
}

TEST(JoystickControl, AnObjectRemovesAtItsEndOnlyWhatItStarted) {
    EventProgramWriter w = programWriter();
    // Each object starts a different joystick, so destroying them one after the other tells whose
    // end removes what.
    w.event({atStep(1)}, {joySet(JOY, CRunJoystickControl::ACT_STARTACC, 0), startStop(JOY2, 1, 0, 0, 0)});
    w.event({atStep(2)}, {destroyAll(JOYCTL, JOY)});
    w.event({atStep(3)}, {destroyAll(JOYCTL, JOY2)});
    InputFrame f({{{JOY, JOYCTL}, {JOY2, JOYCTL}}, w, FRAME_JOYSTICK_EVENTS});
    ASSERT_NE(f.run, nullptr);
    f.step(1);
    ASSERT_NE(f.app->touchJoystick, nullptr);
    ASSERT_NE(f.app->joystickAcc, nullptr);
    f.step(2);
    f.tick();
    EXPECT_EQ(devicetest::extensionsOf<CRunJoystickControl>(f.run).size(), 1u);
    EXPECT_EQ(f.app->joystickAcc, nullptr) << "the first started the accelerometer";
    EXPECT_NE(f.app->touchJoystick, nullptr) << "the second's stick stays";
    f.step(3);
    f.tick();
    EXPECT_EQ(f.app->touchJoystick, nullptr);

    // In a frame that made its own stick, an object that started nothing leaves it.
    EventProgramWriter plain = programWriter();
    plain.event({atStep(1)}, {destroyAll(JOYCTL, JOY)});
    InputFrame g({{{JOY, JOYCTL}}, plain, FRAME_JOYSTICK_TOUCH});
    ASSERT_NE(g.run, nullptr);
    ASSERT_NE(g.app->touchJoystick, nullptr);
    g.step(1);
    g.tick();
    // The object must really be gone, otherwise the stick that stays would prove nothing.
    EXPECT_EQ(g.kind<CRunJoystickControl>(), nullptr);
    EXPECT_NE(g.app->touchJoystick, nullptr);
}

TEST(JoystickControl, APositionSetAfterAnotherObjectRemovedTheStickIsStoredOnly) {
    EventProgramWriter w = programWriter();
    w.event({atStep(1)}, {startStop(JOY, 1, 1, 1, 0)});
    // The stick belongs to the application, so this stop removes the one JOY started. JOY's
    // bJoystick stays true, and its later actions meet a null touchJoystick.
    w.event({atStep(2)}, {startStop(JOY2, 0, 0, 0, 0)});
    w.event({atStep(3)}, {joySet(JOY, CRunJoystickControl::ACT_STICKX, 123),
                          joyPlace(JOY, CRunJoystickControl::ACT_FIRE2POS, 7, 8)});
    w.event({atStep(4)}, {destroyAll(JOYCTL, JOY)});
    InputFrame f({{{JOY, JOYCTL}, {JOY2, JOYCTL}}, w, FRAME_JOYSTICK_EVENTS});
    ASSERT_NE(f.run, nullptr);
    f.step(1);
    f.step(2);
    ASSERT_EQ(f.app->touchJoystick, nullptr);
    CRunJoystickControl* joy = f.kind<CRunJoystickControl>(0);
    ASSERT_NE(joy, nullptr);
    EXPECT_TRUE(joy->bJoystick) << "it still counts the stick as its own";
    f.step(3);
    EXPECT_EQ(joy->xJoystick, 123);
    EXPECT_EQ(joy->xFire2, 7);
    EXPECT_EQ(joy->yFire2, 8);
    EXPECT_EQ(f.app->touchJoystick, nullptr) << "nothing is made to apply it to";
    // JOY ends while it still counts a stick as its own, and its end must get through with none
    // there.
    f.step(4);
    f.tick();
    EXPECT_EQ(f.app->touchJoystick, nullptr);
}

TEST(JoystickControl, ExtremeCoordinatesAreStoredAsGivenAndDrawnWithoutFault) {
    EventProgramWriter w = programWriter();
    // The sets follow the start in the same event, so they reach a live stick and are not merely
    // stored.
    w.event({atStep(1)}, {startStop(JOY, 1, 1, 1, 0), joySet(JOY, CRunJoystickControl::ACT_STICKX, INT32_MAX),
                          joySet(JOY, CRunJoystickControl::ACT_STICKY, INT32_MIN + 1),
                          joyPlace(JOY, CRunJoystickControl::ACT_FIRE1POS, -32768, 32767)});
    InputGame g{{{JOY, JOYCTL}}, w, FRAME_JOYSTICK_EVENTS};
    LaunchedInput l(g);
    ASSERT_NE(l.view, nullptr);
    // Written before step 1, so the pictures are on disk by the time the stick starts and is
    // drawn.
    writeJoystickPictures(l.tmp.path.string());
    l.step(1);
    ASSERT_NE(l.app->touchJoystick, nullptr);
    const CJoystick& stick = *l.app->touchJoystick;
    EXPECT_EQ(stick.imagesX[0], INT32_MAX);
    EXPECT_EQ(stick.imagesY[0], INT32_MIN + 1);
    EXPECT_EQ(stick.imagesX[1], -32768);
    EXPECT_EQ(stick.imagesY[1], 32767);
    l.tick();  // drawn through the run view
    EXPECT_EQ(l.run()->rhJoystickMask, 255);
}

TEST(JoystickControl, InASubApplicationTheStartsDoNothing) {
    using subapp_test::RECORDER;
    EventProgramWriter child = subapp_test::eventProgram();
    child.event({always()}, {kindAction(JOYCTL, RECORDER, CRunJoystickControl::ACT_STARTACC),
                             action(32, 80 + CRunJoystickControl::ACT_STARTSTOP, RECORDER, {expr(1), expr(1), expr(0), expr(0)}),
                             action(32, 80 + CRunJoystickControl::ACT_STICKX, RECORDER, {expr(42)})});
    AppDescription d = kindInChild(JOYCTL, child);
    Launched l(d);
    ASSERT_NE(l.view, nullptr);
    l.tick();
    l.tick();
    l.tick();
    // The way leads from the host object in the parent's frame to its sub-application, that
    // application's run and the control in it. Each link is asserted, so a missing one fails the
    // test before it is dereferenced.
    auto* host = dynamic_cast<CGRB*>(l.firstObject(subapp_test::HOST));
    ASSERT_NE(host, nullptr);
    CRunApp* sub = host->subApp.get();
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub->run, nullptr);
    CRunJoystickControl* inChild = devicetest::extensionOf<CRunJoystickControl>(sub->run.get());
    ASSERT_NE(inChild, nullptr);
    // Without this check the expectations below would also pass if the child's events had never
    // run.
    EXPECT_EQ(inChild->xJoystick, 42) << "the events of the child ran";
    EXPECT_FALSE(inChild->bJoystick);
    EXPECT_FALSE(inChild->bAccelerometer);
    // Both applications are checked, so a start that reached the parent's joysticks from the child
    // would show as well.
    EXPECT_EQ(l.app->touchJoystick, nullptr);
    EXPECT_EQ(l.app->joystickAcc, nullptr);
    EXPECT_EQ(sub->touchJoystick, nullptr);
    EXPECT_EQ(sub->joystickAcc, nullptr);
}

}  // namespace
}  // namespace widgetsinput
