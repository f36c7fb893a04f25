/*
 * Encodes cairo pixels as PNG at zlib's fastest level, handing the bytes to a sink as they are
 * made. QuickPngEncoder keeps the libpng state in a private State: the constructor writes the
 * header, addRows turns each premultiplied ARGB row into straight RGBA and writes it, and finish
 * writes the end once all rows are in. Any failure sets a flag that stays set, so every later call
 * returns false. quickPng and writeQuickPng both go through encode, which feeds a whole image
 * surface in one call and collects the bytes in a string or writes them to a file.
 */
#include "platform/shell/QuickPng.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/render/Image.h"

namespace vk {

namespace {

// One row of cairo's premultiplied native-endian ARGB as straight RGBA.
void straightRow(const uint32_t* in, int width, png_byte* out) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = in[x];
        // Read as a 32-bit word, cairo's native-endian ARGB always has alpha in the top byte,
        // whatever the machine's byte order.
        const unsigned a = p >> 24;
        png_byte* o = out + 4 * x;
        // Fully transparent pixels become all zero, which also avoids dividing by a zero alpha.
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
        // Undoes premultiplication with rounding: a colour of 64 at alpha 128 gives (64*255 + 64)
        // / 128 = 128.
        auto channel = [a](unsigned c) { return static_cast<png_byte>((c * 255 + a / 2) / a); };
        o[0] = channel((p >> 16) & 0xff);
        o[1] = channel((p >> 8) & 0xff);
        o[2] = channel(p & 0xff);
        o[3] = static_cast<png_byte>(a);
    }
}

} // namespace

struct QuickPngEncoder::State {
    Sink sink;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;
    int width = 0;
    int height = 0;
    int rowsIn = 0;
    bool failed = false;

    // libpng's write callback. Once the sink refuses bytes, it is not called again and the rest of
    // the output is dropped.
    static void append(png_structp png, png_bytep data, png_size_t length) {
        auto* state = static_cast<State*>(png_get_io_ptr(png));
        if (!state->failed && !state->sink(std::string_view(reinterpret_cast<const char*>(data), length)))
            state->failed = true;
    }
    // There is nothing to flush here; the file's callers flush their stream after finish.
    static void flush(png_structp) {}
};

// libpng reports its errors by long jump; every call into it below sits in
// a function of its own that sets the jump first and touches no object with
// a destructor.
QuickPngEncoder::QuickPngEncoder(int width, int height, Sink sink) : state_(new State) {
    State& s = *state_;
    s.sink = std::move(sink);
    s.width = width;
    s.height = height;
    // A nonpositive size fails before any libpng struct exists, so the destructor has nothing to
    // destroy.
    if (width <= 0 || height <= 0) {
        s.failed = true;
        return;
    }
    s.row.resize(static_cast<std::size_t>(width) * 4);
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (s.png) s.info = png_create_info_struct(s.png);
    // If a libpng call below reports an error, control comes back to this setjmp with a nonzero
    // value and the encoder is marked failed.
    if (!s.png || !s.info || setjmp(png_jmpbuf(s.png))) {
        s.failed = true;
        return;
    }
    // State sits on the heap at a fixed address, and the encoder cannot be copied, so the pointer
    // libpng keeps stays valid.
    png_set_write_fn(s.png, &s, State::append, State::flush);
    png_set_compression_level(s.png, Z_BEST_SPEED);
    // With a single filter, libpng does not have to try several on each row.
    png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
}

QuickPngEncoder::~QuickPngEncoder() {
    // The info struct is passed only when it was created.
    if (state_->png) png_destroy_write_struct(&state_->png, state_->info ? &state_->info : nullptr);
    delete state_;
}

bool QuickPngEncoder::addRows(const unsigned char* data, int stride, int rows) {
    State& s = *state_;
    // A call is rejected whole when it would overrun the height: at height 300 with 256 rows in,
    // 128 more fails and none are written.
    if (s.failed || !data || rows < 0 || rows > s.height - s.rowsIn) {
        s.failed = true;
        return false;
    }
    // The jump is set again on each call because the constructor's frame no longer exists.
    if (setjmp(png_jmpbuf(s.png))) {
        s.failed = true;
        return false;
    }
    for (int y = 0; y < rows && !s.failed; ++y) {
        straightRow(reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride), s.width,
                    s.row.data());
        png_write_row(s.png, s.row.data());
    }
    s.rowsIn += rows;
    return !s.failed;
}

bool QuickPngEncoder::finish() {
    State& s = *state_;
    // Every row must be in: at height 300 with only 256 rows, finish fails.
    if (s.failed || s.rowsIn != s.height) {
        s.failed = true;
        return false;
    }
    if (setjmp(png_jmpbuf(s.png))) {
        s.failed = true;
        return false;
    }
    // Passing no info struct writes no extra chunks after the image data.
    png_write_end(s.png, nullptr);
    return !s.failed;
}

namespace {

// The picture's rows through an encoder whose bytes go to `sink`.
bool encode(const Image& image, QuickPngEncoder::Sink sink) {
    cairo_surface_t* surface = image.surface();
    if (!surface) return false;
    // Flushing puts any pending drawing into memory before the pixels are read.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The data is null for a surface that is not an image surface.
    if (!data || width <= 0 || height <= 0) return false;
    QuickPngEncoder encoder(width, height, std::move(sink));
    return encoder.addRows(data, stride, height) && encoder.finish();
}

} // namespace

std::string quickPng(const Image& image) {
    std::string out;
    const bool encoded = encode(image, [&out](std::string_view bytes) {
        out.append(bytes);
        return true;
    });
    // A failed encoding gives an empty string, never partial bytes.
    return encoded ? out : std::string();
}

bool writeQuickPng(const Image& image, const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    const bool encoded = encode(image, [&file](std::string_view bytes) {
        return static_cast<bool>(file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
    });
    // Flushing pushes the buffered bytes to the file, and the stream's state reports whether every
    // write succeeded.
    return encoded && file.flush();
}

} // namespace vk
