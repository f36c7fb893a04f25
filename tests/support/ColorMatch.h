#pragma once

#include <gtest/gtest.h>

#include "platform/render/Color.h"

namespace vk::test {

// How far each channel (0..1) of a drawn colour may be from the expected
// one: rounding to bytes, premultiplied alpha and antialiasing.
constexpr float kColorTolerance = 0.02f;

// Whether `actual` is `expected` within `tolerance` in red, green, blue and
// alpha; a failure shows both colours.
::testing::AssertionResult colorNear(Color actual, Color expected, float tolerance = kColorTolerance);

} // namespace vk::test
