#pragma once

#include <memory>
#include <string>

namespace vk {

class Image;

// The content of one share.
struct ShareHelperModel {
    std::string title;    // shown by the target platform
    std::string content;  // the share text
    std::string url;      // the link opened from the share
    std::shared_ptr<const Image> image;         // none: no picture
    std::shared_ptr<const Image> defaultImage;  // kept with the share, never sent
};

} // namespace vk
