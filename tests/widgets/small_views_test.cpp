/*
 * Tests the layout, styling, tap handling and drawing of several small widgets: an icon-plus-field
 * row, a field-plus-button row, a thin line view and a button that stacks its image above its
 * title. Each test builds widgets with View::make and reads their frames or properties. Tests that
 * tap or sample the screen first add the widget to the fixture's window. Table-driven tests loop
 * over cases, and SCOPED_TRACE labels each failure with a value from its case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/render/AssetCatalog.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ColorMatch.h"
#include "support/UiDriver.h"
#include "widgets/ImageHelpers.h"
#include "widgets/QVImageValueView.h"
#include "widgets/QVValueImageView.h"
#include "widgets/RealLineView.h"
#include "widgets/UIButtonVertical.h"

namespace vk::test {
namespace {

// Compared through colorNear rather than equality, because the float divisions may not match the
// stored border colour bit for bit.
constexpr Color kBorder = Color::rgba(221.f / 255, 228.f / 255, 225.f / 255);

class SmallViewsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // 320 by 568 points. The pixel checks below double each point coordinate, since the screen
        // image has two pixels per point.
        window = View::make<Window>(Rect{0, 0, 320, 568});
        window->setBackgroundColor(Color::whiteColor());
        // The window must be key and visible before the UI driver can tap inside it or capture
        // screen images from it.
        window->makeKeyAndVisible();
    }

    std::shared_ptr<Window> window;
};

TEST_F(SmallViewsTest, ImageValueViewPlacesTheIconAndTheField) {
    struct Case {
        Rect frame;
        Size icon;
        // Case 4 passes 0 and expects the same frames as the two-argument form in case 1.
        double startingX;  // < 0: the two-argument form
        Rect iconFrame;
        Rect fieldFrame;
    };
    // The icon sits at x 10 and is centred vertically: for 44 high with a 20-point icon, y =
    // (44-20)/2 = 12. The field starts 10 past the icon (10+20+10 = 40), fills the full height,
    // and is as wide as the frame minus the icon (300-20 = 280). A starting X of 10 takes a
    // further 20 off that width. Subview frames ignore the row's own origin, as the 5,7 case
    // shows.
    const Case cases[] = {
        {{0, 0, 300, 44}, {20, 20}, -1, {10, 12, 20, 20}, {40, 0, 280, 44}},
        {{5, 7, 200, 50}, {30, 10}, -1, {10, 20, 30, 10}, {50, 0, 170, 50}},
        {{0, 0, 300, 44}, {20, 20}, 10, {10, 12, 20, 20}, {40, 0, 260, 44}},
        {{0, 0, 300, 44}, {20, 20}, 0, {10, 12, 20, 20}, {40, 0, 280, 44}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fieldFrame.width);
        auto view = c.startingX < 0 ? View::make<QVImageValueView>(c.frame, c.icon)
                                    : View::make<QVImageValueView>(c.frame, c.icon, c.startingX);
        EXPECT_EQ(view->frame(), c.frame);
        EXPECT_EQ(view->iconImgView()->frame(), c.iconFrame);
        EXPECT_EQ(view->valueTextField()->frame(), c.fieldFrame);
        EXPECT_EQ(view->iconImgView()->image(), nullptr);
        EXPECT_EQ(view->backgroundColor(), Color::whiteColor());
        EXPECT_EQ(view->borderWidth(), 1);
        EXPECT_TRUE(colorNear(view->borderColor(), kBorder));
        EXPECT_EQ(view->valueTextField()->backgroundColor(), Color::whiteColor());
        EXPECT_EQ(view->valueTextField()->clearButtonMode(), TextField::ViewMode::WhileEditing);
    }
}

TEST_F(SmallViewsTest, ImageValueViewFieldTakesTyping) {
    auto view = View::make<QVImageValueView>(Rect{10, 100, 300, 44}, Size{20, 20});
    view->valueTextField()->setPlaceholder("请输入手机号");
    window->addSubview(view);
    // The driver finds the field by its placeholder text, so the tap lands on the field and
    // focuses it before typing.
    ASSERT_TRUE(ui.tap("请输入手机号"));
    ASSERT_TRUE(ui.type("13800138000"));
    EXPECT_EQ(view->valueTextField()->text(), "13800138000");
    // The clear button mode is WhileEditing, so the button shows only because the field is still
    // being edited after typing.
    EXPECT_TRUE(view->valueTextField()->isClearButtonShown());
}

TEST_F(SmallViewsTest, ValueImageViewPlacesTheFieldAndTheButton) {
    struct Case {
        Rect frame;
        Rect fieldFrame;
        Rect buttonFrame;
    };
    // The button is a square as tall as the row, placed at width - height - 15 (300-40-15 = 245).
    // The field starts at 15 and is the row width minus 75 (300-75 = 225).
    const Case cases[] = {
        {{0, 0, 300, 40}, {15, 0, 225, 40}, {245, 0, 40, 40}},
        {{10, 20, 320, 50}, {15, 0, 245, 50}, {255, 0, 50, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.width);
        auto view = View::make<QVValueImageView>(c.frame, "vlk_tab_kb", nullptr);
        EXPECT_EQ(view->textField()->frame(), c.fieldFrame);
        EXPECT_EQ(view->iconBtn()->frame(), c.buttonFrame);
        EXPECT_EQ(view->backgroundColor(), Color::whiteColor());
        EXPECT_EQ(view->borderWidth(), 1);
        EXPECT_TRUE(colorNear(view->borderColor(), kBorder));
    }
}

TEST_F(SmallViewsTest, ValueImageViewButtonShowsTheImageAndRunsTheBlock) {
    int taps = 0;
    auto view = View::make<QVValueImageView>(Rect{10, 100, 300, 40}, "vlk_tab_kb", [&] { ++taps; });
    window->addSubview(view);
    // The row should load its button image from the shared catalog under the same name, so the
    // test compares image identity.
    auto image = AssetCatalog::shared().image("vlk_tab_kb");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(view->iconBtn()->imageFor(ControlState::Normal), image);

    ASSERT_TRUE(ui.tap(view->iconBtn().get()));
    EXPECT_EQ(taps, 1);
    // Calling the handler directly runs the same block a real tap runs.
    view->iconBtnClicked();
    EXPECT_EQ(taps, 2);
    // A tap on the field is not a tap on the button.
    ASSERT_TRUE(ui.tap(view->textField().get()));
    EXPECT_EQ(taps, 2);
}

TEST_F(SmallViewsTest, ValueImageViewWithoutBlockTakesTheTapAndDoesNothing) {
    auto view = View::make<QVValueImageView>(Rect{10, 100, 300, 40}, "vlk_tab_kb", nullptr);
    window->addSubview(view);
    view->textField()->setText("100");
    int touchUps = 0;
    // An extra action on the button shows that the tap is still delivered as TouchUpInside even
    // though the row has no block.
    view->iconBtn()->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++touchUps; });
    ASSERT_TRUE(ui.tap(view->iconBtn().get()));
    EXPECT_EQ(touchUps, 1);
    // With a null block, the direct call has no effect, and the field text is left as it was.
    view->iconBtnClicked();
    EXPECT_EQ(view->textField()->text(), "100");
}

TEST_F(SmallViewsTest, ValueImageViewButtonOutlivingItsRowDoesNothing) {
    int taps = 0;
    auto view = View::make<QVValueImageView>(Rect{0, 0, 300, 40}, "vlk_tab_kb", [&] { ++taps; });
    // The test holds its own shared pointer to the button, so the button outlives the row once the
    // row is reset.
    auto button = view->iconBtn();
    view.reset();
    // Firing the button's actions after the row is gone must not reach the block.
    button->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(taps, 0);
}

// Pixels of a rendered line view at scale 2; points are sampled at pixel
// centres.
TEST_F(SmallViewsTest, RealLineViewDrawsHalfItsThicknessAlongTheLongerEdge) {
    const Color red = Color::rgba(1, 0, 0);
    struct Sample {
        Point at;  // points
        bool painted;
    };
    struct Case {
        Size size;
        std::vector<Sample> samples;
    };
    // The painted band runs from the top or left edge to half the shorter side: 0.5 point for
    // 1-point views, 1 point for 2-point views and 5 points for a 10-by-10 view. Equal sides count
    // as horizontal. Sampling at .25 and .75 of a point hits the centres of the two pixels that
    // make up each point.
    const Case cases[] = {
        // 100 x 1: a horizontal line, half a point thick, at the top.
        {{100, 1}, {{{0.25, 0.25}, true}, {{99.75, 0.25}, true}, {{50, 0.75}, false}}},
        // 1 x 100: a vertical line at the left edge.
        {{1, 100}, {{{0.25, 0.25}, true}, {{0.25, 99.75}, true}, {{0.75, 50}, false}}},
        // 10 x 10: horizontal, 10 points wide; its lower half shows.
        {{10, 10}, {{{5, 0.25}, true}, {{5, 4.75}, true}, {{9.75, 2.5}, true}, {{5, 5.25}, false}, {{5, 9.75}, false}}},
        // 2 points high: a line 1 point thick.
        {{50, 2}, {{{25, 0.75}, true}, {{25, 1.25}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.size.width)) + "x" + std::to_string(int(c.size.height)));
        auto line = View::make<RealLineView>(Rect{0, 0, c.size.width, c.size.height}, red);
        EXPECT_EQ(line->backgroundColor(), Color::clear());
        EXPECT_EQ(line->lineColor(), red);
        auto image = Renderer::renderView(*line, 2);
        ASSERT_NE(image, nullptr);
        for (const auto& s : c.samples) {
            SCOPED_TRACE(std::to_string(s.at.x) + "," + std::to_string(s.at.y));
            // Each point coordinate is doubled to get the pixel index for scale 2, e.g. 99.75
            // becomes pixel 199.
            Color pixel = image->pixel(int(s.at.x * 2), int(s.at.y * 2));
            if (s.painted) {
                EXPECT_TRUE(colorNear(pixel, red));
            } else {
                // Pixels outside the band must stay transparent, because the view's background is
                // clear.
                EXPECT_TRUE(pixel.isClear());
            }
        }
    }
}

TEST_F(SmallViewsTest, RealLineViewStaysInsideItsBoundsOnScreen) {
    // A white view directly above the line, from y 100 to 110, shows whether anything is drawn
    // above the line's top edge.
    auto above = View::make<View>(Rect{0, 100, 100, 10});
    above->setBackgroundColor(Color::whiteColor());
    window->addSubview(above);
    auto line = View::make<RealLineView>(Rect{0, 110, 100, 10}, Color::rgba(0, 0, 1));
    window->addSubview(line);
    auto screen = ui.screenImage();
    ASSERT_NE(screen, nullptr);
    // Pixel 100 across is x 50 points. At y 107 the pixel lies inside the view above, which must
    // stay white.
    EXPECT_TRUE(colorNear(screen->pixel(100, 2 * 107), Color::whiteColor())) << "the upper half of the stroke is cut";
    // y 112 falls inside the 5-point band, which runs from y 110 to 115.
    EXPECT_TRUE(colorNear(screen->pixel(100, 2 * 112), Color::rgba(0, 0, 1)));
    // y 117 is below the band, where the white window background shows through.
    EXPECT_TRUE(colorNear(screen->pixel(100, 2 * 117), Color::whiteColor()));
}

TEST_F(SmallViewsTest, VerticalButtonPutsTheImageOnTopAndTheTitleBelow) {
    struct Case {
        Size button;
        Size image;
        double pad;
        Point imageCentre;
        double titleY;
    };
    // The image centre is at half the button width and half the image height, so the image sits at
    // the top. The title starts at image height plus pad (40+5 = 45, 20+0 = 20, 30+8 = 38) and
    // spans the full width from x 0.
    const Case cases[] = {
        {{80, 80}, {40, 40}, 5, {40, 20}, 45},
        {{100, 90}, {30, 20}, 0, {50, 10}, 20},
        {{64, 70}, {50, 30}, 8, {32, 15}, 38},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.titleY);
        auto button = View::make<UIButtonVertical>(Rect{0, 0, c.button.width, c.button.height});
        // The pad starts at 0 before the test sets it.
        EXPECT_EQ(button->pad(), 0);
        button->setImage(ImageHelpers::imageWithColor(Color::rgba(0, 0.6f, 0.9f), Rect{0, 0, c.image.width, c.image.height}));
        button->setTitle("签到");
        button->setPad(c.pad);
        button->layoutIfNeeded();
        const Rect image = button->imageView()->frame();
        EXPECT_EQ(image.size(), c.image);
        EXPECT_EQ(image.center(), c.imageCentre);
        const Rect title = button->titleLabel()->frame();
        EXPECT_EQ(title.x, 0);
        EXPECT_EQ(title.y, c.titleY);
        EXPECT_EQ(title.width, c.button.width);
        EXPECT_GT(title.height, 0);
        EXPECT_EQ(button->titleLabel()->alignment(), TextAlignment::Center);

        // Laid out again (a new pad), the layout follows.
        button->setPad(c.pad + 3);
        button->layoutIfNeeded();
        EXPECT_EQ(button->titleLabel()->frame().y, c.titleY + 3);
        EXPECT_EQ(button->imageView()->frame().center(), c.imageCentre);
    }
}

TEST_F(SmallViewsTest, VerticalButtonTapRunsItsActionAndDraws) {
    // The image is 40 points wide, centred in an 80-point button at x 120, so it covers x 140 to
    // 180 and y 200 to 240.
    auto button = View::make<UIButtonVertical>(Rect{120, 200, 80, 80});
    button->setImage(ImageHelpers::imageWithColor(Color::rgba(1, 0, 0), Rect{0, 0, 40, 40}));
    button->setTitle("摇一摇");
    button->setTitleColor(Color::black());
    button->setPad(5);
    int taps = 0;
    button->setAction([&] { ++taps; });
    window->addSubview(button);
    // The driver finds the button by its title text, and the tap goes through to the action set on
    // the button.
    ASSERT_TRUE(ui.tap("摇一摇"));
    EXPECT_EQ(taps, 1);
    auto screen = ui.screenImage();
    ASSERT_NE(screen, nullptr);
    // The image: top centre of the button.
    EXPECT_TRUE(colorNear(screen->pixel(2 * 160, 2 * 220), Color::rgba(1, 0, 0)));
    // x 125 is left of the image's edge at 140, so the pixel there shows the white window.
    EXPECT_TRUE(colorNear(screen->pixel(2 * 125, 2 * 220), Color::whiteColor()));
    // Below the image and the pad: the title, not the image.
    EXPECT_FALSE(colorNear(screen->pixel(2 * 160, 2 * 250), Color::rgba(1, 0, 0)));
}

} // namespace
} // namespace vk::test
