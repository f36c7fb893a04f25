#include "service/UserModuleData.h"

#include <unicode/ustring.h>

#include <system_error>

#include "common/StringHelpers.h"
#include "model/UserGlobal.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/json/Convert.h"
#include "platform/json/Mapping.h"
#include "platform/net/Url.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/SettingKeys.h"
#include "platform/storage/Settings.h"
#include "platform/storage/UserDefaults.h"
#include "service/ServiceNames.h"

namespace vk {

namespace {

constexpr const char* kCredentialKeys[] = {"Password", "enablePassWord"};

bool isUtf8(const std::string& bytes) {
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    return error == U_BUFFER_OVERFLOW_ERROR || error == U_STRING_NOT_TERMINATED_WARNING || U_SUCCESS(error);
}

std::filesystem::path archivePath() { return UserModuleData::archiverPathWithFileName(UserModuleData::kArchiveFileName); }

// Whether the archive on disk is an earlier version's that still holds
// credentials of the user `object` describes.
bool archiveHoldsCredentialsOf(const nlohmann::json& object) {
    auto text = KeyedArchive::readJsonText(archivePath());
    auto stored = text ? json::parseText(*text) : std::nullopt;
    if (!stored || !stored->is_object()) return false;
    auto idOf = [](const nlohmann::json& user) {
        for (const char* key : {"ID", "userId"})
            if (auto it = user.find(key); it != user.end()) return *it;
        return nlohmann::json();
    };
    if (idOf(*stored).is_null() || idOf(*stored) != idOf(object)) return false;
    for (const char* key : kCredentialKeys)
        if (stored->contains(key)) return true;
    return false;
}

// The user's JSON text without its credentials, as the archive keeps it.
// An earlier version's archive keeps its credentials until a store that
// persists holds them: it may be their only copy.
bool writeArchive(nlohmann::json object) {
    if (SecureStore::current()->persistent() || !archiveHoldsCredentialsOf(object))
        for (const char* key : kCredentialKeys) object.erase(key);
    if (!KeyedArchive::writeJsonText(archivePath(), json::dumpText(object))) {
        log::warning("stored login: the user archive could not be written");
        return false;
    }
    return true;
}

// Whether two users differ in a value that a screen shows.
bool shownValuesDiffer(const UserModel& a, const UserModel& b) {
    return a.Money != b.Money || a.SelfMoney != b.SelfMoney || a.SubMoney != b.SubMoney || a.SubCount != b.SubCount ||
           a.SelfGrade != b.SelfGrade || a.SMinute != b.SMinute || a.Level != b.Level ||
           a.SellerName != b.SellerName || a.ShopURL != b.ShopURL;
}

} // namespace

// --- Commands ---

void UserModuleData::requestNewAccountWithPhoneNo(const std::string& phoneNo, const std::string& password,
                                                  const std::string& verifyCode,
                                                  const std::optional<std::string>& inviteCode, StartBlock start,
                                                  SuccessBlock<std::optional<RootModel>> success,
                                                  FailureBlock failure) {
    run(start);
    const std::string hashed = StringHelpers::md5HexString(password);
    RequestParams own;
    own.setText("phoneNo", phoneNo);
    own.setText("Password", hashed);
    own.setText("VerifyCode", verifyCode);
    own.setText("SellerID", inviteCode && !inviteCode->empty()
                                ? *inviteCode
                                : Settings::current()->text(setting::defaultMerchantCode));
    RequestParams params = withCommonKeys(std::move(own));
    params.setText("Password", hashed);
    send<std::optional<RootModel>>("Registry", params, reply::modelOrNo<RootModel>, std::move(success),
                                   std::move(failure));
}

void UserModuleData::requestLogIn(const std::string& phoneNo, const std::string& password, StartBlock start,
                                  SuccessBlock<std::vector<UserModel>> success, FailureBlock failure) {
    run(start);
    RequestParams params = withCommonKeys({});
    params.setText("phoneNo", phoneNo);
    params.setText("Password", password);
    send<std::vector<UserModel>>("Login", params, reply::rows<UserModel>, std::move(success), std::move(failure));
}

void UserModuleData::requestGetRandomCode(const std::string& phoneNo, std::uint64_t verifyCodeFrom,
                                          StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                          FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("phoneNo", phoneNo);
    own.setUnsigned("Author", verifyCodeFrom);
    RequestParams params = withCommonKeys(std::move(own));
    params.setText("Password", "");
    send<std::optional<RootModel>>("GetRandomCode", params, reply::modelOrNo<RootModel>, std::move(success),
                                   std::move(failure));
}

void UserModuleData::requestResetpasswordWithPhoneNo(const std::string& phoneNo, const std::string& password,
                                                     const std::string& verifyCode, StartBlock start,
                                                     SuccessBlock<std::optional<RootModel>> success,
                                                     FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("VerifyCode", verifyCode);
    own.setText("phoneNo", phoneNo);
    own.setText("Password", password);
    RequestParams params = withCommonKeys(std::move(own));
    params.setText("Password", password);
    send<std::optional<RootModel>>("Resetpassword", params, reply::modelOrNo<RootModel>, std::move(success),
                                   std::move(failure));
}

void UserModuleData::requestChangePassword(const std::string& oldPassword, const std::string& newPassword,
                                           StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                           FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setText("OldPassword", StringHelpers::md5HexString(oldPassword));
    own.setText("NewPassword", StringHelpers::md5HexString(newPassword));
    send<std::optional<RootModel>>("ChangePassword", withCommonKeys(std::move(own)), reply::modelOrNo<RootModel>,
                                   std::move(success), std::move(failure));
}

void UserModuleData::requestAccountInfo(StartBlock start, SuccessBlock<UserModel> success, FailureBlock failure) {
    run(start);
    sendPicking<std::vector<UserModel>, UserModel>(
        "AccountInfo", withCommonKeys({}),
        [](const nlohmann::json& reply) {
            auto users = reply::rows<UserModel>(reply);
            if (!users.empty()) {
                Queue::main().async([fresh = users.front()] { refreshHeldUser(fresh); });
            }
            return users;
        },
        [](const std::vector<UserModel>& users) { return users.front(); }, std::move(success), std::move(failure));
}

void UserModuleData::requestAccountInfo() { requestAccountInfo(nullptr, nullptr, nullptr); }

void UserModuleData::requestSignInList(StartBlock start, SuccessBlock<SignInModel> success, FailureBlock failure) {
    run(start);
    send<SignInModel>("SignInList", withCommonKeys({}), reply::modelOrThrow<SignInModel>, std::move(success),
                      std::move(failure));
}

void UserModuleData::requestSignIn(StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                   FailureBlock failure) {
    run(start);
    send<std::optional<RootModel>>(
        "SignIn", withCommonKeys({}),
        [](const nlohmann::json& reply) {
            auto model = reply::modelOrNo<RootModel>(reply);
            scheduleAccountRefresh();
            return model;
        },
        std::move(success), std::move(failure));
}

void UserModuleData::requestSignInNotify(bool notify, StartBlock start,
                                         SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setInteger("Notify", notify ? 1 : 0);
    send<std::optional<RootModel>>("SetSignInNotify", withCommonKeys(std::move(own)), reply::modelOrNo<RootModel>,
                                   std::move(success), std::move(failure));
}

void UserModuleData::requestWithdraw(std::int64_t minute, std::uint64_t accountType, const std::string& accountNo,
                                     const std::string& accountName, StartBlock start,
                                     SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    run(start);
    RequestParams own;
    own.setInteger("Minute", minute);
    own.setUnsigned("AccountType", accountType);
    own.setText("AccountNo", accountNo);
    own.setText("AccountName", accountName);
    send<std::optional<RootModel>>(
        "Withdraw", withCommonKeys(std::move(own)),
        [](const nlohmann::json& reply) {
            auto model = reply::modelOrNo<RootModel>(reply);
            // Queued before the success, so observers refresh first.
            Queue::main().async([] { NotificationCenter::defaultCenter().post(notification::login); });
            return model;
        },
        std::move(success), std::move(failure));
}

void UserModuleData::requestMinuteSummary(StartBlock start, SuccessBlock<std::optional<SummaryModel>> success,
                                          FailureBlock failure) {
    run(start);
    send<std::optional<SummaryModel>>("MinuteSummary", withCommonKeys({}), reply::modelOrNo<SummaryModel>,
                                      std::move(success), std::move(failure));
}

void UserModuleData::refreshHeldUser(const UserModel& fresh) {
    auto& global = UserGlobal::sharedUserGlobal();
    auto held = global.userModel();
    if (!held || held->userId != fresh.userId) return;
    UserModel updated = *held;
    updated.Level = fresh.Level;
    updated.SellerName = fresh.SellerName;
    updated.Money = fresh.Money;
    updated.DayMoney = fresh.DayMoney;
    updated.SelfMoney = fresh.SelfMoney;
    updated.SubMoney = fresh.SubMoney;
    updated.SubCount = fresh.SubCount;
    updated.SelfGrade = fresh.SelfGrade;
    updated.GradeDesc = fresh.GradeDesc;
    updated.ShopURL = fresh.ShopURL;
    updated.SMinute = fresh.SMinute;
    if (updated == *held) return;
    const bool shownChanged = shownValuesDiffer(updated, *held);
    global.setUserModel(updated);
    saveLoginUserToDisk(updated);
    if (shownChanged) {
        Queue::main().async([] { NotificationCenter::defaultCenter().post(notification::userInfoChanged); });
    }
}

// --- Stored login ---

std::filesystem::path UserModuleData::archiverPathWithFileName(const std::string& fileName) {
    return AppPaths::current().documents() / fileName;
}

void UserModuleData::saveAccountNo(const std::optional<std::string>& accountNo,
                                   const std::optional<std::string>& password) {
    auto defaults = UserDefaults::standard();
    if (accountNo) defaults->setText(defaults_key::userName, *accountNo);
    if (password && !SecureStore::current()->set(secure_item::enablePassWord, *password)) {
        log::warning("stored login: the remembered password could not be kept");
    }
    defaults->synchronize();
}

void UserModuleData::saveLoginUserToDisk(const UserModel& user) {
    std::optional<std::string> accountNo;
    if (!user.ConsumerNo.empty()) accountNo = user.ConsumerNo;
    saveAccountNo(accountNo, user.enablePassWord);
    if (!SecureStore::current()->set(secure_item::password, user.Password)) {
        log::warning("stored login: the credential could not be kept");
    }
    writeArchive(json::encode(user));
}

std::shared_ptr<const UserModel> UserModuleData::getLoginUserFromDisk() {
    auto text = KeyedArchive::readJsonText(archivePath());
    if (!text) return nullptr;
    auto object = json::parseText(*text);
    if (!object || !object->is_object()) return nullptr;

    // An earlier version kept the credentials in the archive: move them once
    // a store that persists can hold them (else the archive's are the only copy).
    auto store = SecureStore::current();
    bool moved = false;
    for (const char* key : kCredentialKeys) {
        if (!store->persistent()) break;
        auto it = object->find(key);
        if (it == object->end()) continue;
        auto value = json::textFrom(*it);
        if (!value) {
            object->erase(it);
            moved = true;
        } else if (store->set(key, *value)) {
            object->erase(key);
            moved = true;
        } else {
            log::warning("stored login: an old credential could not be moved to the secure store");
        }
    }
    if (moved) writeArchive(*object);

    if (auto password = store->get(secure_item::password)) (*object)["Password"] = *password;
    if (auto typed = store->get(secure_item::enablePassWord)) (*object)["enablePassWord"] = *typed;
    auto user = json::decode<UserModel>(*object);
    if (!user) return nullptr;
    return std::make_shared<const UserModel>(std::move(*user));
}

void UserModuleData::cleanUserFromDisk() {
    std::error_code ignored;
    std::filesystem::remove(archivePath(), ignored);
    SecureStore::current()->remove(secure_item::password);
}

std::optional<std::string> UserModuleData::getAccountNo() {
    return UserDefaults::standard()->textValue(defaults_key::userName);
}

std::optional<std::string> UserModuleData::getPassword() {
    auto store = SecureStore::current();
    if (auto kept = store->get(secure_item::enablePassWord)) return kept;

    // An earlier version kept the typed password in the user defaults.
    auto defaults = UserDefaults::standard();
    std::optional<std::string> old;
    if (auto data = defaults->dataValue(defaults_key::enablePassWord)) {
        std::string text(data->begin(), data->end());
        if (isUtf8(text)) old = std::move(text);
    } else if (auto text = defaults->textValue(defaults_key::enablePassWord)) {
        old = std::move(*text);
    }
    if (!old) return std::nullopt;
    if (!store->persistent()) return old;  // the defaults keep the only copy
    if (store->set(secure_item::enablePassWord, *old)) {
        defaults->remove(defaults_key::enablePassWord);
        defaults->synchronize();
    } else {
        log::warning("stored login: the old remembered password could not be moved to the secure store");
    }
    return old;
}

void UserModuleData::forgetPassword() {
    SecureStore::current()->remove(secure_item::enablePassWord);
    auto defaults = UserDefaults::standard();
    defaults->remove(defaults_key::enablePassWord);
    defaults->synchronize();
}

bool UserModuleData::isRemeberPassword() {
    auto password = getPassword();
    return password && !password->empty();
}

// --- Web pages ---

std::string UserModuleData::getURLStringWithUserInfo(const std::string& address) {
    auto user = UserGlobal::sharedUserGlobal().userModel();
    const std::string separator = address.find('?') != std::string::npos ? "&" : "?";
    const std::int64_t userId = user ? user->userId : 0;
    const std::int64_t sellerId = user ? user->SellerID : 0;
    const std::string password = user ? user->Password : std::string();
    return address + separator + "UserId=" + Url::formEncode(std::to_string(userId)) +
           "&SellerID=" + Url::formEncode(std::to_string(sellerId)) + "&password=" + Url::formEncode(password) +
           "&OS=IOS";
}

} // namespace vk
