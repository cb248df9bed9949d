// Scripted touches on inventory objects: hovering moves the cursor, a press selects the item at the
// cursor wherever it is (events 0 and 2 with their parameters), a press on an empty grid cell
// raises nothing, a drag scrolls the list within its last page, and activation follows presses in
// the object's box.
#include <gtest/gtest.h>

#include "Extensions/Inventory/InventoryFixture.h"

namespace invtest {
namespace invtouch {

EventRecord atStart() { return everyTick(condition(-1, -6)); }

// A list of 3 cells at (10, 10) holding the given items, whose selection events write global
// values 0 (event 0 for `watched`), 1 (event 2 for its type), 2 (the index selected), 3 (event 0
// for another name) and string 0 (the name selected).
InvOptions selecting(gvdwriter::InventoryBlock b, std::vector<std::u16string> names, int watched,
                     const std::u16string& other = u"Gem") {
    InvOptions o;
    o.inventories = {b};
    std::vector<EventRecord> adds;
    for (const std::u16string& n : names) adds.push_back(invAction(0, {invText(n)}));
    o.program.event({atStart()}, adds);
    o.program.event({invCondition(0, {invText(typeNameOf(watched))})},
                    {setValue(0, ExpressionWriter().integer(1)), setValue(2, invExpression(7)),
                     setString(0, invExpression(2))});
    o.program.event({invCondition(2, {invObject(watched)})}, {setValue(1, ExpressionWriter().integer(1))});
    o.program.event({invCondition(0, {invText(other)})}, {setValue(3, ExpressionWriter().integer(1))});
    return o;
}

TEST(InventoryTouch, HoverMovesTheCursorAndShowsItWhileOver) {
    InvFrame f(selecting({}, {u"Sword", u"Shield", u"Potion"}, SHIELD));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    f.touch(10 + 40, 20, false);
    f.tick();
    EXPECT_EQ(inv->xCursor, 1);
    EXPECT_EQ(inv->pNameHilighted, std::optional<std::u16string>(u"Shield"));
    EXPECT_EQ(inv->numHilighted, 1);
    EXPECT_NE(inv->flags & CRunInventory::IFLAG_CURSOR, 0);
    f.touch(300, 300, false);
    f.tick();
    EXPECT_EQ(inv->xCursor, 1);
    EXPECT_EQ(inv->flags & CRunInventory::IFLAG_CURSOR, 0);
    EXPECT_EQ(f.globalValue(0), 0);  // hovering selects nothing
}

TEST(InventoryTouch, APressAnywhereSelectsTheItemAtTheCursor) {
    InvFrame f(selecting({}, {u"Sword", u"Shield", u"Potion"}, SHIELD));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    f.touch(10 + 40, 20, false);
    f.tick();
    // Pressed far from the object, the press selects the shield under the cursor.
    f.touch(300, 300, true);
    f.tick();
    EXPECT_EQ(f.globalValue(0), 1);
    EXPECT_EQ(f.globalValue(1), 1);
    EXPECT_EQ(f.globalValue(2), 1);
    EXPECT_EQ(f.globalString(0), u"Shield");
    EXPECT_EQ(f.globalValue(3), 0);
    EXPECT_EQ(inv->pNameSelected, std::optional<std::u16string>(u"Shield"));
    EXPECT_EQ(inv->conditionString, std::optional<std::u16string>(u"Shield"));
}

TEST(InventoryTouch, AGridPressOnAnEmptyCellRaisesNothing) {
    gvdwriter::InventoryBlock b;
    b.type = 1;
    b.width = 96;
    b.height = 64;
    InvFrame f(selecting(b, {u"Sword"}, SWORD));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    f.touch(10 + 40, 10 + 10, false);
    f.tick();
    f.touch(10 + 40, 10 + 10, true);
    f.tick();
    EXPECT_EQ(f.globalValue(0), 0);
    EXPECT_EQ(f.globalValue(1), 0);
    f.touch(10 + 10, 10 + 10, false);
    f.tick();
    EXPECT_EQ(inv->pNameHilighted, std::optional<std::u16string>(u"Sword"));
    f.touch(10 + 10, 10 + 10, true);
    f.tick();
    EXPECT_EQ(f.globalValue(0), 1);
    EXPECT_EQ(f.globalValue(1), 1);
    EXPECT_EQ(f.globalValue(2), 0);  // the cell index
}

TEST(InventoryTouch, ADragOfTwoCellsScrollsByTwoAndNeverPassesTheLastPage) {
    gvdwriter::InventoryBlock b;
    b.flags = gvdwriter::InventoryBlock::MOUSE | gvdwriter::InventoryBlock::VSCROLL;
    b.width = 32;
    b.height = 128;
    b.maximum = 1;
    std::vector<std::u16string> all;
    for (int oi = SWORD; oi <= ROPE; oi++) all.push_back(typeNameOf(oi));
    InvFrame f(selecting(b, all, SWORD));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    ASSERT_EQ(f.shown().size(), 10u);
    EXPECT_EQ(inv->position, 6);  // scrolled to the last item added
    inv->position = 0;
    const int32_t pressY = 10 + 3 * 32 + 5;
    f.touch(20, pressY, true);
    f.tick();
    EXPECT_EQ(inv->position, 0);
    f.touch(20, pressY - 64, true);
    f.tick();
    EXPECT_EQ(inv->position, 2);
    f.touch(20, pressY - 64 * 4, true);
    f.tick();
    EXPECT_EQ(inv->position, 6);
    EXPECT_EQ(inv->slider->position, 6);
    EXPECT_EQ(inv->slider->length, 4);
    EXPECT_EQ(inv->slider->total, 10);
    f.touch(20, pressY + 200, true);
    f.tick();
    EXPECT_EQ(inv->position, 0);
}

TEST(InventoryTouch, ActivationFollowsPressesInTheBox) {
    gvdwriter::InventoryBlock b;
    b.flags = gvdwriter::InventoryBlock::ACTIVATE;
    InvFrame f(selecting(b, {u"Sword", u"Shield", u"Potion"}, SWORD));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    f.touch(10 + 70, 20, true);
    f.tick();
    EXPECT_TRUE(inv->bActivated);
    EXPECT_EQ(inv->xCursor, 2);
    EXPECT_NE(inv->flags & CRunInventory::IFLAG_CURSOR, 0);
    EXPECT_EQ(f.globalValue(0), 0);  // without touch selection, a press selects nothing
    f.touch(300, 300, false);
    f.tick();
    EXPECT_FALSE(inv->bActivated);
    EXPECT_EQ(inv->flags & CRunInventory::IFLAG_CURSOR, 0);
}

}  // namespace invtouch
}  // namespace invtest
