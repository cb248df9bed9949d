// The pool the no-repeat sets and their slots come from: blocks of a power of two bytes, from a
// cache line up, cut from chunks of 2 MiB that the system is asked to back with large pages. In a
// crowd the sets take megabytes, read a few lines here and there: on small pages nearly every
// look-up of another object's set needs a new translation, which also drops the reads asked for
// ahead. A returned block waits on its size's list for the next set of that size; the chunks stay
// for the life of the program. Larger blocks than the pool cuts come from the ordinary heap.
#include "CNoRepeat.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr size_t CHUNK = size_t{1} << 21;
constexpr size_t SMALLEST_SHIFT = 6;  // a cache line
constexpr size_t LARGEST_SHIFT = 16;

struct Pool {
    std::mutex lock;
    void* free[LARGEST_SHIFT + 1] = {};  // each block's first bytes link to the next
    char* next = nullptr;
    char* end = nullptr;
    std::vector<void*> chunks;
};

// Never destroyed: an object may free its sets after the program's statics are gone.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

size_t shiftOf(size_t bytes) {
    size_t shift = SMALLEST_SHIFT;
    while ((size_t{1} << shift) < bytes) shift++;
    return shift;
}

// Under the address checker each set and its slots are blocks of the ordinary heap, which it
// watches: a read past a block of the pool would be a read inside a chunk.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOLED = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool POOLED = false;
#else
constexpr bool POOLED = true;
#endif
#else
constexpr bool POOLED = true;
#endif

}  // namespace

void* CNoRepeat::take(size_t bytes) {
    const size_t shift = shiftOf(bytes);
    if (!POOLED || shift > LARGEST_SHIFT) return ::operator new(bytes);
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    if (void* block = p.free[shift]) {
        p.free[shift] = *static_cast<void**>(block);
        return block;
    }
    const size_t size = size_t{1} << shift;
    if (p.next == nullptr || static_cast<size_t>(p.end - p.next) < size) {
        // The rest of the chunk is too small for the block: it is left unused.
        void* chunk = ::operator new(CHUNK, std::align_val_t{CHUNK});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(chunk, CHUNK, MADV_HUGEPAGE);
#endif
        p.chunks.push_back(chunk);
        p.next = static_cast<char*>(chunk);
        p.end = p.next + CHUNK;
    }
    void* block = p.next;
    p.next += size;
    return block;
}

void CNoRepeat::give(void* at, size_t bytes) {
    if (at == nullptr) return;
    const size_t shift = shiftOf(bytes);
    if (!POOLED || shift > LARGEST_SHIFT) {
        ::operator delete(at);
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    *static_cast<void**>(at) = p.free[shift];
    p.free[shift] = at;
}
