/*
 * Tests the modal alert view shown over a key app window. The handler must get the tapped button's
 * index exactly once: cancel is 0 when it has a title, and the other buttons count on from it, or
 * from 0 when there is no cancel. While shown, the alert sits in its own alert-level key window,
 * and key status goes back to the app window before the handler runs. The tests also check the
 * button layout and that the alert's dim keeps touches off the app beneath it.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace vk::test {
namespace {

class AlertTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = ViewController::make();
        // The app window is kept so that key-window checks can compare against it.
        app = showKeyWindow(root);
    }
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> app;
};

TEST_F(AlertTest, TappedButtonIndexReachesTheHandlerOnce) {
    struct Case {
        const char* name;
        std::string cancel;
        std::vector<std::string> others;
        std::string tapped;
        int index;
    };
    const Case cases[] = {
        {"cancel of two", "取消", {"确定"}, "取消", 0},
        {"other of two", "取消", {"确定"}, "确定", 1},
        {"cancel alone", "确定", {}, "确定", 0},
        {"cancel of three", "取消", {"保存", "删除"}, "取消", 0},
        {"last of three", "取消", {"保存", "删除"}, "删除", 2},
        {"no cancel: others from 0", "", {"一", "二", "三"}, "三", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> reported;
        auto alert = View::make<AlertView>("标题", "内容", c.cancel, c.others, [&](int i) { reported.push_back(i); });
        alert->show();
        // An empty cancel title gives -1, meaning there is no cancel button.
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancel.empty() ? -1 : 0);
        EXPECT_EQ(alert->buttonTitle(c.index), c.tapped);
        ASSERT_TRUE(ui.tap(c.tapped));
        EXPECT_EQ(reported, std::vector<int>{c.index});
        EXPECT_FALSE(alert->isVisible());
        // Tapping the closed alert's button must fail, and the check below shows the handler was
        // not called again.
        EXPECT_FALSE(ui.tap(alert->buttonView(c.index))) << "a closed alert takes no second tap";
        EXPECT_EQ(reported.size(), 1u);
    }
}

TEST_F(AlertTest, AlertWindowIsKeyWhileShownAndTheAppWindowAfter) {
    Window* keyInHandler = nullptr;
    auto alert = View::make<AlertView>("推送消息", "您有一条新消息", "确定", std::vector<std::string>{},
                                       [&](int) { keyInHandler = Application::shared().keyWindow(); });
    alert->show();
    Window* alertWindow = Application::shared().keyWindow();
    ASSERT_NE(alertWindow, app.get());
    EXPECT_EQ(alertWindow->level(), Window::LevelAlert);
    EXPECT_EQ(alert->superview(), alertWindow);
    EXPECT_NE(ui.find("推送消息"), nullptr);
    EXPECT_NE(ui.find("您有一条新消息"), nullptr);
    // The driver's clock is advanced before the snapshot is taken.
    ui.advance(0.2);
    EXPECT_FALSE(ui.snapshot("ui_app_alert").empty());

    ASSERT_TRUE(ui.tap("确定"));
    EXPECT_EQ(keyInHandler, app.get()) << "the handler may present from the app's key window";
    EXPECT_EQ(Application::shared().keyWindow(), app.get());
    // After dismissal the alert's window is gone and only the app window is left.
    EXPECT_EQ(Application::shared().windows().size(), 1u);
    EXPECT_EQ(ui.find("推送消息"), nullptr);
}

TEST_F(AlertTest, TwoButtonsShareARowThreeAreStacked) {
    auto two = View::make<AlertView>("", "消息", "取消", std::vector<std::string>{"确定"});
    two->show();
    two->layoutIfNeeded();
    Rect left = two->buttonView(0)->frame(), right = two->buttonView(1)->frame();
    // Two buttons split the alert width into equal halves on one row.
    EXPECT_EQ(left.width, AlertView::kWidth / 2);
    EXPECT_EQ(right.width, left.width);
    EXPECT_EQ(left.y, right.y);
    EXPECT_LT(left.x, right.x) << "cancel on the left";
    two->dismiss();

    auto three = View::make<AlertView>("标题", "", "取消", std::vector<std::string>{"一", "二"});
    three->show();
    three->layoutIfNeeded();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(three->buttonView(i)->frame().width, AlertView::kWidth);
    EXPECT_LT(three->buttonView(1)->frame().y, three->buttonView(2)->frame().y);
    // With three buttons each spans the full width, and cancel (index 0) sits below the others.
    EXPECT_GT(three->buttonView(0)->frame().y, three->buttonView(2)->frame().y) << "cancel stacked last";
}

TEST_F(AlertTest, AlertCoversTheAppForTouches) {
    auto recorder = View::make<TouchRecorder>(Rect{0, 0, 320, 568});
    root->view()->addSubview(recorder);
    auto alert = View::make<AlertView>("标题", "消息", "好", std::vector<std::string>{});
    alert->show();
    // The recorder lies under the alert, so a tap cannot reach it.
    EXPECT_FALSE(ui.tap(recorder.get()));
    // A tap at a point still lands, on the dim around the alert.
    EXPECT_TRUE(ui.tapAt({10, 10})) << "the dim takes the touch";
    EXPECT_TRUE(recorder->phases.empty());
    EXPECT_TRUE(alert->isVisible()) << "a touch on the dim does not close the alert";
}

} // namespace
} // namespace vk::test
