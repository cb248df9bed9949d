// The inventory as each action leaves it: a run of actions in one event scrolls the page after
// each action to the list as that action left it, and what the expressions and the pictures show
// at the end of the run and from the next handling follows, whether the object is drawn as a
// sprite or at each redraw it asks for. Fills and empties from loops and from plain events leave
// the same list as the actions one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Extensions/Inventory/InventoryFixture.h"
#include "StringUtilities.h"

namespace invtest {
namespace eachaction {

constexpr int EXP_POSITION = 3, EXP_DISPLAYED = 6;
// Names in the order of their letters, so that a sorted list holds them so.
const char16_t* const A = u"Coin";
const char16_t* const B = u"Gem";
const char16_t* const C = u"Key";
const char16_t* const D = u"Map";
const char16_t* const H = u"Rope";

EventRecord firstTime() { return everyTick(condition(-1, -6)); }
EventRecord whileGlobal(int k, int32_t v) {
    return everyTick(condition(-1, -8, -1, {eventparam::shortValue(50, k), invCompare(0, v)}));
}
EventRecord add(const char16_t* name) { return invAction(0, {invText(name)}); }
EventRecord del(const char16_t* name) { return invAction(2, {invText(name)}); }
EventRecord hide(const char16_t* name) { return invAction(4, {invText(name)}); }
EventRecord show(const char16_t* name) { return invAction(5, {invText(name)}); }
int oiNamed(const char16_t* name) {
    for (int oi = SWORD; oi <= ROPE; oi++)
        if (std::u16string(typeNameOf(oi)) == name) return oi;
    return 0;
}

// A list of one column and two lines of 32-pixel cells, sorted or not.
gvdwriter::InventoryBlock pageOfTwo(bool sorted) {
    gvdwriter::InventoryBlock b;
    b.width = 32;
    b.height = 64;
    if (sorted) b.flags |= gvdwriter::InventoryBlock::SORT;
    return b;
}

struct Reading {
    int32_t position, displayed;
    std::vector<std::u16string> page;  // the pictures shown, in the display list's order
    bool operator==(const Reading&) const = default;
};
std::string describe(const Reading& r) {
    std::string s = "position " + std::to_string(r.position) + ", displayed " + std::to_string(r.displayed) + ", shown";
    for (const std::u16string& n : r.page) s += " " + textToUtf8(n);
    return s;
}

// The list of one column and two lines; the start's actions in the first tick, then, in the tick
// global 7 is 1, the run of actions and the expressions read into globals 0 and 1 by the event
// that follows them; in the ticks after, the expressions read into globals 2 and 3.
struct Page {
    Page(bool sorted, uint32_t oeFlags, std::vector<EventRecord> start, std::vector<EventRecord> run) {
        InvOptions o;
        o.inventories = {pageOfTwo(sorted)};
        o.inventoryOeFlags = oeFlags;
        o.program.event({firstTime()}, std::move(start));
        o.program.event({whileGlobal(7, 1)}, std::move(run));
        o.program.event({whileGlobal(7, 1)}, {setValue(0, invExpression(EXP_POSITION)), setValue(1, invExpression(EXP_DISPLAYED))});
        o.program.event({whileGlobal(7, 0)}, {setValue(2, invExpression(EXP_POSITION)), setValue(3, invExpression(EXP_DISPLAYED))});
        frame = std::make_unique<InvFrame>(std::move(o));
    }
    // The pictures of the display list that are shown.
    std::vector<std::u16string> shownPictures() const {
        std::vector<std::u16string> out;
        CRunInventory* inv = frame->inventory();
        for (size_t i = 0; i < inv->displayList.size(); i++) {
            CObject* o = inv->GetHO(inv->objectList[i]);
            if (o != nullptr && !InvFrame::hidden(o)) out.push_back(inv->displayList[i]->pName);
        }
        return out;
    }
    // The frame's drawing of a sprite (the tests' run draws no sprites).
    void drawAsSprite(uint32_t oeFlags) {
        if ((oeFlags & gvdwriter::oeflags::sprites) != 0) frame->inventory()->displayRunObject(nullptr);
    }
    std::unique_ptr<InvFrame> frame;
};

TEST(InventoryEachAction, TheRunOfActionsScrollsAfterEachAndTheNextHandlingKeepsThePageInTheList) {
    const std::vector<EventRecord> ab = {add(A), add(B)};
    const std::vector<EventRecord> ahb = {add(A), add(H), add(B), hide(H)};
    const struct {
        const char* what;
        bool sorted;
        std::vector<EventRecord> start, run;
        // At the end of the run (the frame's drawing done), then from the next handling on.
        Reading inRun, next;
        // The pictures shown without the sprite flag, when the last redraw came before a scroll.
        std::optional<std::vector<std::u16string>> redrawn = std::nullopt;
    } cases[] = {
        // D at 2 scrolls the page to 1; C then sorts in at 2, inside the page.
        {"sorted, add D, add C", true, ab, {add(D), add(C)}, {1, 2, {B, C}}, {1, 2, {B, C}}},
        // Not sorted, C comes last and the page follows it; C's redraw laid out the page at 1.
        {"add D, add C", false, ab, {add(D), add(C)}, {2, 2, {D, C}}, {2, 2, {D, C}}, std::vector<std::u16string>{B, D}},
        // C at 2 scrolls to 1; H shown after it enters before B and does not scroll.
        {"[A H B], add C, show H", false, ahb, {add(C), show(H)}, {1, 2, {H, B}}, {1, 2, {H, B}}},
        {"sorted [A H B], add C, show H", true, ahb, {add(C), show(H)}, {1, 2, {B, C}}, {1, 2, {B, C}}},
        // C at 2 scrolls to 1; the delete leaves a list of two that the next handling pages back to 0.
        {"add C, delete A", false, ab, {add(C), del(A)}, {1, 1, {C}}, {0, 2, {B, C}}},
        {"sorted, add C, delete A", true, ab, {add(C), del(A)}, {1, 1, {C}}, {0, 2, {B, C}}},
    };
    for (const uint32_t oeFlags : {0u, gvdwriter::oeflags::sprites})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (oeFlags != 0 ? ", drawn as a sprite" : ", drawn at each redraw"));
            Page p(c.sorted, oeFlags, c.start, c.run);
            ASSERT_NE(p.frame->inventory(), nullptr);
            p.frame->tick();
            p.drawAsSprite(oeFlags);
            p.frame->app->getGlobalValueAt(7)->forceInt(1);
            p.frame->tick();
            p.drawAsSprite(oeFlags);
            Reading want = c.inRun, wantNext = c.next;
            if (oeFlags == 0 && c.redrawn) want.page = wantNext.page = *c.redrawn;
            const Reading inRun{p.frame->globalValue(0), p.frame->globalValue(1), p.shownPictures()};
            EXPECT_EQ(inRun, want) << describe(inRun);
            p.frame->app->getGlobalValueAt(7)->forceInt(0);
            for (int t = 0; t < 2; t++) {
                p.frame->tick();
                p.drawAsSprite(oeFlags);
            }
            const Reading next{p.frame->globalValue(2), p.frame->globalValue(3), p.shownPictures()};
            EXPECT_EQ(next, wantNext) << describe(next);
        }
}

