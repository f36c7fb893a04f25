// The real app's memory over a walk of its screens in its window, against
// the local service (what the run command serves): every tab, the personal
// centre and the screens it leads to, the earn pages, each opened and left
// again as a person does. The program's peak resident memory, read from the
// process at the end, stays under a bound with room for noise. Runs where a
// display is (CI starts it under xvfb-run).

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "platform/crypto/Digest.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBarController.h"
#include "service/UserModuleData.h"
#include "support/PeakMemory.h"

namespace vk::test {
namespace {

using namespace window;

const std::string kPhone = "13800000001";
const std::string kPassword = "123456";

// A step of a road: a text to touch, or the right item of the navigation
// bar (the person icon of a tab's first screen, the records of the recharge
// screen).
const std::string kBarItem = "<right bar item>";
// The last segment of the bar's segmented title (the contacts beside the
// call records).
const std::string kLastSegment = "<last segment of the title>";

// One road of the walk: a tab, then what is touched from its first screen
// on; at its end the walk goes back as many screens as the road pushed.
struct Road {
    std::string tab;
    std::vector<std::string> steps;
};

const std::vector<Road>& roads() {
    static const std::vector<Road> all{
        {"拨号盘", {"通讯录", kLastSegment}},
        {"拨号盘", {kBarItem, "话费余额", "充值卡支付"}},
        {"拨号盘", {kBarItem, "话费余额", kBarItem}},
        {"拨号盘", {kBarItem, "赏金余额", "粉丝赚"}},
        {"拨号盘", {kBarItem, "赏金余额", "提现"}},
        {"拨号盘", {kBarItem, "等级"}},
        {"拨号盘", {kBarItem, "我的任务"}},
        {"拨号盘", {kBarItem, "修改密码"}},
        {"拨号盘", {kBarItem, "设置", "帮助中心"}},
        {"拨号盘", {kBarItem, "设置", "新手入门"}},
        {"拨号盘", {kBarItem, "设置", "反馈"}},
        {"商城", {}},
        {"分享", {}},
        {"赚赏金", {"摇一摇"}},
        {"赚赏金", {"签到"}},
    };
    return all;
}

// Where a person touches for one road, and how many screens it pushes.
struct RoadTargets {
    Point tab;
    std::vector<Point> steps;
    int pushed = 0;
};

struct Targets {
    LaunchLogInTargets logIn;
    std::vector<RoadTargets> roads;
    Point back;
};

// The bound on the program's peak resident memory after the walk (MiB):
// room for noise over what the walk takes (about 75).
constexpr double kWalkPeakBoundMiB = 90;

class WindowMemoryTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The same sample service in this process, for the layout.
        here.emplace(localservice::SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl()));
        here->install(service);
    }

    NavigationController* selectedNavigation() const {
        return dynamic_cast<NavigationController*>(delegate->tabBarController()->selectedViewController());
    }

    Targets layout() {
        Targets t;
        auto launchLogIn = launchAndLogInAccountHere(kPhone, kPassword);
        if (!launchLogIn) return t;
        t.logIn = *launchLogIn;
        settle();
        for (const Road& road : roads()) {
            RoadTargets r;
            View* tab = ui.find(road.tab);
            if (!tab) {
                ADD_FAILURE() << "no tab " << road.tab;
                return t;
            }
            r.tab = centre(ui.visibleRect(*tab));
            EXPECT_TRUE(ui.tap(tab));
            advance(1);
            settle();
            auto* navigation = selectedNavigation();
            if (!navigation) {
                ADD_FAILURE() << "the tab " << road.tab << " shows no navigation";
                return t;
            }
            for (const std::string& step : road.steps) {
                View* target = nullptr;
                if (step == kBarItem) {
                    auto items = navigation->navigationBar().rightItemViews();
                    if (!items.empty()) target = items[0].get();
                } else if (step == kLastSegment) {
                    auto* top = navigation->topViewController();
                    auto* segments = top ? dynamic_cast<SegmentedControl*>(top->navigationItem().titleView().get()) : nullptr;
                    if (segments && segments->numberOfSegments() > 0) {
                        const Rect all = ui.visibleRect(*segments);
                        const double width = all.width / segments->numberOfSegments();
                        r.steps.push_back({all.maxX() - width / 2, all.y + all.height / 2});
                        EXPECT_TRUE(ui.tapAt(r.steps.back()));
                        advance(1);
                        settle();
                        EXPECT_EQ(segments->selectedIndex(), segments->numberOfSegments() - 1);
                        continue;
                    }
                } else {
                    target = ui.find(step);
                }
                if (!target) {
                    ADD_FAILURE() << "no " << step << " on the road of " << road.tab;
                    return t;
                }
                r.steps.push_back(centre(ui.visibleRect(*target)));
                // A screen's spinner takes taps until its reply is read.
                EXPECT_TRUE(runUntil([&] { return ui.tap(target); })) << step;
                advance(1);
                settle();
                advance(1);
            }
            r.pushed = int(navigation->viewControllers().size()) - 1;
            if (r.pushed > 0) {
                if (View* back = navigation->navigationBar().backItemView()) t.back = centre(ui.visibleRect(*back));
                navigation->popToRoot(false);
                advance(1);
            }
            t.roads.push_back(std::move(r));
        }
        return t;
    }

    std::optional<localservice::LocalService> here;
};

TEST_F(WindowMemoryTest, AWalkThroughEveryTabAndItsScreensStaysUnderTheMemoryBound) {
    ASSERT_NO_FATAL_FAILURE(requireDisplay());
    const Targets targets = layout();
    ASSERT_FALSE(HasFailure()) << "the app's layout could not be worked out";
    LocalServiceProcess local;
    ASSERT_NO_FATAL_FAILURE(startAppWithLocalService(local));
    ASSERT_TRUE(logInScreensAtLaunch());
    ASSERT_TRUE(logInThroughWindow(targets.logIn, kPhone, kPassword));

    int screens = 0;
    for (size_t i = 0; i < roads().size(); ++i) {
        const Road& road = roads()[i];
        const RoadTargets& r = targets.roads[i];
        driver.click(r.tab);
        settledSnapshot(shots);
        for (size_t s = 0; s < r.steps.size(); ++s) {
            ASSERT_TRUE(driver.changesScreen([&] { return driver.click(r.steps[s]); }))
                << "road " << i << " (" << road.tab << "): " << road.steps[s] << " changed nothing";
            ++screens;
        }
        for (int b = 0; b < r.pushed; ++b) {
            ASSERT_TRUE(driver.changesScreen([&] { return driver.click(targets.back); }))
                << "road " << i << " (" << road.tab << "): the way back did nothing";
        }
    }
    if (auto end = settledSnapshot(shots)) {
        std::filesystem::create_directories(UiDriver::galleryDir());
        EXPECT_TRUE(end->writePng((UiDriver::galleryDir() / "window_memory_walk_end.png").string()));
    }
    // Read while the program runs: what the walk took at its height.
    const double peak = processStatusMb(app.pid(), "VmHWM:");
    std::printf("window walk: %d screens opened, peak resident memory %.1f MiB\n", screens, peak);
    ASSERT_GT(peak, 0) << "the app's peak resident memory could not be read";
    if (kAddressSanitizerBuild) {
        std::printf("window walk: a sanitizer build; its memory is not bounded\n");
    } else {
        EXPECT_LT(peak, kWalkPeakBoundMiB) << "the app's peak resident memory after the walk";
    }
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.stop()) << "the app did not end on SIGTERM";
}

} // namespace
} // namespace vk::test
