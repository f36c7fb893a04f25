#include "platform/core/Memory.h"

#include <malloc.h>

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

} // namespace vk
