#include "app/AppDelegate.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "account/LogInNaviViewController.h"
#include "account/PersonalCenterViewController.h"
#include "app/AppAppearance.h"
#include "app/FirstInstallPageView.h"
#include "app/GlobalData.h"
#include "call/CallRecordViewController.h"
#include "call/MakeCallViewController.h"
#include "contacts/ABDataManager.h"
#include "contacts/AddressBookLoader.h"
#include "contacts/MailAndCallRecordViewController.h"
#include "earn/DepositNaviController.h"
#include "earn/DepositViewController.h"
#include "earn/DetailedBillViewController.h"
#include "earn/MyTaskViewController.h"
#include "earn/RWLaunchAdMonitor.h"
#include "earn/SignWallViewController.h"
#include "earn/SigninViewController.h"
#include "model/UserGlobal.h"
#include "pay/AliPayManager.h"
#include "pay/PrepayViewController.h"
#include "pay/WechatPayManager.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/PushClient.h"
#include "platform/clients/ShareClient.h"
#include "platform/clients/WechatClient.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/net/Url.h"
#include "platform/render/Image.h"
#include "platform/storage/Settings.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"
#include "screens/BaseNavigationController.h"
#include "screens/NaviRootViewController.h"
#include "screens/UpgradePrompt.h"
#include "service/AppHooks.h"
#include "service/ServiceNames.h"
#include "service/Session.h"
#include "service/SettingKeys.h"
#include "service/SystemModuleData.h"
#include "service/UserModuleData.h"
#include "share/EMallNaviViewController.h"
#include "share/ShareNaviController.h"
#include "widgets/Theme.h"
#include "widgets/UserInfoMinuteView.h"
#include "wiring/AppInfo.h"
#include "wiring/ScreenRegistry.h"
#include "wiring/SessionScreens.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

// The host of an opened URL; nothing when the text has none.
std::optional<std::string> hostOf(const std::string& url) {
    auto parsed = Url::parse(url);
    if (!parsed || parsed->host().empty()) return std::nullopt;
    return parsed->host();
}

// The aps.alert text of a push notification ("" when it has none).
std::string pushAlertText(const nlohmann::json& userInfo) {
    if (!userInfo.is_object()) return {};
    auto aps = userInfo.find("aps");
    if (aps == userInfo.end() || !aps->is_object()) return {};
    auto alert = aps->find("alert");
    if (alert == aps->end()) return {};
    if (alert->is_string()) return alert->get<std::string>();
    if (alert->is_object()) {
        auto body = alert->find("body");
        if (body != alert->end() && body->is_string()) return body->get<std::string>();
    }
    return {};
}

// What the dial screen needs of the rest of the app: the address book's
// numbers and the pad flag of the tabs.
MakeCallViewController::Needs dialScreenNeeds() {
    MakeCallViewController::Needs needs;
    // Read off the main thread: a heavy user's book takes a while.
    needs.readContacts = [](std::function<void(std::vector<DialContact>)> done) {
        AddressBookLoader::loadNumbers(std::move(done));
    };
    needs.padHiddenByDrag = [] { GlobalData::sharedGlobalData().setShowingKeyboardView(false); };
    return needs;
}

} // namespace

AppDelegate::PaymentReturns AppDelegate::PaymentReturns::managers() {
    return {[](const std::string& url) { return AliPayManager::shareAliPayManager().handleOpenURL(url); },
            WechatPayManager::shareWechatPayManager()};
}

AppDelegate::AppDelegate() : AppDelegate(PaymentReturns::managers()) {}

AppDelegate::AppDelegate(PaymentReturns paymentReturns) : paymentReturns_(std::move(paymentReturns)) {}

std::shared_ptr<NavigationController> AppDelegate::makeTab(MainTabBarViewController::Tab tab) {
    std::shared_ptr<NavigationController> navigation;
    switch (tab) {
    case MainTabBarViewController::DialTab:
        navigation = ViewController::make<MakeCallNaviController>(dialScreenNeeds());
        break;
    case MainTabBarViewController::MallTab: navigation = ViewController::make<EMallNaviViewController>(); break;
    case MainTabBarViewController::ShareTab: navigation = ViewController::make<ShareNaviController>(); break;
    case MainTabBarViewController::EarnTab: navigation = ViewController::make<DepositNaviController>(); break;
    }
    navigation->setTabBarItem(MainTabBarViewController::makeTabBarItem(tab));
    return navigation;
}

