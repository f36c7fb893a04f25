/*
 * Loads the launch picture over HTTP through one shared monitor while a nested main run loop holds
 * the launch, then lays it over a view with a countdown and fades it out. showAdAtPath drives it:
 * loadImageAtPath starts the request and a clock time-out under scope_, replies hop to the main
 * queue and walk the connectionDid steps, and each step ignores anything once process_ has left
 * kLoading. endLoad cancels the scope, so a finished, failed or timed-out load drops its request
 * and timer. showImageOnView decodes imgData_, frees the bytes and keeps a weak view handle and a
 * timer that dismiss clears only for the matching view.
 */
#include "earn/RWLaunchAdMonitor.h"

#include <cstdio>
#include <mutex>

#include "common/TimerHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpTask.h"
#include "platform/net/Url.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace vk {

namespace {

constexpr const char* kLoadFailedText = "图片数据获取失败";
constexpr int kCountdownStart = 3;

std::string describe(const Rect& r) {
    char text[96];
    // Prints a rect as "{{x, y}, {w, h}}" for the log, with %g keeping whole numbers short.
    std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", r.x, r.y, r.width, r.height);
    return text;
}

} // namespace

RWLaunchAdMonitor::RWLaunchAdMonitor() = default;

RWLaunchAdMonitor::~RWLaunchAdMonitor() = default;

std::shared_ptr<RWLaunchAdMonitor> RWLaunchAdMonitor::defaultMonitor() {
    static std::mutex lock;
    // Lives for the whole process: its load may still run at exit.
    static auto* monitor = new std::shared_ptr<RWLaunchAdMonitor>();
    std::lock_guard guard(lock);
    // Made once under the lock, and its scope is bound to the shared instance before any load runs
    // under it.
    if (!*monitor) {
        *monitor = std::make_shared<RWLaunchAdMonitor>();
        (*monitor)->scope_.bindOwner(*monitor);
    }
    return *monitor;
}

bool RWLaunchAdMonitor::validatePath(const std::string& path) { return Url::parse(path).has_value(); }

void RWLaunchAdMonitor::showAdAtPath(const std::string& path, View& view, double timeInterval,
                                     const nlohmann::json& detailParameters) {
    // Text that does not parse as an address returns at once, leaving the view uncovered.
    if (!validatePath(path)) return;
    // The launch stands still for this picture before it can draw its
    // first frame: requests held until that frame would hold the picture,
    // and the launch with it, for nothing.
    HttpClient::shared().releaseRequests();
    auto monitor = defaultMonitor();
    monitor->loadImageAtPath(path);
    // The launch stands still here while the main run loop runs, so the
    // reply, timers and main-queue blocks go on. The time-out on the clock
    // ends the load; the limit in real time is only a backstop.
    if (monitor->process_ == kLoading) {
        // Spins the main run loop until the load leaves kLoading or kLoadTimeout passes; the
        // lambda captures the local pointer by reference, which outlives the loop.
        RunLoop::main().runUntil([&monitor] { return monitor->process_ != kLoading; }, kLoadTimeout);
        // If the backstop ended the wait with the load still running, it is failed here, so
        // process_ is never left at kLoading past this point.
        if (monitor->process_ == kLoading)
            monitor->connectionDidFailWithError(HttpError{HttpErrorKind::timedOut, "no picture in time"});
    }
    // The parameters restart as an empty object on each call and take keys only from an object
    // argument; any other JSON leaves them empty.
    monitor->detailParam_ = nlohmann::json::object();
    if (detailParameters.is_object()) monitor->detailParam_.update(detailParameters);
    // Only a completed load is shown; on kFailed the view stays as it was.
    if (monitor->process_ == kDone) showImageOnView(view, timeInterval);
}

void RWLaunchAdMonitor::loadImageAtPath(const std::string& path) {
    // The earlier load is cancelled before the bytes are cleared, so none of its late replies can
    // append to the new picture.
    endLoad();
    imgData_.clear();
    const auto url = Url::parse(path);
    // Only http and https get a request; any other scheme fails at once and nothing is sent.
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        log::warning("launch ad: no connection for the picture address");
        process_ = kFailed;
        return;
    }
    HttpRequest request;
    request.method = HttpRequest::Method::get;
    request.url = path;
    request.timeout = kLoadTimeout;
    request.cachePolicy = HttpRequest::CachePolicy::useCache;
    request.maxReplyBytes = HttpRequest::kPictureReplyLimit;
    // Set before the time-out and reply handler are registered, since both act only while process_
    // is kLoading.
    process_ = kLoading;
    // The load is the monitor's own work, kept by its scope: endLoad cancels
    // the request and the time-out, and what either would still answer.
    scope_.after(kLoadTimeout, [this] {
        if (process_ != kLoading) return;
        connectionDidFailWithError(HttpError{HttpErrorKind::timedOut, "the picture took too long"});
    });
    // Guarded by scope_, so after endLoad a reply the client still delivers runs nothing.
    auto answered = scope_.guard([this](const HttpResponse& response) {
        if (process_ != kLoading) return;
        if (response.error.isError()) {
            connectionDidFailWithError(response.error);
            return;
        }
        // A whole reply is fed as response, data and finish in that order; a non-200 status ends
        // kLoading, which turns the next two into no-ops.
        connectionDidReceiveResponse(response);
        connectionDidReceiveData(response.body);
        connectionDidFinishLoading();
    });
    scope_.keep(HttpClient::shared().send(std::move(request), [answered](const HttpResponse& response) {
        // The reply is moved onto the main queue, so every change to process_ and imgData_ happens
        // on the main thread.
        Queue::main().async([answered, response] { answered(response); });
    }));
}

