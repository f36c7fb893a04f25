#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/render/Color.h"

namespace vk {

class Image;

// A QR code symbol (libqrencode): a square of dark and light modules.
class QrCode {
public:
    enum class Level { L, M, Q, H };

    // The symbol of the text's bytes (8-bit mode, smallest version that holds
    // them); a failure for text too long for any version.
    static Result<QrCode> encode(const std::string& text, Level level);

    int width() const { return width_; }  // modules per side
    bool isDark(int x, int y) const;

    // A square picture `pixels` wide of the symbol with `margin` light modules
    // around it, scaled without interpolation: pixel (x, y) shows the module
    // under it. Each pixel is first black (dark module) or white (light), then
    // passed through `recolour` with its colour as 0xRRGGBB. nullptr for a
    // size of 0.
    std::shared_ptr<Image> render(int pixels, int margin, double scale,
                                  const std::function<Color(std::uint32_t rgb)>& recolour) const;

private:
    QrCode(int width, std::vector<std::uint8_t> dark) : width_(width), dark_(std::move(dark)) {}
    int width_ = 0;
    std::vector<std::uint8_t> dark_;
};

} // namespace vk
