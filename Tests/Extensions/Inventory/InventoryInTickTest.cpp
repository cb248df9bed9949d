// What the events of a tick read of the pictures after an inventory action changed the list: later
// events, and later actions of the same event, see each picture where the inventory now lays it
// out and shown or hidden as it now is, whatever comes between.
#include <gtest/gtest.h>

#include <algorithm>

#include "Extensions/Inventory/InventoryFixture.h"
#include "StringUtilities.h"

namespace invtest {
namespace intick {

EventRecord firstTime() { return everyTick(condition(-1, -6)); }
EventRecord whileGlobalSeven() { return everyTick(condition(-1, -8, -1, {eventparam::shortValue(50, 7), invCompare(0, 1)})); }
ExpressionWriter xOf(int oi) { return ExpressionWriter().object(2, 11, oi); }
EventRecord isVisible(int oi) { return condition(2, -29, oi); }
EventRecord setNumber(int k, int32_t v) { return setValue(k, ExpressionWriter().integer(v)); }

// Global 0: the Sword's x as an event after the change reads it; global 1: 1 when it reads it
// visible; global 2: its x read by the action right after the change, in the same event.
struct Reads {
    int32_t x, visible, xInEvent;
};

// A list of two cells of 32 pixels, Shield then Sword added at the start.
InvOptions shieldThenSword() {
    InvOptions o;
    gvdwriter::InventoryBlock b;
    b.width = 64;
    o.inventories = {b};
    o.program.event({firstTime()}, {invAction(0, {invText(u"Shield")}), invAction(0, {invText(u"Sword")})});
    return o;
}

// The Sword after the frame's first tick (null without an inventory).
CObject* swordAfterStart(InvFrame& f) {
    if (f.inventory() == nullptr) return nullptr;
    f.tick();
    return f.active(SWORD);
}

// A list of two cells of 32 pixels: Shield then Sword, each added once at the start; in the tick
// global 7 is set, `change` runs, then the events read the Sword.
struct InTick {
    explicit InTick(std::vector<EventRecord> start, std::vector<EventRecord> change, gvdwriter::InventoryBlock b = {}) {
        InvOptions o;
        b.width = 64;
        o.inventories = {b};
        o.program.event({firstTime()}, std::move(start));
        change.push_back(setValue(2, xOf(SWORD)));
        o.program.event({whileGlobalSeven()}, std::move(change));
        o.program.event({whileGlobalSeven()}, {setValue(0, xOf(SWORD)), setNumber(1, 0)});
        o.program.event({whileGlobalSeven(), isVisible(SWORD)}, {setNumber(1, 1)});
        frame = std::make_unique<InvFrame>(std::move(o));
    }
    Reads tick() {
        frame->app->getGlobalValueAt(7)->forceInt(1);
        frame->tick();
        frame->app->getGlobalValueAt(7)->forceInt(0);
        return {frame->globalValue(0), frame->globalValue(1), frame->globalValue(2)};
    }
    std::unique_ptr<InvFrame> frame;
};

TEST(InventoryInTick, LaterEventsReadThePicturesAsTheActionLeftThem) {
    const EventRecord addShield = invAction(0, {invText(u"Shield")}), addSword = invAction(0, {invText(u"Sword")});
    const struct {
        const char* what;
        std::vector<EventRecord> start, change;
        bool visible, moves;
    } cases[] = {
        {"added", {addShield}, {addSword}, true, true},
        {"added by its object", {addShield}, {invAction(6, {invObject(SWORD)})}, true, true},
        {"the item before it hidden", {addShield, addSword}, {invAction(4, {invText(u"Shield")})}, true, true},
        {"hidden", {addShield, addSword}, {invAction(4, {invText(u"Sword")})}, false, false},
        {"hidden by its object", {addShield, addSword}, {invAction(10, {invObject(SWORD)})}, false, false},
        // Laid out in its cell by the addition before the hide: shown again there.
        {"shown", {addShield, addSword, invAction(4, {invText(u"Sword")})}, {invAction(5, {invText(u"Sword")})}, true, false},
        {"the item before it shown", {addShield, addSword, invAction(4, {invText(u"Shield")})},
         {invAction(5, {invText(u"Shield")})}, true, true},
        {"the item before it deleted", {addShield, addSword}, {invAction(2, {invText(u"Shield")})}, true, true},
        {"hidden then deleted", {addShield, addSword}, {invAction(4, {invText(u"Sword")}), invAction(2, {invText(u"Sword")})}, false, false},
        {"hidden, deleted and added again", {addShield, addSword},
         {invAction(4, {invText(u"Sword")}), invAction(2, {invText(u"Sword")}), addSword}, true, false},
        {"the item before it hidden, then it deleted and added again", {addShield, addSword},
         {invAction(4, {invText(u"Shield")}), invAction(2, {invText(u"Sword")}), addSword}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InTick t(c.start, c.change);
        ASSERT_NE(t.frame->inventory(), nullptr);
        t.frame->tick();
        CObject* sword = t.frame->active(SWORD);
        ASSERT_NE(sword, nullptr);
        const int32_t before = sword->hoX;
        const Reads read = t.tick();
        // The picture after the tick stands where the inventory put it: the events read that.
        EXPECT_EQ(read.visible, c.visible ? 1 : 0);
        if (!c.visible) continue;
        EXPECT_FALSE(InvFrame::hidden(sword));
        EXPECT_EQ(read.x, sword->hoX);
        EXPECT_EQ(read.xInEvent, sword->hoX);
        if (c.moves) {
            EXPECT_NE(sword->hoX, before);
        }
        // Inside the inventory's box: the first or second cell.
        EXPECT_GE(sword->hoX, t.frame->host()->hoX);
        EXPECT_LT(sword->hoX, t.frame->host()->hoX + 64);
    }
}

// An item added and then deleted or hidden by the actions of one event: its picture was placed in
// its cell by the addition, and is hidden there.
TEST(InventoryInTick, AnItemAddedThenDeletedOrHiddenInOneEventLeavesItsPictureHiddenInItsCell) {
    for (int gone : {2, 4}) {
        SCOPED_TRACE(gone == 2 ? "deleted" : "hidden");
        InTick t({invAction(0, {invText(u"Shield")})}, {invAction(0, {invText(u"Sword")}), invAction(gone, {invText(u"Sword")})});
        ASSERT_NE(t.frame->inventory(), nullptr);
        t.frame->tick();
        CObject* sword = t.frame->active(SWORD);
        ASSERT_NE(sword, nullptr);
        const Reads read = t.tick();
        EXPECT_EQ(read.visible, 0);
        EXPECT_TRUE(InvFrame::hidden(sword));
        EXPECT_EQ(read.x, sword->hoX);
        EXPECT_GE(sword->hoX, t.frame->host()->hoX);
        EXPECT_LT(sword->hoX, t.frame->host()->hoX + 64);
    }
}

// A selection raises the inventory's own events from inside its action: they read the pictures as
// laid out after the actions before it, and what they change is read after the action.
TEST(InventoryInTick, EventsRaisedFromInsideAnActionReadThePicturesUpToDate) {
    InvOptions o = shieldThenSword();
    // Hiding the Shield moves the Sword to the first cell, under the cursor; the selection's
    // event reads the Sword there, then hides it.
    o.program.event({whileGlobalSeven()}, {invAction(4, {invText(u"Shield")}), invAction(16), setValue(2, xOf(SWORD))});
    o.program.event({invCondition(0, {invText(u"Sword")})},
                    {setValue(0, xOf(SWORD)), invAction(4, {invText(u"Sword")}), setValue(1, xOf(SWORD))});
    o.program.event({whileGlobalSeven(), isVisible(SWORD)}, {setNumber(3, 1)});
    InvFrame f(std::move(o));
    CObject* sword = swordAfterStart(f);
    ASSERT_NE(sword, nullptr);
    const int32_t second = sword->hoX;
    f.app->getGlobalValueAt(7)->forceInt(1);
    f.tick();
    EXPECT_EQ(f.globalString(0), u"");
    EXPECT_LT(f.globalValue(0), second);  // the first cell
    EXPECT_EQ(f.globalValue(0), f.globalValue(1));
    EXPECT_EQ(f.globalValue(3), 0);  // hidden by the raised event
    EXPECT_TRUE(InvFrame::hidden(sword));
    EXPECT_EQ(f.shown(), (std::vector<std::u16string>{}));
}

// Events raised outside the pass over the events (a click, queued and run after the tick's events)
// leave the pictures laid out when they end: what reads them next without a routine (the objects
// under the pointer, the dump, the next tick's movements) sees them up to date.
TEST(InventoryInTick, EventsRaisedAfterTheTickLeaveThePicturesUpToDate) {
    const EventRecord click = condition(-6, -5, -1, {eventparam::shortValue(32, 0)});
    const struct {
        const char* what;
        std::vector<EventRecord> change;
        bool swordShown;
    } cases[] = {
        {"the item before it hidden", {invAction(4, {invText(u"Shield")})}, true},
        {"hidden", {invAction(4, {invText(u"Sword")})}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InvOptions o = shieldThenSword();
        // The change is the event's last action: nothing after it reads the pictures.
        std::vector<EventRecord> change = {setNumber(3, 1)};
        change.insert(change.end(), c.change.begin(), c.change.end());
        o.program.event({click}, change);
        InvFrame f(std::move(o));
        CObject* sword = swordAfterStart(f);
        ASSERT_NE(sword, nullptr);
        const int32_t second = sword->hoX;
        ASSERT_FALSE(InvFrame::hidden(sword));
        f.app->mouseClicked(1);
        f.tick();
        ASSERT_EQ(f.globalValue(3), 1);  // the click's event ran
        EXPECT_EQ(InvFrame::hidden(sword), !c.swordShown);
        if (c.swordShown) {
            EXPECT_LT(sword->hoX, second);  // the first cell
        }
    }
}

// Emptied by deletes in the order the items were added, or the other, in one tick: every picture
// is hidden and the list is empty; items added again come back in order.
TEST(InventoryInTick, AListEmptiedByDeletesInOneTickHidesEveryPicture) {
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "last first" : "first first");
        InvOptions o;
        std::vector<EventRecord> fill, empty;
        for (int oi = SWORD; oi <= ROPE; oi++) fill.push_back(invAction(0, {invText(typeNameOf(oi))}));
        for (int k = 0; k < 10; k++) empty.push_back(invAction(2, {invText(typeNameOf(reverse ? ROPE - k : SWORD + k))}));
        empty.push_back(invAction(0, {invText(u"Gem")}));
        empty.push_back(invAction(0, {invText(u"Key")}));
        o.program.event({firstTime()}, fill);
        o.program.event({whileGlobalSeven()}, empty);
        o.program.event({whileGlobalSeven(), isVisible(SWORD)}, {setNumber(1, 1)});
        InvFrame f(std::move(o));
        ASSERT_NE(f.inventory(), nullptr);
        f.tick();
        ASSERT_EQ(f.shown().size(), 10u);
        f.app->getGlobalValueAt(7)->forceInt(1);
        f.tick();
        EXPECT_EQ(f.globalValue(1), 0);
        EXPECT_EQ(f.shown(), (std::vector<std::u16string>{u"Gem", u"Key"}));
        for (int oi = SWORD; oi <= ROPE; oi++)
            EXPECT_EQ(InvFrame::hidden(f.active(oi)), oi != GEM && oi != KEY) << textToUtf8(typeNameOf(oi));
    }
}

// Deleting while walking the display list by index: each delete names the item the list shows at
// the index now, so deleting the first item five times leaves the last five, and deleting the
// second every time leaves the first and the last three; the pictures of the deleted are hidden.
TEST(InventoryInTick, DeletesThatNameTheShownItemByIndexSeeTheListAsTheLastOneLeftIt) {
    const struct {
        int index;
        std::vector<std::u16string> left;
    } cases[] = {
        {0, {u"Coin", u"Key", u"Map", u"Rope"}},
        {1, {u"Sword", u"Key", u"Map", u"Rope"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        InvOptions o;
        std::vector<EventRecord> fill, walk;
        for (int oi = SWORD; oi <= ROPE; oi++)
            if (oi != POTION && oi != BOW) fill.push_back(invAction(0, {invText(typeNameOf(oi))}));
        for (int k = 0; k < 4; k++)
            walk.push_back(invAction(2, {eventparam::expression(45, 0, invExpression(9, {ExpressionWriter().integer(c.index)}))}));
        o.program.event({firstTime()}, fill);
        o.program.event({whileGlobalSeven()}, walk);
        InvFrame f(std::move(o));
        ASSERT_NE(f.inventory(), nullptr);
        f.tick();
        f.app->getGlobalValueAt(7)->forceInt(1);
        f.tick();
        EXPECT_EQ(f.shown(), c.left);
        for (int oi : {SWORD, SHIELD, GEM, RING, COIN}) {
            if (std::find(c.left.begin(), c.left.end(), typeNameOf(oi)) == c.left.end()) {
                EXPECT_TRUE(InvFrame::hidden(f.active(oi))) << textToUtf8(typeNameOf(oi));
            }
        }
    }
}

}  // namespace intick
}  // namespace invtest
