/*
 * Validates the settings file's required keys and pushes the device, path and sharing settings
 * into the platform. checkRequired is handed to Settings::loadOrExit. configurePlatform then reads
 * the device keys with plain accessors, relying on that check having passed, before it configures
 * the paths and the share client.
 */
#include "service/AppSettings.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/clients/ShareClient.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/Settings.h"
#include "service/SettingKeys.h"

namespace vk {

namespace {

// Tells the share client whether the phone has the app behind `platforms`.
void markSharingApp(const Settings& settings, const char* key, std::initializer_list<SharePlatform> platforms) {
    auto installed = settings.tryOptionalFlag(key);
    if (!installed) log::warning(installed.error().message);
    // The flag is three-way: false gives false, while true, a missing key or an unreadable value
    // (logged above) gives true.
    const bool present = !installed || installed.value().value_or(true);
    for (auto platform : platforms) ShareClient::shared().setPlatformInstalled(platform, present);
}

} // namespace

std::optional<SettingsError> AppSettings::checkRequired(const Settings& settings) {
    using namespace setting;
    // Every check runs and collects its error, but only the first in the order below is returned.
    // Reordering the checks changes which problem is reported.
    std::vector<SettingsError> errors;
    auto need = [&](const auto& result) {
        if (!result) errors.push_back(result.error());
    };
    need(settings.tryHost(serviceHost));
    // The port must lie within 1 to 65535, so 0 or 70000 yields an error.
    need(settings.tryInteger(servicePort, 1, 65535));
    need(settings.tryChoice(serviceScheme, {"http", "https"}));
    need(settings.tryHostAndPort(reachabilityProbeHost));
    need(settings.tryOptionalText(setting::dataRoot));
    need(settings.tryText(defaultMerchantCode));
    need(settings.tryTexts(hotlineNumbers));
    for (const char* key : {analyticsAppKey, pushAppKey, sharingAppKey, shareLinkUrl, wechatAppId,
                            wechatAppSecret, qqAppId, qqAppKey, alipayPartner, alipaySellerId,
                            alipayNotifyUrl, alipayShowUrl, alipayPrivateKey, alipayReturnScheme,
                            deviceModel, deviceSystemVersion})
        need(settings.tryText(key));
    // Points of a phone screen, and its pixels per point.
    for (const char* key : {screenWidth, screenHeight}) need(settings.tryNumber(key, 100, 4096));
    // Scale is checked from 1 to 4; width and height above are checked from 100 to 4096.
    need(settings.tryNumber(screenScale, 1, 4));
    need(settings.tryChoice(addressBookAuthorization, {"authorized", "denied", "notDetermined"}));
    if (errors.empty()) return std::nullopt;
    return errors.front();
}

std::shared_ptr<const Settings> AppSettings::loadOrExit(int argc, const char* const argv[]) {
    // Settings::loadOrExit runs checkRequired itself and exits on failure, so configurePlatform
    // only sees checked settings.
    auto settings = Settings::loadOrExit(argc, argv, checkRequired);
    configurePlatform(*settings);
    return settings;
}

std::optional<std::filesystem::path> AppSettings::dataRoot(const Settings& settings) {
    auto text = settings.tryOptionalText(setting::dataRoot);
    if (!text) {
        log::warning(text.error().message);
        return std::nullopt;
    }
    // A present but empty string is treated like null: there is no data root, and
    // AppPaths::configure receives nothing.
    if (!text.value() || text.value()->empty()) return std::nullopt;
    // A relative path resolves against the settings file's folder, so "data" beside
    // /etc/app/settings.json gives /etc/app/data.
    return AppPaths::resolve(*text.value(), settings.source().parent_path());
}

void AppSettings::configurePlatform(const Settings& settings) {
    DeviceProfile profile;
    profile.model = settings.text(setting::deviceModel);
    profile.systemVersion = settings.text(setting::deviceSystemVersion);
    profile.screenSize = {settings.number(setting::screenWidth), settings.number(setting::screenHeight)};
    profile.screenScale = settings.number(setting::screenScale);
    Device::configure(profile);

    // An unreadable, absent or empty dataRoot still calls configure, with nothing.
    AppPaths::configure(dataRoot(settings));

    // WeChat's one flag covers all three WeChat share targets; QQ's flag below covers QQ and
    // Qzone.
    markSharingApp(settings, setting::sharingWechatInstalled,
                   {SharePlatform::WechatSession, SharePlatform::WechatTimeline, SharePlatform::WechatFavorite});
    markSharingApp(settings, setting::sharingQqInstalled, {SharePlatform::QQ, SharePlatform::Qzone});
}

} // namespace vk
