#include <gtest/gtest.h>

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
        ImageLoader::shared().clearMemory();
        png = Image::solid(Color::rgba(1, 0, 0, 1), {3, 2})->pngData();
        server.http.Get("/pic.png", [this](const httplib::Request&, httplib::Response& res) {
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
        server.http.Get("/text", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("not a picture", "image/png");
        });
        server.start();
    }
    void TearDown() override {
        server.stop();
        ImageLoader::shared().clearMemory();
        TestEnvironment::TearDown();
    }

    struct Result {
        bool done = false;
        std::shared_ptr<Image> image;
    };
    std::shared_ptr<Result> load(const std::string& path) {
        auto result = std::make_shared<Result>();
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
    std::vector<std::filesystem::path> cachedFiles() {
        std::vector<std::filesystem::path> files;
        auto folder = dataRoot / "Caches" / "Images";
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
        return files;
    }

    vk::test::LoopbackServer server;
    std::string png;
    std::atomic<int> hits{0};
};

} // namespace

TEST_F(ImageLoaderTest, ServedPictureDecodesOnTheMainQueueAndIsCachedInMemoryAndOnDisk) {
    auto first = load("/pic.png");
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
    RunLoop::main().runOnce();
    EXPECT_TRUE(again->done);
    EXPECT_EQ(again->image, first->image) << "from the memory cache";

    ImageLoader::shared().clearMemory();
    auto fromDisk = loadAndWait("/pic.png");
    ASSERT_NE(fromDisk->image, nullptr);
    EXPECT_EQ(fromDisk->image->pixelWidth(), 3);
    EXPECT_EQ(hits, 1) << "the disk cache answered";
}

TEST_F(ImageLoaderTest, FailedLoadsGiveNullptrAndAreNotCached) {
    for (const std::string path : {"/missing.png", "/text", "/nowhere"}) {
        int before = hits;
        auto failed = loadAndWait(path);
        EXPECT_TRUE(failed->done) << path;
        EXPECT_EQ(failed->image, nullptr) << path;
        EXPECT_EQ(ImageLoader::shared().cachedImage(server.url(path)), nullptr) << path;

        auto retried = loadAndWait(path);
        EXPECT_EQ(retried->image, nullptr) << path;
        if (path != "/nowhere") {
            EXPECT_EQ(hits, before + 2) << path << " is asked for again";
        }
    }
    EXPECT_TRUE(cachedFiles().empty());

    auto badAddress = std::make_shared<Result>();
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
    for (auto& r : results) EXPECT_EQ(r->image, results[0]->image);
}

TEST_F(ImageLoaderTest, AnUnreadableDiskCopyIsFetchedAgain) {
    ASSERT_NE(loadAndWait("/pic.png")->image, nullptr);
    auto files = cachedFiles();
    ASSERT_EQ(files.size(), 1u);
    std::ofstream(files[0], std::ios::trunc) << "garbage";
    ImageLoader::shared().clearMemory();

    auto again = loadAndWait("/pic.png");
    ASSERT_NE(again->image, nullptr);
    EXPECT_EQ(hits, 2);
}
