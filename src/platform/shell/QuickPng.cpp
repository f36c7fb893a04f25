#include "platform/shell/QuickPng.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/render/Image.h"

namespace vk {

namespace {

// Where the encoded bytes go; false when they cannot be kept.
using Sink = std::function<bool(const char* data, std::size_t length)>;

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (!(*sink)(reinterpret_cast<const char*>(data), length)) png_error(png, "the PNG cannot be written");
}

void flush(png_structp) {}

// One row of cairo's premultiplied native-endian ARGB as straight RGBA.
void straightRow(const uint32_t* in, int width, png_byte* out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = in[x];
        const unsigned a = p >> 24;
        png_byte* o = out + 4 * x;
        if (a == 0) {
            o[0] = o[1] = o[2] = o[3] = 0;
            continue;
        }
        // Most of a screen is opaque, where premultiplied is already straight.
        if (a == 255) {
            o[0] = static_cast<png_byte>(p >> 16);
            o[1] = static_cast<png_byte>(p >> 8);
            o[2] = static_cast<png_byte>(p);
            o[3] = 255;
            continue;
        }
        auto channel = [a](unsigned c) { return static_cast<png_byte>((c * 255 + a / 2) / a); };
        o[0] = channel((p >> 16) & 0xff);
        o[1] = channel((p >> 8) & 0xff);
        o[2] = channel(p & 0xff);
        o[3] = static_cast<png_byte>(a);
    }
}

bool encode(const Image& image, Sink& sink) {
    cairo_surface_t* surface = image.surface();
    if (!surface) return false;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || width <= 0 || height <= 0) return false;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &sink, append, flush);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        straightRow(reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride), width, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string quickPng(const Image& image) {
    std::string out;
    Sink sink = [&out](const char* data, std::size_t length) {
        out.append(data, length);
        return true;
    };
    if (!encode(image, sink)) return {};
    return out;
}

bool writeQuickPng(const Image& image, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    Sink sink = [file](const char* data, std::size_t length) { return std::fwrite(data, 1, length, file) == length; };
    const bool encoded = encode(image, sink);
    const bool closed = std::fclose(file) == 0;
    return encoded && closed;
}

} // namespace vk
