#pragma once

#include <filesystem>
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
// setDirectory() names another. Images are decoded once and kept; a missing
// asset gives nullptr and one line in the system log. Thread-safe.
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

private:
    AssetCatalog();
    std::shared_ptr<Image> load(const std::string& name) const;

    mutable std::mutex mutex_;
    std::string directory_;
    std::map<std::string, std::shared_ptr<Image>> cache_;  // nullptr: known missing
};

} // namespace vk
