#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/net/HttpResponse.h"

namespace vk {

// A small in-memory cache of GET replies, keyed by address. It keeps a 200
// reply that allows caching for its "Cache-Control: max-age" and answers with
// it while it is fresh. Thread-safe. Times are seconds on any steady scale.
class UrlCache {
public:
    explicit UrlCache(size_t capacityBytes = 8 * 1024 * 1024) : capacity_(capacityBytes) {}

    std::optional<HttpResponse> lookup(const std::string& url, double now);
    // Keeps the reply when it may be cached; returns whether it was kept.
    bool store(const std::string& url, const HttpResponse& response, double now);
    void clear();
    size_t size() const;  // bytes of the kept bodies

    // Seconds a reply may be served from the cache; 0 when it may not be kept.
    static double freshnessLifetime(const HttpResponse& response);

private:
    struct Entry {
        std::string url;
        HttpResponse response;
        double expires;
    };
    void evict(std::list<Entry>::iterator it);

    size_t capacity_;
    size_t size_ = 0;
    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

} // namespace vk
