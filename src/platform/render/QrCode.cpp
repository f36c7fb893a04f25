/*
 * Encodes a string's bytes with libqrencode and keeps the result as one byte per module, 1 for
 * dark. render maps each output pixel to the nearest module, margin included, and writes
 * premultiplied ARGB32 words straight into a new surface.
 */
#include "platform/render/QrCode.h"

#include <cairo.h>
#include <qrencode.h>

#include <algorithm>

#include "platform/render/Image.h"
#include "platform/render/PixelMemory.h"

namespace vk {

Result<QrCode> QrCode::encode(const std::string& text, Level level) {
    // Every enumerator is mapped below; M is only the starting value.
    QRecLevel ec = QR_ECLEVEL_M;
    switch (level) {
    case Level::L: ec = QR_ECLEVEL_L; break;
    case Level::M: ec = QR_ECLEVEL_M; break;
    case Level::Q: ec = QR_ECLEVEL_Q; break;
    case Level::H: ec = QR_ECLEVEL_H; break;
    }
    // Version 0 lets libqrencode choose the smallest version that fits the data.
    QRcode* code = QRcode_encodeData(static_cast<int>(text.size()),
                                     reinterpret_cast<const unsigned char*>(text.data()), 0, ec);
    if (!code) return Failure{"the text does not fit in a QR code"};
    const int width = code->width;
    std::vector<std::uint8_t> dark(static_cast<size_t>(width) * width);
    // Only bit 0 of each libqrencode byte marks a dark module; the other bits are dropped.
    for (size_t i = 0; i < dark.size(); ++i) dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return QrCode(width, std::move(dark));
}

bool QrCode::isDark(int x, int y) const {
    // Coordinates outside the symbol read as light, which is how the margin gets drawn.
    if (x < 0 || y < 0 || x >= width_ || y >= width_) return false;
    return dark_[static_cast<size_t>(y) * width_ + x] != 0;
}

std::shared_ptr<Image> QrCode::render(int pixels, int margin, double scale,
                                      const std::function<Color(std::uint32_t rgb)>& recolour) const {
    if (pixels <= 0 || width_ <= 0) return nullptr;
    margin = std::max(margin, 0);
    cairo_surface_t* surface = PixelMemory::newSurface(pixels, pixels);
    if (!surface) return nullptr;
    // Flush before writing the pixel data directly, and mark it dirty afterwards so cairo knows it
    // changed.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // A 21-module symbol with margin 4 gives an extent of 29. At 290 pixels, row 45 maps to 45 *
    // 29 / 290 = 4, minus 4, which is module row 0.
    const int extent = width_ + 2 * margin;
    // recolour runs twice per render, not once per pixel.
    const Color dark = recolour(0x000000);
    const Color light = recolour(0xffffff);
    // Red at alpha 0.5 becomes 0x80800000: each channel is scaled by alpha, rounded, and packed in
    // native-endian ARGB order.
    auto premultiplied = [](Color c) {
        auto channel = [&](float v) { return static_cast<std::uint32_t>(std::clamp(v * c.alpha, 0.f, 1.f) * 255 + 0.5f); };
        const auto a = static_cast<std::uint32_t>(std::clamp(c.alpha, 0.f, 1.f) * 255 + 0.5f);
        return (a << 24) | (channel(c.red) << 16) | (channel(c.green) << 8) | channel(c.blue);
    };
    const std::uint32_t darkPixel = premultiplied(dark);
    const std::uint32_t lightPixel = premultiplied(light);
    for (int y = 0; y < pixels; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        // Widened to long long so that y * extent cannot overflow int for large sizes.
        const int my = static_cast<int>(static_cast<long long>(y) * extent / pixels) - margin;
        for (int x = 0; x < pixels; ++x) {
            const int mx = static_cast<int>(static_cast<long long>(x) * extent / pixels) - margin;
            row[x] = isDark(mx, my) ? darkPixel : lightPixel;
        }
    }
    cairo_surface_mark_dirty(surface);
    return Image::fromSurface(surface, scale);
}

} // namespace vk
