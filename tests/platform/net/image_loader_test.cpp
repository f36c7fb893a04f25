/*
 * Runs the shared image loader against a loopback server that serves PNGs made in the test. These
 * are a small solid picture, noise pictures that do not compress, and large solid screen-sized and
 * row-sized pictures, with every request counted in hits. Loads go through helpers that record the
 * main-thread completion in a shared Result. Tests cover the memory and disk caches, failure
 * handling, joining requests for one address, disk trimming by last use, and how decoded pictures
 * nobody holds are kept within kKeptBytes. TearDown restores the screen pixel count and disk
 * capacity that tests change, then empties memory again.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "support/TestEnvironment.h"
#include "LoopbackServer.h"

using namespace vk;

namespace {

class ImageLoaderTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        // Emptying memory first means no decoded picture from an earlier test can answer a load
        // here.
        ImageLoader::shared().clearMemory();
        png = Image::solid(Color::rgba(1, 0, 0, 1), {3, 2})->pngData();
        server.http.Get("/pic.png", [this](const httplib::Request&, httplib::Response& res) {
            // Each handler counts before doing anything else, so failed and held requests are
            // counted too.
            ++hits;
            res.set_content(png, "image/png");
        });
        server.http.Get("/slow.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            server.waitForRelease();
            res.set_content(png, "image/png");
        });
        server.http.Get("/missing.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.status = 404;
            res.set_content(png, "image/png");  // a picture, but with a failure status
        });
        server.http.Get(R"(/noise/(\d+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            // matches[1] is the number captured from the path; it seeds the noise, so each address
            // gets different bytes.
            res.set_content(noisePng(std::stoi(req.matches[1])), "image/png");
        });
        server.http.Get(R"(/screen/(\d+)\.png)", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(screenPng, "image/png");
        });
        server.http.Get(R"(/wall/(\d+)\.png)", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(wallPng, "image/png");
        });
        server.http.Get("/text", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            // The body is text that cannot decode as an image, even though it is labelled
            // image/png.
            res.set_content("not a picture", "image/png");
        });
        server.start();
    }
    void TearDown() override {
        server.stop();
        Image::setScreenPixels(0);
        // Restores the capacity to the loader's own diskCapacity constant, because the trimming
        // tests lower it.
        ImageLoader::shared().setDiskCapacity(ImageLoader::diskCapacity);
        ImageLoader::shared().clearMemory();
        TestEnvironment::TearDown();
    }

    // A Result is shared with the completion, so it stays valid however long the load takes; done
    // is set only by the completion.
    struct Result {
        bool done = false;
        std::shared_ptr<Image> image;
    };
    std::shared_ptr<Result> load(const std::string& path) {
        auto result = std::make_shared<Result>();
        // load returns before the completion runs; the completion also checks that it runs on the
        // main thread.
        ImageLoader::shared().load(server.url(path), [result](std::shared_ptr<Image> image) {
            EXPECT_TRUE(RunLoop::main().isMainThread());
            result->done = true;
            result->image = std::move(image);
        });
        return result;
    }
    std::shared_ptr<Result> loadAndWait(const std::string& path) {
        auto result = load(path);
        EXPECT_TRUE(runUntil([&] { return result->done; }));
        return result;
    }
    // Returns every entry in the disk cache folder, or an empty list when nothing has been written
    // there yet.
    std::vector<std::filesystem::path> cachedFiles() {
        std::vector<std::filesystem::path> files;
        auto folder = dataRoot / "Caches" / "Images";
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
        return files;
    }

    // A 64 x 64 picture of noise seeded by `seed`: its PNG does not pack
    // (several KB), and no two seeds give the same bytes.
    static std::string noisePng(int seed) {
        auto base = Image::solid(Color::rgba(0, 0, 0, 1), {64, 64});
        cairo_surface_t* surface = base->surface();
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // The state starts from the seed and is advanced by a multiply-add for each pixel. Its
        // upper 24 bits fill the low three bytes of the pixel, and the top byte is 0xff.
        unsigned state = 2166136261u ^ unsigned(seed);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                state = state * 1664525u + 1013904223u;
                // Rows are reached through stride, not through width times 4, because a surface's
                // rows may be padded.
                reinterpret_cast<uint32_t*>(data + y * stride)[x] = 0xff000000u | (state >> 8);
            }
        // Cairo requires this call after the surface's memory is written directly; without it the
        // PNG export could miss the changes.
        cairo_surface_mark_dirty(surface);
        return base->pngData();
    }
    std::uintmax_t cachedBytes() {
        std::uintmax_t total = 0;
        for (const auto& file : cachedFiles()) total += std::filesystem::file_size(file);
        return total;
    }

    vk::test::LoopbackServer server;
    std::string png;
    // A picture of the screen's pixels (which the test below sets), kept as
    // it is; each address under /screen/ is a picture of its own.
    std::string screenPng = Image::solid(Color::rgba(0, 1, 0, 1), {640, 1136})->pngData();
    // A full-width row picture (320 x 198 points at scale 2); each address
    // under /wall/ is a picture of its own.
    std::string wallPng = Image::solid(Color::rgba(0, 0, 1, 1), {640, 396})->pngData();
    // Decoded size of one row picture at 4 bytes per pixel: 640 × 396 × 4 = 1,013,760 bytes.
    static constexpr size_t wallBytes = 640 * 396 * 4;
    std::atomic<int> hits{0};
};

} // namespace

TEST_F(ImageLoaderTest, ServedPictureDecodesOnTheMainQueueAndIsCachedInMemoryAndOnDisk) {
    auto first = load("/pic.png");
    // Even the first load must not complete inside the call.
    EXPECT_FALSE(first->done) << "never completes inside the call";
    ASSERT_TRUE(runUntil([&] { return first->done; }));
    ASSERT_NE(first->image, nullptr);
    EXPECT_EQ(first->image->pixelWidth(), 3);
    EXPECT_EQ(first->image->pixelHeight(), 2);
    EXPECT_EQ(first->image->pixel(1, 1), Color::rgba(1, 0, 0, 1));
    EXPECT_EQ(ImageLoader::shared().cachedImage(server.url("/pic.png")), first->image);
    ASSERT_EQ(cachedFiles().size(), 1u);

    auto again = load("/pic.png");
    EXPECT_FALSE(again->done);
    // A memory hit is still delivered later, but one turn of the main loop is enough.
    RunLoop::main().runOnce();
    EXPECT_TRUE(again->done);
    EXPECT_EQ(again->image, first->image) << "from the memory cache";

    ImageLoader::shared().clearMemory();
    // With memory cleared the picture is decoded again from the single disk file, so hits stays at
    // 1.
    auto fromDisk = loadAndWait("/pic.png");
    ASSERT_NE(fromDisk->image, nullptr);
    EXPECT_EQ(fromDisk->image->pixelWidth(), 3);
    EXPECT_EQ(hits, 1) << "the disk cache answered";
}

TEST_F(ImageLoaderTest, FailedLoadsGiveNullptrAndAreNotCached) {
    // /missing.png serves a decodable PNG with a 404 and still fails. /nowhere has no handler, so
    // hits does not change for it, which is why the retry check skips it.
    for (const std::string path : {"/missing.png", "/text", "/nowhere"}) {
        int before = hits;
        auto failed = loadAndWait(path);
        EXPECT_TRUE(failed->done) << path;
        EXPECT_EQ(failed->image, nullptr) << path;
        EXPECT_EQ(ImageLoader::shared().cachedImage(server.url(path)), nullptr) << path;

        auto retried = loadAndWait(path);
        EXPECT_EQ(retried->image, nullptr) << path;
        if (path != "/nowhere") {
            // A failure is not cached, so the retry reaches the server again.
            EXPECT_EQ(hits, before + 2) << path << " is asked for again";
        }
    }
    EXPECT_TRUE(cachedFiles().empty());

    auto badAddress = std::make_shared<Result>();
    // An address that cannot be parsed still gets a completion, with nullptr.
    ImageLoader::shared().load("not an address", [badAddress](std::shared_ptr<Image> image) {
        badAddress->done = true;
        badAddress->image = image;
    });
    ASSERT_TRUE(runUntil([&] { return badAddress->done; }));
    EXPECT_EQ(badAddress->image, nullptr);
}

TEST_F(ImageLoaderTest, ConcurrentRequestsForOneAddressMakeOneRequest) {
    std::vector<std::shared_ptr<Result>> results;
    for (int i = 0; i < 3; ++i) results.push_back(load("/slow.png"));
    // Waiting for the single hit ensures the request is at the server before a fourth load joins
    // it.
    ASSERT_TRUE(runUntil([&] { return hits == 1; }));
    results.push_back(load("/slow.png"));  // while the server still holds the reply
    server.release();
    ASSERT_TRUE(runUntil([&] {
        for (auto& r : results)
            if (!r->done) return false;
        return true;
    }));
    EXPECT_EQ(hits, 1);
    ASSERT_NE(results[0]->image, nullptr);
    // All four loads share the one decoded object, and hits stays at 1.
    for (auto& r : results) EXPECT_EQ(r->image, results[0]->image);
}

TEST_F(ImageLoaderTest, AnUnreadableDiskCopyIsFetchedAgain) {
    ASSERT_NE(loadAndWait("/pic.png")->image, nullptr);
    auto files = cachedFiles();
    ASSERT_EQ(files.size(), 1u);
    // The cached file is overwritten with bytes that do not decode; the loader must treat it as a
    // miss and download again.
    std::ofstream(files[0], std::ios::trunc) << "garbage";
    ImageLoader::shared().clearMemory();

    auto again = loadAndWait("/pic.png");
    ASSERT_NE(again->image, nullptr);
    EXPECT_EQ(hits, 2);
}

TEST_F(ImageLoaderTest, TheDiskCacheStaysWithinItsCapacityAndKeepsWhatWasUsedLast) {
    const std::uintmax_t pictureBytes = noisePng(0).size();
    ASSERT_GT(pictureBytes, 8000u);
    // 3.5 pictures of room keeps three files but not four, assuming the other seeds give sizes
    // close to seed 0.
    ImageLoader::shared().setDiskCapacity(pictureBytes * 3 + pictureBytes / 2);  // room for three
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(loadAndWait("/noise/" + std::to_string(i) + ".png")->image, nullptr);
        // The first picture is shown again each time, from the disk.
        ImageLoader::shared().clearMemory();
        const int before = hits;
        // Reading picture 1 after each step makes it the most recently used. After i = 8 the
        // last-used order is 7, 8, 1.
        ASSERT_NE(loadAndWait("/noise/1.png")->image, nullptr);
        EXPECT_EQ(hits, before) << "the first picture was used last but one, and stays";
        EXPECT_LE(cachedBytes(), pictureBytes * 3 + pictureBytes / 2);
    }
    EXPECT_EQ(cachedFiles().size(), 3u);
    ImageLoader::shared().clearMemory();
    struct Case {
        int picture;
        bool onDisk;
    };
    // The on-disk cases are checked first, because loading 6 or 2 downloads and writes them, which
    // could push out others.
    for (const Case c : {Case{8, true}, Case{7, true}, Case{1, true}, Case{6, false}, Case{2, false}}) {
        SCOPED_TRACE(c.picture);
        const int before = hits;
        ASSERT_NE(loadAndWait("/noise/" + std::to_string(c.picture) + ".png")->image, nullptr);
        EXPECT_EQ(hits == before, c.onDisk);
    }
}

TEST_F(ImageLoaderTest, ATrimDropsTheFilesUsedLongestAgo) {
    const auto folder = dataRoot / "Caches" / "Images";
    std::filesystem::create_directories(folder);
    const auto now = std::filesystem::file_time_type::clock::now();
    // Files of 10 KB, "a" used longest ago.
    const std::string names = "cadbe";
    const int minutesAgo[] = {30, 50, 10, 40, 20};
    for (size_t i = 0; i < names.size(); ++i) {
        const auto path = folder / std::string(1, names[i]);
        std::ofstream(path, std::ios::binary) << std::string(10000, 'x');
        std::filesystem::last_write_time(path, now - std::chrono::minutes(minutesAgo[i]));
    }
    struct Case {
        std::uintmax_t capacity;
        const char* left;
    };
    // The cases run in sequence on the same folder. 50000 keeps all five (5 × 10000 fits exactly);
    // 49999 drops a; 25000 drops a, b and c, leaving 20000; 0 removes everything.
    const Case cases[] = {{60000, "abcde"}, {50000, "abcde"}, {49999, "bcde"}, {25000, "de"}, {0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        ImageLoader::shared().setDiskCapacity(c.capacity);
        ImageLoader::shared().trimDiskCache();
        std::string left;
        for (const auto& file : cachedFiles()) left += file.filename().string();
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(ImageLoaderTest, ALargePictureGoesWithItsLastHolder) {
    // Making the screen exactly 640 × 1136 pixels turns /screen/ pictures into full-screen ones.
    Image::setScreenPixels(640 * 1136);
    const std::string url = server.url("/screen/1.png");
    auto shown = loadAndWait("/screen/1.png")->image;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(ImageLoader::shared().cachedImage(url), shown) << "shared while held";
    std::weak_ptr<Image> watched = shown;
    // This releases the last outside holder. The expectations below show that nothing is kept for
    // such a picture, and keptBytes returns to 0.
    shown.reset();
    EXPECT_TRUE(watched.expired()) << "a full-screen picture nobody holds stays decoded";
    EXPECT_EQ(ImageLoader::shared().cachedImage(url), nullptr);
    EXPECT_EQ(ImageLoader::shared().keptBytes(), 0u);
}

TEST_F(ImageLoaderTest, ThePicturesNobodyHoldsStayWithinTheBoundWhateverTheirCount) {
    // Four more row pictures than fit in kKeptBytes, so some must be dropped.
    const int count = int(ImageLoader::kKeptBytes / wallBytes) + 4;
    std::vector<std::weak_ptr<Image>> passed;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        auto row = loadAndWait("/wall/" + std::to_string(i) + ".png");
        ASSERT_NE(row->image, nullptr);
        passed.push_back(row->image);
        // The Result is still alive, so the image is reset explicitly to drop the test's own hold.
        row->image.reset();
        size_t alive = 0;
        for (const auto& picture : passed)
            if (auto image = picture.lock()) alive += size_t(image->pixelWidth()) * size_t(image->pixelHeight()) * 4;
        EXPECT_LE(alive, ImageLoader::kKeptBytes);
        // keptBytes must equal the decoded size of exactly the pictures still alive.
        EXPECT_EQ(ImageLoader::shared().keptBytes(), alive);
    }
    // The ones used last are those still decoded: scrolling back shows them at once.
    EXPECT_FALSE(passed.back().expired());
    EXPECT_EQ(ImageLoader::shared().cachedImage(server.url("/wall/" + std::to_string(count - 1) + ".png")),
              passed.back().lock());
    EXPECT_TRUE(passed.front().expired());
}

TEST_F(ImageLoaderTest, AHeldPictureIsTheSameObjectWhenAskedAgain) {
    // Twelve full-screen pictures stay on screen (more pixels than any
    // budget for pictures) while twelve others pass through.
    Image::setScreenPixels(640 * 1136);
    std::vector<std::shared_ptr<Image>> held;
    for (int i = 0; i < 12; ++i) {
        // 1000 + i and 2000 + i are just distinct addresses; every /screen/ address serves the
        // same bytes.
        held.push_back(loadAndWait("/screen/" + std::to_string(1000 + i) + ".png")->image);
        ASSERT_NE(held.back(), nullptr);
    }
    for (int i = 0; i < 12; ++i) ASSERT_NE(loadAndWait("/screen/" + std::to_string(2000 + i) + ".png")->image, nullptr);
    const int before = hits;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const std::string path = "/screen/" + std::to_string(1000 + i) + ".png";
        EXPECT_EQ(ImageLoader::shared().cachedImage(server.url(path)), held[size_t(i)]);
        EXPECT_EQ(loadAndWait(path)->image, held[size_t(i)]);
    }
    // Held pictures came back as the same objects without any new request.
    EXPECT_EQ(hits, before);
    // Once off screen, they go.
    std::weak_ptr<Image> first = held.front();
    held.clear();
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(ImageLoader::shared().cachedImage(server.url("/screen/1000.png")), nullptr);
}

TEST_F(ImageLoaderTest, APictureAskedAgainAfterItWentComesBackFromTheDiskCache) {
    // Screen pixels are back to 0 from TearDown, so this row picture is not treated as
    // full-screen.
    auto row = loadAndWait("/wall/1.png");
    ASSERT_NE(row->image, nullptr);
    std::weak_ptr<Image> watched = row->image;
    row->image.reset();
    // Enough other rows pass by to push it out of memory.
    for (int i = 0; i <= int(ImageLoader::kKeptBytes / wallBytes); ++i)
        ASSERT_NE(loadAndWait("/wall/" + std::to_string(100 + i) + ".png")->image, nullptr);
    // One more row than fits has passed through after it, so it has been dropped from memory.
    EXPECT_TRUE(watched.expired()) << "still decoded";
    const int before = hits;
    auto again = loadAndWait("/wall/1.png");
    ASSERT_NE(again->image, nullptr);
    // The disk copy answers, so hits does not change, and the decoded size and colour match the
    // original.
    EXPECT_EQ(hits, before) << "downloaded again";
    EXPECT_EQ(again->image->pixelWidth(), 640);
    EXPECT_EQ(again->image->pixelHeight(), 396);
    EXPECT_EQ(again->image->pixel(320, 200), Color::rgba(0, 0, 1, 1));
}
