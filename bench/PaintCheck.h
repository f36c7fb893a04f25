#pragma once
// Frame benchmarks check that their frames drew something: a frame of a
// window that is not shown costs nothing and would measure nothing.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vk::bench {

// How many pixels of the surface differ from its first pixel.
inline long paintedPixels(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (!data || width <= 0 || height <= 0) return 0;
    const uint32_t first = *reinterpret_cast<const uint32_t*>(data);
    long painted = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<long>(y) * stride);
        for (int x = 0; x < width; ++x) painted += row[x] != first;
    }
    return painted;
}

// Fails the benchmark program when the last frame drawn into `surface` is
// one flat colour (or nothing): the figure it reported measured no drawing.
inline void requirePainted(benchmark::State& state, cairo_surface_t* surface) {
    const long painted = paintedPixels(surface);
    state.counters["painted_px"] = static_cast<double>(painted);
    if (painted > 0) return;
    state.SkipWithError("the frame drew nothing");
    std::fprintf(stderr, "a frame benchmark drew nothing: its figure measures no drawing\n");
    std::exit(1);
}

} // namespace vk::bench
