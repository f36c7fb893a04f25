#pragma once

// A fixture for the earning screens: the service double, an app window with
// a navigation controller styled as the app styles it, a held user, and the
// service's paged lists as a small fake server (rows per list, pages of 20).

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "earn/DetailedListView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Hud.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/BaseNavigationController.h"
#include "service/ServiceNames.h"
#include "support/ServiceTest.h"
#include "text/ColorHelpers.h"
#include "widgets/ImageHelpers.h"
#include "widgets/QVRefreshTableView.h"

namespace vk::test {

class EarnTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        NavigationBar::Appearance bars = NavigationBar::appearance();
        savedBars = bars;
        bars.backgroundImage = ImageHelpers::imageWithColor(ColorHelpers::colorFromHexCode("#28a0ec"));
        bars.shadowHidden = true;
        bars.tintColor = Color::whiteColor();
        bars.titleColor = Color::whiteColor();
        NavigationBar::setAppearance(bars);
        logIn(sampleUser());
        loginToken = NotificationCenter::defaultCenter().addObserver(notification::login, nullptr,
                                                                     [this](const Notification&) { ++logins; });
    }

    void TearDown() override {
        loginToken.reset();
        navigation.reset();
        window.reset();
        NavigationBar::setAppearance(savedBars);
        ServiceTest::TearDown();
    }

    // The screen pushed above a root screen, once the push is done.
    template <class T>
    std::shared_ptr<T> show(std::shared_ptr<T> screen) {
        auto root = ViewController::make();
        root->setTitle("个人中心");
        navigation = ViewController::make<BaseNavigationController>(root);
        window = View::make<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        navigation->push(screen, true);
        ui.advance(ViewController::kTransitionDuration + 0.1);
        return screen;
    }

    // The text of the message HUD on the key window ("" when none).
    std::string message() const {
        Window* key = Application::shared().keyWindow();
        auto hud = key ? Hud::topHud(*key) : nullptr;
        return hud && hud->mode() != Hud::Mode::Spinner ? hud->detailsText() : std::string();
    }
    static bool hasSpinner(View& view) {
        auto hud = Hud::topHud(view);
        return hud && hud->mode() == Hud::Mode::Spinner;
    }
    bool keyWindowSpins() const {
        Window* key = Application::shared().keyWindow();
        return key && hasSpinner(*key);
    }

    void typeInto(TextField& field, const std::string& text) {
        field.setText("");
        ASSERT_TRUE(ui.tap(&field));
        if (!text.empty()) {
            ASSERT_TRUE(ui.type(text));
        }
    }

    // Runs until no request of the page is left and its spinner went.
    // The limit is only a bound against a hang: a page of ten thousand rows
    // on a loaded machine may take several seconds to arrive.
    bool settled(DetailedListView& page) {
        return runUntil([&] { return !hasSpinner(page); }, 60);
    }

    // Runs until the page took a reply of its two pulls' requests: any reply
    // ends both controls. That the service answered one does not yet mean
    // the page has it.
    bool tookAReply(DetailedListView& page) {
        QVRefreshTableView& table = page.tableView();
        return runUntil([&] {
            return !table.refreshHeader()->isRefreshing() && !table.refreshFooter()->isRefreshing();
        });
    }

    // ---- a fake server of paged lists ------------------------------------------

    // The rows of one list of the fake server: "<prefix> <n>" for n from 1.
    static std::vector<std::string> names(const std::string& prefix, int count) {
        std::vector<std::string> out;
        for (int i = 1; i <= count; ++i) out.push_back(prefix + " " + std::to_string(i));
        return out;
    }

    // A paged reply of `all` for `page` as the service sends it, with the
    // amount and time keys of the list (bills: Minute / PayTime; tasks:
    // Money / CreateTime).
    static nlohmann::json pageReply(const std::vector<std::string>& all, std::int64_t page, bool tasks,
                                    std::int64_t pageSize = 20) {
        const auto records = static_cast<std::int64_t>(all.size());
        const std::int64_t total = std::max<std::int64_t>(1, (records + pageSize - 1) / pageSize);
        nlohmann::json rows = nlohmann::json::array();
        for (std::int64_t i = (page - 1) * pageSize; i >= 0 && i < records && i < page * pageSize; ++i) {
            nlohmann::json row = {{"Name", all[size_t(i)]}};
            row[tasks ? "Money" : "Minute"] = double(i + 1) / 4;
            row[tasks ? "CreateTime" : "PayTime"] = "2024-05-" + std::to_string(10 + i % 20) + " 08:00:00";
            if (tasks) {
                row["URL"] = "";
                row["State"] = "审核中";
            }
            rows.push_back(row);
        }
        nlohmann::json reply = {{"result", 1}, {"tip", ""}, {"total", total}, {"page", page},
                                {"records", records}, {"rows", rows}};
        if (!tasks) reply["totalminute"] = 0;
        return reply;
    }

    // Serves `command` from `lists` (by the value of `key`), the reply for a
    // page in `gates` held by that gate.
    void servePages(const std::string& command, const std::string& key,
                    std::map<std::string, std::vector<std::string>> lists, bool tasks) {
        auto shared = std::make_shared<std::map<std::string, std::vector<std::string>>>(std::move(lists));
        service.handle(command, [this, shared, key, tasks](const RecordedRequest& request) {
            const auto it = shared->find(request.value(key));
            const std::int64_t page = std::stoll(request.value("CurrentPage"));
            ScriptedReply reply = ScriptedReply::json(
                pageReply(it == shared->end() ? std::vector<std::string>{} : it->second, page, tasks));
            std::lock_guard lock(gateMutex);
            if (auto gate = gates.find(page); gate != gates.end()) reply.heldBy = gate->second;
            return reply;
        });
    }

    // The names the page shows, in order.
    static std::vector<std::string> shownNames(const DetailedListView& page) {
        std::vector<std::string> out;
        for (const auto& line : page.lines()) out.push_back(line.name);
        return out;
    }
    static std::vector<std::string> firstNames(const std::vector<std::string>& all, size_t count) {
        return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size()))};
    }

    std::mutex gateMutex;
    std::map<std::int64_t, std::string> gates;  // page -> the gate its reply waits behind

    NavigationBar::Appearance savedBars;
    std::shared_ptr<BaseNavigationController> navigation;
    std::shared_ptr<Window> window;
    NotificationCenter::Token loginToken;
    int logins = 0;
};

} // namespace vk::test
