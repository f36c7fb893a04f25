/*
 * Tests Image through pictures built in memory: a 3 x 2 cairo drawing with opaque, half-clear and
 * clear pixels, a one-colour JPEG written by stb_image_write, and a PNG header with oversized
 * dimensions. The parameterised suite feeds Image::decode good, damaged, random and non-picture
 * bytes and expects either the right pixel size and scale or a null result. The other tests check
 * solid, tinted, scaledNearest, writePng and fromSurface pixel by pixel through pixelBytes, with
 * small tolerances only where encoding or alpha rounding can shift a value.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "RenderTestUtil.h"
#include "platform/render/Image.h"

namespace vk {
namespace {

using test::Rgba8;
using test::pixelBytes;

// A small picture with a pixel of every kind: opaque colours, half
// transparent, fully transparent.
std::shared_ptr<Image> sampleImage() {
    // A new cairo image surface starts cleared, so pixel (2, 1), which no put() touches, stays
    // fully transparent and serves as the clear pixel the tests rely on.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
    cairo_t* cr = cairo_create(s);
    auto put = [&](int x, int y, double r, double g, double b, double a) {
        cairo_set_source_rgba(cr, r, g, b, a);
        cairo_rectangle(cr, x, y, 1, 1);
        cairo_fill(cr);
    };
    put(0, 0, 1, 0, 0, 1);
    put(1, 0, 0, 1, 0, 1);
    put(2, 0, 0, 0, 1, 1);
    // White at alpha 0.5 gives an alpha byte near 128, which the faint tint later halves again to
    // about 64.
    put(0, 1, 1, 1, 1, 0.5);
    put(1, 1, 0.2, 0.4, 0.6, 0.8);
    cairo_destroy(cr);
    // Scale 1, so the image's size in points equals its 3 x 2 pixels.
    return Image::fromSurface(s, 1);
}

// Fills w * h pixels with one RGB colour and encodes them at quality 95; the callback appends each
// chunk stb writes to `out`, so the whole JPEG ends up in memory with no file involved.
std::string jpegOf(int w, int h, const unsigned char rgb[3]) {
    std::vector<unsigned char> pixels(size_t(w * h * 3));
    for (size_t i = 0; i < pixels.size(); i += 3) std::copy(rgb, rgb + 3, pixels.begin() + long(i));
    std::string out;
    stbi_write_jpg_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append((char*)data, size); },
                           &out, w, h, 3, pixels.data(), 95);
    return out;
}

// A PNG header that claims a picture of 100000 x 100000 pixels.
std::string hugePngHeader() {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // Appends a 32-bit value most significant byte first, as PNG stores every length and
    // dimension: 13 becomes 00 00 00 0D.
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(char((v >> s) & 0xff));
    };
    // 13 is the IHDR data length: width 4 + height 4 + five one-byte fields.
    be32(13);
    png += "IHDR";
    be32(100000);
    be32(100000);
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace method 0.
    png += std::string("\x08\x06\x00\x00\x00", 5);
    // The CRC is left as zero and no image data follows, so the decoder must refuse it from the
    // header alone.
    be32(0);
    return png;
}

// `bytes` is a function so each case builds its input when it runs; width and height are pixel
// sizes and are checked only when `decodes` is true.
struct DecodeCase {
    const char* name;
    std::function<std::string()> bytes;
    bool decodes;
    int width, height;
};

class ImageDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ImageDecode, DecodesOrRefusesWithoutCrashing) {
    const DecodeCase& c = GetParam();
    std::string bytes = c.bytes();
    // Decoded at scale 2, so the 3 x 2 PNG must report a size of 1.5 x 1 points and the 16 x 8
    // JPEG 8 x 4.
    auto image = Image::decode(bytes, 2);
    if (!c.decodes) {
        EXPECT_EQ(image, nullptr);
        return;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), c.width);
    EXPECT_EQ(image->pixelHeight(), c.height);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), (Size{c.width / 2.0, c.height / 2.0}));
}

const unsigned char kOrange[3] = {240, 120, 20};

std::string validPng() { return sampleImage()->pngData(); }
std::string validJpeg() { return jpegOf(16, 8, kOrange); }

// The fixed seed gives the same bytes on every run, so a failing random case can be reproduced.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(rng() & 0xff);
    return s;
}

// Each case's name becomes its test name. PngTruncatedToHeader keeps the signature and the whole
// IHDR chunk (8 + 25 = 33 bytes) and a few bytes more; JpegCutAfterMarkers keeps 200 bytes of the
// JPEG.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageDecode,
    ::testing::Values(
        DecodeCase{"Png", validPng, true, 3, 2},
        DecodeCase{"Jpeg", validJpeg, true, 16, 8},
        DecodeCase{"Empty", [] { return std::string(); }, false, 0, 0},
        DecodeCase{"PngTruncatedToHeader", [] { return validPng().substr(0, 40); }, false, 0, 0},
        DecodeCase{"PngCutInHalf", [] { auto p = validPng(); return p.substr(0, p.size() / 2); }, false, 0, 0},
        DecodeCase{"JpegCutAfterMarkers", [] { auto j = validJpeg(); return j.substr(0, 200); }, false, 0, 0},
        DecodeCase{"PngSignatureOnly", [] { return std::string("\x89PNG\r\n\x1a\n", 8); }, false, 0, 0},
        DecodeCase{"RandomBytes", [] { return randomBytes(4096, 7); }, false, 0, 0},
        DecodeCase{"RandomAfterPngSignature",
                   [] { return std::string("\x89PNG\r\n\x1a\n", 8) + randomBytes(512, 11); }, false, 0, 0},
        DecodeCase{"RandomAfterJpegMarker", [] { return std::string("\xff\xd8\xff\xe0", 4) + randomBytes(512, 13); },
                   false, 0, 0},
        DecodeCase{"Text", [] { return std::string("<html>not a picture</html>"); }, false, 0, 0},
        DecodeCase{"HugeDimensions", hugePngHeader, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// PNG itself is lossless; the tolerance of 1 per channel allows for rounding between the image's
// stored pixels and the PNG samples.
TEST(Image, PngRoundTripKeepsEveryPixel) {
    auto original = sampleImage();
    auto decoded = Image::decode(original->pngData());
    ASSERT_NE(decoded, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_LE(test::distance(pixelBytes(*decoded, x, y), pixelBytes(*original, x, y)), 1) << x << "," << y;
    // (0, 0) was painted opaque red, so it must return exactly; (2, 1) was never painted and must
    // stay clear.
    EXPECT_EQ(pixelBytes(*decoded, 0, 0), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(pixelBytes(*decoded, 2, 1)[3], 0);
}

TEST(Image, JpegDecodesToItsColour) {
    auto image = Image::decode(validJpeg());
    ASSERT_NE(image, nullptr);
    // (8, 4) is inside the 16 x 8 picture; JPEG is lossy, so the orange may drift by up to 6.
    Rgba8 p = pixelBytes(*image, 8, 4);
    EXPECT_LE(test::distance(p, Rgba8{240, 120, 20, 255}), 6);
}

TEST(Image, SolidHasItsSizeScaleAndColour) {
    // 10 x 5 points at scale 2 makes 20 x 10 pixels; 40, 160 and 236 out of 255 are the bytes
    // 0x28, 0xa0 and 0xec checked below.
    auto image = Image::solid(Color::rgba(40 / 255.f, 160 / 255.f, 236 / 255.f), {10, 5}, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 20);
    EXPECT_EQ(image->pixelHeight(), 10);
    EXPECT_EQ(image->size(), (Size{10, 5}));
    EXPECT_EQ(pixelBytes(*image, 0, 0), (Rgba8{0x28, 0xa0, 0xec, 255}));
    EXPECT_EQ(pixelBytes(*image, 19, 9), (Rgba8{0x28, 0xa0, 0xec, 255}));
    // Outside the picture: clear.
    EXPECT_EQ(pixelBytes(*image, 20, 0), (Rgba8{0, 0, 0, 0}));
    // Reads past either edge (column 20 is one past the last, 19) give a clear pixel rather than
    // failing.
    EXPECT_EQ(pixelBytes(*image, -1, 0), (Rgba8{0, 0, 0, 0}));
}

TEST(Image, EmptyOrInvalidSizesGiveNothing) {
    // Zero or negative width, a scale of 0 and a NaN width all give no image.
    EXPECT_EQ(Image::solid(Color::black(), {0, 5}), nullptr);
    EXPECT_EQ(Image::solid(Color::black(), {-3, 5}), nullptr);
    EXPECT_EQ(Image::solid(Color::black(), {1, 1}, 0), nullptr);
    EXPECT_EQ(Image::solid(Color::black(), {std::nan(""), 1}), nullptr);
    auto image = sampleImage();
    EXPECT_EQ(image->scaledNearest(0, 4), nullptr);
    EXPECT_EQ(image->scaledNearest(4, -1), nullptr);
    EXPECT_EQ(Image::fromSurface(nullptr, 1), nullptr);
    // An A8 surface, with alpha only, is refused; only ARGB32 is accepted here.
    EXPECT_EQ(Image::fromSurface(cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4), 1), nullptr);
}

TEST(Image, TintedPaintsTheColourWithTheImagesOwnAlpha) {
    auto image = sampleImage();
    // Every visible pixel must become pure blue while keeping its own alpha within 1.
    auto tinted = image->tinted(Color::rgba(0, 0, 1));
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->pixelWidth(), 3);
    EXPECT_EQ(tinted->scale(), image->scale());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            Rgba8 before = pixelBytes(*image, x, y), after = pixelBytes(*tinted, x, y);
            EXPECT_NEAR(after[3], before[3], 1) << x << "," << y;
            if (before[3] > 0) {
                EXPECT_EQ(after[0], 0);
                EXPECT_EQ(after[1], 0);
                EXPECT_EQ(after[2], 255);
            }
        }
    // A half-transparent tint scales the alpha again.
    auto faint = image->tinted(Color::rgba(1, 1, 1, 0.5));
    // The opaque pixel at (0, 0) times the tint's 0.5 gives 128; the half-clear pixel at (0, 1)
    // gives 0.5 x 0.5 x 255, about 64.
    EXPECT_NEAR(pixelBytes(*faint, 0, 0)[3], 128, 1);
    EXPECT_NEAR(pixelBytes(*faint, 0, 1)[3], 64, 1);
}

TEST(Image, ScaledNearestKeepsHardEdges) {
    // A 2 x 2 checker board blown up to 8 x 8 shows only its two colours,
    // each in its own quadrant.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_rectangle(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto checker = Image::fromSurface(s, 1);
    ASSERT_NE(checker, nullptr);

    auto big = checker->scaledNearest(8, 8);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->pixelWidth(), 8);
    EXPECT_EQ(big->pixelHeight(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Each source pixel covers a 4 x 4 block, so black sits where x and y fall on the same
            // side of 4: the top-left and bottom-right quadrants, from source pixels (0, 0) and
            // (1, 1).
            bool black = (x < 4) == (y < 4);
            EXPECT_EQ(pixelBytes(*big, x, y), black ? (Rgba8{0, 0, 0, 255}) : (Rgba8{255, 255, 255, 255}))
                << x << "," << y;
        }
    test::saveToGallery(*big->scaledNearest(64, 64), "image_scaled_nearest");

    // Shrinking 8 x 8 to 2 x 2 takes one pixel per 4 x 4 block and gives the original checker
    // board back.
    auto small = big->scaledNearest(2, 2);
    EXPECT_EQ(pixelBytes(*small, 0, 0), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(pixelBytes(*small, 1, 0), (Rgba8{255, 255, 255, 255}));
}

TEST(Image, WritesAPngFileThatDecodesAgain) {
    // 4 x 3 points at scale 2 is 8 x 6 pixels, so (7, 5) below is the last pixel.
    auto image = Image::solid(Color::redColor(), {4, 3}, 2);
    auto path = std::filesystem::temp_directory_path() / "velkor-image-test.png";
    ASSERT_TRUE(image->writePng(path.string()));
    std::ifstream f(path, std::ios::binary);
    std::stringstream bytes;
    bytes << f.rdbuf();
    auto back = Image::decode(bytes.str(), 2);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->size(), (Size{4, 3}));
    EXPECT_EQ(pixelBytes(*back, 7, 5), (Rgba8{255, 0, 0, 255}));
    std::filesystem::remove(path);

    // A path in a directory that does not exist makes writePng return false.
    EXPECT_FALSE(image->writePng("/nonexistent-dir/x/y.png"));
}

} // namespace
} // namespace vk
