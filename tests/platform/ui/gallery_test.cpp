/*
 * Renders a sheet of controls in fixed states at scale 2, saves it as a PNG for viewing, and
 * samples pixels to confirm each control drew its state. A second test checks that a secure text
 * field's drawing depends only on the text's length. It compares PNG bytes: two texts of the same
 * length must draw the same, and a shorter one must differ.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "UiTestSupport.h"
#include "platform/render/Image.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "support/ColorMatch.h"

using namespace vk;
using vk::test::colorNear;

namespace {

class GalleryTest : public vk::test::UiTest {
protected:
    static void save(const Image& image, const std::string& name) {
        // The VELKOR_GALLERY environment variable chooses the folder when it is set and non-empty;
        // otherwise the folder is VELKOR_GALLERY_DIR.
        const char* env = std::getenv("VELKOR_GALLERY");
        std::filesystem::path dir = env && *env ? env : VELKOR_GALLERY_DIR;
        std::error_code ignored;
        // The error_code overload is used, so create_directories does not throw; its result is
        // discarded.
        std::filesystem::create_directories(dir, ignored);
        image.writePng((dir / ("ui_" + name + ".png")).string());
    }

    // The colour at a point (in points) of a picture rendered at scale 2.
    static Color at(const Image& image, Point p) { return image.pixel(int(p.x * 2), int(p.y * 2)); }

    // Whether any pixel of the rectangle differs from `background`.
    static bool inked(const Image& image, const Rect& r, Color background) {
        // Point coordinates are doubled to get pixels. For example, {40, 54, 90, 20} scans pixel
        // columns 80..259 and rows 108..147. It stops at the first pixel more than 0.1 away from
        // the background.
        for (int y = int(r.y * 2); y < int(r.maxY() * 2); ++y)
            for (int x = int(r.x * 2); x < int(r.maxX() * 2); ++x)
                if (!colorNear(image.pixel(x, y), background, 0.1f)) return true;
        return false;
    }

    // Returns the same typed pointer it adds, so each control can be created, attached and
    // configured in one statement.
    template <class T>
    std::shared_ptr<T> put(View& parent, std::shared_ptr<T> view) {
        parent.addSubview(view);
        return view;
    }
};

// Each channel is a byte value scaled into 0..1.
const Color kBlue = Color::rgba(0x28 / 255.f, 0xa0 / 255.f, 0xec / 255.f);

} // namespace

TEST_F(GalleryTest, ControlsDrawTheirStates) {
    auto sheet = View::make(Rect{0, 0, 320, 520});
    sheet->setBackgroundColor(Color::whiteColor());

    auto title = put(*sheet, View::make<Label>(Rect{15, 10, 290, 24}));
    title->setText("控件一览 Controls");
    title->setFont(Font::bold(17));

    auto login = put(*sheet, View::make<Button>(Rect{15, 44, 140, 40}));
    login->setTitle("登 录");
    login->setBackgroundImage(Image::solid(kBlue, {1, 1}));
    login->setCornerRadius(5);
    login->setClipsToBounds(true);
    auto pressed = put(*sheet, View::make<Button>(Rect{165, 44, 140, 40}));
    pressed->setTitle("注 册");
    pressed->setTitleColor(kBlue);
    pressed->setTitleColor(Color::gray(), ControlState::Highlighted);
    pressed->setBorder(1, kBlue);
    pressed->setCornerRadius(5);
    // The highlight is set from code so the sheet shows the pressed look, with a gray title.
    pressed->setHighlighted(true);

    auto phone = put(*sheet, View::make<TextField>(Rect{15, 94, 290, 30}));
    phone->setFont(Font::system(16));
    phone->setPlaceholder("请输入手机号");
    phone->setBorder(1, Color::white(0.85f));
    auto filled = put(*sheet, View::make<TextField>(Rect{15, 132, 290, 30}));
    filled->setText("13812345678");
    filled->setClearButtonMode(TextField::ViewMode::Always);
    filled->setBorder(1, Color::white(0.85f));
    auto secret = put(*sheet, View::make<TextField>(Rect{15, 170, 290, 30}));
    secret->setSecureTextEntry(true);
    secret->setText("secret12");
    secret->setBorder(1, Color::white(0.85f));

    auto off = put(*sheet, View::make<Switch>());
    off->setFrame({15, 210, Switch::defaultWidth, Switch::defaultHeight});
    auto on = put(*sheet, View::make<Switch>());
    on->setFrame({80, 210, Switch::defaultWidth, Switch::defaultHeight});
    on->setOn(true);

    auto segments = put(*sheet, View::make<SegmentedControl>(std::vector<std::string>{"全部", "收入", "支出"}));
    segments->setFrame({150, 211, 155, 29});
    segments->setSelectedIndex(1);

    auto pages = put(*sheet, View::make<PageControl>(Rect{15, 250, 100, 20}));
    pages->setNumberOfPages(3);
    pages->setCurrentPage(1);
    pages->setPageIndicatorColor(Color::lightGray());
    pages->setCurrentPageIndicatorColor(kBlue);
    auto spinner = put(*sheet, View::make<ActivityIndicator>(ActivityIndicator::Style::Gray));
    spinner->setFrame({150, 250, 20, 20});
    spinner->startAnimating();

    auto search = put(*sheet, View::make<SearchBar>(Rect{0, 280, 320, SearchBar::defaultHeight}));
    search->setPlaceholder("搜索 | 128位联系人");

    auto rich = put(*sheet, View::make<RichTextLabel>(Rect{15, 330, 290, 24}));
    rich->setFont(Font::system(15));
    rich->setText("剩余话费: <font size=18 color=#e0a000><b>120.5</b></font> 元");

    auto notes = put(*sheet, View::make<PlaceholderTextView>(Rect{15, 360, 290, 60}));
    notes->setPlaceholder("请详细描述需要反馈的问题");
    notes->setBorder(1, Color::white(0.85f));

    auto hudHost = put(*sheet, View::make(Rect{0, 425, 320, 95}));
    hudHost->setBackgroundColor(Color::white(0.95f));
    Hud::showText(*hudHost, "提交成功", 2.5);
    // Advancing past the HUD's animation means it is fully shown when the sheet is rendered.
    advance(Hud::animationDuration + 0.01);

    auto picture = Renderer::renderView(*sheet, 2);
    // ASSERT, because every sample below reads from the picture.
    ASSERT_NE(picture, nullptr);
    save(*picture, "controls");

    // Each point sits where only one part of a control draws. For example, (20, 50) is inside the
    // login button but left of its title.
    EXPECT_TRUE(colorNear(at(*picture, {20, 50}), kBlue));                        // button background image
    EXPECT_TRUE(inked(*picture, {40, 54, 90, 20}, kBlue));                    // its title
    EXPECT_TRUE(colorNear(at(*picture, {58, 225}), off->offTintColor()));          // off track, knob at the left
    EXPECT_TRUE(colorNear(at(*picture, {25, 225}), Color::whiteColor()));          // off knob
    EXPECT_TRUE(colorNear(at(*picture, {85, 225}), on->onTintColor()));            // on track, knob at the right
    EXPECT_TRUE(colorNear(at(*picture, {120, 225}), Color::whiteColor()));         // on knob
    // The middle segment spans about x 201.7..253.3, so (210, 224) falls on the selected fill. The
    // colour is compared at full alpha with a loose 0.25 tolerance.
    EXPECT_TRUE(colorNear(at(*picture, {210, 224}), kBlue.withAlpha(1), 0.25f));  // selected segment fill
    EXPECT_TRUE(inked(*picture, {20, 98, 200, 22}, Color::whiteColor()));     // placeholder
    EXPECT_TRUE(inked(*picture, {280, 135, 24, 24}, Color::whiteColor()));    // clear button
    EXPECT_TRUE(colorNear(at(*picture, {112, 472}), Color::rgba(0.19f, 0.19f, 0.19f), 0.06f));  // HUD panel over 0.95 white
}

TEST_F(GalleryTest, SecureFieldDrawsTheSameForAnyTextOfTheSameLength) {
    auto draw = [](const std::string& text) {
        auto field = View::make<TextField>(Rect{0, 0, 200, 30});
        field->setBackgroundColor(Color::whiteColor());
        field->setSecureTextEntry(true);
        field->setText(text);
        // The PNG bytes are compared directly, so any difference in drawn pixels makes the results
        // unequal.
        return Renderer::renderView(*field, 2)->pngData();
    };
    auto a = draw("abcd1234");
    EXPECT_EQ(a, draw("zyxw9876"));
    EXPECT_NE(a, draw("abcd123"));
}
