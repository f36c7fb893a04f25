/*
 * Renders whole screens to an image and checks pixel colours. One screen has a navigation bar
 * styled through a global appearance over a page of rows and a button; the other is a tab bar
 * whose item titles take a colour per state. The helpers convert point rectangles to the scale-2
 * pixel grid of the 640 by 1136 image and count pixels that pass a colour test. The checks
 * therefore rest on counts and a few exact pixels. Each test also writes a snapshot and expects a
 * path back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "AppTestSupport.h"
#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

namespace vk::test {
namespace {

constexpr Color kBar = Color::rgba(0x28 / 255.f, 0xa0 / 255.f, 0xec / 255.f);
constexpr Color kPage = Color::rgba(0.965f, 0.965f, 0.961f);
constexpr Color kCall = Color::rgba(1, 0x7f / 255.f, 0);

// Rounds a 0 to 1 channel to a byte, e.g. 0.965 × 255 = 246.075, which becomes 246.
int byte(float channel) { return int(std::lround(channel * 255)); }

// Compares red, green and blue as bytes within the tolerance; alpha is ignored.
bool sameRgb(Color a, Color b, int tolerance = 0) {
    return std::abs(byte(a.red) - byte(b.red)) <= tolerance && std::abs(byte(a.green) - byte(b.green)) <= tolerance &&
           std::abs(byte(a.blue) - byte(b.blue)) <= tolerance;
}

// Pixels in a rectangle of points whose colour passes the test.
int countPixels(const Image& image, Rect points, const std::function<bool(Color)>& test) {
    // Point bounds are scaled and truncated to pixel indices, e.g. {130, 0, 60, 20} at scale 2
    // covers columns 260 to 379 and rows 0 to 39. Pixels outside the image are skipped.
    int n = 0;
    double s = image.scale();
    for (int y = int(points.minY() * s); y < int(points.maxY() * s); ++y)
        for (int x = int(points.minX() * s); x < int(points.maxX() * s); ++x)
            if (x >= 0 && y >= 0 && x < image.pixelWidth() && y < image.pixelHeight() && test(image.pixel(x, y))) ++n;
    return n;
}

// Loose thresholds, so that antialiased text strokes still count as white or dark.
bool nearWhite(Color c) { return c.red > 0.9f && c.green > 0.9f && c.blue > 0.9f; }
bool dark(Color c) { return c.red < 0.4f && c.green < 0.4f && c.blue < 0.4f; }

// A screen as the app builds them: the styled navigation bar, a list of
// rows and a call button, all with Chinese text.
class ScreenRenderTest : public UiTest {};

TEST_F(ScreenRenderTest, NavigationBarListAndButtonDrawWhereTheyShould) {
    {
        NavigationBar::Appearance look;
        // A one-pixel solid background with the shadow hidden, so the bar is one flat colour with
        // no hairline under it.
        look.backgroundImage = Image::solid(kBar, {1, 1}, 1);
        look.shadowHidden = true;
        look.tintColor = Color::whiteColor();
        look.titleColor = Color::whiteColor();
        NavigationBar::setAppearance(look);
        Application::shared().setStatusBarStyle(StatusBarStyle::LightContent);

        auto records = ViewController::make();
        records->setTitle("通话记录");
        records->navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("编辑"));
        auto nav = ViewController::make<NavigationController>(records);
        auto window = showKeyWindow(nav);
        View& page = *records->view();
        page.setBackgroundColor(kPage);

        const char* rows[] = {"张三  138 0013 8000", "李四  139 0000 1111", "客服专线  400 800 1234",
                              "王小明  186 1234 5678", "未知号码  021 5555 0000"};
        std::vector<std::shared_ptr<Label>> labels;
        for (int i = 0; i < 5; ++i) {
            auto row = View::make<View>(Rect{0, double(i) * 50, 320, 50});
            row->setBackgroundColor(Color::whiteColor());
            auto label = View::make<Label>(Rect{15, 0, 290, 49.5});
            label->setText(rows[i]);
            label->setFont(Font::system(16));
            row->addSubview(label);
            page.addSubview(row);
            labels.push_back(label);
        }
        auto call = View::make<Button>(Rect{20, 330, 280, 44});
        call->setTitle("立即呼叫");
        call->setTitleColor(Color::whiteColor());
        call->setBackgroundColor(kCall);
        page.addSubview(call);

        auto image = ui.screenImage();
        ASSERT_NE(image, nullptr);
        // 640 by 1136 is the 320 by 568 screen at scale 2, so each pixel coordinate below is a
        // point value doubled.
        ASSERT_EQ(image->pixelWidth(), 640);
        ASSERT_EQ(image->pixelHeight(), 1136);

        // The bar colour, exactly, under the status bar and in the bar; no
        // hairline: the page starts right below.
        EXPECT_TRUE(sameRgb(image->pixel(4, 4), kBar));
        // Pixel row 127 is point 63.5, the bar's last row; row 128 is point 64, where the page's
        // first white row begins.
        EXPECT_TRUE(sameRgb(image->pixel(20, 100), kBar));
        EXPECT_TRUE(sameRgb(image->pixel(20, 127), kBar));
        EXPECT_TRUE(sameRgb(image->pixel(20, 128), Color::whiteColor())) << "first row right under the bar";

        // White text: the title, the right item and the status bar clock.
        window->layoutIfNeeded();
        NavigationBar& bar = nav->navigationBar();
        EXPECT_GT(countPixels(*image, bar.titleView()->frame(), nearWhite), 40);
        EXPECT_GT(countPixels(*image, ui.find("编辑")->frame(), nearWhite), 20);
        // The middle of the 20-point status bar, where the clock is drawn.
        EXPECT_GT(countPixels(*image, {130, 0, 60, 20}, nearWhite), 10);

        // Every row's text is drawn in dark strokes on white, inside its row.
        for (auto& label : labels) {
            // visibleRect gives the label in screen points, which is the space countPixels
            // expects.
            Rect r = ui.visibleRect(*label);
            EXPECT_GT(countPixels(*image, r, dark), 50) << label->text();
        }
        // The button: its colour around the title and white title strokes.
        Rect b = ui.visibleRect(*call);
        // Four pixels, two points, in from the top-left corner lands on the button's background,
        // clear of the title.
        EXPECT_TRUE(sameRgb(image->pixel(int(b.minX() * 2) + 4, int(b.minY() * 2) + 4), kCall));
        EXPECT_GT(countPixels(*image, b, nearWhite), 50);
        // (A colour of fractional bytes may round either way.)
        EXPECT_TRUE(sameRgb(image->pixel(20, int(b.maxY() * 2) + 20), kPage, 1));

        // snapshot returns the file it wrote; an empty path means nothing was written.
        std::string path = ui.snapshot("ui_app_call_records");
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

TEST_F(ScreenRenderTest, TabBarDrawsItsColourAndTitlesPerState) {
    constexpr Color kTabBar = Color::rgba(0xef / 255.f, 0xef / 255.f, 0xef / 255.f);
    // Pure red and a mid green lie far apart, so a tolerance of 40 cannot mistake one for the
    // other.
    constexpr Color kSelected = Color::rgba(1, 0, 0);
    constexpr Color kNormal = Color::rgba(0, 0.6f, 0);
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (const char* title : {"拨号盘", "商城", "分享", "赚赏金"}) {
        auto c = ViewController::make();
        auto item = std::make_shared<TabBarItem>(title, nullptr, nullptr);
        item->setTitleColor(kNormal, TabBarItem::State::Normal);
        item->setTitleColor(kSelected, TabBarItem::State::Selected);
        c->setTabBarItem(item);
        tabs.push_back(c);
    }
    auto shell = ViewController::make<TabBarController>();
    shell->tabBar().setBarTintColor(kTabBar);
    shell->setViewControllers(tabs);
    // Index 1 is the second tab, the only one whose title should draw in the selected colour.
    shell->setSelectedIndex(1);
    auto window = showKeyWindow(shell);

    auto image = ui.screenImage();
    ASSERT_NE(image, nullptr);
    // Four pixels in from the bottom-left corner lies inside the tab bar.
    EXPECT_TRUE(sameRgb(image->pixel(4, 1136 - 4), kTabBar));
    // A tolerance of 40 still accepts pixels on the antialiased edges of the title text.
    auto isSelected = [&](Color c) { return sameRgb(c, kSelected, 40); };
    auto isNormal = [&](Color c) { return sameRgb(c, kNormal, 40); };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Rect item = ui.visibleRect(*shell->tabBar().itemView(i));
        int selected = countPixels(*image, item, isSelected), normal = countPixels(*image, item, isNormal);
        // The selected item must show red and no green, and every other item green and no red.
        if (i == 1) {
            EXPECT_GT(selected, 20);
            EXPECT_EQ(normal, 0);
        } else {
            EXPECT_GT(normal, 20);
            EXPECT_EQ(selected, 0);
        }
    }
    EXPECT_FALSE(ui.snapshot("ui_app_tab_titles").empty());
}

} // namespace
} // namespace vk::test
