// Actives of a running frame animated by their tick: boxes from a bank of images of known sizes,
// the appearing and disappearing animations through to the object's destruction, and the
// end-of-animation event, raised at once or queued while the object is being set up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CActive.h"
#include "CEventProgram.h"
#include "CSprite.h"
#include "ImageWriter.h"
#include "Objects/ObjectTableFixtures.h"

using namespace objecttable;
using namespace gvdwriter;

namespace {

constexpr uint32_t ACTIVE = MOVES | ANIMS | SPRITES;
constexpr uint16_t ANGLE_FOLLOWS_DIRECTION = 0x40;
constexpr int32_t ANIMATION_OVER = static_cast<int32_t>(0xFFFE0002u);  // condition -2 of the actives

// Images 1, 2 and 3 of known sizes and hot spots.
std::vector<uint8_t> knownBank() {
    DataWriter w;
    writeImageBankBody(w, 4, {solidImage(1, 20, 10, 3, 4), solidImage(2, 8, 6, 1, 1), solidImage(3, 30, 12, 0, 5)});
    return w.bytes;
}

// Animations by slot, each with one direction 0 playing `frames` at one speed: images 1, 2, 3 in
// turn from `first`.
struct Slot {
    int slot, frames, speed = 100, repeat = 0, first = 1;
};
Bytes animations(std::initializer_list<Slot> slots) {
    std::vector<std::optional<Animation>> anims;
    for (const Slot& s : slots) {
        if (anims.size() <= static_cast<size_t>(s.slot)) anims.resize(static_cast<size_t>(s.slot) + 1);
        AnimDirection dir{s.speed, s.speed, s.repeat, 0, {}};
        for (int f = 0; f < s.frames; f++) dir.frames.push_back(static_cast<int16_t>(1 + (s.first - 1 + f) % 3));
        anims[static_cast<size_t>(s.slot)] = animationOf({0}, dir);
    }
    return animationBlock(anims);
}

Type activeType(int handle, Bytes anims, uint16_t flags2 = VISIBLE, uint32_t oeFlags = ACTIVE) {
    Type t{handle, objtype::active, oeFlags, u"Hero" + std::u16string(1, char16_t(u'0' + handle))};
    t.flags2 = flags2;
    t.animations = std::move(anims);
    return t;
}

TEST(ActiveAnimation, BoxesComeFromTheImageBank) {
    PlayedApp played({activeType(1, animations({{0, 1}, {3, 2, 100, 0, 2}})),
                      activeType(2, animations({{0, 1}}), VISIBLE | ANGLE_FOLLOWS_DIRECTION)},
                     {frameOf({{10, 1, 50, 60, 0, 0, 0}, {11, 2, 90, 60, 0, 0, 0}})}, knownBank());
    ASSERT_NE(played.run, nullptr);
    CObject* hero = played.object(0);
    CObject* turner = played.object(1);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(turner, nullptr);
    struct Box {
        int16_t image;
        int width, height, xSpot, ySpot;
    };
    auto boxOf = [](const CObject* o) {
        return Box{o->roc->rcImage, o->hoImgWidth, o->hoImgHeight, o->hoImgXSpot, o->hoImgYSpot};
    };
    auto expectBox = [&](const CObject* o, Box want, const char* when) {
        Box got = boxOf(o);
        EXPECT_EQ(got.image, want.image) << when;
        EXPECT_EQ(got.width, want.width) << when;
        EXPECT_EQ(got.height, want.height) << when;
        EXPECT_EQ(got.xSpot, want.xSpot) << when;
        EXPECT_EQ(got.ySpot, want.ySpot) << when;
        ASSERT_NE(o->roc->rcSprite, nullptr) << when;
        EXPECT_EQ(o->roc->rcSprite->sprImgNew, want.image) << when;  // pushed to the sprite
    };
    // The appearing animation shows images 2 then 3, then the standing animation image 1. The
    // frame's objects have had the frame's first tick; one made now has had none.
    int32_t number = played.run->f_CreateObject(-1, 1, 10, 20, -1, 0, -1, -1);
    ASSERT_GE(number, 0);
    CObject* made = played.object(number);
    EXPECT_EQ(made->roa->raRoutineAnimation, CRAni::ROUTINE_APPEAR);
    expectBox(made, {2, 8, 6, 1, 1}, "appearing, frame 0");
    EXPECT_EQ(hero->roa->raRoutineAnimation, CRAni::ROUTINE_APPEAR);
    expectBox(hero, {3, 30, 12, 0, 5}, "appearing, frame 1");
    played.tick();
    EXPECT_EQ(hero->roa->raRoutineAnimation, CRAni::ROUTINE_NORMAL);
    EXPECT_EQ(hero->roa->raAnimOn, 0);
    expectBox(hero, {1, 20, 10, 3, 4}, "standing");

    // The angle follows the direction: the image turns by a quarter and its box with it.
    expectBox(turner, {1, 20, 10, 3, 4}, "facing right");
    turner->roc->rcDir = 8;
    played.tick();
    EXPECT_EQ(turner->roc->rcAngle, 90);
    EXPECT_EQ(turner->hoImgWidth, 10);
    EXPECT_EQ(turner->hoImgHeight, 20);
}

TEST(ActiveAnimation, AppearingAndDisappearingRunThroughToDestruction) {
    struct Case {
        const char* name;
        Bytes anims;
        int startRoutine;
        int goneAfter;  // the frame's tick after which the object is gone, the first included; 0: stays
    };
    const Case cases[] = {
        {"appearing only: plays once, then disappears", animations({{3, 2}}), CRAni::ROUTINE_APPEAR, 1},
        {"disappearing only: plays, then is destroyed", animations({{4, 2}}), CRAni::ROUTINE_DISAPPEAR, 1},
        {"appearing, then standing", animations({{0, 1}, {3, 2}}), CRAni::ROUTINE_APPEAR, 0},
        {"appearing, then disappearing", animations({{3, 2}, {4, 2}}), CRAni::ROUTINE_APPEAR, 3},
        {"standing and disappearing: 4 waits for its disappearance", animations({{0, 2}, {4, 2}}),
         CRAni::ROUTINE_NORMAL, 0},
    };
    for (const Case& c : cases) {
        PlayedApp played({activeType(1, c.anims)}, {frameOf({{10, 1, 50, 60, 0, 0, 0}})}, knownBank());
        ASSERT_NE(played.run, nullptr) << c.name;
        // The routine the object was made with, as one made now shows it.
        int32_t number = played.run->f_CreateObject(-1, 1, 10, 20, -1, 0, -1, -1);
        ASSERT_GE(number, 0) << c.name;
        EXPECT_EQ(played.object(number)->roa->raRoutineAnimation, c.startRoutine) << c.name;
        played.run->f_KillObject(number, true);
        // The frame's object, after the frame's first tick and each one after.
        int32_t fixed = played.run->rhObjectList[0] != nullptr ? played.run->rhObjectList[0]->fixedValue() : -1;
        int gone = 0;
        bool sawDisappearing = false;
        for (int t = 1; t <= 12 && gone == 0; t++) {
            if (t > 1) played.tick();
            CObject* now = fixed == -1 ? nullptr : played.run->getObjectFromFixed(fixed);
            if (now == nullptr || now->fixedValue() != fixed)
                gone = t;
            else
                sawDisappearing |= now->roa->raAnimOn == CRAni::ANIMID_DISAPPEAR;
        }
        EXPECT_EQ(gone, c.goneAfter) << c.name;
        if (c.goneAfter == 3) { EXPECT_TRUE(sawDisappearing) << c.name; }
    }
}

TEST(ActiveAnimation, EndOfAnimationRaisesItsEventOnce) {
    // Animation 0: three frames played once; raised at once from the object's tick.
    for (bool eventsOff : {false, true}) {
        PlayedApp played({activeType(1, animations({{0, 3, 100, 1}}))}, {frameOf({{10, 1, 50, 60, 0, 0, 0}})},
                         knownBank());
        ASSERT_NE(played.run, nullptr);
        CEventProgram* program = played.run->rhEvtProg;
        ASSERT_NE(program, nullptr);
        if (eventsOff) played.run->rhGameFlags |= 0x200;
        std::vector<int> raisedAt;
        for (int t = 1; t <= 8; t++) {
            program->rhCurCode = 0;
            program->rhCurParam[0] = -1;
            played.tick();
            if (program->rhCurCode == ANIMATION_OVER) {
                raisedAt.push_back(t);
                EXPECT_EQ(program->rhCurParam[0], 0);
            }
        }
        EXPECT_EQ(raisedAt, eventsOff ? std::vector<int>{} : std::vector<int>{2});
        EXPECT_EQ(played.object(0)->roa->raAnimFrame, 3);
        EXPECT_EQ(played.object(0)->roc->rcImage, 3);
    }

    // Two frames at the highest step, played once: over while the object is made, so queued.
    PlayedApp played({activeType(1, animations({{0, 1}})), activeType(2, animations({{0, 2, 255, 1}}))},
                     {frameOf({{10, 1, 50, 60, 0, 0, 0}, {11, 2, 0, 0, 2, 10, 0}})}, knownBank());
    ASSERT_NE(played.run, nullptr);
    CEventProgram* program = played.run->rhEvtProg;
    program->clearPushedEvents();
    int32_t number = played.run->f_CreateObject(-1, 2, 10, 20, -1, 0, -1, -1);
    ASSERT_GE(number, 0);
    CObject* made = played.object(number);
    ASSERT_EQ(program->rh2PushedEvents.size(), 1u);
    const auto& pushed = program->rh2PushedEvents[0];
    EXPECT_EQ(pushed.kind, 1);
    EXPECT_EQ(pushed.code, ANIMATION_OVER);
    EXPECT_EQ(pushed.param, 0);
    EXPECT_EQ(pushed.object, made);
    EXPECT_EQ(pushed.oi, 2);
    EXPECT_EQ(made->roa->raRoutineAnimation, CRAni::ROUTINE_NORMAL);
    played.tick();
    EXPECT_TRUE(program->rh2PushedEvents.empty());
}

}  // namespace
