#pragma once

#include <cstdint>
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

// One person of the address book as the app sees it. Reading gives one
// model per phone number (see ABDataManager); models are plain values.
class ABPersonModel {
public:
    ABPersonModel();

    // A model of the person (initWithRecord): ids, names, picture and
    // numbers; phoneNumber is left for the reader to set.
    static ABPersonModel initWithRecord(const AddressBookPerson& record, const AddressBookStore& book);
    // A new person for the address book (no record id yet): first and last
    // name, the PNG of userImage when there is one, and the numbers of
    // `phone`, each with the label at the same position of phoneLabels
    // (none when phoneLabels is shorter).
    static AddressBookPerson recordWithPersonModel(const ABPersonModel& model);

    std::int64_t personModelID = 0;             // the person's record id
    std::optional<std::string> compositeName;   // the display name; none when the person has none
    std::string firstName;
    std::string lastName;
    std::string middleName;
    std::string prefix;
    std::string suffix;
    std::string nickName;
    std::string lastNamePhonetic;
    // Read: every number of the person in the book's order. Written: the
    // numbers of the new person.
    std::vector<ABPhoneEntry> phone;
    // For writing: the label of each entry of `phone`, position by position.
    std::vector<std::string> phoneLabels;
    // The one cleaned number this model stands for in lists and calls; none
    // for a person without a number.
    std::optional<std::string> phoneNumber;

    // The person's picture, or the image asset "avatar" when a person read
    // from the book has none (or one that does not decode); nullptr for a
    // new model without a picture. Decoded when first asked for; the models
    // of one person share it. Safe on any thread.
    std::shared_ptr<const Image> userImage() const;
    void setUserImage(std::shared_ptr<const Image> image);

private:
    struct Picture;
    std::shared_ptr<Picture> picture_;
};

} // namespace vk
