#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/UserModel.h"
#include "platform/core/PathFwd.h"

namespace vk {

// The logged-in user's whole life in one place: the held user
// (UserGlobal), the stored login, the credential store, the login, logout
// and changed notifications, and the password hash the service expects.
// Screens and commands go through here; nothing else writes any of them.
// Main thread unless said otherwise.
//
//   event                        held user   stored login       notification
//   begin (login, registration,  the user    replaced by the    login, next turn
//   merchant switch)                          user
//   refresh (AccountInfo of the  account     stored again       userInfoChanged,
//   held user)                   values new                     when a shown value
//                                                               changed, next turn
//   end (logout, expiry)         nobody      kept               logout, when the
//                                                               screens are closed
//   end after a password change  nobody      gone; the new      logout
//                                            password is the
//                                            remembered one
//   restore (launch)             the stored  unchanged          none
//                                user
//
// Stored login: the user lives in the Documents file "user.archiver" (a
// keyed archive of its JSON text under "json") without its two
// credentials; the credential `Password` and the password typed at the
// last login (`enablePassWord`) live only in the secure store under those
// item names. The remembered phone number is the user default "userName".
// Credentials that an earlier version left in the archive or in the user
// default "enablePassWord" are moved to the secure store the first time
// they are read.
class Session {
public:
    static constexpr const char* kArchiveFileName = "user.archiver";

    // The password as the service expects it: the MD5 of all of its UTF-8
    // bytes, 32 lower-case hex digits. Any thread.
    static std::string passwordHash(std::string_view password);

    // Holds `user` and replaces the stored login with it; the login
    // notification follows on the next turn.
    static void begin(UserModel user);
    // Takes the account values of `fresh` (an AccountInfo user) into the held
    // user when it is the same account.
    static void refresh(const UserModel& fresh);
    // Nobody is held any more; the stored login stays. The caller posts the
    // logout (announceLogout) once its screens are closed.
    static void end();
    // Holds the user that the last run stored (nobody when none).
    static void restore();
    // After a password change: nobody is held or stored, the new password
    // is the remembered one (the phone number stays), and the logout is
    // posted.
    static void endAfterPasswordChange(const std::string& newPassword);

    // The notifications. Login is queued for the next turn (any thread);
    // logout is posted now, with the held user as its object.
    static void announceLogin();
    static void announceLogout();

    // --- Stored login ---

    // Remembers the phone number and the typed password (when the user has
    // them), keeps `Password` in the secure store and writes the archive
    // without either credential, replacing the earlier file.
    static void store(const UserModel& user);
    // The stored user with its credentials from the secure store; nullptr
    // when there is none or it no longer makes a user.
    static std::shared_ptr<const UserModel> stored();
    // Deletes the archive and the secure `Password`; the remembered phone
    // number and password stay.
    static void forgetStored();
    static std::filesystem::path pathInDocuments(const std::string& fileName);
    // Each value is remembered when given (the password in the secure store).
    static void rememberAccount(const std::optional<std::string>& accountNo,
                                const std::optional<std::string>& password);
    static std::optional<std::string> rememberedAccountNo();
    static std::optional<std::string> rememberedPassword();
    // Forgets the remembered password (the phone number stays).
    static void forgetRememberedPassword();
};

} // namespace vk
