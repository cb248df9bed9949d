/*
 * Checks a growable list of pointers and the searching and sorting of list items built on it. In
 * the list, length is the capacity and size() the number of entries. Plain removal leaves the
 * pointed-to objects alone, and the releasing forms delete them, so the other tests keep ownership
 * outside the list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CArrayList.h"
#include "CListItem.h"
#include "StringUtilities.h"

namespace {

TEST(CArrayList, GrowthAndBounds) {
    CArrayList<int> list;
    int values[20];
    EXPECT_EQ(list.length, 0);
    EXPECT_EQ(list.add(&values[0]), 0);
    EXPECT_EQ(list.length, 5);
    for (int i = 1; i < 5; i++) list.add(&values[i]);
    EXPECT_EQ(list.length, 5);
    list.add(&values[5]);
    EXPECT_EQ(list.length, 10);
    // Six entries fill 0 to 5, so index 6 is inside the capacity but past the entries: get answers
    // null and set changes nothing.
    EXPECT_EQ(list.get(6), nullptr);
    list.set(6, &values[6]);
    EXPECT_EQ(list.size(), 6);
    list.clear();
    EXPECT_EQ(list.length, 10);
    for (int i = 0; i < 10; i++) list.add(&values[i]);
    EXPECT_EQ(list.length, 10) << "clear keeps the capacity";
}

// Growing by a fixed 5 would take 20000 reallocations for 100000 entries, whereas doubling from 5
// takes about 16 steps. The limit of 40 leaves room for a smaller factor.
TEST(CArrayList, GrowsLinearlyInTotalCost) {
    CArrayList<int> list;
    int x = 0;
    int reallocations = 0;
    int32_t last = 0;
    for (int i = 0; i < 100000; i++) {
        list.add(&x);
        if (list.length != last) {
            reallocations++;
            last = list.length;
        }
    }
    EXPECT_LT(reallocations, 40) << "growth must be geometric once the list is large";
}

TEST(CArrayList, InsertRemoveAndSearch) {
    CArrayList<int> list;
    int a = 1, b = 2, c = 3;
    list.add(&a);
    list.add(&c);
    list.addIndex(1, &b);
    EXPECT_EQ(list.get(0), &a);
    EXPECT_EQ(list.get(1), &b);
    EXPECT_EQ(list.get(2), &c);
    list.add(&a);
    // From a, b, c, a this leaves b, c, a, so the second a is then found at index 2.
    list.removeObject(&a);  // only the first of two
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(list.get(0), &b);
    EXPECT_EQ(list.indexOf(&a), 2);
    int missing = 0;
    list.removeObject(&missing);
    EXPECT_EQ(list.size(), 3);
    list.removeIndex(2);
    EXPECT_EQ(list.pArray[2], nullptr) << "the vacated slot is cleared";
    CArrayList<int> empty;
    empty.removeIndex(0);
    EXPECT_EQ(empty.size(), 0);
}

// The counter follows constructions and destructions, so live shows which calls really delete. The
// null entry checks that clearRelease copes with empty slots.
TEST(CArrayList, ReleasingFormsDeleteEntries) {
    struct Counted {
        int* live;
        explicit Counted(int* l) : live(l) { ++*live; }
        ~Counted() { --*live; }
    };
    int live = 0;
    CArrayList<Counted> list;
    for (int i = 0; i < 4; i++) list.add(new Counted(&live));
    list.add(nullptr);
    list.removeIndexRelease(0);
    EXPECT_EQ(live, 3);
    list.removeObjectRelease(list.get(0));
    EXPECT_EQ(live, 2);
    list.clearRelease();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(list.size(), 0);
}

// The unique_ptrs own the items while list holds bare pointers; the items stay at their addresses
// when the vector grows.
class ItemList {
public:
    explicit ItemList(std::initializer_list<const char16_t*> texts) {
        int n = 0;
        for (auto t : texts) {
            items_.push_back(std::make_unique<CListItem>(t, n++));
            list.add(items_.back().get());
        }
    }
    std::vector<std::u16string> texts() const {
        std::vector<std::u16string> out;
        for (auto* item : list) out.push_back(item->string);
        return out;
    }
    CArrayList<CListItem> list;

private:
    std::vector<std::unique_ptr<CListItem>> items_;
};

// findString matches beginnings, ignoring case, from the start index inclusive: "ab" finds ABC at
// 1 from 0, and abcd at 2 from 2. An empty text matches the item at the start index.
// findStringExact needs the whole text.
TEST(CListItem, Searches) {
    ItemList l{u"a", u"ABC", u"abcd", u"x"};
    EXPECT_EQ(findString(l.list, u"ab", 0), 1);
    EXPECT_EQ(findString(l.list, u"ab", 2), 2);
    EXPECT_EQ(findString(l.list, u"ab", 4), -1);
    EXPECT_EQ(findString(l.list, u"", 3), 3);
    EXPECT_EQ(findStringExact(l.list, u"abc", 0), 1);
    EXPECT_EQ(findStringExact(l.list, u"abcd", 0), 2);
    EXPECT_EQ(findStringExact(l.list, u"ab", 0), -1);
}

TEST(CListItem, SortIsCaseInsensitiveAndStable) {
    ItemList small{u"b", u"A", u"a", u"B"};
    sortCListItems(small.list);
    EXPECT_EQ(small.texts(), (std::vector<std::u16string>{u"A", u"a", u"b", u"B"}));

    // Large enough for the merging path, with many equal keys in varied case.
    std::vector<std::unique_ptr<CListItem>> owned;
    CArrayList<CListItem> big;
    const char16_t* keys[] = {u"delta", u"Alpha", u"charlie", u"ALPHA", u"bravo", u"Delta", u"alpha", u"Bravo"};
    for (int i = 0; i < 1000; i++) {
        // Since 7 and 8 share no factor, each run of eight items uses all eight keys, mixing the
        // case variants. The second argument is the insertion number, which the stability check
        // below compares.
        owned.push_back(std::make_unique<CListItem>(keys[(i * 7) % 8], i));
        big.add(owned.back().get());
    }
    sortCListItems(big);
    for (int i = 1; i < big.size(); i++) {
        auto* p = big.get(i - 1);
        auto* q = big.get(i);
        int order = compareCaseInsensitive(p->string, q->string);
        ASSERT_LE(order, 0) << i;
        if (order == 0) {
            ASSERT_LT(p->data, q->data) << "equal texts keep their order";
        }
    }
}

}  // namespace
