#pragma once

#include <zbar.h>

#include <string>
#include <vector>

#include "platform/render/Image.h"

namespace vk::test {

// The texts of the QR codes a real decoder (zbar) finds in a picture, read
// as a viewer shows it over a black ground: transparent parts are dark.
inline std::vector<std::string> decodeQrCodes(const Image& image) {
    using namespace zbar;
    const int w = image.pixelWidth();
    const int h = image.pixelHeight();
    std::vector<unsigned char> grey(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = image.pixel(x, y);
            const float luma = (0.299f * c.red + 0.587f * c.green + 0.114f * c.blue) * c.alpha;
            grey[static_cast<size_t>(y) * w + x] = static_cast<unsigned char>(luma * 255 + 0.5f);
        }
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* frame = zbar_image_create();
    zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(frame, static_cast<unsigned>(w), static_cast<unsigned>(h));
    zbar_image_set_data(frame, grey.data(), grey.size(), nullptr);
    std::vector<std::string> texts;
    if (zbar_scan_image(scanner, frame) > 0)
        for (const zbar_symbol_t* s = zbar_image_first_symbol(frame); s; s = zbar_symbol_next(s))
            texts.emplace_back(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
    zbar_image_destroy(frame);
    zbar_image_scanner_destroy(scanner);
    return texts;
}

} // namespace vk::test
