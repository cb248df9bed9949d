// The codes of the events an object took part in during one tick, which the event engine asks to
// tell a repeated trigger from a new one. A set of 32-bit codes: an object in a crowd takes part in
// hundreds of events a tick, so a look-up is a hash probe rather than a walk. The slots are four
// bytes and three quarters full at most, since in a crowd nearly every probe of another object's
// set comes from memory: the smaller the sets, the more of them stay in the caches. The sets and
// their slots lie in a pool of large pages of their own (CNoRepeat.cpp), so that the sets of a
// crowd, spread over many megabytes, span few pages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class CNoRepeat {
public:
    CNoRepeat() = default;
    ~CNoRepeat() {
        if (slots != nullptr) give(slots, capacity * sizeof(uint32_t));
    }
    CNoRepeat(const CNoRepeat&) = delete;
    CNoRepeat& operator=(const CNoRepeat&) = delete;
    static void* operator new(size_t size) { return take(size); }
    static void operator delete(void* at, size_t size) { give(at, size); }

    // The code of a trigger between two objects in one object's set: the other's creation number
    // in the high 16 bits, the trigger's identifier in the low 16.
    static uint32_t pairCode(int16_t otherCreationId, uint32_t identifier) {
        return (static_cast<uint32_t>(static_cast<uint16_t>(otherCreationId)) << 16) | (identifier & 0xFFFFu);
    }
    bool contains(uint32_t code) const {
        if (code == EMPTY) return hasEmptyCode;
        if (count == 0) return false;
        return slots[probe(code)] == code;
    }
    // Adds the code; answers false when it was already there.
    [[gnu::always_inline]] bool insert(uint32_t code) {
        if (code == EMPTY) {
            const bool added = !hasEmptyCode;
            hasEmptyCode = true;
            return added;
        }
        if ((count + 1) * 4 > capacity * 3) grow();
        uint32_t& s = slots[probe(code)];
        if (s == code) return false;
        s = code;
        count++;
        return true;
    }
    // Reads the slot a look-up of the code starts at, ahead of the look-up, so that the line is on
    // its way before the look-up needs it. A read rather than a prefetch hint: the sets of a crowd
    // span many pages, and hinted lines were measured to come too late or not at all.
    void fetch(uint32_t code) const {
        if (count != 0) touch(&slots[home(code)]);
    }
    // Reads every line of the slots, ahead of a run of look-ups in no order.
    void fetchAll() const {
        if (count == 0) return;
        const char* const from = reinterpret_cast<const char*>(slots);
        for (size_t at = 0; at < capacity * sizeof(uint32_t); at += 64) touch(from + at);
    }
    // Reads the set's own record, ahead of a look-up.
    void fetchRecord() const { touch(this); }
    // Empties the set, keeping its room: an object's sets are emptied every tick.
    void clear() {
        if (count != 0) std::fill(slots, slots + capacity, EMPTY);
        count = 0;
        hasEmptyCode = false;
    }
    size_t size() const { return count + (hasEmptyCode ? 1 : 0); }
    // The chunks the sets' pool holds (none before the first set, nor where the address checker
    // watches the heap): for tests and benchmarks.
    static size_t pooledChunks();
    // Hands the system back the pages of the chunk blocks are cut from while none of its blocks is
    // given out (the pool keeps that chunk, so that sets made and destroyed every tick ask the
    // system for nothing): the bytes handed back, 0 when there was nothing to give. Called once a
    // crowd is gone.
    static size_t trim();

    // A read of the byte whose result nothing waits for: the line is asked for like any read, and
    // the reads after it go on meanwhile. The collision pass asks for its partners' data this way.
    static void touch(const void* at) {
        const char c = *static_cast<const volatile char*>(at);
        asm volatile("" : : "r"(c));
    }

private:
    // The code a free slot holds; the set keeps that code apart.
    static constexpr uint32_t EMPTY = 0;

    size_t mask() const { return capacity - 1; }
    size_t home(uint32_t code) const { return (code * 0x9E3779B1u) >> shift; }
    // The first slot from the code's home on that holds the code or is free: a linear probe, which
    // always ends, since a set is never full. It reads the slots four at a time, in the aligned
    // groups of four they come in (blocks of at least 8 slots, on 16 bytes at least): the first
    // group's slots before the home are passed over, to be read last, after every other one.
    size_t probe(uint32_t code) const {
        const size_t i = home(code);
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi32(static_cast<int>(code));
        const __m128i free = _mm_setzero_si128();
        size_t group = i & ~size_t{3};
        unsigned lanes = 0xFu << (i & 3);
        for (;;) {
            const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(slots + group));
            const __m128i either = _mm_or_si128(_mm_cmpeq_epi32(v, wanted), _mm_cmpeq_epi32(v, free));
            const unsigned ends = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(either))) & lanes;
            if (ends != 0) return group + static_cast<size_t>(__builtin_ctz(ends));
            group = (group + 4) & mask();
            lanes = 0xFu;
        }
#else
        for (size_t k = i;; k = (k + 1) & mask())
            if (slots[k] == code || slots[k] == EMPTY) return k;
#endif
    }
    void grow() {
        uint32_t* const old = slots;
        const size_t oldCapacity = capacity;
        capacity = old == nullptr ? 8 : static_cast<uint32_t>(oldCapacity * 2);
        slots = static_cast<uint32_t*>(take(capacity * sizeof(uint32_t)));
        std::fill(slots, slots + capacity, EMPTY);
        shift = 32;
        for (size_t c = capacity; c > 1; c >>= 1) shift--;
        count = 0;
        if (old == nullptr) return;
        for (size_t i = 0; i < oldCapacity; i++)
            if (old[i] != EMPTY) insert(old[i]);
        give(old, oldCapacity * sizeof(uint32_t));
    }
    // Room from the sets' pool, and its return.
    static void* take(size_t bytes);
    static void give(void* at, size_t bytes);

    uint32_t* slots = nullptr;  // a power of two of them once anything was added
    uint32_t capacity = 0;      // the slots
    uint32_t count = 0;         // the codes in the slots
    uint32_t shift = 32;
    bool hasEmptyCode = false;
};
