/*
 * Sends each service command as a form post and turns its reply into one outcome on the main
 * queue, while also watching reachability and ending an expired session. The shared helper is made
 * once under a mutex and then starts its monitor on the main thread. Every queued block and reply
 * callback holds the helper only weakly, so a helper dropped by resetSharedForTesting receives
 * nothing more. A reply passes from ReplyReader's classification through the session-expiry check
 * and the result code to the erased handle, whose delivery is queued to the main queue. Session
 * expiry moves through showSessionAlert, the alert's confirmation and logoutLocalAccount, guarded
 * by the stand flags and loggingOut_.
 */
#include "service/NetworkHelper.h"

#include <mutex>
#include <utility>

#include "model/UserGlobal.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/device/VendorIdentifier.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/storage/Settings.h"
#include "service/ProjDataConfig.h"
#include "service/ReplyReader.h"
#include "service/ServiceNames.h"
#include "service/Session.h"
#include "service/SettingKeys.h"

namespace vk {

namespace {

// Guards only the making and forgetting of sharedHelper; startWatching and the old helper's
// destruction both run outside it.
std::mutex sharedMutex;
std::shared_ptr<NetworkHelper> sharedHelper;

constexpr const char* kOS = "IOS";
// The maker of the app, whose apps share one device identifier.
constexpr const char* kVendor = "com.tarnwick";
constexpr std::int64_t kNoUser = -1;
constexpr std::int64_t kNoShareUser = -1;

// A function-local static, so the hooks exist before the first setScreenHooks and outlive
// resetSharedForTesting.
NetworkHelper::ScreenHooks& screenHooks() {
    static NetworkHelper::ScreenHooks hooks;
    return hooks;
}

void toast(const std::string& text) {
    if (const auto& show = screenHooks().toast) show(text);
}

} // namespace

void NetworkHelper::setScreenHooks(ScreenHooks hooks) { screenHooks() = std::move(hooks); }

std::shared_ptr<NetworkHelper> NetworkHelper::sharedNetworkHelper() {
    std::shared_ptr<NetworkHelper> made;
    {
        std::lock_guard lock(sharedMutex);
        if (sharedHelper) return sharedHelper;
        sharedHelper = std::shared_ptr<NetworkHelper>(new NetworkHelper());
        made = sharedHelper;
    }
    // Started after the lock is released. A thread that finds the helper already made returns it
    // at once, possibly before its monitor is set up.
    made->startWatching();
    return made;
}

void NetworkHelper::resetSharedForTesting() {
    std::shared_ptr<NetworkHelper> old;
    {
        std::lock_guard lock(sharedMutex);
        // The old helper is destroyed when `old` leaves scope after the lock is released, so its
        // destructor never runs while holding sharedMutex.
        old.swap(sharedHelper);
    }
}

NetworkHelper::NetworkHelper() = default;

NetworkHelper::~NetworkHelper() {
    // reach_ is main-thread state, so a helper released on another thread leaves its monitor
    // unstopped.
    if (reach_ && RunLoop::main().isMainThread()) reach_->stop();
}

void NetworkHelper::startWatching() {
    // The weak pointer keeps a queued start from holding the helper alive, and the reach_ check
    // makes a repeated start do nothing.
    auto start = [w = weak_from_this()] {
        auto self = w.lock();
        if (!self || self->reach_) return;
        auto probe = Settings::current()->text(setting::reachabilityProbeHost);
        self->reach_ = Reachability::forHost(probe);
        // The handler holds the helper only weakly, so the monitor the helper owns does not keep
        // the helper alive.
        self->reach_->setChangeHandler([w](Reachability::Status status) {
            if (auto helper = w.lock()) helper->reachabilityChanged(static_cast<int>(status));
        });
        self->reach_->start();
    };
    if (RunLoop::main().isMainThread()) start();
    else Queue::main().async(std::move(start));
}

// Mobile always toasts, and wifi toasts only after mobile. Unreachable toasts only when the
// previous report was not unreachable, so two unreachable reports in a row give one toast.
void NetworkHelper::reachabilityChanged(int status) {
    if (status == static_cast<int>(Reachability::Status::mobile)) {
        toast(kMobileToastText);
    } else if (status == static_cast<int>(Reachability::Status::wifi)) {
        if (oldReachStatus_ == static_cast<int>(Reachability::Status::mobile)) toast(kWifiToastText);
    } else if (oldReachStatus_ != static_cast<int>(Reachability::Status::unreachable)) {
        toast(kOfflineToastText);
    }
    // From the first report on, send's gate and isNetworkAvailable use the monitor's status;
    // before it, every request goes out.
    readyToCheckReach_ = true;
    oldReachStatus_ = status;
}

void NetworkHelper::insertUserInfoToDictionary(RequestParams& params) {
    auto user = UserGlobal::sharedUserGlobal().userModel();
    params.setText("OS", kOS);
    // A SellerID the caller already put in the params is kept; every other key here overwrites.
    if (!params.contains("SellerID")) params.setInteger("SellerID", user ? user->SellerID : 0);
    params.setInteger("ShareUserID", kNoShareUser);
    params.setText("apiVersion", VELKOR_SHORT_VERSION);
    if (user) {
        params.setInteger("UserID", user->userId);
        if (!user->Password.empty()) params.setText("Password", user->Password);
    } else {
        params.setInteger("UserID", kNoUser);
    }
}

std::shared_ptr<HttpTask> NetworkHelper::send(const std::string& module, const RequestParams& params,
                                              ErasedHandle handle, Failure failure) {
    // Before the first reachability report the gate is open, so a request made at launch without a
    // network is sent and fails on the transport path instead.
    if (readyToCheckReach_ && reach_ && reach_->status() == Reachability::Status::unreachable) {
        report(module, failure, {service_failure::kUnreachableText, service_failure::kUnreachableCode});
        // The network may be back: the monitor looks again now, so that the
        // user's next try goes out once it is.
        reach_->checkNow();
        return nullptr;
    }
    HttpRequest request;
    request.method = HttpRequest::Method::post;
    request.url = ProjDataConfig::GET_BASE_URL() + module + ".aspx";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = params.formBody();
    request.timeout = kTimeoutSeconds;
    request.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringCache;
    // The callback captures the module, handle and failure by value but the helper only weakly.
    return HttpClient::shared().send(
        std::move(request), [w = weak_from_this(), module, handle = std::move(handle),
                             failure = std::move(failure)](const HttpResponse& response) {
            // A reply that outlives its helper (tests) goes nowhere.
            if (auto self = w.lock()) self->handleReply(module, response, handle, failure);
        });
}

void NetworkHelper::report(const std::string& module, const Failure& failure, ServiceFailure what) {
    // Only the module name and code are logged, never the message, params or body.
    log::info("service: " + module + " failed with code " + std::to_string(what.code));
    if (failure) {
        // Queued even when report already runs on the main thread, so a caller never hears back
        // inside its own send call.
        Queue::main().async([failure, what = std::move(what)] { failure(what.message, what.code); });
    }
}

void NetworkHelper::handleReply(const std::string& module, const HttpResponse& response, const ErasedHandle& handle,
                                const Failure& failure) {
    using namespace service_failure;
    ReplyReading reading = ReplyReader::read(response);
    switch (reading.kind) {
    case ReplyReading::Kind::silent:
        return;
    case ReplyReading::Kind::failure:
        report(module, failure, std::move(reading.failure));
        return;
    case ReplyReading::Kind::object:
        break;
    }
    const std::int32_t result = ReplyReader::resultOf(reading.object);
    std::string tip = ReplyReader::tipOf(reading.object);
    // Checked before the result test, so result 4 with a user held reaches the caller as
    // kSessionEndedCode rather than as failure(tip, 4).
    if (handleSessionExpireResponState(result)) {
        // The alert tells the user; the caller only ends what it started.
        report(module, failure, {"", kSessionEndedCode});
        return;
    }
    if (result != 1) {
        report(module, failure, {std::move(tip), result});
        return;
    }
    // A success reply with no handle has nothing to deliver, so it is reported as a failure
    // carrying the tip.
    if (!handle) {
        report(module, failure, {std::move(tip), kReplyCode});
        return;
    }
    Delivery delivery;
    // The handle runs here, on the reply's thread, so its side effects happen before the delivery
    // is queued.
    try {
        delivery = handle(reading.object);
    } catch (...) {
        report(module, failure, {kUnreadableText, kReplyCode});
        return;
    }
    // An empty Delivery means the handle's value counted as empty under requestForModule's test.
    if (!delivery) {
        report(module, failure, {kLoadFailedText, kReplyCode});
        return;
    }
    Queue::main().async(std::move(delivery));
}

bool NetworkHelper::handleSessionExpireResponState(std::int32_t result) {
    // Returns true before any alert shows; the alert work is queued, which lets this run on any
    // thread.
    if (result != 4 || !UserGlobal::sharedUserGlobal().getIsLogin()) return false;
    Queue::main().async([w = weak_from_this()] {
        if (auto self = w.lock()) self->showSessionExpiredAlert();
    });
    return true;
}

void NetworkHelper::showSessionExpiredAlert() { showSessionAlert(kTimeoutAlertTag); }

void NetworkHelper::showSessionAlert(AlertTag tag) {
    // No alert is raised between the confirmation and the end of logoutLocalAccount.
    if (loggingOut_) return;
    // Tag 2 selects expiredAlertStands_, and any other tag selects expiryAlertStands_.
    bool& stands = tag == kExpiredAlertTag ? expiredAlertStands_ : expiryAlertStands_;
    // The user may have gone since the reply was read (an earlier alert's
    // logout): nobody is left to log out.
    if (!stands && !UserGlobal::sharedUserGlobal().getIsLogin()) return;
    stands = true;
    Done confirmed = [w = weak_from_this(), tag] {
        auto self = w.lock();
        if (!self) return;
        bool& standing = tag == kExpiredAlertTag ? self->expiredAlertStands_ : self->expiryAlertStands_;
        // The hook may show the same alert again while it stands, so a second tap finds the flag
        // cleared and does nothing.
        if (!standing) return;
        standing = false;
        self->loggingOut_ = true;
        // The logout runs on a later turn, after the alert's tap handling has returned.
        Queue::main().async([w] {
            if (auto helper = w.lock()) helper->logoutLocalAccount();
        });
    };
    if (const auto& alert = screenHooks().expiryAlert) {
        alert(kSessionExpiredText, kSessionExpiredButton, std::move(confirmed));
    } else {
        log::warning("service: the session expired with no alert to show; logging out");
        // With no hook the confirmation runs at once, so the session ends without the user seeing
        // an alert.
        confirmed();
    }
}

bool NetworkHelper::isNetworkAvailable() const {
    return readyToCheckReach_ && reach_ && reach_->status() != Reachability::Status::unreachable;
}

std::string NetworkHelper::getUDID() {
    // A function-local static, read once and thread-safely on the first call.
    static const std::string udid = VendorIdentifier::forVendor(kVendor);
    return udid;
}

void NetworkHelper::logoutLocalAccount() {
    // loggingOut_ is cleared only after the session has ended, so an alert asked for in between is
    // refused.
    Session::end();
    loggingOut_ = false;
    // The logout notification and the login screens wait until closeScreens calls back, or until
    // the next turn when no hook is installed.
    Done announce = [] {
        Session::announceLogout();
        if (const auto& show = screenHooks().showLogin) show();
    };
    if (const auto& close = screenHooks().closeScreens) {
        close(std::move(announce));
    } else {
        Queue::main().async(std::move(announce));
    }
}

} // namespace vk
