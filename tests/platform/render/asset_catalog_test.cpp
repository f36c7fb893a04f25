#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RenderTestUtil.h"
#include "platform/device/SystemSound.h"
#include "platform/render/AssetCatalog.h"
#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/render/TextLayout.h"
#include "support/TestEnvironment.h"

namespace vk {
namespace {

struct ListedAsset {
    std::string name;
    double width, height;
};

// The names and sizes the generator's list gives.
std::vector<ListedAsset> listedAssets() {
    std::ifstream f(std::string(VELKOR_SOURCE_DIR) + "/tools/assetgen/assets.txt");
    std::vector<ListedAsset> out;
    std::string line;
    while (std::getline(f, line)) {
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::stringstream ss(line);
        std::string name, size;
        std::getline(ss, name, '|');
        std::getline(ss, size, '|');
        name = name.substr(0, name.find_last_not_of(" \t") + 1);
        double w = 0, h = 0;
        char x;
        std::istringstream(size) >> w >> x >> h;
        out.push_back({name, w, h});
    }
    return out;
}

class AssetCatalogTest : public test::TestEnvironment {
protected:
    void TearDown() override {
        unsetenv("VELKOR_ASSET_DIR");
        AssetCatalog::shared().setDirectory("");
        test::TestEnvironment::TearDown();
    }

    void writePng(const std::string& file, Color color, int w, int h) {
        auto image = Image::solid(color, {double(w), double(h)}, 1);
        ASSERT_TRUE(image->writePng((dataRoot / file).string()));
    }
};

TEST_F(AssetCatalogTest, EveryListedAssetIsGeneratedAtScaleTwo) {
    auto assets = listedAssets();
    ASSERT_GT(assets.size(), 50u);
    // A contact sheet of all of them for the gallery.
    const int columns = 6, cell = 120;
    int rows = int((assets.size() + columns - 1) / columns);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns * cell, rows * cell);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_paint(cr);
    Painter painter(cr);
    TextStyle caption;
    caption.font = Font::system(9);
    caption.alignment = TextAlignment::Center;

    for (size_t i = 0; i < assets.size(); ++i) {
        const auto& a = assets[i];
        auto image = Image::named(a.name);
        ASSERT_NE(image, nullptr) << a.name;
        EXPECT_EQ(image->scale(), 2) << a.name;
        EXPECT_EQ(image->size(), (Size{a.width, a.height})) << a.name;
        // Something is drawn in each.
        bool covered = false;
        for (int y = 0; y < image->pixelHeight() && !covered; y += 2)
            for (int x = 0; x < image->pixelWidth() && !covered; x += 2) covered = image->pixel(x, y).alpha > 0.5f;
        EXPECT_TRUE(covered) << a.name;

        double x = double(i % columns) * cell, y = double(i / columns) * cell;
        double fit = std::min({1.0, 90 / a.width, 90 / a.height});
        Rect dest{x + (cell - a.width * fit) / 2, y + 5 + (90 - a.height * fit) / 2, a.width * fit, a.height * fit};
        painter.fillRect(dest, Color::white(0.6f));
        painter.drawImage(*image, dest);
        painter.drawText(*TextLayout::make(a.name, caption, cell - 4), {x + 2, y + 100});
    }
    cairo_destroy(cr);
    if (auto image = Image::fromSurface(sheet, 1)) test::saveToGallery(*image, "assets_contact_sheet");
}

TEST_F(AssetCatalogTest, MissingOrUnsafeNamesGiveNothing) {
    for (const std::string name : {"no_such_asset", "", ".", "..", "../assets/logo", "/etc/passwd", "logo@2x.png"})
        EXPECT_EQ(Image::named(name), nullptr) << name;
    // Asking again still gives nothing (the miss is remembered).
    EXPECT_EQ(Image::named("no_such_asset"), nullptr);
}

TEST_F(AssetCatalogTest, ResourcesAreFilesOfTheFolderByNameAndType) {
    // The build's folder holds the shake sound, a WAV that makes a sound.
    auto shake = AssetCatalog::shared().resource("weixin", "wav");
    ASSERT_TRUE(shake.has_value());
    EXPECT_NE(SystemSound::create(*shake), 0u);

    {
        std::ofstream(dataRoot / "note.txt") << "x";
        std::filesystem::create_directory(dataRoot / "folder.wav");
    }
    AssetCatalog::shared().setDirectory(dataRoot.string());
    EXPECT_EQ(AssetCatalog::shared().resource("note", "txt"), dataRoot / "note.txt");
    struct Case {
        std::string name, type;
    };
    for (const Case& c : std::vector<Case>{{"weixin", "wav"},  // not in this folder
                                           {"note", ""},
                                           {"", "txt"},
                                           {"folder", "wav"},  // a folder is no resource
                                           {"../note", "txt"},
                                           {"note", "txt/.."},
                                           {"..", "txt"}})
        EXPECT_FALSE(AssetCatalog::shared().resource(c.name, c.type).has_value()) << c.name << "." << c.type;
    SystemSound::reset();
}

TEST_F(AssetCatalogTest, PrefersTheDoubleScaleFileInTheChosenFolder) {
    writePng("both.png", Color::redColor(), 4, 4);
    writePng("both@2x.png", Color::rgba(0, 0, 1), 8, 8);
    writePng("single.png", Color::rgba(0, 1, 0), 5, 3);
    {
        std::ofstream broken(dataRoot / "broken@2x.png");
        broken << "not a picture";
    }
    AssetCatalog::shared().setDirectory(dataRoot.string());
    EXPECT_EQ(AssetCatalog::shared().directory(), dataRoot.string());

    auto both = Image::named("both");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->scale(), 2);
    EXPECT_EQ(both->size(), (Size{4, 4}));
    EXPECT_EQ(test::pixelBytes(*both, 0, 0), (test::Rgba8{0, 0, 255, 255}));

