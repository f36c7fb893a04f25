/*
 * Builds the account commands on BaseModuleData's fetch and errand helpers and forwards every
 * stored-login call to Session. Commands that hash a password do so with Session::passwordHash
 * before the keys are built, and the second key map of errandEndingWith goes after the common
 * keys. The web-page part decides from the parsed address whether the held user's ID, merchant and
 * credential may be appended, then appends them as a form-encoded query.
 */
#include "service/UserModuleData.h"

#include <filesystem>

#include "model/UserGlobal.h"
#include "platform/core/Queue.h"
#include "platform/net/Url.h"
#include "platform/storage/Settings.h"
#include "service/CommandReplies.h"
#include "service/ProjDataConfig.h"
#include "service/Session.h"
#include "service/SettingKeys.h"

namespace vk {


// --- Commands ---

Errand UserModuleData::requestNewAccountWithPhoneNo(const std::string& phoneNo, const std::string& password,
                                                    const std::string& verifyCode,
                                                    const std::optional<std::string>& inviteCode, StartBlock start,
                                                    SuccessBlock<std::optional<RootModel>> success,
                                                    FailureBlock failure) {
    // The hash is computed once and used both among the own keys and in the ending map, so the two
    // Password values match.
    const std::string hashed = Session::passwordHash(password);
    // An absent invite code and an empty one both fall back to the default merchant code from the
    // current settings.
    const std::string sellerId = inviteCode && !inviteCode->empty()
                                     ? *inviteCode
                                     : Settings::current()->text(setting::defaultMerchantCode);
    return errandEndingWith(
        "Registry", {{"phoneNo", phoneNo}, {"Password", hashed}, {"VerifyCode", verifyCode}, {"SellerID", sellerId}},
        {{"Password", hashed}}, start, std::move(success), std::move(failure));
}

Errand UserModuleData::requestLogIn(const std::string& phoneNo, const std::string& password, StartBlock start,
                                    SuccessBlock<std::vector<UserModel>> success, FailureBlock failure) {
    // No own keys: phoneNo and Password are both in the ending map, and the password is sent
    // exactly as the caller passes it.
    return errandEndingWith("Login", {}, {{"phoneNo", phoneNo}, {"Password", password}}, start, std::move(success),
                            std::move(failure));
}

Errand UserModuleData::requestGetRandomCode(const std::string& phoneNo, std::uint64_t verifyCodeFrom, StartBlock start,
                                            SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    // Author carries verifyCodeFrom unchanged; the ending map pins Password to an empty string.
    return errandEndingWith("GetRandomCode", {{"phoneNo", phoneNo}, {"Author", verifyCodeFrom}}, {{"Password", ""}},
                            start, std::move(success), std::move(failure));
}

Errand UserModuleData::requestResetpasswordWithPhoneNo(const std::string& phoneNo, const std::string& password,
                                                       const std::string& verifyCode, StartBlock start,
                                                       SuccessBlock<std::optional<RootModel>> success,
                                                       FailureBlock failure) {
    // The password is not passed through Session::passwordHash here; it appears both among the own
    // keys and in the ending map.
    return errandEndingWith("Resetpassword", {{"VerifyCode", verifyCode}, {"phoneNo", phoneNo}, {"Password", password}},
                            {{"Password", password}}, start, std::move(success), std::move(failure));
}

Errand UserModuleData::requestChangePassword(const std::string& oldPassword, const std::string& newPassword,
                                             StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                             FailureBlock failure) {
    // A plain errand: both passwords are hashed and no ending map is given.
    return errand(
        "ChangePassword",
        {{"OldPassword", Session::passwordHash(oldPassword)}, {"NewPassword", Session::passwordHash(newPassword)}},
        start, std::move(success), std::move(failure));
}

BaseModuleData::Fetch UserModuleData::requestAccountInfo(StartBlock start, SuccessBlock<UserModel> success,
                                                         FailureBlock failure) {
    // fetchPicking takes no start block, so the start block is run here, before the request is
    // built.
    run(start);
    // The reader sees the whole user list; the picker turns it into the single user the success
    // block gets.
    return fetchPicking<std::vector<UserModel>, UserModel>(
        "AccountInfo", withCommonKeys({}), reader<std::vector<UserModel>>([](const std::vector<UserModel>& users) {
            // An empty list refreshes nothing; otherwise a copy of the first user goes to
            // Session::refresh on the main queue.
            if (!users.empty()) Queue::main().async([fresh = users.front()] { Session::refresh(fresh); });
        }),
        [](const std::vector<UserModel>& users) { return users.front(); }, std::move(success), std::move(failure));
}

// The same request with no blocks at all; only the reader's session refresh has an effect.
BaseModuleData::Fetch UserModuleData::requestAccountInfo() { return requestAccountInfo(nullptr, nullptr, nullptr); }

BaseModuleData::Fetch UserModuleData::requestSignInList(StartBlock start, SuccessBlock<SignInModel> success,
                                                        FailureBlock failure) {
    return fetch("SignInList", {}, start, std::move(success), std::move(failure));
}

Errand UserModuleData::requestSignIn(StartBlock start, SuccessBlock<std::optional<RootModel>> success,
                                     FailureBlock failure) {
    // The extra block refreshAccountLater is handed the SignIn reply, as Withdraw's lambda is.
    return errand("SignIn", {}, start, std::move(success), std::move(failure), refreshAccountLater);
}

Errand UserModuleData::requestSignInNotify(bool notify, StartBlock start,
                                           SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    // The flag goes out as the integer 1 or 0.
    return errand("SetSignInNotify", {{"Notify", notify ? 1 : 0}}, start, std::move(success), std::move(failure));
}

Errand UserModuleData::requestWithdraw(std::int64_t minute, std::uint64_t accountType, const std::string& accountNo,
                                       const std::string& accountName, StartBlock start,
                                       SuccessBlock<std::optional<RootModel>> success, FailureBlock failure) {
    // The extra block ignores the reply's contents.
    return errand(
        "Withdraw",
        {{"Minute", minute}, {"AccountType", accountType}, {"AccountNo", accountNo}, {"AccountName", accountName}},
        start, std::move(success), std::move(failure),
        // Queued before the success, so observers refresh first.
        [](const std::optional<RootModel>&) { Session::announceLogin(); });
}

BaseModuleData::Fetch UserModuleData::requestMinuteSummary(StartBlock start,
                                                           SuccessBlock<std::optional<SummaryModel>> success,
                                                           FailureBlock failure) {
    return fetch("MinuteSummary", {}, start, std::move(success), std::move(failure));
}

// --- Stored login ---

std::filesystem::path UserModuleData::archiverPathWithFileName(const std::string& fileName) {
    // Every stored-login function below forwards directly to Session with no work of its own.
    return Session::pathInDocuments(fileName);
}

void UserModuleData::saveAccountNo(const std::optional<std::string>& accountNo,
                                   const std::optional<std::string>& password) {
    Session::rememberAccount(accountNo, password);
}

void UserModuleData::saveLoginUserToDisk(const UserModel& user) { Session::store(user); }

std::shared_ptr<const UserModel> UserModuleData::getLoginUserFromDisk() { return Session::stored(); }

void UserModuleData::cleanUserFromDisk() { Session::forgetStored(); }

std::optional<std::string> UserModuleData::getAccountNo() { return Session::rememberedAccountNo(); }

std::optional<std::string> UserModuleData::getPassword() { return Session::rememberedPassword(); }

bool UserModuleData::isRemeberPassword() {
    auto password = getPassword();
    // A missing password and an empty one both count as not remembered.
    return password && !password->empty();
}

// --- Web pages ---

namespace {

std::string querySeparator(const std::string& address) {
    return address.find('?') != std::string::npos ? "&" : "?";
}

} // namespace

bool UserModuleData::isServicePage(const std::string& address) {
    // Spaces and Chinese text in a path or query do not hide the host.
    auto page = Url::parse(Url::escapeQueryAllowed(address));
    // A name before the host ("svc@elsewhere", "user:pw@svc") makes any
    // address suspect: it never gets the credential.
    if (!page || page->hasUserInfo()) return false;
    // Each base is parsed anew on every call; a base that does not parse is skipped and matches
    // nothing.
    for (const std::string& base : {ProjDataConfig::GET_BASE_URL(), ProjDataConfig::GET_WEB_URL()}) {
        auto ours = Url::parse(base);
        if (ours && ours->sameOrigin(*page)) return true;
    }
    return false;
}

std::string UserModuleData::getAdPageURLString(const std::string& address, std::int64_t picId) {
    const std::string page = getURLStringWithUserInfo(address);
    return page + querySeparator(page) + "PicID=" + std::to_string(picId);
}

std::string UserModuleData::getURLStringWithUserInfo(const std::string& address) {
    // An address of a query alone (a mall page while none is known) names no
    // host to carry the credential to; any other must be the service's own.
    const bool queryAlone = address.empty() || address.front() == '?';
    // Every address that is neither empty nor starting with '?' must pass isServicePage, or it is
    // returned untouched.
    if (!queryAlone && !isServicePage(address)) return address;
    auto user = UserGlobal::sharedUserGlobal().userModel();
    // Chosen from the original address: "?a=1" continues with "&", and "" starts with "?".
    const std::string separator = querySeparator(address);
    // With no held user the values become 0, 0 and an empty password, so an empty address yields
    // "?UserId=0&SellerID=0&password=&OS=IOS".
    const std::int64_t userId = user ? user->userId : 0;
    const std::int64_t sellerId = user ? user->SellerID : 0;
    const std::string password = user ? user->Password : std::string();
    // Each value is form-encoded; the fixed OS=IOS pair is not.
    return address + separator + "UserId=" + Url::formEncode(std::to_string(userId)) +
           "&SellerID=" + Url::formEncode(std::to_string(sellerId)) + "&password=" + Url::formEncode(password) +
           "&OS=IOS";
}

} // namespace vk
