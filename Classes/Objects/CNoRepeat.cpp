// The pool the no-repeat sets and their slots come from: blocks of a power of two bytes, from a
// cache line up, cut from chunks of 2 MiB that the system is asked to back with large pages. In a
// crowd the sets take megabytes, read a few lines here and there: on small pages nearly every
// look-up of another object's set needs a new translation, which also drops the reads asked for
// ahead. A returned block waits on its size's list for the next set of that size. A chunk whose
// blocks have all come back is given back to the system, but for the chunk blocks are being cut
// from, which starts over, and one that takes over from it when little is left of it: so a crowd's
// memory goes with the crowd, and objects made and destroyed tick after tick ask the system for
// nothing. The first chunk is taken with the first set, on small pages: a few sets take only the
// pages they touch. The system is asked for large pages for it once a second chunk is needed, as
// for every chunk after it. Larger blocks than the pool cuts come from the ordinary heap.
#include "CNoRepeat.h"

#include <cstdint>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr size_t CHUNK = size_t{1} << 21;
constexpr size_t SMALLEST_SHIFT = 6;  // a cache line
constexpr size_t LARGEST_SHIFT = 16;

// A block on its size's list, and on its chunk's list of the blocks it has free.
struct FreeBlock {
    FreeBlock* prev;
    FreeBlock* next;
    FreeBlock* chunkPrev;
    FreeBlock* chunkNext;
    size_t shift;
};
static_assert(sizeof(FreeBlock) <= size_t{1} << SMALLEST_SHIFT);

// The first cache line of each chunk; the blocks follow it.
struct ChunkHeader {
    size_t live = 0;              // the blocks given out
    FreeBlock* free = nullptr;    // those given back
    bool mapped = false;          // asked of the system directly, rather than of the heap
};
constexpr size_t HEADER = size_t{1} << SMALLEST_SHIFT;
static_assert(sizeof(ChunkHeader) <= HEADER);

struct Pool {
    std::mutex lock;
    FreeBlock* free[LARGEST_SHIFT + 1] = {};
    ChunkHeader* cutting = nullptr;  // the chunk blocks are cut from
    char* next = nullptr;
    char* end = nullptr;
    size_t chunks = 0;
    ChunkHeader* smallPages = nullptr;  // the chunk held on small pages, while it is the only one
    bool trimmed = false;               // the cutting chunk's pages were handed back since it was last cut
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

ChunkHeader* chunkOf(void* block) {
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{CHUNK} - 1));
}

// Asks the system to back the chunk with large pages.
void askLargePages([[maybe_unused]] ChunkHeader* chunk) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(chunk, CHUNK, MADV_HUGEPAGE);
#endif
}

// A chunk on a boundary of its size, from the system (where it can be handed back whole) or else
// from the heap; on large pages but for the pool's first.
ChunkHeader* newChunk(Pool& p) {
    void* at = nullptr;
    bool mapped = false;
#if defined(__linux__)
    void* span = mmap(nullptr, 2 * CHUNK, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (span != MAP_FAILED) {
        const uintptr_t from = reinterpret_cast<uintptr_t>(span);
        const uintptr_t aligned = (from + CHUNK - 1) & ~(uintptr_t{CHUNK} - 1);
        if (aligned > from) munmap(span, aligned - from);
        const uintptr_t tail = from + 2 * CHUNK - (aligned + CHUNK);
        if (tail > 0) munmap(reinterpret_cast<void*>(aligned + CHUNK), tail);
        at = reinterpret_cast<void*>(aligned);
        mapped = true;
    }
#endif
    if (at == nullptr) at = ::operator new(CHUNK, std::align_val_t{CHUNK});
    auto* chunk = new (at) ChunkHeader;
    chunk->mapped = mapped;
    if (p.chunks == 0) {
        p.smallPages = chunk;
    } else {
        if (p.smallPages != nullptr) askLargePages(p.smallPages);
        p.smallPages = nullptr;
        askLargePages(chunk);
    }
    return chunk;
}

void releaseChunk(ChunkHeader* chunk) {
#if defined(__linux__)
    if (chunk->mapped) {
        munmap(chunk, CHUNK);
        return;
    }
#endif
    ::operator delete(static_cast<void*>(chunk), std::align_val_t{CHUNK});
}

void unlinkFromSize(Pool& p, FreeBlock* b) {
    if (b->prev != nullptr)
        b->prev->next = b->next;
    else
        p.free[b->shift] = b->next;
    if (b->next != nullptr) b->next->prev = b->prev;
}

void unlinkFromChunk(ChunkHeader* chunk, FreeBlock* b) {
    if (b->chunkPrev != nullptr)
        b->chunkPrev->chunkNext = b->chunkNext;
    else
        chunk->free = b->chunkNext;
    if (b->chunkNext != nullptr) b->chunkNext->chunkPrev = b->chunkPrev;
}

// Cutting starts over at the top of the chunk.
void cutFrom(Pool& p, ChunkHeader* chunk) {
    p.cutting = chunk;
    p.trimmed = false;
    p.next = reinterpret_cast<char*>(chunk) + HEADER;
    p.end = reinterpret_cast<char*>(chunk) + CHUNK;
}

// A chunk all of whose blocks came back: its blocks leave the lists, and it is cut anew or released.
void emptied(Pool& p, ChunkHeader* chunk) {
    for (FreeBlock* b = chunk->free; b != nullptr; b = b->chunkNext) unlinkFromSize(p, b);
    chunk->free = nullptr;
    if (chunk == p.cutting || static_cast<size_t>(p.end - p.next) < CHUNK / 2) {
        cutFrom(p, chunk);
        return;
    }
    if (chunk == p.smallPages) p.smallPages = nullptr;
    releaseChunk(chunk);
    p.chunks--;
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
    if (FreeBlock* block = p.free[shift]) {
        ChunkHeader* chunk = chunkOf(block);
        unlinkFromSize(p, block);
        unlinkFromChunk(chunk, block);
        chunk->live++;
        return block;
    }
    const size_t size = size_t{1} << shift;
    if (p.cutting == nullptr || static_cast<size_t>(p.end - p.next) < size) {
        // The rest of the chunk is too small for the block: it is left unused until the chunk empties.
        cutFrom(p, newChunk(p));
        p.chunks++;
    }
    void* block = p.next;
    p.next += size;
    p.cutting->live++;
    p.trimmed = false;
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
    ChunkHeader* chunk = chunkOf(at);
    auto* b = static_cast<FreeBlock*>(at);
    b->shift = shift;
    b->prev = nullptr;
    b->next = p.free[shift];
    if (b->next != nullptr) b->next->prev = b;
    p.free[shift] = b;
    b->chunkPrev = nullptr;
    b->chunkNext = chunk->free;
    if (b->chunkNext != nullptr) b->chunkNext->chunkPrev = b;
    chunk->free = b;
    if (--chunk->live == 0) emptied(p, chunk);
}

size_t CNoRepeat::trim() {
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    ChunkHeader* chunk = p.cutting;
    if (chunk == nullptr || chunk->live != 0 || !chunk->mapped || p.trimmed) return 0;
#if defined(__linux__) && defined(MADV_DONTNEED)
    // The first page holds the header; the others read as zeros when next touched, and cutting
    // writes every block it hands out.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (page == 0 || page >= CHUNK) return 0;
    if (madvise(reinterpret_cast<char*>(chunk) + page, CHUNK - page, MADV_DONTNEED) != 0) return 0;
    p.trimmed = true;
    return CHUNK - page;
#else
    return 0;
#endif
}

size_t CNoRepeat::pooledChunks() {
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.chunks;
}
