#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace vk {

// An event-driven XML reader (expat). It reports element starts and ends
// and character text (the text of CDATA sections too, the predefined and
// numeric character references decoded); text may come in several pieces.
// Documents with a DOCTYPE are refused, so no entity is ever declared or
// expanded and nothing outside the document is ever fetched. Documents
// larger than the limit are refused before they are read.
class XmlReader {
public:
    static constexpr std::size_t kDefaultMaxBytes = 1 << 20;

    struct Events {
        std::function<void(const std::string& name)> startElement;
        std::function<void(const std::string& name)> endElement;
        std::function<void(std::string_view text)> characters;
    };

    // A failure says why (and where) the document was refused or broken.
    static Status<> read(std::string_view document, const Events& events,
                         std::size_t maxBytes = kDefaultMaxBytes);
};

} // namespace vk