// Without the sprite flag, each action's redraw lays the page out before the action scrolls: the
// picture that enters off the page is hidden where it stood, and the next layout places it on the
// page as it now is.
TEST(InventoryEachAction, WithoutTheSpriteFlagTheRedrawComesBeforeTheScroll) {
    Page p(false, 0, {add(A), add(B)}, {add(C)});
    ASSERT_NE(p.frame->inventory(), nullptr);
    p.frame->tick();
    CRunInventory* inv = p.frame->inventory();
    CObject *a = p.frame->active(oiNamed(A)), *b = p.frame->active(oiNamed(B)), *c = p.frame->active(oiNamed(C));
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    auto at = [](const CObject* o) { return std::make_pair(static_cast<int32_t>(o->hoX), static_cast<int32_t>(o->hoY)); };
    const auto firstCell = at(a), secondCell = at(b), stood = at(c);
    p.frame->app->getGlobalValueAt(7)->forceInt(1);
    p.frame->tick();
    EXPECT_EQ(inv->position, 1);
    EXPECT_TRUE(InvFrame::hidden(c));
    EXPECT_EQ(at(c), stood);
    EXPECT_FALSE(InvFrame::hidden(b));
    inv->bUpdateList = true;
    inv->displayRunObject(nullptr);
    EXPECT_TRUE(InvFrame::hidden(a));
    EXPECT_EQ(at(b), firstCell);
    EXPECT_EQ(at(c), secondCell);
    EXPECT_FALSE(InvFrame::hidden(c));
}

