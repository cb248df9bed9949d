// The layer object's drawing order: exchanges and moves within a layer's run, reversing, sorting,
// the order conditions and the selection filters, played through events in a frame of actives on
// three layers with backdrops.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "Extensions/Layers/LayerFixture.h"

namespace layertest {
namespace {

// Places of the usual objects.
constexpr int A0 = 0, B0 = 1, A1 = 2, B1 = 3, A2 = 4, A3 = 5, B2 = 6;

// Common condition "compare the fixed value" (equal): narrows the type to the one object.
EventRecord only(int oi, int32_t fixedValue) {
    return condition(2, -26, oi, {eventparam::expression(22, 0, ExpressionWriter().integer(fixedValue))});
}
// Common condition "compare the x position" with a comparison code (4: at least).
EventRecord xAtLeast(int oi, int32_t x) {
    return condition(2, -17, oi, {eventparam::expression(22, 4, ExpressionWriter().integer(x))});
}

// Event programs must hold the objects' fixed values before the frame under test is built, so each
// test first reads them from a separate frame with the same objects. This works because equal
// frames hand out equal fixed values. The values belong to the usual objects only, so tests that
// place their own objects leave them alone.
class LayerOrder : public ::testing::Test {
protected:
    // A whole frame is started and torn down here. The result is indexed by the place constants,
    // so `fv[A3]` (index 5) is the fixed value of the sixth placed object.
    void SetUp() override { fv = LayerFrame::fixedValues(); }
    // Wraps a placed object's fixed value as an integer expression parameter, the form in which
    // the layer object's actions 0 to 11 and conditions 0 to 4 name an object. The place must lie
    // within the usual objects, 0 to 6, as the index is not checked.
    EventParam of(int place) const { return expr(fv[static_cast<size_t>(place)]); }
    std::vector<int32_t> fv;
};

// The other tests state their expected orders relative to this starting order. A change in how
// sprites are added to their layers would show here first.
TEST_F(LayerOrder, TheFrameStartsWithEachLayersRunInPlacingOrder) {
    LayerFrame f(programWriter());
    // `order()` and `linksHold()` read the sprite list without a null check, so the test has to
    // stop here when the frame did not start.
    ASSERT_NE(f.run, nullptr);
    ASSERT_NE(f.layerObject(), nullptr);
    EXPECT_EQ(f.order(0), (std::vector<int>{A0, B0}));
    EXPECT_EQ(f.order(1), (std::vector<int>{A1, B1, A2, A3}));
    EXPECT_EQ(f.order(2), (std::vector<int>{B2}));
    EXPECT_EQ(f.layerObject()->wCurrentLayer, 1);  // the layer object's own layer
    EXPECT_TRUE(f.linksHold());
    // The same frame gives its objects the same fixed values every time.
    EXPECT_EQ(LayerFrame::fixedValues(), fv);
}

// Actions 0 to 27 on the second layer's run A1 B1 A2 A3 (x 30 50 40 70, y 40 30 60 50).
TEST_F(LayerOrder, ActionsMoveSpritesWithinTheirRun) {
    // The lists of places run from back to front, since `order()` follows the sprite list from its
    // first sprite. Moving back goes towards the start of a list, moving forward towards its end.
    struct Case {
        const char* what;
        // Builds the event's actions when the loop reaches the row. The lambdas refer to the
        // test's own members, so the table must not outlive the test.
        std::function<std::vector<EventRecord>()> actions;
        std::vector<int> layer1;
        // The same in each row: whatever happens to the second layer's run, the first layer keeps
        // its order. In the row that moves B0 forward, the next sprite in the list is A1, but it
        // belongs to another layer, so B0 stays.
        std::vector<int> layer0 = {A0, B0};
        // Selections tested after `afterStart()`. They are built together with the table, unlike
        // the actions, so `fv` must already be filled, which `SetUp` sees to.
        std::vector<EventRecord> conditions = {};
    };
    // Counts are limited by the run's ends: A3 back 2 gives A1 A3 B1 A2, and back 10 stops with A3
    // first. Places given to action 11 count from 1, so A1 moved to 3 gives B1 A2 A1 A3, while 0
    // and 5 are outside the run of four and change nothing. Actions 16 to 25 take object
    // parameters and run once per selected instance, so most of those rows narrow each type to one
    // object to get a single move.
    const Case cases[] = {
        {"0 back one", [&] { return std::vector{layerAction(0, {of(A2)})}; }, {A1, A2, B1, A3}},
        {"0 back one at the run's start", [&] { return std::vector{layerAction(0, {of(A1)})}; }, {A1, B1, A2, A3}},
        {"1 forward one", [&] { return std::vector{layerAction(1, {of(A1)})}; }, {B1, A1, A2, A3}},
        {"1 forward one at the front", [&] { return std::vector{layerAction(1, {of(A3)})}; }, {A1, B1, A2, A3}},
        {"1 forward one at the run's end, another layer next", [&] { return std::vector{layerAction(1, {of(B0)})}; },
         {A1, B1, A2, A3}, {A0, B0}},
        {"2 swap apart", [&] { return std::vector{layerAction(2, {of(A1), of(A3)})}; }, {A3, B1, A2, A1}},
        {"2 swap neighbours", [&] { return std::vector{layerAction(2, {of(A2), of(B1)})}; }, {A1, A2, B1, A3}},
        {"2 swap across layers does nothing", [&] { return std::vector{layerAction(2, {of(A1), of(B0)})}; },
         {A1, B1, A2, A3}},
        {"2 swap with an unknown object does nothing", [&] { return std::vector{layerAction(2, {of(A1), expr(0x7FFF0003)})}; },
         {A1, B1, A2, A3}},
        // A's first object is its newest, A3.
        {"3 then 0 with fixed value 0: the held object",
         [&] { return std::vector{layerAction(3, {objectParam(A)}), layerAction(0, {expr(0)})}; }, {A1, B1, A3, A2}},
        {"4 bring to front", [&] { return std::vector{layerAction(4, {of(B1)})}; }, {A1, A2, A3, B1}},
        {"5 send to back", [&] { return std::vector{layerAction(5, {of(A3)})}; }, {A3, A1, B1, A2}},
        {"6 back 2", [&] { return std::vector{layerAction(6, {of(A3), expr(2)})}; }, {A1, A3, B1, A2}},
        {"6 back 10 stops at the start", [&] { return std::vector{layerAction(6, {of(A3), expr(10)})}; }, {A3, A1, B1, A2}},
        {"6 back 0 does nothing", [&] { return std::vector{layerAction(6, {of(A3), expr(0)})}; }, {A1, B1, A2, A3}},
        {"7 forward -3 does nothing", [&] { return std::vector{layerAction(7, {of(A1), expr(-3)})}; }, {A1, B1, A2, A3}},
        {"7 forward 10 from the third", [&] { return std::vector{layerAction(7, {of(A2), expr(10)})}; }, {A1, B1, A3, A2}},
        {"8 reverse", [&] { return std::vector{layerAction(8)}; }, {A3, A2, B1, A1}},
        {"9 move above a later one", [&] { return std::vector{layerAction(9, {of(A1), of(A2)})}; }, {B1, A2, A1, A3}},
        {"9 move above an earlier one does nothing", [&] { return std::vector{layerAction(9, {of(A2), of(A1)})}; },
         {A1, B1, A2, A3}},
        {"10 move below an earlier one", [&] { return std::vector{layerAction(10, {of(A3), of(B1)})}; }, {A1, A3, B1, A2}},
        {"10 move below a later one does nothing", [&] { return std::vector{layerAction(10, {of(A1), of(A3)})}; },
         {A1, B1, A2, A3}},
        {"11 move to 1", [&] { return std::vector{layerAction(11, {of(A2), expr(1)})}; }, {A2, A1, B1, A3}},
        {"11 move to 3 from 1", [&] { return std::vector{layerAction(11, {of(A1), expr(3)})}; }, {B1, A2, A1, A3}},
        {"11 move to its own place", [&] { return std::vector{layerAction(11, {of(B1), expr(2)})}; }, {A1, B1, A2, A3}},
        {"11 move past the run does nothing", [&] { return std::vector{layerAction(11, {of(A1), expr(5)})}; },
         {A1, B1, A2, A3}},
        {"11 move to 0 does nothing", [&] { return std::vector{layerAction(11, {of(A3), expr(0)})}; }, {A1, B1, A2, A3}},
        {"12 sort by x, largest at the back", [&] { return std::vector{layerAction(12)}; }, {A3, B1, A2, A1}},
        {"13 sort by y, largest at the back", [&] { return std::vector{layerAction(13)}; }, {A2, A3, A1, B1}},
        {"14 sort by x, smallest at the back", [&] { return std::vector{layerAction(14)}; }, {A1, A2, B1, A3}},
        {"15 sort by y, smallest at the back", [&] { return std::vector{layerAction(15)}; }, {B1, A1, A3, A2}},
        {"16 back one, the type's first selected",
         [&] { return std::vector{layerAction(16, {objectParam(B)})}; }, {B1, A1, A2, A3}, {A0, B0},
         {only(B, fv[B1])}},
        // Nothing of A selected: the action runs once for each of the four A, each time on A3.
        {"16 back one, the type's first object when none is selected",
         [&] { return std::vector{layerAction(16, {objectParam(A)})}; }, {A3, A1, B1, A2}},
        {"17 forward one", [&] { return std::vector{layerAction(17, {objectParam(A)})}; }, {B1, A1, A2, A3}, {A0, B0},
         {only(A, fv[A1])}},
        {"18 swap the types' first selected",
         [&] { return std::vector{layerAction(18, {objectParam(A), objectParam(B)})}; }, {A1, A3, A2, B1}, {A0, B0},
         {only(A, fv[A3]), only(B, fv[B1])}},
        {"19 bring to front", [&] { return std::vector{layerAction(19, {objectParam(A)})}; }, {B1, A2, A3, A1}, {A0, B0},
         {only(A, fv[A1])}},
        {"20 send to back", [&] { return std::vector{layerAction(20, {objectParam(A)})}; }, {A3, A1, B1, A2}, {A0, B0},
         {only(A, fv[A3])}},
        {"21 back 2", [&] { return std::vector{layerAction(21, {objectParam(A), expr(2)})}; }, {A1, A3, B1, A2},
         {A0, B0}, {only(A, fv[A3])}},
        {"22 forward 2", [&] { return std::vector{layerAction(22, {objectParam(B), expr(2)})}; }, {A1, A2, A3, B1},
         {A0, B0}, {only(B, fv[B1])}},
        {"23 move above", [&] { return std::vector{layerAction(23, {objectParam(A), objectParam(B)})}; },
         {B1, A1, A2, A3}, {A0, B0}, {only(A, fv[A1]), only(B, fv[B1])}},
        {"24 move below", [&] { return std::vector{layerAction(24, {objectParam(A), objectParam(B)})}; },
         {A1, A3, B1, A2}, {A0, B0}, {only(A, fv[A3]), only(B, fv[B1])}},
        {"25 move to 1", [&] { return std::vector{layerAction(25, {objectParam(A), expr(1)})}; }, {A2, A1, B1, A3},
         {A0, B0}, {only(A, fv[A2])}},
        // Values 0: A1 3, B1 1, A2 4, A3 2; B0 and the others 0.
        {"26 sort by value 0, largest at the back",
         [&] {
             // The keys A1 3, B1 1, A2 4 and A3 2 put A2 at the back, then A1, A3 and B1. The 9 is
             // the default for when the value can't be read. If it were used here, all keys would
             // tie and the order would not change.
             return std::vector{layerAction(26, {eventparam::valueNumber(0), expr(9)})};
         },
         {A2, A1, A3, B1}},
        {"27 sort by value 0, smallest at the back",
         [&] {
             // The same keys the other way round: B1 1, A3 2, A1 3, A2 4.
             return std::vector{layerAction(27, {eventparam::valueNumber(0), expr(9)})};
         },
         {B1, A3, A1, A2}},
        {"26 sort by a value index outside 0 to 25: the default for all, the order kept",
         [&] {
             // Index 40 gives every sprite the key 9. A stable sort then leaves the run as it is,
             // though the values 3, 1, 4 and 2 set below would have reordered it.
             return std::vector{layerAction(26, {eventparam::valueNumber(40), expr(9)})};
         },
         {A1, B1, A2, A3}},
    };
    // Alterable value 0 by place: A0, B0, A1, B1, A2, A3, B2. Only the rows for actions 26 and 27
    // sort by it.
    const int32_t values[] = {0, 0, 3, 1, 4, 2, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        // Starting the frame already plays a loop. Without this condition in front, the actions
        // would run there too: a move by one would be made twice, and the sorts by value would run
        // before the values are set.
        std::vector<EventRecord> conditions = {afterStart()};
        conditions.insert(conditions.end(), c.conditions.begin(), c.conditions.end());
        w.event(conditions, c.actions());
        LayerFrame f(w);
        ASSERT_NE(f.run, nullptr);
        // Set between the start and the tick, so the values are in place when the action first
        // runs.
        for (size_t k = 0; k < 7; k++) f.object(k)->rov->getValue(0)->forceInt(values[k]);
        // Read by position in the list, not by object. The comparison after the tick therefore
        // requires an exchange to swap the z-orders along with the places: after A1 and A3 are
        // swapped, A3 carries the z-order A1 had.
        const std::vector<int32_t> zBefore = f.zOrders(1);
        f.tick();
        EXPECT_EQ(f.order(1), c.layer1);
        EXPECT_EQ(f.order(0), c.layer0);
        EXPECT_EQ(f.order(2), (std::vector<int>{B2}));
        // The run keeps its z-orders, ascending along the list.
        EXPECT_EQ(f.zOrders(1), zBefore);
        EXPECT_TRUE(f.linksHold());
    }
}

// The repeats all fall on the same instance. A3 goes from A1 B1 A2 A3 to A1 B1 A3 A2, then A1 A3
// B1 A2, then A3 A1 B1 A2. Had each instance been moved once in chain order, A3 and A2 would have
// changed places twice and A1 would have stayed at the start, leaving the order as it was.
TEST_F(LayerOrder, AnActionOnAnObjectParameterActsOnTheFirstSelectedInstanceOncePerInstance) {
    // A3, A2 and A1 are selected (x at least 30), A3 first (the newest heads the type's chain):
    // action 16 moves A3 back three times.
    EventProgramWriter w = programWriter();
    // The limit of 30 leaves out A0, which is at x 10, so the action runs three times.
    w.event({afterStart(), xAtLeast(A, 30)}, {layerAction(16, {objectParam(A)})});
    LayerFrame f(w);
    ASSERT_NE(f.run, nullptr);
    f.tick();
    EXPECT_EQ(f.order(1), (std::vector<int>{A3, A1, B1, A2}));
}

// A sprite whose place changes needs the changed flag to be drawn again, but one that is hidden
// has nothing to redraw and must not receive it.
TEST_F(LayerOrder, ExchangesMarkTheShownSpritesOnly) {
    LayerFrame f(programWriter());
    ASSERT_NE(f.run, nullptr);
    // Clearing the flag on every sprite means that one found set below comes from the reversal.
    // The method is called directly, with no loop in between that could touch the flags.
    for (CSprite* s = f.sprites()->firstSprite; s != nullptr; s = s->objNext) s->sprFlags &= ~SF_CHANGED;
    CSprite* b1 = f.object(B1)->roc->rcSprite;
    b1->sprFlags |= SF_HIDDEN;
    // Reversing four sprites exchanges A1 with A3 and B1 with A2. In the second pair only A2 is
    // shown, so only A2 gets the flag, though B1 moves as well.
    f.layerObject()->actReverse();
    EXPECT_EQ(f.order(1), (std::vector<int>{A3, A2, B1, A1}));
    for (int k : {A1, A2, A3}) EXPECT_NE(f.object(static_cast<size_t>(k))->roc->rcSprite->sprFlags & SF_CHANGED, 0) << k;
    EXPECT_EQ(b1->sprFlags & SF_CHANGED, 0);
    // A0 is on the first layer, outside the run that is reversed.
    EXPECT_EQ(f.object(A0)->roc->rcSprite->sprFlags & SF_CHANGED, 0);
    b1->sprFlags &= ~SF_HIDDEN;
}

TEST_F(LayerOrder, PendingDeletionsAndHiddenSpritesInTheRun) {
    // Sprites of no object being deleted at the back, inside and at the front of the second
    // layer's run: the run's first and last live sprites are those of its objects; the one inside
    // is exchanged and sorted by its own position (0), no owner read through it.
    LayerFrame f(programWriter());
    ASSERT_NE(f.run, nullptr);
    // The low z-order puts this sprite at the back of the layer's run, before A1.
    f.pendingSprite(1, -100);
    // Added at the front by its high z-order, then moved by hand to just before A2. This is done
    // before the next sprite is added, which takes the front place.
    CSprite* middle = f.pendingSprite(1, 1000);
    f.sprites()->moveSpriteBefore(middle, f.object(A2)->roc->rcSprite);
    f.pendingSprite(1, 1000);
    // The later orders are worked out from this one, so there is no use in going on if the pending
    // sprites are elsewhere.
    ASSERT_EQ(f.order(1), (std::vector<int>{-1, A1, B1, -1, A2, A3, -1}));
    CRunLayer* l = f.layerObject();
    // The reversal works between the first and last live sprites, A1 and A3. Of the five sprites
    // there, the pending one is in the middle and keeps its place, and the two outside the live
    // ends are not touched.
    l->actReverse();
    EXPECT_EQ(f.order(1), (std::vector<int>{-1, A3, A2, -1, B1, A1, -1}));
    l->lyrSortBy(0, 0, 0);  // x 70 40 0 50 30: the pending one inside the run (x 0) goes last
    EXPECT_EQ(f.order(1), (std::vector<int>{-1, A3, B1, A2, A1, -1, -1}));
    EXPECT_TRUE(f.linksHold());
    f.tick();  // the clear pass frees them
    EXPECT_EQ(f.order(1), (std::vector<int>{A3, B1, A2, A1}));
    EXPECT_TRUE(f.linksHold());
}

// An even run is made up of exchanged pairs only, while an odd one has a middle sprite without a
// partner. With five sprites, 0 and 4 are exchanged, then 1 and 3, and 2 stays where it is.
TEST_F(LayerOrder, ReverseOfFourAndFiveKeepsTheMiddleAndPassesOverPendingDeletions) {
    struct Case {
        const char* what;
        int count;
        std::vector<int> expected;
    };
    const Case cases[] = {{"two", 2, {1, 0}}, {"four", 4, {3, 2, 1, 0}}, {"five", 5, {4, 3, 2, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Placed> placed;
        // All the objects go on the layer object's own layer, so an object's place is also its
        // starting position in the run and the expected lists can use plain indexes.
        for (int i = 0; i < c.count; i++) placed.push_back({A, 10 * i, 10, 1});
        EventProgramWriter w = programWriter();
        w.event({afterStart()}, {layerAction(8)});
        LayerFrame f(w, placed);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        EXPECT_EQ(f.order(1), c.expected);
        EXPECT_TRUE(f.linksHold());
    }
}

// Two rules are checked together: sprites with equal keys keep their relative order, and the run's
// z-orders are dealt out again in ascending order along the sorted list.
TEST_F(LayerOrder, SortsAreStableAndHandOutTheZOrdersAlongTheNewOrder) {
    struct Case {
        const char* what;
        std::vector<int32_t> xs;  // back to front
        int action;
        std::vector<int> expected;
        std::vector<int32_t> zs = {};  // the run's z-orders before the sort (empty: as placed)
    };
    // With keys 5 9 5 1 9 and the smallest at the back, the 1 comes first, then the fives from
    // places 0 and 2, then the nines from places 1 and 4. In the last row the z-orders 8 7 3 5 1
    // are dealt out as 1 3 5 7 8 over the new order 0 2 3 1 4, so place 0 drops from 8 to 1
    // without moving.
    const Case cases[] = {
        {"shuffled, largest at the back", {10, 30, 20}, 12, {1, 2, 0}},
        {"shuffled, smallest at the back", {10, 30, 20}, 14, {0, 2, 1}},
        {"sorted", {30, 20, 10}, 12, {0, 1, 2}},
        {"reversed", {10, 20, 30, 40}, 12, {3, 2, 1, 0}},
        {"equal keys keep their order", {5, 5, 5, 5}, 12, {0, 1, 2, 3}},
        {"equal keys among others", {5, 9, 5, 1, 9}, 14, {3, 0, 2, 1, 4}},
        {"sorted with equal keys", {40, 20, 20, 10, 10}, 12, {0, 1, 2, 3, 4}},
        {"sorted but for its last", {40, 30, 20, 50}, 12, {3, 0, 1, 2}},
        {"sorted but for its first", {10, 40, 30, 20}, 12, {1, 2, 3, 0}},
        {"sorted ends around a shuffled middle", {50, 10, 30, 20, 5}, 12, {0, 2, 3, 1, 4}},
        {"ties on both sides of one out of place", {20, 10, 10, 20}, 14, {1, 2, 0, 3}},
        {"one", {10}, 12, {0}},
        {"z-orders out of order, run sorted", {30, 20, 10}, 12, {0, 1, 2}, {9, 4, 6}},
        {"z-orders out of order, middle moved", {50, 10, 30, 20, 5}, 12, {0, 2, 3, 1, 4}, {8, 7, 3, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Placed> placed;
        for (int32_t x : c.xs) placed.push_back({A, x, 10, 1});
        EventProgramWriter w = programWriter();
        w.event({afterStart()}, {layerAction(c.action)});
        LayerFrame f(w, placed);
        ASSERT_NE(f.run, nullptr);
        if (!c.zs.empty()) {
            size_t k = 0;
            // Layer 3 in the sprite list is the second layer, counted as twice the layer plus one.
            // Writing the z-orders directly leaves the links alone, so list order and z-order
            // disagree until the sort.
            for (CSprite* s = f.sprites()->firstSprite; s != nullptr; s = s->objNext)
                if (s->sprLayer == 3 && k < c.zs.size()) s->sprZOrder = c.zs[k++];
        }
        // The expected z-orders are the run's own set in ascending order: a sort may hand them to
        // other sprites but must not add or lose one.
        std::vector<int32_t> z = f.zOrders(1);
        std::sort(z.begin(), z.end());
        f.tick();
        EXPECT_EQ(f.order(1), c.expected);
        EXPECT_EQ(f.zOrders(1), z);
        EXPECT_TRUE(f.linksHold());
    }
}

// The keys include both ends of the 32-bit range, where comparing two keys by subtracting them
// would overflow and turn their order round.
TEST_F(LayerOrder, SortsOrderTheWholeRangeOfEachKindsValues) {
    constexpr int32_t LOW = INT32_MIN, HIGH = INT32_MAX;
    struct Case {
        const char* what;
        // Even kinds put the largest key at the back, odd ones the smallest. Kinds 0 and 1 read x,
        // 2 and 3 read y, 4 and 5 an alterable value.
        int32_t kind;
        // A double holds every 32-bit integer exactly, so one list serves for positions and for
        // values beyond that range.
        std::vector<double> keys;  // of the owners, back to front: x, y or alterable value 0 by kind
        std::vector<int> expected;
    };
    // In the first row the two highest keys, places 1 and 4, tie and keep their order, followed by
    // 0, -1 and the lowest. In the last row -2.5 and -2.9 also keep their order, although -2.9 is
    // smaller: fractions take no part in the comparison.
    const Case cases[] = {
        {"x, largest at the back", 0, {LOW, HIGH, 0, -1, HIGH}, {1, 4, 2, 3, 0}},
        {"x, smallest at the back", 1, {HIGH, 0, LOW, -1, LOW}, {2, 4, 3, 1, 0}},
        {"y, largest at the back", 2, {-1, LOW, HIGH, 1}, {2, 3, 0, 1}},
        {"y, smallest at the back", 3, {1, HIGH, LOW, 0}, {2, 3, 0, 1}},
        // Values beyond 32 bits saturate, so they tie with the extremes.
        {"values, largest at the back", 4, {1e12, 2.9, HIGH, LOW, -1e12, 3.5}, {0, 2, 5, 1, 3, 4}},
        {"values, smallest at the back", 5, {-2.5, 1e12, -1e12, LOW, 0, -2.9}, {2, 3, 0, 5, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Placed inside the frame, then given their keys: the sort reads the owners.
        LayerFrame f(programWriter(), std::vector<Placed>(c.keys.size(), {A, 10, 10, 1}));
        ASSERT_NE(f.run, nullptr);
        std::vector<CObject*> objects = f.placedObjects();
        // The keys are given by index, so each placed object must still be in the list.
        ASSERT_EQ(objects.size(), c.keys.size());
        for (size_t k = 0; k < objects.size(); k++) {
            if (c.kind < 2) objects[k]->hoX = static_cast<int32_t>(c.keys[k]);
            else if (c.kind < 4) objects[k]->hoY = static_cast<int32_t>(c.keys[k]);
            else objects[k]->rov->getValue(0)->forceDouble(c.keys[k]);
        }
        // Called directly, without a tick after the keys are set, so no loop gets to act on
        // objects placed at such far positions.
        f.layerObject()->lyrSortBy(c.kind, 0, 0);
        EXPECT_EQ(f.order(1), c.expected);
        EXPECT_TRUE(f.linksHold());
    }
}

// A sort sets the changed flag on each shown sprite of the run, even when the run was already in
// order. The first row covers that case: 40 30 20 10 is already sorted with the largest at the
// back.
TEST_F(LayerOrder, SortsMarkTheShownSpritesOfTheRunWhetherOrNotTheyMove) {
    struct Case {
        const char* what;
        std::vector<int32_t> xs;  // back to front; the second is hidden
    };
    const Case cases[] = {{"sorted", {40, 30, 20, 10}}, {"shuffled", {10, 30, 40, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Placed> placed = {{B, 0, 0, 0}};
        for (int32_t x : c.xs) placed.push_back({A, x, 10, 1});
        LayerFrame f(programWriter(), placed);
        ASSERT_NE(f.run, nullptr);
        for (CSprite* s = f.sprites()->firstSprite; s != nullptr; s = s->objNext) s->sprFlags &= ~SF_CHANGED;
        // The B on the first layer takes place 0, so the A objects have places 1 to 4 and the
        // second x belongs to place 2.
        CSprite* hidden = f.object(2)->roc->rcSprite;
        hidden->sprFlags |= SF_HIDDEN;
        f.layerObject()->lyrSortBy(0, 0, 0);
        for (size_t k : {1, 3, 4}) EXPECT_NE(f.object(k)->roc->rcSprite->sprFlags & SF_CHANGED, 0) << k;
        EXPECT_EQ(hidden->sprFlags & SF_CHANGED, 0);
        EXPECT_EQ(f.object(0)->roc->rcSprite->sprFlags & SF_CHANGED, 0);
        hidden->sprFlags &= ~SF_HIDDEN;
    }
}

// Conditions 0 to 4: each marks A's selected instances with value 1 when it holds.
TEST_F(LayerOrder, OrderConditionsAnswerFromTheSpriteList) {
    struct Case {
        const char* what;
        std::function<EventRecord()> cnd;
        bool holds;
        bool pendingFront = false;  // a sprite being deleted at the front of the second layer
    };
    // Conditions 0 and 1 ask about the layer object's own layer, so A0 fails although it is at the
    // back of the first. Conditions 2 to 4 compare positions in the whole sprite list, which is
    // why B2 on the third layer counts as above A3. Condition 4 takes its two ends in either
    // order, but the object must lie strictly between them.
    const Case cases[] = {
        {"0 at back", [&] { return layerCondition(0, {of(A1)}); }, true},
        {"0 at back, not", [&] { return layerCondition(0, {of(B1)}); }, false},
        {"0 at back of another layer's object", [&] { return layerCondition(0, {of(A0)}); }, false},
        {"1 at front", [&] { return layerCondition(1, {of(A3)}); }, true},
        {"1 at front passes over a pending deletion", [&] { return layerCondition(1, {of(A3)}); }, true, true},
        {"2 above", [&] { return layerCondition(2, {of(A2), of(B1)}); }, true},
        {"2 above, not", [&] { return layerCondition(2, {of(B1), of(A2)}); }, false},
        {"2 above across layers", [&] { return layerCondition(2, {of(B2), of(A3)}); }, true},
        {"2 above itself", [&] { return layerCondition(2, {of(A2), of(A2)}); }, false},
        {"2 above an unknown object", [&] { return layerCondition(2, {of(A2), expr(12345)}); }, false},
        {"3 below", [&] { return layerCondition(3, {of(A0), of(A1)}); }, true},
        {"3 below, not", [&] { return layerCondition(3, {of(A3), of(A1)}); }, false},
        {"4 between", [&] { return layerCondition(4, {of(B1), of(A3), of(A1)}); }, true},
        {"4 between across layers", [&] { return layerCondition(4, {of(A1), of(B0), of(B2)}); }, true},
        {"4 not between", [&] { return layerCondition(4, {of(A1), of(B1), of(A3)}); }, false},
        {"4 all one object", [&] { return layerCondition(4, {of(B1), of(B1), of(B1)}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        // The conditions select nothing by type, so the mark reaches every B. B0 is read below as
        // the sign that the event ran. Setting 1 again in a later loop changes nothing, so this
        // event needs no `afterStart()`.
        w.event({everyTick(c.cnd())}, {mark(B, 1)});
        LayerFrame f(w);
        ASSERT_NE(f.run, nullptr);
        if (c.pendingFront) f.pendingSprite(1, 1000);
        f.tick();
        EXPECT_EQ(f.object(B0)->rov->getValue(0)->getInt(), c.holds ? 1 : 0);
    }
}

// Filters 5 to 9 keep A's instances that pass; the event marks them with value 1.
TEST_F(LayerOrder, FiltersKeepThePassingInstancesOfTheirSelection) {
    struct Case {
        const char* what;
        std::function<std::vector<EventRecord>()> conditions;
        std::vector<int32_t> marks;  // value 0 of A0, A1, A2, A3
        bool qualifier = false;
    };
    auto objects = [](std::initializer_list<int> ois) {
        std::vector<EventParam> out;
        for (int oi : ois) out.push_back(objectParam(oi));
        return out;
    };
    // The whole list is A0 B0, A1 B1 A2 A3, B2. Filters 7 and 8 keep an A if at least one selected
    // B is on the required side: all four are below B2, and all but A0 are above B0. A filter that
    // keeps nothing must also be false. In the row for C no A has been selected, so if the event
    // ran, the mark would reach all of them.
    const Case cases[] = {
        {"5 at back", [&] { return std::vector{layerCondition(5, objects({A}))}; }, {0, 1, 0, 0}},
        {"6 at front", [&] { return std::vector{layerCondition(6, objects({A}))}; }, {0, 0, 0, 1}},
        // Every A of the upper layers is above B0 of the first.
        {"7 above a B", [&] { return std::vector{layerCondition(7, objects({A, B}))}; }, {0, 1, 1, 1}},
        {"7 above B1", [&] { return std::vector{only(B, fv[B1]), layerCondition(7, objects({A, B}))}; }, {0, 0, 1, 1}},
        {"8 below B1", [&] { return std::vector{only(B, fv[B1]), layerCondition(8, objects({A, B}))}; }, {1, 1, 0, 0}},
        {"8 below a B", [&] { return std::vector{layerCondition(8, objects({A, B}))}; }, {1, 1, 1, 1}},
        {"7 after an earlier condition kept A3 only",
         [&] { return std::vector{xAtLeast(A, 50), only(B, fv[B1]), layerCondition(7, objects({A, B}))}; },
         {0, 0, 0, 1}},
        {"8 keeping nothing", [&] { return std::vector{xAtLeast(A, 50), only(B, fv[B1]), layerCondition(8, objects({A, B}))}; },
         {0, 0, 0, 0}},
        {"7 against a type without objects", [&] { return std::vector{layerCondition(7, objects({A, C}))}; }, {0, 0, 0, 0}},
        {"5 of a type without objects",
         [&] { return std::vector{layerCondition(5, objects({C}))}; }, {0, 0, 0, 0}},
        {"5 on a qualifier", [&] { return std::vector{layerCondition(5, {eventparam::object(QUALIFIER, 2)})}; },
         {0, 0, 0, 0}, true},
        {"9 above a B and below a B", [&] { return std::vector{layerCondition(9, objects({A, B, B}))}; }, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        if (c.qualifier) w.qualifiers = {{QUALIFIER, 2}};
        std::vector<EventRecord> conditions = c.conditions();
        // The first condition, whichever it is, goes through `everyTick`, so each row must supply
        // at least one.
        conditions.front() = everyTick(conditions.front());
        w.event(conditions, {mark(A, 1)});
        LayerFrame f(w);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        std::vector<int32_t> marks;
        for (int k : {A0, A1, A2, A3}) marks.push_back(f.object(static_cast<size_t>(k))->rov->getValue(0)->getInt());
        EXPECT_EQ(marks, c.marks);
    }
}

// Condition 9 between a B and a C over C0 A0 B0 A1 A2 on the second layer: only A0 lies over the
// C and under the B (the second orientation).
TEST_F(LayerOrder, BetweenTriesTheOtherOrientationFromTheSelectionItFound) {
    const std::vector<Placed> placed = {{C, 5, 5, 1}, {A, 10, 10, 1}, {B, 20, 20, 1}, {A, 30, 30, 1}, {A, 40, 40, 1}};
    struct Case {
        const char* what;
        std::vector<EventRecord> before;  // conditions ahead of condition 9
        std::vector<int32_t> marks;       // value 0 of the three A
    };
    // Above the B and below the C fits no A, since the C is at the very back. Above the C and
    // below the B fits only the A at x 10, which the second row has already left out with its
    // limit of 30.
    const Case cases[] = {
        {"no earlier selection: the other orientation over every A", {}, {1, 0, 0}},
        // An earlier condition kept A1 and A2: the first orientation keeps nothing, and the other
        // one starts again from A1 and A2, not from every A.
        {"an earlier condition excluded A0", {xAtLeast(A, 30)}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventProgramWriter w = programWriter();
        std::vector<EventRecord> conditions = c.before;
        conditions.push_back(layerCondition(9, {objectParam(A), objectParam(B), objectParam(C)}));
        // Done after condition 9 is appended, so that there is a first condition even in the row
        // with none ahead of it.
        conditions.front() = everyTick(conditions.front());
        w.event(conditions, {mark(A, 1)});
        LayerFrame f(w, placed);
        ASSERT_NE(f.run, nullptr);
        f.tick();
        std::vector<int32_t> marks;
        // Places 0 and 2 are the C and the B, so the three A objects are at 1, 3 and 4.
        for (size_t k : {1u, 3u, 4u}) marks.push_back(f.object(k)->rov->getValue(0)->getInt());
        EXPECT_EQ(marks, c.marks);
    }
}

}  // namespace
}  // namespace layertest
