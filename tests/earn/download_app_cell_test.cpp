/*
 * Checks DownloadAPPCell as a view: the frames, fonts and colours it gives its subviews, the texts
 * setValueModel derives from an AppModel, and how rows look when drawn in a window. The fixture's
 * cellAt() makes a cell as wide as the screen and kRowHeight high at a given y, and each test
 * reads the cell's subviews through its accessors.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "earn/DownloadAPPCell.h"
#include "model/AppModel.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"
#include "text/ColorHelpers.h"

namespace vk::test {
namespace {

class DownloadAPPCellTest : public UiTest {
protected:
    std::shared_ptr<DownloadAPPCell> cellAt(double y) {
        auto cell = View::make<DownloadAPPCell>(TableViewCell::Style::Default, "DownloadAPPCell");
        cell->setFrame(Rect{0, y, Screen::main().bounds().width, DownloadAPPCell::kRowHeight});
        return cell;
    }
};

// Before any model is set, the size label already reads 10.8M and the icon has an image. The
// download button ends 10 points in from the right edge, and the size and minute labels sit side
// by side from x 75, 80 and 100 points wide.
TEST_F(DownloadAPPCellTest, LayoutAndFirstTexts) {
    const double W = Screen::main().bounds().width;
    auto cell = cellAt(0);
    EXPECT_EQ(cell->iconView().frame(), (Rect{15, 10, 50, 50}));
    EXPECT_NE(cell->iconView().image(), nullptr);
    EXPECT_EQ(cell->nameLabel().frame(), (Rect{75, 10, W - 80, 20}));
    EXPECT_EQ(cell->nameLabel().font(), Font::bold(15));
    EXPECT_FALSE(cell->nameLabel().text().empty());
    EXPECT_EQ(cell->sizeLabel().frame(), (Rect{75, 30, 80, 40}));
    EXPECT_EQ(cell->sizeLabel().font(), Font::system(12));
    EXPECT_EQ(cell->sizeLabel().textColor(), Color::gray());
    EXPECT_EQ(cell->sizeLabel().text(), "大小：10.8M");
    EXPECT_EQ(cell->minuteLabel().frame(), (Rect{155, 30, 100, 40}));
    EXPECT_EQ(cell->minuteLabel().font(), Font::system(12));
    EXPECT_EQ(cell->minuteLabel().textColor(), Color::redColor());
    EXPECT_EQ(cell->minuteLabel().text(), "赠送分钟数：0");
    Button& download = cell->downloadButton();
    EXPECT_EQ(download.frame(), (Rect{W - 70, 20, 60, 30}));
    EXPECT_EQ(download.currentTitle(), "下载");
    EXPECT_EQ(download.backgroundColor(), ColorHelpers::colorFromHexCode("#28a0ec"));
    EXPECT_DOUBLE_EQ(download.cornerRadius(), 5);
    EXPECT_TRUE(download.clipsToBounds());
}

// setValueModel formats the size with one decimal and the reward with two, rounding: 7.96 gives
// "8.0", 0.5 gives "0.50", 1234.567 gives "1234.57". The model's name and icon URL are ignored,
// which is checked against what the cell showed before the call.
TEST_F(DownloadAPPCellTest, TheModelSetsSizeAndRewardButNotIconOrName) {
    struct Case {
        float size;
        double minute;
        const char* sizeText;
        const char* minuteText;
    };
    const Case cases[] = {
        {10.8f, 2, "大小：10.8M", "赠送赏金：2.00"},
        {0, 0, "大小：0.0M", "赠送赏金：0.00"},
        {7.96f, 0.5, "大小：8.0M", "赠送赏金：0.50"},
        {512.0f, 1234.567, "大小：512.0M", "赠送赏金：1234.57"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeText);
        auto cell = cellAt(0);
        const std::string name = cell->nameLabel().text();
        const auto icon = cell->iconView().image();
        AppModel app;
        app.AppName = "别的名字";
        app.AppFile = "http://apps.test/icon.png";
        app.Size = c.size;
        app.Minute = c.minute;
        cell->setValueModel(app);
        EXPECT_EQ(cell->sizeLabel().text(), c.sizeText);
        EXPECT_EQ(cell->minuteLabel().text(), c.minuteText);
        EXPECT_EQ(cell->nameLabel().text(), name);
        EXPECT_EQ(cell->iconView().image(), icon);
    }
}

// Three cells are stacked from y 64, kRowHeight apart, with models that carry only a size and a
// reward.
TEST_F(DownloadAPPCellTest, RowsOnScreen) {
    auto window = View::make<Window>();
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    const float sizes[] = {10.8f, 35.2f, 4.0f};
    const double minutes[] = {1, 2.5, 0.3};
    for (int i = 0; i < 3; ++i) {
        auto cell = cellAt(64 + i * DownloadAPPCell::kRowHeight);
        AppModel app;
        app.Size = sizes[i];
        app.Minute = minutes[i];
        cell->setValueModel(app);
        window->addSubview(cell);
    }
    window->layoutIfNeeded();
    ASSERT_NE(ui.find("大小：35.2M"), nullptr);
    ASSERT_NE(ui.find("赠送赏金：2.50"), nullptr);
    // The button's blue shows at its centre on every row.
    auto image = ui.screenImage();
    // Converts points to pixels; a 640-pixel-wide image of a 320-point screen gives 2.
    const double scale = image->pixelWidth() / Screen::main().bounds().width;
    const Color blue = ColorHelpers::colorFromHexCode("#28a0ec");
    // Samples 2 points inside the button's left edge (W - 70) and 2 points below its top (row top
    // + 20), so each row's sample lands on the button's fill. Only red and blue are compared,
    // within 0.04.
    for (int i = 0; i < 3; ++i) {
        const Color c = image->pixel(int((Screen::main().bounds().width - 68) * scale),
                                     int((64 + i * DownloadAPPCell::kRowHeight + 22) * scale));
        EXPECT_NEAR(c.red, blue.red, 0.04f) << i;
        EXPECT_NEAR(c.blue, blue.blue, 0.04f) << i;
    }
    ui.snapshot("earn_tasks_download_cell");
}

} // namespace
} // namespace vk::test
