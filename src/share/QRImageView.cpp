/*
 * Renders its text as a QR code bitmap sized in device pixels to the view's width, mapping light
 * pixels to transparent and the rest to the theme's module colour.
 */
#include "share/QRImageView.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/render/QrCode.h"
#include "platform/ui/Screen.h"
#include "widgets/Theme.h"

namespace vk {

namespace {
// Light modules around the symbol, as a scanner expects.
constexpr int kQuietZone = 1;
} // namespace

std::shared_ptr<QRImageView> QRImageView::create(const Rect& frame, const std::string& urlStr) {
    auto view = View::make<QRImageView>(frame);
    view->setUrlStr(urlStr);
    return view;
}

Color QRImageView::recolour(std::uint32_t rgb) {
    // Example: 0x999999 itself and white become clear, while 0x999998 takes the module colour.
    return rgb >= kLightThreshold ? Color::clear() : Theme::qrModules();
}

void QRImageView::setUrlStr(const std::string& urlStr) {
    // Stored before encoding, so urlStr() holds the text even when no code is made.
    urlStr_ = urlStr;
    auto code = QrCode::encode(urlStr, QrCode::Level::M);
    if (!code) {
        log::warning("qr code: " + code.error().message);
        setImage(nullptr);
        return;
    }
    const double scale = Screen::main().scale();
    // The frame's width in points times the screen scale, rounded: 200 points at scale 3 gives 600
    // pixels.
    const int pixels = static_cast<int>(std::lround(frame().width * scale));
    setImage(code.value().render(pixels, kQuietZone, scale, &QRImageView::recolour));
}

} // namespace vk
