// The heap keeps freed memory for reuse, within a bound: beyond it the
// pages go back to the system, the blocks stay usable.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/Memory.h"
#include "support/PeakMemory.h"

using namespace vk;

namespace {

// Resident bytes of the process now.
size_t residentBytes() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// Blocks of 64 KiB that fill `bytes`, each written so that its pages are
// resident; a small block after them keeps them inside the heap once freed.
struct Filled {
    std::vector<char*> blocks;
    char* pin = nullptr;
    explicit Filled(size_t bytes) {
        for (size_t done = 0; done < bytes; done += 64 << 10) {
            blocks.push_back(static_cast<char*>(std::malloc(64 << 10)));
            std::memset(blocks.back(), 1, 64 << 10);
        }
        pin = static_cast<char*>(std::malloc(64));
    }
    void freeBlocks() {
        for (char* block : blocks) std::free(block);
        blocks.clear();
    }
    ~Filled() {
        freeBlocks();
        std::free(pin);
    }
};

TEST(MemoryTest, FreedMemoryBeyondTheBoundGoesBackAndWithinItStays) {
    if (vk::test::kAddressSanitizerBuild) GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
    keepFreedMemoryForReuse();
    constexpr size_t kMiB = 1 << 20;

    Filled filled(32 * kMiB);
    filled.freeBlocks();
    const size_t kept = residentBytes();
    // Within the bound: nothing goes.
    EXPECT_FALSE(returnFreedMemoryBeyond(64 * kMiB));
    EXPECT_GT(residentBytes() + 4 * kMiB, kept) << "freed memory within the bound stays for reuse";
    // Beyond it: the freed blocks' pages go back.
    EXPECT_TRUE(returnFreedMemoryBeyond(2 * kMiB));
    EXPECT_LT(residentBytes() + 24 * kMiB, kept) << "the freed 32 MiB stay resident";
    // Nothing left beyond the bound: nothing more to do.
    EXPECT_FALSE(returnFreedMemoryBeyond(2 * kMiB));
}

} // namespace
