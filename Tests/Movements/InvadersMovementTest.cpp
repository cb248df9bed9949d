// The invaders movement: a formation tick by tick (steps, edges, the step down), its step interval,
// the shared record's life, the leader's destruction, members switched to another movement, each
// member's own collision pass, and the numbered actions.
#include <gtest/gtest.h>

#include <optional>

#include "CRunMvtquandrel_invaders.h"
#include "Movements/ExtensionMovementFixture.h"
#include "ObjectWriterMvtExtensions.h"

using namespace movetest;
using gvdwriter::InvadersMovementData;
using gvdwriter::invadersBlock;

namespace {

constexpr int kMemberGap = 30;

// Members of the formation in a row, each 20 by 10 with its hot spot at its top left; their type
// has a static movement after the invaders one, for switches.
struct Formation : MovementFrame {
    int16_t type = 0;
    int16_t second = 0;  // a type of its own on the formation's movement, with the second block
    int16_t plain = 0;   // a type on the static movement
    std::vector<CObject*> members;
    explicit Formation(const InvadersMovementData& data, int count = 3, std::optional<size_t> length = std::nullopt,
                       const InvadersMovementData& secondData = {}) {
        std::vector<std::unique_ptr<CMoveDef>> defs;
        defs.push_back(extensionDefinition(u"quandrel-invaders", invadersBlock(data, length)));
        defs.push_back(plainDefinition(0));
        type = objectType(std::move(defs));
        second = objectType(only(extensionDefinition(u"QUANDREL-INVADERS", invadersBlock(secondData))));
        plain = objectType(only(plainDefinition(0)));
        start();
        for (int i = 0; i < count; i++) members.push_back(join(100 + i * kMemberGap, 50));
    }
    CObject* join(int x, int y) {
        CObject* ho = create(type, x, y);
        if (ho != nullptr) box(ho, 20, 10);
        return ho;
    }
    CRunMvtInvaderData* record() const { return run->getStorage<CRunMvtInvaderData>(2); }
    // One tick: every live member's slot moves, in the order they were made (or the other way).
    bool backwards = false;
    void tick() {
        for (size_t i = 0; i < members.size(); i++) {
            CObject* ho = members[backwards ? members.size() - 1 - i : i];
            if (ho != nullptr) ho->rom->move();
        }
    }
    void ticks(int n) {
        for (int i = 0; i < n; i++) tick();
    }
    double action(CObject* ho, int32_t n, double p = 0) { return ho->rom->rmMovement->callMovement(n, p); }
    std::vector<std::pair<int, int>> positions() const {
        std::vector<std::pair<int, int>> p;
        for (CObject* ho : members)
            if (ho != nullptr) p.push_back({ho->hoX, ho->hoY});
        return p;
    }
    void destroy(size_t i) {
        run->f_KillObject(members[i]->hoNumber, false);
        members[i] = nullptr;
    }
    std::vector<int32_t> fixedValues() const {
        std::vector<int32_t> v;
        for (CObject* ho : members)
            if (ho != nullptr) v.push_back(ho->fixedValue());
        return v;
    }
};

// Moving right, 10 pixels sideways and 8 down, a step every other tick.
InvadersMovementData marching() { return {.moving = 1, .firstDirection = 1, .dx = 10, .dy = 8, .speed = 99}; }

// Ticks until the formation's first member has moved (at most `limit`).
int ticksToFirstStep(Formation& f, int limit) {
    const int x0 = f.members[0]->hoX;
    for (int t = 1; t <= limit; t++) {
        f.tick();
        if (f.members[0]->hoX != x0) return t;
    }
    return -1;
}

}  // namespace