    auto single = Image::named("single");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->scale(), 1);
    EXPECT_EQ(single->size(), (Size{5, 3}));

    EXPECT_EQ(Image::named("broken"), nullptr);
    // The same object is handed out again: decoded once.
    EXPECT_EQ(Image::named("both").get(), both.get());
    // The app's own assets are not in this folder.
    EXPECT_EQ(Image::named("logo"), nullptr);
}

TEST_F(AssetCatalogTest, ALargePictureGoesWithItsLastHolderAndSmallIconsStayDecoded) {
    // A full-screen background (640 x 1136 pixels) and a small icon.
    writePng("backdrop@2x.png", Color::rgba(0.2f, 0.4f, 0.8f), 640, 1136);
    writePng("icon@2x.png", Color::redColor(), 44, 44);
    AssetCatalog::shared().setDirectory(dataRoot.string());

    auto backdrop = Image::named("backdrop");
    ASSERT_NE(backdrop, nullptr);
    // Shared while someone holds it.
    EXPECT_EQ(Image::named("backdrop").get(), backdrop.get());
    std::weak_ptr<Image> watched = backdrop;
    backdrop.reset();
    EXPECT_TRUE(watched.expired()) << "the catalog keeps a full-screen picture nobody holds";
    auto again = Image::named("backdrop");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pixelWidth(), 640);
    EXPECT_EQ(test::pixelBytes(*again, 10, 10), test::pixelBytes(*Image::solid(Color::rgba(0.2f, 0.4f, 0.8f), {1, 1}, 1), 0, 0));
    again.reset();

    const Image* icon = Image::named("icon").get();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(Image::named("icon").get(), icon) << "a small icon is decoded again";
    EXPECT_GT(AssetCatalog::shared().keptBytes(), 0u);
    EXPECT_LE(AssetCatalog::shared().keptBytes(), AssetCatalog::kKeptBytes);
}

TEST_F(AssetCatalogTest, TheIconsKeptForNobodyStayWithinTheByteBound) {
    // Icons of 200 x 200 pixels (160 000 bytes each): more than the bound holds.
    const int count = int(AssetCatalog::kKeptBytes / (200 * 200 * 4)) + 4;
    for (int i = 0; i < count; ++i) writePng("tile" + std::to_string(i) + "@2x.png", Color::black(), 200, 200);
    AssetCatalog::shared().setDirectory(dataRoot.string());
    for (int i = 0; i < count; ++i) {
        ASSERT_NE(Image::named("tile" + std::to_string(i)), nullptr);
        EXPECT_LE(AssetCatalog::shared().keptBytes(), AssetCatalog::kKeptBytes);
    }
    // The ones used last are those still kept.
    std::weak_ptr<Image> last = Image::named("tile" + std::to_string(count - 1));
    EXPECT_FALSE(last.expired());
}

TEST_F(AssetCatalogTest, TheEnvironmentNamesTheDefaultFolder) {
    writePng("only_here.png", Color::black(), 2, 2);
    setenv("VELKOR_ASSET_DIR", dataRoot.string().c_str(), 1);
    AssetCatalog::shared().setDirectory("");
    EXPECT_EQ(AssetCatalog::shared().directory(), dataRoot.string());
    EXPECT_NE(Image::named("only_here"), nullptr);

    unsetenv("VELKOR_ASSET_DIR");
    AssetCatalog::shared().setDirectory("");
    EXPECT_EQ(Image::named("only_here"), nullptr);
    EXPECT_NE(Image::named("logo"), nullptr);
}

} // namespace
} // namespace vk
