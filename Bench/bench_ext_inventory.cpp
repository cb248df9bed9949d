// The inventory object: rebuilding the display list of 100 items over a frame of 2,000 actives of
// 100 types, per rebuild, beside one pass over the object table looking each object's type name up
// in a hash set of the item names (the limit); and a sorted list filled with 1,000 items one action
// after the other, over a frame of one active for each, per fill; and 1,000 to 20,000 items added by
// the actions of one tick, sorted or not, and 1,000 to 32,000 deleted so, per tick; and 2,000 and
// 8,000 items added by the turns of a fast loop and deleted by another's, with a picture for
// each item or none, per tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "Tests/Extensions/Inventory/InventoryFixture.h"

namespace {

using namespace invtest;

constexpr int ITEMS = 100, OBJECTS = 2000;

InvOptions crowd() {
    InvOptions o;
    o.extraTypes = ITEMS;
    o.actives.clear();
    // The types' objects mixed through the table, as objects made over time are, inside the window.
    for (int i = 0; i < OBJECTS; i++) o.actives.push_back({EXTRA_TYPES + (i * 7) % ITEMS, 10 + i % 290, 60 + i % 170});
    o.program.maxObjects = OBJECTS + 100;
    return o;
}

void InventoryRebuild(benchmark::State& state) {
    InvFrame f(crowd());
    CRunInventory* inv = f.inventory();
    if (inv == nullptr || f.run->rhNObjects < OBJECTS) {
        state.SkipWithError("the frame did not start");
        return;
    }
    for (int k = 0; k < ITEMS; k++) f.model().AddItem(0, extraName(k), 1, 10, u"%q");
    inv->UpdateDisplayList();
    if (inv->displayList.size() != static_cast<size_t>(ITEMS)) {
        state.SkipWithError("the items are not all shown");
        return;
    }
    for (auto _ : state) {
        inv->UpdateDisplayList();
        benchmark::DoNotOptimize(&inv->displayList);
    }
}
BENCHMARK(InventoryRebuild)->Unit(benchmark::kMicrosecond);

void InventoryRebuildLimit(benchmark::State& state) {
    InvFrame f(crowd());
    if (f.inventory() == nullptr || f.run->rhNObjects < OBJECTS) {
        state.SkipWithError("the frame did not start");
        return;
    }
    std::vector<std::u16string> names;
    for (int k = 0; k < ITEMS; k++) names.push_back(extraName(k));
    std::unordered_set<std::u16string_view> set(names.begin(), names.end());
    for (auto _ : state) {
        int64_t found = 0;
        for (CObject* o : f.run->rhObjectList) {
            if (o == nullptr || o->hoType != 2 || o->hoOiList == nullptr || !o->hoOiList->oilName) continue;
            found += set.count(std::u16string_view(*o->hoOiList->oilName));
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(InventoryRebuildLimit)->Unit(benchmark::kMicrosecond);

void InventorySortedFillByAction(benchmark::State& state) {
    constexpr int FILLED = 1000;
    InvOptions o;
    o.extraTypes = FILLED;
    o.actives.clear();
    for (int k = 0; k < FILLED; k++) o.actives.push_back({EXTRA_TYPES + k, 10 + k % 290, 60 + k % 170});
    o.inventories[0].flags |= CRunInventory::IFLAG_SORT;
    o.program.maxObjects = FILLED + 100;
    InvFrame f(std::move(o));
    CRunInventory* inv = f.inventory();
    if (inv == nullptr || f.run->rhNObjects < FILLED) {
        state.SkipWithError("the frame did not start");
        return;
    }
    // The names in a scattered order, so that each addition lands inside the sorted list.
    std::vector<std::u16string> names;
    for (int k = 0; k < FILLED; k++) names.push_back(extraName((k * 379) % FILLED));
    for (auto _ : state) {
        state.PauseTiming();
        f.model().Reset();
        inv->UpdateDisplayList();
        state.ResumeTiming();
        for (const std::u16string& name : names) inv->addItem(name, 1);
        benchmark::DoNotOptimize(&inv->displayList);
    }
    if (inv->displayList.size() != static_cast<size_t>(FILLED)) state.SkipWithError("the items are not all shown");
}
BENCHMARK(InventorySortedFillByAction)->Unit(benchmark::kMillisecond);

// One tick whose events add N items by action 0, one action each, 50 actions an event, over a
// frame of one active for each item; the list sorted or not. Per tick.
// A frame of one active for each of `count` item names, whose events run the inventory action
// `action` once for each name, 50 actions an event, in one tick.
// The frame holds `pictures` types and actives (at least `count`).
InvOptions itemActionsInOneTick(int count, int action, bool sorted, int pictures = 0) {
    constexpr int PER_EVENT = 50;
    pictures = std::max(pictures, count);
    InvOptions o;
    o.extraTypes = pictures;
    o.actives.clear();
    for (int k = 0; k < pictures; k++) o.actives.push_back({EXTRA_TYPES + k, 10 + k % 290, 60 + k % 170});
    if (sorted) o.inventories[0].flags |= CRunInventory::IFLAG_SORT;
    o.program.maxObjects = pictures + 100;
    for (int first = 0; first < count; first += PER_EVENT) {
        std::vector<EventRecord> actions;
        // The names in a scattered order, so that a sorted list takes each inside.
        for (int k = first; k < std::min(count, first + PER_EVENT); k++)
            actions.push_back(invAction(action, {invText(extraName((k * 379) % count))}));
        o.program.event({invAlways()}, actions);
    }
    return o;
}

void InventoryFillByActionInOneTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    InvFrame f(itemActionsInOneTick(count, 0, state.range(1) != 0));
    CRunInventory* inv = f.inventory();
    if (inv == nullptr || f.run->rhNObjects < count) {
        state.SkipWithError("the frame did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        f.model().Reset();
        inv->UpdateDisplayList();
        state.ResumeTiming();
        f.tick();
        benchmark::DoNotOptimize(&inv->displayList);
    }
    if (inv->displayList.size() != static_cast<size_t>(count)) state.SkipWithError("the items are not all shown");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(InventoryFillByActionInOneTick)
    ->ArgNames({"items", "sorted"})
    ->ArgsProduct({{1000, 2000, 4000, 20000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A list of 1,000 to 32,000 items, one of each, emptied by the delete actions of one tick in the
// order the items were added; the frame holds one picture for each item, or 16,000 pictures
// whatever the count (the second argument), so that the tick's other work and the memory the
// frame takes are the same for every count, or none (-1: no item name has an object type).
void InventoryEmptyByActionInOneTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0)), pictures = static_cast<int>(state.range(1));
    InvOptions o = itemActionsInOneTick(count, 2, false, std::max(pictures, 0));
    if (pictures < 0) {
        o.extraTypes = 0;
        o.actives.clear();
    }
    InvFrame f(std::move(o));
    CRunInventory* inv = f.inventory();
    if (inv == nullptr || (pictures >= 0 && f.run->rhNObjects < count)) {
        state.SkipWithError("the frame did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        f.model().Reset();
        for (int k = 0; k < count; k++) f.model().AddItem(0, extraName((k * 379) % count), 1, 10, u"");
        inv->UpdateDisplayList();
        state.ResumeTiming();
        f.tick();
        benchmark::DoNotOptimize(&inv->displayList);
    }
    if (!f.model().list.empty() || !inv->displayList.empty()) state.SkipWithError("the items are not all deleted");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(InventoryEmptyByActionInOneTick)
    ->ArgNames({"items", "pictures"})
    ->ArgsProduct({{1000, 2000, 4000, 8000, 16000, 32000}, {0}})
    ->ArgsProduct({{2000, 8000}, {-1}})
    ->Args({4000, 16000})
    ->Args({16000, 16000})
    ->Unit(benchmark::kMillisecond);

// The turns of a fast loop add N items named "Item" and the turn's index, and those of another
// delete them; a picture for each item or none. Per tick that fills (or empties) the list.
InvOptions fastLoops(int count, bool pictures) {
    InvOptions o;
    o.extraTypes = pictures ? count : 0;
    o.actives.clear();
    for (int k = 0; k < o.extraTypes; k++) o.actives.push_back({EXTRA_TYPES + k, 10 + k % 290, 60 + k % 170});
    o.program.maxObjects = count + 100;
    auto text = [](std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); };
    auto whileGlobal = [](int32_t v) {
        return everyTick(condition(-1, -8, -1, {eventparam::shortValue(50, 7), invCompare(0, v)}));
    };
    auto named = [](std::u16string_view loop) {
        return eventparam::expression(
            45, 0, ExpressionWriter().string(u"Item").add().function(-1, 4).function(-1, 46).string(loop).close().close());
    };
    o.program.event({whileGlobal(1)}, {action(-1, 14, -1, {text(u"fill"), invNumber(count)})});
    o.program.event({condition(-1, -16, -1, {text(u"fill")})}, {invAction(0, {named(u"fill")})});
    o.program.event({whileGlobal(2)}, {action(-1, 14, -1, {text(u"empty"), invNumber(count)})});
    o.program.event({condition(-1, -16, -1, {text(u"empty")})}, {invAction(2, {named(u"empty")})});
    return o;
}

void InventoryFastLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool fill = state.range(1) == 0, pictures = state.range(2) != 0;
    InvFrame f(fastLoops(count, pictures));
    CRunInventory* inv = f.inventory();
    if (inv == nullptr || (pictures && f.run->rhNObjects < count)) {
        state.SkipWithError("the frame did not start");
        return;
    }
    auto tickWith = [&](int32_t v) {
        f.app->getGlobalValueAt(7)->forceInt(v);
        f.tick();
        f.app->getGlobalValueAt(7)->forceInt(0);
    };
    for (auto _ : state) {
        state.PauseTiming();
        if (fill) {
            f.model().Reset();
            inv->UpdateDisplayList();
        } else {
            tickWith(1);
        }
        state.ResumeTiming();
        tickWith(fill ? 1 : 2);
    }
    const size_t want = fill ? static_cast<size_t>(count) : 0;
    if (f.model().list.size() != want || inv->displayList.size() != (pictures ? want : 0))
        state.SkipWithError("the loop did not fill or empty the list");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(InventoryFastLoop)
    ->ArgNames({"items", "empty", "pictures"})
    ->ArgsProduct({{2000, 8000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
