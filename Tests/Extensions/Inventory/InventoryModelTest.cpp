// The shared inventory list: its operations on items and properties, and the inventory file, written
// and read back, cut short and damaged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CFile.h"
#include "ExtInventoryBlocks.h"
#include "Inventory/CInventoryList.h"
#include "StringUtilities.h"
#include "Support/LogCapture.h"

namespace invmodeltest {

// An item as a line: "number:name quantity/maximum flags (x,y) [property=value min..max ...]".
std::string describe(const CInventoryItem& item) {
    std::string s = std::to_string(item.number) + ":" + textToUtf8(item.pName) + " " + std::to_string(item.quantity) +
                    "/" + std::to_string(item.maximum) + " f" + std::to_string(item.flags) + " (" +
                    std::to_string(item.x) + "," + std::to_string(item.y) + ")";
    for (const CInventoryProperty& p : item.properties)
        s += " " + textToUtf8(p.pName) + "=" + std::to_string(p.value) + " " + std::to_string(p.minimum) + ".." +
             std::to_string(p.maximum);
    return s;
}
std::vector<std::string> describe(const CInventoryList& list) {
    std::vector<std::string> out;
    for (const auto& item : list.list) out.push_back(describe(*item));
    return out;
}

bool loads(CInventoryList& list, const std::vector<uint8_t>& bytes) {
    auto file = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return list.Load(*file);
}

TEST(InventoryModel, OperationsGiveTheList) {
    // Each case starts from Sword 2/5 and Shield 1/3 of inventory 0 and Sword 4/9 of inventory 1.
    const struct {
        const char* what;
        std::function<void(CInventoryList&)> op;
        std::vector<std::string> expected;
    } cases[] = {
        {"adding to an item clamps to its maximum", [](CInventoryList& l) { EXPECT_NE(l.AddItem(0, u"Sword", 10, 99, u""), nullptr); },
         {"0:Sword 5/5 f1 (0,0)", "0:Shield 1/3 f1 (0,0)", "1:Sword 4/9 f1 (0,0)"}},
        {"a new item is appended, its maximum at least 1", [](CInventoryList& l) { l.AddItem(0, u"Gem", 3, 0, u"%q"); },
         {"0:Sword 2/5 f1 (0,0)", "0:Shield 1/3 f1 (0,0)", "1:Sword 4/9 f1 (0,0)", "0:Gem 1/1 f1 (0,0)"}},
        {"a negative addition to 0 destroys the item", [](CInventoryList& l) { EXPECT_EQ(l.AddItem(0, u"Sword", -7, 5, u""), nullptr); },
         {"0:Shield 1/3 f1 (0,0)", "1:Sword 4/9 f1 (0,0)"}},
        {"a place before a named item", [](CInventoryList& l) { l.AddItemToPosition(0, u"Shield", u"Gem", 2, 4, u""); },
         {"0:Sword 2/5 f1 (0,0)", "0:Gem 2/4 f1 (0,0)", "0:Shield 1/3 f1 (0,0)", "1:Sword 4/9 f1 (0,0)"}},
        {"an existing item exchanges places, quantity kept", [](CInventoryList& l) { l.AddItemToPosition(0, u"Shield", u"Sword", 3, 9, u""); },
         {"0:Shield 1/3 f1 (0,0)", "0:Sword 2/5 f1 (0,0)", "1:Sword 4/9 f1 (0,0)"}},
        {"an existing item without a place goes with the last", [](CInventoryList& l) { l.AddItemToPosition(0, u"None", u"Sword", 1, 9, u""); },
         {"1:Sword 4/9 f1 (0,0)", "0:Shield 1/3 f1 (0,0)", "0:Sword 2/5 f1 (0,0)"}},
        {"a new item without a place is appended", [](CInventoryList& l) { l.AddItemToPosition(0, u"", u"Gem", 1, 1, u""); },
         {"0:Sword 2/5 f1 (0,0)", "0:Shield 1/3 f1 (0,0)", "1:Sword 4/9 f1 (0,0)", "0:Gem 1/1 f1 (0,0)"}},
        {"subtracting to 0 destroys", [](CInventoryList& l) { EXPECT_TRUE(l.SubQuantity(1, u"Sword", 9)); },
         {"0:Sword 2/5 f1 (0,0)", "0:Shield 1/3 f1 (0,0)"}},
        {"subtracting less keeps", [](CInventoryList& l) { EXPECT_FALSE(l.SubQuantity(0, u"Sword", 1)); },
         {"0:Sword 1/5 f1 (0,0)", "0:Shield 1/3 f1 (0,0)", "1:Sword 4/9 f1 (0,0)"}},
        {"deleting names one inventory's item", [](CInventoryList& l) { l.DelItem(1, u"Sword"); l.DelItem(0, u"Gem"); },
         {"0:Sword 2/5 f1 (0,0)", "0:Shield 1/3 f1 (0,0)"}},
        {"a maximum of 0 stores 1 and cuts the quantity", [](CInventoryList& l) { l.SetMaximum(0, u"Sword", 0); },
         {"0:Sword 1/1 f1 (0,0)", "0:Shield 1/3 f1 (0,0)", "1:Sword 4/9 f1 (0,0)"}},
        {"flags through a mask", [](CInventoryList& l) { l.SetFlags(0, u"Shield", -2, 0x10); },
         {"0:Sword 2/5 f1 (0,0)", "0:Shield 1/3 f16 (0,0)", "1:Sword 4/9 f1 (0,0)"}},
        {"properties added, set and clamped", [](CInventoryList& l) {
             l.AddProperty(0, u"Sword", u"edge", 5);
             l.AddProperty(0, u"Sword", u"edge", 7);
             l.SetPropertyMaximum(0, u"Sword", u"edge", 10);
             l.SetPropertyMinimum(0, u"Shield", u"weight", 3);
             l.SetPropertyMaximum(0, u"Shield", u"heat", -4);
             l.AddProperty(0, u"Missing", u"edge", 1);
         },
         {"0:Sword 2/5 f1 (0,0) edge=10 -2147483648..10", "0:Shield 1/3 f1 (0,0) weight=0 3..2147483647 heat=0 -2147483648..-4",
          "1:Sword 4/9 f1 (0,0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CInventoryList l;
        l.AddItem(0, u"Sword", 2, 5, u"");
        l.AddItem(0, u"Shield", 1, 3, u"");
        l.AddItem(1, u"Sword", 4, 9, u"");
        c.op(l);
        EXPECT_EQ(describe(l), c.expected);
    }
}

// Two items of one number and name, as a file may hold them: the first in list order answers,
// through every change of the list's order and size, and the list itself changed directly.
TEST(InventoryModel, TheFirstOfEqualItemsAnswersThroughEveryChangeOfTheList) {
    CInventoryList l;
    ASSERT_TRUE(loads(l, gvdwriter::inventoryFile({{0, 1, 1, 9, 0, 0, u"Gem", u"", {}},
                                                   {1, 1, 5, 9, 0, 0, u"Gem", u"", {}},
                                                   {0, 1, 2, 9, 0, 0, u"Gem", u"", {}}})));
    EXPECT_EQ(l.GetQuantity(0, u"Gem"), 1);
    EXPECT_EQ(l.GetQuantity(1, u"Gem"), 5);
    EXPECT_EQ(l.GetItemIndex(0, u"Gem"), 0);
    // The first leaves: the other of number 0, now at index 1, answers.
    EXPECT_TRUE(l.SubQuantity(0, u"Gem", 1));
    EXPECT_EQ(l.GetItemIndex(0, u"Gem"), 1);
    EXPECT_EQ(l.GetQuantity(0, u"Gem"), 2);
    // Moved before the other number's gem by name, then appended to and inserted before.
    l.AddItemToPosition(0, u"Gem", u"Gem", 1, 9, u"");
    EXPECT_EQ(l.GetItemIndex(0, u"Gem"), 0);
    EXPECT_EQ(l.GetItemIndex(1, u"Gem"), 1);
    l.AddItem(0, u"Ring", 1, 9, u"");
    l.AddItemToPosition(1, u"Ring", u"Key", 1, 9, u"");
    EXPECT_EQ(l.GetItemIndex(1, u"Key"), 2);
    EXPECT_EQ(l.GetItemIndex(0, u"Ring"), 3);
    // An item put into the list itself is found too.
    l.list.push_back(std::make_unique<CInventoryItem>(2, u"Map", 4, 9, u""));
    EXPECT_EQ(l.GetQuantity(2, u"Map"), 4);
    l.DelItem(0, u"Gem");
    EXPECT_EQ(l.GetItemIndex(1, u"Gem"), 0);
    EXPECT_EQ(l.GetItemIndex(0, u"Gem"), -1);
    l.Reset();
    EXPECT_EQ(l.GetItemIndex(1, u"Gem"), -1);
}

TEST(InventoryModel, DefaultsOfAbsentItemsAndTheCursorOfOneNumber) {
    CInventoryList l;
    l.AddItem(0, u"Sword", 2, 5, u"%q");
    l.AddItem(1, u"Shield", 1, 3, u"");
    l.AddItem(0, u"Gem", 1, 3, u"");
    EXPECT_EQ(l.GetQuantity(0, u"sword"), -1);  // names are compared with case
    EXPECT_EQ(l.GetMaximum(1, u"Sword"), -1);
    EXPECT_EQ(l.GetFlags(0, u"None"), 0);
    EXPECT_EQ(l.GetProperty(0, u"Sword", u"none"), 0);
    EXPECT_EQ(l.GetDisplayString(0, u"None"), nullptr);
    EXPECT_EQ(*l.GetDisplayString(0, u"Sword"), u"%q");
    EXPECT_EQ(l.GetItemIndex(0, u"Gem"), 2);
    std::vector<std::u16string> walked;
    for (CInventoryItem* i = l.FirstItem(0); i != nullptr; i = l.NextItem(0)) walked.push_back(i->pName);
    EXPECT_EQ(walked, (std::vector<std::u16string>{u"Sword", u"Gem"}));
}

TEST(InventoryModel, PropertyEdgeCases) {
    CInventoryItem item(0, u"Sword", 1, 1, u"");
    // Made by its minimum, a property holds 0 until its value next changes.
    item.SetPropertyMinimum(u"edge", 5);
    EXPECT_EQ(item.GetProperty(u"edge"), 0);
    item.AddProperty(u"edge", 1);
    EXPECT_EQ(item.GetProperty(u"edge"), 5);
    // Sums past the 32-bit range are kept within the limits.
    item.AddProperty(u"big", INT32_MAX);
    item.AddProperty(u"big", INT32_MAX);
    EXPECT_EQ(item.GetProperty(u"big"), INT32_MAX);
    ASSERT_EQ(item.properties.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// The file

TEST(InventoryFile, EmptyListAndOneItemBytes) {
    CInventoryList l;
    EXPECT_EQ(l.Save(nullptr), 4u);
    EXPECT_EQ(l.saveBytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
    l.AddItem(0, u"A", 1, 1, u"%q");
    // The header, the six numbers, "A", "%q" and the property count.
    std::vector<uint8_t> expected = {1, 0, 0, 0};
    for (uint8_t first : {0, 1, 1, 1, 0, 0}) expected.insert(expected.end(), {first, 0, 0, 0});
    expected.insert(expected.end(), {0x41, 0, 0x25, 0x71, 0, 0, 0, 0, 0});
    EXPECT_EQ(l.Save(nullptr), 37u);
    EXPECT_EQ(l.saveBytes(), expected);
    EXPECT_EQ(l.saveBytes(), gvdwriter::inventoryFile({{0, 1, 1, 1, 0, 0, u"A", u"%q", {}}}));
}

// The file laid out field by field as its readers elsewhere expect it, not as this writer makes it:
// two items, the first with two properties and a name beyond ASCII.
TEST(InventoryFile, BytesFollowTheFileLayout) {
    CInventoryList l;
    l.AddItem(7, u"\u00c9p\u00e9e", 2, 5, u"%q");
    l.list[0]->flags = 0x0102;
    l.list[0]->x = -1;
    l.list[0]->y = 3;
    l.AddProperty(7, u"\u00c9p\u00e9e", u"edge", 4);
    l.SetPropertyMaximum(7, u"\u00c9p\u00e9e", u"w", 9);
    l.AddItem(-2, u"B", 1, 1, u"");
    std::vector<uint8_t> expected;
    auto i16 = [&](uint16_t v) { expected.insert(expected.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto i32 = [&](uint32_t v) { expected.insert(expected.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
    auto text = [&](std::initializer_list<uint8_t> bytes) {
        expected.insert(expected.end(), bytes);
        expected.push_back(0);
    };
    i16(2), i16(0);                                         // item count, reserved
    i32(7), i32(0x0102), i32(2), i32(5), i32(0xFFFFFFFF), i32(3);  // number, flags, quantity, maximum, x, y
    text({0xC3, 0x89, 'p', 0xC3, 0xA9, 'e'});               // name, UTF-8
    text({'%', 'q'});                                       // display string
    i16(2), i16(0);                                         // property count, reserved
    text({'e', 'd', 'g', 'e'}), i32(4), i32(0x80000000), i32(0x7FFFFFFF);  // name, value, minimum, maximum
    text({'w'}), i32(0), i32(0x80000000), i32(9);
    i32(0xFFFFFFFE), i32(1), i32(1), i32(1), i32(0), i32(0);
    text({'B'}), text({});
    i16(0), i16(0);
    EXPECT_EQ(l.saveBytes(), expected);
    EXPECT_EQ(l.Save(nullptr), expected.size());
}

// Counts are 16-bit signed: a list of more items, or an item of more properties, than 32,767 is not
// written (it would load back as something else), with one log line; 32,767 of each still are.
TEST(InventoryFile, CountsPastSixteenBitsAreNotWritten) {
    const struct {
        size_t items, properties;
        bool written;
    } cases[] = {{32767, 1, true}, {32768, 0, false}, {65537, 0, false}, {1, 32767, true}, {2, 32768, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, " + std::to_string(c.properties) + " properties");
        CInventoryList l;
        for (size_t i = 0; i < c.items; i++) l.list.push_back(std::make_unique<CInventoryItem>(0, u"i", 1, 1, u""));
        for (size_t p = 0; p < c.properties; p++) l.list.back()->properties.emplace_back(u"p", 1, 0, 1);
        LogCapture log;
        std::vector<uint8_t> bytes = l.saveBytes();
        EXPECT_EQ(bytes.empty(), !c.written);
        EXPECT_EQ(log.lines.size(), c.written ? 0u : 1u);
        if (!c.written) continue;
        CInventoryList back;
        ASSERT_TRUE(loads(back, bytes));
        ASSERT_EQ(back.list.size(), c.items);
        EXPECT_EQ(back.list.back()->properties.size(), c.properties);
    }
}

TEST(InventoryFile, RoundTripOfEveryNumberInOrderWithPropertiesAndNames) {
    CInventoryList l;
    l.AddItem(3, u"Épée", 4, 9, u"%q × %m");
    l.AddItem(-2, u"盾", 1, 1, u"");
    l.AddItem(3, u"Gem", 2, 2, u"x");
    l.list[0]->x = 4;
    l.list[0]->y = -1;
    l.list[0]->flags = 0x7F;
    l.AddProperty(3, u"Épée", u"tranchant", 12);
    l.SetPropertyMinimum(3, u"Épée", u"poids", -3);
    l.AddProperty(-2, u"盾", u"é", -8);
    std::vector<uint8_t> bytes = l.saveBytes();
    EXPECT_EQ(bytes.size(), l.Save(nullptr));
    CInventoryList back;
    back.AddItem(0, u"Stale", 1, 1, u"");
    ASSERT_TRUE(loads(back, bytes));
    EXPECT_EQ(describe(back), describe(l));
    EXPECT_EQ(back.list[0]->pDisplayString, u"%q × %m");
    EXPECT_EQ(back.saveBytes(), bytes);
}

TEST(InventoryFile, ValuesAreStoredAsReadAndANulInANameDoesNotShiftTheRecords) {
    CInventoryList l;
    ASSERT_TRUE(loads(l, gvdwriter::inventoryFile({{1, 0, 50, -3, 0, 0, u"Over", u"", {{u"p", 9, 10, 1}}}})));
    ASSERT_EQ(l.list.size(), 1u);
    EXPECT_EQ(describe(*l.list[0]), "1:Over 50/-3 f0 (0,0) p=9 10..1");
    // A name with a NUL is written up to it, so the fields after it stay in place.
    CInventoryList n;
    n.AddItem(0, std::u16string(u"ab\0cd", 5), 2, 3, u"x");
    CInventoryList back;
    ASSERT_TRUE(loads(back, n.saveBytes()));
    EXPECT_EQ(describe(back), std::vector<std::string>{"0:ab 2/3 f1 (0,0)"});
    EXPECT_EQ(back.list[0]->pDisplayString, u"x");
}

TEST(InventoryFile, ACountOfZeroOrBelowEndsItsLevel) {
    std::vector<uint8_t> none = {0xFE, 0xFF, 0, 0, 1, 2, 3};
    CInventoryList l;
    l.AddItem(0, u"Sword", 1, 1, u"");
    ASSERT_TRUE(loads(l, none));
    EXPECT_TRUE(l.list.empty());
    std::vector<uint8_t> negativeProperties = gvdwriter::inventoryFile({{0, 1, 1, 1, 0, 0, u"A", u"", {}}});
    negativeProperties[negativeProperties.size() - 4] = 0xFF;
    negativeProperties[negativeProperties.size() - 3] = 0xFF;
    ASSERT_TRUE(loads(l, negativeProperties));
    ASSERT_EQ(l.list.size(), 1u);
    EXPECT_TRUE(l.list[0]->properties.empty());
}

TEST(InventoryFile, EachFieldCutShortIsRefusedAndTheListKept) {
    const std::vector<uint8_t> whole =
        gvdwriter::inventoryFile({{0, 1, 1, 2, 0, 0, u"Sword", u"%q", {{u"edge", 1, 0, 5}}}, {1, 1, 1, 1, 0, 0, u"B", u"", {}}});
    CInventoryList reference;
    ASSERT_TRUE(loads(reference, whole));
    // Every length short of the whole file cuts a field of some record.
    for (size_t keep = 0; keep < whole.size(); keep++) {
        SCOPED_TRACE(keep);
        CInventoryList l;
        l.AddItem(5, u"Kept", 1, 1, u"");
        LogCapture log;
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_FALSE(loads(l, cut));
        EXPECT_EQ(describe(l), std::vector<std::string>{"5:Kept 1/1 f1 (0,0)"});
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

}  // namespace invmodeltest