bool AppDelegate::didFinishLaunching(const nlohmann::json& options) {
    // 1. The hotline contact on the first run (its work runs in the background).
    // At launch it waits for the first frame: it reads the whole address book,
    // and on the main thread once access is answered.
    if (Application::shared().awaitingFirstFrame()) {
        scope_.observe(Application::DidDrawFirstFrameNotification,
                       [](const Notification&) { FirstInstallPageView::firstData(); });
    } else {
        FirstInstallPageView::firstData();
    }

    // 2. The window, key and visible before it has a root.
    window_ = View::make<Window>(Screen::main().bounds());
    window_->setBackgroundColor(Color::whiteColor());
    window_->makeKeyAndVisible();

    // 3. The user logged in at the last run; what the request road shows and
    // closes, the login screens it opens and the address book it names call
    // records from.
    Session::restore();
    SessionScreens::install();
    registerScreens();
    AppHooks::installAddressBook(ABDataManager::namedNumbersNow);

    // 4. Fields stay above the keyboard; a touch outside ends the editing.
    KeyboardManager::shared().setEnabled(true);

    // 5. The tab bar controller.
    tabBar_ = std::make_shared<MainTabBarViewController>();
    tabBar_->tabBar().setBarTintColor(Theme::paleBackground());
    window_->setRootViewController(tabBar_);

    // 6. The launch picture that the last launch stored; the launch waits for it.
    auto stored = UserDefaults::standard()->textValue(defaults_key::welcomePic);
    if (stored && !stored->empty()) startLaunchAd(*stored);

    // 7. The picture for the next launch.
    scope_.keep(SystemModuleData::requestWelcomePic(nullptr, [](const std::optional<WelcomePicModel>&) {},
                                                    [](const std::string&, std::int32_t) {}));

    // 8. The four tabs; the dial screen reads the address book, opens the
    // records and contacts screen and hides its pad through the app.
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (size_t i = 0; i < MainTabBarViewController::kTabCount; ++i) {
        tabs.push_back(makeTab(MainTabBarViewController::Tab(i)));
    }
    tabBar_->setViewControllers(std::move(tabs));

    // 9, 10. Every navigation bar: the primary colour, no hairline, white
    // items and titles; the light status bar.
    AppAppearance::apply();

    // 11. The upgrade check: the service decides, the reply's model is shown.
    scope_.keep(SystemModuleData::requestCheckUpgradeWithVersion(
        AppInfo::appVersion(), nullptr,
        [](const std::optional<UpdateVersionModel>& update) {
            if (update) UpgradePrompt::show(*update);
        },
        [](const std::string&, std::int32_t) {}));

    // 12. The account.
    scope_.keep(UserModuleData::requestAccountInfo());

    // 13. The guide.
    FirstInstallPageView::show();

    // 14. Analytics and push.
    startClients(options);
    return true;
}

void AppDelegate::registerScreens() {
    LogInNaviViewController::registerAsLoginScreens();
    ScreenRegistry::add(Route::PersonalCenter, [] { return ViewController::make<PersonalCenterViewController>(); });
    ScreenRegistry::add(Route::RecordsAndContacts,
                        [] { return ViewController::make<MailAndCallRecordViewController>(); });
    ScreenRegistry::add(Route::CallRecords, [] { return ViewController::make<CallRecordViewController>(); });
    ScreenRegistry::add(Route::Bills, [] { return ViewController::make<DetailedBillViewController>(); });
    ScreenRegistry::add(Route::MyTasks, [] { return ViewController::make<MyTaskViewController>(); });
    ScreenRegistry::add(Route::Recharge, [] { return ViewController::make<PrepayViewController>(); });
}

void AppDelegate::startLaunchAd(const std::string& address) {
    scope_.observe(RWLaunchAdMonitor::RWShowLaunchAdDetailNotification,
                   [this](const Notification& notification) { showAdDetail(notification.userInfo); });
    const nlohmann::json detail = {{"carId", 99999}, {"name", "广告"}};
    RWLaunchAdMonitor::showAdAtPath(address, *window_, kLaunchAdSeconds, detail);
}

void AppDelegate::startClients(const nlohmann::json& options) {
    auto settings = Settings::current();
    AnalyticsClient& analytics = AnalyticsClient::shared();
    analytics.setLogEnabled(true);
    analytics.start(settings->text(setting::analyticsAppKey));

    PushClient& push = PushClient::shared();
    push.start(settings->text(setting::pushAppKey), options);
    push.setRegistrationHandler(scope_.guard([this](Result<std::string> token) {
        if (!token) return;  // nothing happens when registration fails
        didRegisterForRemoteNotifications(token.value());
    }));
    push.registerForRemoteNotifications();
    push.setLogEnabled(true);
}

void AppDelegate::applicationWillEnterForeground() { scope_.keep(UserModuleData::requestAccountInfo()); }

bool AppDelegate::openURL(const std::string& url, const std::string&) {
    auto host = hostOf(url);
    if (host == kAlipayHost) {
        if (const auto& handler = paymentReturns_.alipay) return handler(url);
        log::warning("app: an Alipay return came with nobody to take it");
        return false;
    }
    if (host == kWechatPayHost) return WechatClient::shared().handleOpenURL(url, paymentReturns_.wechat);
    return ShareClient::shared().handleOpenURL(url);
}

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& userInfo) {
    if (Application::shared().applicationState() != ApplicationState::Active) {
        PushClient::shared().handleRemoteNotification(userInfo);
        return;
    }
    Queue::main().async([message = pushAlertText(userInfo)] {
        PushClient::shared().setAutoAlert(false);
        auto alert = View::make<AlertView>(kPushAlertTitle, message, kPushAlertButton);
        alert->show();
    });
}

void AppDelegate::didRegisterForRemoteNotifications(const std::string& deviceToken) {
    PushClient& push = PushClient::shared();
    push.registerDeviceToken(deviceToken);
    push.subscribe(kPushTopic);
}

void AppDelegate::showAdDetail(const nlohmann::json& parameters) {
    log::info("detail parameters:" + parameters.dump());
}

} // namespace vk
