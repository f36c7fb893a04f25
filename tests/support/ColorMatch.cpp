#include "support/ColorMatch.h"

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
    const auto close = [tolerance](float a, float b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.red, expected.red) && close(actual.green, expected.green) && close(actual.blue, expected.blue) &&
        close(actual.alpha, expected.alpha))
        return ::testing::AssertionSuccess();
    std::ostringstream within;
    within << tolerance;
    return ::testing::AssertionFailure() << describe(actual) << " is not " << describe(expected) << " within "
                                         << within.str();
}

} // namespace vk::test
