/*
 * Checks CRSpr, the sprite part of an object, against a real sprite list. SprFixture wires a run,
 * a two-layer frame and a counting object together; a test adjusts them, calls create, then
 * changes the object and drives the part through modifRoutine, displayRoutine, handle or kill.
 * Changes pushed to a sprite are pending values until the list's tick applies them, so many checks
 * look at both sides of a tick. Fakes stand in for fades and record what was asked of them, which
 * lets a test decide when a fade completes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CCreateObjectInfo.h"
#include "CLayer.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CRSpr.h"
#include "CRun.h"
#include "CRunFrame.h"
#include "CTransitionData.h"
#include "Display/SpriteTestSupport.h"

namespace crspr_test {

// The flags choose the way of display: ANIMS gives an image sprite, QUICK an entry in the
// quick-display chain, and a plain 0 an owner-drawn sprite.
constexpr uint32_t ANIMS = CObject::OEFLAG_ANIMATIONS, QUICK = CObject::OEFLAG_QUICKDISPLAY;

// An object that counts what the sprite list and the sprite part ask of it.
class CountingObject : public CObject {
public:
    // kills counts the notices the sprite list sends about a deleted sprite. CRSpr::kill must
    // suppress them, so the kill test expects it to stay 0.
    int zoneCalls = 0, draws = 0, kills = 0;
    void getZoneInfos() override { zoneCalls++; }
    void spriteDraw(CRenderer*, CSprite*, CImageBank*, int32_t, int32_t) override { draws++; }
    void spriteKill(CSprite*) override { kills++; }
};

// What a fade test double was asked, shared with the test after the fade is handed over.
struct FadeLog {
    bool completed = false;
    std::vector<int32_t> steps;
    int ends = 0, destroyed = 0;
    std::vector<bool> started;  // fade-out flags of the starts asked for
};

class FakeFade : public IObjectFade {
public:
    // The log belongs to FakeFades, not to the fade, so it can still be read after the fade is
    // destroyed. In SprFixture the object is declared after fades and so goes first, which keeps
    // the pointer valid for the destructor's count.
    explicit FakeFade(FadeLog* l) : log(l) {}
    ~FakeFade() override { log->destroyed++; }
    bool isCompleted() override { return log->completed; }
    void stepDraw(int32_t flag) override { log->steps.push_back(flag); }
    // Counted apart from the destruction because the two happen on different ticks: end is called
    // when the fade completes, and the release follows at the next handle.
    void end() override { log->ends++; }
    FadeLog* log;
};

class FakeFades : public IObjectFadeStarter {
public:
    FadeLog log;
    bool refuse = false;
    // The request is logged before the refusal, so a test can tell a manager that refused from one
    // that was not asked.
    std::unique_ptr<IObjectFade> startObjectFade(CObject*, bool fadeOut) override {
        log.started.push_back(fadeOut);
        if (refuse) return nullptr;
        return std::make_unique<FakeFade>(&log);
    }
};

// A run with a sprite list, a frame of two layers, and one object with its sprite part.
struct SprFixture {
    // Declared first and therefore destroyed last: the run, the object and its sprite part all
    // refer to this list.
    SpriteFixture sprites;
    CRun run{nullptr};
    FakeFades fades;
    CObjectCommon oc;
    std::unique_ptr<CountingObject> ho = std::make_unique<CountingObject>();
    int16_t img = sprites.solid(20, 10, 10, 5);

    SprFixture(uint32_t oeFlags, int16_t cobFlags = 0) {
        run.spriteGen = sprites.list.get();
        run.objectFades = &fades;
        // One 32-bit word of the destroy list covers object numbers 0 to 31, enough for number 3.
        run.rhDestroyList.resize(1);
        // Two nested zones: outside the play area an object goes to sleep, and outside the larger
        // kill zone it is destroyed. At x = 800 it lies past 672 but before 1120, so it sleeps.
        run.rh3XMinimum = -32, run.rh3YMinimum = -32, run.rh3XMaximum = 672, run.rh3YMaximum = 512;
        run.rh3XMinimumKill = -480, run.rh3YMinimumKill = -480, run.rh3XMaximumKill = 1120, run.rh3YMaximumKill = 960;
        run.rhTimerDelta = 20;
        // Four slots, because the object is registered under number 3 and the list is indexed by
        // that number.
        run.rhObjectList.assign(4, nullptr);
        frame = std::make_unique<CRunFrame>(nullptr);
        for (int i = 0; i < 2; i++) {
            frame->layers.push_back(std::make_unique<CLayer>());
            frame->layers.back()->dwOptions = 0x10;
        }
        run.rhFrame = frame.get();
        ho->hoAdRunHeader = &run;
        ho->hoNumber = 3;
        run.rhObjectList[3] = ho.get();
        ho->hoCommon = &oc;
        ho->hoOEFlags = oeFlags | CObject::OEFLAG_SPRITES;
        ho->hoX = 100, ho->hoY = 50;
        // Must agree with the image made above, 20 by 10 with its hot spot at (10, 5): the box of
        // the object is worked out from these values.
        ho->hoImgWidth = 20, ho->hoImgHeight = 10, ho->hoImgXSpot = 10, ho->hoImgYSpot = 5;
        ho->roc = std::make_unique<CRCom>();
        ho->roc->rcImage = img;
        ho->ros = std::make_unique<CRSpr>();
        cob.cobLayer = 1;
        cob.cobZOrder = 7;
        cob.cobFlags = cobFlags;
    }
    // Takes the sprite out of the list while the object still exists, since the list outlives the
    // object. A test may already have released the sprite part, hence the check.
    ~SprFixture() {
        if (ho->ros) ho->ros->kill(true);
    }
    CRSpr& ros() { return *ho->ros; }
    CSprite* sprite() const { return ho->roc->rcSprite; }
    // Called by the test rather than by the constructor, so that fades, flags and window position
    // can be set beforehand. initWithHO comes first because it hands over the object and creation
    // data that init2 works from.
    void create() {
        ho->ros->initWithHO(ho.get(), &oc, &cob);
        ho->ros->init2();
    }
    // Object 3 is bit 3 of the first word.
    bool destroyAsked() const { return (run.rhDestroyList[0] & (1u << 3)) != 0; }
    std::vector<CSprite*> list() const {
        std::vector<CSprite*> all;
        for (CSprite* s = sprites.list->firstSprite; s != nullptr; s = s->objNext) all.push_back(s);
        return all;
    }

    CCreateObjectInfo cob;
    std::unique_ptr<CRunFrame> frame;
};

TEST(CRSpr, ImageSpriteIsMadeAtTheWindowPositionAndTakesEveryPush) {
    SprFixture f(ANIMS);
    f.oc.ocFlags2 = 0x4;  // box-only collisions
    f.run.rhWindowX = 30, f.run.rhWindowY = 20;
    f.create();
    CSprite* s = f.sprite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(f.ros().rsSpriteType, CRSpr::SPRTYPE_TRUESPRITE);
    EXPECT_NE(f.ho->hoFlags & CObject::HOF_REALSPRITE, 0);
    // Window coordinates: 100 - 30 = 70 and 50 - 20 = 30. The hot spot is not subtracted, as the
    // sprite's position is that of its hot spot.
    EXPECT_EQ(s->sprXnew, 70);
    EXPECT_EQ(s->sprYnew, 30);
    EXPECT_EQ(s->sprImgNew, f.img);
    EXPECT_EQ(s->sprLayer, 3);  // frame layer 1, ordinary sprite
    EXPECT_EQ(s->sprZOrder, 7);
    EXPECT_NE(s->sprFlags & SF_BOXONLY, 0);
    EXPECT_EQ(s->sprExtraInfo, f.ho.get());

    int16_t other = f.sprites.solid(8, 8, 0, 0);
    f.ho->hoX = 140;
    f.ho->roc->rcImage = other;
    f.ho->roc->rcScaleX = 2.0f, f.ho->roc->rcScaleY = 0.5f;
    f.ho->roc->rcAngle = 90;
    f.ros().rsFlags |= CRSpr::RSFLAG_SCALE_RESAMPLE | CRSpr::RSFLAG_ROTATE_ANTIA;
    // One call must carry position, image, scale, angle and both smoothing flags over to the
    // sprite; the new x is 140 - 30 = 110.
    f.ros().modifRoutine();
    EXPECT_EQ(s->sprXnew, 110);
    EXPECT_EQ(s->sprImgNew, other);
    EXPECT_FLOAT_EQ(s->sprScaleX, 2.0f);
    EXPECT_FLOAT_EQ(s->sprScaleY, 0.5f);
    EXPECT_EQ(s->sprAngle, 90);
    EXPECT_NE(s->sprFlags & SF_SMOOTHSCALE, 0);
    EXPECT_NE(s->sprFlags & SF_SMOOTHROTATE, 0);

    // A move and a move back within one tick leaves the sprite where the object is.
    f.sprites.tick();
    f.ho->hoX = 200;
    f.ros().modifRoutine();
    f.ho->hoX = 140;
    // displayRoutine has to push the position again. Otherwise the tick would apply the pending
    // 200 - 30 = 170 although the object is back at 140.
    f.ros().displayRoutine();
    f.sprites.tick();
    EXPECT_EQ(s->sprX, 110);
}

TEST(CRSpr, InkEffectOfTheTypeGoesToTheSprite) {
    SprFixture f(ANIMS);
    CObjInfo info;
    info.oilInkEffect = 13;
    // The top bit is set, so the unsigned value does not fit a signed one; the sprite must receive
    // the same bits, read as a negative number.
    info.oilEffectParam = 0x80000000;
    f.ho->hoOiList = &info;
    f.create();
    ASSERT_NE(f.sprite(), nullptr);
    EXPECT_EQ(f.sprite()->sprEffect, 13);
    EXPECT_EQ(f.sprite()->sprEffectParam, static_cast<int32_t>(0x80000000));
}

TEST(CRSpr, OwnerDrawnSpriteIsTheObjectsBoxAndAsksTheObjectToDraw) {
    SprFixture f(0);
    f.run.rhWindowX = 30;
    f.create();
    CSprite* s = f.sprite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(f.ros().rsSpriteType, CRSpr::SPRTYPE_OWNERDRAW);
    EXPECT_NE(f.ho->hoFlags & CObject::HOF_OWNERDRAW, 0);
    EXPECT_NE(f.ros().rsFlags & CRSpr::RSFLAG_INACTIVE, 0);
    EXPECT_EQ(s->sprFlags & (SF_OWNERDRAW | SF_ACTIVE | 0x800000), SF_OWNERDRAW | SF_ACTIVE | 0x800000);
    EXPECT_EQ(s->sprRout, f.ho.get());
    // The box takes the hot spot into account: left is 100 - 30 - 10 = 60 and right 60 + 20 = 80,
    // top is 50 - 5 = 45 and bottom 45 + 10 = 55.
    EXPECT_TRUE(isEqualRect(CRect{s->sprX1new, s->sprY1new, s->sprX2new, s->sprY2new}, CRect{60, 45, 80, 55}));
    // Creation uses the sizes already stored in the object; modifRoutine is the call that asks for
    // fresh zone data.
    EXPECT_EQ(f.ho->zoneCalls, 0);

    f.ho->hoX = 200;
    f.ros().modifRoutine();
    EXPECT_EQ(f.ho->zoneCalls, 1);
    EXPECT_EQ(s->sprX1new, 160);
    EXPECT_EQ(s->sprX2new, 180);

    f.sprites.tick();
    // Cleared by hand so that the check below proves displayRoutine itself asks for a redraw, even
    // though the object has not moved.
    s->sprFlags &= ~SF_CHANGED;
    f.ros().displayRoutine();
    EXPECT_NE(s->sprFlags & SF_CHANGED, 0);

    f.sprites.list->winDrawSprites(nullptr);
    EXPECT_GE(f.ho->draws, 1);
}

TEST(CRSpr, KillTakesTheSpriteAwayAndTheListNeverCallsTheObjectAfterwards) {
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast" : "deferred");
        SprFixture f(0);
        f.create();
        CSprite* s = f.sprite();
        ASSERT_NE(s, nullptr);
        // The z-order is changed on the sprite, not on the sprite part, so kill has to copy it
        // back for a sprite made later.
        s->sprZOrder = 12;
        // Answers true only for the deferred deletion of an owner-drawn sprite.
        EXPECT_EQ(f.ros().kill(fast), !fast);
        EXPECT_EQ(f.sprite(), nullptr);
        EXPECT_EQ(f.ros().rsZOrder, 12);
        // A fast kill removes the sprite at once. A deferred one leaves it in the list until the
        // clear pass, though the object has already let go of it.
        EXPECT_EQ(f.sprites.list->getNSprites(), fast ? 0 : 1);
        if (!fast) {
            EXPECT_NE(s->sprFlags & SF_NOKILLNOTICE, 0);
        }
        int drawsBefore = f.ho->draws;
        f.sprites.list->winDrawSprites(nullptr);
        f.sprites.tick();
        EXPECT_EQ(f.sprites.list->getNSprites(), 0);
        EXPECT_EQ(f.ho->kills, 0);
        // The pending sprite must not be drawn either, since its drawing would call back into the
        // object.
        EXPECT_EQ(f.ho->draws, drawsBefore);
        EXPECT_FALSE(f.ros().kill(fast));  // nothing left to take away
    }
    // An object released before the clear pass that frees its pending sprite (checked by the
    // sanitizer build).
    SprFixture g(0);
    g.create();
    g.ros().kill(false);
    // The slot is emptied before the object is freed so that the run keeps no pointer to it. The
    // pending sprite still has to be cleared without touching the old object.
    g.run.rhObjectList[3] = nullptr;
    g.ho.reset(new CountingObject);
    g.sprites.list->winDrawSprites(nullptr);
    g.sprites.tick();
    EXPECT_EQ(g.sprites.list->getNSprites(), 0);
}

TEST(CRSpr, QuickDisplayEntryJoinsAndLeavesTheChain) {
    SprFixture f(QUICK);
    f.create();
    EXPECT_EQ(f.ros().rsSpriteType, CRSpr::SPRTYPE_QUICKDISPLAY);
    EXPECT_EQ(f.sprite(), nullptr);
    // A chain of one entry: the object's number is both first and last.
    EXPECT_EQ(f.run.rh4FirstQuickDisplay, 3);
    EXPECT_EQ(f.run.rh4LastQuickDisplay, 3);
    f.ros().modifRoutine();
    EXPECT_EQ(f.ho->zoneCalls, 1);
    EXPECT_EQ(f.ho->hoRect.left, 90);
    // Between the play area and the kill zone: it leaves the chain.
    f.ho->hoX = 800;
    // At 800 the box starts at 790, past the play area's 672 but short of the kill limit of 1120,
    // so the object sleeps and is not destroyed.
    f.ros().handle();
    EXPECT_NE(f.ros().rsFlags & CRSpr::RSFLAG_SLEEPING, 0);
    EXPECT_EQ(f.run.rh4FirstQuickDisplay, CObject::NO_OBJECT);
    EXPECT_EQ(f.run.rh4LastQuickDisplay, CObject::NO_OBJECT);
    f.ho->hoX = 100;
    f.ros().handle();
    EXPECT_EQ(f.run.rh4FirstQuickDisplay, 3);
}

TEST(CRSpr, QuickDisplayChainUnlinksFromAnyPlace) {
    CRun run(nullptr);
    CObject objects[3];
    run.rhObjectList.assign(3, nullptr);
    for (int16_t i = 0; i < 3; i++) {
        // The links are object numbers looked up in rhObjectList, so the number must equal the
        // slot.
        objects[i].hoNumber = i;
        run.rhObjectList[static_cast<size_t>(i)] = &objects[i];
        run.add_QuickDisplay(&objects[i]);
    }
    // Walks forward while checking each back link, and ends by comparing the last entry, so a
    // removal that repairs one direction alone is caught.
    auto chain = [&run]() {
        std::vector<int16_t> numbers;
        int16_t prev = CObject::NO_OBJECT;
        for (int16_t n = run.rh4FirstQuickDisplay; n != CObject::NO_OBJECT; n = run.rhObjectList[n]->hoNextQuickDisplay) {
            EXPECT_EQ(run.rhObjectList[n]->hoPreviousQuickDisplay, prev);
            numbers.push_back(n);
            prev = n;
        }
        EXPECT_EQ(run.rh4LastQuickDisplay, prev);
        return numbers;
    };
    EXPECT_EQ(chain(), (std::vector<int16_t>{0, 1, 2}));
    // The removals cover the middle, an object no longer linked, the tail, and finally the one
    // remaining entry, which must reset both ends.
    run.remove_QuickDisplay(&objects[1]);
    EXPECT_EQ(chain(), (std::vector<int16_t>{0, 2}));
    run.remove_QuickDisplay(&objects[1]);  // not in the chain: nothing changes
    run.remove_QuickDisplay(&objects[2]);
    EXPECT_EQ(chain(), (std::vector<int16_t>{0}));
    run.remove_QuickDisplay(&objects[0]);
    EXPECT_EQ(chain(), std::vector<int16_t>{});
}

TEST(CRSpr, HideAndShowFollowTheFlagsAndTheLayer) {
    SprFixture f(ANIMS, CCreateObjectInfo::COF_HIDDEN);
    f.create();
    CSprite* s = f.sprite();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->sprFlags & SF_HIDDEN, 0);
    // Hidden and shown exclude each other, so the mask must come back with exactly one of the two
    // bits.
    EXPECT_EQ(f.ros().rsFlags & (CRSpr::RSFLAG_HIDDEN | CRSpr::RSFLAG_SHOWN), CRSpr::RSFLAG_HIDDEN);

    // A hidden layer, or one about to be hidden, keeps the object hidden.
    for (int32_t options : {0, 0x10 | 0x20000}) {
        f.frame->layers[1]->dwOptions = options;
        f.ros().obShow();
        EXPECT_NE(f.ros().rsFlags & CRSpr::RSFLAG_HIDDEN, 0);
    }
    f.frame->layers[1]->dwOptions = 0x10;
    // Set by hand to show that obShow clears the object's own flag as well, along with the bits in
    // both sets of creation flags.
    f.ho->hoFlags |= CObject::HOF_HIDDEN;
    f.ros().obShow();
    EXPECT_EQ(f.ros().rsFlags & CRSpr::RSFLAG_HIDDEN, 0);
    EXPECT_EQ(f.ros().rsCreaFlags & SF_HIDDEN, 0u);
    EXPECT_EQ(f.ros().rsFadeCreaFlags & SF_HIDDEN, 0);
    EXPECT_EQ(f.ho->hoFlags & CObject::HOF_HIDDEN, 0);
    EXPECT_EQ(f.ho->roc->rcChanged, 1);
    // The visibility change reaches the sprite's flags with the tick, not at the call.
    f.sprites.tick();
    EXPECT_EQ(s->sprFlags & SF_HIDDEN, 0);

    // Reset so that the 1 expected below can come from obHide alone.
    f.ho->roc->rcChanged = 0;
    f.ros().obHide();
    EXPECT_NE(f.ros().rsFlags & CRSpr::RSFLAG_HIDDEN, 0);
    EXPECT_NE(f.ros().rsCreaFlags & SF_HIDDEN, 0u);
    EXPECT_NE(f.ros().rsFadeCreaFlags & SF_HIDDEN, 0);
    EXPECT_EQ(f.ho->roc->rcChanged, 1);
    f.sprites.tick();
    EXPECT_NE(s->sprFlags & SF_HIDDEN, 0);
    // A sprite made later starts hidden too.
    f.ros().kill(true);
    // The new sprite is built from the stored creation flags, which is why obHide has to update
    // those as well as the present sprite.
    f.ros().createSprite(nullptr);
    ASSERT_NE(f.sprite(), nullptr);
    EXPECT_NE(f.sprite()->sprFlags & SF_HIDDEN, 0);
}

TEST(CRSpr, FlashingTogglesOncePerIntervalOfTimeAtMostOncePerTick) {
    SprFixture f(ANIMS);
    f.create();
    f.ros().rsFlash = 100;
    std::vector<int> toggleTicks;
    bool hidden = false;
    // Thirteen ticks of 20 ms cover three toggles. After a toggle the count restarts at 100,
    // reaches 0 after five ticks and goes below it on the sixth, which puts the toggles at 1, 7
    // and 13.
    for (int tick = 1; tick <= 13; tick++) {
        f.ros().handle();
        bool now = (f.ros().rsFlags & CRSpr::RSFLAG_HIDDEN) != 0;
        EXPECT_EQ(now, (f.ros().rsFlags & CRSpr::RSFLAG_SHOWN) == 0);
        if (now != hidden) toggleTicks.push_back(tick);
        hidden = now;
    }
    // 20 ms ticks: the count starts at 0, falls below it at once, then after 120 ms each time.
    EXPECT_EQ(toggleTicks, (std::vector<int>{1, 7, 13}));
    // A long tick still toggles once.
    f.run.rhTimerDelta = 1000;
    // 1000 ms spans several intervals, yet they are not made up for one by one: the state flips
    // once per call.
    f.ros().handle();
    EXPECT_EQ((f.ros().rsFlags & CRSpr::RSFLAG_HIDDEN) != 0, !hidden);
}

TEST(CRSpr, FadeInDrawsThroughTheFadeSpriteThenGivesTheObjectItsSprite) {
    SprFixture f(ANIMS);
    f.oc.ocFadeIn = std::make_unique<CTransitionData>();
    f.oc.ocFlags2 = 0;
    // Set before creation so the two sprites can be compared: the fade sprite must stay out of
    // collisions, while the object's own sprite takes part.
    f.ho->hoLimitFlags = 0x100;  // takes part in collisions
    f.create();
    ASSERT_EQ(f.fades.log.started, std::vector<bool>{false});
    CSprite* fs = f.sprite();
    ASSERT_NE(fs, nullptr);
    EXPECT_NE(f.ho->hoFlags & CObject::HOF_FADEIN, 0);
    // Drawing is routed to the fade, not to the object, for as long as this sprite stands in for
    // it.
    EXPECT_EQ(fs->sprRout, f.ros().fadeSprite.get());
    EXPECT_EQ(fs->sprFlags & (SF_OWNERDRAW | SF_FADE | SF_CREATOR4000), SF_OWNERDRAW | SF_FADE | SF_CREATOR4000);
    EXPECT_EQ(fs->sprFlags & (SF_ACTIVE | SF_COLLIDES), 0);
    EXPECT_EQ(fs->sprZOrder, 7);

    // While the fade is running, handle keeps the same sprite and marks the object as changed, so
    // that the next step gets drawn.
    f.ros().handle();
    EXPECT_EQ(f.ho->roc->rcChanged, 1);
    EXPECT_EQ(f.sprite(), fs);
    f.sprites.tick();
    f.sprites.list->winDrawSprites(nullptr);
    // The fade is stepped with 1 when fading in; the fade-out test expects 2.
    EXPECT_EQ(f.fades.log.steps, std::vector<int32_t>{1});

    f.fades.log.completed = true;
    f.ros().handle();
    CSprite* own = f.sprite();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(f.ros().rsSpriteType, CRSpr::SPRTYPE_TRUESPRITE);
    EXPECT_EQ(own->sprZOrder, 7);
    EXPECT_NE(own->sprFlags & SF_COLLIDES, 0);
    EXPECT_EQ(own->sprFlags & (SF_OWNERDRAW | SF_FADE), 0);
    EXPECT_EQ(f.ho->hoFlags & CObject::HOF_FADEIN, 0);
    EXPECT_EQ(f.fades.log.ends, 1);
    // The fade sprite is removed at once, so the object is not shown twice in the following draw.
    EXPECT_EQ(f.list(), std::vector<CSprite*>{own});
    // The next tick releases the fade.
    EXPECT_EQ(f.fades.log.destroyed, 0);
    f.ros().handle();
    EXPECT_EQ(f.fades.log.destroyed, 1);
    EXPECT_EQ(f.ros().fadeSprite, nullptr);
    EXPECT_EQ(f.ho->hoFlags & CObject::HOF_NOCOLLISION, 0);
}

TEST(CRSpr, FadeInThatCannotStartOrEndsAtOnceLeavesTheOrdinarySprite) {
    {
        SprFixture f(ANIMS);
        f.oc.ocFadeIn = std::make_unique<CTransitionData>();
        // With no fade to be had, creation must fall back to the ordinary sprite and leave neither
        // fade flag set, or the object would wait for a fade that does not exist.
        f.fades.refuse = true;
        f.create();
        ASSERT_NE(f.sprite(), nullptr);
        EXPECT_EQ(f.sprite()->sprFlags & SF_FADE, 0);
        EXPECT_EQ(f.ho->hoFlags & (CObject::HOF_FADEIN | CObject::HOF_FADEOUT), 0);
    }
    {
        SprFixture f(ANIMS);
        f.oc.ocFadeIn = std::make_unique<CTransitionData>();
        // Complete before the first step: one handle call goes straight to the object's own
        // sprite, which keeps z-order 7 and is the one sprite left.
        f.fades.log.completed = true;
        f.create();
        f.ros().handle();
        ASSERT_NE(f.sprite(), nullptr);
        EXPECT_EQ(f.sprite()->sprFlags & SF_FADE, 0);
        EXPECT_EQ(f.sprite()->sprZOrder, 7);
        EXPECT_EQ(f.sprites.list->getNSprites(), 1);
    }
    {
        // No fade in the definition: the manager is not asked.
        SprFixture f(ANIMS);
        f.create();
        EXPECT_TRUE(f.fades.log.started.empty());
        // The fade-out has no definition data here either, so the request is turned down with
        // false.
        EXPECT_FALSE(f.ros().createFadeSprite(true));
    }
}

TEST(CRSpr, FadeOutTakesTheSpritesPlaceThenAsksForTheObjectsDeletion) {
    SprFixture f(ANIMS);
    f.oc.ocFadeOut = std::make_unique<CTransitionData>();
    f.create();
    CSprite* own = f.sprite();
    ASSERT_NE(own, nullptr);
    // Changed after creation: the fade sprite must take the sprite's present z-order, not the 7
    // from the creation data.
    own->sprZOrder = 9;
    // Another sprite of the same key after it: the fade sprite goes just before the object's.
    CSprite* later = f.sprites.list->addSprite(0, 0, f.img, 1, 10, 0, 0, nullptr);
    // The object's own sprite is marked for deletion without notice and stays in the list until
    // the tick, so for a moment both are there, the fade sprite in front.
    ASSERT_TRUE(f.ros().createFadeSprite(true));
    CSprite* fs = f.sprite();
    ASSERT_NE(fs, own);
    EXPECT_EQ(own->sprFlags & (SF_TOKILL | SF_NOKILLNOTICE), SF_TOKILL | SF_NOKILLNOTICE);
    EXPECT_EQ(f.list(), (std::vector<CSprite*>{fs, own, later}));
    EXPECT_EQ(fs->sprZOrder, 9);
    f.sprites.tick();
    EXPECT_EQ(f.list(), (std::vector<CSprite*>{fs, later}));
    f.sprites.list->winDrawSprites(nullptr);
    EXPECT_EQ(f.fades.log.steps, std::vector<int32_t>{2});

    f.ros().handle();
    EXPECT_FALSE(f.destroyAsked());
    f.fades.log.completed = true;
    // Completion ends the fade and sets the object's bit in the destroy list. The sprite part does
    // not delete the object itself.
    f.ros().handle();
    EXPECT_TRUE(f.destroyAsked());
    EXPECT_EQ(f.fades.log.ends, 1);

    // The run header kills the object; its fade sprite stays pending and is never drawn again once
    // the sprite part and its fade are gone.
    EXPECT_TRUE(f.ros().kill(false));
    EXPECT_NE(fs->sprFlags & SF_NOKILLNOTICE, 0);
    // Frees the fade while its sprite is still pending in the list. That sprite's drawing routine
    // is now gone, so a further draw would reach freed memory; the step count staying at 1 shows
    // that none happens.
    f.ho->ros.reset();
    EXPECT_EQ(f.fades.log.destroyed, 1);
    f.sprites.list->winDrawSprites(nullptr);
    f.sprites.tick();
    EXPECT_EQ(f.list(), std::vector<CSprite*>{later});
    EXPECT_EQ(f.fades.log.steps.size(), 1u);
}

TEST(CRSpr, LeavingThePlayAreaByTheMargins) {
    struct Case {
        const char* name;
        // Position of the hot spot; the box runs from x - 10 to x + 10 and from y - 5 to y + 5. At
        // y = 517 the top is 512, exactly the limit, and the object stays awake; at 518 it is 513
        // and the object sleeps.
        int32_t x, y;
        uint32_t oeFlags;
        int32_t player;
        bool sleeps, destroyed;
    } cases[] = {
        {"inside", 100, 50, 0, 0, false, false},
        {"right edge on the play area's left edge", -42, 50, 0, 0, false, false},  // box -52 to -32
        {"one pixel past the play area", -43, 50, 0, 0, true, false},
        {"top edge on the play area's bottom edge", 100, 517, 0, 0, false, false},
        {"one pixel below the play area", 100, 518, 0, 0, true, false},
        {"between, below", 100, 600, 0, 0, true, false},
        {"past the kill zone", 1200, 50, 0, 0, false, true},
        {"past the kill zone, never killed", 1200, 50, 0x2000, 0, false, false},
        {"past the kill zone, never sleeping", 1200, 50, 0x4000, 0, false, false},
        {"player-driven", 1200, 50, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags of the case are added to ANIMS: 0x2000 and 0x4000 each keep an object outside
        // the kill zone alive and awake, as does a non-zero player.
        SprFixture f(ANIMS | c.oeFlags);
        f.create();
        ASSERT_NE(f.sprite(), nullptr);
        // Differs from the 7 of the creation data, so the sprite made on waking shows whether the
        // z-order was saved.
        f.sprite()->sprZOrder = 5;
        f.ho->roc->rcPlayer = c.player;
        f.ho->hoX = c.x, f.ho->hoY = c.y;
        f.ros().handle();
        EXPECT_EQ((f.ros().rsFlags & CRSpr::RSFLAG_SLEEPING) != 0, c.sleeps);
        EXPECT_EQ(f.destroyAsked(), c.destroyed);
        // A destroyed object keeps its sprite here: handle merely asks for the deletion, whereas
        // going to sleep removes the sprite at once.
        EXPECT_EQ(f.sprite() == nullptr, c.sleeps);
        if (!c.sleeps) continue;
        EXPECT_EQ(f.sprites.list->getNSprites(), 0);
        EXPECT_EQ(f.ros().rsZOrder, 5);
        // Still outside: nothing; back inside: a new sprite at the same z-order.
        f.ros().handle();
        EXPECT_EQ(f.sprite(), nullptr);
        f.ho->hoX = 100, f.ho->hoY = 50;
        f.ros().handle();
        ASSERT_NE(f.sprite(), nullptr);
        EXPECT_EQ(f.sprite()->sprZOrder, 5);
        EXPECT_EQ(f.ros().rsFlags & CRSpr::RSFLAG_SLEEPING, 0);
    }
}

TEST(CRSpr, WithoutASpriteListNothingIsMadeAndNothingBreaks) {
    SprFixture f(ANIMS);
    // Taken away before create, so each routine below has to cope with both a missing list and a
    // missing sprite. The fade-in is set as well, to send creation down that path too.
    f.run.spriteGen = nullptr;
    f.oc.ocFadeIn = std::make_unique<CTransitionData>();
    f.create();
    EXPECT_EQ(f.sprite(), nullptr);
    f.ros().modifRoutine();
    f.ros().displayRoutine();
    f.ros().obHide();
    f.ros().obShow();
    f.ros().handle();
    // Even the deferred kill answers false, because there was no sprite to hand over for deletion.
    EXPECT_FALSE(f.ros().kill(false));
    EXPECT_EQ(f.sprites.list->getNSprites(), 0);
}

TEST(CRSpr, Descriptions) {
    SprFixture f(ANIMS);
    f.oc.ocFadeIn = std::make_unique<CTransitionData>();
    f.create();
    // The fade part of the text depends on a fade being in progress, which is why the fixture is
    // given a fade-in.
    EXPECT_EQ(f.ros().description(), u"CRSpr: " + f.ho->description() + u" - FadeSprite: Transition");
}

}  // namespace crspr_test