TEST(InvadersMovement, TheFormationMarchesTurnsAtTheEdgesAndStepsDown) {
    Formation f(marching());
    f.action(f.members[0], 3749, 200);  // right limit: x may reach 200 - 20 before turning
    f.action(f.members[0], 3748, 115);  // left limit
    struct Case {
        int tick;
        int x, y;    // the first member after that tick
        bool moved;  // the tick was a step tick: every member marked changed
    } cases[] = {
        {1, 100, 50, false}, {2, 110, 50, true},  {4, 120, 50, true},  {6, 130, 50, true},
        {7, 130, 50, false},
        {8, 130, 58, true},   // the last member (190) is past 180: down, without a sideways step
        {10, 120, 58, true},  // then left
        {12, 110, 58, true},
        {14, 110, 66, true},  // 110 is left of the limit 115: down again
        {16, 120, 66, true},  // and right
    };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        for (CObject* ho : f.members) ho->roc->rcChanged = 0;
        f.ticks(c.tick - done);
        done = c.tick;
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < 3; i++) expected.push_back({c.x + i * kMemberGap, c.y});
        EXPECT_EQ(f.positions(), expected);
        for (CObject* ho : f.members) {
            EXPECT_EQ(ho->roc->rcChanged, c.moved ? 1 : 0);
            if (c.moved) {
                EXPECT_EQ(ho->roc->rcAnim, 1);
            }
        }
    }
    EXPECT_EQ(f.record()->frames, 16);
    EXPECT_EQ(f.record()->cdx, 10);
}

TEST(InvadersMovement, TheSpeedSetsTheStepInterval) {
    struct Case {
        int blockSpeed;
        int setSpeed;  // -1: none
        int interval;
    } cases[] = {
        {100, -1, 1}, {99, -1, 2}, {0, -1, 101}, {50, 101, 1}, {50, 250, 1}, {50, -5, 106},
        {1000, -1, 1}, {INT32_MIN, -1, INT32_MAX},  // saturated, never below one tick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockSpeed);
        SCOPED_TRACE(c.setSpeed);
        Formation f({.moving = 1, .firstDirection = 1, .dx = 4, .speed = c.blockSpeed});
        // Asked of the last member, as the set-speed action asks it: the speed is the formation's
        // step interval, and no member moves by it.
        if (c.setSpeed != -1) f.members[2]->rom->setSpeed(c.setSpeed);
        EXPECT_EQ(f.record()->speed, c.interval);
        EXPECT_EQ(f.record()->initialSpeed, c.blockSpeed);
        if (c.interval <= 200) {
            EXPECT_EQ(ticksToFirstStep(f, 200), c.interval);
            // One step of 4 pixels for every member, the row keeping its gaps.
            EXPECT_EQ(f.positions(), (std::vector<std::pair<int, int>>{{104, 50}, {134, 50}, {164, 50}}));
        }
    }
}

TEST(InvadersMovement, OneRecordFromTheFirstBlockGoesWithTheLastMember) {
    // Another record kind under the same id is neither taken for the formation nor removed with it.
    struct Other : CExtStorage {};
    Formation f({}, 0, std::nullopt, {.moving = 0, .firstDirection = 0, .dx = 3, .speed = 1});
    auto other = std::make_unique<Other>();
    CExtStorage* otherRecord = other.get();
    f.run->addStorage(std::move(other), 2);
    EXPECT_EQ(f.record(), nullptr);

    // The first member's block makes the record; a second type's block is not read.
    f.members.push_back(f.join(10, 10));
    CObject* late = f.create(f.second, 40, 10);
    ASSERT_NE(late, nullptr);
    f.members.push_back(late);
    f.members.push_back(f.join(70, 10));
    CRunMvtInvaderData* d = f.record();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->count, 3);
    EXPECT_EQ(d->myList, f.fixedValues());
    EXPECT_TRUE(d->isMoving);
    EXPECT_EQ(d->dx, 0);
    EXPECT_EQ(d->speed, 101);
    EXPECT_EQ(d->maxX, 640);  // the frame's width
    EXPECT_EQ(d->minX, 0);

    f.destroy(0);
    f.destroy(2);
    EXPECT_EQ(f.record(), d);
    EXPECT_EQ(d->count, 1);
    EXPECT_EQ(d->myList, f.fixedValues());
    f.destroy(1);
    EXPECT_EQ(f.record(), nullptr);
    EXPECT_EQ(f.run->getStorage(2), otherRecord);

    // A later member starts a new record from its own block.
    f.members = {f.create(f.second, 0, 0)};
    ASSERT_NE(f.record(), nullptr);
    EXPECT_FALSE(f.record()->isMoving);
    EXPECT_EQ(f.record()->dx, 3);
    EXPECT_EQ(f.record()->cdx, -3);  // first direction 0: left
}

