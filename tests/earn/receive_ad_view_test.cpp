/*
 * Tests the reward pop-up ReceiveADView in a window that is covered by a full-screen button
 * counting taps, so any tap that went through the pop-up would show up in that count. showPopup
 * builds a pop-up with the given action, a reward text and a solid image, then shows it. The tests
 * check the layout and button title for each kind of user, the fade-in, that only the button
 * closes it, and that stacked pop-ups each close on their own.
 */
#include <gtest/gtest.h>

#include <memory>

#include "earn/ReceiveADView.h"
#include "model/UserGlobal.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

class ReceiveADViewTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        window = View::make<Window>();
        window->makeKeyAndVisible();
        // Spans the whole 320 × 568 window, so every point a test taps lies over it.
        auto below = View::make<Button>(Rect{0, 0, 320, 568});
        below->setAction([this] { ++tapsBelow; });
        window->addSubview(below);
    }
    void TearDown() override {
        window.reset();
        ServiceTest::TearDown();
    }

    // The caller gets the only reference besides the view tree. Tests keep just a weak_ptr so they
    // can see the pop-up freed after it closes.
    std::shared_ptr<ReceiveADView> showPopup(std::function<void()> action) {
        auto popup = View::make<ReceiveADView>();
        popup->setGetActionBlock(std::move(action));
        popup->setContent("获得0.30元赏金奖励");
        popup->setImage(Image::solid(Color::rgba(0.2f, 0.6f, 0.3f), {320, 198}));
        popup->show();
        return popup;
    }

    std::shared_ptr<Window> window;
    int tapsBelow = 0;
};

TEST_F(ReceiveADViewTest, LayoutAndTextsByKindOfUser) {
    struct Case {
        const char* name;
        std::optional<int> level;  // nobody when absent
        const char* button;
        bool rewardShown;
    };
    // Level 99 is the test user: its button reads differently and the reward text is not put on
    // screen.
    const Case cases[] = {
        {"nobody", std::nullopt, "立即领取", true},
        {"user", 3, "立即领取", true},
        {"test user", 99, "立即查看", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Logs out first so each case starts as nobody, and only cases with a level log in.
        UserGlobal::sharedUserGlobal().reset();
        if (c.level) {
            UserModel user = sampleUser();
            user.Level = *c.level;
            logIn(user);
        }
        auto popup = showPopup(nullptr);
        EXPECT_EQ(popup->frame(), (Rect{0, 0, 320, 568}));
        // 320 × 0.618 ≈ 197.76, so the picture fills the width from y = 80. The label sits under
        // it and is 80 tall.
        EXPECT_EQ(popup->adView()->frame(), (Rect{0, 80, 320, 320 * 0.618}));
        EXPECT_EQ(popup->contentLabel()->frame(), (Rect{0, 80 + 320 * 0.618, 320, 80}));
        // y = 160 + 197.76 is 80 + 197.76 + 80, right under the label. x = 40 and a width of 240
        // centre the button in 320.
        EXPECT_EQ(popup->getBtn()->frame(), (Rect{40, 160 + 320 * 0.618, 240, 45}));
        EXPECT_EQ(popup->getBtn()->currentTitle(), c.button);
        // ui.find gives nullptr when no view on screen shows that text.
        EXPECT_EQ(ui.find("获得0.30元赏金奖励") != nullptr, c.rewardShown);
        // The user's kind was read when the pop-up was made.
        UserGlobal::sharedUserGlobal().reset();
        EXPECT_EQ(popup->getBtn()->currentTitle(), c.button);
        // Tapping the title and waiting one fade must take the pop-up out of the window.
        ASSERT_TRUE(ui.tap(c.button));
        advance(ReceiveADView::kFadeSeconds);
        EXPECT_EQ(popup->superview(), nullptr);
    }
}

TEST_F(ReceiveADViewTest, FadesInCoversEverythingAndOnlyItsButtonClosesIt) {
    int actions = 0;
    // showPopup's returned shared_ptr is a temporary, so from here on only the view tree keeps the
    // pop-up alive.
    std::weak_ptr<ReceiveADView> weak = showPopup([&] { ++actions; });
    // The model alpha is already 1 while the presented alpha starts near 0, which shows a fade-in
    // is running.
    EXPECT_EQ(weak.lock()->alpha(), 1);
    EXPECT_LT(weak.lock()->presentationAlpha(), 0.05);
    advance(ReceiveADView::kFadeSeconds);
    // y = 30 lies above the picture (which starts at 80) and y = 540 lies below the button (which
    // ends near 403). Both land on the pop-up itself, not on the button beneath it.
    ASSERT_TRUE(ui.tapAt({160, 30}));  // beside the button: nothing
    ASSERT_TRUE(ui.tapAt({160, 540}));
    EXPECT_EQ(tapsBelow, 0);
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->superview(), window.get());

    ASSERT_TRUE(ui.tap("立即领取"));
    // The action runs on the tap itself, not when the fade ends.
    EXPECT_EQ(actions, 1);  // before the fade
    auto popup = weak.lock();
    ASSERT_NE(popup, nullptr);
    // Halfway through the fade-out, the presented alpha lies strictly between the start and end
    // values.
    advance(ReceiveADView::kFadeSeconds / 2);
    EXPECT_GT(popup->presentationAlpha(), 0.05);
    EXPECT_LT(popup->presentationAlpha(), 0.95);
    popup->btnClicked();  // a second tap while fading runs nothing more
    EXPECT_EQ(actions, 1);
    // Drops the test's own reference, so after the fade nothing is left to hold the pop-up.
    popup.reset();
    advance(ReceiveADView::kFadeSeconds);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ReceiveADViewTest, TwoPopUpsStackAndEachClosesThroughItsOwnButton) {
    int first = 0, second = 0;
    // b is shown last and lies on top, so the first tap on the shared title reaches b's button.
    std::weak_ptr<ReceiveADView> a = showPopup([&] { ++first; });
    std::weak_ptr<ReceiveADView> b = showPopup([&] { ++second; });
    // 0.3 s is taken as long enough for each fade to finish.
    advance(0.3);
    ASSERT_TRUE(ui.tap("立即领取"));
    advance(0.3);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(b.expired());
    ASSERT_FALSE(a.expired());
    ASSERT_TRUE(ui.tap("立即领取"));
    advance(0.3);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(a.expired());
    // Without an action the button only closes.
    std::weak_ptr<ReceiveADView> c = showPopup(nullptr);
    ASSERT_TRUE(ui.tap("立即领取"));
    advance(0.3);
    EXPECT_TRUE(c.expired());
}

} // namespace
} // namespace vk::test
