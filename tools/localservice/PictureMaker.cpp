/*
 * Renders a sample picture as PNG bytes with cairo. A Painter is scaled by kScale onto a surface
 * twice the picture's size in pixels, so all drawing is in points. The picture's colour fills it,
 * and a lighter translucent band covers the lower 45 percent. Two faint white circles sit at
 * opposite corners, and the title and subtitle are laid out centred in white. Circle and font
 * sizes follow the shorter side.
 */
#include "localservice/PictureMaker.h"

#include <cairo.h>

#include <optional>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/render/TextLayout.h"

namespace vk::localservice {

namespace {

constexpr double kScale = 2;

// Only "#rrggbb" is read, with hex digits in either case; "#FF8000" gives red 1, green 128/255 and
// blue 0.
std::optional<Color> parseColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    unsigned value = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * 16 + digit;
    }
    return Color::rgba(((value >> 16) & 0xff) / 255.f, ((value >> 8) & 0xff) / 255.f, (value & 0xff) / 255.f);
}

// Mixes linearly: t of 0 gives a and 1 gives b, so 0.35 moves a third of the way to white.
Color mixed(Color a, Color b, float t) {
    return Color::rgba(a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
                       a.blue + (b.blue - a.blue) * t);
}

void centredText(Painter& painter, const std::string& text, const TextStyle& style, double width, double centreY) {
    if (text.empty()) return;
    // Centred by the layout within the middle nine tenths of the width.
    auto layout = TextLayout::make(text, style, width * 0.9);
    painter.drawText(*layout, Point{width * 0.05, centreY - layout->size().height / 2});
}

} // namespace

std::string drawPicture(const SamplePicture& picture) {
    auto colour = parseColour(picture.colour);
    if (!colour) return {};
    // For a 320×160 picture, s is 160, the surface is 640×320 pixels, the title font is 25.6 and
    // the subtitle font 12.8.
    const double w = picture.width, h = picture.height, s = std::min(w, h);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w * kScale), int(h * kScale));
    cairo_t* cr = cairo_create(surface);
    {
        Painter painter(cr);
        painter.scale(kScale, kScale);
        painter.fillRect(Rect{0, 0, w, h}, *colour);
        const Color light = mixed(*colour, Color::whiteColor(), 0.35f);
        painter.fillRect(Rect{0, h * 0.55, w, h * 0.45}, light.withAlpha(0.35f));
        const Color soft = Color::white(1, 0.14f);
        painter.fillEllipse(Rect{-s * 0.25, h - s * 0.45, s * 0.9, s * 0.9}, soft);
        painter.fillEllipse(Rect{w - s * 0.55, -s * 0.3, s * 0.8, s * 0.8}, soft);

        TextStyle title;
        title.font = Font::bold(std::max(14.0, s * 0.16));
        title.color = Color::whiteColor();
        title.alignment = TextAlignment::Center;
        TextStyle subtitle = title;
        subtitle.font = Font::system(std::max(11.0, s * 0.08));
        // With both texts, the title sits above the middle and the subtitle below it; a lone text
        // is centred.
        const bool both = !picture.title.empty() && !picture.subtitle.empty();
        centredText(painter, picture.title, title, w, both ? h * 0.42 : h / 2);
        centredText(painter, picture.subtitle, subtitle, w, both ? h * 0.64 : h / 2);
    }
    cairo_destroy(cr);
    auto image = Image::fromSurface(surface, kScale);
    return image ? image->pngData() : std::string();
}

} // namespace vk::localservice
