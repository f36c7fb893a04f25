/*
 * Caches successful replies by URL and drops the least recently used ones first. store() gets a
 * lifetime from freshnessLifetime(), stamps the entry with now plus that lifetime and puts it at
 * the front of entries_. lookup() returns the entry until that time and moves it back to the
 * front. index_ maps each URL to its list node, so neither call has to scan the list, and size_
 * counts body bytes against capacity_. Every public member takes mutex_, and evict() expects it to
 * be held already.
 */
#include "platform/net/UrlCache.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/core/AsciiText.h"

namespace vk {

namespace {

// Only spaces and tabs are stripped, from both ends; a piece that is all blank gives an empty
// string.
std::string trimmedDirective(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

} // namespace

double UrlCache::freshnessLifetime(const HttpResponse& response) {
    if (response.error.isError() || response.status != 200) return 0;
    std::string control = asciiLower(response.header("Cache-Control"));
    double maxAge = 0;
    size_t start = 0;
    // The `<=` lets an empty header or a trailing comma produce one last empty piece, which
    // matches nothing; start then passes the end and the loop stops.
    while (start <= control.size()) {
        size_t comma = control.find(',', start);
        if (comma == std::string::npos) comma = control.size();
        std::string directive = trimmedDirective(control.substr(start, comma - start));
        if (directive == "no-store" || directive == "no-cache") return 0;
        // Only a bare run of digits counts, so "max-age=-1" leaves maxAge unchanged; a later valid
        // max-age wins, e.g. "max-age=5, max-age=60" gives 60.
        if (directive.rfind("max-age=", 0) == 0) {
            std::string value = directive.substr(8);
            if (!value.empty() && std::all_of(value.begin(), value.end(), ::isdigit))
                maxAge = std::strtod(value.c_str(), nullptr);
        }
        start = comma + 1;
    }
    return maxAge;
}

std::optional<HttpResponse> UrlCache::lookup(const std::string& url, double now) {
    std::lock_guard lock(mutex_);
    auto found = index_.find(url);
    if (found == index_.end()) return std::nullopt;
    // An entry whose expiry equals now is already stale.
    if (found->second->expires <= now) {
        evict(found->second);
        return std::nullopt;
    }
    // Moves the node to the front; list iterators, including the one held in index_, stay valid
    // across splice.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->response;
}

bool UrlCache::store(const std::string& url, const HttpResponse& response, double now) {
    double lifetime = freshnessLifetime(response);
    std::lock_guard lock(mutex_);
    // The old copy goes even when the new reply is refused, so a no-store reply also drops a stale
    // copy.
    if (auto found = index_.find(url); found != index_.end()) evict(found->second);
    // One body may take at most a quarter of capacity, 2 MiB with the default 8 MiB, so the loop
    // below stops before it reaches the entry just added.
    if (lifetime <= 0 || response.body.size() > capacity_ / 4) return false;
    entries_.push_front(Entry{url, response, now + lifetime});
    index_[url] = entries_.begin();
    size_ += response.body.size();
    while (size_ > capacity_ && !entries_.empty()) evict(std::prev(entries_.end()));
    return true;
}

void UrlCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    index_.clear();
    size_ = 0;
}

size_t UrlCache::size() const {
    std::lock_guard lock(mutex_);
    return size_;
}

void UrlCache::evict(std::list<Entry>::iterator it) {
    // it->url is read before the node is erased, because erase ends the node's lifetime.
    size_ -= it->response.body.size();
    index_.erase(it->url);
    entries_.erase(it);
}

} // namespace vk
