// A text with an integer datum, and the searches and the stable sort of lists of them.
#pragma once

#include <cstdint>
#include <string>

#include "CArrayList.h"

class CListItem {
public:
    std::u16string string;
    int32_t data = 0;

    CListItem() = default;
    CListItem(std::u16string text, int32_t datum) : string(std::move(text)), data(datum) {}
};

// First index at or after `start` whose text begins with `text` (without case); -1 when none.
int32_t findString(const CArrayList<CListItem>& list, std::u16string_view text, int32_t start);
// First index at or after `start` whose whole text equals `text` without case; -1 when none.
int32_t findStringExact(const CArrayList<CListItem>& list, std::u16string_view text, int32_t start);
// Sorts the items by their texts without case, ascending and stable. Lists below 64 entries are
// sorted in place by binary insertion and allocate nothing.
void sortCListItems(CArrayList<CListItem>& list);
