/*
 * Checks the HUD and placeholder helpers of UIViewHelper on a white key window whose content view
 * starts 64 points down. Every message helper shows the same text-only HUD on the key window; it
 * leaves 2.5 s after it appears and replaces any earlier message. View HUDs belong to one view.
 * The refresh placeholder covers a view, lays out an image above a text and runs its block on
 * taps. Some tests read rendered screen pixels to check wrapping and colours.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/UserGlobal.h"
#include "model/UserModel.h"
#include "platform/render/Image.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"
#include "wiring/UIViewHelper.h"

using namespace vk;

namespace {

class UIViewHelperTest : public test::UiTest {
protected:
    void SetUp() override {
        test::UiTest::SetUp();
        // Each test starts logged out, since the reward helper behaves differently for a test
        // user.
        UserGlobal::sharedUserGlobal().reset();
        window = View::make<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
        content = View::make(Rect{0, 64, 320, 400});
        window->addSubview(content);
    }
    void TearDown() override {
        UserGlobal::sharedUserGlobal().reset();
        window->setHidden(true);
        window.reset();
        content.reset();
        test::UiTest::TearDown();
    }

    // Collects the Hud subviews of host that are not in their hide animation, so a HUD on its way
    // out is not counted as shown.
    static std::vector<std::shared_ptr<Hud>> huds(const View& host) {
        std::vector<std::shared_ptr<Hud>> out;
        for (const auto& v : host.subviews())
            if (auto hud = std::dynamic_pointer_cast<Hud>(v); hud && !hud->isHiding()) out.push_back(hud);
        return out;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> content;
};

} // namespace

TEST_F(UIViewHelperTest, EveryMessageIsTheSameTextHudThatLeavesAfterTwoAndAHalfSeconds) {
    using Show = void (*)(const std::string&);
    // Each case adapts one helper to a single text argument; the failure helper takes an extra
    // number, so it is wrapped in a lambda.
    const struct {
        const char* name;
        Show show;
    } cases[] = {
        {"success", UIViewHelper::showSuccessWithStatus},
        {"error", UIViewHelper::showErrorWithStatus},
        {"warning", UIViewHelper::showWarningWithStatus},
        {"failure", [](const std::string& t) { UIViewHelper::showProgressHudWithFailText(t, 3); }},
        {"reward", UIViewHelper::showGetMoneySuccessWithStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.show("已保存");
        auto shown = huds(*window);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->mode(), Hud::Mode::Text);
        EXPECT_EQ(shown[0]->detailsText(), "已保存");
        EXPECT_EQ(shown[0]->labelText(), "");
        EXPECT_EQ(shown[0]->detailsLabel()->font(), Font::system(17));
        EXPECT_NE(ui.find("已保存"), nullptr);
        // The HUD is still shown at 2.49 s; 0.02 s later, plus the hide animation, it must be gone
        // from both the hierarchy and the screen.
        advance(2.49);
        EXPECT_EQ(huds(*window).size(), 1u);
        advance(0.02 + Hud::animationDuration);
        EXPECT_TRUE(huds(*window).empty());
        EXPECT_EQ(ui.find("已保存"), nullptr);
    }
}

TEST_F(UIViewHelperTest, ASecondMessageReplacesTheFirstAndKeepsItsOwnTime) {
    UIViewHelper::showWarningWithStatus("一");
    advance(1);
    UIViewHelper::showWarningWithStatus("二");
    // Once the first message's hide animation is over, only the second message is on screen.
    advance(Hud::animationDuration + 0.01);
    EXPECT_EQ(ui.find("一"), nullptr);
    ASSERT_NE(ui.find("二"), nullptr);
    // This brings the second message to 2.49 s since it appeared: (animation + 0.01) + (2.5 -
    // animation - 0.02).
    advance(2.5 - Hud::animationDuration - 0.02);
    EXPECT_NE(ui.find("二"), nullptr) << "2.49 s after it showed";
    advance(0.02 + Hud::animationDuration);
    EXPECT_EQ(ui.find("二"), nullptr);
}

TEST_F(UIViewHelperTest, AMessageEndsTheKeyWindowSpinnerButNotAViewSpinner) {
    // Two spinners are shown, one on the key window and one inside content.
    UIViewHelper::showProgressLoading();
    UIViewHelper::showProgressLoadingInView(*content);
    ASSERT_EQ(huds(*window).size(), 1u);
    ASSERT_EQ(huds(*window)[0]->mode(), Hud::Mode::Spinner);
    ASSERT_EQ(huds(*content).size(), 1u);

    UIViewHelper::showSuccessWithStatus("完成");
    // This is well past the message's 2.5 s; by then the window must hold no HUD at all, while
    // content still holds its spinner.
    advance(3 + Hud::animationDuration);
    EXPECT_TRUE(huds(*window).empty()) << "the spinner does not come back";
    ASSERT_EQ(huds(*content).size(), 1u) << "the screen's spinner stays";
    EXPECT_EQ(huds(*content)[0]->mode(), Hud::Mode::Spinner);

    UIViewHelper::hideProgressHudInView(*content);
    advance(Hud::animationDuration + 0.01);
    EXPECT_TRUE(content->subviews().empty());
}

TEST_F(UIViewHelperTest, ViewHudReplacesThatViewsHudAtOnceAndStaysWhenAsked) {
    // The first call gives a titled HUD; the second call's flags give a spinner that is still
    // shown after 10 s.
    UIViewHelper::showProgressHudInView(*content, "标题", "详情", false, true);
    auto first = huds(*content);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->labelText(), "标题");
    EXPECT_EQ(first[0]->detailsText(), "详情");
    UIViewHelper::showProgressHudInView(*content, "", "加载中", true, false);
    EXPECT_EQ(first[0]->superview(), nullptr) << "the earlier HUD goes without animation";
    auto second = huds(*content);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->mode(), Hud::Mode::Spinner);
    advance(10);
    EXPECT_EQ(huds(*content).size(), 1u);
}

TEST_F(UIViewHelperTest, RewardMessageShowsNothingForATestUser) {
    UserModel tester;
    tester.userId = 9;
    // With the level set to the test-user level, the reward helper shows nothing and leaves the
    // earlier warning HUD in place.
    tester.Level = UserModel::kTestUserLevel;
    UserGlobal::sharedUserGlobal().setUserModel(tester);
    UIViewHelper::showWarningWithStatus("之前");
    UIViewHelper::showGetMoneySuccessWithStatus("获得0.5元");
    EXPECT_EQ(ui.find("获得0.5元"), nullptr);
    EXPECT_NE(ui.find("之前"), nullptr) << "the HUD that showed stays";

    UserModel member = tester;
    // Any other level, here 1, lets the same reward message through.
    member.Level = 1;
    UserGlobal::sharedUserGlobal().setUserModel(member);
    UIViewHelper::showGetMoneySuccessWithStatus("获得0.5元");
    EXPECT_NE(ui.find("获得0.5元"), nullptr);
}

TEST_F(UIViewHelperTest, PlaceholderCoversTheViewOnceAndRunsItsBlockOnATap) {
    int taps = 0;
    // After being shown twice with the same arguments, the placeholder must still be the only
    // subview of content.
    UIViewHelper::showRefreshViewInView(*content, "logo", "加载失败，点击重试", [&taps] { ++taps; });
    UIViewHelper::showRefreshViewInView(*content, "logo", "加载失败，点击重试", [&taps] { ++taps; });
    ASSERT_EQ(content->subviews().size(), 1u);
    View* cover = content->viewWithTag(UIViewHelper::kRefreshViewTag);
    ASSERT_NE(cover, nullptr);
    // The cover fills content's bounds, 320 by 400, at content's origin.
    EXPECT_EQ(cover->frame(), (Rect{0, 0, 320, 400}));
    EXPECT_EQ(cover->backgroundColor(), Color::whiteColor());

    ImageView* image = nullptr;
    TextView* text = nullptr;
    for (const auto& sub : cover->subviews()) {
        if (auto* i = dynamic_cast<ImageView*>(sub.get())) image = i;
        if (auto* t = dynamic_cast<TextView*>(sub.get())) text = t;
    }
    ASSERT_NE(image, nullptr);
    ASSERT_NE(text, nullptr);
    const Size size = image->image()->size();
    // The image is centred across 320 points and ends 20 points above the vertical middle at 200;
    // the text box starts at that middle, 80 points in, and is 160 wide and 200 tall.
    EXPECT_EQ(image->frame(), (Rect{(320 - size.width) / 2, 200 - size.height - 20, size.width, size.height}));
    EXPECT_EQ(text->frame(), (Rect{80, 200, 160, 200}));
    EXPECT_EQ(text->font(), Font::system(18));
    EXPECT_FALSE(text->isEditable());

    EXPECT_TRUE(ui.tap("加载失败，点击重试")) << "a tap on the text reaches the cover";
    // This point is in window coordinates; content starts at y 64, so the tap lands 380 points
    // down inside the cover.
    EXPECT_TRUE(ui.tapAt({160, 64 + 380}));
    EXPECT_EQ(taps, 2);
    EXPECT_NE(content->viewWithTag(UIViewHelper::kRefreshViewTag), nullptr) << "a tap does not remove it";
    ui.snapshot("common_failure_placeholder");

    UIViewHelper::removeRefreshViewFromView(*content);
    EXPECT_EQ(content->viewWithTag(UIViewHelper::kRefreshViewTag), nullptr);
    UIViewHelper::removeRefreshViewFromView(*content);  // none left: nothing happens
}

// The width of what is drawn darker than white inside `band` (screen
// points): from its leftmost to its rightmost dark column; 0 when none.
double inkWidth(const Image& screen, const Rect& band) {
    // Scans the band's columns in device pixels and stops at the first dark pixel in each column.
    // A pixel counts as dark when red, green and blue sum below 2.4, an average under 0.8. The
    // result is in points: dark columns 10 to 49 at scale 2 give 40 / 2 = 20.
    const double scale = screen.scale();
    int first = -1, last = -1;
    for (int x = int(band.x * scale); x < int(band.maxX() * scale); ++x) {
        for (int y = int(band.y * scale); y < int(band.maxY() * scale); ++y) {
            const Color c = screen.pixel(x, y);
            if (c.red + c.green + c.blue < 2.4f) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : (last - first + 1) / scale;
}

TEST_F(UIViewHelperTest, PlaceholderTextWrapsBetweenWords) {
    UIViewHelper::showRefreshViewInView(*content, "webRefresh", "加载失败，点击刷新", nullptr);
    View* cover = content->viewWithTag(UIViewHelper::kRefreshViewTag);
    ASSERT_NE(cover, nullptr);
    TextView* text = nullptr;
    for (const auto& sub : cover->subviews())
        if (auto* t = dynamic_cast<TextView*>(sub.get())) text = t;
    ASSERT_NE(text, nullptr);
    window->layoutIfNeeded();
    const Rect box = text->convertRect(text->bounds(), nullptr);
    // This is the height of one line of 18-point system text, used to slice the text box into line
    // bands below its top inset.
    const double line = TextLayout::make("加", TextStyle{Font::system(18)}, 0)->size().height;
    const double top = box.y + text->textInsets().top;
    auto screen = ui.screenImage();
    const double first = inkWidth(*screen, {box.x, top, box.width, line});
    const double second = inkWidth(*screen, {box.x, top + line, box.width, line});
    const double third = inkWidth(*screen, {box.x, top + 2 * line, box.width, line});
    // The widths are compared with multiples of the 18-point size, each glyph counted as roughly
    // the font size wide.
    EXPECT_GT(first, 6 * 18) << "\"加载失败，点击\" on the first line";
    EXPECT_GT(second, 1.5 * 18) << "\"刷新\" whole on the second line, not \"新\" alone";
    EXPECT_LT(second, 2.5 * 18);
    EXPECT_EQ(third, 0) << "two lines";
    ui.snapshot("common_failure_placeholder_wrapped");
}

TEST_F(UIViewHelperTest, PlaceholderWithoutABlockIgnoresTaps) {
    UIViewHelper::showRefreshViewInView(*content, "logo", "暂无数据", nullptr);
    // The tap still lands on the text, but with no block nothing runs and the cover stays.
    EXPECT_TRUE(ui.tap("暂无数据"));
    EXPECT_NE(content->viewWithTag(UIViewHelper::kRefreshViewTag), nullptr);
}

TEST_F(UIViewHelperTest, MessageRendersAsADarkPanelWithWhiteText) {
    UIViewHelper::showSuccessWithStatus("提交成功");
    // Waits for the show animation to end so that the panel has finished appearing before pixels
    // are read.
    advance(Hud::animationDuration + 0.01);
    auto shot = ui.screenImage();
    ASSERT_NE(shot, nullptr);
    ui.snapshot("common_hud_message");
    auto hud = huds(*window);
    ASSERT_EQ(hud.size(), 1u);
    const Rect panel = hud[0]->panel()->frame();
    const double scale = shot->scale();
    // Samples 4 points inside the panel's left edge at its vertical middle, converted to pixels by
    // the screen scale.
    const Color inside = shot->pixel(int((panel.x + 4) * scale), int((panel.y + panel.height / 2) * scale));
    EXPECT_LT(inside.red, 0.4f) << "the panel is dark";
    // A point near the window's corner, at (10, 10), must stay near white.
    const Color outside = shot->pixel(int(10 * scale), int(10 * scale));
    EXPECT_GT(outside.red, 0.9f) << "a message dims nothing";
    bool light = false;
    const Rect label = hud[0]->detailsLabel()->frame();
    // Walks the label frame in half-point steps, offset by the panel origin because the label is
    // placed inside the panel, and stops at the first light pixel.
    for (double x = panel.x + label.x; x < panel.x + label.x + label.width && !light; x += 0.5)
        for (double y = panel.y + label.y; y < panel.y + label.y + label.height && !light; y += 0.5)
            light = shot->pixel(int(x * scale), int(y * scale)).red > 0.8f;
    EXPECT_TRUE(light) << "the text is drawn in white";
}
