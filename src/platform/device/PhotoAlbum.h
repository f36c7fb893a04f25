#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The photo album: a folder of PNG pictures named IMG_0001.png,
// IMG_0002.png, ... A saved picture never replaces one that is there, and a
// reader never sees half a picture.
class PhotoAlbum {
public:
    explicit PhotoAlbum(std::filesystem::path folder);
    // The album in the app's data root (AppPaths photos).
    static PhotoAlbum system();

    struct SaveResult {
        std::filesystem::path file;        // the new picture, when saved
        std::optional<std::string> error;  // why it was not saved
        bool ok() const { return !error; }
    };

    // Saves PNG bytes as a new picture. Bytes that are not a PNG, and a
    // folder that cannot be made or written, give an error.
    SaveResult save(std::string_view png) const;
    // The same on the background queue; the completion runs on the main
    // queue with the error, nothing when saved.
    void saveAsync(std::string png, std::function<void(std::optional<std::string> error)> completion) const;

    // The pictures, oldest first.
    std::vector<std::filesystem::path> photos() const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace vk
