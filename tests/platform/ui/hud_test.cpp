/*
 * Tests for HUDs shown over a host view. Each HUD is added as a subview covering the host's
 * bounds. A text HUD hides itself after its delay, and showing another HUD on the same host starts
 * hiding the one before it. A spinner HUD stays until it is hidden. The panel zooms and fades in
 * and out over animationDuration. Time moves only through advance(), so each check reads the state
 * at an exact moment of these animations and timers.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "GroupSurfaceProbe.h"
#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "UiTestSupport.h"

using namespace vk;

namespace {

// Gives every test a fresh 320 x 568 window as the host, so its centre is at (160, 284).
class HudTest : public vk::test::UiTest {
protected:
    std::shared_ptr<View> window = View::make(Rect{0, 0, 320, 568});

    // Collects only the host's direct subviews that are Hud instances, in subview order. A HUD on
    // a child view of the host is not counted.
    std::vector<std::shared_ptr<Hud>> huds(const View& host) const {
        std::vector<std::shared_ptr<Hud>> out;
        for (const auto& v : host.subviews())
            if (auto h = std::dynamic_pointer_cast<Hud>(v)) out.push_back(h);
        return out;
    }
};

} // namespace

TEST_F(HudTest, AMessageShowsItsTextAndLeavesAfterItsDelay) {
    auto hud = Hud::showText(*window, "提交成功", 2.5);
    ASSERT_EQ(huds(*window).size(), 1u);
    // showText puts the message in the details label and leaves the title empty. It hides the
    // spinner and makes the HUD cover the whole host.
    EXPECT_EQ(hud->mode(), Hud::Mode::Text);
    EXPECT_EQ(hud->detailsText(), "提交成功");
    EXPECT_EQ(hud->labelText(), "");
    EXPECT_EQ(hud->detailsLabel()->font(), Font::system(17));
    EXPECT_EQ(hud->detailsLabel()->textColor(), Color::whiteColor());
    EXPECT_TRUE(hud->spinner()->isHidden());
    EXPECT_EQ(hud->frame(), window->bounds());

    // 2.49 s is just short of the 2.5 s delay. The next 0.02 s crosses it, which starts hiding,
    // but the HUD stays attached until the hide animation ends.
    advance(2.49);
    EXPECT_EQ(hud->superview(), window.get());
    EXPECT_FALSE(hud->isHiding());
    advance(0.02);
    EXPECT_TRUE(hud->isHiding());
    EXPECT_EQ(Hud::topHud(*window), nullptr);  // on its way out
    EXPECT_EQ(hud->superview(), window.get());
    advance(Hud::animationDuration);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_TRUE(huds(*window).empty());
}

TEST_F(HudTest, ASecondMessageReplacesTheFirstAtOnceAndKeepsItsOwnFullDelay) {
    auto first = Hud::showText(*window, "one", 2.5);
    advance(1);
    auto second = Hud::showText(*window, "two", 2.5);
    // The first HUD starts hiding as soon as the second shows, without waiting for its own delay.
    // topHud already answers with the second.
    EXPECT_TRUE(first->isHiding());
    EXPECT_EQ(Hud::topHud(*window), second);
    // After the first HUD's hide animation plus a small margin, the second is the only HUD left.
    advance(Hud::animationDuration + 0.01);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(huds(*window), (std::vector<std::shared_ptr<Hud>>{second}));

    advance(2.5 - Hud::animationDuration - 0.02);  // 2.49 s after the second showed
    EXPECT_FALSE(second->isHiding());
    advance(0.02);
    EXPECT_TRUE(second->isHiding());
    advance(Hud::animationDuration);
    EXPECT_TRUE(huds(*window).empty());
}

TEST_F(HudTest, AMessageRemovesTheSpinnerForGoodAndAViewSpinnerIsNotTouched) {
    auto screen = View::make(Rect{0, 64, 320, 455});
    window->addSubview(screen);
    // The child screen is a separate host, so the message shown on the window later hides only the
    // window's spinner.
    auto viewSpinner = Hud::showSpinner(*screen);
    auto windowSpinner = Hud::showSpinner(*window);
    EXPECT_TRUE(windowSpinner->spinner()->isSpinning());

    Hud::showText(*window, "网络错误", 2.5);
    EXPECT_TRUE(windowSpinner->isHiding());
    // A HUD that is hiding has its spinner stopped.
    EXPECT_FALSE(windowSpinner->spinner()->isSpinning());
    advance(3);
    EXPECT_TRUE(huds(*window).empty());
    EXPECT_EQ(Hud::topHud(*screen), viewSpinner);
    EXPECT_TRUE(viewSpinner->spinner()->isSpinning());

    advance(60);  // a spinner stays until hidden
    EXPECT_EQ(viewSpinner->superview(), screen.get());
    // hideTop with no animation removes the top HUD at once and reports whether there was one. The
    // second call finds none and returns false.
    EXPECT_TRUE(Hud::hideTop(*screen, false));
    EXPECT_EQ(viewSpinner->superview(), nullptr);
    EXPECT_FALSE(Hud::hideTop(*screen, false));
}

TEST_F(HudTest, ThePanelZoomsFromScaleOnePointThreeToOneWithTheAlpha) {
    auto hud = Hud::show(*window, true);
    const auto& panel = *hud->panel();
    // When animated, the presentation starts at zoomScale with alpha 0, while the model scale is
    // already 1. Half way through, both values lie strictly between their ends.
    EXPECT_DOUBLE_EQ(panel.presentationScale(), Hud::zoomScale);
    EXPECT_DOUBLE_EQ(panel.presentationAlpha(), 0);
    EXPECT_EQ(panel.scaleTransform(), 1);  // the model value at once
    // The panel zooms about the HUD's centre.
    EXPECT_EQ(panel.frame().midX(), hud->bounds().midX());
    EXPECT_EQ(panel.frame().midY(), hud->bounds().midY());
    advance(Hud::animationDuration / 2);
    EXPECT_GT(panel.presentationScale(), 1);
    EXPECT_LT(panel.presentationScale(), Hud::zoomScale);
    EXPECT_GT(panel.presentationAlpha(), 0);
    EXPECT_LT(panel.presentationAlpha(), 1);
    advance(Hud::animationDuration / 2 + 0.01);
    EXPECT_DOUBLE_EQ(panel.presentationScale(), 1);
    EXPECT_DOUBLE_EQ(panel.presentationAlpha(), 1);
    EXPECT_FALSE(panel.isAnimating());

    // Hiding runs the zoom in reverse: the scale grows back above 1 while alpha falls. The HUD
    // stays attached until the animation ends.
    hud->hide(true);
    advance(Hud::animationDuration / 2);
    EXPECT_GT(panel.presentationScale(), 1);
    EXPECT_LT(panel.presentationAlpha(), 1);
    EXPECT_EQ(hud->superview(), window.get());
    advance(Hud::animationDuration / 2 + 0.01);
    EXPECT_EQ(hud->superview(), nullptr);
}

// While a HUD over a whole screen fades, what is drawn through a surface of
// its own is the panel, not the screen; and the screen shows the panel
// half faded in.
TEST_F(HudTest, AFadingHudIsDrawnThroughAPanelSizedSurface) {
    window->setBackgroundColor(Color::whiteColor());
    auto hud = Hud::showText(*window, "提交成功", 2.5);
    // The probe is made before any drawing context exists. cr only gets the real context just
    // before rendering.
    cairo_t* cr = nullptr;
    auto probe = std::make_shared<vk::test::GroupSurfaceProbe>(Rect{0, 0, 1, 1}, cr);
    hud->panel()->addSubview(probe);
    advance(Hud::animationDuration / 2);
    // How faded the panel looks is the product of the HUD's and the panel's presentation alphas.
    // Half way through the fade-in it must be clearly partial.
    const double alpha = hud->presentationAlpha() * hud->panel()->presentationAlpha();
    ASSERT_GT(alpha, 0.1);
    ASSERT_LT(alpha, 0.9);

    constexpr double kScale = 2;
    // 640 x 1136 pixels is the 320 x 568 window at scale 2.
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cr = cairo_create(canvas);
    Renderer::renderInto(cr, *window, kScale);
    cairo_destroy(cr);
    auto image = Image::fromSurface(canvas, kScale);

    const Rect panel = hud->panel()->frame();
    ASSERT_GT(probe->width, 0);
    const double zoom = hud->presentationScale() * hud->panel()->presentationScale();
    // The surface the probe saw may be no larger than the panel times both presentation scales
    // times 2 pixels per point, plus 2 pixels of rounding. A surface the size of the whole HUD
    // would fail this.
    EXPECT_LE(probe->width, int(std::ceil(panel.width * zoom * kScale)) + 2);
    EXPECT_LE(probe->height, int(std::ceil(panel.height * zoom * kScale)) + 2);
    // The panel's corner area: the dark panel at part strength over white.
    const auto inside = test::pixelBytes(*image, int((panel.x + Hud::cornerRadius) * kScale), int(panel.midY() * kScale));
    // The first byte falls between 30 and 250: darker than the white background, but not at the
    // panel's full strength.
    EXPECT_LT(inside[0], 250);
    EXPECT_GT(inside[0], 30);
    // A pixel far from the panel stays pure white, so the HUD's area outside the panel draws
    // nothing.
    EXPECT_EQ(test::pixelBytes(*image, 10, 10), (test::Rgba8{255, 255, 255, 255}));
}

TEST_F(HudTest, WithoutAnimationItShowsAndGoesAtOnce) {
    auto hud = Hud::show(*window, false);
    // Without animation, the presentation values are final at once, and hide removes the view
    // immediately.
    EXPECT_DOUBLE_EQ(hud->presentationScale(), 1);
    EXPECT_DOUBLE_EQ(hud->presentationAlpha(), 1);
    hud->hide(false);
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(HudTest, ALaterHideReplacesAPendingDelayedHide) {
    auto hud = Hud::showText(*window, "x", 2.5);
    // The 10 s hide replaces the 2.5 s one set by showText. At 3 s the HUD is still attached with
    // a hide pending, and it goes only after 10 s plus the animation.
    hud->hide(true, 10);
    advance(3);
    EXPECT_EQ(hud->superview(), window.get());
    EXPECT_TRUE(hud->hasPendingHide());
    advance(7 + Hud::animationDuration + 0.01);
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(HudTest, ThePanelIsCentredAndLongTextWrapsToTheMaximumWidth) {
    auto hud = Hud::showText(*window, "短", 2.5);
    hud->layoutIfNeeded();
    Rect small = hud->panel()->frame();
    EXPECT_NEAR(small.midX(), 160, 1e-9);
    EXPECT_NEAR(small.midY(), 284, 1e-9);
    // The panel is black at 0.8 alpha.
    EXPECT_EQ(hud->panel()->backgroundColor(), Color::rgba(0, 0, 0, 0.8f));

    // The long text must wrap. The panel's width is capped at the window width less margin on each
    // side, so the panel grows taller instead.
    hud->setDetailsText("这是一条很长的提示信息，它会在面板里换行显示，而不会超出屏幕的宽度范围之外");
    hud->layoutIfNeeded();
    Rect big = hud->panel()->frame();
    EXPECT_LE(big.width, 320 - 2 * Hud::margin);
    EXPECT_GT(big.height, small.height * 1.5);
    EXPECT_NEAR(big.midX(), 160, 1e-9);
    Rect details = hud->detailsLabel()->frame();
    // The details label keeps margin from both panel edges. The 1e-9 absorbs floating-point error.
    EXPECT_GE(details.x, Hud::margin - 1e-9);
    EXPECT_LE(details.maxX(), big.width - Hud::margin + 1e-9);
}

TEST_F(HudTest, SpinnerShowsAboveItsTextAndHoldsTouchesWhileAMessageLetsThemThrough) {
    auto below = View::make(Rect{0, 0, 320, 568});
    window->addSubview(below);
    auto message = Hud::showText(*window, "稍后再试", 2.5);
    // A text-only HUD lets touches pass, so the hit test finds the view below it.
    EXPECT_EQ(window->hitTest({160, 284}), below.get());
    advance(3);

    auto loading = Hud::showSpinner(*window, "加载中");
    loading->layoutIfNeeded();
    // A spinner HUD takes touches anywhere on the window, even at a corner far from its panel.
    EXPECT_EQ(window->hitTest({160, 284}), loading.get());
    EXPECT_EQ(window->hitTest({5, 5}), loading.get());
    EXPECT_FALSE(loading->spinner()->isHidden());
    // The spinner sits wholly above the details label.
    EXPECT_LT(loading->spinner()->frame().maxY(), loading->detailsLabel()->frame().y);
    loading->hide(false);
    EXPECT_EQ(window->hitTest({160, 284}), below.get());
}
