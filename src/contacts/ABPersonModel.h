#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/AddressBookPerson.h"

namespace vk {

class AddressBookStore;
class Image;

// One phone number of a person as read from the address book.
struct ABPhoneEntry {
    std::optional<std::string> label;  // as the user reads it ("手机"); none when the number has no label
    std::string phoneNumber;           // as stored
    bool operator==(const ABPhoneEntry&) const = default;
};

// The numbers of one person. Reading gives one model per number, and the
// models of one person share one list: copying a model copies no number; a
// model that changes its list gets a list of its own first.
class ABPhoneList {
public:
    using const_iterator = std::vector<ABPhoneEntry>::const_iterator;

    ABPhoneList() = default;
    ABPhoneList(std::initializer_list<ABPhoneEntry> entries);

    std::size_t size() const { return entries_ ? entries_->size() : 0; }
    bool empty() const { return size() == 0; }
    const ABPhoneEntry& operator[](std::size_t i) const { return (*entries_)[i]; }
    const ABPhoneEntry& front() const { return entries_->front(); }
    const ABPhoneEntry& back() const { return entries_->back(); }
    const_iterator begin() const;
    const_iterator end() const;

    void reserve(std::size_t count) { own().reserve(count); }
    void push_back(ABPhoneEntry entry) { own().push_back(std::move(entry)); }
    ABPhoneEntry& emplace_back() { return own().emplace_back(); }
    void clear() { entries_.reset(); }

    bool operator==(const ABPhoneList& other) const;
    friend bool operator==(const ABPhoneList& list, const std::vector<ABPhoneEntry>& entries);

private:
    std::vector<ABPhoneEntry>& own();
    std::shared_ptr<std::vector<ABPhoneEntry>> entries_;
};

// One person of the address book as the app sees it. Reading gives one
// model per phone number (see ABDataManager); models are plain values, and
// the models of one person share its numbers, rarer names and picture.
class ABPersonModel {
public:
    ABPersonModel();

    // A model of the person (initWithRecord): ids, names, picture and
    // numbers; phoneNumber is left for the reader to set.
    static ABPersonModel initWithRecord(const AddressBookPerson& record, const AddressBookStore& book);
    // The same from a person read for a list, whose names and picture it
    // takes over; the composite name in the given format.
    static ABPersonModel initWithRecord(AddressBookPerson&& record, NameOrder compositeNameFormat);
    // A new person for the address book (no record id yet): first and last
    // name, the PNG of userImage when there is one, and the numbers of
    // `phone`, each with the label at the same position of phoneLabels
    // (none when phoneLabels is shorter).
    static AddressBookPerson recordWithPersonModel(const ABPersonModel& model);

    std::int64_t personModelID = 0;             // the person's record id
    std::optional<std::string> compositeName;   // the display name; none when the person has none
    std::string firstName;
    std::string lastName;
    // Read: every number of the person in the book's order. Written: the
    // numbers of the new person.
    ABPhoneList phone;
    // For writing: the label of each entry of `phone`, position by position.
    std::vector<std::string> phoneLabels;
    // The one cleaned number this model stands for in lists and calls; none
    // for a person without a number.
    std::optional<std::string> phoneNumber;

    // The rest of the person's name as read (empty when the person has none).
    const std::string& middleName() const;
    const std::string& prefix() const;
    const std::string& suffix() const;
    const std::string& nickName() const;
    const std::string& lastNamePhonetic() const;

    // The person's picture, or the image asset "avatar" when a person read
    // from the book has none (or one that does not decode); nullptr for a
    // new model without a picture. Decoded when first asked for; the models
    // of one person share it. Safe on any thread.
    std::shared_ptr<const Image> userImage() const;
    void setUserImage(std::shared_ptr<const Image> image);

private:
    struct Picture;
    struct RarerNames;
    std::shared_ptr<const RarerNames> rarerNames_;
    std::shared_ptr<Picture> picture_;
};

} // namespace vk
