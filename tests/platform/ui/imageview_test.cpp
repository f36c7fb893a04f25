/*
 * Tests for ImageView. The fixture swaps the view's remote loader for one that only records
 * requests, which lets tests answer them late, out of order or never. It also writes a 15 x 15
 * asset at scale 2 into a catalog directory. An address beginning with http in any case is handed
 * to the loader and shows the placeholder meanwhile. Any other text is looked up as an asset name.
 * A second fixture installs app paths so the default loader can fetch from a local service double.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/AssetCatalog.h"
#include "platform/render/Image.h"
#include "platform/storage/AppPaths.h"
#include "platform/ui/ImageView.h"
#include "support/ServiceDouble.h"
#include "UiTestSupport.h"

using namespace vk;

namespace {

// Holds the requests an image view makes, for the test to answer.
class ImageViewTest : public vk::test::UiTest {
protected:
    struct Request {
        std::string address;
        std::function<void(std::shared_ptr<Image>)> done;
    };
    // Every remote load in call order, each with its completion, so a test can answer them in any
    // order.
    std::vector<Request> requests;
    // The loader that was in place before SetUp. setRemoteLoader hands it back there, and TearDown
    // puts it back so later tests get it.
    ImageView::RemoteLoader previous;

    void SetUp() override {
        UiTest::SetUp();
        previous = ImageView::setRemoteLoader(
            [this](const std::string& address, std::function<void(std::shared_ptr<Image>)> done) {
                requests.push_back({address, std::move(done)});
            });
        auto assets = dataRoot / "assets";
        std::filesystem::create_directories(assets);
        // A 15-point square drawn at scale 2 and saved under the @2x name. Looking up "vlk_icon"
        // should report its size in points, 15 x 15.
        ASSERT_TRUE(Image::solid(Color::redColor(), {15, 15}, 2)->writePng((assets / "vlk_icon@2x.png").string()));
        AssetCatalog::shared().setDirectory(assets.string());
    }
    void TearDown() override {
        ImageView::setRemoteLoader(previous);
        // Clearing the directory keeps the shared catalog from holding on to this test's folder.
        AssetCatalog::shared().setDirectory("");
        UiTest::TearDown();
    }
};

} // namespace

TEST_F(ImageViewTest, AddressesBeginningWithHttpInAnyCaseLoadOtherTextsNameAssets) {
    struct Case {
        const char* text;
        bool remote;
        bool hasImage;
    };
    // The scheme check ignores case. "htt" is too short to count as an address and is looked up as
    // an asset, as is the empty text, and neither finds one.
    const Case cases[] = {
        {"http://img.example/a.png", true, false},
        {"HTTPS://img.example/b.png", true, false},
        {"Http://x", true, false},
        {"vlk_icon", false, true},
        {"no_such_asset", false, false},
        {"", false, false},
        {"htt", false, false},
    };
    auto placeholder = Image::solid(Color::gray(), {10, 10});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The recorder is shared by all cases, so it is emptied before each one.
        requests.clear();
        auto view = View::make<ImageView>(Rect{0, 0, 40, 40});
        view->setImageWithAddress(c.text, placeholder);
        ASSERT_EQ(requests.size(), c.remote ? 1u : 0u);
        if (c.remote) {
            EXPECT_EQ(requests[0].address, c.text);
            EXPECT_EQ(view->image(), placeholder);
        } else if (c.hasImage) {
            ASSERT_NE(view->image(), nullptr);
            EXPECT_EQ(view->image()->size(), (Size{15, 15}));
        } else {
            EXPECT_EQ(view->image(), nullptr);  // the placeholder is for addresses only
        }
    }
}

TEST_F(ImageViewTest, ThePictureReplacesThePlaceholderOnlyForTheLatestRequest) {
    auto view = View::make<ImageView>(Rect{0, 0, 40, 40});
    auto placeholder = Image::solid(Color::gray(), {10, 10});
    view->setImageWithAddress("http://img.example/old.png", placeholder);
    view->setImageWithAddress("http://img.example/new.png", placeholder);
    ASSERT_EQ(requests.size(), 2u);

    auto oldPicture = Image::solid(Color::redColor(), {20, 20});
    auto newPicture = Image::solid(Color::black(), {20, 20});
    // The answers arrive out of order. Only the latest request's completion may set the image; the
    // first request's late answer must be ignored.
    requests[1].done(newPicture);
    requests[0].done(oldPicture);  // late answer to a request given up
    EXPECT_EQ(view->image(), newPicture);

    // A failed load keeps the placeholder; an image set by hand ends the wait.
    view->setImageWithAddress("http://img.example/broken.png", placeholder);
    // A load that answers null leaves the placeholder showing.
    requests[2].done(nullptr);
    EXPECT_EQ(view->image(), placeholder);
    view->setImageWithAddress("http://img.example/slow.png", placeholder);
    // Setting an image by hand abandons the pending address, so its answer is dropped and the
    // image stays null.
    view->setImage(nullptr);
    requests[3].done(newPicture);
    EXPECT_EQ(view->image(), nullptr);
}

TEST_F(ImageViewTest, APendingLoadDoesNotKeepItsViewAliveAndItsLateAnswerIsDropped) {
    auto view = View::make<ImageView>(Rect{0, 0, 40, 40});
    // The weak pointer tells whether anything, such as the recorded completion, still keeps the
    // view alive.
    std::weak_ptr<View> weak = view;
    view->setImageWithAddress("http://img.example/a.png");
    view.reset();
    EXPECT_TRUE(weak.expired());
    ASSERT_EQ(requests.size(), 1u);
    requests[0].done(Image::solid(Color::black(), {2, 2}));  // must not touch the gone view
    EXPECT_TRUE(weak.expired());
}

TEST_F(ImageViewTest, ContentModesPlaceTheImage) {
    using M = ImageView::ContentMode;
    struct Case {
        M mode;
        Rect expected;
    };
    // A 40 x 20 image in a 100 x 100 view.
    const Case cases[] = {
        {M::ScaleToFill, {0, 0, 100, 100}},
        {M::AspectFit, {0, 25, 100, 50}},
        {M::AspectFill, {-50, 0, 200, 100}},
        {M::Center, {30, 40, 40, 20}},
    };
    // AspectFit scales by min(100/40, 100/20) = 2.5 to 100 x 50 and centres at y 25. AspectFill
    // scales by the larger factor, 5, to 200 x 100 and centres at x -50. Center keeps 40 x 20 at
    // (30, 40).
    auto view = View::make<ImageView>(Rect{0, 0, 100, 100});
    view->setImage(Image::solid(Color::black(), {40, 20}));
    for (const auto& c : cases) {
        view->setContentMode(c.mode);
        EXPECT_EQ(view->imageRect(view->bounds()), c.expected) << int(c.mode);
    }
    // Offered an empty size, the view asks for the image's own size.
    EXPECT_EQ(view->sizeThatFits({}), (Size{40, 20}));
}

namespace {
class ImageViewLoaderTest : public vk::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // App paths point at this test's data root and are reset in TearDown, so no other test
        // inherits them.
        AppPaths::install(dataRoot);
    }
    void TearDown() override {
        AppPaths::reset();
        UiTest::TearDown();
    }
};
} // namespace

TEST_F(ImageViewLoaderTest, ByDefaultAddressesLoadThroughTheImageLoader) {
    vk::test::ServiceDouble service;
    // The service double serves the PNG bytes of an 8 x 6 image at this path.
    service.file("/ad/banner.png", Image::solid(Color::redColor(), {8, 6})->pngData(), "image/png");
    auto placeholder = Image::solid(Color::gray(), {1, 1});
    auto view = View::make<ImageView>(Rect{0, 0, 40, 40});
    view->setImageWithAddress(service.baseUrl() + "/ad/banner.png", placeholder);
    EXPECT_EQ(view->image(), placeholder);
    // runUntil must return true, so a load that never completes fails here rather than in the size
    // check.
    ASSERT_TRUE(runUntil([&] { return view->image() != placeholder; }));
    ASSERT_NE(view->image(), nullptr);
    EXPECT_EQ(view->image()->size(), (Size{8, 6}));

    // Held in memory now: a second view shows it at once.
    auto again = View::make<ImageView>(Rect{0, 0, 40, 40});
    again->setImageWithAddress(service.baseUrl() + "/ad/banner.png", placeholder);
    // The images are compared as the same shared pointer, not by their content.
    EXPECT_EQ(again->image(), view->image());
}
