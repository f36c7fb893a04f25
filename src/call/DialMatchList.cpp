/*
 * Holds shared record and contact lists and the rows matching the last typed text. Each row names
 * which list it points into and at what position. setRecords and setContacts swap in a list and
 * search again with the held text. match() is a static pass that touches no member, so it can run
 * off the main thread, and show() installs lists together with rows already computed for them.
 * rowAt turns a row back into a call record, building one from a contact's name and number.
 */
#include "call/DialMatchList.h"

namespace vk {

namespace {

// An empty part never matches. The size test only skips find() when the part is longer than the
// text.
bool contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.size() >= part.size() && text.find(part) != std::string_view::npos;
}

// Shared empty lists stand in for a list never set, so records() and contacts() can always hand
// back a reference.
const std::vector<CallHistoryModel>& noRecords() {
    static const std::vector<CallHistoryModel> none;
    return none;
}

const std::vector<DialContact>& noContacts() {
    static const std::vector<DialContact> none;
    return none;
}

} // namespace

const std::vector<CallHistoryModel>& DialMatchList::records() const { return records_ ? *records_ : noRecords(); }

const std::vector<DialContact>& DialMatchList::contacts() const { return contacts_ ? *contacts_ : noContacts(); }

void DialMatchList::setRecords(std::vector<CallHistoryModel> records) {
    records_ = std::make_shared<const std::vector<CallHistoryModel>>(std::move(records));
    // Passes a copy so the view given to search() does not point into text_, which search()
    // overwrites.
    search(std::string(text_));
}

void DialMatchList::setContacts(std::vector<DialContact> contacts) {
    contacts_ = std::make_shared<const std::vector<DialContact>>(std::move(contacts));
    search(std::string(text_));
}

void DialMatchList::search(std::string_view text) {
    text_ = text;
    rows_ = match(records(), contacts(), text);
}

std::vector<DialMatchList::Row> DialMatchList::match(const std::vector<CallHistoryModel>& records,
                                                     const std::vector<DialContact>& contacts, std::string_view text) {
    std::vector<Row> rows;
    // An empty text yields no rows at all, rather than every number.
    if (text.empty()) return rows;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (contains(records[i].CallNo, text)) rows.push_back({false, static_cast<std::uint32_t>(i)});
    }
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        if (contains(contacts[i].phoneNumber, text)) rows.push_back({true, static_cast<std::uint32_t>(i)});
    }
    return rows;
}

void DialMatchList::show(Records records, Contacts contacts, std::string text, std::vector<Row> rows) {
    records_ = std::move(records);
    contacts_ = std::move(contacts);
    text_ = std::move(text);
    rows_ = std::move(rows);
}

CallHistoryModel DialMatchList::rowAt(std::size_t index) const {
    if (index >= rows_.size()) return {};
    const Row& row = rows_[index];
    // A row's index is valid only against the lists held with it, which is why show() takes lists
    // and rows together.
    if (!row.contact) return records()[row.index];
    const DialContact& contact = contacts()[row.index];
    CallHistoryModel model;
    model.CallNoName = contact.compositeName;
    model.CallNo = contact.phoneNumber;
    return model;
}

bool DialMatchList::isContactRow(std::size_t index) const { return index < rows_.size() && rows_[index].contact; }

} // namespace vk
