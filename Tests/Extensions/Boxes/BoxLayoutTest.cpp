// Docking to the window's edges, the shared list's slots and hit test, and boxes that follow the
// container enclosing them.
#include <gtest/gtest.h>

#include "Boxes/JxBoxFrameData.h"
#include "CRunFrame.h"
#include "Extensions/Boxes/BoxFixture.h"

namespace boxtest {
namespace layouttest {

// Checks where boxes end up when they dock or follow a container, and how the record shared by one
// kind of box hands out its slots. Boxes come either from a played BoxFrame or, where the order of
// creation and destruction matters, from LooseBox objects that share the frame's run. The tests
// call the boxes' actions directly or move their host objects, then mostly run a tick before
// reading positions, because docking and following are settled as the boxes are handled. Only a
// container's own position action moves its followers without a tick.
constexpr uint32_t CONTAINER = CRunJxBox::FLAG_CONTAINER, FOLLOWS = CRunJxBox::FLAG_FOLLOWS;
// Numbers as action() takes them; the fixture's boxAction() adds 80 to such a number for event
// records.
enum : int32_t { UNDOCK = 57, DOCK_LEFT = 58, DOCK_RIGHT = 59, DOCK_TOP = 60, DOCK_BOTTOM = 61, SET_POSITION = 1 };

gvdwriter::BoxBlock sized(int16_t w, int16_t h, uint32_t flags = 0) {
    gvdwriter::BoxBlock b;
    b.width = w, b.height = h;
    b.flags = flags;
    return b;
}

// Right wins over left and bottom over top whichever was asked for first, while one horizontal and
// one vertical edge combine: top, bottom, left ends at (0, 220). An axis with no dock keeps its
// coordinate of 100.
TEST(BoxDocking, EachEdgeAndRightOverLeftBottomOverTop) {
    struct Case {
        std::vector<int32_t> actions;
        int32_t x, y;
        bool docked;
    } cases[] = {
        {{DOCK_LEFT}, 0, 100, true},
        {{DOCK_RIGHT}, 320 - 40, 100, true},
        {{DOCK_TOP}, 100, 0, true},
        {{DOCK_BOTTOM}, 100, 240 - 20, true},
        {{DOCK_RIGHT, DOCK_LEFT}, 320 - 40, 100, true},
        {{DOCK_TOP, DOCK_BOTTOM, DOCK_LEFT}, 0, 240 - 20, true},
        {{UNDOCK}, 100, 100, false},
    };
    for (const Case& c : cases) {
        // A fresh frame for each case, because dock bits add up on a box until it is undocked.
        BoxFrame f({{1, sized(40, 20)}}, {{1, 100, 100}});
        CRunJxBoxA* b = f.boxA(0);
        ASSERT_NE(b, nullptr);
        // The expected places are worked out from this window size: 320 - 40 = 280 and 240 - 20 =
        // 220.
        ASSERT_EQ(f.app->gaCxWin, 320);
        ASSERT_EQ(f.app->gaCyWin, 240);
        for (int32_t a : c.actions) b->action(a, nullptr);
        f.tick();
        EXPECT_EQ(b->ho->getX(), c.x) << c.actions.front();
        EXPECT_EQ(b->ho->getY(), c.y) << c.actions.front();
        EXPECT_EQ(b->condition(CRunJxBoxA::CND_ISDOCKED, nullptr), c.docked);
    }
}

// One undock clears both bits. The box keeps x 280 instead of going back to 100, and the y set
// afterwards survives the tick because nothing pulls the box any more.
TEST(BoxDocking, UndockLeavesTheBoxWhereItWas) {
    BoxFrame f({{1, sized(40, 20)}}, {{1, 100, 100}});
    CRunJxBoxA* b = f.boxA(0);
    ASSERT_NE(b, nullptr);
    b->action(DOCK_RIGHT, nullptr);
    b->action(DOCK_LEFT, nullptr);
    f.tick();
    b->action(UNDOCK, nullptr);
    b->ho->setY(50);
    f.tick();
    EXPECT_EQ(b->ho->getX(), 280);
    EXPECT_EQ(b->ho->getY(), 50);
    EXPECT_EQ(b->dwRtFlags, 0);
}

// Following wins over docking: the follower starts 10 right of and 20 below its container, so with
// the container at x 80 it goes to 90 and not to the window's edge at 0. Box B records the dock
// bits but is not moved by them.
TEST(BoxDocking, DockedFollowerFollowsItsContainerAndBoxBNeverMoves) {
    BoxFrame f({{1, sized(200, 100, CONTAINER)}, {2, sized(40, 20, FOLLOWS)}, {3, sized(40, 20), true}},
               {{1, 50, 50}, {2, 60, 70}, {3, 100, 100}});
    CRunJxBoxA* follower = f.boxA(0, 2);
    CRunJxBox* plain = f.box(0, 3);
    ASSERT_NE(follower, nullptr);
    ASSERT_NE(plain, nullptr);
    follower->action(DOCK_LEFT, nullptr);
    plain->action(DOCK_RIGHT, nullptr);
    plain->action(DOCK_BOTTOM, nullptr);
    f.box(0, 1)->ho->setX(80);
    f.tick();
    f.tick();
    EXPECT_EQ(follower->ho->getX(), 90);
    EXPECT_EQ(follower->ho->getY(), 70);
    EXPECT_EQ(plain->ho->getX(), 100);
    EXPECT_EQ(plain->ho->getY(), 100);
    EXPECT_EQ(plain->dwRtFlags, CRunJxBox::DOCK_RIGHT | CRunJxBox::DOCK_BOTTOM);
}

// The three boxes overlap in steps: (35, 35) is in all of them, (25, 25) in the first two and (15,
// 15) in the first alone. Both edges count as inside, so the box at 30 with size 40 still holds 70
// but not 71.
TEST(BoxList, HighestSlotWinsAndEmptiedSlotsAreReused) {
    // Declared first and so destroyed last: each LooseBox calls destroyRunObject() in its
    // destructor and is tied to this frame's run. With no boxes of its own, the frame leaves the
    // slots to start at 0.
    BoxFrame f({}, {});
    ASSERT_NE(f.run, nullptr);
    auto a0 = std::make_unique<LooseBox<CRunJxBoxA>>(f.run, sized(40, 40), 10, 10);
    LooseBox<CRunJxBoxA> a1(f.run, sized(40, 40), 20, 20);
    LooseBox<CRunJxBoxA> a2(f.run, sized(40, 40), 30, 30);
    JxBoxFrameData* list = a1.box.frameData();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(a0->box.rNumInObjList, 0);
    EXPECT_EQ(a2.box.rNumInObjList, 2);
    EXPECT_EQ(list->GetObjectFromList(35, 35), 2);
    EXPECT_EQ(list->GetObjectFromList(25, 25), 1);
    EXPECT_EQ(list->GetObjectFromList(15, 15), 0);
    EXPECT_EQ(list->GetObjectFromList(70, 70), 2);  // right and bottom edges inside
    EXPECT_EQ(list->GetObjectFromList(71, 70), -1);
    EXPECT_EQ(list->GetObjectFromList(9, 10), -1);
    // Empties slot 0 without moving the others: the remaining boxes keep slots 1 and 2, so numbers
    // held elsewhere stay right.
    a0.reset();
    EXPECT_EQ(list->GetObjectFromList(15, 15), -1);
    LooseBox<CRunJxBoxA> a3(f.run, sized(40, 40), 30, 30);
    EXPECT_EQ(a3.box.rNumInObjList, 0);
    EXPECT_EQ(list->GetObjectFromList(35, 35), 2);  // the new box loses the overlaps
}

// Each kind keeps its own record under its own identifier, so removing the last box A ends that
// record and leaves box B's alone.
TEST(BoxList, RecordLivesWhileBoxesOrContainersRemain) {
    BoxFrame f({}, {});
    ASSERT_NE(f.run, nullptr);
    auto a = std::make_unique<LooseBox<CRunJxBoxA>>(f.run, sized(10, 10), 0, 0);
    auto b = std::make_unique<LooseBox<CRunJxBoxB>>(f.run, sized(10, 10), 0, 0);
    ASSERT_NE(f.run->getStorage<JxBoxACFrameData>(ID_A), nullptr);
    ASSERT_NE(f.run->getStorage<JxBoxBCFrameData>(ID_B), nullptr);
    auto c = std::make_unique<LooseBox<CRunJxBoxA>>(f.run, sized(50, 50, CONTAINER), 0, 0);
    a.reset();
    EXPECT_NE(f.run->getStorage<JxBoxACFrameData>(ID_A), nullptr);
    c.reset();
    EXPECT_EQ(f.run->getStorage(ID_A), nullptr);
    EXPECT_NE(f.run->getStorage<JxBoxBCFrameData>(ID_B), nullptr);
    b.reset();
    EXPECT_EQ(f.run->getStorage(ID_B), nullptr);
}

// The container reaches from (50, 50) to (250, 150), both ends included. A box at x 220 with width
// 31 ends at 251 and one at y 131 with height 20 ends at 151, so each misses by one pixel.
TEST(BoxContainers, EnclosingContainerEdgesIncludedAndOffsetsFixedOnce) {
    struct Case {
        int32_t x, y, w, h;
        bool enclosed;
    } cases[] = {
        {50, 50, 200, 100, true},   // the container's own size and place
        {60, 70, 40, 20, true},
        {49, 70, 40, 20, false},
        {220, 70, 31, 20, false},   // one past the right edge
        {60, 131, 40, 20, false},
    };
    for (const Case& c : cases) {
        BoxFrame f({{1, sized(200, 100, CONTAINER)}, {2, sized(static_cast<int16_t>(c.w), static_cast<int16_t>(c.h), FOLLOWS)}},
                   {{1, 50, 50}, {2, c.x, c.y}});
        CRunJxBox* p = f.box(0, 2);
        ASSERT_NE(p, nullptr);
        // The number is the container's slot, 0 for the only one here; -1 means that the box has
        // no container.
        EXPECT_EQ(p->rContNum, c.enclosed ? 0 : -1) << c.x << "," << c.y;
        if (c.enclosed) {
            EXPECT_EQ(p->rContDx, c.x - 50);
            EXPECT_EQ(p->rContDy, c.y - 50);
        }
    }
}

// The offsets are (10, 20) and (150, 80), so they are also the followers' places once the
// container is at (0, 0). Setting the container's x to 30 directly tells the followers nothing;
// they catch up at the tick, at 40 and 180.
TEST(BoxContainers, PositionActionMovesFollowersAtOnceOtherMovesAtTheirNextTick) {
    BoxFrame f({{1, sized(200, 100, CONTAINER)}, {2, sized(40, 20, FOLLOWS)}, {3, sized(20, 10, FOLLOWS)}},
               {{1, 50, 50}, {2, 60, 70}, {3, 200, 130}});
    CRunJxBox* k = f.box(0, 1);
    CRunJxBox* p = f.box(0, 2);
    CRunJxBox* q = f.box(0, 3);
    ASSERT_NE(k, nullptr);
    ASSERT_NE(q, nullptr);
    // The position action with no parameters reader moves to (0, 0).
    k->action(SET_POSITION, nullptr);
    EXPECT_EQ(p->ho->getX(), 10);
    EXPECT_EQ(p->ho->getY(), 20);
    EXPECT_EQ(q->ho->getX(), 150);
    EXPECT_EQ(q->ho->getY(), 80);
    k->ho->setX(30);
    EXPECT_EQ(p->ho->getX(), 10);
    f.tick();
    EXPECT_EQ(p->ho->getX(), 40);
    EXPECT_EQ(q->ho->getX(), 180);
}

// A follower without a container goes on looking for one at its ticks. Once found, it remembers
// only the slot number and the offset, which is why a later container in the same slot can take it
// over.
TEST(BoxContainers, ContainerMadeAfterItsBoxAndSlotsOfDestroyedContainers) {
    BoxFrame f({{2, sized(40, 20, FOLLOWS)}}, {{2, 60, 70}});
    CRunJxBox* p = f.box(0, 2);
    ASSERT_NE(p, nullptr);
    f.tick();
    EXPECT_EQ(p->rContNum, -1);
    // This container is not in the frame's object list, so the tick does not handle it; the
    // follower does the moving in its own turn.
    auto k1 = std::make_unique<LooseBox<CRunJxBoxA>>(f.run, sized(200, 100, CONTAINER), 50, 50);
    k1->host.setX(40);  // moved before the box's next tick: the offset is measured then
    f.tick();
    EXPECT_EQ(p->rContNum, 0);
    EXPECT_EQ(p->rContDx, 20);
    EXPECT_EQ(p->rContDy, 20);
    EXPECT_EQ(p->ho->getX(), 60);
    // The offset stays at 20 from the first measurement, so the box goes to 0 + 20.
    k1->host.setX(0);
    f.tick();
    EXPECT_EQ(p->ho->getX(), 20);
    // Its container destroyed, the box stays where it is...
    k1.reset();
    f.tick();
    EXPECT_EQ(p->ho->getX(), 20);
    EXPECT_EQ(p->ho->getY(), 70);
    // ...until another container takes the slot: it follows that one with its old offset, whether
    // or not it encloses the box.
    LooseBox<CRunJxBoxA> k2(f.run, sized(30, 30, CONTAINER), 200, 150);
    EXPECT_EQ(k2.box.rNumInContList, 0);
    f.tick();
    // The new container's place plus the old offset: 200 + 20 and 150 + 20.
    EXPECT_EQ(p->ho->getX(), 220);
    EXPECT_EQ(p->ho->getY(), 170);
}

// Docking never moves a box B, but containers do, with the offset (5, 6) here.
TEST(BoxContainers, BoxBInsideAContainerBFollowsIt) {
    BoxFrame f({{1, sized(100, 100, CONTAINER), true}, {2, sized(10, 10, FOLLOWS), true}}, {{1, 0, 0}, {2, 5, 6}});
    CRunJxBox* k = f.box(0, 1);
    CRunJxBox* p = f.box(0, 2);
    ASSERT_NE(p, nullptr);
    k->ho->setX(50);
    // Called directly to see the result: a redraw is asked for only when the box has moved, so the
    // second call, with the container still at x 50, returns 0.
    EXPECT_EQ(p->handleRunObject(), CRunExtension::REFLAG_DISPLAY);
    EXPECT_EQ(p->ho->getX(), 55);
    EXPECT_EQ(p->handleRunObject(), 0);
    k->action(SET_POSITION, nullptr);
    EXPECT_EQ(p->ho->getX(), 5);
    EXPECT_EQ(p->ho->getY(), 6);
}

}  // namespace
}  // namespace boxtest
