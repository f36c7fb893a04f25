#pragma once

#include <gtest/gtest.h>

#include "platform/render/Color.h"
#include "platform/render/Geometry.h"

namespace vk {
class Image;
}

namespace vk::test {

// How far each channel (0..1) of a drawn colour may be from the expected
// one: rounding to bytes, premultiplied alpha and antialiasing.
constexpr float kColorTolerance = 0.02f;

// Whether `actual` is `expected` within `tolerance` in red, green, blue and
// alpha; a failure shows both colours.
::testing::AssertionResult colorNear(Color actual, Color expected, float tolerance = kColorTolerance);

// The colour drawn over `background` inside a rectangle of the image (in
// points): the pixel farthest from the background, which for text is one
// the glyphs cover fully. The background itself when nothing is drawn there.
Color inkColor(const Image& image, const Rect& area, Color background);

} // namespace vk::test
