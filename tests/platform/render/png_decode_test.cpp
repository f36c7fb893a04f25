/*
 * Checks Image::decode against stb_image, used as the reference decoder, pixel for pixel. pngOf
 * has libpng write 37 x 23 PNGs of each colour type, bit depth, interlacing and transparency with
 * seeded random samples; expectSameAsReference turns stb's straight RGBA into the premultiplied
 * ARGB32 words cairo stores and demands exact equality. Further tests decode a picture whose data
 * chunk has a damaged CRC and every PNG under the asset directory.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include "platform/render/StbImage.h"

#include "platform/render/Image.h"
#include "platform/storage/FileIO.h"

namespace vk {
namespace {

struct PngKind {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    bool transparencyKey; // a tRNS chunk
};

// libpng's write callback: appends each block to the string given as the io pointer to
// png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A 37 x 23 PNG of the kind with random samples (and a random palette),
// written by libpng itself.
std::string pngOf(const PngKind& kind, unsigned seed) {
    // 37 is not a multiple of 8, so rows of 1-, 2- and 4-bit samples end partway through a byte
    // and the interlace passes are uneven.
    constexpr int w = 37, h = 23;
    std::mt19937 rng(seed);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string out;
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, w, h, kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The largest value a sample can hold, e.g. 15 at depth 4.
    const int maxSample = (1 << kind.bitDepth) - 1;
    // 2^depth entries, at most 256, so every sample value below is a valid palette index.
    std::vector<png_color> palette(std::size_t(1) << std::min(kind.bitDepth, 8));
    std::vector<png_byte> paletteAlpha(palette.size());
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (auto& c : palette) c = {png_byte(rng()), png_byte(rng()), png_byte(rng())};
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (kind.transparencyKey) {
            for (auto& a : paletteAlpha) a = png_byte(rng());
            // Index 1 being clear is what lets the clear-pixel check in the test hold for palettes
            // with alpha.
            paletteAlpha[1] = 0; // index 1 is common below
            png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
        }
    } else if (kind.transparencyKey) {
        // The key colour is sample value 1 in every channel, which the
        // samples below often are.
        png_color_16 key{};
        // Only the fields matching the colour type are written: gray for grey images, red, green
        // and blue for RGB.
        key.red = key.green = key.blue = key.gray = 1;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Rows below hold one sample per byte; png_set_packing has libpng pack samples below 8 bits on
    // writing.
    if (kind.bitDepth < 8) png_set_packing(png);
    if (kind.bitDepth == 16) png_set_swap(png); // samples below in native order
    // 1 for palette and grey, 2 for grey with alpha, 3 for RGB, 4 for RGBA.
    const int channels = png_get_channels(png, info);
    const int bytesPerSample = kind.bitDepth == 16 ? 2 : 1;
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(std::size_t(w * channels * bytesPerSample)));
    for (auto& row : rows)
        for (int i = 0; i < w * channels; ++i) {
            // One sample in five is forced to 1 so key colours and palette index 1 turn up; the
            // rest are random, masked to the depth (& 15 at depth 4).
            const unsigned v = rng() % 5 == 0 ? 1u : unsigned(rng()) & unsigned(maxSample);
            if (bytesPerSample == 2) {
                const std::uint16_t s = std::uint16_t(v);
                std::memcpy(&row[std::size_t(i) * 2], &s, 2);
            } else {
                row[std::size_t(i)] = png_byte(v);
            }
        }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Decodes `bytes` and checks every pixel against the reference decoder's
// RGBA, premultiplied; counts the clear pixels into `transparent`.
void expectSameAsReference(const std::string& bytes, int* transparent) {
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb return 8-bit RGBA for every kind, including 16-bit and
    // palette files.
    stbi_uc* reference = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w,
                                               &h, &channels, 4);
    ASSERT_NE(reference, nullptr);
    auto image = Image::decode(bytes, 1);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->pixelWidth(), w);
    ASSERT_EQ(image->pixelHeight(), h);
    cairo_surface_t* surface = image->surface();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const stbi_uc* p = reference + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
            // Premultiplies with rounding: c = 200, a = 128 gives (25600 + 127) / 255 = 100.
            auto pre = [a = p[3]](unsigned c) { return (c * a + 127) / 255; };
            // Alpha in the top byte, then premultiplied red, green and blue: cairo's ARGB32
            // layout, compared as a native 32-bit word.
            const std::uint32_t expected = std::uint32_t(p[3]) << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
            // Rows are reached through the stride, which may be wider than 4 * w.
            const std::uint32_t got = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride)[x];
            if (got != expected) {
                // The reference buffer is freed before FAIL returns from this function at the
                // first mismatch.
                stbi_image_free(reference);
                FAIL() << "pixel " << x << "," << y << ": " << std::hex << got << " instead of " << expected;
            }
            *transparent += p[3] == 0;
        }
    stbi_image_free(reference);
}

// Each kind of PNG decodes to exactly the premultiplied pixels of the
// reference decoder's RGBA: palettes with and without alpha, grey of every
// depth, transparency keys, 16-bit samples and interlacing.
TEST(PngDecode, EveryKindMatchesTheReferenceDecoderPixelForPixel) {
    const PngKind kinds[] = {
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb8-key", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey4-key", PNG_COLOR_TYPE_GRAY, 4, false, true},
        {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette4-alpha", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"rgba8-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"palette2-interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, true},
    };
    for (const PngKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The fixed seed keeps each kind's pixels the same on every run.
        const std::string bytes = pngOf(kind, 29);
        int transparent = 0;
        expectSameAsReference(bytes, &transparent);
        // The keyed and alpha-palette kinds do have clear pixels.
        if (kind.transparencyKey) {
            EXPECT_GT(transparent, 0);
        }
    }
}

// A damaged checksum does not stop a picture that is otherwise whole.
TEST(PngDecode, ADamagedChunkChecksumStillDecodes) {
    std::string bytes = pngOf({"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false}, 3);
    // The first "IDAT" marks the data chunk's type; the four bytes before it are its big-endian
    // length.
    const std::size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const std::size_t length = (std::size_t(std::uint8_t(bytes[idat - 4])) << 24) |
                               (std::size_t(std::uint8_t(bytes[idat - 3])) << 16) |
                               (std::size_t(std::uint8_t(bytes[idat - 2])) << 8) | std::uint8_t(bytes[idat - 1]);
    // A chunk is length, type, data, CRC, so its CRC starts 4 + length bytes after the type.
    bytes[idat + 4 + length] = char(bytes[idat + 4 + length] ^ 0x5a); // the chunk's CRC
    auto image = Image::decode(bytes, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 37);
}

// The pictures the app ships decode exactly as the reference decoder reads
// them.
TEST(PngDecode, EveryAssetMatchesTheReferenceDecoder) {
    int checked = 0;
    // Walks every directory below VELKOR_ASSET_DIR, not just the top level.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VELKOR_ASSET_DIR)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        const auto bytes = readFile(entry.path());
        ASSERT_TRUE(bytes);
        int transparent = 0;
        expectSameAsReference(*bytes, &transparent);
        ++checked;
    }
    // Without this count the test would pass on a directory with no pictures.
    EXPECT_GT(checked, 0) << "no pictures under " << VELKOR_ASSET_DIR;
}

} // namespace
} // namespace vk
