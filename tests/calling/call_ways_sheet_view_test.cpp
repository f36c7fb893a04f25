/*
 * Tests CallWaysSheetView shown in a real key window whose root is a plain view controller. show()
 * creates the sheet, gives it the Chooser delegate and shows it. It then advances the clock just
 * past the slide-in animation so the sheet is at rest. One test checks placement, the talk-time
 * label and that stray taps are ignored. The other taps each button, logged in and out, and checks
 * that the sheet is removed, which index is reported, and whether a login screen is presented.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/LogInNaviViewController.h"
#include "calling/CallWaysSheetView.h"
#include "platform/render/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/ServiceTest.h"

using namespace vk;

namespace {

// Records each reported button index in the order reported; the fixture holds it so it outlives
// every sheet.
struct Chooser : CallWaysSheetViewDelegate {
    std::vector<int> choices;
    void buttonClicked(CallWaysSheetView&, int index) override { choices.push_back(index); }
};

class CallWaysSheetTest : public vk::test::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        root = ViewController::make();
        window = View::make<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        chooser = std::make_shared<Chooser>();
    }
    void TearDown() override {
        window.reset();
        root.reset();
        ServiceTest::TearDown();
    }

    std::shared_ptr<CallWaysSheetView> show() {
        auto sheet = CallWaysSheetView::create();
        sheet->setDelegate(chooser);
        sheet->show();
        // The extra 0.01 seconds ensures the animation has finished before frames are checked.
        advance(CallWaysSheetView::kAnimationSeconds + 0.01);
        return sheet;
    }

    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    std::shared_ptr<Chooser> chooser;
};

TEST_F(CallWaysSheetTest, TheSheetSlidesUpWithTheTalkTimeLeft) {
    logIn(sampleUser());
    auto sheet = show();
    EXPECT_EQ(sheet->superview(), window.get());
    // The sheet's top is expected at 568 - 250 once the slide-up ends.
    EXPECT_EQ(sheet->sheetView()->frame().y, 568 - 250);
    const auto& text = sheet->talkTimeLabel()->attributedText();
    EXPECT_EQ(text.text, "剩余免费通话时间: 100分钟");
    // The label is split in two runs; the second covers only the minutes figure and uses a size-16
    // font.
    ASSERT_EQ(text.runs.size(), 2u);
    EXPECT_EQ(text.text.substr(text.runs[1].start, text.runs[1].length), "100分钟");
    ASSERT_TRUE(text.runs[1].font);
    EXPECT_EQ(text.runs[1].font->size, 16);
    ASSERT_FALSE(ui.snapshot("call_way_sheet").empty());

    // A tap outside the buttons does nothing.
    ASSERT_TRUE(ui.tapAt({160, 100}));
    advance(0.3);
    EXPECT_EQ(sheet->superview(), window.get());
    EXPECT_TRUE(chooser->choices.empty());
}

TEST_F(CallWaysSheetTest, EachButtonClosesTheSheetAndReportsItsChoice) {
    struct Case {
        std::string button;
        bool loggedIn;
        std::vector<int> reported;
        bool loginShown;
    };
    // Logged in, each button reports its own index: 1, 2 and 0 in the order listed. Logged out,
    // "普通电话" still reports 2, but "免费电话" reports nothing and presents LogInNaviViewController
    // instead.
    const Case cases[] = {
        {"免费电话", true, {1}, false},
        {"普通电话", true, {2}, false},
        {"取消", true, {0}, false},
        {"普通电话", false, {2}, false},
        {"免费电话", false, {}, true},  // the login gate: no call
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button + (c.loggedIn ? " logged in" : " logged out"));
        // Clears the user each case so a login from an earlier case never carries over.
        UserGlobal::sharedUserGlobal().reset();
        if (c.loggedIn) logIn(sampleUser());
        chooser->choices.clear();
        auto sheet = show();
        ASSERT_TRUE(ui.tap(c.button));
        advance(1);
        EXPECT_EQ(sheet->superview(), nullptr);
        EXPECT_EQ(chooser->choices, c.reported);
        auto* presented = root->presentedViewController();
        EXPECT_EQ(presented != nullptr, c.loginShown);
        if (presented) {
            EXPECT_NE(dynamic_cast<LogInNaviViewController*>(presented), nullptr);
            // Dismissed so that the next case starts with nothing presented on the root.
            root->dismiss(false);
            advance(1);
        }
    }
}

} // namespace
