/*
 * Makes blank ARGB32 surfaces. Small ones come from cairo's own allocation. Those of at least
 * kOwnPagesBytes sit on anonymous mmap pages, which are tied to the surface through cairo user
 * data and unmapped when the surface is destroyed. A relaxed atomic counts those surfaces for
 * ownPagesSurfacesMade.
 */
#include "platform/render/PixelMemory.h"

#include <sys/mman.h>

#include <cairo.h>

#include <atomic>

namespace vk {

namespace {

// Holds what releasePages needs to unmap the pages.
struct OwnPages {
    void* start;
    std::size_t bytes;
};

// Only the address of this key matters to cairo; its contents are never read.
const cairo_user_data_key_t kOwnPagesKey{};

std::atomic<std::size_t> ownPagesMade{0};

void releasePages(void* data) {
    auto* pages = static_cast<OwnPages*>(data);
    munmap(pages->start, pages->bytes);
    delete pages;
}

// cairo reports a failed creation as an error surface, not null; such a surface is destroyed here
// and the caller gets nullptr.
cairo_surface_t* checked(cairo_surface_t* surface) {
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_destroy(surface);
    return nullptr;
}

} // namespace

cairo_surface_t* PixelMemory::newSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // For a 1000-pixel width the stride is 4000 bytes; 300 rows then take 1.2 MB, over the limit,
    // so they get own pages.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0) return nullptr;
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    if (bytes < kOwnPagesBytes) return checked(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));

    // Fresh anonymous pages read as zero: the surface starts cleared.
    void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    cairo_surface_t* surface = checked(cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(start), CAIRO_FORMAT_ARGB32, width, height, stride));
    if (!surface) {
        munmap(start, bytes);
        return nullptr;
    }
    // The pages go when the surface does (after cairo has let go of them).
    auto* pages = new OwnPages{start, bytes};
    // If attaching fails the callback is never registered. The surface is destroyed first so that
    // cairo stops using the memory, and only then are the pages freed by hand.
    if (cairo_surface_set_user_data(surface, &kOwnPagesKey, pages, releasePages) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        releasePages(pages);
        return nullptr;
    }
    ownPagesMade.fetch_add(1, std::memory_order_relaxed);
    return surface;
}

std::size_t PixelMemory::ownPagesSurfacesMade() { return ownPagesMade.load(std::memory_order_relaxed); }

} // namespace vk
