// What a closed screen leaves behind: a screen of pictures opened, drawn and
// closed again and again frees what it alone held, so the heap does not grow
// with the number of visits.

#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "EarnTestSupport.h"
#include "earn/SignWallViewController.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/NavigationController.h"
#include "support/PeakMemory.h"
#include "widgets/ADScrollView.h"

namespace vk::test {
namespace {

// Bytes in use on the heap now, without the pictures the loader's memory
// cache keeps for nobody (a bounded cache shared by every screen, filled as
// the pictures happen to arrive): what a kept screen holds stays counted.
size_t heapInUse() {
    ImageLoader::shared().clearMemory();
    return mallinfo2().uordblks;
}

class ScreenMemoryTest : public EarnTest {
protected:
    void SetUp() override {
        EarnTest::SetUp();
        // Full-width pictures, different on each page, as the wall shows.
        for (int n = 1; n <= 4; ++n)
            service.file("/wall/" + std::to_string(n) + ".png",
                         Image::solid(Color::rgba(0.2f * float(n), 0.5f, 0.3f), {640, 396})->pngData(), "image/png");
        service.handle("PicAdvertList", [this](const RecordedRequest& request) {
            const long long sn = request.has("Sn") ? std::stoll(request.value("Sn")) : 1;
            nlohmann::json rows = nlohmann::json::array();
            for (int i = 0; i < 4; ++i) {
                const long long id = sn * 10 + i;
                rows.push_back({{"ID", id},
                                {"PicName", "广告" + std::to_string(id)},
                                {"PicFile", service.baseUrl() + "/wall/" + std::to_string(i + 1) + ".png"},
                                {"URL", ""},
                                {"Minute", 0.1},
                                {"SellerName", "商家"},
                                {"ViewTime", ""}});
            }
            return ScriptedReply::json({{"result", 1}, {"tip", ""}, {"rows", rows}});
        });
    }

    // Opens the sign wall over the root screen of the one window, waits for
    // its pictures and draws it, then goes back; the screen as a weak
    // reference.
    std::weak_ptr<SignWallViewController> visit() {
        std::shared_ptr<SignWallViewController> wall;
        if (!navigation) {
            wall = show(ViewController::make<SignWallViewController>());
        } else {
            wall = ViewController::make<SignWallViewController>();
            navigation->push(wall, true);
            advance(ViewController::kTransitionDuration + 0.1);
        }
        EXPECT_TRUE(runUntil([&] { return !wall->adView().dataSource().empty(); })) << "the wall's list";
        advance(1);
        EXPECT_NE(ui.screenImage(), nullptr);
        std::weak_ptr<SignWallViewController> weak = wall;
        wall.reset();
        navigation->pop(true);
        advance(ViewController::kTransitionDuration + 0.1);
        EXPECT_NE(ui.screenImage(), nullptr);
        // What the service double noted is the test's, not the app's.
        service.clearRequests();
        return weak;
    }
};

// Each visit decodes full-width pictures (about 1 MB each when drawn): a
// visit that kept one would grow the heap by megabytes over the rounds.
constexpr size_t kGrowthBound = 512 * 1024;

TEST_F(ScreenMemoryTest, TheSignWallOpenedAndClosedTwentyTimesLeavesTheHeapAsAfterTheFirst) {
    auto first = visit();
    EXPECT_TRUE(first.expired()) << "the closed sign wall is kept alive";
    const size_t afterFirst = heapInUse();
    for (int i = 2; i <= 20; ++i) {
        auto weak = visit();
        EXPECT_TRUE(weak.expired()) << "the closed sign wall is kept alive after visit " << i;
    }
    const long long growth = (long long)heapInUse() - (long long)afterFirst;
    std::printf("the heap after twenty visits: %+lld bytes beside the first\n", growth);
    if (kAddressSanitizerBuild) {
        // Its allocator keeps its own books, which the heap's figures do not see.
        std::printf("a sanitizer build: the heap's growth is not bounded\n");
    } else {
        EXPECT_LT(growth, (long long)kGrowthBound) << "the heap grows with the visits";
    }
}

} // namespace
} // namespace vk::test
