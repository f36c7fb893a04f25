/*
 * Checks the image helper functions one at a time, each on a device reset to scale 2 and with the
 * rounded-image cache emptied before and after, so a keyed image cached by one test never reaches
 * another. The tests build images with the helpers or with Image::solid and judge them by size and
 * by single pixels. They cover colour fills, recolouring through an alpha mask, loading into an
 * ImageView from a local service double or from the asset catalog, corner rounding cached under a
 * key, and redrawing at a pixel size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/device/Device.h"
#include "platform/render/AssetCatalog.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "support/ColorMatch.h"
#include "support/ServiceDouble.h"
#include "support/TestEnvironment.h"
#include "widgets/ImageHelpers.h"

using namespace vk;
using vk::test::colorNear;

namespace {

class ImageHelpersTest : public vk::test::TestEnvironment {
protected:
    // The base environment is set up first, so the device reset and the cache clear act on a fresh
    // environment.
    void SetUp() override {
        TestEnvironment::SetUp();
        Device::current().reset();  // scale 2
        ImageHelpers::clearRoundedImageCache();
    }
    void TearDown() override {
        ImageHelpers::clearRoundedImageCache();
        // The asset test points the shared catalog at a temporary folder; resetting it here keeps
        // later tests from finding that folder's files.
        AssetCatalog::shared().setDirectory("");
        TestEnvironment::TearDown();
    }
};

} // namespace

TEST_F(ImageHelpersTest, ImageWithColorIsOnePoint) {
    auto image = ImageHelpers::imageWithColor(Color::rgba(0.157f, 0.627f, 0.925f));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), (Size{1, 1}));
    EXPECT_TRUE(colorNear(image->pixel(0, 0), Color::rgba(0.157f, 0.627f, 0.925f)));
}

TEST_F(ImageHelpersTest, ImageWithColorFillsTheRectangleAtItsOwnOrigin) {
    // The image takes the rectangle's width and height, 4 x 3 pixels, and the fill starts at the
    // rectangle's own origin inside it, so only columns 2–3 of rows 1–2 are red.
    auto image = ImageHelpers::imageWithColor(Color::redColor(), Rect{2, 1, 4, 3});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 4);
    EXPECT_EQ(image->pixelHeight(), 3);
    EXPECT_EQ(image->pixel(0, 0), Color::clear());  // left of and above the rectangle
    EXPECT_EQ(image->pixel(1, 2), Color::clear());
    EXPECT_EQ(image->pixel(2, 1), Color::redColor());
    EXPECT_EQ(image->pixel(3, 2), Color::redColor());
    // A zero width gives no image at all rather than an empty one.
    EXPECT_EQ(ImageHelpers::imageWithColor(Color::redColor(), Rect{0, 0, 0, 5}), nullptr);
}

TEST_F(ImageHelpersTest, ChangeImageColorKeepsTheAlphaMaskAtScreenScale) {
    // 4 x 3 points at scale 1: the top row clear, the rest green at 50 %.
    auto mask = ImageHelpers::imageWithColor(Color::rgba(0, 1, 0, 0.5f), Rect{0, 1, 4, 3});
    ASSERT_NE(mask, nullptr);
    auto recoloured = ImageHelpers::changeImageColor(mask, Color::whiteColor());
    ASSERT_NE(recoloured, nullptr);
    // Pixel coordinates are doubled at scale 2, so point row 0 covers pixel rows 0–1; pixel (3, 4)
    // is point (1.5, 2), inside the green part, and keeps its 50 % alpha under the new colour.
    EXPECT_DOUBLE_EQ(recoloured->scale(), 2);  // the screen's scale
    EXPECT_EQ(recoloured->size(), mask->size());
    EXPECT_EQ(recoloured->pixel(3, 0), Color::clear());
    EXPECT_TRUE(colorNear(recoloured->pixel(3, 4), Color::rgba(1, 1, 1, 0.5f)));
    EXPECT_TRUE(colorNear(recoloured->pixel(7, 5), Color::rgba(1, 1, 1, 0.5f)));

    auto icon = ImageHelpers::imageWithColor(Color::rgba(0, 0, 1), Rect{0, 0, 2, 3});
    auto grey = ImageHelpers::changeImageColor(icon, Color::rgba(0.5f, 0.5f, 0.5f, 1));
    ASSERT_NE(grey, nullptr);
    EXPECT_TRUE(colorNear(grey->pixel(0, 0), Color::rgba(0.5f, 0.5f, 0.5f, 1)));
    EXPECT_TRUE(colorNear(grey->pixel(3, 5), Color::rgba(0.5f, 0.5f, 0.5f, 1)));

    // With no colour the same image object comes back, not a copy.
    EXPECT_EQ(ImageHelpers::changeImageColor(icon, std::nullopt), icon);
}

TEST_F(ImageHelpersTest, SetImageWithUrlStrLoadsAddressesInAnyCase) {
    vk::test::ServiceDouble service;
    auto picture = Image::solid(Color::redColor(), {3, 3});
    service.file("/pic.png", picture->pngData(), "image/png");
    auto placeholder = Image::solid(Color::gray(), {10, 10});

    auto view = View::make<ImageView>(Rect{0, 0, 40, 40});
    // The upper-case scheme checks that the address is matched without regard to case.
    ImageHelpers::setImageWithURLStr(*view, "HTTP://" + service.hostAndPort() + "/pic.png", placeholder);
    EXPECT_EQ(view->image(), placeholder);
    // Loading is asynchronous: the placeholder shows until the download lands, and the single
    // request shows nothing is fetched twice.
    ASSERT_TRUE(runUntil([&] { return view->image() != placeholder; }));
    ASSERT_NE(view->image(), nullptr);
    EXPECT_EQ(view->image()->size(), (Size{3, 3}));
    EXPECT_EQ(view->image()->pixel(1, 1), Color::redColor());
    EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(ImageHelpersTest, SetImageWithUrlStrShowsAnAssetAtOnce) {
    auto assets = dataRoot / "assets";
    std::filesystem::create_directories(assets);
    // A 15-point image written at scale 2 under the @2x name, so its pixel data is 30 x 30 and its
    // size in points is 15 x 15.
    ASSERT_TRUE(Image::solid(Color::redColor(), {15, 15}, 2)->writePng((assets / "vlk_icon@2x.png").string()));
    AssetCatalog::shared().setDirectory(assets.string());

    auto placeholder = Image::solid(Color::gray(), {10, 10});
    auto view = View::make<ImageView>(Rect{0, 0, 40, 40});
    // A name without a scheme is looked up in the asset catalog and set at once, with no wait for
    // a load.
    ImageHelpers::setImageWithURLStr(*view, "vlk_icon", placeholder);
    ASSERT_NE(view->image(), nullptr);
    EXPECT_NE(view->image(), placeholder);
    EXPECT_EQ(view->image()->size(), (Size{15, 15}));

    // With no placeholder given, an unknown asset leaves the view with no image.
    ImageHelpers::setImageWithURLStr(*view, "no_such_asset");
    EXPECT_EQ(view->image(), nullptr);
}

TEST_F(ImageHelpersTest, RoundedRectImageClipsCornersAndIsKeptUnderItsKey) {
    auto square = Image::solid(Color::redColor(), {20, 20});
    // With a radius of 8 on a 20-point square, the corner pixel falls outside the arc while the
    // middle of the top edge stays inside.
    auto rounded = ImageHelpers::createRoundedRectImage(square, {20, 20}, 8, "avatar");
    ASSERT_NE(rounded, nullptr);
    EXPECT_EQ(rounded->pixel(0, 0), Color::clear());
    EXPECT_EQ(rounded->pixel(10, 10), Color::redColor());
    EXPECT_EQ(rounded->pixel(10, 0), Color::redColor());

    // The key wins over a different picture; an empty key makes a new one.
    auto blue = Image::solid(Color::rgba(0, 0, 1), {20, 20});
    EXPECT_EQ(ImageHelpers::createRoundedRectImage(blue, {20, 20}, 8, "avatar"), rounded);
    auto plain = ImageHelpers::createRoundedRectImage(blue, {20, 20}, 0, "");
    EXPECT_EQ(plain->pixel(0, 0), Color::rgba(0, 0, 1));

    auto dot = ImageHelpers::getRoundRedColorImg();
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->pixelWidth(), 24);
    EXPECT_EQ(dot->pixel(0, 0), Color::clear());
    EXPECT_EQ(dot->pixel(12, 12), Color::redColor());
    // A second call returns the same object, so the red dot is built once and then reused.
    EXPECT_EQ(ImageHelpers::getRoundRedColorImg(), dot);
}

TEST_F(ImageHelpersTest, TransformWidthRedrawsAtThePixelSize) {
    auto image = Image::solid(Color::redColor(), {4, 4});
    auto bigger = ImageHelpers::transformWidth(*image, 10, 6);
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(bigger->pixelWidth(), 10);
    EXPECT_EQ(bigger->pixelHeight(), 6);
    EXPECT_EQ(bigger->pixel(9, 5), Color::redColor());
    // A zero target width gives no image.
    EXPECT_EQ(ImageHelpers::transformWidth(*image, 0, 6), nullptr);
}
