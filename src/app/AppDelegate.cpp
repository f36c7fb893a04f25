#include "app/AppDelegate.h"

#include <optional>

#include "app/FirstInstallPageView.h"
#include "app/UpgradePrompt.h"
#include "common/AppInfo.h"
#include "common/BaseNavigationController.h"
#include "common/ColorHelpers.h"
#include "common/ImageHelpers.h"
#include "common/NaviRootViewController.h"
#include "common/UIViewHelper.h"
#include "earn/RWLaunchAdMonitor.h"
#include "model/UserGlobal.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/PushClient.h"
#include "platform/clients/ShareClient.h"
#include "share/EMallNaviViewController.h"
#include "share/ShareNaviController.h"
#include "platform/clients/WechatClient.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/net/Url.h"
#include "platform/render/Image.h"
#include "platform/storage/SettingKeys.h"
#include "platform/storage/Settings.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"
#include "service/ServiceNames.h"
#include "service/SystemModuleData.h"
#include "service/UserModuleData.h"

namespace vk {

namespace {

AppDelegate::UrlHandler& alipayReturnHandler() {
    static AppDelegate::UrlHandler handler;
    return handler;
}

std::weak_ptr<WechatResponseDelegate>& wechatPaymentDelegate() {
    static std::weak_ptr<WechatResponseDelegate> delegate;
    return delegate;
}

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

} // namespace

void AppDelegate::setAlipayReturnHandler(UrlHandler handler) { alipayReturnHandler() = std::move(handler); }

void AppDelegate::setWechatPaymentDelegate(std::weak_ptr<WechatResponseDelegate> delegate) {
    wechatPaymentDelegate() = std::move(delegate);
}

std::shared_ptr<NavigationController> AppDelegate::makeTab(MainTabBarViewController::Tab tab) {
    const auto& info = MainTabBarViewController::tabInfo().at(tab);
    std::shared_ptr<NavigationController> navigation;
    if (tab == MainTabBarViewController::MallTab) {
        navigation = ViewController::make<EMallNaviViewController>();
    } else if (tab == MainTabBarViewController::ShareTab) {
        navigation = ViewController::make<ShareNaviController>();
    } else {
        auto root = std::make_shared<NaviRootViewController>();
        root->setTitle(info.title);
        navigation = std::make_shared<BaseNavigationController>(root);
    }
    navigation->setTabBarItem(MainTabBarViewController::makeTabBarItem(tab));
    return navigation;
}

bool AppDelegate::didFinishLaunching(const nlohmann::json& options) {
    // 1. The hotline contact on the first run (its work runs in the background).
    FirstInstallPageView::firstData();

    // 2. The window, key and visible before it has a root.
    window_ = View::make<Window>(Screen::main().bounds());
    window_->setBackgroundColor(Color::whiteColor());
    window_->makeKeyAndVisible();

    // 3. The user logged in at the last run.
    UserGlobal::sharedUserGlobal().setUserModel(UserModuleData::getLoginUserFromDisk());

    // 4. Fields stay above the keyboard; a touch outside ends the editing.
    KeyboardManager::shared().setEnabled(true);

    // 5. The tab bar controller.
    tabBar_ = std::make_shared<MainTabBarViewController>();
    tabBar_->tabBar().setBarTintColor(ColorHelpers::colorFromHexCode(kTabBarColor));
    window_->setRootViewController(tabBar_);

    // 6. The launch picture that the last launch stored; the launch waits for it.
    auto stored = UserDefaults::standard()->textValue(defaults_key::welcomePic);
    if (stored && !stored->empty()) startLaunchAd(*stored);

    // 7. The picture for the next launch.
    SystemModuleData::requestWelcomePic(nullptr, [](const std::optional<WelcomePicModel>&) {},
                                        [](const std::string&, std::int32_t) {});

    // 8. The four tabs.
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (size_t i = 0; i < MainTabBarViewController::kTabCount; ++i) {
        tabs.push_back(makeTab(MainTabBarViewController::Tab(i)));
    }
    tabBar_->setViewControllers(std::move(tabs));
    // The personal centre is not built yet: its button opens the login
    // screens for a visitor and nothing for a logged-in user.
    NaviRootViewController::setPersonalCenterFactory([]() -> std::shared_ptr<ViewController> {
        UIViewHelper::needLoginFunctionWithAction(nullptr, nullptr);
        return nullptr;
    });

    // 9. Every navigation bar: the primary colour, no hairline, white items and titles.
    NavigationBar::Appearance bars = NavigationBar::appearance();
    bars.backgroundImage = ImageHelpers::imageWithColor(ColorHelpers::colorFromHexCode(kNavigationBarColor));
    bars.shadowHidden = true;
    bars.tintColor = Color::whiteColor();
    bars.titleColor = Color::whiteColor();
    NavigationBar::setAppearance(bars);

    // 10. Light status bar.
    Application::shared().setStatusBarStyle(StatusBarStyle::LightContent);

    // 11. The upgrade check: the service decides, the reply's model is shown.
    SystemModuleData::requestCheckUpgradeWithVersion(
        AppInfo::appVersion(), nullptr,
        [](const std::optional<UpdateVersionModel>& update) {
            if (update) UpgradePrompt::show(*update);
        },
        [](const std::string&, std::int32_t) {});

    // 12. The account.
    UserModuleData::requestAccountInfo();

    // 13. The guide.
    FirstInstallPageView::show();

    // 14. Analytics and push.
    startClients(options);
    return true;
}

void AppDelegate::startLaunchAd(const std::string& address) {
    adDetailObserver_ = NotificationCenter::defaultCenter().addObserver(
        RWLaunchAdMonitor::RWShowLaunchAdDetailNotification, nullptr,
        [weak = weak_from_this()](const Notification& notification) {
            if (auto self = weak.lock()) self->showAdDetail(notification.userInfo);
        });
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
    push.setRegistrationHandler([weak = weak_from_this()](std::optional<std::string> token,
                                                           std::optional<std::string> error) {
        if (error || !token) return;  // nothing happens when registration fails
        if (auto self = weak.lock()) self->didRegisterForRemoteNotifications(*token);
    });
    push.registerForRemoteNotifications();
    push.setLogEnabled(true);
}

void AppDelegate::applicationWillEnterForeground() { UserModuleData::requestAccountInfo(); }

bool AppDelegate::openURL(const std::string& url, const std::string&) {
    auto host = hostOf(url);
    if (host == kAlipayHost) {
        if (auto& handler = alipayReturnHandler()) return handler(url);
        log::warning("app: an Alipay return came with nobody to take it");
        return false;
    }
    if (host == kWechatPayHost) return WechatClient::shared().handleOpenURL(url, wechatPaymentDelegate());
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
