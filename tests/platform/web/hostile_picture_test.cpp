// Pictures whose few bytes unpack to hundreds of megabytes, where the app
// shows pictures from the network: banner ads, pages, the launch picture.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "support/PeakMemory.h"
#include "support/ServiceDouble.h"
#include "support/UiDriver.h"
#include "support/WebTestSupport.h"

namespace vk::test {
namespace {

// Each chunk is laid out as PNG requires: the data's length as four big-endian bytes (htonl
// converts from host order), then the four type letters, the data, and a big-endian CRC-32. The
// CRC covers the type and the data but not the length. For the empty IEND chunk the length is 0
// and the CRC covers only the four letters.
void appendChunk(std::string& png, const char* type, const std::string& data) {
    const uint32_t length = htonl(uint32_t(data.size()));
    png.append(reinterpret_cast<const char*>(&length), 4);
    // Type and data are joined first so that a single crc32 call covers both, as the chunk's CRC
    // must.
    const std::string body = std::string(type, 4) + data;
    png += body;
    const uint32_t crc = htonl(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    png.append(reinterpret_cast<const char*>(&crc), 4);
}

// A PNG of width x height transparent RGBA pixels: a few dozen KB that
// unpack to width x height x 4 bytes.
std::string pictureBomb(uint32_t width, uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    // Width and then height, each as four big-endian bytes, start the IHDR data; the five bytes
    // after them complete its 13 bytes.
    for (uint32_t v : {htonl(width), htonl(height)}) header.append(reinterpret_cast<const char*>(&v), 4);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    appendChunk(png, "IHDR", header);

    // Value-initialising the z_stream leaves zalloc, zfree and opaque null, which tells
    // deflateInit to use zlib's default allocator.
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // Every row is the same and all zero: filter type 0 followed by transparent black pixels.
    // Deflate therefore finds nothing but repeats, and the output stays tiny. At width 16384 a row
    // is 1 + 65,536 bytes.
    std::vector<unsigned char> row(1 + size_t(width) * 4, 0);  // a filter byte and the pixels
    std::string packed;
    std::vector<unsigned char> buffer(1 << 16);
    // Rows are fed one at a time, so the unpacked picture (256 MB for 16384 x 4096) is never held.
    // Only one row and a 64 KB output buffer are.
    for (uint32_t y = 0; y < height; ++y) {
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        // Only the last row asks for Z_FINISH, which writes the end of the stream. Earlier rows
        // use Z_NO_FLUSH and let zlib hold input back.
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // A buffer that came back full (avail_out == 0) may mean more output is waiting. So
        // deflate runs again with the same flush until the buffer comes back with room left.
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            packed.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    // The whole compressed stream goes into a single IDAT chunk, and the empty IEND chunk closes
    // the file.
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

// Clears the shared HTTP cache and the image loader's memory before each test, so a picture
// fetched or decoded earlier cannot stand in for the download and decode being measured. The image
// memory is cleared again afterwards so no large picture is held into the next test.
class HostilePictureTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        HttpClient::shared().clearCache();
        ImageLoader::shared().clearMemory();
    }
    void TearDown() override {
        ImageLoader::shared().clearMemory();
        UiTest::TearDown();
    }
    // Serves the bombs and the page that shows them, under service.baseUrl().
    ServiceDouble service;
};

// Decoding at scale 2 halves pixels into points. One screen is 640 x 1136 = 727,040 pixels.
// Pictures of up to four screens (2,908,160 pixels, exactly 1280 x 2272) decode, shrunk to at most
// one screen. With one more column, 1281 x 2272 is 2,272 pixels over and is refused, as is 16384 x
// 4096.
TEST_F(HostilePictureTest, PicturesOfMorePixelsThanTheScreenShowsAreRefusedOrMadeSmaller) {
    // The default phone: 320 x 568 points at 2 pixels a point.
    const long long screen = 640LL * 1136;
    struct Case {
        int width, height;
        bool decodes;
        long long maxPixels;
    };
    const Case cases[] = {
        {640, 1136, true, screen},                // the screen: as it is
        {1280, 1136, true, screen},               // twice the screen: made smaller
        {1280, 2272, true, screen},               // four times the screen: made smaller
        {1281, 2272, false, 0},                   // beyond four times the screen
        {16384, 4096, false, 0},                  // 256 MB of pixels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        auto image = Image::decode(pictureBomb(uint32_t(c.width), uint32_t(c.height)), 2);
        ASSERT_EQ(image != nullptr, c.decodes);
        // A refused picture has nothing to measure, so the loop moves on instead of dereferencing
        // null.
        if (!image) continue;
        EXPECT_LE((long long)image->pixelWidth() * image->pixelHeight(), c.maxPixels);
        // Shrinking keeps the size in points: a 1280 x 2272 source must still report 640 x 1136
        // points, within one point for rounding, however few pixels back it.
        EXPECT_NEAR(image->size().width, c.width / 2.0, 1) << "the same size in points";
        EXPECT_NEAR(image->size().height, c.height / 2.0, 1);
    }
}

TEST_F(HostilePictureTest, PictureBombsStayWithinAFewScreensOfMemory) {
    // static, so the 4096 rows are compressed only once even if the test is repeated.
    static const std::string bomb = pictureBomb(16384, 4096);
    // Under 300 KB on the wire against 256 MB unpacked: the danger lies wholly in the ratio.
    ASSERT_LT(bomb.size(), 300u * 1024);
    for (int i = 0; i < 6; ++i) service.file("/ad/bomb" + std::to_string(i) + ".png", bomb, "image/png");
    std::string page = "<title>图</title><body>";
    // Each picture is shown at 10 x 10 points while its source unpacks to 16384 x 4096 pixels.
    for (int i = 0; i < 6; ++i) page += "<img width=10 height=10 src=\"/ad/bomb" + std::to_string(i) + ".png\">";
    service.page("/h5/pictures", page);

    struct Case {
        const char* name;
        // The result says only whether the case finished within its limit, not whether any picture
        // showed.
        std::function<bool()> show;  // whether it finished
    };
    // The three cases reach the bomb three ways: through loader callbacks, through a web page, and
    // through a direct decode with no scale.
    const std::vector<Case> cases = {
        {"three banner ads",
         [&] {
             int done = 0;
             for (int i = 0; i < 3; ++i)
                 ImageLoader::shared().load(service.baseUrl() + "/ad/bomb" + std::to_string(i) + ".png",
                                            [&](std::shared_ptr<Image> image) {
                                                // Each refused bomb must come back as null. The done
                                                // counter lets the wait below end once all three
                                                // callbacks have arrived.
                                                EXPECT_EQ(image, nullptr);
                                                ++done;
                                            });
             return runUntil([&] { return done == 3; }, 20);
         }},
        {"six small pictures on a page",
         [&] {
             auto web = View::make<WebView>(Rect{0, 0, 320, 480});
             auto events = std::make_shared<WebEvents>();
             web->setDelegate(events);
             web->loadUrl(service.baseUrl() + "/h5/pictures");
             const bool settled = runUntil([&] { return events->settled() && !web->isLoading(); }, 20);
             // All the pictures are refused, yet the page still finishes with its title and counts
             // all six pictures.
             EXPECT_EQ(events->events, (std::vector<std::string>{"start", "finish:图"}));
             EXPECT_EQ(web->pictureCount(), 6u);
             return settled;
         }},
        {"the launch picture", [&] { return Image::decode(bomb) == nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // resetPeakMemory reports whether the peak could be reset. Without a reset, the VmHWM
        // high-water mark could still hold an earlier peak, so the memory check is skipped and
        // only finishing is checked.
        const bool measured = resetPeakMemory();
        // Growth is measured as the later peak (VmHWM) minus the resident size before the case
        // (VmRSS); 150 MB is well under one unpacked picture.
        const double before = statusMb("VmRSS:");
        EXPECT_TRUE(c.show());
        if (measured) {
            EXPECT_LT(statusMb("VmHWM:") - before, 150) << "peak resident memory growth";
        }
    }
}

} // namespace
} // namespace vk::test
