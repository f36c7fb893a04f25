#pragma once

#include <cstddef>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vk {

class Image;

// The app's image assets: PNG files in one folder, "name@2x.png" (scale 2)
// preferred over "name.png" (scale 1). The folder is the build's generated
// asset folder unless the environment variable VELKOR_ASSET_DIR or
// setDirectory() names another. A decoded image is shared by everyone who
// asks for it while one of them holds it; once nobody does, only the images
// used last whose pixels fit the catalog's byte bound stay decoded (small
// icons), so a screen's large pictures go with the screen. A missing asset
// gives nullptr and one line in the system log, once. Thread-safe.
class AssetCatalog {
public:
    static AssetCatalog& shared();

    std::string directory() const;
    // An empty path goes back to the default folder. Forgets loaded images.
    void setDirectory(const std::string& path);

    // nullptr when there is no such asset (also for names that are empty or
    // hold a path separator).
    std::shared_ptr<Image> image(const std::string& name);

    // The folder's other resource files, such as sounds: the path of
    // "name.type" when that file exists, nothing otherwise (also for names
    // or types that are empty or hold a path separator).
    std::optional<std::filesystem::path> resource(const std::string& name, const std::string& type) const;

    void clearCache();

    // The bytes of pixels kept decoded for images nobody holds; an image
    // larger than a quarter of it is not kept once nobody holds it.
    static constexpr std::size_t kKeptBytes = 2 << 20;
    // The bytes of pixels of the images kept now for nobody.
    std::size_t keptBytes() const;

private:
    AssetCatalog();
    std::shared_ptr<Image> load(const std::string& name) const;
    void keep(const std::string& name, const std::shared_ptr<Image>& image);

    struct Entry {
        std::weak_ptr<Image> image;
        bool missing = false;
    };
    mutable std::mutex mutex_;
    std::string directory_;
    std::map<std::string, Entry> entries_;
    // The images used last, newest first, with their bytes of pixels.
    std::list<std::pair<std::string, std::shared_ptr<Image>>> kept_;
    std::size_t keptBytes_ = 0;
};

} // namespace vk