TEST(InvadersMovement, TheNextMemberLeadsWhenTheLeaderIsDestroyed) {
    Formation f(marching());
    f.ticks(3);  // one step
    EXPECT_EQ(f.record()->frames, 3);
    f.destroy(0);
    EXPECT_EQ(f.record()->count, 2);
    f.tick();  // the second member leads and goes on counting: a step
    EXPECT_EQ(f.record()->frames, 4);
    EXPECT_EQ(f.positions(), (std::vector<std::pair<int, int>>{{150, 50}, {180, 50}}));
    // Its slot taken by an object of another kind, the destroyed leader's entry (had it been left in
    // the list) does not lead nor get stepped.
    CObject* stranger = f.create(f.plain, 300, 300);
    ASSERT_NE(stranger, nullptr);
    const int32_t stale = static_cast<int32_t>((uint32_t{1} << 16) | static_cast<uint16_t>(stranger->hoNumber));
    ASSERT_NE(stale, stranger->fixedValue());
    f.record()->myList.insert(f.record()->myList.begin(), stale);
    f.ticks(2);
    EXPECT_EQ(f.record()->frames, 6);
    EXPECT_EQ(f.positions(), (std::vector<std::pair<int, int>>{{160, 50}, {190, 50}}));
    EXPECT_EQ(stranger->hoX, 300);
    EXPECT_EQ(f.record()->myList, f.fixedValues());
}

