#include "platform/core/Memory.h"

#include <malloc.h>

namespace vk {

void keepFreedMemoryForReuse() {
    // Large blocks come from the heap, not from their own mappings, and the
    // heap's free top is kept up to this size.
    constexpr int kKeep = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kKeep);
    mallopt(M_TRIM_THRESHOLD, kKeep);
}

} // namespace vk
