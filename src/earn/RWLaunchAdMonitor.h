#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/SharedJson.h"
#include "platform/core/TimerHandle.h"
#include "platform/ui/Scope.h"

namespace vk {

class Button;
class Label;
class View;
struct HttpError;
struct HttpResponse;

// The launch picture: loads the address stored by the last launch while the
// launch waits (the main run loop runs nested meanwhile, for at most
// kLoadTimeout seconds on the clock), then covers the given view with the
// picture and a "3s", "2s", "1s" countdown, and fades it out after the
// given seconds. Works through class methods over one shared instance; main
// thread only.
class RWLaunchAdMonitor : public std::enable_shared_from_this<RWLaunchAdMonitor> {
public:
    // Posted by the details button with the detail parameters as userInfo.
    static constexpr const char* RWShowLaunchAdDetailNotification = "RWShowLaunchAdDetailNotification";
    // The longest the launch waits for the picture, in seconds.
    static constexpr double kLoadTimeout = 10.0;
    // How long the picture takes to fade out, in seconds.
    static constexpr double kFadeDuration = 0.25;

    // Load states of `process`.
    static constexpr std::int64_t kIdle = 0;
    static constexpr std::int64_t kLoading = 1;
    static constexpr std::int64_t kDone = 2;
    static constexpr std::int64_t kFailed = -1;

    // Loads the picture at `path` and waits for it (at most kLoadTimeout),
    // then puts it over `view` for `timeInterval` seconds and keeps the
    // parameters for the details. Returns once the picture is on the screen,
    // or at once when the path is no address, or when the load failed (a
    // status other than 200, an error, or the time-out).
    static void showAdAtPath(const std::string& path, View& view, double timeInterval,
                             const nlohmann::json& detailParameters);
    // The shared instance, made on first use.
    static std::shared_ptr<RWLaunchAdMonitor> defaultMonitor();
    // Whether the text forms an absolute address.
    static bool validatePath(const std::string& path);
    // Puts the loaded picture over `view` with the countdown; after
    // `seconds` it stops taking touches, fades out and is removed.
    static void showImageOnView(View& view, double seconds);
    // The details button's action: fades out and removes the advertisement
    // the button sits on, posts RWShowLaunchAdDetailNotification and empties
    // the detail parameters.
    static void showAdDetail(Button& sender);

    // Starts loading: a GET with the default cache policy and a time-out of
    // kLoadTimeout on the clock. `process` becomes kLoading, or kFailed at
    // once when no connection can be made (an address that is not http or
    // https). A load still running is cancelled first.
    void loadImageAtPath(const std::string& path);

    // The load's steps, in the order a reply gives them. Each belongs to
    // the load running now.
    // A status other than 200 fails the load; its body is never used.
    void connectionDidReceiveResponse(const HttpResponse& response);
    void connectionDidReceiveData(const std::string& data);
    // Completes a load that has not failed.
    void connectionDidFinishLoading();
    // Any transport error, the time-out included.
    void connectionDidFailWithError(const HttpError& error);

    std::int64_t process() const { return process_; }
    // The detail parameters kept for the details button (an object).
    const nlohmann::json& detailParam() const { return detailParam_; }
    // The bytes received so far (emptied once the picture is made).
    const std::string& imgData() const { return imgData_; }
    // The advertisement on the screen, while it shows (for the launch and
    // tests to observe); nullptr when none.
    std::shared_ptr<View> adView() const { return adView_.lock(); }

    RWLaunchAdMonitor();
    ~RWLaunchAdMonitor();
    RWLaunchAdMonitor(const RWLaunchAdMonitor&) = delete;
    RWLaunchAdMonitor& operator=(const RWLaunchAdMonitor&) = delete;

private:
    // Ends the running load, if any: its request cancelled, its time-out
    // stopped; later answers of it are ignored.
    void endLoad();
    // Removes the advertisement with the fade, then stops its countdown.
    static void dismiss(const std::shared_ptr<View>& adView);

    std::int64_t process_ = kIdle;
    std::string imgData_;
    SharedJson detailParam_;

    // The load running now: its request and its time-out on the clock.
    Scope scope_;
    TimerHandle countdown_;  // the countdown of the advertisement showing
    std::weak_ptr<View> adView_;  // held by the view it covers; the monitor only looks at it
};

} // namespace vk