// The display lists as each change leaves them in place, against a rebuild from the whole list:
// random adds, deletes, hides, shows, maxima and additions at list positions, on a list sorted or
// not, alone or with a second object of the number, sorted, with another quantity shown (the two
// then show pictures the other hides: only their lists are compared), over items of which some
// have no picture. After every change each object holds what a rebuild gives, and its page laid
// out shows and hides the pictures as a rebuild's layout does.
TEST(InventoryEachAction, EveryChangeLeavesWhatARebuildGives) {
    for (const int config : {0, 1, 2}) {
        const bool sorted = config == 1, pair = config == 2;
        SCOPED_TRACE(pair ? "two objects" : sorted ? "sorted" : "in the list's order");
        InvOptions o;
        gvdwriter::InventoryBlock a, b;
        a.width = 64;
        a.height = 64;
        if (sorted) a.flags |= gvdwriter::InventoryBlock::SORT;
        b.flags |= gvdwriter::InventoryBlock::SORT;
        b.showQuantity = 3;
        o.inventories = {a};
        if (pair) o.inventories.push_back(b);
        o.extraTypes = 12;
        for (int k = 0; k < 12; k++) o.actives.push_back({EXTRA_TYPES + k, 300, 10 + 10 * k});
        InvFrame f(std::move(o));
        CRunInventory* first = f.inventory();
        CRunInventory* second = pair ? f.inventory(INV2) : first;
        ASSERT_TRUE(first != nullptr && second != nullptr);
        // Items 12 to 15 have no picture.
        std::mt19937 random(sorted ? 7 : 11);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        auto state = [&](CRunInventory* inv) { return std::make_pair(inv->displayList, inv->objectList); };
        auto pictures = [&] {
            std::vector<bool> hidden;
            for (int k = 0; k < 12; k++) hidden.push_back(InvFrame::hidden(f.active(EXTRA_TYPES + k)));
            return hidden;
        };
        for (int step = 0; step < 600; step++) {
            const std::u16string name = extraName(pick(16));
            CRunInventory* by = pick(4) == 0 ? second : first;
            std::string what;
            switch (pick(7)) {
                case 0:
                case 1:
                    what = "add";
                    by->addItem(name, pick(4));
                    break;
                case 2:
                    what = "delete";
                    by->delItem(name, pick(3));
                    break;
                case 3:
                    what = "hide";
                    by->changeItem(name, [](CInventoryItem& item) { item.SetFlags(-2, 0); });
                    break;
                case 4:
                    what = "show";
                    by->changeItem(name, [](CInventoryItem& item) { item.SetFlags(-1, 1); });
                    break;
                case 5:
                    what = "maximum";
                    by->changeItem(name, [&](CInventoryItem& item) { item.SetMaximum(pick(5)); });
                    break;
                default:
                    what = "add at a position";
                    by->addListItemAt(name, pick(8) - 1, 1 + pick(2));
                    break;
            }
            SCOPED_TRACE("step " + std::to_string(step) + ": " + what + " " + textToUtf8(name));
            const auto one = state(first), two = state(second);
            // Laid out on the page as the change left it (an addition scrolls after its layout),
            // as the rebuild's own layout does.
            first->bUpdateList = true;
            first->displayRunObject(nullptr);
            const std::vector<bool> shown = pictures();
            const int32_t position = first->position;
            first->UpdateDisplayList();
            second->UpdateDisplayList();
            ASSERT_EQ(one, state(first));
            ASSERT_EQ(two, state(second));
            if (!pair) {
                ASSERT_EQ(shown, pictures());
            }
            ASSERT_EQ(position, first->position);
            // The ticks' handling and drawing, now and then.
            if (pick(10) == 0) f.tick();
        }
    }
}

