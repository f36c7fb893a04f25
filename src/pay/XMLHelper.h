#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace vk {

// Flattens a WeChat Pay XML reply into element name -> text: the text of
// every element that holds no element of its own (CDATA included, entities
// decoded); an element met twice keeps its last text.
class XMLHelper {
public:
    // Reads the reply afresh; a failure (malformed, truncated, a DOCTYPE,
    // too large) leaves the dictionary empty.
    Status<> startParse(const std::string& data);
    const std::map<std::string, std::string>& getDict() const { return dictionary_; }

private:
    std::map<std::string, std::string> dictionary_;
    std::string contentString_;
    std::vector<bool> hasChildren_;
};

} // namespace vk
