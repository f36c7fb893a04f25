#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace vk {

// The photo album: a folder of PNG pictures named IMG_0001.png,
// IMG_0002.png, ... A saved picture never replaces one that is there, and a
// reader never sees half a picture.
class PhotoAlbum {
public:
    explicit PhotoAlbum(std::filesystem::path folder);
    // The album in the app's data root (AppPaths photos).
    static PhotoAlbum system();

    // Saves PNG bytes as a new picture: its file, or why it was not saved
    // (bytes that are not a PNG, a folder that cannot be made or written).
    Result<std::filesystem::path> save(std::string_view png) const;
    // The same on the background queue; the completion runs on the main
    // queue.
    void saveAsync(std::string png, std::function<void(Status<> saved)> completion) const;

    // The pictures, oldest first.
    std::vector<std::filesystem::path> photos() const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace vk
