/*
 * Finds objects by handle through a counting sort of the object table. find lays the index out
 * when it is stale or the handle count changed, then scans one handle's stretch of slots. It
 * stores table positions, not pointers, and reads the objects from the table at each look-up.
 */
#include "HeaderObjectIndex.h"

#include <algorithm>

#include "CObject.h"

void HeaderObjectIndex::rebuild(const std::vector<CObject*>& table, int32_t handleCount) {
    handles = std::max(handleCount, 0);
    // The buffers keep their capacity: a table that changes every tick lays out without allocating.
    start.assign(static_cast<size_t>(handles) + 1, 0);
    int32_t shared = 0;
    for (const CObject* ho : table) {
        if (ho == nullptr) continue;
        if (ho->hoHFII >= 0 && ho->hoHFII < handles)
            start[static_cast<size_t>(ho->hoHFII) + 1]++;
        else
            shared++;
    }
    // Turns counts into list starts: with 3 handles and objects of handles 1, 0, 1 and 7, start
    // becomes 0, 1, 3, 3, and the shared list begins at slot 3.
    for (int32_t h = 0; h < handles; h++) start[static_cast<size_t>(h) + 1] += start[static_cast<size_t>(h)];
    int32_t own = start[static_cast<size_t>(handles)];
    slots.resize(static_cast<size_t>(own) + static_cast<size_t>(shared));
    cursor.assign(start.begin(), start.end());
    for (size_t i = 0; i < table.size(); i++) {
        const CObject* ho = table[i];
        if (ho == nullptr) continue;
        // Must sort objects exactly as the counting pass did, or a list would run into the next.
        int32_t list = ho->hoHFII >= 0 && ho->hoHFII < handles ? ho->hoHFII : handles;
        slots[static_cast<size_t>(cursor[static_cast<size_t>(list)]++)] = static_cast<int32_t>(i);
    }
    stale = false;
}

CObject* HeaderObjectIndex::find(const std::vector<CObject*>& table, int32_t handleCount, int16_t handle) {
    if (stale || handleCount != handles) rebuild(table, handleCount);
    bool own = handle >= 0 && handle < handles;
    size_t from = static_cast<size_t>(own ? start[static_cast<size_t>(handle)] : start[static_cast<size_t>(handles)]);
    size_t to = own ? static_cast<size_t>(start[static_cast<size_t>(handle) + 1]) : slots.size();
    for (size_t k = from; k < to; k++) {
        auto slot = static_cast<size_t>(slots[k]);
        // Destroyed objects are skipped here, so setting that flag needs no new layout.
        CObject* ho = slot < table.size() ? table[slot] : nullptr;
        // The shared list holds other handles too; a slot refilled by hand is checked the same way.
        if (ho != nullptr && ho->hoHFII == handle && (ho->hoFlags & CObject::HOF_DESTROYED) == 0) return ho;
    }
    return nullptr;
}