// A picture made in a lower slot of the object table than the item's picture pictures the item
// from the next change on, as a rebuild gives it, even when so many objects were made and
// destroyed between the two changes that the count of creations came back to the value it had.
TEST(InventoryEachAction, APictureMadeInALowerSlotIsSeenAfterTheCreationCountWrapsAround) {
    for (const bool wraps : {false, true}) {
        SCOPED_TRACE(wraps ? "the creation count back where it was" : "one creation");
        InvFrame f;
        CRunInventory* inv = f.inventory();
        ASSERT_NE(inv, nullptr);
        inv->addItem(u"Coin", 1);
        inv->addItem(u"Gem", 1);
        CObject* coin = f.active(COIN);
        CObject* sword = f.active(SWORD);
        ASSERT_TRUE(coin != nullptr && sword != nullptr);
        ASSERT_EQ(inv->objectList.front(), coin->fixedValue());
        const uint16_t creations = f.run->rh2CreationCount;
        const int32_t objects = f.run->rhNObjects;
        // The Sword's slot, below the Coin's, takes another Coin.
        const int32_t slot = sword->hoNumber;
        ASSERT_LT(slot, coin->hoNumber);
        f.run->f_KillObject(slot, false);
        ASSERT_EQ(f.run->f_CreateObject(-1, COIN, 300, 300, 0, 0, -1, slot), slot);
        // Objects made and destroyed until the count of creations is the one the rebuild saw.
        for (int k = 0; wraps && f.run->rh2CreationCount != creations && k < 0x20000; k++) {
            const int32_t n = f.run->f_CreateObject(-1, ROPE, 300, 300, 0, 0, -1, -1);
            ASSERT_GE(n, 0);
            f.run->f_KillObject(n, false);
        }
        ASSERT_EQ(f.run->rhNObjects, objects);
        if (wraps) {
            ASSERT_EQ(f.run->rh2CreationCount, creations);
        }
        inv->addItem(u"Key", 1);
        const auto changed = std::make_pair(inv->displayList, inv->objectList);
        inv->UpdateDisplayList();
        EXPECT_EQ(changed, std::make_pair(inv->displayList, inv->objectList));
        EXPECT_EQ(inv->objectList.front(), f.run->rhObjectList[static_cast<size_t>(slot)]->fixedValue());
    }
}

