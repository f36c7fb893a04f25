#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/net/HttpTask.h"
#include "service/ServiceFailure.h"
#include "service/RequestParams.h"

namespace vk {

class HttpTask;
struct HttpResponse;
class Reachability;

// The one road to the service's server. A command is posted as a form to
// ProjDataConfig::GET_BASE_URL() + command + ".aspx" with a 30-second
// time-out, and exactly one outcome reaches the caller, on the main queue:
//
//   reply / event                                    outcome
//   result 1, handle gives a non-empty value        success(value)
//   result 1, handle gives an empty list            failure("数据加载失败", 5)
//   result 1, handle throws                         failure("读取数据异常", 5)
//   result 1, no handle                             failure(tip, 5)
//   result 4 while a user is held                   failure("", kSessionEndedCode):
//                                                   the session-expiry alert takes
//                                                   over; the caller only ends
//                                                   what it started (a spinner)
//   any other result (4 with nobody held too)       failure(tip, result)
//   no `result`                                     failure(tip, 0)
//   JSON that is not an object                      failure("读取数据异常", 5)
//   empty body                                      failure("网络请求发生未知错误", 0)
//   transport error (lost connection, time-out,     failure(description, 0)
//   refused), HTTP status outside 200-299, a
//   content type other than text/plain, text/html,
//   text/txt or application/json, a body that is
//   not JSON
//   request cancelled                               nothing
//   network known to be down                        failure("当前网络不可用", -99),
//                                                   nothing is sent
//
// A handle (the command's) turns the reply object into the value that the
// caller's success block receives (see ReplyShapes.h); it runs on the global
// queue, and its side effects happen there before the success is queued.
// Any of the three blocks may be empty.
//
// Beside that the helper watches the network (a toast on changes, the gate
// above) and ends an expired session: one alert "登录已失效，请重新登录"
// with "确定", which ends the session (the stored login stays), closes the
// screens that show the account (the presented ones from the top without
// animation, the pushed ones back to their tab's first screen), posts the
// logout notification once and then shows the login screens over whatever
// is in front. What it shows and closes goes through the screen hooks that
// the app installs at launch.
//
// Request bodies, addresses with user data and credentials never reach the
// log.
class NetworkHelper : public std::enable_shared_from_this<NetworkHelper> {
public:
    using Failure = std::function<void(const std::string& message, std::int32_t code)>;
    template <class Items>
    using Handle = std::function<Items(const nlohmann::json& reply)>;
    template <class Items>
    using Success = std::function<void(const Items& items)>;

    static constexpr double kTimeoutSeconds = 30;
    static constexpr const char* kMobileToastText = "当前网络3G/4G";
    static constexpr const char* kWifiToastText = "当前WiFi网络";
    static constexpr const char* kOfflineToastText = "您的网络已经断开";
    static constexpr const char* kSessionExpiredText = "登录已失效，请重新登录";
    static constexpr const char* kSessionExpiredButton = "确定";

    using Done = std::function<void()>;
    // What the road asks of the screens. Each may be empty.
    struct ScreenHooks {
        // A short message over the app (reachability changes). Empty: none.
        std::function<void(const std::string& text)> toast;
        // The session-expiry alert: no title, `message`, one `button`;
        // `confirmed` runs when the button is tapped. Asked again while it
        // stands, it shows the same alert (again when it is not visible).
        // Empty: the session ends at once.
        std::function<void(const std::string& message, const std::string& button, Done confirmed)> expiryAlert;
        // Closes what the app window's root presents, from the top, without
        // animation, and takes the pushed screens back to the first screen of
        // their navigation stack, then runs `done`. Empty: `done` runs on the
        // next turn.
        std::function<void(Done done)> closeScreens;
        // The login screens over whatever is in front, once the logout of an
        // expired session is announced. Empty: none.
        std::function<void()> showLogin;
    };
    // Main thread; kept across resetSharedForTesting.
    static void setScreenHooks(ScreenHooks hooks);

    // The process-wide helper, made (thread-safely) on first use; making it
    // starts watching the reachability probe host of the settings.
    static std::shared_ptr<NetworkHelper> sharedNetworkHelper();
    // Tests: forgets the shared helper (its monitor stops, its alert goes,
    // replies still under way are dropped); the next use makes a new one.
    static void resetSharedForTesting();

