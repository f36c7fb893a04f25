#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/BaseNavigationController.h"
#include "common/UIViewHelper.h"
#include "platform/device/AddressBookStore.h"
#include "platform/render/Image.h"
#include "platform/ui/Hud.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "share/ShareByAddrViewController.h"
#include "support/AddressBookFixture.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

class SmsPickerTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        seedAddressBook(dataRoot / "AddressBook.vcf",
                        {bookPerson("陈", "晨", {"13100000003"}), bookPerson("安", "琪", {"13100000001"}),
                         bookPerson("白", "雪", {"13100000002"}), bookPerson("王", "五")});
        service.reply("SmsShare", nlohmann::json{{"result", 1}, {"tip", ""}});
        screen = std::make_shared<ShareByAddrViewController>();
        navigation = std::make_shared<BaseNavigationController>(screen);
        window = View::make<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        advance(0);
        window->layoutIfNeeded();
    }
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
                auto cell = table.cellForRow(IndexPath{s, r});
                if (cell && cell->imageView()->image() == Image::named("cell_select_icon"))
                    ticked.push_back(cell->textLabel()->text());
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

TEST_F(SmsPickerTest, TicksSurviveSearchingAndAFailureKeepsThem) {
    tick("白雪");
    ASSERT_TRUE(ui.tap(screen->MainSearchBar()->textField().get()));
    ASSERT_TRUE(ui.type("131"));
    EXPECT_EQ(tickedRows(), std::vector<std::string>{"白雪"}) << "ticked in the matches";
    tick("陈晨");
    ASSERT_TRUE(ui.tap(screen->MainSearchBar()->textField().get()));  // a tap on a row closed the keyboard
    ASSERT_TRUE(ui.backspace(3));
    EXPECT_EQ(tickedRows().size(), 2u) << "ticked in the groups again";

    service.reply("SmsShare", nlohmann::json{{"result", 3}, {"tip", "短信发送失败"}});
    submit();
    waitForRequests("SmsShare");
    EXPECT_EQ(service.requestsFor("SmsShare")[0].value("PhoneNo"), "13100000002，13100000003");
    ASSERT_TRUE(runUntil([&] { return shownMessage().has_value(); }));
    EXPECT_EQ(shownMessage(), std::optional<std::string>("短信发送失败"));
    EXPECT_EQ(tickedRows().size(), 2u);
}

} // namespace
} // namespace vk::test