// The same against a rebuild, over what the changes of one object do to the others: four objects,
// a list (sorted or not), a sorted list of another number, a grid and a list showing from another
// quantity, drawn as sprites or at each redraw; random changes by any of them, additions to the
// grid's cells, pictures destroyed and made between the changes, the ticks' handling, and the list
// saved and loaded. Items of the two numbers share names, so that an addition at a list position
// may exchange places with an item of the other number. After each change every object of the
// changed number holds what a rebuild gives (objects of another number, untouched, may hold a
// picture destroyed since, as a rebuild at their own next change drops it); after a load every one.
TEST(InventoryEachAction, ChangesAmongObjectsOfTwoNumbersAndAGridLeaveWhatARebuildGives) {
    struct Config {
        bool sorted, sprites;
        int32_t showQuantity;
    };
    for (const Config c : {Config{false, false, 1}, Config{true, false, 1}, Config{false, true, 1}, Config{true, true, 2}}) {
        SCOPED_TRACE(std::string(c.sorted ? "sorted" : "in the list's order") + (c.sprites ? ", drawn as sprites" : "") +
                     ", the fourth from quantity " + std::to_string(c.showQuantity));
        InvOptions o;
        gvdwriter::InventoryBlock list, other, grid, fromQuantity;
        list.width = list.height = 64;
        if (c.sorted) list.flags |= gvdwriter::InventoryBlock::SORT;
        other.number = 1;
        other.flags |= gvdwriter::InventoryBlock::SORT;
        grid.type = gvdwriter::InventoryBlock{}.type + 1;
        grid.width = grid.height = 64;
        grid.itemSx = grid.itemSy = 16;
        fromQuantity.width = 32;
        fromQuantity.height = 96;
        fromQuantity.showQuantity = c.showQuantity;
        o.inventories = {list, other, grid, fromQuantity};
        o.inventoryY = 0;
        o.inventoryOeFlags = c.sprites ? gvdwriter::oeflags::sprites : 0;
        o.extraTypes = 12;
        for (int k = 0; k < 12; k++) o.actives.push_back({EXTRA_TYPES + k, 300, 10 + 10 * k});
        InvFrame f(std::move(o));
        CRunInventory* const objects[4] = {f.inventory(INV), f.inventory(INV + 1), f.inventory(INV + 2), f.inventory(INV + 3)};
        for (const CRunInventory* inv : objects) ASSERT_NE(inv, nullptr);
        CRunInventory* const gridObject = objects[2];
        // Items 12 to 15 have no picture.
        std::mt19937 random(c.sorted ? 5 : 13);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        auto state = [](const CRunInventory* inv) { return std::make_pair(inv->displayList, inv->objectList); };
        auto asARebuild = [&](CRunInventory* inv) {
            const auto held = state(inv);
            const int32_t position = inv->position;
            inv->UpdateDisplayList();
            EXPECT_EQ(held, state(inv));
            EXPECT_EQ(position, inv->position);
            return held == state(inv) && position == inv->position;
        };
        for (int step = 0; step < 1500; step++) {
            const std::u16string name = extraName(pick(16));
            CRunInventory* by = objects[pick(4)];
            std::string what;
            // The number whose objects the step changed; NONE for a step that changes no list.
            int32_t changed = by->number;
            constexpr int32_t NONE = -1;
            switch (pick(13)) {
                case 0:
                case 1:
                    what = "add";
                    by->addItem(name, pick(4));
                    // A grid with no cell where the item fits adds nothing.
                    if (by->isGrid()) changed = NONE;
                    break;
                case 2:
                    what = "delete";
                    by->delItem(name, pick(3));
                    break;
                case 3:
                    what = "hide";
                    by->changeItem(name, [](CInventoryItem& item) { item.SetFlags(-2, 0); });
                    break;
                case 4:
                    what = "show";
                    by->changeItem(name, [](CInventoryItem& item) { item.SetFlags(-1, 1); });
                    break;
                case 5:
                    what = "maximum";
                    by->changeItem(name, [&](CInventoryItem& item) { item.SetMaximum(pick(5)); });
                    break;
                case 6:
                    what = "add at a position";
                    by->addListItemAt(name, pick(8) - 1, 1 + pick(2));
                    if (by->isGrid()) changed = NONE;
                    break;
                case 7: {
                    what = "add at a cell";
                    const int32_t x = pick(4), y = pick(4);
                    changed = gridObject->number;
                    if (!gridObject->GridCanAdd(name, x, y, false)) changed = NONE;
                    gridObject->addGridItemAt(name, 1 + pick(2), x, y);
                    break;
                }
                case 8: {
                    what = "a picture destroyed";
                    changed = NONE;
                    std::vector<int32_t> slots;
                    for (const CObject* ho : f.run->rhObjectList)
                        if (ho != nullptr && ho->hoType == 2 && ho->hoOi >= EXTRA_TYPES) slots.push_back(ho->hoNumber);
                    if (slots.size() > 6) f.run->f_KillObject(slots[static_cast<size_t>(pick(static_cast<int>(slots.size())))], false);
                    break;
                }
                case 9:
                    what = "a picture made";
                    changed = NONE;
                    f.run->f_CreateObject(-1, static_cast<int16_t>(EXTRA_TYPES + pick(12)), 300, 300, 0, 0, -1, -1);
                    break;
                case 10:
                    what = "a tick";
                    changed = NONE;
                    f.tick();
                    break;
                case 11:
                    what = "saved";
                    changed = NONE;
                    by->save(u"inventory.sav");
                    break;
                default:
                    what = "loaded";
                    changed = NONE;
                    by->load(u"inventory.sav");
                    for (CRunInventory* inv : objects) {
                        ASSERT_TRUE(asARebuild(inv));
                    }
                    break;
            }
            SCOPED_TRACE("step " + std::to_string(step) + ": " + what + " " + textToUtf8(name));
            for (CRunInventory* inv : objects) {
                if (inv->number == changed) {
                    ASSERT_TRUE(asARebuild(inv));
                }
            }
        }
    }
}

