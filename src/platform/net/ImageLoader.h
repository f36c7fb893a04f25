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
// from memory, else from the disk cache (Caches/Images under the app's data
// root), else from the network through HttpClient; a picture that decodes is
// kept on disk, a failed load nowhere. Requests for an address that is
// already loading wait for that one load. Pictures decode one at a time.
// A decoded picture is shared by everyone who asks for it while one of them
// holds it; once nobody does, only the pictures used last whose pixels fit
// kKeptBytes stay decoded (a list's row pictures while it scrolls back and
// forth), so a screen's large pictures go with the screen and come back
// from the disk when asked again. The disk cache holds at most its
// capacity: the pictures used longest ago go first.
class ImageLoader {
public:
    using Completion = std::function<void(std::shared_ptr<Image>)>;

    static ImageLoader& shared();

    // Main thread (other threads are moved there). The completion runs on the
    // main queue, never inside this call, with the image or nullptr.
    void load(const std::string& url, Completion completion);
    // The decoded image, held by someone or kept, or nullptr. Main thread.
    std::shared_ptr<Image> cachedImage(const std::string& url);
    // Lets go of the pictures kept for nobody and forgets the held ones (the
    // disk cache stays). Main thread.
    void clearMemory();
    // The bytes of pixels of the pictures kept now for nobody. Main thread.
    size_t keptBytes() const { return keptBytes_; }

    // Removes the pictures used longest ago from the disk cache until it
    // holds at most its capacity. Any thread; the app calls it at start.
    void trimDiskCache();
    // Bytes of files the disk cache keeps (diskCapacity unless set). Any thread.
    void setDiskCapacity(std::uintmax_t bytes) { diskCapacity_ = bytes; }

    static constexpr double requestTimeout = 30;  // seconds
    // The bytes of pixels kept decoded for pictures nobody holds: a few
    // full-width row pictures (640 x 396 pixels, about 1 MB each). A picture
    // larger than a quarter of it (a full-screen one) is not kept once
    // nobody holds it.
    static constexpr size_t kKeptBytes = 4 << 20;
    static constexpr std::uintmax_t diskCapacity = 64 * 1024 * 1024;  // bytes of files

private:
    ImageLoader() = default;
    void finish(const std::string& url, std::shared_ptr<Image> image);
    void remember(const std::string& url, std::shared_ptr<Image> image);
    static std::filesystem::path cacheFile(const std::string& url);
    static std::filesystem::path cacheFolder();

    // Keeps the picture as the one used last for nobody, within kKeptBytes.
    void keep(const std::string& url, const std::shared_ptr<Image>& image);

    // Every decoded picture while someone holds it.
    std::unordered_map<std::string, std::weak_ptr<Image>> decoded_;
    // The pictures used last, newest first, kept for nobody.
    std::list<std::pair<std::string, std::shared_ptr<Image>>> kept_;
    size_t keptBytes_ = 0;
    std::unordered_map<std::string, std::vector<Completion>> waiting_;
    std::atomic<std::uintmax_t> diskCapacity_{diskCapacity};
    std::mutex diskMutex_;  // one trim at a time
};

} // namespace vk
