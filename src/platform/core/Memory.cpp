#include "platform/core/Memory.h"

#include <malloc.h>

#include <algorithm>

namespace vk {

void keepFreedMemoryForReuse() {
    // Large blocks come from the heap, not from their own mappings, and the
    // heap's free top is kept up to this size.
    constexpr int kKeep = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kKeep);
    mallopt(M_TRIM_THRESHOLD, kKeep);
    // One heap for every thread: the few background threads (parsing, the
    // picture cache) allocate little, and each heap of its own would keep
    // its pages and its free blocks apart from the main thread's.
    mallopt(M_ARENA_MAX, 1);
}

bool returnFreedMemoryBeyond(std::size_t bytes) {
    // The free memory whose pages went back last time, as far as it is
    // still free: its pages come back only as blocks in it are used again.
    static std::size_t returned = 0;
    const std::size_t free = mallinfo2().fordblks;
    returned = std::min(returned, free);
    if (free - returned <= bytes) return false;
    malloc_trim(0);
    returned = free;
    return true;
}

void lookAtFreedMemory(double now) {
    constexpr std::size_t kKept = 1u << 20;
    constexpr double kEvery = 0.5;
    static double lastLook = -kEvery;
    if (now - lastLook < kEvery && now >= lastLook) return;
    lastLook = now;
    returnFreedMemoryBeyond(kKept);
}

} // namespace vk
