#pragma once

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/Image.h"

namespace vk::test {

// Where the PNGs that tests make go, for people to look at.
inline std::filesystem::path galleryDir() {
    const char* env = std::getenv("VELKOR_GALLERY");
    std::filesystem::path dir = env && *env ? env : VELKOR_GALLERY_DIR;
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

inline void saveToGallery(const Image& image, const std::string& name) {
    image.writePng((galleryDir() / ("render_" + name + ".png")).string());
}

// A pixel as bytes (red, green, blue, alpha), unpremultiplied.
using Rgba8 = std::array<int, 4>;

inline Rgba8 bytesOf(Color c) {
    return {int(std::lround(c.red * 255)), int(std::lround(c.green * 255)), int(std::lround(c.blue * 255)),
            int(std::lround(c.alpha * 255))};
}

inline Rgba8 pixelBytes(const Image& image, int x, int y) { return bytesOf(image.pixel(x, y)); }

// The largest difference of any channel.
inline int distance(const Rgba8& a, const Rgba8& b) {
    int d = 0;
    for (size_t i = 0; i < 4; ++i) d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

} // namespace vk::test
