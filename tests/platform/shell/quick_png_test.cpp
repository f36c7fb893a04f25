/*
 * Checks the quick PNG encoder against the image's own PNG output. Both encodings must decode to
 * identical pixels, feeding rows in chunks must give a file byte-identical to encoding the whole
 * image, and writing to a file must match the in-memory bytes. QuickPngEncoder takes the width and
 * height first, then addRows calls whose counts must sum to the height, then finish. It hands
 * every output chunk to a sink, and a sink that refuses a chunk fails the picture.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/render/Image.h"
#include "platform/shell/QuickPng.h"

namespace vk {
namespace {

// A picture with opaque, half-transparent and clear pixels, drawn with the
// premultiplied colours cairo keeps.
std::shared_ptr<Image> sample() {
    // 64 by 48 ARGB32 pixels: an opaque rectangle over the left 40 columns, plus a
    // half-transparent circle of radius 16 centred on that rectangle's edge. The circle reaches no
    // higher than row 8, so the top-right corner stays clear.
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
    // Counts every pixel with any channel that differs, so a lossy change anywhere,
    // half-transparent edges included, fails the test.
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

// Rows fed a few at a time make the same file as the whole picture at once,
// however they are split; a picture given too many or too few rows fails.
TEST(QuickPngTest, RowsFedInPiecesMakeTheSameFile) {
    auto image = sample();
    ASSERT_TRUE(image);
    const std::string whole = quickPng(*image);
    ASSERT_FALSE(whole.empty());
    cairo_surface_t* surface = image->surface();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The splits include a single first row, three equal parts and a zero-row call, which must be
    // accepted and leave the output unchanged.
    const std::vector<int> splits[] = {{48}, {1, 47}, {16, 16, 16}, {5, 0, 30, 13}};
    for (const auto& split : splits) {
        std::string out;
        QuickPngEncoder encoder(64, 48, [&out](std::string_view bytes) {
            out.append(bytes);
            return true;
        });
        int row = 0;
        for (int rows : split) {
            // Each call starts at row times stride into the cairo buffer and passes that stride,
            // so rows are read with the surface's own padding.
            EXPECT_TRUE(encoder.addRows(data + std::size_t(row) * stride, stride, rows));
            row += rows;
        }
        EXPECT_TRUE(encoder.finish());
        EXPECT_EQ(out, whole) << "split into " << split.size();
    }

    auto keep = [](std::string_view) { return true; };
    QuickPngEncoder tooMany(64, 48, keep);
    // 40 rows and then 9 rows exceed 48: the second call must fail, and finish must fail after it.
    EXPECT_TRUE(tooMany.addRows(data, stride, 40));
    EXPECT_FALSE(tooMany.addRows(data, stride, 9));
    EXPECT_FALSE(tooMany.finish());
    QuickPngEncoder tooFew(64, 48, keep);
    EXPECT_TRUE(tooFew.addRows(data, stride, 47));
    EXPECT_FALSE(tooFew.finish());
    // A sink that cannot take the bytes (a full disk) fails the picture.
    QuickPngEncoder refused(64, 48, [](std::string_view) { return false; });
    // The return value is ignored here; finish is what must report the refusal.
    refused.addRows(data, stride, 48);
    EXPECT_FALSE(refused.finish());
}

// Writing must give the same bytes as quickPng, and a path inside a folder that does not exist
// must return false. The temporary folder is named after the process id so concurrent runs do not
// share it.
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
