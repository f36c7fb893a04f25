#include "pay/XMLHelper.h"

#include "platform/xml/XmlReader.h"

namespace vk {

Status<> XMLHelper::startParse(const std::string& data) {
    dictionary_.clear();
    contentString_.clear();
    hasChildren_.clear();
    XmlReader::Events events;
    events.startElement = [this](const std::string&) {
        if (!hasChildren_.empty()) hasChildren_.back() = true;
        hasChildren_.push_back(false);
        contentString_.clear();
    };
    events.characters = [this](std::string_view text) { contentString_.append(text); };
    events.endElement = [this](const std::string& name) {
        const bool container = !hasChildren_.empty() && hasChildren_.back();
        if (!hasChildren_.empty()) hasChildren_.pop_back();
        if (!container) dictionary_[name] = contentString_;
        contentString_.clear();
    };
    Status<> read = XmlReader::read(data, events);
    if (!read) dictionary_.clear();
    return read;
}

} // namespace vk
