/*
 * Answers the service's requests from the sample data and from per-account state kept for this
 * process. answer takes the mutex and tries, in turn, payments, the commands that need a logged-in
 * user, the account commands, calls, login, ads, rules, products and fixed replies; anything else
 * gets a refusal naming the command. states_ holds one AccountState per entry of data_.accounts at
 * the same index, and handlers get that index from signedIn. A credit raises both the balance and
 * the self-earned total and adds a bill row.
 */
#include "localservice/LocalService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "localservice/PictureMaker.h"
#include "platform/core/Log.h"

namespace vk::localservice {

namespace {

using nlohmann::json;
using test::RecordedRequest;
using test::ScriptedReply;

// Commands that only a logged-in user may send, with their handler kind.
enum class Kind { accountInfo, minuteSummary, signInList, signIn, signInNotify, viewPic, minuteList, taskList, withdraw };
// A command listed here gets signedIn's refusal unless its UserID and Password match an account;
// only payments are looked at before this table.
const std::map<std::string, Kind>& signedInCommands() {
    static const std::map<std::string, Kind> table{
        {"AccountInfo", Kind::accountInfo}, {"MinuteSummary", Kind::minuteSummary},
        {"SignInList", Kind::signInList},   {"SignIn", Kind::signIn},
        {"SetSignInNotify", Kind::signInNotify}, {"ViewPic", Kind::viewPic},
        {"MinuteList", Kind::minuteList}, {"TaskAdvertList", Kind::taskList}, {"Withdraw", Kind::withdraw},
    };
    return table;
}

json plainReply(int result, const std::string& tip) { return {{"result", result}, {"tip", tip}}; }

// Rounds to two decimals: 2.006 becomes 2.01.
double cents(double yuan) { return std::round(yuan * 100) / 100; }

std::string yuanText(double yuan) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", yuan);
    return text;
}

// The whole text must be an integer: "12" gives 12, while "12a", "" or an absent key give nothing.
// Text too large for stoll also gives nothing, because the exception is caught.
std::optional<std::int64_t> integerValue(const RecordedRequest& request, const std::string& key) {
    if (!request.has(key)) return std::nullopt;
    const std::string text = request.value(key);
    try {
        size_t used = 0;
        long long value = std::stoll(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Local time, so the sign-in day changes at local midnight.
std::chrono::year_month_day today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year{local.tm_year + 1900} / std::chrono::month(unsigned(local.tm_mon + 1)) /
           std::chrono::day(unsigned(local.tm_mday));
}

std::string dateText(std::chrono::year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return text;
}

std::string serviceNowText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The positions whose pop-up claims the first ad of the list it gets,
// without looking at ViewTime: the shake and the sign-in. What they may
// not take again is not offered, and an empty list says why.
const std::map<int, std::string>& claimedFirstPositions() {
    // These messages are used when the user has already claimed every ad at position 4 or 5.
    static const std::map<int, std::string> table{{4, "摇一摇的奖励已经领完了"}, {5, "签到奖励已经领完了"}};
    return table;
}

// The "自己赚" bill name of an ad credited at its position.
std::string earningName(const std::set<int>& positions) {
    // The first match wins, so an ad at both positions 4 and 6 is billed as 摇一摇.
    if (positions.count(4)) return "摇一摇";
    if (positions.count(5)) return "签到奖励";
    if (positions.count(6)) return "签到墙";
    return "浏览广告";
}

} // namespace

// Every sample user must carry Money and SelfMoney, because at() throws otherwise. States are
// pushed in account order, so their indexes match.
LocalService::LocalService(SampleData data) : data_(std::move(data)) {
    for (const auto& account : data_.accounts) {
        AccountState state;
        state.money = account.user.at("Money").get<double>();
        state.selfMoney = account.user.at("SelfMoney").get<double>();
        state.minutes = account.talkMinutes;
        states_.push_back(std::move(state));
    }
}

void LocalService::install(test::ServiceDouble& service) {
    // Every request not served as a file or page goes to answer.
    service.handleOthers([this](const RecordedRequest& request) { return answer(request); });
    // Who answers on this port: the run command asks before it uses it.
    service.file(kHealthPath, std::string(kHealthName) + "\n", "text/plain");
    // A picture that cannot be drawn is only logged, and its path is not served.
    for (const auto& picture : data_.pictures) {
        std::string png = drawPicture(picture);
        if (png.empty()) log::warning("local service: the picture " + picture.path + " could not be drawn");
        else service.file(picture.path, png, "image/png");
    }
    for (const auto& [path, html] : data_.pages) service.page(path, html);
}

ScriptedReply LocalService::answer(const RecordedRequest& request) {
    const std::string& command = request.command;
    // One lock serialises every handler, since they read and change states_, codes_ and calls_.
    std::lock_guard lock(mutex_);
    // Payment handling sees every command first, before the signed-in table.
    if (auto payment = answerPayment(request)) return *payment;

    if (auto kind = signedInCommands().find(command); kind != signedInCommands().end()) {
        json refused;
        auto account = signedIn(request, refused);
        if (!account) return ScriptedReply::json(refused);
        switch (kind->second) {
        case Kind::accountInfo: return ScriptedReply::json(accountInfo(*account));
        case Kind::minuteSummary: return ScriptedReply::json(minuteSummary(*account));
        case Kind::signInList: return ScriptedReply::json(signInList(*account));
        case Kind::signIn: return ScriptedReply::json(signIn(*account));
        case Kind::signInNotify: return ScriptedReply::json(signInNotify(*account, request));
        case Kind::viewPic: return ScriptedReply::json(viewPic(*account, request));
        case Kind::minuteList: return ScriptedReply::json(minuteList(*account, request));
        case Kind::taskList: return ScriptedReply::json(taskAdvertList(request));
        case Kind::withdraw: return ScriptedReply::json(withdraw(*account, request));
        }
    }
    if (auto reply = accountCommand(request)) return ScriptedReply::json(*reply);
    // A Call is recorded only for a logged-in user. It then falls through to the handlers below,
    // so the fixed replies give its answer.
    if (command == "Call" || command == "CallHistory") {
        json refused;
        auto account = signedIn(request, refused);
        if (!account) return ScriptedReply::json(refused);
        if (command == "CallHistory") return ScriptedReply::json(calls_.history(data_.accounts[*account].id()));
        calls_.record(data_.accounts[*account].id(), request.value("PhoneNo"));  // answered below
    }
    if (command == "Login") return ScriptedReply::json(logIn(request));
    if (command == "PicAdvertList") return ScriptedReply::json(picAdvertList(request));
    if (command == "RuleList") return ScriptedReply::json(ruleList(request));
    if (command == "ProductList") {
        if (data_.products.empty()) return ScriptedReply::json(plainReply(0, "暂无充值产品"));
        return ScriptedReply::json({{"result", 1}, {"tip", ""}, {"rows", data_.products}});
    }
    if (auto fixed = data_.replies.find(command); fixed != data_.replies.end()) {
        // A fixed reply marked signedIn still checks the user, but the reply is the same for
        // everybody.
        if (fixed->second.signedIn) {
            json refused;
            if (!signedIn(request, refused)) return ScriptedReply::json(refused);
        }
        return ScriptedReply::json(fixed->second.reply);
    }
    log::info("local service: the command " + command + " is not offered");
    return ScriptedReply::json(plainReply(0, "本地演示服务暂不提供此功能（" + command + "）"));
}

// Password is compared verbatim with the stored digest. A missing, malformed or negative UserID,
// or a missing Password, gives result 0; a well-formed pair that matches no account gives result
// 4, which tells the client its login has expired.
std::optional<size_t> LocalService::signedIn(const RecordedRequest& request, json& refused) const {
    auto userId = integerValue(request, "UserID");
    if (!userId || *userId < 0 || !request.has("Password")) {
        refused = plainReply(0, "请先登录");
        return std::nullopt;
    }
    for (size_t i = 0; i < data_.accounts.size(); ++i) {
        if (data_.accounts[i].id() == *userId && data_.accounts[i].passwordMd5 == request.value("Password"))
            return i;
    }
    refused = plainReply(4, "登录已失效，请重新登录");
    return std::nullopt;
}

json LocalService::userRow(size_t account) const {
    json row = data_.accounts[account].user;
    // The row carries the current digest and this process's balances rather than the sample's
    // original Money. Minutes become text: 30 becomes "30分钟".
    row["Password"] = data_.accounts[account].passwordMd5;
    row["Money"] = cents(states_[account].money);
    row["SelfMoney"] = cents(states_[account].selfMoney);
    row["SMinute"] = std::to_string(states_[account].minutes) + "分钟";
    return row;
}

// The bill rows are appended oldest first; minuteList shows them reversed.
void LocalService::credit(size_t account, const std::string& name, double amount) {
    AccountState& state = states_[account];
    state.money += amount;
    state.selfMoney += amount;
    state.earnings.push_back({{"Name", name}, {"Minute", amount}, {"PayTime", serviceNowText()}});
}

json LocalService::logIn(const RecordedRequest& request) {
    const std::string phone = request.value("phoneNo");
    const std::string password = request.value("Password");
    json rows = json::array();
    for (size_t i = 0; i < data_.accounts.size(); ++i) {
        // An empty phone never logs in. One phone can match several accounts, one per merchant,
        // and every account whose password matches is returned.
        if (!phone.empty() && data_.accounts[i].phone() == phone && data_.accounts[i].passwordMd5 == password)
            rows.push_back(userRow(i));
    }
    // The same answer for an unknown number and a wrong password.
    if (rows.empty()) return plainReply(0, "手机号或密码错误");
    return {{"result", 1}, {"tip", "登录成功"}, {"rows", rows}};
}

json LocalService::accountInfo(size_t account) {
    return {{"result", 1}, {"tip", ""}, {"rows", json::array({userRow(account)})}};
}

json LocalService::minuteSummary(size_t account) {
    const json& user = data_.accounts[account].user;
    const AccountState& state = states_[account];
    // These figures are cut down to whole yuan (3.99 becomes 3), while Money keeps its cents.
    auto whole = [](double yuan) { return static_cast<std::int64_t>(std::floor(yuan)); };
    return {{"result", 1},
            {"tip", ""},
            {"Minute", state.minutes},
            {"Money", cents(state.money)},
            {"DayMoney", whole(user.value("DayMoney", 0.0))},
            {"SelfMoney", whole(state.selfMoney)},
            {"SubMoney", whole(user.value("SubMoney", 0.0))},
            {"SubCount", user.value("SubCount", 0)},
            {"SelfGrade", user.value("SelfGrade", "")},
            {"GradeDesc", user.value("GradeDesc", "")}};
}

json LocalService::signInList(size_t account) {
    const AccountState& state = states_[account];
    const auto day = today();
    const std::string monthPrefix = dateText(day).substr(0, 8);  // "yyyy-MM-"
    json rows = json::array();
    // Only dates starting with this month's "yyyy-MM-" prefix become rows.
    for (const auto& date : state.signInDates)
        if (date.rfind(monthPrefix, 0) == 0) rows.push_back({{"SignInDate", date}});
    const bool signedToday = state.signInDates.count(dateText(day)) > 0;
    // Consecutive days up to today (or up to yesterday, before today's sign-in).
    std::int64_t days = 0;
    // With sign-ins yesterday and the day before but none today, counting starts from yesterday
    // and gives 2; after today's sign-in it starts from today and gives 3.
    std::chrono::sys_days cursor{day};
    if (!signedToday) cursor -= std::chrono::days{1};
    while (state.signInDates.count(dateText(std::chrono::year_month_day{cursor}))) {
        ++days;
        cursor -= std::chrono::days{1};
    }
    // TotalMinute is the reward times this month's sign-ins: 0.10 over 7 days gives 0.70.
    return {{"result", 1},
            {"tip", signedToday ? "今日已签到" : "签到领赏金"},
            {"Days", days},
            {"TotalMinute", cents(data_.signInReward * static_cast<double>(rows.size()))},
            {"Minute", data_.signInReward},
            {"Notify", state.notify},
            {"Today", signedToday},
            {"rows", rows}};
}

json LocalService::signIn(size_t account) {
    AccountState& state = states_[account];
    // The insert fails for a second sign-in on the same day, so the reward is credited at most
    // once a day.
    if (!state.signInDates.insert(dateText(today())).second) return plainReply(0, "今天已经签到过了");
    credit(account, "签到", data_.signInReward);
    return plainReply(1, "签到成功，获得赏金" + yuanText(data_.signInReward) + "元");
}

json LocalService::signInNotify(size_t account, const RecordedRequest& request) {
    auto notify = integerValue(request, "Notify");
    if (!notify || (*notify != 0 && *notify != 1)) return plainReply(0, "参数错误");
    states_[account].notify = *notify == 1;
    return plainReply(1, *notify == 1 ? "已开启签到提醒" : "已关闭签到提醒");
}

json LocalService::picAdvertList(const RecordedRequest& request) {
    auto position = integerValue(request, "AdvertPosID");
    if (!position) return plainReply(0, "参数错误");
    // Who asks, when somebody is logged in: their viewed ads carry a time.
    json ignored;
    // A failed login is not refused here; the list is shown without view times.
    auto account = signedIn(request, ignored);
    if (*position == 6) return signWallPage(account, request);
    const auto claimedFirst = claimedFirstPositions().find(static_cast<int>(*position));
    json rows = json::array();
    bool taken = false;
    for (const auto& ad : data_.ads) {
        if (!ad.positions.count(static_cast<int>(*position))) continue;
        json row = ad.row;
        std::string viewed;
        if (account) {
            auto it = states_[*account].viewedAds.find(ad.id());
            if (it != states_[*account].viewedAds.end()) viewed = it->second;
        }
        // At positions 4 and 5 an ad the user already viewed is left out instead of marked, and
        // the position's message explains an empty list.
        if (!viewed.empty() && claimedFirst != claimedFirstPositions().end()) {
            taken = true;
            continue;
        }
        row["ViewTime"] = viewed;
        rows.push_back(std::move(row));
    }
    // taken is set only at positions 4 and 5, so claimedFirst points at a message whenever one is
    // used.
    if (rows.empty()) return plainReply(0, taken ? claimedFirst->second : "暂无广告");
    // Page Sn of a position starts at its Sn-th ad and goes round the list,
    // so that asking page after page brings every ad in turn.
    auto sn = integerValue(request, "Sn");
    if (sn && *sn > 1) {
        // With 3 ads and Sn 5 the shift is (5-1)%3 = 1, so the list starts at the second ad.
        const auto shift = static_cast<std::ptrdiff_t>((*sn - 1) % static_cast<std::int64_t>(rows.size()));
        std::rotate(rows.begin(), rows.begin() + shift, rows.end());
    }
    return {{"result", 1}, {"tip", ""}, {"rows", rows}};
}

json LocalService::viewPic(size_t account, const RecordedRequest& request) {
    auto picId = integerValue(request, "PicID");
    const SampleAd* ad = nullptr;
    // The last match wins if IDs repeat. An absent or non-numeric PicID finds nothing.
    for (const auto& candidate : data_.ads)
        if (picId && candidate.id() == *picId) ad = &candidate;
    if (!ad) return plainReply(0, "广告不存在");
    // The view time is kept, so each ad pays each account once in this process.
    if (!states_[account].viewedAds.emplace(ad->id(), serviceNowText()).second)
        return plainReply(0, "这条广告的赏金已经领过了");
    credit(account, earningName(ad->positions), ad->reward());
    return plainReply(1, "获得赏金" + yuanText(ad->reward()) + "元");
}

json LocalService::ruleList(const RecordedRequest& request) {
    auto position = integerValue(request, "AdvertPosID");
    // The position's rule text is returned as the tip.
    auto it = position ? data_.rules.find(static_cast<int>(*position)) : data_.rules.end();
    if (it == data_.rules.end()) return plainReply(0, "暂无规则");
    return plainReply(1, it->second);
}

} // namespace vk::localservice
