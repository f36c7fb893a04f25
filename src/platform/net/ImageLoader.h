#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vk {

class Image;

// Loads pictures by address for image views and pop-ups. A picture comes
// from the memory cache, else from the disk cache (Caches/Images under the
// app's data root), else from the network through HttpClient; a picture that
// decodes is kept in both caches, a failed load in neither. Requests for an
// address that is already loading wait for that one load. Pictures decode
// one at a time. The memory cache holds at most memoryCapacity bytes of
// pixels: over it, the pictures nothing else holds (none on screen) go
// first, used longest ago first, and pictures in use only after them. The
// disk cache holds at most its capacity: the pictures used longest ago go
// first.
class ImageLoader {
public:
    using Completion = std::function<void(std::shared_ptr<Image>)>;

    static ImageLoader& shared();

    // Main thread (other threads are moved there). The completion runs on the
    // main queue, never inside this call, with the image or nullptr.
    void load(const std::string& url, Completion completion);
    // The image in the memory cache, or nullptr. Main thread.
    std::shared_ptr<Image> cachedImage(const std::string& url);
    // Forgets the memory cache (the disk cache stays). Main thread.
    void clearMemory();

    // Removes the pictures used longest ago from the disk cache until it
    // holds at most its capacity. Any thread; the app calls it at start.
    void trimDiskCache();
    // Bytes of files the disk cache keeps (diskCapacity unless set). Any thread.
    void setDiskCapacity(std::uintmax_t bytes) { diskCapacity_ = bytes; }

    static constexpr double requestTimeout = 30;  // seconds
    static constexpr size_t memoryCapacity = 32 * 1024 * 1024;  // bytes of pixels
    static constexpr std::uintmax_t diskCapacity = 64 * 1024 * 1024;  // bytes of files

private:
    ImageLoader() = default;
    void finish(const std::string& url, std::shared_ptr<Image> image);
    void remember(const std::string& url, std::shared_ptr<Image> image);
    static std::filesystem::path cacheFile(const std::string& url);
    static std::filesystem::path cacheFolder();

    struct Entry {
        std::string url;
        std::shared_ptr<Image> image;
        size_t cost;
    };
    // Takes the entry out of the memory cache; the entry after it.
    std::list<Entry>::iterator forget(std::list<Entry>::iterator entry);

    std::list<Entry> memory_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> memoryIndex_;
    size_t memoryCost_ = 0;
    std::unordered_map<std::string, std::vector<Completion>> waiting_;
    std::atomic<std::uintmax_t> diskCapacity_{diskCapacity};
    std::mutex diskMutex_;  // one trim at a time
};

} // namespace vk
