#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace vk {

// The user's errands: the commands that do what the user asked the service
// to do. Every other command is a fetch, which only fills a screen (lists,
// pages, rules, ads, the upgrade check) and is cancelled with the screen.
//
// An errand, once asked, is always sent and its reply always read: the
// command's own side effects run (the delayed AccountInfo, the login
// notification of Withdraw, the session expiry) and what its reply shows (a
// result alert, a message) shows over the window, whatever screen is in
// front; only the views of a screen that has gone are left alone. Its
// handle goes to the app's errand owner (Errands), never to a screen's
// scope. The command classes name each command through ErrandCommand or
// FetchCommand, which the compiler checks against this table.
inline constexpr std::array<std::string_view, 20> kErrandCommands = {
    // The account: registration, its verification code, login and merchant
    // switch, password reset and change.
    "Registry", "GetRandomCode", "Login", "Resetpassword", "ChangePassword",
    // Money and talk time: the Alipay order and its check, the reward
    // balance and prepaid cards, the withdrawal, gifts.
    "QueryOrder", "CheckOrder", "MoneyPay", "CardPay", "Withdraw", "SendGift",
    // Rewards: the daily sign-in and its reminder, a picture ad's credit, an
    // app download's credit.
    "SignIn", "SetSignInNotify", "ViewPic", "DownloadApp",
    // Calls, sharing and invitations, feedback.
    "Call", "CancelCall", "ShareURL", "SmsShare", "Feedback",
};

constexpr bool isErrandCommand(std::string_view command) {
    return std::find(kErrandCommands.begin(), kErrandCommands.end(), command) != kErrandCommands.end();
}

// A command name that the table lists as an errand; any other name does
// not compile.
struct ErrandCommand {
    consteval ErrandCommand(const char* command) : name(command) {
        if (!isErrandCommand(command)) throw "not an errand: list it in kErrandCommands or send it as a fetch";
    }
    const char* name;
};

// A command name that the table does not list: a fetch. An errand's name
// does not compile.
struct FetchCommand {
    consteval FetchCommand(const char* command) : name(command) {
        if (isErrandCommand(command)) throw "an errand: send it with errand(), its handle goes to the errand owner";
    }
    const char* name;
};

} // namespace vk
