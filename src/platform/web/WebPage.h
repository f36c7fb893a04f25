#pragma once

#include <map>
#include <string>

namespace vk {

// A page as it arrived, ready to be laid out: its HTML in UTF-8, the
// address it came from (after redirects) and the style sheets it links to.
struct WebPage {
    std::string url;
    std::string html;
    // The same page without its own styles (<style>, <link>, style
    // attributes), laid out instead when its styles would make it too dear.
    std::string unstyledHtml;
    int status = 0;  // the reply's HTTP status; 0 for HTML given directly
    // Linked style sheets by absolute address; a sheet that failed is absent.
    std::map<std::string, std::string> styleSheets;
};

} // namespace vk
