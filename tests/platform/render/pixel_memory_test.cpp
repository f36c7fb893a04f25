/*
 * Checks that PixelMemory::newSurface gives large cairo ARGB surfaces pages of their own rather
 * than malloc heap memory, that they start cleared and work as ordinary image surfaces, and that
 * their pages are unmapped when the last Image holding them is released. Heap growth is measured
 * with mallinfo2 around each allocation, and mincore tells whether the pixel pages are still
 * mapped. Image::solid and Image::drawn are checked to take the same path at screen size.
 */
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cairo.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/PixelMemory.h"

namespace vk {
namespace {

std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    // Bytes malloc has handed out from its arenas plus those in blocks it mapped separately.
    return info.uordblks + info.hblkhd;
}

// Whether any page of [start, start + bytes) is mapped in this process.
bool mapped(const void* start, std::size_t bytes) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    auto* first = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(start) & ~(page - 1));
    // One entry per page from the page-aligned start; the extra page covers a start that is not on
    // a page boundary.
    std::vector<unsigned char> resident((bytes + 2 * page - 1) / page);
    // mincore fails with ENOMEM when part of the range is not mapped; any other outcome counts as
    // mapped.
    return mincore(first, bytes, resident.data()) == 0 || errno != ENOMEM;
}

TEST(PixelMemoryTest, AScreenSizedPictureHasPagesOfItsOwnThatGoWithIt) {
    const std::size_t before = heapInUse();
    cairo_surface_t* surface = PixelMemory::newSurface(640, 1136);
    ASSERT_NE(surface, nullptr);
    // At 640 pixels wide the stride is at least 2560 bytes, so the picture is about 2.9 MB, far
    // beyond the 64 KiB the heap may grow by below.
    const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(surface)) * 1136;
    EXPECT_LT(heapInUse() - before, std::size_t(64) << 10);  // not on the heap

    // Cleared, and usable like any image surface.
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    ASSERT_NE(pixels, nullptr);
    bool clear = true;
    // A step of 4093 bytes, not a multiple of 4, samples different channels across the surface.
    for (std::size_t i = 0; i < bytes && clear; i += 4093) clear = pixels[i] == 0;
    EXPECT_TRUE(clear);
    auto image = Image::fromSurface(surface, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(639, 1135).alpha, 0.f);
    EXPECT_TRUE(mapped(pixels, bytes));

    image.reset();  // the last holder goes: the pages go back to the system
    EXPECT_FALSE(mapped(pixels, bytes));
}

TEST(PixelMemoryTest, ScreenSizedPicturesTheAppMakesStayOffTheHeap) {
    const std::size_t before = heapInUse();
    // 320 x 568 points at scale 2 is the same 640 x 1136 pixels as above; (320, 600) below is a
    // pixel inside it.
    auto solid = Image::solid(Color::redColor(), {320, 568}, 2);
    auto drawn = Image::drawn(640, 1136, 2, [](Painter&) {});
    ASSERT_NE(solid, nullptr);
    ASSERT_NE(drawn, nullptr);
    EXPECT_LT(heapInUse() - before, std::size_t(64) << 10);
    EXPECT_EQ(solid->pixel(320, 600).red, 1.f);
}

TEST(PixelMemoryTest, SmallAndImpossibleSizes) {
    cairo_surface_t* small = PixelMemory::newSurface(10, 10);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(small), 10);
    cairo_surface_destroy(small);
    // A zero or negative side gives no surface.
    EXPECT_EQ(PixelMemory::newSurface(0, 10), nullptr);
    EXPECT_EQ(PixelMemory::newSurface(10, -1), nullptr);
}

} // namespace
} // namespace vk
