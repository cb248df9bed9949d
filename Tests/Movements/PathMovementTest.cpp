// The path movement: timing inside a tick, pauses, node and end events, reversal, loops, going to
// and branching at named nodes, and paths whose steps have no length.
#include <gtest/gtest.h>

#include "CMovePath.h"
#include "CObject.h"
#include "Movements/MovementFixture.h"

namespace pathmovement_test {

using namespace movetest;

// An object on a path from (100, 100); with `counted`, a large block under it makes every collision
// pass raise one collision event.
struct OnPath : MovementFrame {
    CObject* ho = nullptr;
    explicit OnPath(std::unique_ptr<CMoveDefPath> def, bool counted = false) {
        int16_t type = objectType(only(std::move(def)));
        int16_t block = objectType({});
        start();
        limits(type, counted ? static_cast<int16_t>(OBJECTS | COLLIDES) : static_cast<int16_t>(0), {block});
        limits(block, COLLIDES);
        ho = create(type, 100, 100, 0, solid(2, 2));
        if (counted) create(block, 0, 0, 0, solid(640, 480));
        run->rhLoopCount = 1;
        run->rhTimerDelta = 20;
        triggers.raised.clear();
    }
    CMovePath& move() { return *dynamic_cast<CMovePath*>(ho->rom->rmMovement.get()); }
    void tick(int n = 1) {
        for (int i = 0; i < n; i++) {
            ho->rom->move();
            run->rhLoopCount++;
        }
    }
    std::vector<int32_t> pathEvents() const {
        std::vector<int32_t> n;
        for (const RaisedEvent& e : triggers.raised)
            if (e.number != -14) n.push_back(e.number);
        return n;
    }
    size_t passes() const { return triggers.raised.size() - pathEvents().size(); }
};

TEST(PathMovement, TimingInsideATick) {
    // Speed 8: one pixel a tick.
    OnPath slow(pathDefinition({{8, 0, 10, 0, 10}}));
    slow.tick(9);
    EXPECT_EQ(slow.ho->hoX, 109);
    EXPECT_TRUE(slow.pathEvents().empty());
    slow.tick();
    EXPECT_EQ(slow.ho->hoX, 110);
    EXPECT_EQ(slow.pathEvents(), (std::vector<int32_t>{-20, -35, -21}));

    // Speed 250: three parts of 8 pixels (65 of the 256 parts of the tick each) and one of 61 parts,
    // each followed by a collision pass.
    OnPath fast(pathDefinition({{250, 0, 100, 0, 100}}), true);
    fast.tick();
    EXPECT_EQ(fast.ho->hoX, 131);
    EXPECT_EQ(fast.passes(), 4u);
    EXPECT_EQ(fast.move().MT_Calculs, 3 * 524288 + 61 * 250 * 32);

    // Time-based: half the movement timer's tick covers half the distance.
    OnPath timed(pathDefinition({{64, 0, 100, 0, 100}}));
    timed.frame->leFlags |= 0x8000;
    timed.run->rh4MvtTimerCoef = 0.5;
    timed.tick();
    EXPECT_EQ(timed.ho->hoX, 104);

    // A step that ends inside the tick: the rest of the tick goes on along the next step.
    OnPath turn(pathDefinition({{64, 0, 4, 0, 4}, {64, 24, 0, 100, 100}}));
    turn.tick();
    EXPECT_EQ(turn.ho->hoX, 104);
    EXPECT_EQ(turn.ho->hoY, 104);
    EXPECT_EQ(turn.ho->roc->rcDir, 24);
}

TEST(PathMovement, APauseAtANode) {
    // Two pixels a tick; node 1 holds the object 50 fiftieths of a second.
    OnPath f(pathDefinition({{16, 0, 4, 0, 4}, {32, 0, 40, 0, 40, 50}}));
    f.tick(2);
    EXPECT_EQ(f.ho->hoX, 104);
    EXPECT_EQ(f.move().MT_Pause, 1000);
    EXPECT_EQ(f.ho->roc->rcSpeed, 0);
    f.tick(49);  // 20 ms a tick: 20 ms are left
    EXPECT_EQ(f.ho->hoX, 104);
    EXPECT_EQ(f.move().MT_Pause, 20);
    f.tick();
    EXPECT_EQ(f.ho->hoX, 108);  // on at the next step's speed
    EXPECT_EQ(f.ho->roc->rcSpeed, 32);

    OnPath g(pathDefinition({{16, 0, 4, 0, 4}, {32, 0, 40, 0, 40, 50}}));
    g.tick(3);
    g.move().start();  // ends the pause
    g.tick();
    EXPECT_EQ(g.ho->hoX, 108);
}

TEST(PathMovement, NodeAndEndEventsThereAndBack) {
    struct Case {
        int loop;
        std::vector<int32_t> events;
        int32_t x;
        int speed;
    } cases[] = {
        // Node 1, the end (a node too), back to node 1, back at the start.
        {0, {-20, -35, -20, -35, -21, -20, -35, -20, -35}, 100, 0},
        {1, {-20, -35, -20, -35, -21, -20, -35, -20, -35, -20, -35}, 108, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        OnPath f(pathDefinition({{64, 0, 8, 0, 8, 0, u"A"}, {64, 0, 8, 0, 8, 0, u"B"}}, c.loop, 0, 1));
        std::vector<std::u16string> names;
        for (int t = 0; t < 5; t++) {
            f.tick();
            names.push_back(f.ho->hoMT_NodeName ? *f.ho->hoMT_NodeName : u"-");
        }
        EXPECT_EQ(f.pathEvents(), c.events);
        EXPECT_EQ(f.ho->hoX, c.x);
        EXPECT_EQ(f.move().MT_Speed, c.speed);
        EXPECT_EQ(names[0], u"B");
        EXPECT_EQ(names[2], u"B");
        EXPECT_EQ(names[3], u"A");
    }
}

TEST(PathMovement, GoingToANamedNodeBehind) {
    OnPath f(pathDefinition({{16, 0, 20, 0, 20, 0, u"start"}, {16, 0, 20, 0, 20, 0, u"mid"}, {16, 0, 20, 0, 20, 0, u"far"}}));
    f.tick(12);
    ASSERT_EQ(f.ho->hoX, 124);
    f.triggers.raised.clear();
    f.move().mtGotoNode(u"MID");  // names compare without case
    EXPECT_EQ(f.move().MT_Direction, 1);
    EXPECT_EQ(f.ho->roc->rcDir, 16);
    f.tick(2);
    EXPECT_EQ(f.ho->hoX, 120);
    EXPECT_EQ(f.pathEvents(), (std::vector<int32_t>{-20, -35}));
    EXPECT_EQ(f.move().MT_Speed, 0);
    f.tick(5);
    EXPECT_EQ(f.ho->hoX, 120);  // stopped there; start does not restart an ended path
    f.move().start();
    f.tick();
    EXPECT_EQ(f.ho->hoX, 120);

    // Branching: the object takes the named node's step from where it stands, now.
    OnPath g(pathDefinition({{16, 0, 20, 0, 20}, {16, 0, 20, 0, 20}, {16, 24, 0, 20, 20, 0, u"far"}}));
    g.tick(3);
    g.move().mtBranchNode(u"far");
    EXPECT_EQ(g.pathEvents(), (std::vector<int32_t>{-20, -35}));
    ASSERT_TRUE(g.ho->hoMT_NodeName);
    EXPECT_EQ(*g.ho->hoMT_NodeName, u"far");
    g.tick();
    EXPECT_EQ(g.ho->hoX, 106);
    EXPECT_EQ(g.ho->hoY, 102);
}

TEST(PathMovement, MovingTheObjectShiftsTheRestOfThePath) {
    OnPath f(pathDefinition({{16, 0, 4, 0, 4}, {16, 24, 0, 4, 4}}, 1, 1));
    f.move().setXPosition(110);
    f.tick(2);
    EXPECT_EQ(f.ho->hoX, 114);
    f.tick(2);
    EXPECT_EQ(f.ho->hoX, 110);  // back at its start, moved by 10
    EXPECT_EQ(f.ho->hoY, 100);

    OnPath none(pathDefinition({}));
    none.tick(3);
    EXPECT_EQ(none.ho->hoX, 100);
    EXPECT_EQ(none.move().MT_Speed, 0);
    EXPECT_NE(none.move().rmStopSpeed, 0);
}

TEST(PathMovement, StepsWithoutLengthEndTheTick) {
    // Each tick ends, the object not carried off, whatever steps of no length the path loops over.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int loop, reverse;
        int32_t x;
    } cases[] = {
        {"all of length 0, looping", {{50, 0, 0, 0, 0}, {50, 0, 0, 0, 0}}, 1, 0, 100},
        {"length 0, there and back", {{50, 0, 0, 0, 0}, {60, 0, 0, 0, 0}}, 1, 1, 100},
        {"negative lengths", {{50, 0, 5, 0, -5}, {250, 0, -5, 0, -3}}, 1, 0, 100},
        {"speed 255", {{255, 0, 0, 0, 0}}, 1, 1, 100},
        {"a pause of no length", {{50, 0, 0, 0, 0, -7}}, 1, 0, 100},
        {"one real step among them", {{16, 0, 0, 0, 0}, {16, 0, 4, 0, 4}, {90, 0, 0, 0, 0}}, 1, 0, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnPath f(pathDefinition(c.steps, c.loop, 1, c.reverse), true);
        f.tick();
        EXPECT_EQ(f.ho->hoX, c.x);
        f.tick(2);
        EXPECT_LE(f.passes(), 3u * 64u);
    }
}

}  // namespace pathmovement_test
