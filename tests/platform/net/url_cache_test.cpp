#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/UrlCache.h"

using vk::HttpResponse;
using vk::UrlCache;

namespace {

HttpResponse reply(int status, const std::string& cacheControl, const std::string& body = "body") {
    HttpResponse r;
    r.status = status;
    if (!cacheControl.empty()) r.headers.emplace_back("Cache-Control", cacheControl);
    r.body = body;
    return r;
}

} // namespace

TEST(UrlCache, FreshnessComesFromMaxAgeOfA200Reply) {
    struct Case {
        int status;
        std::string control;
        double lifetime;
    };
    const std::vector<Case> cases = {
        {200, "max-age=60", 60},
        {200, "public, MAX-AGE=30", 30},
        {200, "max-age=60, no-store", 0},
        {200, "no-cache, max-age=60", 0},
        {200, "max-age=abc", 0},
        {200, "max-age=-5", 0},
        {200, "", 0},
        {404, "max-age=60", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlCache::freshnessLifetime(reply(c.status, c.control)), c.lifetime) << c.status << " " << c.control;

    HttpResponse failed = reply(200, "max-age=60");
    failed.error.kind = vk::HttpErrorKind::connectionLost;
    EXPECT_EQ(UrlCache::freshnessLifetime(failed), 0);
}

TEST(UrlCache, AnswersWhileFreshAndForgetsAfterwards) {
    UrlCache cache;
    EXPECT_TRUE(cache.store("http://h/a", reply(200, "max-age=10", "A"), 100));
    EXPECT_FALSE(cache.store("http://h/b", reply(200, "no-store", "B"), 100));
    ASSERT_TRUE(cache.lookup("http://h/a", 109.9).has_value());
    EXPECT_EQ(cache.lookup("http://h/a", 109.9)->body, "A");
    EXPECT_FALSE(cache.lookup("http://h/b", 100).has_value());
    EXPECT_FALSE(cache.lookup("http://h/a", 110).has_value());
    EXPECT_EQ(cache.size(), 0u) << "an expired reply is dropped";
}

TEST(UrlCache, ANewerUncacheableReplyReplacesTheKeptOne) {
    UrlCache cache;
    cache.store("http://h/a", reply(200, "max-age=10", "old"), 0);
    cache.store("http://h/a", reply(200, "no-store", "new"), 1);
    EXPECT_FALSE(cache.lookup("http://h/a", 2).has_value());
}

TEST(UrlCache, StaysWithinItsCapacityDroppingTheLeastRecentlyUsed) {
    UrlCache cache(40);
    cache.store("http://h/1", reply(200, "max-age=99", std::string(10, '1')), 0);
    cache.store("http://h/2", reply(200, "max-age=99", std::string(10, '2')), 0);
    cache.store("http://h/3", reply(200, "max-age=99", std::string(10, '3')), 0);
    ASSERT_TRUE(cache.lookup("http://h/1", 1).has_value());  // 1 is now the most recent
    cache.store("http://h/4", reply(200, "max-age=99", std::string(10, '4')), 0);
    cache.store("http://h/5", reply(200, "max-age=99", std::string(10, '5')), 0);
    EXPECT_LE(cache.size(), 40u);
    EXPECT_TRUE(cache.lookup("http://h/1", 1).has_value());
    EXPECT_FALSE(cache.lookup("http://h/2", 1).has_value());
    EXPECT_TRUE(cache.lookup("http://h/5", 1).has_value());
    EXPECT_FALSE(cache.store("http://h/big", reply(200, "max-age=99", std::string(11, 'b')), 0))
        << "a reply larger than a quarter of the capacity is not kept";

    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_FALSE(cache.lookup("http://h/1", 1).has_value());
}
