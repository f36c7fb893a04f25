/*
 * Checks a modal alert panel: how title, content and buttons are laid out inside a centred white
 * panel, how new content resizes it, and how it is shown in one shared dimmed overlay window with
 * a pop-in, then slides away on a tap or on dismiss(). Each fixture test starts with a white app
 * window that is key, and the tests check that key status returns to it once the overlay goes.
 * Alerts built with the helper log each tapped title in `taps`, so tests can check which actions
 * ran and how often. Tests move animations forward in time with `advance`, and read on-screen
 * pixels at scale 2 with `at`. Other tests cover the separator line view and a block-based system
 * alert.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "screens/BaseAlertView.h"
#include "screens/UIAlertViewBlock.h"
#include "support/ColorMatch.h"
#include "support/UiDriver.h"
#include "widgets/LineView.h"

using namespace vk;
using vk::test::colorNear;

namespace {

// Screen size in points; the 260-wide panel is centred in it, so its x is (320 - 260) / 2 = 30.
constexpr double kScreenWidth = 320, kScreenHeight = 568;

// The colour at a screen point of a picture at scale 2.
Color at(const Image& image, double x, double y) { return image.pixel(int(x * 2), int(y * 2)); }

// Each test creates a fresh key app window and an empty tap log.
class BaseAlertViewTest : public vk::test::UiTest {
protected:
    void SetUp() override {
        // The base setup runs before the window is made, so the window is created in the state the
        // base prepares.
        UiTest::SetUp();
        appWindow = View::make<Window>();
        appWindow->setBackgroundColor(Color::whiteColor());
        appWindow->makeKeyAndVisible();
    }

    // Content is as wide as the panel (260); its y of 0 is replaced by the alert with startY().
    static std::shared_ptr<View> content(double height) { return View::make<View>(Rect{0, 0, 260, height}); }

    // The first title becomes the cancel item and the others become the extra items, in order.
    // Because titles[0] is read unchecked, `titles` must not be empty. Every action appends its
    // own title to `taps`.
    std::shared_ptr<BaseAlertView> alert(std::optional<std::string> title, double contentHeight,
                                         std::vector<std::string> titles) {
        std::vector<AlertButtonItem> others;
        // Each lambda keeps its own copy of the title. It also captures `this`, which is valid
        // because the fixture lives for the whole test.
        for (size_t i = 1; i < titles.size(); ++i) others.push_back({titles[i], [this, t = titles[i]] { taps.push_back(t); }});
        return View::make<BaseAlertView>(std::move(title), content(contentHeight),
                                         AlertButtonItem{titles[0], [this, t = titles[0]] { taps.push_back(t); }},
                                         std::move(others));
    }

    // Counts direct subviews only, so separators inside the bottom view are not counted for the
    // panel.
    static size_t lineViewCount(const View& v) {
        size_t n = 0;
        for (auto& s : v.subviews())
            if (std::dynamic_pointer_cast<LineView>(s)) ++n;
        return n;
    }

    // Whether the window is on the screen.
    static bool onScreen(const Window* w) {
        // Compares raw pointers, so the check needs no ownership of the window.
        for (auto& s : Application::shared().windows())
            if (s.get() == w) return true;
        return false;
    }

    // The window that must get key status back after every overlay closes.
    std::shared_ptr<Window> appWindow;
    // Titles of the actions run so far, in tap order.
    std::vector<std::string> taps;
};

} // namespace

// The panel height is startY + content + 52 in every case. For a title with 100 of content that is
// 51 + 100 + 52 = 203, so y = (568 - 203) / 2 = 182.5.
TEST_F(BaseAlertViewTest, PanelGeometryFollowsTitleContentAndButtons) {
    struct Case {
        bool title;
        double contentHeight;
        std::vector<std::string> buttons;
        double panelHeight;
    };
    // Without a title or content, only the 52 of the button area is left. With 700 of content the
    // panel is 803 tall and its y is (568 - 803) / 2 = -117.5, so it is not clamped to the screen.
    const std::vector<Case> cases = {
        {true, 100, {"取消"}, 51 + 100 + 52},
        {true, 100, {"取消", "确定"}, 203},
        {true, 240, {"以后再说", "立即更新", "不再提示"}, 51 + 240 + 52},
        {false, 100, {"取消", "确定"}, 100 + 52},
        {false, 0, {"确定"}, 52},
        {false, 37.5, {"取消", "确定", "更多"}, 89.5},
        // Taller than the screen: the panel is as tall as the content asks.
        {true, 700, {"取消", "确定"}, 51 + 700 + 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "title " << c.title << ", content " << c.contentHeight << ", "
                                        << c.buttons.size() << " buttons");
        auto a = alert(c.title ? std::optional<std::string>("升级提示") : std::nullopt, c.contentHeight, c.buttons);
        // Whatever the panel size, the alert view itself always covers the whole screen.
        EXPECT_EQ(a->frame(), (Rect{0, 0, kScreenWidth, kScreenHeight}));

        // With a title, content starts below the 50-tall title label plus its separator, at 51.
        const double startY = c.title ? 51 : 0;
        EXPECT_EQ(a->startY(), startY);
        View* panel = a->containerView();
        EXPECT_EQ(panel->frame(), (Rect{30, (kScreenHeight - c.panelHeight) / 2, 260, c.panelHeight}));
        EXPECT_EQ(panel->backgroundColor(), Color::whiteColor());
        EXPECT_EQ(panel->cornerRadius(), 5);
        EXPECT_TRUE(panel->clipsToBounds());
        EXPECT_EQ(a->contentView()->frame().y, startY);
        EXPECT_EQ(a->contentView()->superview(), panel);
        // The bottom view is 51 tall and pinned to the panel's bottom edge, e.g. y 203 - 51 = 152.
        EXPECT_EQ(a->bottomView()->frame(), (Rect{0, c.panelHeight - 51, 260, 51}));

        if (c.title) {
            ASSERT_NE(a->titleLabel(), nullptr);
            EXPECT_EQ(a->titleLabel()->frame(), (Rect{0, 0, 260, 50}));
            EXPECT_EQ(a->titleLabel()->text(), "升级提示");
            EXPECT_EQ(a->titleLabel()->numberOfLines(), 2);
            EXPECT_EQ(a->titleLabel()->alignment(), TextAlignment::Center);
            EXPECT_EQ(a->titleLabel()->textColor(), Color::white(0.569f));
            // The one line in the panel is the separator under the title; without a title there is
            // none.
            EXPECT_EQ(lineViewCount(*panel), 1u);  // under the title
        } else {
            EXPECT_EQ(a->titleLabel(), nullptr);
            EXPECT_EQ(lineViewCount(*panel), 0u);
        }

        // The cancel item leftmost, all equally wide, one separator between
        // each two and one along the top.
        const size_t n = c.buttons.size();
        // Button width is 260 split evenly. With three buttons that is 86.67 each, and the exact
        // equality below assumes the alert does the same division.
        const double w = 260.0 / double(n);
        ASSERT_EQ(a->buttonsArray().size(), n);
        for (size_t i = 0; i < n; ++i) {
            Button* b = a->button(int(i));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->currentTitle(), c.buttons[i]);
            // The tag equals the position, so button(i) and the tag agree.
            EXPECT_EQ(b->tag(), int(i));
            EXPECT_EQ(b->frame(), (Rect{w * double(i), 0, w, 50}));
            EXPECT_EQ(b->currentTitleColor(), Color::rgba(0.204f, 0.627f, 0.98f));
        }
        // An index one past the last button gives null, not a button.
        EXPECT_EQ(a->button(int(n)), nullptr);
        // n lines: one along the top plus n - 1 between buttons.
        EXPECT_EQ(lineViewCount(*a->bottomView()), n);
        std::vector<Rect> vertical;
        for (auto& s : a->bottomView()->subviews())
            if (std::dynamic_pointer_cast<LineView>(s) && s->frame().height > 1) vertical.push_back(s->frame());
        ASSERT_EQ(vertical.size(), n - 1);
        // Each divider is 0.5 wide and spans the full 51 of the bottom view, at the button
        // boundary. With two buttons that is x 130.
        for (size_t i = 1; i < n; ++i) EXPECT_EQ(vertical[i - 1], (Rect{w * double(i), 0, 0.5, 51}));
    }
}

// Replacing the content moves the new view into the old one's place and rebuilds the panel height.
TEST_F(BaseAlertViewTest, NewContentTakesItsPlaceAndResizesThePanel) {
    auto a = alert("提示", 100, {"取消", "确定"});
    auto first = a->contentView()->shared_from_this();

    // Passing null leaves both the old content and the panel height (203) unchanged.
    a->setContentView(nullptr);  // ignored
    EXPECT_EQ(a->contentView(), first.get());
    EXPECT_EQ(a->containerView()->frame().height, 203);

    auto text = View::make<View>(Rect{10, 300, 240, 180});
    a->setContentView(text);
    EXPECT_EQ(a->contentView(), text.get());
    // Only y changes (300 to 51); x, width and height are kept. The panel becomes 51 + 180 + 52 =
    // 283, so it sits at y 142.5 with its bottom view at 232.
    EXPECT_EQ(text->frame(), (Rect{10, 51, 240, 180}));
    EXPECT_EQ(text->superview(), a->containerView());
    // The old content is removed from the panel, not left hidden.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(a->containerView()->frame(), (Rect{30, (kScreenHeight - 283) / 2, 260, 283}));
    EXPECT_EQ(a->bottomView()->frame().y, 283 - 51);
}

// The overlay sits one level above system alerts, becomes key and covers the screen with 50 %
// black.
TEST_F(BaseAlertViewTest, ShowsInADimmedOverlayAboveSystemAlertsAndPopsIn) {
    auto a = alert("升级提示", 100, {"取消", "确定"});
    a->show();

    auto overlay = BaseAlertView::overlayWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isKeyWindow());
    EXPECT_EQ(overlay->level(), Window::LevelAlert + 1);
    EXPECT_EQ(overlay->backgroundColor(), Color::black().withAlpha(0.5f));
    EXPECT_EQ(overlay->frame(), Screen::main().bounds());
    EXPECT_EQ(a->superview(), overlay.get());
    EXPECT_EQ(a->frame(), overlay->bounds());
    EXPECT_TRUE(a->isShowing());

    // The pop-in starts at scale 1.3 and alpha 0. At 0.175 s the scale is strictly between its
    // ends, and by 0.355 s both values have settled at 1.
    EXPECT_DOUBLE_EQ(a->presentationScale(), 1.3);
    EXPECT_DOUBLE_EQ(a->presentationAlpha(), 0);
    advance(0.175);
    EXPECT_GT(a->presentationScale(), 1.0);
    EXPECT_LT(a->presentationScale(), 1.3);
    advance(0.18);
    EXPECT_DOUBLE_EQ(a->presentationScale(), 1);
    EXPECT_DOUBLE_EQ(a->presentationAlpha(), 1);
}

// A tap runs the action first and only then starts the slide down.
TEST_F(BaseAlertViewTest, ATapRunsTheActionThenSlidesDownAndGivesKeyBackToTheAppWindow) {
    auto a = alert("升级提示", 100, {"取消", "确定"});
    a->show();
    advance(0.35);
    auto overlay = BaseAlertView::overlayWindow();

    ASSERT_TRUE(ui.tap("确定"));
    EXPECT_EQ(taps, std::vector<std::string>{"确定"});
    EXPECT_TRUE(a->isDismissing());
    advance(0.2);
    // Halfway down.
    EXPECT_NEAR(a->presentationFrame().y, kScreenHeight / 2, kScreenHeight * 0.2);
    // The overlay stays on screen until the slide ends.
    EXPECT_TRUE(onScreen(overlay.get()));
    // About 0.41 s after the tap the alert and the overlay are gone, the shared overlay is cleared
    // and the app window is key again. The log still holds one entry.
    advance(0.21);
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_FALSE(onScreen(overlay.get()));
    EXPECT_EQ(BaseAlertView::overlayWindow(), nullptr);
    EXPECT_TRUE(appWindow->isKeyWindow());
    EXPECT_EQ(taps.size(), 1u);
}

// An item with a null action still closes the alert.
TEST_F(BaseAlertViewTest, AnItemWithoutActionStillCloses) {
    auto a = View::make<BaseAlertView>(std::nullopt, content(60), AlertButtonItem{"知道了", nullptr});
    a->show();
    ASSERT_TRUE(ui.tap("知道了"));
    advance(0.4);
    EXPECT_FALSE(a->isShowing());
    EXPECT_TRUE(appWindow->isKeyWindow());
}

// With manual dismissal, each tap runs the action but the alert stays up and keeps the overlay key
// until dismiss() is called.
TEST_F(BaseAlertViewTest, ManualDismissKeepsTheAlertOpenUntilTheCallerCloses) {
    auto a = alert("发现新版本", 100, {"立即更新"});
    a->setManualDisMiss(true);
    a->show();
    advance(0.35);

    ASSERT_TRUE(ui.tap("立即更新"));
    advance(1);
    ASSERT_TRUE(ui.tap("立即更新"));
    advance(1);
    EXPECT_EQ(taps, (std::vector<std::string>{"立即更新", "立即更新"}));
    EXPECT_TRUE(a->isShowing());
    EXPECT_FALSE(a->isDismissing());
    EXPECT_TRUE(BaseAlertView::overlayWindow()->isKeyWindow());

    a->dismiss();
    advance(0.4);
    EXPECT_FALSE(a->isShowing());
    EXPECT_TRUE(appWindow->isKeyWindow());
}

// Showing a second alert removes the first from the overlay at once, without its closing
// animation, and reuses the same overlay window.
TEST_F(BaseAlertViewTest, ASecondAlertReplacesTheFirstAtOnce) {
    auto first = alert("第一个", 100, {"取消", "确定"});
    auto second = alert("第二个", 80, {"好"});
    first->show();
    advance(0.35);
    auto overlay = BaseAlertView::overlayWindow();

    second->show();
    EXPECT_EQ(BaseAlertView::overlayWindow(), overlay);  // one overlay for all
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(overlay->subviews().size(), 1u);
    EXPECT_TRUE(second->isShowing());
    EXPECT_EQ(ui.find("第一个"), nullptr);

    // dismiss() on an alert that is no longer in the overlay must not close the one that replaced
    // it.
    first->dismiss();  // not shown any more: nothing happens
    advance(0.5);
    EXPECT_TRUE(second->isShowing());

    ASSERT_TRUE(ui.tap("好"));
    advance(0.4);
    EXPECT_FALSE(second->isShowing());
    EXPECT_EQ(BaseAlertView::overlayWindow(), nullptr);
    EXPECT_TRUE(appWindow->isKeyWindow());
}

TEST_F(BaseAlertViewTest, AnAlertShownDuringAClosingStays) {
    // Which alert shows while the first one slides away: another one, or the
    // same one again.
    for (bool same : {false, true}) {
        SCOPED_TRACE(same ? "same alert again" : "another alert");
        taps.clear();
        auto first = alert("第一个", 100, {"取消", "确定"});
        // In the `same` case, show() is called again on the alert that is closing.
        auto second = same ? first : alert("第二个", 80, {"好"});
        first->show();
        advance(0.35);

        ASSERT_TRUE(ui.tap("确定"));
        advance(0.2);
        second->show();
        auto overlay = BaseAlertView::overlayWindow();
        advance(0.3);  // the first closing would have ended here

        EXPECT_TRUE(second->isShowing());
        EXPECT_FALSE(second->isDismissing());
        EXPECT_EQ(BaseAlertView::overlayWindow(), overlay);
        EXPECT_TRUE(onScreen(overlay.get()));
        EXPECT_TRUE(overlay->isKeyWindow());
        EXPECT_EQ(second->frame(), overlay->bounds());
        EXPECT_NE(ui.find(same ? "第一个" : "第二个"), nullptr);

        second->dismiss();
        advance(0.4);
        EXPECT_EQ(BaseAlertView::overlayWindow(), nullptr);
        EXPECT_TRUE(appWindow->isKeyWindow());
        // Only the tap that started the closing is logged; the later dismiss() runs no action.
        EXPECT_EQ(taps, std::vector<std::string>{"确定"});
    }
}

// sendActions reaches the buttons directly, without hit testing, so it can still fire while the
// panel moves away.
TEST_F(BaseAlertViewTest, ATapWhileClosingRunsNoActionAgain) {
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "manual dismissal" : "closes after a tap");
        taps.clear();
        auto a = alert("提示", 100, {"取消", "确定"});
        a->setManualDisMiss(manual);
        a->show();
        advance(0.35);
        Button* ok = a->button(1);
        ok->sendActions(ControlEvent::TouchUpInside);
        // In manual mode the closing starts here, from the caller.
        if (manual) a->dismiss();
        advance(0.1);
        // A lift that still reaches the buttons while the panel slides away.
        ok->sendActions(ControlEvent::TouchUpInside);
        a->button(0)->sendActions(ControlEvent::TouchUpInside);
        a->dismiss();
        advance(0.4);
        // After the closing has begun, neither button nor a second dismiss() adds to the log, in
        // either mode.
        EXPECT_EQ(taps, std::vector<std::string>{"确定"});
        EXPECT_FALSE(a->isShowing());
        EXPECT_TRUE(appWindow->isKeyWindow());
    }
}

// A system alert shown first must still end up below the overlay, which is last in the window
// list.
TEST_F(BaseAlertViewTest, ASystemAlertShowsBelowTheOverlay) {
    auto system = View::make<AlertView>("系统", "消息", "好");
    system->show();
    auto a = alert("升级提示", 60, {"取消"});
    a->show();
    auto windows = Application::shared().windows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.back(), BaseAlertView::overlayWindow());
    ASSERT_TRUE(ui.tap("取消"));
    advance(0.4);
    // After the overlay closes, the app window is key, not the system alert that is still open.
    EXPECT_TRUE(appWindow->isKeyWindow());
    // The system alert is closed so it does not stay shown after the test.
    system->dismiss();
}

// Without a colour a line uses grey 0.701; a given colour replaces it.
TEST(AlertLineViewTest, DefaultColourAndDrawing) {
    EXPECT_EQ(LineView(Rect{0, 0, 10, 1}).effectiveColor(), Color::white(0.701f));
    EXPECT_EQ(LineView(Rect{0, 0, 10, 1}, Color::redColor()).effectiveColor(), Color::redColor());

    // A wide line fills its view; a narrow vertical one shows only its left
    // half (the stroke is centred on the left edge).
    auto wide = View::make<LineView>(Rect{0, 0, 20, 2}, Color::redColor());
    auto image = Renderer::renderView(*wide);
    // Pixel column 20 is x 10 points at scale 2, and rows 0 to 3 cover the full 2-point height.
    for (int y = 0; y < 4; ++y) EXPECT_TRUE(colorNear(image->pixel(20, y), Color::redColor())) << y;

    auto tall = View::make<LineView>(Rect{0, 0, 4, 20}, Color::redColor());
    image = Renderer::renderView(*tall);
    // Pixels 0 and 3 are x 0 and 1.5 points, inside the left half. Pixels 5 and 7 are x 2.5 and
    // 3.5 points, which stay fully transparent.
    EXPECT_TRUE(colorNear(image->pixel(0, 20), Color::redColor()));
    EXPECT_TRUE(colorNear(image->pixel(3, 20), Color::redColor()));
    EXPECT_EQ(image->pixel(5, 20).alpha, 0);
    EXPECT_EQ(image->pixel(7, 20).alpha, 0);
}

// The block gets 0 for the cancel title and 1 for the other title, called once per tap. The alert
// hides and the app window is key again.
TEST_F(BaseAlertViewTest, SystemAlertWithBlockReportsTheTappedIndex) {
    struct Case {
        std::string tap;
        int index;
    };
    for (const Case& c : {Case{"取消", 0}, Case{"保存", 1}}) {
        SCOPED_TRACE(c.tap);
        std::vector<int> reported;
        // The block captures `reported` by reference; it stays valid because the alert is shown
        // and tapped within this loop pass.
        auto alertView = View::make<UIAlertViewBlock>("保存二维码", "保存到相册？", "取消",
                                                      [&](int index) { reported.push_back(index); }, "保存");
        EXPECT_EQ(alertView->numberOfButtons(), 2);
        EXPECT_EQ(alertView->buttonTitle(0), "取消");
        EXPECT_EQ(alertView->buttonTitle(1), "保存");
        alertView->show();
        ASSERT_TRUE(ui.tap(c.tap));
        advance(1);
        EXPECT_EQ(reported, std::vector<int>{c.index});
        EXPECT_FALSE(alertView->isVisible());
        EXPECT_TRUE(appWindow->isKeyWindow());
    }
    // Without another title only the cancel button shows.
    auto single = View::make<UIAlertViewBlock>("提示", "已保存", "确定", nullptr);
    EXPECT_EQ(single->numberOfButtons(), 1);
    single->show();
    EXPECT_TRUE(ui.tap("确定"));  // no block: nothing to call, nothing breaks
}

TEST_F(BaseAlertViewTest, RenderedAlertWithTitleAndTwoButtons) {
    auto text = View::make<Label>(Rect{15, 0, 230, 90});
    text->setNumberOfLines(0);
    text->setText("发现新版本 2.1.0：通话更清晰，赚赏金更方便。是否现在更新？");
    // Both actions are null, so this test checks only pixels, not taps.
    auto a = View::make<BaseAlertView>(std::string("发现新版本"), text, AlertButtonItem{"以后再说", nullptr},
                                       std::vector<AlertButtonItem>{{"立即更新", nullptr}});
    a->show();
    advance(0.35);

    // The snapshot is written to a file whose path must be non-empty and exist.
    const std::string path = ui.snapshot("common_base_alert");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    auto image = ui.screenImage();
    ASSERT_NE(image, nullptr);

    const Rect panel = a->containerView()->frame();  // (30, 212.5, 260, 193)
    // The panel is 51 + 90 + 52 = 193 tall, so by the formula y = (568 - 193) / 2 = 187.5.
    ASSERT_EQ(panel, (Rect{30, (kScreenHeight - 193) / 2, 260, 193}));
    // The white app window under a 50 % black dim, outside the panel.
    EXPECT_TRUE(colorNear(at(*image, 10, 100), Color::white(0.5f))) << at(*image, 10, 100).red;
    EXPECT_TRUE(colorNear(at(*image, 300, 500), Color::white(0.5f)));
    // The white panel: above the title text and in the empty content corner.
    EXPECT_TRUE(colorNear(at(*image, panel.x + 4, panel.y + 4), Color::whiteColor()));
    // x + 4 lies left of the label's x of 15, so this spot is plain panel white.
    EXPECT_TRUE(colorNear(at(*image, panel.x + 4, panel.y + 51 + 80), Color::whiteColor()));
    // Rounded corner: the dim shows at the panel's very corner.
    EXPECT_TRUE(colorNear(at(*image, panel.x + 0.5, panel.y + 0.5), Color::white(0.5f), 0.15f));
    // The separator under the title, in grey 0.701.
    EXPECT_TRUE(colorNear(at(*image, panel.x + 100, panel.y + 50.25), Color::white(0.701f), 0.04f));
    // The line over the buttons.
    EXPECT_TRUE(colorNear(at(*image, panel.x + 100, panel.maxY() - 51 + 0.25), Color::white(0.701f), 0.04f));
    // Blue button titles in the button row, and some dark title text.
    auto inked = [&](Rect r, auto&& test) {
        for (double y = r.y; y < r.maxY(); y += 0.5)
            for (double x = r.x; x < r.maxX(); x += 0.5)
                if (test(at(*image, x, y))) return true;
        return false;
    };
    // Loose bounds around the button title colour (0.204, 0.627, 0.98) allow for antialiased text.
    auto blue = [](Color c) { return c.blue > 0.8f && c.red < 0.5f && c.green > 0.4f && c.green < 0.8f; };
    // The button row is the bottom 50 points of the panel, below the 0.5 top line.
    const double rowY = panel.maxY() - 50;
    EXPECT_TRUE(inked(Rect{panel.x, rowY, 130, 50}, blue));
    EXPECT_TRUE(inked(Rect{panel.x + 130, rowY, 130, 50}, blue));
    // Near-neutral pixels darker than 0.75 match the 0.569 grey title text, also when antialiased.
    auto grey = [](Color c) { return c.red < 0.75f && std::abs(c.red - c.blue) < 0.05f; };
    EXPECT_TRUE(inked(Rect{panel.x, panel.y, 260, 50}, grey));
}
