/*
 * Resolves names to files in one asset folder and decodes images on demand. image() looks in
 * entries_, which keeps a weak reference per name so live copies are shared, plus a flag for names
 * that failed. On a miss it calls load(), which tries the @2x file before the plain one. keep()
 * then holds small images in kept_, a most-recently-used list bounded by kKeptBytes, so they
 * outlive their callers. setDirectory() and clearCache() empty all of this state, so later calls
 * read from disk again.
 */
#include "platform/render/AssetCatalog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/render/Image.h"

#ifndef VELKOR_ASSET_DIR
#define VELKOR_ASSET_DIR "assets"
#endif

namespace vk {

namespace {

std::string defaultDirectory() {
    // A variable that is set but empty falls back to the build-time folder.
    if (const char* env = std::getenv("VELKOR_ASSET_DIR"); env && *env) return env;
    return VELKOR_ASSET_DIR;
}

// Refuses separators, NUL and the dot entries, so the name is joined onto the folder as a single
// component.
bool validName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

bool readFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

} // namespace

AssetCatalog& AssetCatalog::shared() {
    static AssetCatalog* catalog = new AssetCatalog();  // lives as long as the process
    return *catalog;
}

AssetCatalog::AssetCatalog() : directory_(defaultDirectory()) {}

std::string AssetCatalog::directory() const {
    std::lock_guard lock(mutex_);
    return directory_;
}

void AssetCatalog::setDirectory(const std::string& path) {
    std::lock_guard lock(mutex_);
    directory_ = path.empty() ? defaultDirectory() : path;
    entries_.clear();
    kept_.clear();
    keptBytes_ = 0;
}

void AssetCatalog::clearCache() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    kept_.clear();
    keptBytes_ = 0;
}

std::size_t AssetCatalog::keptBytes() const {
    std::lock_guard lock(mutex_);
    return keptBytes_;
}

std::shared_ptr<Image> AssetCatalog::image(const std::string& name) {
    std::lock_guard lock(mutex_);
    // operator[] adds an entry for any name asked for, valid or not, so the missing flag can be
    // set on it.
    Entry& entry = entries_[name];
    // A name that failed once returns at once, so its warning is logged once until the cache is
    // cleared or the folder changes.
    if (entry.missing) return nullptr;
    auto image = entry.image.lock();
    if (!image) {
        image = validName(name) ? load(name) : nullptr;
        if (!image) {
            log::warning("no image asset named \"" + name + "\" in " + directory_);
            entry.missing = true;
            return nullptr;
        }
        entry.image = image;
    }
    // This also runs on every hit, so a reused image moves to the front of kept_.
    keep(name, image);
    return image;
}

void AssetCatalog::keep(const std::string& name, const std::shared_ptr<Image>& image) {
    auto bytesOf = [](const Image& i) { return std::size_t(i.pixelWidth()) * std::size_t(i.pixelHeight()) * 4; };
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->first != name) continue;
        // An image that is already kept only changes place; keptBytes_ stays the same.
        kept_.splice(kept_.begin(), kept_, it);  // the newest again
        return;
    }
    const std::size_t bytes = bytesOf(*image);
    // kKeptBytes is 2 << 20 (2 MiB), so the cut is 512 KiB. A 256x512 image of exactly 524288
    // bytes is kept; a 512x512 image (1 MiB) is not, and it is freed once no caller holds it.
    if (bytes > kKeptBytes / 4) return;
    kept_.emplace_front(name, image);
    keptBytes_ += bytes;
    while (keptBytes_ > kKeptBytes && !kept_.empty()) {
        keptBytes_ -= bytesOf(*kept_.back().second);
        kept_.pop_back();
    }
}

std::optional<std::filesystem::path> AssetCatalog::resource(const std::string& name, const std::string& type) const {
    if (!validName(name) || !validName(type)) return std::nullopt;
    // directory() takes mutex_ itself; this const method holds no lock of its own.
    std::filesystem::path file = std::filesystem::path(directory()) / (name + "." + type);
    std::error_code error;
    // The error_code overload reports problems as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return file;
}

std::shared_ptr<Image> AssetCatalog::load(const std::string& name) const {
    // directory_ is read directly because image() already holds mutex_; calling directory() here
    // would lock the same mutex a second time.
    const std::filesystem::path dir(directory_);
    for (auto [suffix, scale] : {std::pair{"@2x.png", 2.0}, std::pair{".png", 1.0}}) {
        std::string bytes;
        if (!readFile(dir / (name + suffix), bytes)) continue;
        if (auto image = Image::decode(bytes, scale)) return image;
        // A @2x file that does not decode is logged, and the loop goes on to the plain file.
        log::warning("image asset \"" + name + suffix + "\" does not decode");
    }
    return nullptr;
}

} // namespace vk