    // Posts one command. Main thread. `params` already holds the command's
    // own keys and the common keys. Returns the request (cancel it to
    // report nothing), or nullptr when the network gate refused it (the
    // reachability monitor then looks again at once).
    // Items is the value the handle makes; an Items with empty() counts as
    // "nothing to hand on" when empty.
    template <class Items>
    static std::shared_ptr<HttpTask> requestForModule(const std::string& module, const RequestParams& params,
                                                      Handle<Items> handle, Success<Items> success,
                                                      Failure failure);

    // The common keys, read from the held user once (main thread):
    // OS=IOS; SellerID (the user's, else 0) only when the params hold none;
    // ShareUserID=-1; apiVersion=the app's short version; UserID and
    // Password of the user (Password left out when the user has none), or
    // UserID=-1 and no Password when nobody is logged in. Each replaces a
    // value already there, SellerID excepted.
    static void insertUserInfoToDictionary(RequestParams& params);

    // True when the reply is taken over by the session-expiry handling:
    // result 4 while a user is held. Any thread; the alert work is queued to
    // the main thread, and a second expiry while the alert stands shows no
    // second alert.
    bool handleSessionExpireResponState(std::int32_t result);
    // The alert's "确定": ends the session, has the screens closed and then
    // posts the logout notification. Main thread.
    void logoutLocalAccount();

    // The two slots of the session-end alert: the expiry alert (tag 1), which
    // a result 4 raises, and a second one (tag 2) that nothing in the app
    // raises. Either shows the same alert, and its button ends the session
    // the same way.
    enum AlertTag : int { kTimeoutAlertTag = 1, kExpiredAlertTag = 2 };
    // Raises the alert of `tag` while a user is held. Main thread.
    void showSessionAlert(AlertTag tag);
    // Whether the second slot's alert stands (raised, button not tapped).
    bool expiredAlert() const { return expiredAlertStands_; }

    // False before the first reachability report, then whether the network
    // is reachable. Main thread.
    bool isNetworkAvailable() const;
    // This device's identifier for the app's vendor, as UUID text; read on
    // the first call and then kept. Any thread.
    static std::string getUDID();

    // State, for the screens' tests.
    bool readyToCheckReach() const { return readyToCheckReach_; }
    std::int64_t oldReachStatus() const { return oldReachStatus_; }
    bool expiryAlertStands() const { return expiryAlertStands_; }

    ~NetworkHelper();
    NetworkHelper(const NetworkHelper&) = delete;
    NetworkHelper& operator=(const NetworkHelper&) = delete;

private:
    // Hands the handle's value on (queued on the main queue by the road).
    using Delivery = std::function<void()>;
    // The handle with its value kept inside: an empty Delivery means the
    // value was empty. May throw.
    using ErasedHandle = std::function<Delivery(const nlohmann::json& reply)>;

    NetworkHelper();
    void startWatching();
    std::shared_ptr<HttpTask> send(const std::string& module, const RequestParams& params, ErasedHandle handle,
                                   Failure failure);
    void handleReply(const std::string& module, const HttpResponse& response, const ErasedHandle& handle,
                     const Failure& failure);
    static void report(const std::string& module, const Failure& failure, ServiceFailure what);
    void reachabilityChanged(int status);
    void showSessionExpiredAlert();

    std::shared_ptr<Reachability> reach_;
    bool readyToCheckReach_ = false;
    std::int64_t oldReachStatus_ = 0;
    // The expiry alert was asked for and its button not tapped yet.
    bool expiryAlertStands_ = false;
    bool expiredAlertStands_ = false;
    // From "确定" until the held user is cleared: expiries read before the
    // tap raise no second alert.
    bool loggingOut_ = false;
};

namespace detail {
template <class Items>
bool isEmptyReply(const Items& items) {
    if constexpr (requires { items.empty(); }) return items.empty();
    else return false;
}
} // namespace detail

template <class Items>
std::shared_ptr<HttpTask> NetworkHelper::requestForModule(const std::string& module, const RequestParams& params,
                                                          Handle<Items> handle, Success<Items> success,
                                                          Failure failure) {
    ErasedHandle erased;
    if (handle) {
        erased = [handle = std::move(handle), success = std::move(success)](const nlohmann::json& reply) -> Delivery {
            auto items = std::make_shared<const Items>(handle(reply));
            if (detail::isEmptyReply(*items)) return {};
            return [success, items] {
                if (success) success(*items);
            };
        };
    }
    return sharedNetworkHelper()->send(module, params, std::move(erased), std::move(failure));
}

} // namespace vk
