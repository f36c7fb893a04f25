#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/RootModel.h"
#include "model/SignInModel.h"
#include "model/SummaryModel.h"
#include "model/UserModel.h"
#include "platform/core/PathFwd.h"
#include "service/BaseModuleData.h"
#include "service/Session.h"

namespace vk {

// The account commands, the stored login and the web-page user query.
// The stored login is the session's (see Session, which these functions
// call; main thread).
class UserModuleData : public BaseModuleData {
public:
    static constexpr const char* kArchiveFileName = Session::kArchiveFileName;

    // --- Commands ---

    // Registry (shape A): phoneNo, Password (MD5 hex of `password`),
    // VerifyCode, SellerID (the invite code, or the merchant's default code
    // when none or empty is given). The common keys replace neither
    // SellerID nor Password.
    static Errand requestNewAccountWithPhoneNo(const std::string& phoneNo, const std::string& password,
                                               const std::string& verifyCode,
                                               const std::optional<std::string>& inviteCode, StartBlock start,
                                               SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // Login (shape C, one user per merchant account): the common keys
    // first, then phoneNo and Password as given (the caller passes the MD5
    // hex of the typed password, or the stored credential).
    static Errand requestLogIn(const std::string& phoneNo, const std::string& password, StartBlock start,
                               SuccessBlock<std::vector<UserModel>> success, FailureBlock failure);
    // GetRandomCode (shape A): phoneNo, Author (0 registration, 1 password
    // reset); Password is always "".
    static Errand requestGetRandomCode(const std::string& phoneNo, std::uint64_t verifyCodeFrom, StartBlock start,
                                       SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // Resetpassword (shape A): VerifyCode, phoneNo, Password as typed (the
    // service expects it unhashed); the common keys do not replace it.
    static Errand requestResetpasswordWithPhoneNo(const std::string& phoneNo, const std::string& password,
                                                  const std::string& verifyCode, StartBlock start,
                                                  SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // ChangePassword (shape A): OldPassword and NewPassword, each MD5 hex.
    static Errand requestChangePassword(const std::string& oldPassword, const std::string& newPassword,
                                        StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                        FailureBlock failure);
    // AccountInfo (shape C; success receives the first user). When that
    // user is the held user (same ID), the session refreshes the held
    // user's account values from it before the success block runs
    // (Session::refresh).
    static Fetch requestAccountInfo(StartBlock start, SuccessBlock<UserModel> success, FailureBlock failure);
    // AccountInfo without blocks (the delayed refresh, launch, foreground).
    static Fetch requestAccountInfo();
    // SignInList (shape D).
    static Fetch requestSignInList(StartBlock start, SuccessBlock<SignInModel> success, FailureBlock failure);
    // SignIn (shape A); result 1 also asks for AccountInfo 3 seconds later.
    static Errand requestSignIn(StartBlock start, SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // SetSignInNotify (shape A): Notify 1 or 0.
    static Errand requestSignInNotify(bool notify, StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                      FailureBlock failure);
    // Withdraw (shape A): Minute (the amount), AccountType (2 Alipay,
    // 1 WeChat), AccountNo, AccountName. Result 1 posts the login
    // notification before the success block runs, mapped or not.
    static Errand requestWithdraw(std::int64_t minute, std::uint64_t accountType, const std::string& accountNo,
                                  const std::string& accountName, StartBlock start,
                                  SuccessBlock<std::optional<RootModel>> success, FailureBlock failure);
    // MinuteSummary (shape A), no own keys.
    static Fetch requestMinuteSummary(StartBlock start, SuccessBlock<std::optional<SummaryModel>> success,
                                      FailureBlock failure);

    // --- Stored login (main thread) ---

    // Remembers the phone number and the typed password (when the user has
    // them), keeps `Password` in the secure store and writes the archive
    // without either credential, replacing the earlier file.
    static void saveLoginUserToDisk(const UserModel& user);
    // The stored user with its credentials from the secure store; nullptr
    // when there is none or it no longer makes a user (no credential kept,
    // a required key missing).
    static std::shared_ptr<const UserModel> getLoginUserFromDisk();
    // Deletes the archive and the secure `Password`; the remembered phone
    // number and password stay.
    static void cleanUserFromDisk();
    static std::filesystem::path archiverPathWithFileName(const std::string& fileName);
    // Each value is stored when given (the password in the secure store).
    static void saveAccountNo(const std::optional<std::string>& accountNo, const std::optional<std::string>& password);
    static std::optional<std::string> getAccountNo();
    static std::optional<std::string> getPassword();
    static bool isRemeberPassword();
    // Forgets the remembered password (an earlier version's copy too); the
    // phone number stays.


    // --- Web pages ---

    // The address with the user query: "?" (or "&" when the address already
    // holds a "?") and UserId=<id>&SellerID=<id>&password=<credential>&OS=IOS,
    // each value percent-encoded. Nobody logged in: 0, 0 and an empty
    // password. The credential is a login's equal, so only a page of the
    // service's own gets the query: one of the same scheme, host name and
    // port (the scheme's default when none is written) as the API base or
    // the web base, without a user name before its host; or an address of
    // a query alone (none at all included), which names no host. Any other
    // address is given back as it is.
    static std::string getURLStringWithUserInfo(const std::string& address);
    // A picture ad's page: the address with the user query (as above), then
    // PicID=<id>, after "&" or, when the address holds no "?", after "?".
    static std::string getAdPageURLString(const std::string& address, std::int64_t picId);
    // Whether the address is a page of the service's own (see above).
    static bool isServicePage(const std::string& address);

};

} // namespace vk
