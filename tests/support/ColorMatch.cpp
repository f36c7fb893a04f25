/*
 * Compares colours channel by channel within a tolerance, describing both when they differ, and
 * finds the ink drawn in a rectangle of an image by scanning its pixels for the one farthest from
 * a given background.
 */
#include "support/ColorMatch.h"

#include "platform/render/Image.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace vk::test {

namespace {
std::string describe(Color c) {
    std::ostringstream out;
    out << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
    return out.str();
}
} // namespace

::testing::AssertionResult colorNear(Color actual, Color expected, float tolerance) {
    // Inclusive: a difference exactly equal to the tolerance still passes.
    const auto close = [tolerance](float a, float b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.red, expected.red) && close(actual.green, expected.green) && close(actual.blue, expected.blue) &&
        close(actual.alpha, expected.alpha))
        return ::testing::AssertionSuccess();
    std::ostringstream within;
    within << tolerance;
    return ::testing::AssertionFailure() << describe(actual) << " is not " << describe(expected) << " within "
                                         << within.str();
}

Color inkColor(const Image& image, const Rect& area, Color background) {
    const double scale = image.scale();
    // Points become pixels through the image scale, widened outward with floor and ceil and
    // clamped to the image; x 10.3 at scale 2 starts at pixel 20.
    const int left = std::max(0, int(std::floor(area.x * scale)));
    const int top = std::max(0, int(std::floor(area.y * scale)));
    const int right = std::min(image.pixelWidth(), int(std::ceil(area.maxX() * scale)));
    const int bottom = std::min(image.pixelHeight(), int(std::ceil(area.maxY() * scale)));
    // The sum of the absolute differences of all four channels.
    const auto distance = [&background](Color c) {
        return std::abs(c.red - background.red) + std::abs(c.green - background.green) +
               std::abs(c.blue - background.blue) + std::abs(c.alpha - background.alpha);
    };
    Color ink = background;
    float farthest = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Color c = image.pixel(x, y);
            // Strictly greater: on a tie the first pixel in row order stays, and an empty or
            // background-only area returns the background.
            if (const float d = distance(c); d > farthest) {
                farthest = d;
                ink = c;
            }
        }
    }
    return ink;
}

} // namespace vk::test
