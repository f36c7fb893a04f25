#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "localservice/CallCommands.h"
#include "localservice/SampleData.h"
#include "support/ServiceDouble.h"

namespace vk::localservice {

// The local stand-in of the service: answers the app's commands from the
// sample data, over a service double.
//
// Logging in checks the phone number and the MD5 hex of the password; the
// credential that the Login rows carry (and that every later request sends
// back as `Password`) is that same hash, so a merchant switch that logs in
// again with the credential works too. Commands for a logged-in user check
// `UserID` and `Password`: none sent is a refusal, a wrong pair ends the
// session (result 4). Sign-ins, the reminder switch and viewed ads change
// the account in memory for as long as the service runs; every credit is
// also a row of the account's "自己赚" bills. Each ad position has ads of
// its own; the shake and the sign-in, whose pop-ups claim the first ad
// they get, are offered only the ads the user has not taken. A command
// the sample service does not offer is refused with a message naming it.
//
// Thread-safe: the double calls the handlers from its server threads.
class LocalService {
public:
    // A GET of this path answers this name, so that a program can tell the
    // stand-in from another service on the port.
    static constexpr const char* kHealthPath = "/health";
    static constexpr const char* kHealthName = "velkor-localservice";

    explicit LocalService(SampleData data);

    // Puts the handlers, the pictures (drawn now: main thread) and the pages
    // into the double.
    void install(test::ServiceDouble& service);

    // The public half of the merchant's Alipay signing key (PEM text of a
    // SubjectPublicKeyInfo). Alipay's reports of paid orders are believed
    // only when the order they carry bears a signature it verifies; without
    // a key none is.
    void setAlipayPublicKey(std::string pem);

    // The reply to one request (what the installed handlers answer).
    test::ScriptedReply answer(const test::RecordedRequest& request);

private:
    struct AccountState {
        double money = 0;
        double selfMoney = 0;
        std::int64_t minutes = 0;                      // talk time
        bool notify = false;
        std::set<std::string> signInDates;             // "yyyy-MM-dd"
        std::map<std::int64_t, std::string> viewedAds;  // ad id -> "yyyy-MM-dd HH:mm:ss"
        std::vector<nlohmann::json> withdrawals;        // bill rows, newest last
        std::vector<nlohmann::json> earnings;           // "自己赚" bill rows, newest last
        std::vector<std::int64_t> wall;                 // sign wall: the ads of its pages, from its first page
    };

    // The account of the request's UserID and Password, or the refusal.
    std::optional<size_t> signedIn(const test::RecordedRequest& request, nlohmann::json& refusal) const;
    nlohmann::json userRow(size_t account) const;
    // Adds `amount` to the account's balances and its "自己赚" bills.
    void credit(size_t account, const std::string& name, double amount);

    nlohmann::json logIn(const test::RecordedRequest& request);
    nlohmann::json accountInfo(size_t account);
    nlohmann::json minuteSummary(size_t account);
    nlohmann::json signInList(size_t account);
    nlohmann::json signIn(size_t account);
    nlohmann::json signInNotify(size_t account, const test::RecordedRequest& request);
    nlohmann::json picAdvertList(const test::RecordedRequest& request);
    nlohmann::json viewPic(size_t account, const test::RecordedRequest& request);
    nlohmann::json ruleList(const test::RecordedRequest& request);
    // Verification codes, registration, passwords and the upgrade offer
    // (AccountCommands.cpp); nothing for any other command.
    std::optional<nlohmann::json> accountCommand(const test::RecordedRequest& request);

    // Recharge and the payment records (PayCommands.cpp): the reply to a
    // payment command, nothing for any other.
    struct PayState;
    std::optional<test::ScriptedReply> answerPayment(const test::RecordedRequest& request);
    std::optional<std::string> notifyRefusal(const test::RecordedRequest& request, const nlohmann::json& product) const;
    // Bills, tasks, withdrawal and the sign wall's pages (EarnCommands.cpp).
    nlohmann::json minuteList(size_t account, const test::RecordedRequest& request);
    nlohmann::json taskAdvertList(const test::RecordedRequest& request);
    nlohmann::json withdraw(size_t account, const test::RecordedRequest& request);
    // A page of the sign wall. Its first page lists the ads the user has
    // not viewed; asking for the next page credits the ad of the page before.
    nlohmann::json signWallPage(std::optional<size_t> account, const test::RecordedRequest& request);

    SampleData data_;
    std::shared_ptr<PayState> pay_;
    std::string alipayPublicKey_;
    mutable std::mutex mutex_;
    std::vector<AccountState> states_;  // one per account, same order
    struct IssuedCode {
        std::string code;
        double expires = 0;  // seconds on the steady clock
    };
    std::map<std::pair<std::string, std::int64_t>, IssuedCode> codes_;  // (phone, Author) -> last code
    CallCommands calls_;
};

} // namespace vk::localservice
