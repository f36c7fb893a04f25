#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/Color.h"
#include "platform/ui/ImageView.h"

namespace vk {

// Shows the QR code (error correction M) of a text in the share tab's dark
// slate on a transparent ground, scaled without interpolation to the view's
// width. Set the width before the text.
class QRImageView : public ImageView {
public:
    using ImageView::ImageView;
    static std::shared_ptr<QRImageView> create(const Rect& frame, const std::string& urlStr);

    const std::string& urlStr() const { return urlStr_; }
    // Stores the text and draws its code; a text too long for any code
    // leaves the view without image.
    void setUrlStr(const std::string& urlStr);

    // Colours of the drawn code: a pixel whose 0xRRGGBB is at least
    // kLightThreshold becomes transparent, any other the module colour.
    static constexpr std::uint32_t kLightThreshold = 0x999999;
    static Color recolour(std::uint32_t rgb);

private:
    std::string urlStr_;
};

} // namespace vk
