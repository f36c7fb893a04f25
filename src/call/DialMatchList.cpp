#include "call/DialMatchList.h"

namespace vk {

namespace {

bool contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.size() >= part.size() && text.find(part) != std::string_view::npos;
}

} // namespace

void DialMatchList::setRecords(std::vector<CallHistoryModel> records) {
    records_ = std::move(records);
    search(std::string(text_));
}

void DialMatchList::setContacts(std::vector<DialContact> contacts) {
    contacts_ = std::move(contacts);
    search(std::string(text_));
}

void DialMatchList::search(std::string_view text) {
    text_ = text;
    rows_.clear();
    if (text.empty()) return;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (contains(records_[i].CallNo, text)) rows_.push_back({false, static_cast<std::uint32_t>(i)});
    }
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        if (contains(contacts_[i].phoneNumber, text)) rows_.push_back({true, static_cast<std::uint32_t>(i)});
    }
}

CallHistoryModel DialMatchList::rowAt(std::size_t index) const {
    if (index >= rows_.size()) return {};
    const Row& row = rows_[index];
    if (!row.contact) return records_[row.index];
    const DialContact& contact = contacts_[row.index];
    CallHistoryModel model;
    model.CallNoName = contact.compositeName;
    model.CallNo = contact.phoneNumber;
    return model;
}

bool DialMatchList::isContactRow(std::size_t index) const { return index < rows_.size() && rows_[index].contact; }

} // namespace vk
