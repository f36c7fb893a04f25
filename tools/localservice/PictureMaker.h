#pragma once

#include <string>

#include "localservice/SampleData.h"

namespace vk::localservice {

// Draws a sample picture (a band of its colour with soft circles and its
// title and subtitle in white) at twice its size in points, as PNG bytes;
// empty when the colour is not "#rrggbb". Main thread (text layout).
std::string drawPicture(const SamplePicture& picture);

} // namespace vk::localservice