void RWLaunchAdMonitor::endLoad() { scope_.cancel(); }

void RWLaunchAdMonitor::connectionDidReceiveResponse(const HttpResponse& response) {
    if (process_ != kLoading) return;
    if (response.status != 200) {
        log::warning("launch ad: the picture answered with status " + std::to_string(response.status));
        process_ = kFailed;
        imgData_.clear();
        endLoad();
        return;
    }
    // A 200 starts the bytes afresh, so only this reply's body is kept.
    imgData_.clear();
}

void RWLaunchAdMonitor::connectionDidReceiveData(const std::string& data) {
    // Data after a failed response is not the picture.
    if (process_ != kLoading) return;
    imgData_ += data;
}

void RWLaunchAdMonitor::connectionDidFinishLoading() {
    if (process_ != kLoading) return;
    // Set before endLoad, so a time-out that still fires sees kDone and does nothing.
    process_ = kDone;
    endLoad();
}

void RWLaunchAdMonitor::connectionDidFailWithError(const HttpError& error) {
    if (process_ != kLoading) return;
    log::warning(std::string(kLoadFailedText) + " (" + error.description + ")");
    process_ = kFailed;
    imgData_.clear();
    endLoad();
}

void RWLaunchAdMonitor::showImageOnView(View& view, double seconds) {
    auto monitor = defaultMonitor();
    const Rect screen = Screen::main().bounds();
    const double w = screen.width;
    const double h = screen.height;
    log::info("launch ad: screen size:" + describe(screen));

    auto adView = View::make(Rect{0, 0, w, h});
    adView->setBackgroundColor(Color::whiteColor());
    auto imageView = View::make<ImageView>(Rect{0, 0, w, h});
    imageView->setContentMode(ImageView::ContentMode::AspectFill);
    imageView->setClipsToBounds(true);
    // The picture is decoded from the whole body gathered by connectionDidReceiveData.
    imageView->setImage(Image::decode(monitor->imgData_));
    adView->addSubview(imageView);

    // The picture is made: the bytes go.
    monitor->imgData_.clear();
    // shrink_to_fit also gives back the buffer's capacity, not only its contents.
    monitor->imgData_.shrink_to_fit();

    view.addSubview(adView);
    view.bringSubviewToFront(adView.get());
    // Only a weak handle is kept; the covered view owns the advertisement.
    monitor->adView_ = adView;

    // The details button is made with the advertisement but not shown.
    auto detail = View::make<Button>(Rect{w - 70, 30, 60, 30});
    detail->setTitle("详情>>");
    detail->setTitleColor(Color::whiteColor());
    detail->setTitleColor(Color::gray(), ControlState::Highlighted);
    detail->setFont(Font::system(13));
    detail->setBorder(1, Color::whiteColor());
    detail->setCornerRadius(3);
    detail->addAction(ControlEvent::TouchUpInside,
                      [](Control& sender) { showAdDetail(static_cast<Button&>(sender)); });

    auto label = View::make<Label>(Rect{w - 70, 30, 60, 30});
    label->setBackgroundColor(Color::black().withAlpha(0.4f));
    label->setTextColor(Color::whiteColor());
    label->setAlignment(TextAlignment::Center);
    label->setFont(Font::system(15));
    label->setCornerRadius(15);
    label->setClipsToBounds(true);
    adView->addSubview(label);

    // "3s", "2s", "1s": the first tick at the next pass, then one a second.
    auto counter = std::make_shared<long>(kCountdownStart);
    monitor->countdown_ = TimerHelpers::scheduledTimerWithCount(
        1.0, kCountdownStart, label->scope().guard([shown = label.get(), counter] {
            // Each tick shows the current count, then lowers it, giving 3s, 2s and 1s over three
            // ticks; the guard ties the tick to the label.
            shown->setText(std::to_string(*counter) + "s");
            --*counter;
        }));
    TimerHelpers::fireTimer(*monitor->countdown_);

    // The timer belongs to the advertisement's own scope, and the raw pointer is turned back into
    // a shared one only when it fires.
    adView->scope().after(seconds, [ad = adView.get()] { dismiss(ad->shared_from_this()); });
}

void RWLaunchAdMonitor::dismiss(const std::shared_ptr<View>& adView) {
    // Touches stop at once, so the details button cannot be tapped again during the fade.
    adView->setUserInteractionEnabled(false);
    View::animate(kFadeDuration, [adView] { adView->setAlpha(0); },
                  adView->scope().guard([ad = adView.get()](bool) {
                      ad->removeFromSuperview();
                      auto monitor = defaultMonitor();
                      // Only the advertisement the monitor still tracks clears the countdown and
                      // handle, so an older one that finishes fading leaves a newer one's state
                      // alone.
                      if (monitor->adView_.lock().get() == ad) {
                          monitor->countdown_.reset();
                          monitor->adView_.reset();
                      }
                  }));
}

void RWLaunchAdMonitor::showAdDetail(Button& sender) {
    auto monitor = defaultMonitor();
    // The button's superview is the advertisement it was added to; a button without one dismisses
    // nothing but still posts.
    if (View* superview = sender.superview()) dismiss(superview->shared_from_this());
    NotificationCenter::defaultCenter().post(RWShowLaunchAdDetailNotification, nullptr, monitor->detailParam_);
    // Emptied after posting, so the parameters go out with one notification only.
    monitor->detailParam_ = nlohmann::json::object();
}

} // namespace vk
