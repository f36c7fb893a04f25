#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vk {

class Image;

// One item of the ad banner.
struct ADViewModel {
    std::string url;                     // page address of the item
    std::string title;                   // caption (the banner shows none)
    std::string imageUrl;                // address of the picture
    std::shared_ptr<Image> placeImage;   // shown until the picture arrives
    std::optional<std::string> ViewTime; // the ad's view time as the service sent it
};

} // namespace vk
