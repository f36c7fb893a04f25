#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "platform/render/Image.h"
#include "platform/shell/QuickPng.h"

namespace vk {
namespace {

// A picture with opaque, half-transparent and clear pixels, drawn with the
// premultiplied colours cairo keeps.
std::shared_ptr<Image> sample() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.16, 0.63, 0.93, 1);
    cairo_rectangle(cr, 0, 0, 40, 48);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.9, 0.2, 0.1, 0.5);
    cairo_arc(cr, 40, 24, 16, 0, 6.3);
    cairo_fill(cr);
    cairo_destroy(cr);
    return Image::fromSurface(surface, 2);
}

TEST(QuickPngTest, DecodesToTheSamePixelsAsTheCompactEncoding) {
    auto image = sample();
    ASSERT_TRUE(image);
    const std::string quick = quickPng(*image);
    const std::string compact = image->pngData();
    ASSERT_FALSE(quick.empty());
    auto fromQuick = Image::decode(quick);
    auto fromCompact = Image::decode(compact);
    ASSERT_TRUE(fromQuick);
    ASSERT_TRUE(fromCompact);
    ASSERT_EQ(fromQuick->pixelWidth(), 64);
    ASSERT_EQ(fromQuick->pixelHeight(), 48);
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            Color a = fromQuick->pixel(x, y), b = fromCompact->pixel(x, y);
            differing += a.red != b.red || a.green != b.green || a.blue != b.blue || a.alpha != b.alpha;
        }
    EXPECT_EQ(differing, 0);
    // The clear corner stays clear and the opaque one keeps its colour.
    EXPECT_EQ(fromQuick->pixel(63, 0).alpha, 0.f);
    EXPECT_NEAR(fromQuick->pixel(2, 2).blue, 0.93, 0.01);
}

TEST(QuickPngTest, WritingToAFileGivesTheSameBytesAndFailsWhereNoFileCanBe) {
    auto image = sample();
    ASSERT_TRUE(image);
    const auto dir = std::filesystem::temp_directory_path() / ("quick-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "shot.png";
    ASSERT_TRUE(writeQuickPng(*image, path.string()));
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, quickPng(*image));
    EXPECT_FALSE(writeQuickPng(*image, (dir / "no-such-folder" / "shot.png").string()));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vk
