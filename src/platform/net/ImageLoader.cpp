/*
 * Loads pictures by address. It answers from memory first, then from a disk cache file named by
 * the SHA-256 of the address, then from the network through HttpClient. Reads, decodes and writes
 * run on the global queue, and every outcome comes back to finish() on the main queue. waiting_
 * groups callers by address so that one load serves them all. decoded_ finds any picture someone
 * still holds, and kept_ holds a byte-bounded list of recent ones. trimDiskCache() runs after each
 * new disk write and deletes the files written longest ago first.
 */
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

// Hex-encodes the SHA-256 of the text, high nibble first, two lower-case digits per byte, so a
// cache file name is 64 characters of 0-9a-f whatever the address holds.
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
    // The mutex is static, so this one lock orders every decode coming from the disk tasks and the
    // HTTP callbacks.
    static std::mutex decoding;
    std::lock_guard lock(decoding);
    return Image::decode(bytes);
}

} // namespace

// Queued blocks and worker tasks reach the loader only through shared(), never through a captured
// this.
ImageLoader& ImageLoader::shared() {
    static ImageLoader* loader = new ImageLoader();  // lives for the whole process
    return *loader;
}

std::filesystem::path ImageLoader::cacheFolder() { return AppPaths::current().caches() / "Images"; }

// The address is hashed as given, so two spellings of one address (letter case, escaping) get two
// files.
std::filesystem::path ImageLoader::cacheFile(const std::string& url) { return cacheFolder() / sha256Hex(url); }

// The last write time stands for last use because load() touches the file on each disk hit.
// Example: capacity 64 MB and files of 30, 30 and 10 MB written in that order total 70 MB. Only
// the first is deleted, which leaves 40 MB.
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
    // A listing that fails, as for a missing folder, ends the loop with what was gathered so far,
    // so an absent folder trims nothing.
    for (fs::directory_iterator it(cacheFolder(), why), end; !why && it != end; it.increment(why)) {
        std::error_code fileWhy;
        if (!it->is_regular_file(fileWhy)) continue;
        File file{it->path(), it->last_write_time(fileWhy), it->file_size(fileWhy)};
        // The three queries share fileWhy, so a failure in any of them skips the entry.
        if (fileWhy) continue;  // gone meanwhile
        total += file.size;
        files.push_back(std::move(file));
    }
    // Read once, so a concurrent setDiskCapacity() cannot move the target during a pass.
    const std::uintmax_t capacity = diskCapacity_;
    if (total <= capacity) return;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.used < b.used; });
    for (const File& file : files) {
        if (total <= capacity) break;
        std::error_code removeWhy;
        // A file counts as freed when it is removed now or is already gone. A file that cannot be
        // removed stays in the total, and the loop goes on to the next-oldest.
        if (fs::remove(file.path, removeWhy) || !fs::exists(file.path, removeWhy)) total -= file.size;
    }
}

void ImageLoader::load(const std::string& url, Completion completion) {
    // Off the main thread the call reposts itself, so waiting_, decoded_ and kept_ are only
    // touched on the main thread.
    if (!RunLoop::main().isMainThread()) {
        Queue::main().async([url, completion = std::move(completion)]() mutable {
            shared().load(url, std::move(completion));
        });
        return;
    }
    if (auto image = cachedImage(url)) {
        // A memory hit still answers through the queue, so the completion never runs inside
        // load().
        if (completion) Queue::main().async([completion = std::move(completion), image] { completion(image); });
        return;
    }
    // try_emplace adds an empty list only for a new address. Only that caller starts a load; later
    // callers just append their completion.
    auto [waiting, first] = waiting_.try_emplace(url);
    waiting->second.push_back(std::move(completion));
    if (!first) return;  // already loading

    Queue::global().async([url, file = cacheFile(url)] {
        // A cache file that is missing, unreadable or undecodable falls through to the network.
        if (auto bytes = readFile(file)) {
            if (auto image = decodeOneAtATime(*bytes)) {
                // Used now: the copy goes after those used longer ago.
                std::error_code why;
                std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), why);
                // Moved: the picture is the main thread's alone once posted.
                Queue::main().async([url, image = std::move(image)] { shared().finish(url, image); });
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
            // Only a reply that decodes is written to disk, so an error page or non-image body is
            // never cached. A failed write only logs; the picture is still delivered.
            if (image) {
                std::error_code why;
                if (!writeFileAtomically(file, response.body, &why))
                    log::warning("image cache: cannot write " + file.string() + ": " + why.message());
                else
                    shared().trimDiskCache();
            } else {
                // Url::forLog keeps the query, which may carry credentials, out of the log.
                log::warning("image load failed: " + Url::forLog(url) + " status " +
                             std::to_string(response.status) + " " + response.error.description);
            }
            Queue::main().async([url, image = std::move(image)] { shared().finish(url, image); });
        });
    });
}

