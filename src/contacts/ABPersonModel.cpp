#include "contacts/ABPersonModel.h"

#include <mutex>

#include "platform/device/AddressBookStore.h"
#include "platform/render/Image.h"

namespace vk {

namespace {
const char* const kAvatarAsset = "avatar";
} // namespace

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
    ABPersonModel model;
    model.personModelID = record.recordId;
    std::string composite = book.compositeName(record);
    if (!composite.empty()) model.compositeName = std::move(composite);
    model.firstName = record.firstName;
    model.lastName = record.lastName;
    model.middleName = record.middleName;
    model.prefix = record.prefix;
    model.suffix = record.suffix;
    model.nickName = record.nickname;
    model.lastNamePhonetic = record.lastNamePhonetic;

    if (record.hasImage()) {
        auto picture = std::make_shared<Picture>();
        picture->fromBook = true;
        picture->data = record.imageData;
        model.picture_ = std::move(picture);
    } else {
        // Everyone without a picture shares the avatar.
        static const std::shared_ptr<Picture> avatar = [] {
            auto picture = std::make_shared<Picture>();
            picture->fromBook = true;
            return picture;
        }();
        model.picture_ = avatar;
    }

    model.phone.reserve(record.phones.size());
    for (const auto& entry : record.phones) {
        ABPhoneEntry& number = model.phone.emplace_back();
        if (!entry.label.empty()) number.label = phone_label::localized(entry.label);
        number.phoneNumber = entry.number;
    }
    return model;
}

AddressBookPerson ABPersonModel::recordWithPersonModel(const ABPersonModel& model) {
    AddressBookPerson record;
    record.firstName = model.firstName;
    record.lastName = model.lastName;
    if (auto image = model.userImage()) record.imageData = image->pngData();
    record.phones.reserve(model.phone.size());
    for (std::size_t i = 0; i < model.phone.size(); ++i) {
        record.phones.push_back({i < model.phoneLabels.size() ? model.phoneLabels[i] : std::string(),
                                 model.phone[i].phoneNumber});
    }
    return record;
}

std::shared_ptr<const Image> ABPersonModel::userImage() const {
    if (!picture_) return nullptr;
    Picture& picture = *picture_;
    if (picture.fromBook) {
        std::call_once(picture.decoded, [&picture] {
            if (!picture.data.empty()) picture.image = Image::decode(picture.data);
            if (!picture.image) picture.image = Image::named(kAvatarAsset);
        });
    }
    return picture.image;
}

void ABPersonModel::setUserImage(std::shared_ptr<const Image> image) {
    auto picture = std::make_shared<Picture>();
    picture->image = std::move(image);
    picture_ = std::move(picture);
}

} // namespace vk
