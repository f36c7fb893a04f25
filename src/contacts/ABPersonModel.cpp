/*
 * Turns address book records into list models and back, and keeps the models cheap to copy.
 * Reading makes one model per phone number, so the copies of one person share its ABPhoneList,
 * RarerNames and Picture through shared pointers. An ABPhoneList copies its vector before the
 * first change made while it is shared, and a book Picture decodes its bytes once, on the first
 * userImage call from any thread.
 */
#include "contacts/ABPersonModel.h"

#include <mutex>

#include "platform/device/AddressBookStore.h"
#include "platform/render/Image.h"

namespace vk {

namespace {
const char* const kAvatarAsset = "avatar";

// One shared empty vector lets begin() and end() of a list without entries point into the same
// vector, so they compare equal and a loop over the list does nothing.
const std::vector<ABPhoneEntry>& noEntries() {
    static const std::vector<ABPhoneEntry> none;
    return none;
}

const std::string& noName() {
    static const std::string none;
    return none;
}
} // namespace

ABPhoneList::ABPhoneList(std::initializer_list<ABPhoneEntry> entries) {
    // An empty initializer list leaves entries_ null, like the default list, so nothing is
    // allocated.
    if (entries.size() > 0) entries_ = std::make_shared<std::vector<ABPhoneEntry>>(entries);
}

ABPhoneList::const_iterator ABPhoneList::begin() const { return (entries_ ? *entries_ : noEntries()).begin(); }

ABPhoneList::const_iterator ABPhoneList::end() const { return (entries_ ? *entries_ : noEntries()).end(); }

// Copy on write. For example, if two models of one person share a list of 2 numbers (use_count 2),
// push_back on one copies the 2 entries and appends to the copy, so the other model still sees 2.
std::vector<ABPhoneEntry>& ABPhoneList::own() {
    if (!entries_) {
        entries_ = std::make_shared<std::vector<ABPhoneEntry>>();
    } else if (entries_.use_count() > 1) {
        entries_ = std::make_shared<std::vector<ABPhoneEntry>>(*entries_);
    }
    return *entries_;
}

bool ABPhoneList::operator==(const ABPhoneList& other) const {
    // Lists holding the same vector, or both holding none, are equal without comparing entries;
    // otherwise the entries are compared in order.
    return entries_ == other.entries_ || std::equal(begin(), end(), other.begin(), other.end());
}

bool operator==(const ABPhoneList& list, const std::vector<ABPhoneEntry>& entries) {
    return std::equal(list.begin(), list.end(), entries.begin(), entries.end());
}

// The parts of a name that lists do not show, shared by the models of one
// person; none when the person has none of them.
struct ABPersonModel::RarerNames {
    std::string middleName;
    std::string prefix;
    std::string suffix;
    std::string nickName;
    std::string lastNamePhonetic;
};

// Where a model's picture comes from: an image given as is, or image bytes
// from the book decoded on first use (the avatar asset when they do not
// decode or there are none).
struct ABPersonModel::Picture {
    std::string data;
    bool fromBook = false;
    std::once_flag decoded;
    std::shared_ptr<const Image> image;
};

ABPersonModel::ABPersonModel() = default;

ABPersonModel ABPersonModel::initWithRecord(const AddressBookPerson& record, const AddressBookStore& book) {
    // The copy is needed because the other overload moves names, image bytes and numbers out of
    // its record.
    AddressBookPerson copy = record;
    return initWithRecord(std::move(copy), book.compositeNameFormat());
}

ABPersonModel ABPersonModel::initWithRecord(AddressBookPerson&& record, NameOrder compositeNameFormat) {
    ABPersonModel model;
    model.personModelID = record.recordId;
    std::string composite = record.compositeName(compositeNameFormat);
    if (!composite.empty()) model.compositeName = std::move(composite);
    model.firstName = std::move(record.firstName);
    model.lastName = std::move(record.lastName);
    // RarerNames is allocated only when one of these names is non-empty; otherwise the getters
    // return the shared empty string from noName().
    if (!record.middleName.empty() || !record.prefix.empty() || !record.suffix.empty() || !record.nickname.empty() ||
        !record.lastNamePhonetic.empty()) {
        model.rarerNames_ = std::make_shared<const RarerNames>(
            RarerNames{std::move(record.middleName), std::move(record.prefix), std::move(record.suffix),
                       std::move(record.nickname), std::move(record.lastNamePhonetic)});
    }

    if (record.hasImage()) {
        auto picture = std::make_shared<Picture>();
        picture->fromBook = true;
        picture->data = std::move(record.imageData);
        model.picture_ = std::move(picture);
    } else {
        // Everyone without a picture shares the avatar.
        static const std::shared_ptr<Picture> avatar = [] {
            auto picture = std::make_shared<Picture>();
            picture->fromBook = true;
            return picture;
        }();
        // The shared avatar Picture is marked fromBook and has no data, so the first userImage
        // call on any such model resolves it to the named asset, once for all of them.
        model.picture_ = avatar;
    }

    model.phone.reserve(record.phones.size());
    for (auto& entry : record.phones) {
        ABPhoneEntry& number = model.phone.emplace_back();
        // An empty label leaves label as none; any other label goes through
        // phone_label::localized.
        if (!entry.label.empty()) number.label = phone_label::localized(entry.label);
        number.phoneNumber = std::move(entry.number);
    }
    return model;
}

AddressBookPerson ABPersonModel::recordWithPersonModel(const ABPersonModel& model) {
    AddressBookPerson record;
    record.firstName = model.firstName;
    record.lastName = model.lastName;
    if (auto image = model.userImage()) record.imageData = image->pngData();
    record.phones.reserve(model.phone.size());
    // Labels come from phoneLabels by position, not from each entry's own label. A number past the
    // end of phoneLabels gets an empty label.
    for (std::size_t i = 0; i < model.phone.size(); ++i) {
        record.phones.push_back({i < model.phoneLabels.size() ? model.phoneLabels[i] : std::string(),
                                 model.phone[i].phoneNumber});
    }
    return record;
}

const std::string& ABPersonModel::middleName() const { return rarerNames_ ? rarerNames_->middleName : noName(); }
const std::string& ABPersonModel::prefix() const { return rarerNames_ ? rarerNames_->prefix : noName(); }
const std::string& ABPersonModel::suffix() const { return rarerNames_ ? rarerNames_->suffix : noName(); }
const std::string& ABPersonModel::nickName() const { return rarerNames_ ? rarerNames_->nickName : noName(); }
const std::string& ABPersonModel::lastNamePhonetic() const {
    return rarerNames_ ? rarerNames_->lastNamePhonetic : noName();
}

std::shared_ptr<const Image> ABPersonModel::userImage() const {
    if (!picture_) return nullptr;
    Picture& picture = *picture_;
    if (picture.fromBook) {
        // call_once makes concurrent callers on models sharing this Picture decode it only once;
        // later calls return the stored image.
        std::call_once(picture.decoded, [&picture] {
            if (!picture.data.empty()) picture.image = Image::decode(picture.data);
            if (!picture.image) picture.image = Image::named(kAvatarAsset);
        });
    }
    return picture.image;
}

// A new Picture is made instead of changing the shared one, so other models of the same person
// keep their picture.
void ABPersonModel::setUserImage(std::shared_ptr<const Image> image) {
    auto picture = std::make_shared<Picture>();
    picture->image = std::move(image);
    picture_ = std::move(picture);
}

} // namespace vk
