/*
 * Tests the colour-matching helpers. colorNear compares each channel, alpha included, against a
 * tolerance and yields a result that converts to bool and carries a message naming both colours;
 * inkColor reads the glyph colour of rendered text out of a picture given the known background.
 * The ink cases render real labels and sample both the whole label and a strip above the text.
 */
#include <gtest/gtest.h>

#include "support/ColorMatch.h"

#include "platform/render/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace vk::test {
namespace {

TEST(ColorMatchTest, EveryChannelWithinTheTolerance) {
    const Color blue = Color::rgba(0.157f, 0.627f, 0.925f);
    struct Case {
        const char* name;
        Color actual;
        float tolerance;
        bool matches;
    };
    // Each case moves one channel: red up by 0.019 stays inside kColorTolerance while 0.03 on red,
    // green or blue falls outside; alpha 0.9 against the default 1 fails; a 0.06 tolerance admits
    // a 0.05 shift and a 0.005 tolerance rejects a 0.01 one.
    const std::vector<Case> cases = {
        {"the same", blue, kColorTolerance, true},
        {"red just inside", Color::rgba(0.157f + 0.019f, 0.627f, 0.925f), kColorTolerance, true},
        {"red outside", Color::rgba(0.157f + 0.03f, 0.627f, 0.925f), kColorTolerance, false},
        {"green outside", Color::rgba(0.157f, 0.627f - 0.03f, 0.925f), kColorTolerance, false},
        {"blue outside", Color::rgba(0.157f, 0.627f, 0.925f + 0.03f), kColorTolerance, false},
        {"alpha outside", Color::rgba(0.157f, 0.627f, 0.925f, 0.9f), kColorTolerance, false},
        {"a wider tolerance", Color::rgba(0.157f + 0.05f, 0.627f, 0.925f), 0.06f, true},
        {"a narrower tolerance", Color::rgba(0.157f + 0.01f, 0.627f, 0.925f), 0.005f, false},
    };
    // bool() converts the result object so EXPECT_EQ compares plain booleans.
    for (const auto& c : cases) EXPECT_EQ(bool(colorNear(c.actual, blue, c.tolerance)), c.matches) << c.name;
}

TEST(ColorMatchTest, AFailureNamesBothColours) {
    const auto result = colorNear(Color::rgba(1, 0, 0), Color::rgba(0, 0, 1));
    ASSERT_FALSE(result);
    // A call without a tolerance prints 0.02 as the tolerance, and each colour is written with all
    // four channels, alpha included.
    EXPECT_STREQ(result.message(), "rgba(1, 0, 0, 1) is not rgba(0, 0, 1, 1) within 0.02");
}

TEST(ColorMatchTest, InkIsTheColourOfTheGlyphsOverTheBackground) {
    const Color blue = Color::rgba(0.157f, 0.627f, 0.925f);
    struct Case {
        const char* text;
        Color ink;
    };
    // The cases cover two scripts and both light and dark inks; the empty text draws no glyphs, so
    // inkColor is expected to return the background.
    const std::vector<Case> cases = {
        {"联系人", Color::white(0.831f)},
        {"通话记录", Color::whiteColor()},
        {"AB", Color::rgba(0.8f, 0.1f, 0.1f)},
        {"", blue},  // nothing drawn: the background
    };
    for (const auto& c : cases) {
        auto label = View::make<Label>(Rect{0, 0, 80, 30});
        label->setBackgroundColor(blue);
        label->setFont(Font::bold(12));
        label->setTextColor(c.ink);
        label->setText(c.text);
        // Rendered at scale 2; the rects passed to inkColor stay in the label's 80 by 30 points.
        auto picture = Renderer::renderView(*label, 2);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(colorNear(inkColor(*picture, {0, 0, 80, 30}, blue), c.ink)) << c.text;
        // Outside the text only the background.
        EXPECT_TRUE(colorNear(inkColor(*picture, {0, 0, 80, 4}, blue), blue)) << c.text;
    }
}

} // namespace
} // namespace vk::test
