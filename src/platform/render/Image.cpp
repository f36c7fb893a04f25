/*
 * Makes and reads immutable bitmaps held as cairo ARGB32 surfaces. decode() checks the picture's
 * header size against fixed limits and the screen's pixel count before allocating anything. It
 * decodes PNG with libpng straight into the surface, and other formats through stb_image via an
 * RGBA buffer; it then premultiplies and shrinks pictures larger than the screen. solid(),
 * drawn(), tinted() and scaledNearest() paint into fresh surfaces with cairo, each made by
 * newSurface(), which enforces the side limit. Each Image owns one surface reference and drops it
 * in its destructor.
 */
#include "platform/render/Image.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/render/AssetCatalog.h"
#include "platform/render/Painter.h"
#include "platform/render/PixelMemory.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include "platform/render/StbImage.h"

namespace vk {

namespace {

// Larger pictures are refused rather than decoded: cairo's image surfaces
// stop at 32767 pixels a side, and a phone never shows more than this.
constexpr int kMaxSide = 16384;
// 64 Mi pixels, which is 256 MiB at four bytes each.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// The screen's pixels (0: not known yet, only the bounds above hold).
std::atomic<long long> screenPixels{0};
// decode() refuses pictures of more than four times the screen's pixels.
constexpr long long kLargestOverScreen = 4;

bool validScale(double scale) { return std::isfinite(scale) && scale > 0; }

// Rounds to nearest: c = 255 with a = 128 gives (32640 + 127) / 255 = 128.
uint8_t premultiply(uint8_t c, uint8_t a) { return uint8_t((c * a + 127) / 255); }

cairo_surface_t* newSurface(int width, int height) {
    // Sizes are checked before any allocation is attempted.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    return PixelMemory::newSurface(width, height);
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// PNG bytes read by libpng.
struct PngSource {
    const unsigned char* data;
    std::size_t left;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error() does not return. It jumps back to the setjmp in decodePngInto, which frees
    // libpng's state and reports failure.
    if (length > source->left) png_error(png, "truncated");
    std::memcpy(out, source->data, length);
    source->data += length;
    source->left -= length;
}

// Decodes the PNG straight into `surface` (its size), row by row, so no
// second copy of the pixels exists on the way: each channel at 8 bits
// (16-bit ones keep their high byte), palettes, grey and transparency keys
// expanded to RGBA, gamma and colour chunks ignored, then premultiplied in
// place. False on any error. The calls into libpng sit in this function
// alone, which keeps no object with a destructor across them.
bool decodePngInto(const unsigned char* bytes, std::size_t length, cairo_surface_t* surface) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns non-zero when a later libpng error jumps back here; the read struct is freed
    // then, along with the info struct if it was made.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    PngSource source{bytes, length};
    png_set_read_fn(png, &source, readPngBytes);
    // Damaged checksums do not stop the picture, nor do unknown chunks.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    // The surface was sized from stb_image's reading of the header, so libpng must report the same
    // size before any rows are written into it.
    if (int(png_get_image_width(png, info)) != width || int(png_get_image_height(png, info)) != height)
        png_error(png, "size changed");
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After the transforms each row must be exactly width RGBA bytes, so every png_read_row fills
    // width * 4 bytes, which fit within one surface row.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) png_error(png, "unexpected layout");
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(surface));
    // Interlaced pictures are read pass by pass over the same rows, each pass filling in more
    // pixels; a plain picture has one pass.
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) png_read_row(png, pixels + std::size_t(y) * stride, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // RGBA bytes to premultiplied native-endian ARGB, in place.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + std::size_t(y) * stride);
        const auto* src = reinterpret_cast<const uint8_t*>(row);
        // All four bytes of a pixel are read before its word is overwritten, so the conversion
        // needs no scratch row.
        for (int x = 0; x < width; ++x, src += 4) {
            const uint8_t r = src[0], g = src[1], b = src[2], a = src[3];
            row[x] = uint32_t(a) << 24 | uint32_t(premultiply(r, a)) << 16 | uint32_t(premultiply(g, a)) << 8 |
                     uint32_t(premultiply(b, a));
        }
    }
    return true;
}

bool isPng(const std::string& bytes) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

} // namespace

Image::Image(cairo_surface_t* surface, double scale) : surface_(surface), scale_(scale) {}

Image::~Image() { cairo_surface_destroy(surface_); }

std::shared_ptr<Image> Image::fromSurface(cairo_surface_t* surface, double scale) {
    if (!surface) return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 || !validScale(scale) ||
        cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return std::shared_ptr<Image>(new Image(surface, scale));
}

