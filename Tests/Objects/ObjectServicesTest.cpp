/*
 * Plays a small frame through PlayedApp and checks what the run does with its objects outside any
 * single kind: moving them, matching types, keeping the quick-display chain, releasing bullets,
 * and removing and remaking sprites. The fixture creates a fresh app for each test, so a test may
 * kill or create objects freely. Tests name objects by their slot number, which follows the order
 * of the frame's records, and read the runtime's fields directly after each call.
 */
#include <gtest/gtest.h>

#include "CEventProgram.h"
#include "CMoveBullet.h"
#include "CRunFrame.h"
#include "CSprite.h"
#include "CSpriteGen.h"
#include "Objects/ObjectTableFixtures.h"

namespace objectservices_test {

using namespace objecttable;
namespace objtype = gvdwriter::objtype;

constexpr uint32_t QUICK = CObject::OEFLAG_QUICKDISPLAY;
constexpr int16_t SHIP = 1, DOT = 2, BARE = 3;

// A moving, animated active; a quick-display active (common run data, no movement); an active
// with no parts.
std::vector<Type> serviceTypes() {
    return {{SHIP, objtype::active, MOVES | ANIMS | SPRITES, u"Ship"},
            {DOT, objtype::active, SPRITES | QUICK, u"Dot"},
            {BARE, objtype::active, 0, u"Bare"}};
}

// Objects 0 Ship, 1 to 3 Dot, 4 Bare, on a visible layer.
FrameDescription serviceFrame() {
    FrameDescription f = frameOf({{10, SHIP, 40, 30, 0, 0, 0},
                                  {11, DOT, 1, 1, 0, 0, 0},
                                  {12, DOT, 2, 2, 0, 0, 0},
                                  {13, DOT, 3, 3, 0, 0, 0},
                                  {14, BARE, 4, 4, 0, 0, 0}});
    f.layers = std::vector<LayerRecord>{{0x10, 1.0, 1.0, 0, 0, u"Only"}};
    return f;
}

class ObjectServices : public ::testing::Test {
protected:
    // The object count is checked here because the tests use fixed slot numbers: 0 is the ship, 1
    // to 3 the dots and 4 the bare object.
    void SetUp() override {
        played = std::make_unique<PlayedApp>(serviceTypes(), std::vector<FrameDescription>{serviceFrame()});
        ASSERT_NE(played->run, nullptr);
        run = played->run;
        ASSERT_EQ(run->rhNObjects, 5);
    }
    CObject* object(int n) const { return played->object(n); }
    // The quick-display chain from its head, checking the links back and the tail.
    std::vector<int16_t> quickDisplay() const {
        std::vector<int16_t> numbers;
        int16_t prev = CObject::NO_OBJECT;
        // The limit of 8 ends the walk if a broken chain loops back on itself; the chain never
        // needs more than three entries here.
        for (int16_t n = run->rh4FirstQuickDisplay; n != CObject::NO_OBJECT && numbers.size() < 8;) {
            CObject* ho = object(n);
            if (ho == nullptr) {
                ADD_FAILURE() << "the chain names slot " << n << ", which holds no object";
                break;
            }
            EXPECT_EQ(ho->hoPreviousQuickDisplay, prev);
            numbers.push_back(n);
            prev = n;
            n = ho->hoNextQuickDisplay;
        }
        // The tail must be the last object visited. For an empty chain both ends must be
        // NO_OBJECT, which is the starting value of prev.
        EXPECT_EQ(run->rh4LastQuickDisplay, prev);
        return numbers;
    }
    std::unique_ptr<PlayedApp> played;
    CRun* run = nullptr;
};

TEST_F(ObjectServices, PositionsGoThroughTheMovementOrMarkTheObject) {
    struct Case {
        const char* name;
        int number;
        bool throughRun;  // CRun::setXPosition/setYPosition instead of CObject::setX/setY
        bool sameValue;
        bool changed;     // rcChanged
        bool checkCollides;
        bool moveFlag;
    };
    // With a movement, a changed position sets the move flag as well. With common data only, the
    // object is marked just when the value differs. Without either, the coordinates change and
    // there is nothing to mark.
    const Case cases[] = {
        {"movement", 0, false, false, true, true, true},
        // The static movement tests the collisions again even for no change.
        {"movement, same value", 0, true, true, false, true, false},
        {"common data", 1, false, false, true, true, false},
        {"common data, run, same value", 1, true, true, false, false, false},
        {"common data, run", 1, true, false, true, true, false},
        {"no parts", 4, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        CObject* ho = object(c.number);
        ASSERT_NE(ho, nullptr) << c.name;
        // Slot 1 serves several cases, so marks left by the case before must be cleared first.
        if (ho->roc) ho->roc->rcChanged = ho->roc->rcCheckCollides = 0;
        if (ho->rom) ho->rom->rmMoveFlag = false;
        // The new place is relative to the current one, so "changed" holds whatever the earlier
        // cases did.
        int32_t x = c.sameValue ? ho->hoX : ho->hoX + 15;
        int32_t y = c.sameValue ? ho->hoY : ho->hoY - 7;
        if (c.throughRun) {
            CRun::setXPosition(ho, x);
            CRun::setYPosition(ho, y);
        } else {
            ho->setX(x);
            ho->setY(y);
        }
        EXPECT_EQ(ho->hoX, x) << c.name;
        EXPECT_EQ(ho->hoY, y) << c.name;
        if (ho->roc) {
            EXPECT_EQ(ho->roc->rcChanged, c.changed ? 1 : 0) << c.name;
            EXPECT_EQ(ho->roc->rcCheckCollides, c.checkCollides ? 1 : 0) << c.name;
        }
        if (ho->rom) { EXPECT_EQ(ho->rom->rmMoveFlag, c.moveFlag) << c.name; }
    }
    object(1)->roc->rcChanged = 0;
    // setPosition sets both coordinates in one call and marks the object like the single setters.
    object(1)->setPosition(-3, 9);
    EXPECT_EQ(object(1)->hoX, -3);
    EXPECT_EQ(object(1)->hoY, 9);
    EXPECT_EQ(object(1)->roc->rcChanged, 1);
}

TEST_F(ObjectServices, TypesByHandleAndByQualifier) {
    CEventProgram program(nullptr);
    // The run's own program is put back at the end: the local one dies with this test, and the
    // fixture still has to tear down the run.
    CEventProgram* own = run->rhEvtProg;
    run->rhEvtProg = &program;
    program.nQualifiers = 2;
    program.qualToOiList = std::make_unique<CQualToOiList[]>(2);
    // Qualifier 0 stands for Dot and Ship; qualifier 1 for nothing but its end pair.
    program.qualToOiList[0].qoiList.reset(new int16_t[6]{DOT, 1, SHIP, 0, -1, -1});
    // nQoi counts the numbers before the end pair: two pairs make 4.
    program.qualToOiList[0].nQoi = 4;
    program.qualToOiList[1].qoiList.reset(new int16_t[2]{-1, -1});
    CObject* ship = object(0);
    CObject* bare = object(4);
    struct Case {
        CObject* ho;
        uint16_t type;
        bool answer;
    };
    // The high bit marks a qualifier and the rest is its index. 0x8000 is qualifier 0, which lists
    // the ship but not the bare object; 0x8001 is the empty one; 0x8002 and 0xFFFF lie past the
    // two that exist and must give false without reading the array.
    const Case cases[] = {
        {ship, SHIP, true},     {ship, DOT, false},     {bare, BARE, true},
        {ship, 0x8000, true},   {bare, 0x8000, false},  {ship, 0x8001, false},
        {ship, 0x8002, false},  {ship, 0xFFFF, false},  // no such qualifier
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ho->isOfType(static_cast<int16_t>(c.type)), c.answer) << c.ho->hoOi << " " << c.type;
    run->rhEvtProg = own;
}

TEST_F(ObjectServices, RedisplayAsksForTheLevelAndItsMask) {
    run->rh3Scrolling = 0;
    object(4)->redisplay();
    EXPECT_EQ(run->rh3Scrolling, 0x4 | 0x8);
}

TEST_F(ObjectServices, KilledObjectsLeaveTheQuickDisplayChain) {
    ASSERT_EQ(quickDisplay(), (std::vector<int16_t>{1, 2, 3}));
    // Destruction through destroy_Add is checked after a tick, while f_KillObject below must take
    // effect at once. Removing 2 takes a middle link, so 1 and 3 must be joined to each other.
    run->destroy_Add(2);
    played->tick();
    EXPECT_EQ(quickDisplay(), (std::vector<int16_t>{1, 3}));
    run->f_KillObject(1, false);
    EXPECT_EQ(quickDisplay(), (std::vector<int16_t>{3}));
    // A new object takes a freed slot and joins at the tail.
    int32_t n = run->f_CreateObject(-1, DOT, 0, 0, 0, 0, -1, -1);
    ASSERT_EQ(n, 1);
    // The chain keeps the order of joining, not of slots: slot 1 now comes after 3.
    EXPECT_EQ(quickDisplay(), (std::vector<int16_t>{3, 1}));
    // Killing the tail and then the only one left must clear both ends of the chain.
    run->f_KillObject(1, true);
    run->f_KillObject(3, true);
    EXPECT_EQ(quickDisplay(), std::vector<int16_t>{});
}

TEST_F(ObjectServices, BulletsWaitingForADestroyedShooterAreLetGo) {
    CObject* shooter = object(0);
    int32_t other = run->f_CreateObject(-1, SHIP, 0, 0, 0, 0, -1, -1);
    ASSERT_GE(other, 0);
    // Makes a ship whose movement is turned into a bullet fired by `from`. The order matters: the
    // bullet movement must be installed before the speed is set, and init2 then puts the shot into
    // its waiting state.
    auto shoot = [&](CObject* from) {
        int32_t n = run->f_CreateObject(-1, SHIP, 5, 5, 0, 1, -1, -1);  // movement made but not set up
        CObject* shot = object(n);
        shot->rom->initSimple(shot, 13, false);
        shot->roc->rcSpeed = 40;
        shot->rom->bullet()->init2(from);
        return shot;
    };
    CObject* mine = shoot(shooter);
    CObject* theirs = shoot(object(other));
    // A waiting shot is hidden and its sprite takes no part in collisions, so it cannot be seen or
    // hit before it flies.
    for (CObject* shot : {mine, theirs}) {
        EXPECT_EQ(shot->rom->bullet()->MBul_Wait, 1);
        EXPECT_EQ(shot->roc->rcSpeed, 40);  // the shot's speed, set after the movement is installed
        EXPECT_EQ(shot->roc->rcMaxSpeed, 40);
        EXPECT_NE(shot->ros->rsFlags & CRSpr::RSFLAG_HIDDEN, 0);
        ASSERT_NE(shot->roc->rcSprite, nullptr);
        EXPECT_EQ(shot->roc->rcSprite->sprFlags & SF_COLLIDES, 0u);
    }
    // The shots fly from their next move: the shooter goes before any has moved.
    run->f_KillObject(shooter->hoNumber, false);
    EXPECT_EQ(object(0), nullptr);
    const CMoveBullet& let = *mine->rom->bullet();
    EXPECT_EQ(let.MBul_Wait, 0);
    EXPECT_EQ(let.MBul_ShootObject, nullptr);  // no link to the destroyed shooter remains
    EXPECT_EQ(mine->ros->rsFlags & CRSpr::RSFLAG_HIDDEN, 0);
    EXPECT_NE(mine->ros->rsFlags & CRSpr::RSFLAG_SHOWN, 0);
    EXPECT_NE(mine->roc->rcSprite->sprFlags & SF_COLLIDES, 0u);
    // Only shots linked to the killed shooter are released; this one still waits for its own.
    EXPECT_EQ(theirs->rom->bullet()->MBul_Wait, 1);
    EXPECT_EQ(theirs->rom->bullet()->MBul_ShootObject, object(other));
}

TEST_F(ObjectServices, SpritesTakenAwayAreMadeAgainInTheirPlace) {
    CObject* ship = object(0);
    CSprite* before = ship->roc->rcSprite;
    ASSERT_NE(before, nullptr);
    // The order is read now because the sprite is gone after the removal. It must survive in
    // rsZOrder so that the new sprite can go back to the same place.
    int32_t z = before->sprZOrder;
    auto count = [this] {
        int n = 0;
        for (CSprite* s = run->spriteGen->firstSprite; s != nullptr; s = s->objNext) n++;
        return n;
    };
    int sprites = count();
    run->f_RemoveObjects();
    EXPECT_EQ(ship->roc->rcSprite, nullptr);
    // The ship is the only object with a sprite that is removed here, so the count falls by
    // exactly one.
    EXPECT_EQ(count(), sprites - 1);
    EXPECT_EQ(ship->ros->rsZOrder, z);
    // A tick in between touches no sprite that is gone.
    EXPECT_TRUE(played->tick());
    run->F_ReInitObjects();
    ASSERT_NE(ship->roc->rcSprite, nullptr);
    EXPECT_EQ(ship->roc->rcSprite->sprZOrder, z);
    EXPECT_EQ(count(), sprites);
    // Quick-display objects have no sprite: their chain is left as it was.
    EXPECT_EQ(quickDisplay(), (std::vector<int16_t>{1, 2, 3}));
    // A re-init without a removal makes no second sprite beside the live one.
    CSprite* made = ship->roc->rcSprite;
    run->F_ReInitObjects();
    // The same pointer, not just an equal count, shows that the live sprite was kept and not
    // replaced.
    EXPECT_EQ(ship->roc->rcSprite, made);
    EXPECT_EQ(count(), sprites);
}

}  // namespace objectservices_test
