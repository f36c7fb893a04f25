#include "platform/net/ImageLoader.h"

#include <openssl/evp.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"
#include "platform/render/Image.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"

namespace vk {

namespace {

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

// Pictures decode one at a time: what decoding takes at once (the full
// picture and its copy at the screen's size) is that of one picture, however
// many arrive together.
std::shared_ptr<Image> decodeOneAtATime(const std::string& bytes) {
    static std::mutex decoding;
    std::lock_guard lock(decoding);
    return Image::decode(bytes);
}

} // namespace

ImageLoader& ImageLoader::shared() {
    static ImageLoader* loader = new ImageLoader();  // lives for the whole process
    return *loader;
}

std::filesystem::path ImageLoader::cacheFolder() { return AppPaths::current().caches() / "Images"; }

std::filesystem::path ImageLoader::cacheFile(const std::string& url) { return cacheFolder() / sha256Hex(url); }

void ImageLoader::trimDiskCache() {
    namespace fs = std::filesystem;
    struct File {
        fs::path path;
        fs::file_time_type used;
        std::uintmax_t size;
    };
    std::lock_guard lock(diskMutex_);
    std::error_code why;
    std::vector<File> files;
    std::uintmax_t total = 0;
    for (fs::directory_iterator it(cacheFolder(), why), end; !why && it != end; it.increment(why)) {
        std::error_code fileWhy;
        if (!it->is_regular_file(fileWhy)) continue;
        File file{it->path(), it->last_write_time(fileWhy), it->file_size(fileWhy)};
        if (fileWhy) continue;  // gone meanwhile
        total += file.size;
        files.push_back(std::move(file));
    }
    const std::uintmax_t capacity = diskCapacity_;
    if (total <= capacity) return;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    for (const File& file : files) {
        if (total <= capacity) break;
        std::error_code removeWhy;
        if (fs::remove(file.path, removeWhy) || !fs::exists(file.path, removeWhy)) total -= file.size;
    }
}

void ImageLoader::load(const std::string& url, Completion completion) {
    if (!RunLoop::main().isMainThread()) {
        Queue::main().async([url, completion = std::move(completion)]() mutable {
            shared().load(url, std::move(completion));
        });
        return;
    }
    if (auto image = cachedImage(url)) {
        if (completion) Queue::main().async([completion = std::move(completion), image] { completion(image); });
        return;
    }
    auto [waiting, first] = waiting_.try_emplace(url);
    waiting->second.push_back(std::move(completion));
    if (!first) return;  // already loading

    Queue::global().async([url, file = cacheFile(url)] {
        if (auto bytes = readFile(file)) {
            if (auto image = decodeOneAtATime(*bytes)) {
                // Used now: the copy goes after those used longer ago.
                std::error_code why;
                std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), why);
                Queue::main().async([url, image] { shared().finish(url, image); });
                return;
            }
        }
        HttpRequest request;
        request.url = url;
        request.timeout = requestTimeout;
        request.maxReplyBytes = HttpRequest::kPictureReplyLimit;
        HttpClient::shared().send(std::move(request), [url, file](const HttpResponse& response) {
            std::shared_ptr<Image> image;
            if (response.hasSuccessStatus()) image = decodeOneAtATime(response.body);
            if (image) {
                std::error_code why;
                if (!writeFileAtomically(file, response.body, &why))
                    log::warning("image cache: cannot write " + file.string() + ": " + why.message());
                else
                    shared().trimDiskCache();
            } else {
                log::warning("image load failed: " + Url::forLog(url) + " status " +
                             std::to_string(response.status) + " " + response.error.description);
            }
            Queue::main().async([url, image] { shared().finish(url, image); });
        });
    });
}

void ImageLoader::finish(const std::string& url, std::shared_ptr<Image> image) {
    if (image) remember(url, image);
    auto found = waiting_.find(url);
    if (found == waiting_.end()) return;
    std::vector<Completion> completions = std::move(found->second);
    waiting_.erase(found);
    for (auto& completion : completions)
        if (completion) completion(image);
}

std::shared_ptr<Image> ImageLoader::cachedImage(const std::string& url) {
    auto found = memoryIndex_.find(url);
    if (found == memoryIndex_.end()) return nullptr;
    memory_.splice(memory_.begin(), memory_, found->second);
    return found->second->image;
}

void ImageLoader::remember(const std::string& url, std::shared_ptr<Image> image) {
    if (auto found = memoryIndex_.find(url); found != memoryIndex_.end()) {
        memoryCost_ -= found->second->cost;
        memory_.erase(found->second);
        memoryIndex_.erase(found);
    }
    size_t cost = size_t(image->pixelWidth()) * size_t(image->pixelHeight()) * 4;
    if (cost > memoryCapacity) return;
    memory_.push_front(Entry{url, std::move(image), cost});
    memoryIndex_[url] = memory_.begin();
    memoryCost_ += cost;
    // Over the budget, pictures that nothing else holds go first, used
    // longest ago first: letting go of a picture on screen frees nothing.
    // Only then do pictures in use leave the cache.
    for (auto it = memory_.end(); memoryCost_ > memoryCapacity && it != memory_.begin();) {
        --it;
        if (it->image.use_count() > 1) continue;
        it = forget(it);
    }
    while (memoryCost_ > memoryCapacity) forget(std::prev(memory_.end()));
}

std::list<ImageLoader::Entry>::iterator ImageLoader::forget(std::list<Entry>::iterator entry) {
    memoryCost_ -= entry->cost;
    memoryIndex_.erase(entry->url);
    return memory_.erase(entry);
}

void ImageLoader::clearMemory() {
    memory_.clear();
    memoryIndex_.clear();
    memoryCost_ = 0;
}

} // namespace vk
