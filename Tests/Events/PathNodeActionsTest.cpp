// Branching at and going to a named node of a path movement, as event actions: the object moving on
// a path takes the named node's step at once, or travels to the node and stops there; objects of
// other movements, and names no node has, are left as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CMovePath.h"
#include "CObject.h"
#include "Events/EventLinkFixtures.h"

namespace {

using gvdwriter::MovementDefinition;
using gvdwriter::PathStepData;

constexpr int16_t ONPATH = 1, STILL = 2;
constexpr int32_t X0 = 100, Y0 = 100;

// 40 pixels right through node "mid" after 20 of them, then node "far", from which the path goes
// 40 pixels down.
gvdwriter::Bytes pathBlock() {
    std::vector<PathStepData> steps = {
        {.speed = 20, .dir = 0, .dx = 20, .cosinus = 16384, .length = 20, .name = u"start"},
        {.speed = 20, .dir = 0, .dx = 20, .cosinus = 16384, .length = 20, .name = u"mid"},
        {.speed = 20, .dir = 24, .dy = 40, .sinus = 16384, .length = 40, .name = u"far"},
    };
    return gvdwriter::movementBlock({{.kind = 5, .kindData = gvdwriter::pathMovementData(0, 100, 0, 0, 0, steps, false)}},
                                    false);
}

// One event run once at the start of the frame: `number` (46 or 48) with the node name, on both
// the path object and the static one.
struct NodeFrame {
    std::unique_ptr<eventlink::LinkedRun> linked;
    CObject* onPath = nullptr;
    CObject* still = nullptr;

    NodeFrame(int number, std::u16string_view node) {
        eventlink::LinkFrame f;
        f.types = {{ONPATH, 2, eventlink::MOVES | eventlink::SPRITES, {}, pathBlock()},
                   {STILL, 2, eventlink::MOVES | eventlink::SPRITES, {}}};
        f.objects = {{10, ONPATH, X0, Y0, 0, 0, 0}, {11, STILL, 300, 300, 0, 0, 0}};
        EventRecord once = condition(-1, -6);
        once.flags |= EVFLAGS_ALWAYS;
        auto name = [&] { return eventparam::expression(45, 0, ExpressionWriter().string(node)); };
        EventProgramWriter program;
        const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
        for (int t = 0; t < 7; t++) program.nConditions[static_cast<size_t>(t)] = systemConditions[t];
        program.groups.push_back({{once}, {action(2, number, ONPATH, {name()}), action(2, number, STILL, {name()})}});
        linked = std::make_unique<eventlink::LinkedRun>(f, program);
        if (linked->run == nullptr) return;
        std::vector<CObject*> a = linked->objects(ONPATH), b = linked->objects(STILL);
        if (a.size() == 1 && b.size() == 1) onPath = a[0], still = b[0];
    }
    void ticks(int n) {
        for (int i = 0; i < n; i++) {
            linked->clock.advance(20);
            linked->run->doRunLoop();
        }
    }
    CMovePath* path() const { return dynamic_cast<CMovePath*>(onPath->rom->rmMovement.get()); }
};

TEST(PathNodeActions, BranchTakesTheNamedNodesStepAtOnce) {
    NodeFrame f(46, u"far");
    ASSERT_NE(f.onPath, nullptr);
    ASSERT_NE(f.path(), nullptr);
    f.ticks(2);
    const int32_t x = f.onPath->hoX;
    EXPECT_LT(x, X0 + 10);
    f.ticks(30);
    // Straight down from where it stood when the event ran, never on along the first two steps.
    EXPECT_EQ(f.onPath->hoX, x);
    EXPECT_EQ(f.onPath->hoY, Y0 + 40);
    EXPECT_EQ(f.still->hoX, 300);
    EXPECT_EQ(f.still->hoY, 300);
}

TEST(PathNodeActions, GoToANodeAheadStopsThere) {
    NodeFrame f(48, u"far");
    ASSERT_NE(f.path(), nullptr);
    f.ticks(200);
    // It reached the node that starts the downward step and stayed on it.
    EXPECT_EQ(f.onPath->hoX, X0 + 40);
    EXPECT_EQ(f.onPath->hoY, Y0);
    EXPECT_EQ(f.path()->MT_Speed, 0);
    ASSERT_TRUE(f.onPath->hoMT_NodeName);
    EXPECT_EQ(*f.onPath->hoMT_NodeName, u"far");
    EXPECT_EQ(f.still->hoX, 300);

    // Without the action the path runs on, down the last step.
    NodeFrame plain(48, u"nowhere");
    ASSERT_NE(plain.path(), nullptr);
    plain.ticks(200);
    EXPECT_EQ(plain.onPath->hoX, X0 + 40);
    EXPECT_EQ(plain.onPath->hoY, Y0 + 40);
}

TEST(PathNodeActions, BranchToAnUnknownNodeLeavesThePath) {
    NodeFrame f(46, u"nowhere"), plain(0, u"far");  // action 0 does nothing
    ASSERT_NE(f.path(), nullptr);
    ASSERT_NE(plain.path(), nullptr);
    f.ticks(3);
    plain.ticks(3);
    // Still on the first step, moving right, as without the action.
    EXPECT_GT(f.onPath->hoX, X0);
    EXPECT_EQ(f.onPath->hoY, Y0);
    EXPECT_EQ(f.onPath->hoX, plain.onPath->hoX);
    EXPECT_EQ(f.path()->MT_MoveNumber, 0);
}

}  // namespace
