/*
 * Exercises the picker for SMS invitations. SetUp seeds an address book with four people, one of
 * them without a number, shows ShareByAddrViewController inside a navigation controller on a key
 * window, and waits for the book to load off the main thread. The tests check that numbers are
 * sent in tick order and that empty selections send nothing. They also check that ticks survive
 * searching and a failed send, and they cover the row layout with search highlighting and the
 * stored share address. tick() taps a name and lets the row animate; submit() taps 确定 and settles.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/BaseNavigationController.h"
#include "common/UIViewHelper.h"
#include "platform/device/AddressBookStore.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "share/SelectPersonCell.h"
#include "share/ShareByAddrViewController.h"
#include "support/AddressBookFixture.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

class SmsPickerTest : public ServiceTest {
protected:
    // The book is seeded as 陈晨 13100000003, 安琪 13100000001, 白雪 13100000002, and 王五 with no number,
    // so its order matches neither the names nor the numbers.
    void SetUp() override {
        ServiceTest::SetUp();
        seedAddressBook(dataRoot / "AddressBook.vcf",
                        {bookPerson("陈", "晨", {"13100000003"}), bookPerson("安", "琪", {"13100000001"}),
                         bookPerson("白", "雪", {"13100000002"}), bookPerson("王", "五")});
        // By default every SMS share succeeds; a test can script a failure instead.
        service.reply("SmsShare", nlohmann::json{{"result", 1}, {"tip", ""}});
        screen = std::make_shared<ShareByAddrViewController>();
        navigation = std::make_shared<BaseNavigationController>(screen);
        window = View::make<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Runs queued main-thread work before and after the load, so the loaded rows are in the
        // table before layout.
        advance(0);
        // The book is read off the main thread.
        ASSERT_TRUE(runUntil([&] { return !screen->model().isLoading(); }));
        advance(0);
        window->layoutIfNeeded();
    }
    // Also resets the address book store's configuration so the next test starts from its
    // defaults.
    void TearDown() override {
        window.reset();
        navigation.reset();
        screen.reset();
        AddressBookStore::resetConfiguration();
        ServiceTest::TearDown();
    }

    std::optional<std::string> shownMessage() const {
        for (const auto& v : window->subviews())
            if (auto hud = std::dynamic_pointer_cast<Hud>(v); hud && !hud->isHiding() && hud->mode() == Hud::Mode::Text)
                return hud->detailsText();
        return std::nullopt;
    }

    // The ticked names, as the rows show them.
    std::vector<std::string> tickedRows() {
        auto& table = *screen->MainTableView();
        table.layoutIfNeeded();
        std::vector<std::string> ticked;
        for (int s = 0; s < table.numberOfSections(); ++s)
            for (int r = 0; r < table.numberOfRows(s); ++r) {
                auto cell = std::dynamic_pointer_cast<SelectPersonCell>(table.cellForRow(IndexPath{s, r}));
                if (cell && cell->isSelectedBtn().isSelected()) ticked.push_back(cell->nameLabel().text());
            }
        return ticked;
    }

    void tick(const std::string& name) {
        ASSERT_TRUE(ui.tap(name)) << name;
        ui.advance(0.5);
    }

    void submit() {
        ASSERT_TRUE(ui.tap("确定"));
        settle();
    }

    std::shared_ptr<ShareByAddrViewController> screen;
    std::shared_ptr<BaseNavigationController> navigation;
    std::shared_ptr<Window> window;
};

// Ticks 陈晨, 安琪, 王五, 白雪 in that order. PhoneNo keeps that order, skips 王五 who has no number, and
// joins the rest with a full-width comma: 3, 1, 2. A success clears both the row ticks and the
// selection model.
TEST_F(SmsPickerTest, TicksInOrderCABSendTheirNumbersInThatOrderAndSkipAContactWithoutNumber) {
    EXPECT_EQ(screen->title(), "选择分享对象");
    EXPECT_EQ(screen->MainSearchBar()->placeholder(), "搜索 | 4位联系人");
    for (const char* name : {"陈晨", "安琪", "王五", "白雪"}) tick(name);
    EXPECT_EQ(tickedRows().size(), 4u);
    EXPECT_FALSE(ui.snapshot("sms_picker_ticks").empty());
    submit();
    auto requests = waitForRequests("SmsShare");
    EXPECT_EQ(requests[0].value("PhoneNo"), "13100000003，13100000001，13100000002");
    ASSERT_TRUE(runUntil([&] { return shownMessage().has_value(); }));
    EXPECT_EQ(shownMessage(), std::optional<std::string>("分享成功"));
    EXPECT_TRUE(tickedRows().empty()) << "a sent invitation clears every tick";
    EXPECT_TRUE(screen->selection().selectedPersonArray().empty());
}

// Each case ends with a submit that shows the no-selection message. A ticked 王五 is unticked
// afterwards so the next case starts empty, while 陈晨 tapped twice is already unticked. No SmsShare
// request may be sent at all.
TEST_F(SmsPickerTest, ASecondTapUnticksAndWithoutANumberLeftNothingIsSent) {
    struct Case {
        const char* name;
        std::vector<const char*> taps;
    };
    const Case cases[] = {
        {"nothing ticked", {}},
        {"ticked and unticked", {"陈晨", "陈晨"}},
        {"only a contact without number", {"王五"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIViewHelper::hideProgressHud();
        ui.advance(1);
        for (const char* name : c.taps) tick(name);
        submit();
        EXPECT_EQ(shownMessage(), std::optional<std::string>("你没有选择分享对象"));
        for (const char* name : c.taps)
            if (std::string(name) == "王五") tick(name);  // leave nothing ticked for the next case
    }
    EXPECT_TRUE(service.requestsFor("SmsShare").empty());
}

// 白雪 is ticked before the search and 陈晨 inside the matches. Clearing the three typed characters
// returns to the grouped rows with both ticks. The failed send uses their tick order (2, then 3)
// and keeps both ticked.
TEST_F(SmsPickerTest, TicksSurviveSearchingAndAFailureKeepsThem) {
    tick("白雪");
    ASSERT_TRUE(ui.tap(screen->MainSearchBar()->textField().get()));
    ASSERT_TRUE(ui.type("131"));
    settle();  // the matching runs off the main thread
    EXPECT_EQ(tickedRows(), std::vector<std::string>{"白雪"}) << "ticked in the matches";
    tick("陈晨");
    ASSERT_TRUE(ui.tap(screen->MainSearchBar()->textField().get()));  // a tap on a row closed the keyboard
    ASSERT_TRUE(ui.backspace(3));
    settle();
    EXPECT_EQ(tickedRows().size(), 2u) << "ticked in the groups again";

    service.reply("SmsShare", nlohmann::json{{"result", 3}, {"tip", "短信发送失败"}});
    submit();
    waitForRequests("SmsShare");
    EXPECT_EQ(service.requestsFor("SmsShare")[0].value("PhoneNo"), "13100000002，13100000003");
    ASSERT_TRUE(runUntil([&] { return shownMessage().has_value(); }));
    EXPECT_EQ(shownMessage(), std::optional<std::string>("短信发送失败"));
    EXPECT_EQ(tickedRows().size(), 2u);
}


// Ticks 安琪 and 陈晨, then checks every row in table order: 安琪, 白雪, 陈晨, 王五. Rows are 44 points high
// while the labels inside are 50 high. The tick box does not take taps itself, and its image
// follows the tick state.
TEST_F(SmsPickerTest, RowsShowATickBoxTheNameAndTheNumberAtTheRight) {
    const double W = Screen::main().bounds().width;
    tick("安琪");
    tick("陈晨");
    auto& table = *screen->MainTableView();
    table.layoutIfNeeded();
    struct Row {
        const char* name;
        const char* number;
        bool ticked;
    };
    const Row rows[] = {
        {"安琪", "13100000001", true}, {"白雪", "13100000002", false}, {"陈晨", "13100000003", true},
        {"王五", "", false},
    };
    int seen = 0;
    for (int s = 0; s < table.numberOfSections(); ++s)
        for (int r = 0; r < table.numberOfRows(s); ++r) {
            const IndexPath path{s, r};
            EXPECT_DOUBLE_EQ(table.rectForRow(path).height, 44);
            auto cell = std::dynamic_pointer_cast<SelectPersonCell>(table.cellForRow(path));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->reuseIdentifier(), "mainTableViewCell");
            const Row& row = rows[seen++];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(cell->nameLabel().text(), row.name);
            EXPECT_EQ(cell->phoneNumberLabel().text(), row.number);
            Button& box = cell->isSelectedBtn();
            EXPECT_EQ(box.isSelected(), row.ticked);
            EXPECT_EQ(box.frame(), (Rect{10, 5, 40, 40}));
            EXPECT_FALSE(box.isUserInteractionEnabled());
            EXPECT_EQ(box.currentImage(), Image::named(row.ticked ? "cell_select_icon" : "cell_no_select_icon"));
            // The name starts at 60 and ends 160 points from the right edge, 20 points before the
            // 120-point number label, which ends 20 points from the right edge.
            EXPECT_EQ(cell->nameLabel().frame(), (Rect{60, 0, W - 220, 50}));
            EXPECT_EQ(cell->nameLabel().font(), Font::system(16));
            EXPECT_EQ(cell->nameLabel().textColor(), Color::black());
            EXPECT_EQ(cell->phoneNumberLabel().frame(), (Rect{W - 140, 0, 120, 50}));
            EXPECT_EQ(cell->phoneNumberLabel().font(), Font::system(15));
            EXPECT_EQ(cell->phoneNumberLabel().textColor(), Color::gray());
            EXPECT_EQ(cell->phoneNumberLabel().alignment(), TextAlignment::Right);
        }
    EXPECT_EQ(seen, 4);
    // On screen the ticked boxes are blue and the others grey.
    auto image = ui.screenImage();
    // Pixels per point, so point coordinates can be read from the screenshot.
    const double scale = image->pixelWidth() / W;
    for (const char* name : {"安琪", "白雪"}) {
        View* label = ui.find(name);
        ASSERT_NE(label, nullptr);
        const Rect at = label->convertRect(label->bounds(), nullptr);
        bool blue = false;
        // Probes x from 20 to 40 points, inside the 10–50 tick box, and the rows between 15 and 35
        // points below the top of the name label's row. Strong blue with little red counts as
        // blue, and only the ticked 安琪 may have it.
        for (double x = 20; x < 40 && !blue; x += 1)
            for (double y = at.y + 15; y < at.y + 35 && !blue; y += 1) {
                const Color c = image->pixel(int(x * scale), int(y * scale));
                blue = c.blue > 0.8f && c.red < 0.35f;
            }
        EXPECT_EQ(blue, std::string(name) == "安琪") << name;
    }
    EXPECT_FALSE(ui.snapshot("sms_picker_two_ticked").empty());

    // Searched rows: the match shows in red in the name and the number.
    ASSERT_TRUE(ui.tap(screen->MainSearchBar()->textField().get()));
    // "0001" matches only 安琪, whose tick survives the search.
    ASSERT_TRUE(ui.type("0001"));
    settle();
    table.layoutIfNeeded();
    ASSERT_EQ(table.numberOfRows(0), 1);
    auto match = std::dynamic_pointer_cast<SelectPersonCell>(table.cellForRow(IndexPath{0, 0}));
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->isSelectedBtn().isSelected());
    const AttributedString& number = match->phoneNumberLabel().attributedText();
    EXPECT_EQ(number.text, "13100000001");
    // In 13100000001 the match is the last four digits, giving two runs: "1310000" in grey and
    // "0001" in red at the number's 15-point font.
    ASSERT_EQ(number.runs.size(), 2u);
    EXPECT_EQ(number.runs[1].color, Color::redColor());
    EXPECT_EQ(number.runs[1].font, Font::system(15));
    EXPECT_EQ(number.runs[0].color, Color::gray());
}

// The share address starts empty and the setter stores exactly what it is given.
TEST_F(SmsPickerTest, TheShareAddressIsKeptForTheOwner) {
    EXPECT_EQ(screen->shareURLStr(), "");
    screen->setShareURLStr("http://127.0.0.1/fx/?UserID=42");
    EXPECT_EQ(screen->shareURLStr(), "http://127.0.0.1/fx/?UserID=42");
}

} // namespace
} // namespace vk::test
