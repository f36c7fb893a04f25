#pragma once

namespace vk {

// The style sheet every page starts from, below the page's own styles:
// which elements are blocks, the heading sizes, margins of paragraphs and
// lists, link colour, tables. Pages override any of it.
struct WebStyleSheet {
    static const char* defaultCss();
};

} // namespace vk
