#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/shell/ScreenCapture.h"
#include "platform/storage/FileIO.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "support/UiDriver.h"

namespace vk::test {
namespace {

// Remembers the height of every surface it is drawn into.
class TargetRecorder : public View {
public:
    using View::View;
    std::vector<int> targetHeights;
    void draw(Painter& painter, const Rect& bounds) override {
        targetHeights.push_back(cairo_image_surface_get_height(cairo_get_target(painter.context())));
        painter.fillRect(bounds, Color::rgba(0.2f, 0.6f, 0.3f));
    }
};

class ScreenCaptureTest : public UiTest {
protected:
    std::shared_ptr<Window> show() {
        auto w = View::make<Window>();
        w->setBackgroundColor(Color::whiteColor());
        w->makeKeyAndVisible();
        return w;
    }

    std::shared_ptr<Image> writtenQuickly() {
        const std::string path = (dataRoot / "shots" / "quick.png").string();
        if (!ScreenCapture::writePng(path, ScreenCapture::Encoding::quick)) return nullptr;
        const auto bytes = readFile(path);
        return bytes ? Image::decode(*bytes) : nullptr;
    }
};

// Drawn band by band, the snapshot is the whole capture pixel for pixel:
// text, a faded rounded view with a border, a clipped child and a view off
// the bottom edge, each across band edges.
TEST_F(ScreenCaptureTest, QuickSnapshotIsTheWholeCapturePixelForPixel) {
    auto window = show();
    const double band = ScreenCapture::kBandRows / Screen::main().scale(); // in points

    auto label = View::make<Label>(Rect{10, band - 8, 280, 20});
    label->setText("Across the band edge 跨越边界");
    window->addSubview(label);

    auto faded = View::make<View>(Rect{20, band * 1.5, 240, band * 2});
    faded->setBackgroundColor(Color::rgba(0.9f, 0.3f, 0.1f));
    faded->setAlpha(0.6);
    faded->setCornerRadius(18);
    faded->setClipsToBounds(true);
    faded->setBorder(3, Color::rgba(0.1f, 0.1f, 0.8f));
    auto child = View::make<View>(Rect{-30, band * 0.5 - 5, 120, band});
    child->setBackgroundColor(Color::rgba(0.1f, 0.7f, 0.9f, 0.7f));
    faded->addSubview(child);
    window->addSubview(faded);

    const Rect screen = Screen::main().bounds();
    auto offEdge = View::make<View>(Rect{40, screen.height - 13, 100, 60});
    offEdge->setBackgroundColor(Color::rgba(0.5f, 0.1f, 0.6f, 0.5f));
    window->addSubview(offEdge);

    auto whole = ScreenCapture::capture();
    auto quick = writtenQuickly();
    ASSERT_TRUE(whole);
    ASSERT_TRUE(quick);
    ASSERT_EQ(quick->pixelWidth(), whole->pixelWidth());
    ASSERT_EQ(quick->pixelHeight(), whole->pixelHeight());
    ASSERT_GT(whole->pixelHeight(), 2 * ScreenCapture::kBandRows) << "the scene must cross band edges";
    for (int y = 0; y < whole->pixelHeight(); ++y)
        for (int x = 0; x < whole->pixelWidth(); ++x) {
            const Color a = quick->pixel(x, y), b = whole->pixel(x, y);
            ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha)
                << "pixel " << x << "," << y;
        }
    // The scene did draw: the faded view's colour shows through.
    const Color inside = whole->pixel(int(140 * Screen::main().scale()), int(band * 2.5 * Screen::main().scale()));
    EXPECT_GT(inside.red, inside.blue);
}

// A snapshot never holds the whole screen's pixels: every surface drawn into
// is at most a band high, and the bands together cover the screen.
TEST_F(ScreenCaptureTest, QuickSnapshotDrawsIntoBandsNotAWholeScreen) {
    auto window = show();
    auto recorder = View::make<TargetRecorder>(Screen::main().bounds());
    window->addSubview(recorder);

    auto quick = writtenQuickly();
    ASSERT_TRUE(quick);
    ASSERT_FALSE(recorder->targetHeights.empty());
    EXPECT_LE(*std::max_element(recorder->targetHeights.begin(), recorder->targetHeights.end()),
              ScreenCapture::kBandRows);
    // Every row was drawn: the bottom row carries the recorder's colour.
    const Color bottom = quick->pixel(quick->pixelWidth() / 2, quick->pixelHeight() - 1);
    EXPECT_NEAR(bottom.green, 0.6, 0.01);
    EXPECT_NEAR(bottom.alpha, 1.0, 0.01);
}

} // namespace
} // namespace vk::test
