// The codes of the events an object took part in during one tick, which the event engine asks to
// tell a repeated trigger from a new one. A set of 32-bit codes: an object in a crowd takes part in
// hundreds of events a tick, so a look-up is a hash probe rather than a walk, and the object's set of
// the tick before last is emptied and reused every tick, so emptying it is a constant-time change of
// stamp rather than a wipe.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CNoRepeat {
public:
    bool contains(uint32_t code) const {
        if (count == 0) return false;
        for (size_t i = home(code);; i = (i + 1) & mask()) {
            uint64_t s = slots[i];
            if (static_cast<uint32_t>(s >> 32) != stamp) return false;
            if (static_cast<uint32_t>(s) == code) return true;
        }
    }
    // Adds the code; answers false when it was already there.
    bool insert(uint32_t code) {
        if ((count + 1) * 2 > slots.size()) grow();
        for (size_t i = home(code);; i = (i + 1) & mask()) {
            uint64_t& s = slots[i];
            if (static_cast<uint32_t>(s >> 32) != stamp) {
                s = (uint64_t{stamp} << 32) | code;
                count++;
                return true;
            }
            if (static_cast<uint32_t>(s) == code) return false;
        }
    }
    void clear() {
        count = 0;
        // Every slot then holds another stamp, so reads as empty; once the stamp wraps, the slots
        // are wiped so that none can hold the new one.
        if (++stamp == 0) {
            std::fill(slots.begin(), slots.end(), uint64_t{0});
            stamp = 1;
        }
    }
    size_t size() const { return count; }

private:
    size_t mask() const { return slots.size() - 1; }
    size_t home(uint32_t code) const { return (code * 0x9E3779B1u) >> shift; }
    void grow() {
        std::vector<uint64_t> old;
        old.swap(slots);
        size_t capacity = old.empty() ? 8 : old.size() * 2;
        slots.assign(capacity, 0);
        shift = 32;
        for (size_t c = capacity; c > 1; c >>= 1) shift--;
        uint32_t kept = stamp;
        count = 0;
        for (uint64_t s : old)
            if (static_cast<uint32_t>(s >> 32) == kept) insert(static_cast<uint32_t>(s));
    }

    // Each slot: the stamp of the tick that filled it, then the code. Stamp 0 is never current.
    std::vector<uint64_t> slots;
    uint32_t stamp = 1;
    uint32_t count = 0;
    uint32_t shift = 32;
};
