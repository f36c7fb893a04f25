/*
 * Renders a 40 x 100 red-to-blue gradient view at scale 2 and checks thin strips at the top,
 * middle and bottom against the expected colour, within 0.03.
 */
#include <gtest/gtest.h>

#include "platform/render/Image.h"
#include "platform/ui/GradientView.h"
#include "platform/ui/Renderer.h"
#include "support/ColorMatch.h"

namespace vk::test {
namespace {

TEST(GradientViewTest, WashesFromTheTopColourToTheBottomColour) {
    const Color top = Color::rgba(1, 0, 0);
    const Color bottom = Color::rgba(0, 0, 1);
    auto view = View::make<GradientView>(Rect{0, 0, 40, 100}, top, bottom);
    auto picture = Renderer::renderView(*view, 2);
    ASSERT_NE(picture, nullptr);

    struct Row {
        const char* where;
        double y;
        Color expected;
    };
    // Black is far from every colour here: the ink is the drawn colour.
    for (const Row& row : {Row{"top edge", 0, top}, Row{"middle", 49.75, Color::rgba(0.5f, 0, 0.5f)},
                           Row{"bottom edge", 99.5, bottom}}) {
        SCOPED_TRACE(row.where);
        // Each strip is half a point tall, one device row at scale 2. The middle strip runs from
        // 49.75 to 50.25, centred on the view's midpoint, where the expected colour is half of
        // each end.
        Color drawn = inkColor(*picture, Rect{10, row.y, 20, 0.5}, Color::black());
        EXPECT_TRUE(colorNear(drawn, row.expected, 0.03f));
    }
}

} // namespace
} // namespace vk::test
