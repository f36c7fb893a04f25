/*
 * Keeps the held user, the user archive, the secure store items and the user defaults in step. The
 * methods begin, refresh and store write them; stored and rememberedPassword read them back. On
 * reading, credentials left in the archive or in the defaults move into the secure store, but only
 * when that store persists; otherwise the old place keeps the only copy. The login and
 * userInfoChanged notifications are queued on the main queue, while logout is posted at once.
 */
#include "service/Session.h"

#include <unicode/ustring.h>

#include <filesystem>
#include <system_error>

#include "model/UserGlobal.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/crypto/Digest.h"
#include "platform/json/Convert.h"
#include "platform/json/Mapping.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/storage/SecureStore.h"
#include "platform/storage/UserDefaults.h"
#include "service/ServiceNames.h"

namespace vk {

namespace {

// These archive keys equal the secure-store item names, which is why stored() can move a value
// under the same key it read.
constexpr const char* kCredentialKeys[] = {"Password", "enablePassWord"};

bool isUtf8(const std::string& bytes) {
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    // The conversion is only measured, with no destination. Well-formed input reports a buffer
    // overflow, or a warning or success when it is empty; only ill-formed bytes give another
    // error.
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    return error == U_BUFFER_OVERFLOW_ERROR || error == U_STRING_NOT_TERMINATED_WARNING || U_SUCCESS(error);
}

std::filesystem::path archivePath() { return Session::pathInDocuments(Session::kArchiveFileName); }

// Whether the archive on disk is an earlier version's that still holds
// credentials of the user `object` describes.
bool archiveHoldsCredentialsOf(const nlohmann::json& object) {
    auto text = KeyedArchive::readJsonText(archivePath());
    auto stored = text ? json::parseText(*text) : std::nullopt;
    // An unreadable file, text that is not JSON, or JSON that is not an object counts as holding
    // no credentials.
    if (!stored || !stored->is_object()) return false;
    // Takes the first of "ID" or "userId" that is present, and null when neither is. The values
    // are compared as JSON, so 7 and "7" differ.
    auto idOf = [](const nlohmann::json& user) {
        for (const char* key : {"ID", "userId"})
            if (auto it = user.find(key); it != user.end()) return *it;
        return nlohmann::json();
    };
    // A stored user without an id never matches, even a new user that also has none.
    if (idOf(*stored).is_null() || idOf(*stored) != idOf(object)) return false;
    for (const char* key : kCredentialKeys)
        if (stored->contains(key)) return true;
    return false;
}

// The user's JSON text without its credentials, as the archive keeps it.
// An earlier version's archive keeps its credentials until a store that
// persists holds them: it may be their only copy.
bool writeArchive(nlohmann::json object) {
    // Credentials are stripped unless the store does not persist and the archive already holds
    // this same user's credentials. In that case they are written back, so the only copy is not
    // lost. The object arrives by value, so the caller's copy keeps its credentials.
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

void postNextTurn(const char* name) {
    // The name is captured as a pointer to a static text. Observers therefore run on the main
    // queue after the current caller returns, from whatever thread it was called.
    Queue::main().async([name] { NotificationCenter::defaultCenter().post(name); });
}

} // namespace

std::string Session::passwordHash(std::string_view password) { return crypto::md5Hex(password); }

// --- The lifecycle ---

void Session::begin(UserModel user) {
    auto held = std::make_shared<const UserModel>(std::move(user));
    // The old archive is removed first, so writeArchive finds no earlier archive to keep
    // credentials from and strips the new user's credentials from the file.
    forgetStored();
    UserGlobal::sharedUserGlobal().setUserModel(held);
    store(*held);
    announceLogin();
}

void Session::refresh(const UserModel& fresh) {
    auto& global = UserGlobal::sharedUserGlobal();
    auto held = global.userModel();
    // A refresh with no held user, or for another account, changes nothing.
    if (!held || held->userId != fresh.userId) return;
    // Starts from the held copy, so identity and credentials stay as they were; only the account
    // values below are taken from fresh.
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
    // DayMoney and GradeDesc are taken over but are not among the shown values. A change in only
    // those is stored without any notification.
    const bool shownChanged = shownValuesDiffer(updated, *held);
    global.setUserModel(updated);
    store(updated);
    if (shownChanged) postNextTurn(notification::userInfoChanged);
}

// Only the held pointer is dropped. The archive and the secure items stay, and no notification is
// posted.
void Session::end() { UserGlobal::sharedUserGlobal().setUserModel(nullptr); }

// When stored() gives nullptr, nobody is held.
void Session::restore() { UserGlobal::sharedUserGlobal().setUserModel(stored()); }

void Session::endAfterPasswordChange(const std::string& newPassword) {
    end();
    forgetStored();
    // Clearing both the secure item and the old defaults entry first means the new password cannot
    // be replaced by an earlier one that rememberedPassword would otherwise move in.
    forgetRememberedPassword();
    rememberAccount(std::nullopt, newPassword);
    announceLogout();
}

void Session::announceLogin() { postNextTurn(notification::login); }

void Session::announceLogout() {
    auto user = UserGlobal::sharedUserGlobal().userModel();  // none after end()
    // The shared pointer keeps the user alive while observers use the raw pointer during the
    // synchronous post.
    NotificationCenter::defaultCenter().post(notification::logout, user.get());
}

// --- Stored login ---

std::filesystem::path Session::pathInDocuments(const std::string& fileName) {
    return AppPaths::current().documents() / fileName;
}

void Session::rememberAccount(const std::optional<std::string>& accountNo,
                              const std::optional<std::string>& password) {
    auto defaults = UserDefaults::standard();
    if (accountNo) defaults->setText(defaults_key::userName, *accountNo);
    // A failed save is only logged; the defaults are still synchronized.
    if (password && !SecureStore::current()->set(secure_item::enablePassWord, *password)) {
        log::warning("stored login: the remembered password could not be kept");
    }
    defaults->synchronize();
}

void Session::store(const UserModel& user) {
    std::optional<std::string> accountNo;
    // An empty ConsumerNo leaves the remembered phone number as it was.
    if (!user.ConsumerNo.empty()) accountNo = user.ConsumerNo;
    rememberAccount(accountNo, user.enablePassWord);
    if (!SecureStore::current()->set(secure_item::password, user.Password)) {
        log::warning("stored login: the credential could not be kept");
    }
    // The encoded user still has its credentials here; writeArchive decides whether to strip them.
    writeArchive(json::encode(user));
}

std::shared_ptr<const UserModel> Session::stored() {
    auto text = KeyedArchive::readJsonText(archivePath());
    if (!text) return nullptr;
    auto object = json::parseText(*text);
    if (!object || !object->is_object()) return nullptr;

    // An earlier version kept the credentials in the archive: move them once
    // a store that persists can hold them (else the archive's are the only copy).
    auto store = SecureStore::current();
    bool moved = false;
    for (const char* key : kCredentialKeys) {
        // With a store that does not persist, nothing is moved and the archive keeps the
        // credentials.
        if (!store->persistent()) break;
        auto it = object->find(key);
        if (it == object->end()) continue;
        auto value = json::textFrom(*it);
        // A value that json::textFrom cannot read as text is dropped from the archive without
        // being stored.
        if (!value) {
            object->erase(it);
            moved = true;
        } else if (store->set(key, *value)) {
            object->erase(key);
            moved = true;
        } else {
            // A value the store refuses stays in the archive, so a later launch tries again.
            log::warning("stored login: an old credential could not be moved to the secure store");
        }
    }
    // The rewrite goes through writeArchive, which with a persistent store strips every
    // credential.
    if (moved) writeArchive(*object);

    // Secure-store values replace any that the archive still holds.
    if (auto password = store->get(secure_item::password)) (*object)["Password"] = *password;
    if (auto typed = store->get(secure_item::enablePassWord)) (*object)["enablePassWord"] = *typed;
    auto user = json::decode<UserModel>(*object);
    if (!user) return nullptr;
    return std::make_shared<const UserModel>(std::move(*user));
}

void Session::forgetStored() {
    std::error_code ignored;
    // The error_code form means a missing file neither throws nor counts as a failure.
    std::filesystem::remove(archivePath(), ignored);
    SecureStore::current()->remove(secure_item::password);
}

std::optional<std::string> Session::rememberedAccountNo() {
    return UserDefaults::standard()->textValue(defaults_key::userName);
}

std::optional<std::string> Session::rememberedPassword() {
    auto store = SecureStore::current();
    if (auto kept = store->get(secure_item::enablePassWord)) return kept;

    // An earlier version kept the typed password in the user defaults.
    auto defaults = UserDefaults::standard();
    std::optional<std::string> old;
    // The data form is checked first. Data that is not UTF-8 is ignored, and the text form is not
    // tried.
    if (auto data = defaults->dataValue(defaults_key::enablePassWord)) {
        std::string text(data->begin(), data->end());
        if (isUtf8(text)) old = std::move(text);
    } else if (auto text = defaults->textValue(defaults_key::enablePassWord)) {
        old = std::move(*text);
    }
    if (!old) return std::nullopt;
    // Without a persistent store the value is returned but not moved, so the defaults entry stays.
    if (!store->persistent()) return old;  // the defaults keep the only copy
    if (store->set(secure_item::enablePassWord, *old)) {
        defaults->remove(defaults_key::enablePassWord);
        defaults->synchronize();
    } else {
        log::warning("stored login: the old remembered password could not be moved to the secure store");
    }
    // The old password is returned even when moving it failed; it then stays in the defaults for
    // the next read.
    return old;
}

void Session::forgetRememberedPassword() {
    SecureStore::current()->remove(secure_item::enablePassWord);
    auto defaults = UserDefaults::standard();
    defaults->remove(defaults_key::enablePassWord);
    defaults->synchronize();
}

} // namespace vk
