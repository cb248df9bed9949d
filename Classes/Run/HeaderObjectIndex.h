// The run's objects by the level object they were made from (their hoHFII), for
// CRun::find_HeaderObject: laid out again from the object table, in table order, at the first look-up
// after objects were created or killed, so that a look-up costs the objects of one level object
// rather than the whole table.
#pragma once

#include <cstdint>
#include <vector>

class CObject;

class HeaderObjectIndex {
public:
    // The table changed: the next look-up lays the index out again.
    void invalidate() { stale = true; }
    // The first live object of the table, in table order, made from the level object of the handle;
    // handleCount bounds the handles that get a list of their own (the others share one).
    CObject* find(const std::vector<CObject*>& table, int32_t handleCount, int16_t handle);

private:
    void rebuild(const std::vector<CObject*>& table, int32_t handleCount);

    bool stale = true;
    int32_t handles = 0;          // handles 0 to handles - 1 have a list of their own
    std::vector<int32_t> start;   // handles + 1 entries: where each list begins; the shared one at the end
    std::vector<int32_t> cursor;  // the fill position of each list while laying out
    std::vector<int32_t> slots;   // table indexes, list by list
};