// Filled and emptied by fast loops, then by plain events: the page follows each addition as the
// additions one after the other leave it, the lists are what a rebuild gives, and every picture
// is hidden once its item is gone.
TEST(InventoryEachAction, FastLoopsAndPlainEventsFillAndEmptyTheList) {
    constexpr int N = 40;
    // Item (7 k) mod 40 at the loop's turn k, so that a sorted list takes most inside.
    auto scattered = [](std::u16string_view loop) {
        return ExpressionWriter().string(u"Item").add().function(-1, 4).open().function(-1, 46).string(loop).close().mul().integer(7).close().mod().integer(N).close();
    };
    auto turns = [](std::u16string_view loop, int32_t count) {
        return action(-1, 14, -1, {eventparam::expression(45, 0, ExpressionWriter().string(loop)), invNumber(count)});
    };
    auto onLoop = [](std::u16string_view loop) { return condition(-1, -16, -1, {eventparam::expression(45, 0, ExpressionWriter().string(loop))}); };
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "in the list's order");
        InvOptions o;
        o.inventories = {pageOfTwo(sorted)};
        o.extraTypes = N;
        for (int k = 0; k < N; k++) o.actives.push_back({EXTRA_TYPES + k, 300, 10 + 5 * k});
        o.program.event({whileGlobal(7, 1)}, {turns(u"fill", N)});
        o.program.event({onLoop(u"fill")}, {invAction(0, {eventparam::expression(45, 0, scattered(u"fill"))})});
        o.program.event({whileGlobal(7, 2)}, {turns(u"empty", N)});
        o.program.event({onLoop(u"empty")}, {invAction(2, {eventparam::expression(45, 0, scattered(u"empty"))})});
        std::vector<EventRecord> deletes;
        for (int k = 0; k < N; k++) deletes.push_back(invAction(2, {invText(extraName(k))}));
        o.program.event({whileGlobal(7, 3)}, deletes);
        InvFrame f(std::move(o));
        CRunInventory* inv = f.inventory();
        ASSERT_NE(inv, nullptr);
        // The page of two as the Part's additions leave it: each new item scrolled to where it is.
        std::vector<std::u16string> names;
        int32_t position = 0;
        for (int k = 0; k < N; k++) {
            const std::u16string name = extraName(k * 7 % N);
            auto at = sorted && names.size() >= 2 ? std::upper_bound(names.begin(), names.end(), name) : names.end();
            names.insert(at, name);
            if (sorted && names.size() == 3) std::sort(names.begin(), names.end());
            const auto index = static_cast<int32_t>(std::find(names.begin(), names.end(), name) - names.begin());
            if (index < position)
                position = index;
            else if (index >= position + 2)
                position = index - 1;
        }
        for (const int run : {2, 3}) {
            SCOPED_TRACE(run == 2 ? "a loop's deletes" : "an event's deletes");
            f.app->getGlobalValueAt(7)->forceInt(1);
            f.tick();
            EXPECT_EQ(f.shown(), names);
            EXPECT_EQ(inv->position, position);
            const auto filled = std::make_pair(inv->displayList, inv->objectList);
            inv->UpdateDisplayList();
            EXPECT_EQ(filled, std::make_pair(inv->displayList, inv->objectList));
            f.app->getGlobalValueAt(7)->forceInt(run);
            f.tick();
            f.app->getGlobalValueAt(7)->forceInt(0);
            f.tick();
            EXPECT_TRUE(f.model().list.empty());
            EXPECT_TRUE(inv->displayList.empty());
            for (int k = 0; k < N; k++) EXPECT_TRUE(InvFrame::hidden(f.active(EXTRA_TYPES + k))) << k;
            inv->position = 0;
            for (int k = 0; k < N; k++) CRun::objectShow(f.active(EXTRA_TYPES + k));
        }
    }
}

}  // namespace eachaction
}  // namespace invtest