void ImageLoader::finish(const std::string& url, std::shared_ptr<Image> image) {
    // The image enters the memory caches before any completion runs, so a completion that calls
    // cachedImage() finds it. A failed load leaves nothing in memory.
    if (image) remember(url, image);
    auto found = waiting_.find(url);
    if (found == waiting_.end()) return;
    // The list is moved out and its entry erased before the completions run. A completion that
    // calls load() for the same address therefore starts a new load instead of joining this
    // finished one.
    std::vector<Completion> completions = std::move(found->second);
    waiting_.erase(found);
    for (auto& completion : completions)
        if (completion) completion(image);
}

std::shared_ptr<Image> ImageLoader::cachedImage(const std::string& url) {
    auto found = decoded_.find(url);
    if (found == decoded_.end()) return nullptr;
    // A hit refreshes the picture's place in kept_, so a lookup counts as use.
    auto image = found->second.lock();
    if (!image) {
        decoded_.erase(found);
        return nullptr;
    }
    keep(url, image);
    return image;
}

void ImageLoader::remember(const std::string& url, std::shared_ptr<Image> image) {
    // Pictures nobody holds any more leave the index as new ones arrive.
    std::erase_if(decoded_, [](const auto& entry) { return entry.second.expired(); });
    // Replaces any earlier entry for the address, even one whose picture is still held elsewhere.
    decoded_[url] = image;
    keep(url, image);
}

void ImageLoader::keep(const std::string& url, const std::shared_ptr<Image>& image) {
    // kept_ is a most-recent-first list, and keptBytes_ is the sum of width × height × 4 over its
    // pictures. Example: a 640 × 396 picture counts 1,013,760 bytes. Four of them fit in
    // 4,194,304, and a fifth pushes out the oldest.
    auto bytesOf = [](const Image& i) { return size_t(i.pixelWidth()) * size_t(i.pixelHeight()) * 4; };
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->first != url) continue;
        if (it->second == image) {
            kept_.splice(kept_.begin(), kept_, it);  // the newest again
            return;
        }
        keptBytes_ -= bytesOf(*it->second);  // an older copy of the address
        kept_.erase(it);
        // An address appears at most once in kept_, so the search stops here.
        break;
    }
    const size_t bytes = bytesOf(*image);
    // A picture over 1,048,576 bytes is not kept. If an older copy was just removed above, the
    // address then has no entry in kept_.
    if (bytes > kKeptBytes / 4) return;
    kept_.emplace_front(url, image);
    keptBytes_ += bytes;
    // Evicts from the back, the least recently used end. The picture just added is at most a
    // quarter of the limit and sits at the front, so it always survives.
    while (keptBytes_ > kKeptBytes && !kept_.empty()) {
        keptBytes_ -= bytesOf(*kept_.back().second);
        kept_.pop_back();
    }
}

void ImageLoader::clearMemory() {
    // Pictures held elsewhere stay alive, but later lookups miss them and reload from disk. Loads
    // in flight still reach finish().
    decoded_.clear();
    kept_.clear();
    keptBytes_ = 0;
}

} // namespace vk
