/*
 * Searches and sorts item lists by text without regard to case, comparing through
 * compareCaseInsensitive(). Null entries are tolerated: the searches pass them over and the sort
 * puts them first.
 */
#include "CListItem.h"

#include <algorithm>

#include "StringUtilities.h"

// A negative start counts as 0. An empty text matches the first entry that is not null.
int32_t findString(const CArrayList<CListItem>& list, std::u16string_view text, int32_t start) {
    const size_t n = text.size();
    for (int32_t i = start < 0 ? 0 : start; i < list.size(); i++) {
        const CListItem* item = list.get(i);
        if (item == nullptr || item->string.size() < n) continue;
        if (compareCaseInsensitive(std::u16string_view(item->string).substr(0, n), text) == 0) return i;
    }
    return -1;
}

int32_t findStringExact(const CArrayList<CListItem>& list, std::u16string_view text, int32_t start) {
    for (int32_t i = start < 0 ? 0 : start; i < list.size(); i++) {
        const CListItem* item = list.get(i);
        if (item != nullptr && compareCaseInsensitive(item->string, text) == 0) return i;
    }
    return -1;
}

namespace {
// A null against an item gives 0 - 1 = -1, and two nulls give 0.
int compareItems(const CListItem* a, const CListItem* b) {
    if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
    return compareCaseInsensitive(a->string, b->string);
}

// Binary insertion: each item goes just after the last item that compares <= it.
void binaryInsertionSort(CListItem** items, int32_t n) {
    for (int32_t i = 1; i < n; i++) {
        CListItem* x = items[i];
        if (compareItems(items[i - 1], x) <= 0) continue;
        int32_t lo = 0, hi = i;
        while (lo < hi) {
            int32_t mid = lo + (hi - lo) / 2;
            // Going right on equality keeps the sort stable: "A" inserted into "a", "b" ends with
            // lo = 1, behind its equal.
            if (compareItems(items[mid], x) <= 0) lo = mid + 1;
            else hi = mid;
        }
        for (int32_t j = i; j > lo; j--) items[j] = items[j - 1];
        items[lo] = x;
    }
}
}  // namespace

void sortCListItems(CArrayList<CListItem>& list) {
    int32_t n = list.size();
    if (n < 2) return;
    if (n < 64) {
        binaryInsertionSort(list.pArray, n);
        return;
    }
    // std::stable_sort needs a strict order, so equal texts must answer false.
    std::stable_sort(list.pArray, list.pArray + n,
                     [](const CListItem* a, const CListItem* b) { return compareItems(a, b) < 0; });
}
