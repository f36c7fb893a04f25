#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Font.h"

namespace vk {

// UTF-8 text with font and colour runs. Run ranges are in UTF-8 bytes of
// `text`; where no run says otherwise, the label's own font and colour hold.
struct AttributedString {
    struct Run {
        size_t start = 0, length = 0;
        std::optional<Font> font;
        std::optional<Color> color;
        bool operator==(const Run&) const = default;
    };

    std::string text;
    std::vector<Run> runs;

    bool operator==(const AttributedString&) const = default;
    bool empty() const { return text.empty(); }
};

} // namespace vk
