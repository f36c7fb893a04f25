// The account commands of the local service: verification codes,
// registration, password reset and change, and the upgrade offer.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "localservice/LocalService.h"
#include "platform/core/Log.h"
#include "platform/crypto/Digest.h"

namespace vk::localservice {

namespace {

using nlohmann::json;
using test::RecordedRequest;

// Builds the smallest reply every account command gives: result 1 for success or 0 for a refusal,
// with the tip the user is shown.
json plain(int result, const std::string& tip) { return {{"result", result}, {"tip", tip}}; }

// Seconds on the monotonic clock, so a code's expiry does not move when the wall clock is changed.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A mainland mobile number: 11 digits starting with 1.
bool isMobileNumber(const std::string& phone) {
    // "13812345678" passes; "23812345678" fails on its first character and "1381234567x" fails in
    // the loop below.
    if (phone.size() != 11 || phone[0] != '1') return false;
    for (char c : phone)
        if (c < '0' || c > '9') return false;
    return true;
}

// Accepts only the 32 lowercase hex digits of an MD5 digest, so an uppercase digest is refused
// even though it names the same bytes.
bool isMd5Hex(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Strips spaces, tabs, CR and LF from both ends, and gives "" for empty or all-blank text: "
// C12\n" becomes "C12".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Six decimal digits with leading zeros kept, so "000417" can occur; the engine is seeded once per
// process and shared by every call.
std::string randomCode() {
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, 9);
    std::string code;
    for (int i = 0; i < 6; ++i) code += char('0' + digit(engine));
    return code;
}

// The upgrade mode the person running the service chose.
std::string upgradeMode() {
    // An unset variable gives "", which CheckUpgrade treats like any value other than "offer" or
    // "force".
    const char* mode = std::getenv("VELKOR_LOCAL_UPGRADE");
    return mode ? std::string(mode) : std::string();
}

} // namespace

// Returns nullopt for commands it does not handle, and for CheckUpgrade without a mode, so that
// answer goes on to its other handlers. Codes are keyed by phone and Author (0 registers, 1
// resets), so a registration code cannot reset a password.
std::optional<json> LocalService::accountCommand(const RecordedRequest& request) {
    const std::string& command = request.command;
    const json& registration = data_.registration;
    // Fails when no code was issued for this phone and purpose, when the given code is empty,
    // expired or different; only a match erases it.
    auto codeMatches = [&](const std::string& phone, std::int64_t author, const std::string& code) {
        auto it = codes_.find({phone, author});
        if (it == codes_.end() || code.empty() || it->second.expires < steadySeconds() || it->second.code != code)
            return false;
        codes_.erase(it);  // a code serves once
        return true;
    };
    // One phone may hold several accounts, one per merchant, so this returns every matching index.
    auto accountsOf = [&](const std::string& phone) {
        std::vector<size_t> found;
        for (size_t i = 0; i < data_.accounts.size(); ++i)
            if (data_.accounts[i].phone() == phone) found.push_back(i);
        return found;
    };

    if (command == "GetRandomCode") {
        const std::string phone = request.value("phoneNo");
        const std::string author = request.value("Author");
        if (!isMobileNumber(phone)) return plain(0, "请输入正确的手机号");
        if (author != "0" && author != "1") return plain(0, "参数错误");
        // A reset code is issued only for a number that already has an account.
        if (author == "1" && accountsOf(phone).empty()) return plain(0, "该手机号尚未注册");
        const std::string code = randomCode();
        // Asking again replaces the earlier code. The lifetime is codeSeconds from the
        // registration data, 300 by default: a code issued at 1000 s is refused after 1300 s.
        codes_[{phone, author == "1" ? 1 : 0}] = {code, steadySeconds() + registration.value("codeSeconds", 300.0)};
        const std::string purpose = author == "1" ? "找回密码" : "注册";
        // The code is shown only on standard output and in the log.
        std::cout << "velkor-localservice: 验证码 " << code << "（" << purpose << "，手机号 " << phone << "）"
                  << std::endl;
        log::info("local service: verification code " + code + " for " + phone);
        return plain(1, "验证码已发送");
    }

    if (command == "Registry") {
        const std::string phone = request.value("phoneNo");
        const std::string password = request.value("Password");
        const std::string invite = trimmed(request.value("SellerID"));
        if (!isMobileNumber(phone)) return plain(0, "请输入正确的手机号");
        if (!isMd5Hex(password)) return plain(0, "参数错误");
        // The merchant of the invite code: C<account ID> (or the ID alone) or
        // S<SellerID>.
        std::optional<size_t> merchantOf;
        // The scan stops at the first match. "C7" or "7" names account ID 7, while "S3" names the
        // first account whose SellerID is 3. Every account's user must carry SellerID, because
        // at() throws otherwise.
        for (size_t i = 0; i < data_.accounts.size() && !merchantOf; ++i) {
            const json& user = data_.accounts[i].user;
            const std::string id = std::to_string(data_.accounts[i].id());
            if (invite == "C" + id || invite == id ||
                invite == "S" + std::to_string(user.at("SellerID").get<std::int64_t>()))
                merchantOf = i;
        }
        if (!merchantOf) return plain(0, "邀请码无效");
        const json& merchant = data_.accounts[*merchantOf].user;
        // A phone may register once per merchant, so registering the same number with another
        // merchant's invite is allowed.
        for (size_t i : accountsOf(phone))
            if (data_.accounts[i].user.at("SellerID") == merchant.at("SellerID"))
                return plain(0, "该手机号已在此商家注册");
        // The code is checked last so that a request refused for any other reason does not use it
        // up.
        if (!codeMatches(phone, 0, request.value("VerifyCode"))) return plain(0, "验证码错误或已过期");

        // One past the largest existing ID and never below 1: accounts 3 and 9 give 10, and no
        // accounts give 1.
        std::int64_t nextId = 1;
        for (const auto& account : data_.accounts) nextId = std::max(nextId, account.id() + 1);
        SampleAccount account;
        // The registration data's newAccount is the template; ID, phone and merchant fields are
        // then written over it.
        account.user = registration.value("newAccount", json::object());
        account.user["ID"] = nextId;
        account.user["ConsumerNo"] = phone;
        account.user["SellerID"] = merchant.at("SellerID");
        account.user["SellerName"] = merchant.at("SellerName");
        account.passwordMd5 = password;
        account.talkMinutes = registration.value("newAccountTalkMinutes", std::int64_t(0));
        // Pushing the state together with the account keeps states_ at the same index as
        // data_.accounts, which every index lookup relies on.
        AccountState state;
        state.money = account.user.value("Money", 0.0);
        state.selfMoney = account.user.value("SelfMoney", 0.0);
        state.minutes = account.talkMinutes;
        data_.accounts.push_back(std::move(account));
        states_.push_back(std::move(state));
        log::info("local service: registered account " + std::to_string(nextId));
        return plain(1, "注册成功");
    }

    if (command == "Resetpassword") {
        const std::string phone = request.value("phoneNo");
        const std::string password = request.value("Password");  // as typed
        const auto accounts = accountsOf(phone);
        if (accounts.empty()) return plain(0, "该手机号尚未注册");
        if (password.empty()) return plain(0, "请填写密码");
        if (!codeMatches(phone, 1, request.value("VerifyCode"))) return plain(0, "验证码错误或已过期");
        // Unlike Registry and ChangePassword, which take the digest from the client, this hashes
        // the password here, and it sets the result on every account of the phone.
        for (size_t i : accounts) data_.accounts[i].passwordMd5 = crypto::md5Hex(password);
        return plain(1, "密码已重置");
    }

    if (command == "ChangePassword") {
        json refused;
        auto account = signedIn(request, refused);
        if (!account) return refused;
        const std::string newPassword = request.value("NewPassword");
        // The old password is compared as the stored digest text, exactly.
        if (request.value("OldPassword") != data_.accounts[*account].passwordMd5) return plain(0, "旧密码错误");
        if (!isMd5Hex(newPassword)) return plain(0, "参数错误");
        // The new digest goes to every account sharing the phone, so those accounts keep one
        // password.
        for (size_t i : accountsOf(data_.accounts[*account].phone())) data_.accounts[i].passwordMd5 = newPassword;
        return plain(1, "密码修改成功");
    }

    if (command == "CheckUpgrade") {
        const std::string mode = upgradeMode();
        if (mode != "offer" && mode != "force") return std::nullopt;  // the fixed reply: no upgrade
        // The reply is the registration data's upgrade object, or an empty object when there is
        // none, with Force added.
        json offer = registration.value("upgrade", json::object());
        offer["Force"] = mode == "force";
        return offer;
    }
    return std::nullopt;
}

} // namespace vk::localservice