std::shared_ptr<Image> Image::decode(const std::string& bytes, double scale) {
    // stb_image takes an int length, hence the INT_MAX bound.
    if (bytes.empty() || bytes.size() > size_t(INT_MAX) || !validScale(scale)) return nullptr;
    auto data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = int(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Only the header is read here, so the size limits apply before any pixel memory exists.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return nullptr;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || (long long)w * h > kMaxPixels) return nullptr;
    // The value is loaded once, so the limit below and the downscale use the same value even if
    // setScreenPixels() runs in between.
    const long long screen = screenPixels.load();
    if (screen > 0 && (long long)w * h > kLargestOverScreen * screen) return nullptr;

    cairo_surface_t* surface = newSurface(w, h);
    if (!surface) return nullptr;
    // PNG goes through libpng; anything else goes through stb_image, built here for PNG and JPEG
    // only.
    if (isPng(bytes)) {
        // Straight into the picture's own pixels.
        if (!decodePngInto(data, bytes.size(), surface)) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
    } else {
        // stb_image writes rows of exactly w * 4 bytes, but the surface's stride may be wider, so
        // rows are copied one at a time.
        stbi_uc* rgba = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
        if (!rgba) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        unsigned char* dst = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(stride));
            const stbi_uc* src = rgba + size_t(y) * size_t(w) * 4;
            for (int x = 0; x < w; ++x, src += 4) {
                uint8_t a = src[3];
                row[x] = uint32_t(a) << 24 | uint32_t(premultiply(src[0], a)) << 16 |
                         uint32_t(premultiply(src[1], a)) << 8 | uint32_t(premultiply(src[2], a));
            }
        }
        stbi_image_free(rgba);
    }
    // Tells cairo that its pixels were changed by direct writes.
    cairo_surface_mark_dirty(surface);
    if (screen > 0 && (long long)w * h > screen) {
        // More than the screen shows: kept at the screen's pixel count.
        const double factor = std::sqrt(double(screen) / (double(w) * h));
        const int sw = std::max(1, int(w * factor)), sh = std::max(1, int(h * factor));
        cairo_surface_t* smaller = newSurface(sw, sh);
        if (!smaller) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        cairo_t* cr = cairo_create(smaller);
        cairo_scale(cr, double(sw) / w, double(sh) / h);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        // PAD repeats edge pixels during filtering so the border does not fade to transparent.
        // SOURCE replaces the target's pixels instead of blending over them.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        cairo_surface_flush(smaller);
        // The new scale follows the width ratio, so the width in points matches the original.
        return std::shared_ptr<Image>(new Image(smaller, scale * sw / w));
    }
    return std::shared_ptr<Image>(new Image(surface, scale));
}

// A negative count is stored as 0, which means unknown and turns off the screen-based limits.
void Image::setScreenPixels(long long pixels) { screenPixels = std::max(0LL, pixels); }

std::shared_ptr<Image> Image::named(const std::string& name) { return AssetCatalog::shared().image(name); }

std::shared_ptr<Image> Image::solid(Color color, Size size, double scale) {
    if (!validScale(scale) || !std::isfinite(size.width) || !std::isfinite(size.height)) return nullptr;
    // The epsilon keeps floating-point error from adding a pixel: a product such as
    // 30.000000000000004 gives 30, not 31.
    double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
    if (pw <= 0 || ph <= 0 || pw > kMaxSide || ph > kMaxSide) return nullptr;
    cairo_surface_t* surface = newSurface(int(pw), int(ph));
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface);
    // SOURCE writes the colour as it is, so a translucent colour gives translucent pixels instead
    // of a blend.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return std::shared_ptr<Image>(new Image(surface, scale));
}

std::shared_ptr<Image> Image::drawn(double pixelWidth, double pixelHeight, double scale,
                                    const std::function<void(Painter&)>& paint) {
    if (!validScale(scale) || !std::isfinite(pixelWidth) || !std::isfinite(pixelHeight)) return nullptr;
    const double pw = std::ceil(pixelWidth - 1e-9), ph = std::ceil(pixelHeight - 1e-9);
    if (pw <= 0 || ph <= 0 || pw > kMaxSide || ph > kMaxSide) return nullptr;
    cairo_surface_t* surface = newSurface(int(pw), int(ph));
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface);
    {
        Painter painter(cr);
        if (paint) paint(painter);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return std::shared_ptr<Image>(new Image(surface, scale));
}

int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    uint32_t p = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x];
    unsigned a = p >> 24;
    if (a == 0) return Color::clear();
    // Undoes premultiplication with rounding and clamps at 255. With a = 128, a stored red of 64
    // gives (16320 + 64) / 128 = 128, about 0.502.
    auto channel = [a](unsigned c) { return float(std::min(255u, (c * 255 + a / 2) / a)) / 255.f; };
    return {channel((p >> 16) & 0xff), channel((p >> 8) & 0xff), channel(p & 0xff), float(a) / 255.f};
}

std::string Image::pngData() const {
    std::string out;
    // A failed write gives an empty string, which writePng() treats as failure.
    if (cairo_surface_write_to_png_stream(surface_, appendToString, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
}

bool Image::writePng(const std::string& path) const {
    std::string png = pngData();
    if (png.empty()) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(png.data(), std::streamsize(png.size()));
    return bool(f.flush());
}

std::shared_ptr<Image> Image::tinted(Color color) const {
    cairo_surface_t* surface = newSurface(pixelWidth(), pixelHeight());
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    // The colour is painted through this image's alpha as a mask, so only the coverage carries
    // over, not the original colours.
    cairo_mask_surface(cr, surface_, 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return std::shared_ptr<Image>(new Image(surface, scale_));
}

std::shared_ptr<Image> Image::scaledNearest(int pixelWidth, int pixelHeight) const {
    // newSurface() rejects sizes that are not positive or are above kMaxSide, and the method then
    // gives nullptr.
    cairo_surface_t* surface = newSurface(pixelWidth, pixelHeight);
    if (!surface) return nullptr;
    cairo_t* cr = cairo_create(surface);
    // Maps the whole source onto the target. scale_ is kept, so the size in points changes with
    // the pixel size.
    cairo_scale(cr, double(pixelWidth) / this->pixelWidth(), double(pixelHeight) / this->pixelHeight());
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return std::shared_ptr<Image>(new Image(surface, scale_));
}

} // namespace vk
