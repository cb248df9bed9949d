// The inventory object's actions, conditions and expressions played by the event program, two
// objects of one number through a deletion and a load, and the inventory file saved to Caches and
// loaded from Caches or the bundle.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Extensions/Inventory/InventoryFixture.h"
#include "StringUtilities.h"
#include "Support/LogCapture.h"

namespace invtest {
namespace invevents {

void tmpWrite(const InvFrame& f, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(f.caches / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// True the first time only.
EventRecord firstTime() { return everyTick(condition(-1, -6)); }
// True while global value 7 is 1.
EventRecord whileGlobalSeven() { return everyTick(condition(-1, -8, -1, {eventparam::shortValue(50, 7), invCompare(0, 1)})); }

// The items of inventory `number`, as "name quantity/maximum".
std::vector<std::string> items(const InvFrame& f, int32_t number = 0) {
    std::vector<std::string> out;
    for (const auto& item : f.model().list)
        if (item->number == number)
            out.push_back(textToUtf8(item->pName) + " " + std::to_string(item->quantity) + "/" + std::to_string(item->maximum));
    return out;
}

InvOptions withActions(std::vector<EventRecord> actions, gvdwriter::InventoryBlock block = {}) {
    InvOptions o;
    o.inventories = {block};
    o.program.event({firstTime()}, std::move(actions));
    return o;
}

gvdwriter::InventoryBlock gridBlock() {
    gvdwriter::InventoryBlock b;
    b.type = 1;
    b.width = 96;
    b.height = 64;
    return b;
}

TEST(InventoryActions, TableOfActionsOnTheList) {
    using V = std::vector<std::string>;
    const struct {
        const char* what;
        std::vector<EventRecord> actions;
        V expected;
    } cases[] = {
        {"0 adds one", {invAction(0, {invText(u"Sword")}), invAction(0, {invText(u"Sword")})}, V{"Sword 2/10"}},
        {"1 adds n, nothing for n < 0, an item of 0 for n = 0",
         {invAction(1, {invText(u"Sword"), invNumber(4)}), invAction(1, {invText(u"Shield"), invNumber(-1)}),
          invAction(1, {invText(u"Gem"), invNumber(0)})},
         V{"Sword 4/10", "Gem 0/10"}},
        {"2 and 3 subtract, the last unit removes",
         {invAction(1, {invText(u"Sword"), invNumber(3)}), invAction(2, {invText(u"Sword")}),
          invAction(1, {invText(u"Gem"), invNumber(2)}), invAction(3, {invText(u"Gem"), invNumber(2)}),
          invAction(3, {invText(u"Sword"), invNumber(-5)})},
         V{"Sword 2/10"}},
        {"6 to 9 take the object's type",
         {invAction(6, {invObject(SHIELD)}, INV), invAction(7, {invObject(POTION), invNumber(5)}),
          invAction(9, {invObject(POTION), invNumber(2)}), invAction(8, {invObject(SHIELD)})},
         V{"Potion 3/10"}},
        {"21 and 22 set the maximum, not below 0",
         {invAction(1, {invText(u"Sword"), invNumber(8)}), invAction(21, {invText(u"Sword"), invNumber(3)}),
          invAction(21, {invText(u"Sword"), invNumber(-1)}), invAction(6, {invObject(GEM)}),
          invAction(22, {invObject(GEM), invNumber(0)})},
         V{"Sword 3/3", "Gem 1/1"}},
        {"37 to 40 add at a list position",
         {invAction(0, {invText(u"Sword")}), invAction(0, {invText(u"Shield")}),
          invAction(39, {invText(u"Gem"), invNumber(1)}), invAction(40, {invText(u"Potion"), invNumber(0), invNumber(2)}),
          invAction(37, {invObject(BOW), invNumber(-1)}), invAction(38, {invObject(SWORD), invNumber(9), invNumber(1)})},
         V{"Potion 2/10", "Bow 1/10", "Gem 1/10", "Shield 1/10", "Sword 1/10"}},
        {"29 to 34 do nothing in list mode",
         {invAction(31, {invText(u"Sword"), invNumber(0), invNumber(0)}),
          invAction(32, {invText(u"Sword"), invNumber(2), invNumber(0), invNumber(0)}),
          invAction(29, {invObject(SWORD), invNumber(0), invNumber(0)})},
         V{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InvFrame f(withActions(c.actions));
        ASSERT_NE(f.inventory(), nullptr);
        EXPECT_EQ(items(f), c.expected);
    }
}

TEST(InventoryActions, DeletingTheLastUnitHidesItsPictureWhichTheListNoLongerPlaces) {
    InvFrame f(withActions({invAction(0, {invText(u"Sword")}), invAction(0, {invText(u"Shield")})}));
    f.tick();
    CObject* sword = f.active(SWORD);
    ASSERT_NE(sword, nullptr);
    EXPECT_FALSE(InvFrame::hidden(sword));
    const int32_t x = sword->hoX;
    f.inventory()->delItem(u"Sword", 1);
    EXPECT_TRUE(InvFrame::hidden(sword));
    EXPECT_EQ(f.shown(), std::vector<std::u16string>{u"Shield"});
    f.ticks(2);
    EXPECT_TRUE(InvFrame::hidden(sword));
    EXPECT_EQ(sword->hoX, x);
}

TEST(InventoryActions, AnItemWhosePictureIsDestroyedLeavesTheInventory) {
    InvOptions o = withActions({invAction(0, {invText(u"Sword")}), invAction(0, {invText(u"Shield")})});
    gvdwriter::InventoryBlock other;
    o.inventories.push_back(other);
    InvFrame f(std::move(o));
    f.inventory(INV2)->UpdateDisplayList();
    f.run->f_KillObject(f.active(SWORD)->hoNumber, true);
    f.tick();
    // The first object forgets the item, and the second, of the same number, with it.
    EXPECT_EQ(items(f), std::vector<std::string>{"Shield 1/10"});
    EXPECT_EQ(f.shown(INV), std::vector<std::u16string>{u"Shield"});
    EXPECT_EQ(f.shown(INV2), std::vector<std::u16string>{u"Shield"});
}

// The picture destroyed by the event that added its item, or by one after another change of the
// list: the list had the item shown when the picture went, so the item leaves with it.
TEST(InventoryActions, AnItemWhosePictureIsDestroyedInTheTickOfAChangeLeavesTheInventory) {
    const struct {
        const char* what;
        std::vector<EventRecord> first, second;
    } cases[] = {
        {"added and destroyed in one event",
         {invAction(0, {invText(u"Sword")}), invAction(0, {invText(u"Shield")}), action(2, 24, SWORD)},
         {}},
        {"shown before, destroyed after another item's add",
         {invAction(0, {invText(u"Sword")}), invAction(0, {invText(u"Shield")})},
         {invAction(0, {invText(u"Gem")}), action(2, 24, SWORD)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InvOptions o = withActions(c.first);
        o.program.event({whileGlobalSeven()}, c.second);
        InvFrame f(std::move(o));
        ASSERT_NE(f.inventory(), nullptr);
        f.tick();
        f.app->getGlobalValueAt(7)->forceInt(1);
        f.tick();
        f.app->getGlobalValueAt(7)->forceInt(0);
        f.ticks(2);
        EXPECT_EQ(f.active(SWORD), nullptr);
        std::vector<std::string> want = {"Shield 1/10"};
        if (!c.second.empty()) want.push_back("Gem 1/10");
        EXPECT_EQ(items(f), want);
    }
}

// An item hidden or deleted by an event has its picture hidden by the end of that tick, whether
// the inventory is drawn or not.
TEST(InventoryActions, APictureIsHiddenInTheTickItsItemIsHiddenOrDeleted) {
    const struct {
        const char* what;
        EventRecord change;
        bool inventoryHidden;
    } cases[] = {
        {"hidden item, inventory drawn", invAction(4, {invText(u"Sword")}), false},
        {"hidden item, inventory hidden", invAction(4, {invText(u"Sword")}), true},
        {"below the quantity shown, inventory hidden", invAction(3, {invText(u"Sword"), invNumber(1)}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gvdwriter::InventoryBlock b;
        b.showQuantity = 2;
        InvOptions o = withActions({invAction(1, {invText(u"Sword"), invNumber(2)}), invAction(1, {invText(u"Shield"), invNumber(2)})}, b);
        o.program.event({whileGlobalSeven()}, {c.change});
        InvFrame f(std::move(o));
        ASSERT_NE(f.inventory(), nullptr);
        f.tick();
        CObject* sword = f.active(SWORD);
        ASSERT_NE(sword, nullptr);
        ASSERT_FALSE(InvFrame::hidden(sword));
        if (c.inventoryHidden) CRun::objectHide(f.host());
        f.tick();
        f.app->getGlobalValueAt(7)->forceInt(1);
        f.tick();
        EXPECT_TRUE(InvFrame::hidden(sword));
    }
}

TEST(InventoryActions, FlagsStringsPropertiesAndTheCursor) {
    gvdwriter::InventoryBlock b;
    b.width = 64;  // two cells
    InvFrame f(withActions(
        {invAction(1, {invText(u"Sword"), invNumber(2)}), invAction(0, {invText(u"Shield")}), invAction(0, {invText(u"Gem")}),
         invAction(4, {invText(u"Shield")}), invAction(10, {invObject(GEM)}), invAction(11, {invObject(GEM)}),
         invAction(18, {invText(u"Sword"), invText(u"%q of %m")}), invAction(19, {invObject(GEM), invText(u"g")}),
         invAction(28, {invText(u"Sword"), invText(u"edge"), invNumber(4)}),
         invAction(25, {invObject(SWORD), invText(u"edge"), invNumber(3)}),
         invAction(26, {invText(u"Sword"), invText(u"edge"), invNumber(0), invNumber(5)}),
         invAction(27, {invObject(GEM), invText(u"shine"), invNumber(2), invNumber(1)}), invAction(13), invAction(13),
         invAction(17, {invNumber(1)}), invAction(20, {invNumber(1)})},
        b));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    CInventoryList& m = f.model();
    EXPECT_EQ(m.GetFlags(0, u"Shield"), 0);
    EXPECT_EQ(m.GetFlags(0, u"Gem"), 1);
    EXPECT_EQ(*m.GetDisplayString(0, u"Sword"), u"%q of %m");
    EXPECT_EQ(*m.GetDisplayString(0, u"Gem"), u"g");
    EXPECT_EQ(m.GetProperty(0, u"Sword", u"edge"), 5);
    ASSERT_NE(m.GetItem(0, u"Gem")->FindProperty(u"shine"), nullptr);
    EXPECT_EQ(m.GetItem(0, u"Gem")->FindProperty(u"shine")->minimum, 2);
    EXPECT_EQ(m.GetProperty(0, u"Gem", u"shine"), 2);  // the maximum below the minimum: the minimum wins
    EXPECT_EQ(f.shown(), (std::vector<std::u16string>{u"Sword", u"Gem"}));
    // Two steps right on a two-cell page of two items: the cursor stops at the edge, the page at 0.
    EXPECT_EQ(inv->xCursor, 1);
    EXPECT_EQ(inv->position, 0);
    EXPECT_EQ(inv->flags & (CRunInventory::IFLAG_CURSOR | CRunInventory::IFLAG_FORCECURSOR),
              CRunInventory::IFLAG_CURSOR | CRunInventory::IFLAG_FORCECURSOR);
    EXPECT_TRUE(inv->bActivated);
    EXPECT_NE(inv->flags & CRunInventory::IFLAG_ACTIVATE, 0);
}

TEST(InventoryActions, TheLastPageWhateverTheNumberAndInListModeOnly) {
    gvdwriter::InventoryBlock b;
    b.width = 64;
    b.height = 64;  // four cells
    std::vector<EventRecord> adds;
    for (int oi : {SWORD, SHIELD, POTION, BOW, GEM}) adds.push_back(invAction(6, {invObject(oi)}));
    InvOptions o = withActions(adds, b);
    o.program.event({invCondition(4, {invText(u"Gem")})}, {invAction(23, {invNumber(99)})});
    InvFrame f(std::move(o));
    ASSERT_EQ(f.shown().size(), 5u);
    EXPECT_EQ(f.inventory()->position, 1);
    // A grid ignores them.
    gvdwriter::InventoryBlock g = gridBlock();
    InvOptions og = withActions({invAction(24, {invNumber(0)})}, g);
    InvFrame grid(std::move(og));
    EXPECT_EQ(grid.inventory()->position, 0);
}

TEST(InventoryActions, GridAdditionsAndTheirCells) {
    InvFrame f(withActions(
        {invAction(0, {invText(u"Bow")}), invAction(31, {invText(u"Sword"), invNumber(0), invNumber(1)}),
         invAction(32, {invText(u"Gem"), invNumber(3), invNumber(2), invNumber(1)}),
         invAction(29, {invObject(SHIELD), invNumber(2), invNumber(0)}),  // taken by the bow
         invAction(30, {invObject(POTION), invNumber(2), invNumber(7), invNumber(0)})},  // outside the grid
        gridBlock()));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    ASSERT_EQ(inv->nColumns, 3);
    ASSERT_EQ(inv->nLines, 2);
    EXPECT_EQ(items(f), (std::vector<std::string>{"Bow 1/10", "Sword 1/10", "Gem 3/10"}));
    const int32_t bow = f.active(BOW)->fixedValue(), sword = f.active(SWORD)->fixedValue(), gem = f.active(GEM)->fixedValue();
    EXPECT_EQ(inv->pGrid, (std::vector<int32_t>{bow, bow, bow, sword, 0, gem}));
    // One more bow moves it to the first cell where its block fits, its own cells counting as taken:
    // none is left, so nothing changes.
    inv->addItem(u"Bow", 1);
    EXPECT_EQ(f.model().GetQuantity(0, u"Bow"), 1);
    // Once the sword's line is free on the right, no 3-cell block fits there either; a gem moves to
    // the first free cell.
    inv->addItem(u"Gem", 1);
    EXPECT_EQ(f.model().GetQuantity(0, u"Gem"), 4);
    EXPECT_EQ(f.model().GetItem(0, u"Gem")->x, 1);
    EXPECT_EQ(f.model().GetItem(0, u"Gem")->y, 1);
    // Actions 37 to 40 do nothing in a grid.
    inv->addListItemAt(u"Potion", 0, 1);
    EXPECT_EQ(f.model().GetItem(0, u"Potion"), nullptr);
}

TEST(InventoryConditions, TableOfConditions) {
    // A grid of 3 by 2 cells: the sword at (0, 0), the shield at (1, 0).
    const struct {
        const char* what;
        EventRecord condition;
        int32_t expected;
    } cases[] = {
        {"1 equal", invCondition(1, {invText(u"Sword"), invCompare(0, 3)}), 1},
        {"1 greater", invCondition(1, {invText(u"Sword"), invCompare(5, 3)}), 0},
        {"1 absent, whatever the comparison", invCondition(1, {invText(u"Missing"), invCompare(1, 3)}), 0},
        {"3 of a shown type", invCondition(3, {invObject(SWORD), invCompare(4, 2)}), 1},
        {"3 of a type not shown", invCondition(3, {invObject(POTION), invCompare(1, 2)}), 0},
        {"4 present", invCondition(4, {invText(u"Shield")}), 1},
        {"4 with another case", invCondition(4, {invText(u"shield")}), 0},
        {"5 present", invCondition(5, {invObject(SHIELD)}), 1},
        {"5 absent", invCondition(5, {invObject(GEM)}), 0},
        {"8 on a free cell", invCondition(8, {invObject(GEM), invNumber(0), invNumber(1)}), 1},
        {"8 on a taken cell", invCondition(8, {invObject(GEM), invNumber(0), invNumber(0)}), 0},
        {"9 a block of 3 on a free line", invCondition(9, {invText(u"Bow"), invNumber(0), invNumber(1)}), 1},
        {"9 a block past the right edge", invCondition(9, {invText(u"Bow"), invNumber(1), invNumber(1)}), 0},
        {"9 outside the grid", invCondition(9, {invText(u"Gem"), invNumber(3), invNumber(0)}), 0},
        {"0 with nothing selected", invCondition(0, {invText(u"Sword")}), 0},
        {"6 with nothing under the cursor", invCondition(6, {invText(u"Sword")}), 0},
        {"a number past the list", invCondition(12, {}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InvOptions o = withActions({invAction(1, {invText(u"Sword"), invNumber(3)}), invAction(0, {invText(u"Shield")})}, gridBlock());
        o.program.event({invAlways(), c.condition}, {setValue(0, ExpressionWriter().integer(1))});
        InvFrame f(std::move(o));
        ASSERT_NE(f.inventory(), nullptr);
        f.tick();
        EXPECT_EQ(f.globalValue(0), c.expected);
    }
}

TEST(InventoryConditions, CanAddHighlightsTheOneCell) {
    InvFrame f(withActions({invAction(0, {invText(u"Sword")})}, gridBlock()));
    CRunInventory* inv = f.inventory();
    ASSERT_NE(inv, nullptr);
    EXPECT_TRUE(inv->GridCanAdd(u"Bow", 0, 1, true));
    EXPECT_TRUE(inv->bDropItem);
    const int32_t x = inv->ho->hoX - f.run->rhWindowX, y = inv->ho->hoY - f.run->rhWindowY;
    EXPECT_EQ(inv->rcDrop.left, x);
    EXPECT_EQ(inv->rcDrop.top, y + 32);
    EXPECT_EQ(inv->rcDrop.right, x + 32);
    EXPECT_EQ(inv->rcDrop.bottom, y + 64);
    // The drop action's rectangle is the block's, taken or not, and moves the cursor.
    inv->HilightDrop(u"Bow", 0, 0);
    EXPECT_EQ(inv->rcDrop.right, x + 96);
    EXPECT_EQ(inv->rcDrop.bottom, y + 32);
    EXPECT_EQ(inv->xCursor, 0);
    inv->HilightDrop(u"Bow", 1, 0);  // does not fit: nothing
    EXPECT_EQ(inv->xCursor, 0);
}

TEST(InventoryExpressions, TableOfExpressions) {
    InvOptions o = withActions({invAction(1, {invText(u"Sword"), invNumber(3)}), invAction(0, {invText(u"Shield")}),
                                invAction(1, {invText(u"Gem"), invNumber(2)}), invAction(21, {invText(u"Gem"), invNumber(4)}),
                                invAction(28, {invText(u"Sword"), invText(u"edge"), invNumber(7)})});
    auto n = [](int32_t v) { return ExpressionWriter().integer(v); };
    auto t = [](std::u16string_view v) { return ExpressionWriter().string(v); };
    o.program.event({invAlways()},
                    {setValue(0, invExpression(0, {t(u"Sword")})), setValue(1, invExpression(10, {t(u"Gem")})),
                     setValue(2, invExpression(12, {n(1)})), setValue(3, invExpression(11, {n(2)})),
                     setValue(4, invExpression(13, {t(u"Sword"), t(u"edge")})),
                     setValue(5, invExpression(14, {n(0), t(u"edge")})), setValue(6, invExpression(5)),
                     setValue(7, invExpression(0, {t(u"Missing")})), setString(0, invExpression(9, {n(2)})),
                     setString(1, invExpression(9, {n(-1)})), setString(2, invExpression(2)),
                     setString(3, invExpression(9, {n(3)}))});
    InvFrame f(std::move(o));
    ASSERT_NE(f.inventory(), nullptr);
    f.tick();
    const int32_t values[] = {3, 4, 1, 4, 7, 7, 3, 0};
    for (int k = 0; k < 8; k++) EXPECT_EQ(f.globalValue(k), values[k]) << "value " << k;
    EXPECT_EQ(f.globalString(0), u"Gem");
    EXPECT_EQ(f.globalString(1), u"");
    EXPECT_EQ(f.globalString(2), u"");
    EXPECT_EQ(f.globalString(3), u"");
    // The page and the counts of the visible part.
    CRunInventory* inv = f.inventory();
    inv->position = 7;
    inv->nColumns = 3;
    inv->nLines = 1;
    EXPECT_EQ(inv->expression(4)->getInt(), 2);
    EXPECT_EQ(inv->expression(3)->getInt(), 7);
    EXPECT_EQ(inv->expression(6)->getInt(), -4);  // as written: the count less the position
    EXPECT_EQ(inv->expression(7)->getInt(), -1);
    EXPECT_EQ(inv->expression(15)->getInt(), 0);
}

// ---------------------------------------------------------------------------------------------
// Two objects of one number

TEST(InventoryShared, ARemovalRebuildsTheOtherObjectsOfTheNumberAtOnce) {
    InvOptions o;
    gvdwriter::InventoryBlock other;
    other.number = 0;
    gvdwriter::InventoryBlock third;
    third.number = 1;
    o.inventories = {gvdwriter::InventoryBlock{}, other, third};
    o.program.event({firstTime()}, {invAction(0, {invText(u"Sword")}), invAction(0, {invText(u"Shield")})});
    InvFrame f(std::move(o));
    CRunInventory* a = f.inventory(INV);
    CRunInventory* b = f.inventory(INV2);
    CRunInventory* c = f.inventory(INV2 + 1);
    ASSERT_TRUE(a && b && c);
    b->UpdateDisplayList();
    EXPECT_EQ(f.shown(INV2), (std::vector<std::u16string>{u"Sword", u"Shield"}));
    // The first object deletes the sword: the second forgets it at once, before any handling.
    a->delItem(u"Sword", 1);
    EXPECT_EQ(f.shown(INV2), std::vector<std::u16string>{u"Shield"});
    // A deletion through the list's own operation, by the other object.
    b->addItem(u"Shield", -1);
    EXPECT_TRUE(f.shown(INV).empty());
    // A load replaces every inventory: every object rebuilds, whatever its number.
    f.model().AddItem(1, u"Gem", 1, 1, u"");
    c->UpdateDisplayList();
    ASSERT_EQ(f.shown(INV2 + 1), std::vector<std::u16string>{u"Gem"});
    std::filesystem::create_directories(f.caches);
    tmpWrite(f, "bag.inv", gvdwriter::inventoryFile({{0, 1, 2, 5, 0, 0, u"Potion", u"", {}}}));
    a->load(u"bag.inv");
    EXPECT_EQ(f.shown(INV), std::vector<std::u16string>{u"Potion"});
    EXPECT_EQ(f.shown(INV2), std::vector<std::u16string>{u"Potion"});
    EXPECT_TRUE(f.shown(INV2 + 1).empty());
    f.ticks(3);
    EXPECT_FALSE(InvFrame::hidden(f.active(POTION)));
}

// Every change one object makes reaches the other object of its number at once, before either is
// handled again: the event reads the other's display list right after each action.
TEST(InventoryShared, EveryChangeReachesTheOtherObjectOfTheNumberAtOnce) {
    InvOptions o;
    gvdwriter::InventoryBlock other, third;
    third.number = 1;
    o.inventories = {gvdwriter::InventoryBlock{}, other, third};
    auto n = [](int32_t v) { return ExpressionWriter().integer(v); };
    o.program.event({firstTime()},
                    {invAction(0, {invText(u"Sword")}), invAction(0, {invText(u"Shield")}),
                     setValue(0, invExpression(5, {}, INV2)),
                     invAction(4, {invText(u"Shield")}),  // hidden
                     setValue(1, invExpression(5, {}, INV2)),
                     invAction(5, {invText(u"Shield")}),  // shown again
                     setValue(2, invExpression(5, {}, INV2)),
                     invAction(39, {invText(u"Gem"), invNumber(0)}),  // before the sword
                     setString(0, invExpression(9, {n(0)}, INV2)), setValue(3, invExpression(5, {}, INV2)),
                     setValue(4, invExpression(5, {}, INV2 + 1)), setString(1, invExpression(9, {n(2)}, INV2))});
    InvFrame f(std::move(o));
    ASSERT_NE(f.inventory(INV2), nullptr);
    const int32_t totals[] = {2, 1, 2, 3, 0};
    for (int k = 0; k < 5; k++) EXPECT_EQ(f.globalValue(k), totals[k]) << "value " << k;
    EXPECT_EQ(f.globalString(0), u"Gem");
    EXPECT_EQ(f.globalString(1), u"Shield");
    EXPECT_EQ(f.shown(INV2), f.shown(INV));
}

// Adds wait for the next read of the list: one event fills the first object while the second
// deletes an item the first still held, and each read answers as if every action had rebuilt at
// once. A page holds three cells: after Sword, Potion, Bow and Gem the first object shows from 1.
TEST(InventoryShared, AListFilledInOneEventReadsAsRebuiltAfterEachAction) {
    InvOptions o;
    gvdwriter::InventoryBlock other;
    o.inventories = {gvdwriter::InventoryBlock{}, other};
    auto n = [](int32_t v) { return ExpressionWriter().integer(v); };
    o.program.event({firstTime()},
                    {invAction(0, {invText(u"Sword")}), invAction(0, {invText(u"Shield")}),
                     setValue(0, invExpression(5)),                        // 2 shown
                     invAction(2, {invText(u"Shield")}, INV2),            // gone from the list
                     invAction(0, {invText(u"Potion")}), invAction(0, {invText(u"Bow")}),
                     invAction(0, {invText(u"Gem")}), invAction(0, {invText(u"Gem")}),
                     setValue(1, invExpression(5)), setValue(2, invExpression(3)),
                     setValue(3, invExpression(0, {ExpressionWriter().string(u"Gem")})),
                     setString(0, invExpression(9, {n(3)}, INV2)), setValue(4, invExpression(3, {}, INV2))});
    InvFrame f(std::move(o));
    ASSERT_NE(f.inventory(INV2), nullptr);
    const int32_t values[] = {2, 4, 1, 2, 0};
    for (int k = 0; k < 5; k++) EXPECT_EQ(f.globalValue(k), values[k]) << "value " << k;
    EXPECT_EQ(f.globalString(0), u"Gem");
    EXPECT_EQ(f.shown(INV), (std::vector<std::u16string>{u"Sword", u"Potion", u"Bow", u"Gem"}));
    EXPECT_EQ(f.shown(INV2), f.shown(INV));
}

}  // namespace invevents
}  // namespace invtest
