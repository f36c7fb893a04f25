// The earning commands of the local service: the bill pages (MinuteList),
// the task pages (TaskAdvertList), the withdrawal (Withdraw) and the sign
// wall's pages of ads (PicAdvertList, position 6).

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "localservice/LocalService.h"

namespace vk::localservice {

namespace {

using nlohmann::json;
using test::RecordedRequest;

constexpr std::int64_t kPageSize = 20;

json refusal(const std::string& tip) { return {{"result", 0}, {"tip", tip}}; }

std::optional<std::int64_t> number(const RecordedRequest& request, const std::string& key) {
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

std::string timeText(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The time of the sample row `index` (0 the newest): every nine hours and a
// quarter further back from the evening of 2024-06-30.
std::string sampleTime(std::int64_t index) {
    using namespace std::chrono;
    const sys_seconds newest = sys_days{year{2024} / June / 30} + hours{12};
    const auto at = newest - index * (hours{9} + minutes{15});
    return timeText(system_clock::to_time_t(at));
}

std::string yuan(double amount) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

struct Sample {
    const char* name;
    double amount;
};

// Sample bill rows by MinuteType, newest first.
std::vector<json> sampleBills(std::int64_t type) {
    static const std::array<Sample, 5> self{{{"签到", 0.10}, {"浏览广告", 0.20}, {"摇一摇", 0.15},
                                             {"签到墙", 0.30}, {"完成任务", 1.50}}};
    static const std::array<Sample, 3> fans{{{"浏览广告", 0.04}, {"签到", 0.02}, {"完成任务", 0.30}}};
    static const std::array<Sample, 3> taken{{{"提现到支付宝", 20}, {"提现到微信", 10}, {"提现到支付宝", 50}}};
    std::vector<json> rows;
    if (type == 1) {
        for (std::int64_t i = 0; i < 50; ++i) {
            const Sample& s = self[size_t(i) % self.size()];
            rows.push_back({{"Name", s.name}, {"Minute", s.amount}, {"PayTime", sampleTime(i)}});
        }
    } else if (type == 2) {
        for (std::int64_t i = 0; i < 45; ++i) {
            const Sample& s = fans[size_t(i) % fans.size()];
            char fan[64];
            std::snprintf(fan, sizeof fan, "粉丝138****%04lld %s", static_cast<long long>(1000 + i % 7 * 111), s.name);
            rows.push_back({{"Name", fan}, {"Minute", s.amount}, {"PayTime", sampleTime(i)}});
        }
    } else if (type == 3) {
        for (std::int64_t i = 0; i < 41; ++i) {
            const Sample& s = taken[size_t(i) % taken.size()];
            rows.push_back({{"Name", s.name}, {"Minute", s.amount}, {"PayTime", sampleTime(i * 5 + 3)}});
        }
    }
    return rows;
}

// Sample task rows by State, newest first.
std::vector<json> sampleTasks(std::int64_t state) {
    static const std::array<Sample, 4> tasks{{{"下载体验「天天记账」", 1.50}, {"注册「城东生活」会员", 2.00},
                                              {"关注公众号「Velkor」", 0.50}, {"填写问卷：通话习惯", 1.00}}};
    static const std::array<const char*, 3> states{"审核中", "已通过", "不通过"};
    static const std::array<std::int64_t, 3> counts{45, 50, 42};
    std::vector<json> rows;
    if (state < 0 || state > 2) return rows;
    for (std::int64_t i = 0; i < counts[size_t(state)]; ++i) {
        const Sample& s = tasks[size_t(i + state) % tasks.size()];
        rows.push_back({{"Name", s.name},
                        {"Money", s.amount},
                        {"CreateTime", sampleTime(i * 2 + state)},
                        {"URL", ""},
                        {"State", states[size_t(state)]}});
    }
    return rows;
}

// One page of `rows` in the service's paged reply (pages from 1; a page
// past the end has no rows).
json pageOf(const std::vector<json>& rows, std::int64_t page, const char* sumKey, const char* amountKey) {
    const auto records = static_cast<std::int64_t>(rows.size());
    const std::int64_t total = std::max<std::int64_t>(1, (records + kPageSize - 1) / kPageSize);
    json shown = json::array();
    const std::int64_t first = (page - 1) * kPageSize;
    for (std::int64_t i = first; i >= 0 && i < records && i < first + kPageSize; ++i) shown.push_back(rows[size_t(i)]);
    json reply = {{"result", 1}, {"tip", ""}, {"total", total}, {"page", page}, {"records", records}, {"rows", shown}};
    if (sumKey) {
        double sum = 0;
        for (const auto& row : rows) sum += row.at(amountKey).get<double>();
        reply[sumKey] = std::round(sum * 100) / 100;
    }
    return reply;
}

// How a withdrawal row names the account it went to without showing it
// whole: an e-mail address by its first character and its domain
// ("z***@qq.com"), anything else by its last four characters ("尾号1234").
std::string shownAccount(const std::string& accountNo) {
    const size_t at = accountNo.find('@');
    if (at != std::string::npos && at > 0 && at + 1 < accountNo.size()) {
        const auto first = static_cast<unsigned char>(accountNo[0]);
        // The whole first character, also when it takes several bytes.
        size_t length = first < 0x80 ? 1 : first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : 2;
        length = std::min(length, at);
        return accountNo.substr(0, length) + "***" + accountNo.substr(at);
    }
    return "尾号" + (accountNo.size() > 4 ? accountNo.substr(accountNo.size() - 4) : accountNo);
}

std::optional<std::int64_t> pageAsked(const RecordedRequest& request) {
    auto page = number(request, "CurrentPage");
    if (!page || *page < 1 || *page > 1'000'000) return std::nullopt;
    return page;
}

std::string trimmedField(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

} // namespace

json LocalService::minuteList(size_t account, const RecordedRequest& request) {
    auto page = pageAsked(request);
    auto type = number(request, "MinuteType");
    if (!page || !type || *type < 1 || *type > 3) return refusal("参数错误");
    // The account's own rows of this run first, newest first.
    std::vector<json> rows;
    if (*type == 1 || *type == 3) {
        const auto& mine = *type == 1 ? states_[account].earnings : states_[account].withdrawals;
        rows.assign(mine.rbegin(), mine.rend());
    }
    for (auto& row : sampleBills(*type)) rows.push_back(std::move(row));
    return pageOf(rows, *page, "totalminute", "Minute");
}

json LocalService::taskAdvertList(const RecordedRequest& request) {
    auto page = pageAsked(request);
    auto state = number(request, "State");
    if (!page || !state || *state < 0 || *state > 2) return refusal("参数错误");
    return pageOf(sampleTasks(*state), *page, nullptr, nullptr);
}

json LocalService::withdraw(size_t account, const RecordedRequest& request) {
    auto amount = number(request, "Minute");
    auto type = number(request, "AccountType");
    const std::string accountNo = trimmedField(request.value("AccountNo"));
    const std::string name = trimmedField(request.value("AccountName"));
    if (!amount || !type || (*type != 1 && *type != 2) || accountNo.empty() || name.empty())
        return refusal("参数错误");
    if (*amount <= 0) return refusal("提现金额须为大于0的整数");
    AccountState& state = states_[account];
    if (static_cast<double>(*amount) > state.money + 1e-9)
        return refusal("赏金余额不足，当前可提现" + yuan(state.money) + "元");
    state.money -= static_cast<double>(*amount);
    state.withdrawals.push_back({{"Name", std::string(*type == 2 ? "提现到支付宝" : "提现到微信") + "（" +
                                              shownAccount(accountNo) + "）"},
                                 {"Minute", static_cast<double>(*amount)},
                                 {"PayTime", timeText(std::time(nullptr))}});
    return {{"result", 1}, {"tip", "提现申请已提交，" + yuan(static_cast<double>(*amount)) + "元将在1-3个工作日内到账"}};
}

json LocalService::signWallPage(std::optional<size_t> account, const RecordedRequest& request) {
    // One ad a page; no Sn is the first page. The pages go round the ads the
    // wall started with, so that the page after the last one credits it too.
    const std::int64_t page = number(request, "Sn").value_or(1);
    if (page < 1) return refusal("参数错误");
    auto unviewed = [&] {
        std::vector<std::int64_t> ids;
        for (const auto& ad : data_.ads)
            if (ad.positions.count(6) && (!account || !states_[*account].viewedAds.count(ad.id())))
                ids.push_back(ad.id());
        return ids;
    };
    auto adRow = [&](std::int64_t id) {
        for (const auto& ad : data_.ads)
            if (ad.id() == id) {
                json row = ad.row;
                row["ViewTime"] = "";
                return row;
            }
        return json();
    };
    if (page == 1) {
        const std::vector<std::int64_t> ids = unviewed();
        if (ids.empty()) return refusal("暂无更多广告");
        if (account) states_[*account].wall = ids;
        return {{"result", 1}, {"tip", ""}, {"rows", json::array({adRow(ids.front())})}};
    }
    // Later pages reward the picture just viewed: only for a user, once.
    if (!account) return refusal("请先登录");
    AccountState& state = states_[*account];
    if (state.wall.empty()) return refusal("暂无更多广告");
    const auto count = static_cast<std::int64_t>(state.wall.size());
    const std::int64_t viewed = state.wall[size_t((page - 2) % count)];
    const std::int64_t next = state.wall[size_t((page - 1) % count)];
    if (!state.viewedAds.emplace(viewed, timeText(std::time(nullptr))).second) return refusal("暂无更多广告");
    for (const auto& ad : data_.ads)
        if (ad.id() == viewed) credit(*account, "签到墙", ad.reward());
    return {{"result", 1}, {"tip", ""}, {"rows", json::array({adRow(next)})}};
}

} // namespace vk::localservice
