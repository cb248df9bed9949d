/*
 * Checks the services CRun offers to the rest of the runtime: random numbers, directions,
 * temporary values, header sizes, storage kept across frames, mouse coordinates, sub-application
 * slots and the disappearing of objects. Tests that depend on frame data play a small application
 * through startedApp with a clock set by hand. The others use a run without an application and set
 * its fields directly. Random results are predicted with a second run that has the same seed, so
 * the tests also notice when a draw happens that should not.
 */
#include <gtest/gtest.h>

#include <set>

#include "EventWriter.h"

#include "Run/RunFixtures.h"

namespace {

// Gives null when loading or playing fails. The run keeps a pointer to the clock, so the caller
// must declare the clock before the application. The clock is set after the run exists and before
// the frame is played, so that the frame starts on the manual time.
std::unique_ptr<CRunApp> startedApp(const AppDescription& d, ManualRunClock& clock) {
    auto app = loadedApp(d);
    if (app == nullptr) return nullptr;
    app->startApplication();
    app->run->setClock(&clock);
    if (!app->playApplication(false)) return nullptr;
    return app;
}

TEST(RunServices, RandomNumbersFollowTheSeed) {
    CRun run(nullptr);
    run.rh3Graine = 0;
    EXPECT_EQ(run.random(100), 0);
    // Each draw replaces the seed by seed * 31415 + 1, kept to 16 bits: 0 gives 1, and 1 gives
    // 31416.
    EXPECT_EQ(run.rh3Graine, 1);
    run.random(100);
    EXPECT_EQ(run.rh3Graine, 31416);
    run.rh3Graine = 0xFFFF;
    // With a range of 65536 the draw returns the new seed itself, here 34122. The unsigned
    // arithmetic avoids a signed overflow in the product.
    EXPECT_EQ(run.random(65536), static_cast<int32_t>((0xFFFFu * 31415u + 1u) & 0xFFFF));

    // A frame's stored seed gives the same numbers at every run; without one the clock decides.
    AppDescription d = runApplication(1);
    d.frames[0].randomSeed = 4321;
    ManualRunClock clock(1500);
    std::vector<int32_t> draws[2];
    for (auto& list : draws) {
        auto app = startedApp(d, clock);
        ASSERT_NE(app, nullptr);
        // Builds the header again, so the draws start from the stored seed whatever was drawn
        // while the frame started.
        app->run->allocRunHeader();
        EXPECT_EQ(app->run->rh3Graine, 4321);
        for (int i = 0; i < 20; i++) list.push_back(app->run->random(1000));
    }
    EXPECT_EQ(draws[0], draws[1]);
    AppDescription unseeded = runApplication(1);
    auto app = startedApp(unseeded, clock);
    app->run->allocRunHeader();
    // The clock stands at 1500 ms, 500 ms into its second. Half of 65535 rounds down to 32767.
    EXPECT_EQ(app->run->rh3Graine, 32767);  // half a second into the clock's second
}

TEST(RunServices, OneDirectionMaskGivesItsBitWithoutDrawing) {
    CRun run(nullptr);
    run.rh3Graine = 1234;
    // Covers both ends of the mask. The shift uses an unsigned 1, since bit 31 does not fit a
    // signed integer.
    for (int32_t bit : {0, 1, 15, 30, 31}) {
        EXPECT_EQ(run.get_Direction(1u << bit), bit);
        EXPECT_EQ(run.rh3Graine, 1234);
    }
    // Two directions at the ends of the mask draw between them.
    CRun expected(nullptr);
    // Copies the seed before the call, so random(2) here foretells which of the two directions
    // get_Direction picks. Draw 0 means the lowest set bit and draw 1 the next one, bit 31.
    expected.rh3Graine = run.rh3Graine;
    int32_t k = expected.random(2);
    EXPECT_EQ(run.get_Direction(0x80000001u), k == 0 ? 0 : 31);
    EXPECT_NE(run.rh3Graine, 1234);
}

TEST(RunServices, DirectionsFromMasksAndSlopes) {
    CRun run(nullptr);
    run.rh3Graine = 77;
    // 0x00010000 has only bit 16 set, so the direction is 16.
    EXPECT_EQ(run.get_Direction(0x00010000), 16);
    EXPECT_EQ(run.rh3Graine, 77);  // one allowed direction: the generator does not move
    std::set<int32_t> seen;
    for (int i = 0; i < 64; i++) {
        // A new predictor with the current seed for every round, because each call moves the run's
        // seed on.
        CRun expected(nullptr);
        expected.rh3Graine = run.rh3Graine;
        int32_t k = expected.random(2);
        int32_t d = run.get_Direction(0x00000101);
        EXPECT_EQ(d, k == 0 ? 0 : 8);
        seen.insert(d);
    }
    // Makes sure that the 64 rounds reached both directions, so the prediction was tested for
    // each.
    EXPECT_EQ(seen, (std::set<int32_t>{0, 8}));
    // An empty mask does not fail: like the full mask it gives some direction from 0 to 31.
    for (uint32_t mask : {0u, 0xFFFFFFFFu}) {
        int32_t d = run.get_Direction(mask);
        EXPECT_GE(d, 0);
        EXPECT_LT(d, 32);
    }

    struct Slope {
        int32_t dx, dy, dir;
    };
    // The 32 directions run counter-clockwise from 0 at the right, and y grows downwards: (0, -5)
    // is up and gives 8, (10, 10) is down right and gives 28. No slope at all gives 24, the same
    // as straight down. INT32_MIN has no positive counterpart in 32 bits, so the last two entries
    // test the handling of signs.
    const Slope slopes[] = {{10, 10, 28},  {10, -10, 4},  {-10, 10, 20}, {-10, -10, 12}, {0, 0, 24},
                            {0, -5, 8},    {5, 0, 0},     {-5, 0, 16},   {1000, 1, 0},   {1, 1000, 24},
                            {INT32_MIN, INT32_MIN, 12}, {INT32_MIN, 1, 16}};
    for (const Slope& s : slopes) EXPECT_EQ(CRun::get_DirFromPente(s.dx, s.dy), s.dir) << s.dx << " " << s.dy;
}

TEST(RunServices, TemporaryValuesGrowAndStayValid) {
    CRun run(nullptr);
    std::vector<CValue*> handed;
    // Nothing resets the cursor, so each call takes a new slot and the pointers must stay usable
    // while later values are made.
    for (int i = 0; i < 200; i++) handed.push_back(run.getTempValue(i));
    EXPECT_EQ(run.rhMaxTempValues, 200);
    CValue* more = run.getTempString(u"two hundred and one");
    // The 201st value no longer fits and the table grows by another 200 slots. The loop below
    // proves that the values handed out earlier did not move.
    EXPECT_EQ(run.rhMaxTempValues, 400);
    EXPECT_EQ(more->stringValue, u"two hundred and one");
    for (int i = 0; i < 200; i++) EXPECT_EQ(handed[static_cast<size_t>(i)]->intValue, i);

    // The next evaluation reuses the slots in place.
    run.rhCurTempValue = 0;
    EXPECT_EQ(run.getTempDouble(2.5), handed[0]);
    EXPECT_EQ(handed[0]->type, CValue::TYPE_DOUBLE);
    CValue source(std::u16string(u"copy"));
    CValue* copy = run.getTempCValue(source);
    EXPECT_EQ(copy, handed[1]);
    EXPECT_EQ(copy->stringValue, u"copy");

    run.rhCurTempValue = 10;
    // Releases the values from the cursor upwards: slot 9 stays, slot 10 becomes empty. The size
    // of the table remains 400.
    run.cleanTempValues();
    EXPECT_EQ(run.rhTempValues[9].get(), handed[9]);
    EXPECT_EQ(run.rhTempValues[10], nullptr);
    EXPECT_EQ(run.rhMaxTempValues, 400);
    EXPECT_EQ(run.getTempValue(5)->intValue, 5);  // made again on demand

    // A source of no known type with an empty slot gives no value.
    CValue odd;
    odd.type = 9;
    run.rhCurTempValue = 20;
    EXPECT_EQ(run.getTempCValue(odd), nullptr);
    // The slot counts as used even though no value came back.
    EXPECT_EQ(run.rhCurTempValue, 21);
}

TEST(RunServices, HeaderSizesComeFromTheFrame) {
    EventProgramWriter program;
    program.maxObjects = 400;
    program.nPlayers = 3;
    AppDescription d = runApplication(1);
    d.frames[0].events = program.body();
    // The right edge of -1 stands for no limit, which shows below as a level width of 0x7FFFF000.
    // The bottom edge is used as given.
    d.frames[0].virtualRect = std::vector<int32_t>{0, 0, -1, 900};
    ManualRunClock clock;
    auto app = startedApp(d, clock);
    ASSERT_NE(app, nullptr);
    CRun& run = *app->run;
    EXPECT_EQ(run.rhMaxObjects, 400);
    EXPECT_EQ(run.rhObjectList.size(), 400u);
    EXPECT_EQ(run.rhDestroyList.size(), 13u);  // 400 / 32 + 1
    EXPECT_EQ(run.rhNPlayers, 3);
    EXPECT_EQ(run.rhLevelSx, 0x7FFFF000);
    EXPECT_EQ(run.rhLevelSy, 900);
    EXPECT_EQ(run.rh3XMaximumKill, 0x7FFFF000 + 480);
    // The kill area reaches 300 below the level: 900 + 300 = 1200. Across it reaches 480.
    EXPECT_EQ(run.rh3YMaximumKill, 1200);
    EXPECT_EQ(run.rh3XMinimum, -480);  // the window at 0: the kill area's edge
    EXPECT_EQ(run.rh3XMaximum, 320 + 64);

    run.destroy_Add(99);
    run.destroy_Add(99);     // marked once
    // 10000 / 32 is word 312, while the list has 13 words. Both this and the negative number must
    // be ignored, so the count stays at 1.
    run.destroy_Add(10000);  // beyond the bit set
    run.destroy_Add(-1);
    EXPECT_EQ(run.rhDestroyPos, 1);
    // Object 99 is bit 3 of word 3, as 3 * 32 + 3 = 99.
    EXPECT_EQ(run.rhDestroyList[3], 1u << 3);
    EXPECT_EQ(run.description(), u"Frame 1");
    run.freeRunHeader();
    EXPECT_EQ(run.rhMaxTempValues, 0);
    EXPECT_EQ(CRun(nullptr).description(), u"");
}

TEST(RunServices, StorageKeptAcrossFrames) {
    ManualRunClock clock;
    auto app = startedApp(runApplication(1), clock);
    CRun& run = *app->run;
    // Notes the address before ownership moves to the run, so that later answers can be compared
    // with it.
    auto owned = [](std::unique_ptr<CExtStorage>& r) { return r.get(); };
    std::unique_ptr<CExtStorage> first = std::make_unique<CExtStorage>(), other = std::make_unique<CExtStorage>();
    CExtStorage* firstRecord = owned(first);
    CExtStorage* otherRecord = owned(other);
    EXPECT_EQ(run.getStorage(5), nullptr);  // no list yet
    EXPECT_EQ(run.addStorage(std::move(first), 5), firstRecord);
    // The second record of the same kind and id is dropped, and the caller gets the one kept
    // before. Callers must use the returned pointer and not the one they passed.
    EXPECT_EQ(run.addStorage(std::make_unique<CExtStorage>(), 5), firstRecord);  // already kept: not stored
    run.addStorage(std::move(other), 6);
    EXPECT_EQ(run.getStorage(5), firstRecord);
    EXPECT_EQ(firstRecord->id, 5);
    EXPECT_EQ(app->extensionStorage.size(), 2u);
    // Ownership comes back to the caller, so the record outlives its removal.
    std::unique_ptr<CExtStorage> back = run.delStorage<CExtStorage>(5);
    EXPECT_EQ(back.get(), firstRecord);
    EXPECT_EQ(run.getStorage(5), nullptr);
    EXPECT_EQ(run.getStorage(6), otherRecord);
    EXPECT_EQ(run.delStorage<CExtStorage>(7), nullptr);
    // One record taken out by itself leaves a record of another kind under its id.
    struct OtherKind : CExtStorage {};
    // The type differs from the kept record's, so both stay under id 6.
    CExtStorage* kind = run.addStorage(std::make_unique<OtherKind>(), 6);
    EXPECT_NE(kind, otherRecord);
    std::unique_ptr<CExtStorage> taken = run.takeStorage(otherRecord);
    EXPECT_EQ(taken.get(), otherRecord);
    EXPECT_EQ(run.getStorage(6), kind);
    // The record is found by its address. It is no longer kept, so a second request gives null;
    // taken still owns it.
    EXPECT_EQ(run.takeStorage(otherRecord), nullptr);
}

// Records of two kinds under one id: removing one kind's hands back that record alone, and the
// other kind's stays kept, not released.
TEST(RunServices, RemovingAKindsRecordLeavesTheOtherKindsUnderTheId) {
    // Two distinct types are enough to tell the records apart; KindB also carries a value.
    struct KindA : CExtStorage {};
    struct KindB : CExtStorage {
        int32_t value = 7;
    };
    ManualRunClock clock;
    auto app = startedApp(runApplication(1), clock);
    CRun& run = *app->run;
    CExtStorage* a = run.addStorage(std::make_unique<KindA>(), 9);
    CExtStorage* b = run.addStorage(std::make_unique<KindB>(), 9);
    ASSERT_NE(a, b);
    EXPECT_EQ(run.delStorage<KindB>(8), nullptr);  // another id
    // The result has the kind's own type, and the value 7 can be read through it without a cast.
    std::unique_ptr<KindB> takenB = run.delStorage<KindB>(9);
    EXPECT_EQ(takenB.get(), b);
    EXPECT_EQ(takenB->value, 7);
    EXPECT_EQ(run.getStorage<KindA>(9), a);
    EXPECT_EQ(run.delStorage<KindB>(9), nullptr);  // that kind's record is out
    std::unique_ptr<KindA> takenA = run.delStorage<KindA>(9);
    EXPECT_EQ(takenA.get(), a);
    EXPECT_TRUE(app->extensionStorage.empty());
}

TEST(RunServices, MousePositionInFrameCoordinates) {
    CRunApp app;
    app.mouseX = 30;
    app.mouseY = 40;
    app.parentX = 10;
    app.parentY = 5;
    CRun run(&app);
    run.rhWindowX = 100;
    run.rhWindowY = 200;
    // The parent's offset is taken off and the window's position added: 30 - 10 + 100 = 120 and 40
    // - 5 + 200 = 235.
    run.getMouseCoords();
    EXPECT_EQ(run.rh2MouseX, 120);
    EXPECT_EQ(run.rh2MouseY, 235);
}

TEST(RunServices, SubApplicationSlots) {
    // Sub-application objects are only referred to; the slots never look inside.
    std::vector<char> objects(6);
    // Only the addresses matter. Each byte gives a different pointer, which must not be followed.
    auto grb = [&](int i) { return reinterpret_cast<ISubApplicationObject*>(&objects[static_cast<size_t>(i)]); };
    struct Parts : CRunLoopParts {
        int paused = 0, resumed = 0;
        void pauseSubApp(CRun&, ISubApplicationObject*) override { paused++; }
        void resumeSubApp(CRun&, ISubApplicationObject*) override { resumed++; }
    } parts;
    CRun run(nullptr);
    run.setParts(&parts);
    for (int i = 0; i < 6; i++) run.addSubApp(grb(i));
    EXPECT_EQ(run.nSubApps, 5);  // the sixth is not registered
    // Removing an object that was not registered changes nothing.
    run.removeSubApp(grb(5));
    EXPECT_EQ(run.nSubApps, 5);
    run.removeSubApp(grb(2));
    EXPECT_EQ(run.nSubApps, 4);
    run.addSubApp(grb(5));
    // The new object takes the slot freed in the middle, so the others keep their places.
    EXPECT_EQ(run.subApps[2], grb(5));
    run.pause();
    run.resume();
    // One call for each registered object, with no call for an empty slot.
    EXPECT_EQ(parts.paused, 5);
    EXPECT_EQ(parts.resumed, 5);
}

// An object with the parts init_Disappear uses.
struct FakeSprite {
    // Points to the flags of the owning FakeObject, because the start of a fade-out is reported
    // there.
    uint16_t* flags;
    bool startsFade = true;
    bool collides = true;
    int fades = 0;
    // Counts each attempt, but sets 0x10 only if the fade starts. A sprite without a fade effect
    // leaves the flags unchanged.
    void createFadeSprite(bool) {
        fades++;
        if (startsFade) *flags |= 0x10;
    }
    void setSpriteColFlag(bool on) { collides = on; }
};
struct FakeMovement {
    int kind = -1;
    template <typename O>
    void initSimple(O*, int k, bool) { kind = k; }
};
struct FakeCommon {
    int rcSpeed = -1;
};
struct FakeAnimation {
    bool hasDisappear = false;
    int forced = -1;
    bool once = false;
    // Only animation 4, the disappearing one, can be present here.
    bool anim_Exist(int n) { return hasDisappear && n == 4; }
    void animation_Force(int n) { forced = n; }
    void animation_OneLoop() { once = true; }
};
struct FakeObject {
    uint16_t hoFlags = 0;
    int16_t hoNumber = 3;
    uint8_t hoCallRoutine = 1;
    uint32_t hoOEFlags = 0;
    FakeSprite sprite{&hoFlags};
    FakeMovement movement;
    FakeAnimation animation;
    FakeCommon common;
    FakeSprite* ros = &sprite;
    FakeCommon* roc = &common;
    FakeMovement* rom = &movement;
    FakeAnimation* roa = &animation;
};

TEST(RunServices, DisappearingObjects) {
    // The starting flags, which effects the object has, whether it is destroyed at once, and how
    // often a fade is tried.
    struct Case {
        const char* name;
        uint16_t flags;
        bool fade, anim;
        bool deletedNow;
        int fades;
    };
    const Case cases[] = {
        {"fading in", 0x8, true, true, true, 0},
        {"already fading out", 0x10, true, true, true, 0},  // no second fade-out
        {"fades out", 0, true, false, false, 1},
        {"disappearing animation", 0, false, true, false, 1},
        {"neither", 0, false, false, true, 1},
    };
    for (const Case& c : cases) {
        CRun run(nullptr);
        // One word of 32 bits is enough, since the object has number 3.
        run.rhDestroyList.assign(1, 0);
        FakeObject o;
        o.hoFlags = c.flags;
        o.hoOEFlags = 0x20;
        o.sprite.startsFade = c.fade;
        o.animation.hasDisappear = c.anim;
        run.init_Disappear(&o);
        EXPECT_EQ(run.rhDestroyPos, c.deletedNow ? 1 : 0) << c.name;
        // An object marked for destruction is no longer called, while one that still plays its
        // effect is.
        EXPECT_EQ(o.hoCallRoutine, c.deletedNow ? 0 : 1) << c.name;
        EXPECT_EQ(o.sprite.fades, c.fades) << c.name;
        if (!c.deletedNow) {
            // While the effect runs, the object takes no part in collisions and stands still under
            // movement 11.
            EXPECT_FALSE(o.sprite.collides) << c.name;
            EXPECT_EQ(o.movement.kind, 11) << c.name;
            EXPECT_EQ(o.common.rcSpeed, 0) << c.name;
            // The fade comes first. Animation 4 is forced only when no fade has started.
            EXPECT_EQ(o.animation.forced, c.fade ? -1 : 4) << c.name;
        }
    }
}

}  // namespace
