#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/CallHistoryModel.h"
#include "model/DialContact.h"

namespace vk {

// The dial screen's matches for the typed digits: first every call record
// whose number contains them, oldest first, then every contact number that
// contains them, in the address book's order. Duplicates stay. The rows
// refer to the records and contacts held here, which are shared, never
// copied: a heavy user's lists are held once. Replacing the records or the
// contacts searches them again for the last text, so the rows always stand
// for what is held; a screen that matches off the main thread (match())
// hands the lists, the text and their rows over together (show()).
class DialMatchList {
public:
    using Records = std::shared_ptr<const std::vector<CallHistoryModel>>;
    using Contacts = std::shared_ptr<const std::vector<DialContact>>;
    struct Row {
        bool contact = false;
        std::uint32_t index = 0;
    };

    void setRecords(std::vector<CallHistoryModel> records);
    void setContacts(std::vector<DialContact> contacts);
    const std::vector<CallHistoryModel>& records() const;
    const std::vector<DialContact>& contacts() const;

    // Replaces the rows with the matches of `text` (none for an empty text).
    void search(std::string_view text);
    // The text of the last search.
    const std::string& text() const { return text_; }

    // The rows of the matches of `text` in the lists (any thread).
    static std::vector<Row> match(const std::vector<CallHistoryModel>& records, const std::vector<DialContact>& contacts,
                                  std::string_view text);
    // Holds the lists (nullptr: empty) with the rows match() gave for them
    // and `text`.
    void show(Records records, Contacts contacts, std::string text, std::vector<Row> rows);

    std::size_t count() const { return rows_.size(); }
    // The row as a call record: a record as stored, or a contact's name and
    // number without a call time. An empty record when out of range.
    CallHistoryModel rowAt(std::size_t index) const;
    // Whether the row is a contact (no call time).
    bool isContactRow(std::size_t index) const;

private:
    Records records_;
    Contacts contacts_;
    std::vector<Row> rows_;
    std::string text_;
};

} // namespace vk
