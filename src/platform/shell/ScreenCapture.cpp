/*
 * Captures what the app's windows show. It either renders the whole screen into an image or, for
 * quick encoding, draws it band by band straight into a PNG file. windowStack hands the
 * application's windows to the renderer as views, and capture renders them at the screen's size
 * and scale. Both writePng overloads create the parent folder first and log a warning when writing
 * fails.
 */
#include "platform/shell/ScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <cairo.h>

#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/shell/QuickPng.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace vk {

std::vector<View*> ScreenCapture::windowStack() {
    std::vector<View*> views;
    // Converts each Window* to View*, the type the renderer takes.
    for (Window* w : Application::shared().windowStack()) views.push_back(w);
    return views;
}

std::shared_ptr<Image> ScreenCapture::capture() {
    const Screen& screen = Screen::main();
    return Renderer::renderStack(windowStack(), screen.bounds().size(), screen.scale());
}

namespace {

void makeParentFolder(const std::string& path) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // Folder errors are ignored here; a failure shows up when the file cannot be opened.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}

// Passes the result through so that callers can log and return it in one expression.
bool reported(bool written, const std::string& path) {
    if (!written) log::warning("screen capture: cannot write " + path);
    return written;
}

// The screen drawn band by band into one band-sized surface, each band
// encoded before the next is drawn.
bool writeQuickly(const std::string& path) {
    const Screen& screen = Screen::main();
    // The whole capture's size (Renderer::renderStack).
    const Size size = screen.bounds().size();
    const double scale = screen.scale();
    // The small tolerance keeps floating-point error from adding a row: 1125.0000000001 becomes
    // 1125, not 1126.
    const double pw = std::ceil(size.width * scale - 1e-9), ph = std::ceil(size.height * scale - 1e-9);
    // The negated test also rejects NaN, and each side is limited to 16384 pixels.
    if (!(pw > 0 && ph > 0 && pw <= 16384 && ph <= 16384)) return false;
    const int width = static_cast<int>(pw), height = static_cast<int>(ph);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    QuickPngEncoder encoder(width, height, [&f](std::string_view bytes) {
        return static_cast<bool>(f.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
    });
    // A screen shorter than kBandRows gets a band exactly its height.
    cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, std::min(height, ScreenCapture::kBandRows));
    if (cairo_surface_status(band) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(band);
        return false;
    }
    const std::vector<View*> stack = ScreenCapture::windowStack();
    bool ok = true;
    // At height 300 the bands start at rows 0, 128 and 256, and the last one passes only 44 rows.
    for (int top = 0; ok && top < height; top += ScreenCapture::kBandRows) {
        cairo_t* cr = cairo_create(band);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // Black is painted first so that nothing from the previous band shows through transparent
        // areas.
        cairo_paint(cr);
        // Shifting up by top puts screen rows top through top+kBandRows at the band's first row.
        cairo_translate(cr, 0, -top);
        Renderer::renderInto(cr, stack, scale);
        cairo_destroy(cr);
        cairo_surface_flush(band);
        ok = encoder.addRows(cairo_image_surface_get_data(band), cairo_image_surface_get_stride(band),
                             std::min(ScreenCapture::kBandRows, height - top));
    }
    cairo_surface_destroy(band);
    return ok && encoder.finish() && f.flush();
}

} // namespace

bool ScreenCapture::writePng(const std::string& path, Encoding encoding) {
    // Compact captures the whole image first, then writes it through the image overload.
    if (encoding == Encoding::compact) return writePng(capture(), path, encoding);
    makeParentFolder(path);
    return reported(writeQuickly(path), path);
}

bool ScreenCapture::writePng(const std::shared_ptr<Image>& image, const std::string& path, Encoding encoding) {
    makeParentFolder(path);
    // A null image counts as a failed write and is logged.
    return reported(image && (encoding == Encoding::quick ? writeQuickPng(*image, path) : image->writePng(path)), path);
}

} // namespace vk
