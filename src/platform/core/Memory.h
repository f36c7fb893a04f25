#pragma once

#include <cstddef>

namespace vk {

// Asks the allocator to keep freed memory for reuse instead of returning it
// to the system at once: reading a large address book or call history again
// then reuses the pages of the last read instead of faulting in new ones.
// Called once at start; the process keeps at most what it once used, in one
// heap that all its threads share.
void keepFreedMemoryForReuse();

// What keepFreedMemoryForReuse keeps is bounded: when more than `bytes` lie
// free in the heap beyond what went back last time, the pages of all free
// blocks go back to the system (the blocks stay the heap's, their pages
// fault in again when used). What a closed screen or a finished read left
// behind then stops counting against the process while it sits unused.
// Main thread; returns whether pages went back.
bool returnFreedMemoryBeyond(std::size_t bytes);

// For the running app's loop, called on each turn (main thread): at most
// once a second by the loop's clock (`now`, in seconds), the free memory
// beyond 2 MiB goes back to the system.
void lookAtFreedMemory(double now);

// Asks the processor to start loading the bytes into its caches, for a loop
// that is about to visit objects in an order the hardware cannot foresee
// (a permutation of a large array). Only a hint: it changes no result.
inline void prefetchForRead(const void* object, std::size_t bytes) {
    constexpr std::size_t kLine = 64;
    const char* at = static_cast<const char*>(object);
    for (std::size_t offset = 0; offset < bytes; offset += kLine) __builtin_prefetch(at + offset);
}

} // namespace vk
