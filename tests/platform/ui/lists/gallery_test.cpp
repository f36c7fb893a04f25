/*
 * Renders two table views and a pulled refresh header into PNG files in a gallery directory, then
 * checks pixel colours at chosen points. Contacts and Settings each serve as both data source and
 * delegate for their table. Each test builds a 320x480 table, drives it with layout calls and a
 * ListFinger, renders it at scale 2 and writes the PNG before any colour check, so the image is
 * still written when a later check fails. galleryDir is called once for every image and creates
 * the directory when it is missing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "platform/render/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "support/ColorMatch.h"

using namespace vk;
using vk::test::colorNear;
using vk::test::lists::ListFinger;

namespace {

// An unset or empty VELKOR_GALLERY falls back to VELKOR_GALLERY_DIR. create_directories leaves an
// existing directory alone and throws when it cannot create one, so a bad path stops the test
// before writePng runs.
std::filesystem::path galleryDir() {
    const char* env = std::getenv("VELKOR_GALLERY");
    std::filesystem::path dir = env && *env ? env : VELKOR_GALLERY_DIR;
    std::filesystem::create_directories(dir);
    return dir;
}

// Names grouped by letter, with a phone number on the right.
class Contacts : public TableViewDataSource, public TableViewDelegate {
public:
    // Its size sets the section count, so it must stay as long as people; the section index s is
    // used unchecked in both vectors.
    std::vector<std::string> letters{"A", "B", "C"};
    std::vector<std::vector<std::pair<std::string, std::string>>> people{
        {{"安然", "13800000001"}, {"艾米", "13800000002"}},
        {{"白露", "13800000003"}, {"包子铺", "13800000004"}, {"毕加", "13800000005"}},
        {{"陈晨", "13800000006"}, {"程程", "13800000007"}}};

    int numberOfSections(TableView&) override { return int(letters.size()); }
    int numberOfRows(TableView&, int s) override { return int(people[size_t(s)].size()); }
    // A "contact" cell from the reuse queue is taken when there is one; otherwise a Value1 cell is
    // made. Both labels are set on every call, so a reused cell never keeps the previous row's
    // text.
    std::shared_ptr<TableViewCell> cellForRow(TableView& tv, const IndexPath& ip) override {
        auto cell = tv.dequeueReusableCell("contact");
        if (!cell) cell = View::make<TableViewCell>(TableViewCell::Style::Value1, "contact");
        const auto& [name, phone] = people[size_t(ip.section)][size_t(ip.row)];
        cell->textLabel()->setText(name);
        cell->detailTextLabel()->setText(phone);
        return cell;
    }
    std::string titleForHeader(TableView&, int s) override { return letters[size_t(s)]; }
    // Returns all 26 letters A to Z although only three sections exist, so the index lists letters
    // that have no section.
    std::vector<std::string> sectionIndexTitles(TableView&) override {
        std::vector<std::string> out;
        for (char c = 'A'; c <= 'Z'; ++c) out.push_back(std::string(1, c));
        return out;
    }
    // Every row is editable, which lets the leftward swipe in the first test bring up the delete
    // button.
    bool canEditRow(TableView&, const IndexPath&) override { return true; }
};

// A settings list: titles with values and arrows.
class Settings : public TableViewDataSource, public TableViewDelegate {
public:
    // Three sections of 3, 2 and 1 rows; an empty value leaves the detail label blank while the
    // arrow still shows.
    std::vector<std::vector<std::pair<std::string, std::string>>> rows{
        {{"话费余额", "120"}, {"赏金余额", "12.50元"}, {"等级", "黄金"}},
        {{"切换账号", "13800000000"}, {"修改密码", ""}},
        {{"设置", ""}}};

    int numberOfSections(TableView&) override { return int(rows.size()); }
    int numberOfRows(TableView&, int s) override { return int(rows[size_t(s)].size()); }
    // Fonts and the disclosure accessory are set on every call, so a reused "setting" cell looks
    // the same as a new one.
    std::shared_ptr<TableViewCell> cellForRow(TableView& tv, const IndexPath& ip) override {
        auto cell = tv.dequeueReusableCell("setting");
        if (!cell) cell = View::make<TableViewCell>(TableViewCell::Style::Value1, "setting");
        const auto& [title, value] = rows[size_t(ip.section)][size_t(ip.row)];
        cell->textLabel()->setText(title);
        cell->textLabel()->setFont(Font::system(16));
        cell->detailTextLabel()->setText(value);
        cell->detailTextLabel()->setFont(Font::system(14));
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        return cell;
    }
    // The fixed 50-point rows are what the check 3 * 50 + 10 relies on for the first row of
    // section 1.
    double heightForRow(TableView&, const IndexPath&) override { return 50; }
    // With this tiny header, the first row sits within 1e-4 of y 0, as the grouped test checks.
    double heightForHeader(TableView&, int) override { return 0.00001; }
    // The 10-point footers make the grey gap between sections.
    double heightForFooter(TableView&, int) override { return 10; }
};

class ListGalleryTest : public vk::test::TestEnvironment {};

TEST_F(ListGalleryTest, ContactListWithIndexSelectionAndDeleteButton) {
    auto contacts = std::make_shared<Contacts>();
    auto table = View::make<TableView>(Rect{0, 0, 320, 480});
    table->setDataSource(contacts);
    table->setDelegate(contacts);
    table->setSectionIndexColor(Color::black());
    table->layoutIfNeeded();
    // Selects the second row of section B without animation. Its rendered background is expected
    // to be grey at 0.85.
    table->selectRow({1, 1}, false);
    ListFinger finger(*table);
    // The first row of section C. The drag crosses its middle from x 250 to x 120 in 6 steps over
    // 0.2 seconds.
    Rect swiped = table->rectForRow({2, 0});
    finger.drag({250, swiped.midY()}, {120, swiped.midY()}, 6, 0.2);
    // Moves the test clock a second ahead so the swipe settles before rendering.
    advance(1.0);

    // At scale 2, the 320x480 table renders to 640x960 pixels.
    auto image = Renderer::renderView(*table, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 960);
    EXPECT_TRUE(image->writePng((galleryDir() / "lists_contacts.png").string()));

    // Maps a point in the table to its pixel by doubling and truncating. For example, (150, 22.5)
    // becomes pixel (300, 45).
    auto at = [&](double x, double y) { return image->pixel(int(x * 2), int(y * 2)); };
    Rect selected = table->rectForRow({1, 1});
    EXPECT_TRUE(colorNear(at(150, selected.midY()), Color::white(0.85f)));  // the selected row
    EXPECT_TRUE(colorNear(at(150, table->rectForRow({0, 0}).midY()), Color::whiteColor()));
    // A point near the right edge, 4 points below the top of the swiped row, where the red delete
    // button is expected.
    EXPECT_TRUE(colorNear(at(300, swiped.y + 4), Color::rgba(1.0f, 0.23f, 0.19f)));  // the delete button
    // y 2 falls in the header of section A at the top of the table.
    EXPECT_TRUE(colorNear(at(200, 2), Color::white(0.97f)));  // the header of "A"
}

TEST_F(ListGalleryTest, GroupedSettingsWithValuesAndArrows) {
    auto settings = std::make_shared<Settings>();
    // The grouped style puts white rows on the grouped background colour.
    auto table = View::make<TableView>(Rect{0, 0, 320, 480}, TableView::Style::Grouped);
    table->setDataSource(settings);
    table->setDelegate(settings);
    table->layoutIfNeeded();

    auto image = Renderer::renderView(*table, 2);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->writePng((galleryDir() / "lists_settings.png").string()));
    auto at = [&](double x, double y) { return image->pixel(int(x * 2), int(y * 2)); };
    // Sections of white rows on the grey ground, 10 points apart.
    Rect first = table->rectForRow({0, 0});
    EXPECT_NEAR(first.y, 0, 1e-4);
    EXPECT_TRUE(colorNear(at(160, first.midY()), Color::whiteColor()));
    // The footer of section 0 shows the background colour rather than white.
    EXPECT_TRUE(colorNear(at(160, table->rectForFooter(0).midY()), TableView::groupedBackgroundColor()));
    // Three 50-point rows plus the 10-point footer, with an almost zero header, put section 1 at y
    // 160.
    EXPECT_NEAR(table->rectForRow({1, 0}).y, 3 * 50 + 10, 1e-4);
    // The value sits at the right, before the arrow.
    auto cell = table->cellForRow({0, 1});
    ASSERT_TRUE(cell);
    Rect value = cell->detailTextLabel()->frame();
    // The value label ends at 320 - 33 - 4 = 283, which leaves the space on its right for the
    // arrow.
    EXPECT_NEAR(value.maxX(), 320 - 33 - 4, 1e-9);
    // The title ends before the value begins, so the two labels never overlap.
    EXPECT_LT(cell->textLabel()->frame().maxX(), value.x);
}

TEST_F(ListGalleryTest, PulledRefreshHeader) {
    auto contacts = std::make_shared<Contacts>();
    // Only a data source is set here; the header is the subject of this test.
    auto table = View::make<TableView>(Rect{0, 0, 320, 480});
    table->setDataSource(contacts);
    table->layoutIfNeeded();
    auto header = View::make<RefreshHeader>();
    header->setTitle("下拉可以刷新", RefreshControl::State::Idle);
    header->setTitle("松开立即刷新", RefreshControl::State::Pulling);
    // The provider ignores the time and always returns the same line.
    header->setLastUpdatedTextProvider([](std::optional<double>) { return std::string("最后更新：无记录"); });
    table->addSubview(header);
    ListFinger finger(*table);
    finger.down({160, 100});
    // The move to y 111, 11 points past the touch, is where the drag takes over. The next move
    // adds 160 finger points, so the content is pulled 80 points past the top, enough to reach
    // Pulling.
    finger.move({160, 111});
    finger.move({160, 111 + 2 * 80});
    ASSERT_EQ(header->state(), RefreshControl::State::Pulling);

    auto image = Renderer::renderView(*table, 2);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->writePng((galleryDir() / "lists_pull_refresh.png").string()));
    // Something dark (the arrow and the two lines of text) shows in the pulled area.
    int dark = 0;
    // Scans the top 160 pixel rows, which are the 80 pulled points at scale 2, and counts pixels
    // whose red channel is below 0.5.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 640; ++x) dark += image->pixel(x, y).red < 0.5f;
    EXPECT_GT(dark, 200);
    // Lifts the finger to end the touch sequence the test began.
    finger.up({160, 271}, 0.2);
}

} // namespace