TEST(InvadersMovement, AMemberSwitchedToAnotherMovementLeavesTheFormation) {
    struct Case {
        size_t switched;
        bool backwards;  // the switched leader's slot moves last in the tick
        std::vector<std::pair<int, int>> after;  // two ticks (one step) after the switch
    } cases[] = {
        {0, false, {{100, 50}, {140, 50}, {170, 50}}},  // the leader: the next member leads at once
        {0, true, {{100, 50}, {140, 50}, {170, 50}}},
        {1, false, {{110, 50}, {130, 50}, {170, 50}}},
        {2, false, {{110, 50}, {140, 50}, {160, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switched);
        SCOPED_TRACE(c.backwards);
        Formation f(marching());
        f.backwards = c.backwards;
        f.ticks(1);
        CObject* ho = f.members[c.switched];
        ho->rom->nextMovement(ho);
        EXPECT_EQ(ho->roc->rcMovementType, CMoveDef::MVTYPE_STATIC);
        f.ticks(2);
        EXPECT_EQ(f.positions(), c.after);
        EXPECT_EQ(f.record()->frames, 3);
        // The replaced movement has been released and its object taken out of the list.
        EXPECT_EQ(f.record()->count, 2);
        std::vector<int32_t> rest = f.fixedValues();
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(c.switched));
        EXPECT_EQ(f.record()->myList, rest);
        // Back on the formation's movement: it joins at the end, once.
        ho->rom->previousMovement(ho);
        EXPECT_EQ(f.record()->count, 3);
        f.ticks(2);
        EXPECT_EQ(ho->hoX, c.after[c.switched].first + 10);
    }
}

TEST(InvadersMovement, AReplacedMovementReleasedWithItsObjectLeavesTheList) {
    // Switched, then destroyed before its slot moves again: the replaced movement is released
    // while its object is being destroyed.
    Formation f(marching());
    f.members[1]->rom->nextMovement(f.members[1]);
    f.destroy(1);
    EXPECT_EQ(f.record()->count, 2);
    EXPECT_EQ(f.record()->myList, f.fixedValues());
    f.ticks(2);
    EXPECT_EQ(f.positions(), (std::vector<std::pair<int, int>>{{110, 50}, {170, 50}}));
}

TEST(InvadersMovement, EachMemberRunsItsOwnCollisionPass) {
    Formation f(marching());
    f.tick();
    const int16_t before = f.run->rh3CollisionCount;
    f.tick();  // a step tick
    std::vector<int16_t> counts;
    for (CObject* ho : f.members) {
        auto* w = dynamic_cast<CMoveExtension*>(ho->rom->rmMovement.get());
        ASSERT_NE(w, nullptr);
        counts.push_back(w->rmCollisionCount);
    }
    EXPECT_EQ(counts, (std::vector<int16_t>{static_cast<int16_t>(before + 1), static_cast<int16_t>(before + 2),
                                            static_cast<int16_t>(before + 3)}));
}

TEST(InvadersMovement, OneMemberStopsStartsAndReversesTheWholeFormation) {
    Formation f(marching());
    f.members[2]->rom->rmMovement->stop();
    f.ticks(4);
    EXPECT_EQ(f.members[0]->hoX, 100);
    EXPECT_EQ(f.record()->frames, 0);
    f.members[1]->rom->rmMovement->start();
    f.ticks(2);
    EXPECT_EQ(f.members[0]->hoX, 110);
    f.members[1]->rom->rmMovement->reverse();
    f.ticks(2);
    EXPECT_EQ(f.positions(), (std::vector<std::pair<int, int>>{{100, 50}, {130, 50}, {160, 50}}));
    // Positions are written as they are asked.
    f.members[0]->rom->setXPosition(5);
    f.members[0]->rom->setYPosition(7);
    EXPECT_EQ(f.positions()[0], (std::pair{5, 7}));
    EXPECT_EQ(f.members[0]->rom->rmMovement->getSpeed(), 0);
}

TEST(InvadersMovement, ActionsSetAndReadTheFormation) {
    Formation f(marching(), 2);
    struct Case {
        int set;
        double value;
        int read;
        double expected;
    } cases[] = {
        {3745, 7, 3750, 7},           {3745, -3, 3750, 1},          {3745, 1e12, 3750, 2147483647},
        {3746, 12.9, 3751, 12},       {3746, -6.5, 3751, -6},       {3747, -4, 3752, -4},
        {3748, 30, 3753, 30},         {3749, 500, 3754, 500},       {3749, -1e300, 3754, -2147483648.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_DOUBLE_EQ(f.action(f.members[1], c.set, c.value), 0.0);
        EXPECT_DOUBLE_EQ(f.action(f.members[0], c.read), c.expected);
    }
    EXPECT_DOUBLE_EQ(f.action(f.members[0], 3744, 5), 0.0);
    EXPECT_DOUBLE_EQ(f.action(f.members[0], 3755, 5), 0.0);

    // A new step takes effect at the next turn.
    f.action(f.members[0], 3745, 1);
    f.action(f.members[0], 3746, 20);
    f.action(f.members[0], 3749, 640);
    f.action(f.members[0], 3747, 8);
    f.tick();
    EXPECT_EQ(f.members[0]->hoX, 110);
    f.action(f.members[0], 3749, 100);  // both members are past 100 - 20: down, then 20 to the left
    f.tick();
    EXPECT_EQ(f.positions(), (std::vector<std::pair<int, int>>{{110, 58}, {140, 58}}));
    f.tick();
    EXPECT_EQ(f.positions(), (std::vector<std::pair<int, int>>{{90, 58}, {120, 58}}));

    // Without a record every action answers 0 and nothing moves.
    std::unique_ptr<CExtStorage> taken = f.run->takeStorage(f.run->getStorage<CRunMvtInvaderData>(2));
    ASSERT_NE(taken, nullptr);
    EXPECT_DOUBLE_EQ(f.action(f.members[0], 3750), 0.0);
    EXPECT_DOUBLE_EQ(f.action(f.members[0], 3745, 9), 0.0);
    const auto still = f.positions();
    f.members[0]->rom->rmMovement->start();
    f.members[0]->rom->rmMovement->reverse();
    f.ticks(3);
    EXPECT_EQ(f.positions(), still);
}

TEST(InvadersMovement, ShortBlocksReadZerosPastTheirEnd) {
    const InvadersMovementData data{.moving = 1, .autoSpeed = 1, .firstDirection = 1, .dx = 6, .dy = 7, .speed = 90};
    struct Case {
        size_t length;
        bool moving, autoSpeed;
        int cdx, dy, speed;
    } cases[] = {
        {0, false, false, 0, 0, 101},  {5, true, false, 0, 0, 101},  {9, true, true, 0, 0, 101},
        {17, true, true, 6, 0, 101},   {21, true, true, 6, 7, 101},  {25, true, true, 6, 7, 11},
        {29, true, true, 6, 7, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Formation f(data, 1, c.length);
        CRunMvtInvaderData* d = f.record();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->isMoving, c.moving);
        EXPECT_EQ(d->autoSpeed, c.autoSpeed);
        EXPECT_EQ(d->cdx, c.cdx);
        EXPECT_EQ(d->dy, c.dy);
        EXPECT_EQ(d->speed, c.speed);
        EXPECT_EQ(d->tillSpeedIncrease, 0);
    }
}
