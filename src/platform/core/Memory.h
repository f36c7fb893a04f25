#pragma once

#include <cstddef>

namespace vk {

// Asks the allocator to keep freed memory for reuse instead of returning it
// to the system at once: reading a large address book or call history again
// then reuses the pages of the last read instead of faulting in new ones.
// Called once at start; the process keeps at most what it once used, in one
// heap that all its threads share.
void keepFreedMemoryForReuse();

// Asks the processor to start loading the bytes into its caches, for a loop
// that is about to visit objects in an order the hardware cannot foresee
// (a permutation of a large array). Only a hint: it changes no result.
inline void prefetchForRead(const void* object, std::size_t bytes) {
    constexpr std::size_t kLine = 64;
    const char* at = static_cast<const char*>(object);
    for (std::size_t offset = 0; offset < bytes; offset += kLine) __builtin_prefetch(at + offset);
}

} // namespace vk
