#include "platform/shell/SdlShell.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/clients/AlipayClient.h"
#include "platform/clients/ShareClient.h"
#include "platform/clients/WechatClient.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/RunLoop.h"
#include "platform/device/Device.h"
#include "platform/device/Pasteboard.h"
#include "platform/render/Image.h"
#include "platform/shell/ScreenCapture.h"
#include "platform/shell/UndrawnWindowColour.h"
#include "platform/device/SdlLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

namespace vk {

namespace {
// Points the content moves per wheel notch.
constexpr double kWheelStep = 40;
} // namespace

SdlShell::SdlShell(ShellOptions options)
    : options_(std::move(options)), snapshots_(options_.snapshotDir, options_.snapshotInterval) {}

SdlShell::~SdlShell() {
    RunLoop::main().setWakeHandler(nullptr);
    if (window_) Pasteboard::general().setSystemClipboard({});
    if (picture_) sdl_->SDL_FreeSurface(picture_);
    if (surface_) cairo_surface_destroy(surface_);
    if (window_) {
        sdl_->SDL_StopTextInput();
        sdl_->SDL_DestroyWindow(window_);
    }
}

uint32_t SdlShell::windowId() const { return window_ ? sdl_->SDL_GetWindowID(window_) : 0; }

namespace {
// SDL's video stays up from the first window to the end of the process:
// shutting it down unloads the display libraries with what they hold.
bool startVideo(const SdlLibrary& sdl) {
    static bool started = false;
    if (started) return true;
    // Without this SDL opens a hidden GL context to learn whether the window
    // could be accelerated, which maps the GL driver (tens of megabytes) for
    // a window that only ever shows a picture cairo drew.
    sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::error(std::string("shell: SDL cannot start: ") + sdl.SDL_GetError());
        return false;
    }
    started = true;
    return true;
}
} // namespace

bool SdlShell::open() {
    if (window_) return true;
    // The window's libraries come now, not with the program.
    sdl_ = SdlLibrary::load();
    if (!sdl_ || !startVideo(*sdl_)) return false;
    const Screen& screen = Screen::main();
    scale_ = screen.scale();
    pixelWidth_ = screen.pixelWidth();
    pixelHeight_ = screen.pixelHeight();
    // Hidden until the first frame is in it (pumpOnce).
    window_ = sdl_->SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pixelWidth_,
                               pixelHeight_, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    // The picture is drawn by cairo and copied straight into the window's
    // surface: no renderer, no texture holding a third copy of the screen,
    // no GPU driver.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_);
    if (cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS) {
        picture_ = sdl_->SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(surface_), pixelWidth_,
                                                            pixelHeight_, 32, cairo_image_surface_get_stride(surface_),
                                                            SDL_PIXELFORMAT_ARGB8888);
    }
    if (picture_) sdl_->SDL_SetSurfaceBlendMode(picture_, SDL_BLENDMODE_NONE);
    if (!window_ || !picture_ || !sdl_->SDL_GetWindowSurface(window_)) {
        log::error(std::string("shell: cannot open the window: ") + sdl_->SDL_GetError());
        if (picture_) sdl_->SDL_FreeSurface(picture_);
        if (window_) sdl_->SDL_DestroyWindow(window_);
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        picture_ = nullptr;
        window_ = nullptr;
        return false;
    }
    setUndrawnWindowColour(*sdl_, window_, true);
    sdl_->SDL_StartTextInput();
    // Copy and paste go through the desktop's clipboard while the window is open.
    Pasteboard::general().setSystemClipboard(
        {[sdl = sdl_]() -> std::optional<std::string> {
             if (!sdl->SDL_HasClipboardText()) return std::nullopt;
             char* text = sdl->SDL_GetClipboardText();
             if (!text) return std::nullopt;
             std::string copy(text);
             sdl->SDL_free(text);
             return copy;
         },
         [sdl = sdl_](const std::string& text) { sdl->SDL_SetClipboardText(text.c_str()); }});

    wakeEvent_ = sdl_->SDL_RegisterEvents(1);
    uint32_t wake = wakeEvent_;
    RunLoop::main().setWakeHandler([sdl = sdl_, wake] {
        SDL_Event e{};
        e.type = wake;
        sdl->SDL_PushEvent(&e);
    });
    brightness_ = Device::current().brightness();
    brightnessToken_ = NotificationCenter::defaultCenter().addObserver(
        brightnessDidChangeNotification, nullptr, [this](const Notification&) {
            brightness_ = Device::current().brightness();
            View::markNeedsDisplay();
        });
    View::markNeedsDisplay();
    // The pictures are what the window shows, not a second drawing of it.
    snapshots_.setSource([this] { return shownPicture(); });
    snapshots_.start();
    return true;
}

std::shared_ptr<Image> SdlShell::shownPicture() const {
    if (!surface_ || frames_ == 0) return ScreenCapture::capture();
    // Shares the window's pixels until the next frame is drawn into them.
    return Image::fromSurface(cairo_surface_reference(surface_), scale_);
}

Point SdlShell::toPoints(double x, double y) const {
    if (shownWidth_ > 0 && shownHeight_ > 0) {
        x = (x - shownX_) * pixelWidth_ / shownWidth_;
        y = (y - shownY_) * pixelHeight_ / shownHeight_;
    }
    return {x / scale_, y / scale_};
}

int SdlShell::run() {
    if (!window_ && !open()) return 1;
    while (pumpOnce(1.0)) {
    }
    return 0;
}

bool SdlShell::pumpOnce(double maxWait) {
    if (quit_ || !window_) return false;
    RunLoop& loop = RunLoop::main();
    double wait = std::max(0.0, maxWait);
    if (View::animationsRunning()) wait = std::min(wait, 1.0 / 60);
    if (loop.hasPendingBlocks()) wait = 0;
    wait = std::min(wait, snapshots_.secondsUntilDue());
    wait = std::min(wait, std::max(0.0, loop.nextFireDate() - Clock::current().now()));

    SDL_Event event;
    if (sdl_->SDL_WaitEventTimeout(&event, int(std::ceil(wait * 1000)))) handle(event);
    while (!quit_ && sdl_->SDL_PollEvent(&event)) handle(event);
    loop.runOnce(0);
    Application::shared().touchDispatcher().checkGestures();

    // The status bar's clock turns over.
    long minute = long(Clock::current().now() / 60);
    if (minute != shownMinute_) {
        shownMinute_ = minute;
        View::markNeedsDisplay();
    }
    if (View::takeNeedsDisplay()) draw();
    if (!shown_ && frames_ > 0) {
        // The frame is drawn: the window shows with it. What was copied
        // into the window while it was hidden is not kept, so it is
        // copied again once it shows.
        shown_ = true;
        sdl_->SDL_ShowWindow(window_);
        present();
        setUndrawnWindowColour(*sdl_, window_, false);
    }
    lookAtFreedMemory(Clock::current().now());
    if (!launchWritten_ && frames_ > 0) {
        launchWritten_ = true;
        snapshots_.write("launch");
        Application::shared().didDrawFirstFrame();
    }
    snapshots_.writeDue();
    return !quit_;
}

void SdlShell::handle(const SDL_Event& e) {
    TouchDispatcher& touches = Application::shared().touchDispatcher();
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            View::markNeedsDisplay();
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        pointer_ = toPoints(e.button.x, e.button.y);
        mouseDown_ = true;
        touches.touchDown(pointer_);
        break;
    case SDL_MOUSEMOTION:
        pointer_ = toPoints(e.motion.x, e.motion.y);
        if (mouseDown_) touches.touchMove(pointer_);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        pointer_ = toPoints(e.button.x, e.button.y);
        mouseDown_ = false;
        touches.touchUp(pointer_);
        break;
    case SDL_MOUSEWHEEL: {
        double notches = e.wheel.preciseY != 0 ? double(e.wheel.preciseY) : double(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        touches.scrollWheel(pointer_, -notches * kWheelStep);
        break;
    }
    case SDL_TEXTINPUT:
        touches.insertText(e.text.text);
        break;
    case SDL_KEYDOWN:
        handleKey(e.key.keysym.sym);
        break;
    default:
        break;  // the wake event only ends the wait
    }
}

void SdlShell::handleKey(int key) {
    Application& app = Application::shared();
    switch (key) {
    case SDLK_BACKSPACE:
        app.touchDispatcher().deleteBackward();
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        app.touchDispatcher().insertText("\n");
        break;
    case SDLK_F1:
        log::info("shell: leaving the app and coming back");
        app.simulateLeaveAndReturn();
        break;
    case SDLK_F2:
        app.touchDispatcher().shake();
        break;
    case SDLK_F3:
        near_ = !near_;
        log::info(std::string("shell: proximity ") + (near_ ? "near" : "far"));
        Device::current().simulateProximity(near_);
        break;
    case SDLK_F4:
        app.simulateRemoteNotification({{"aps", {{"alert", "这是一条示例推送消息"}}}});
        break;
    case SDLK_F5:
        log::info("shell: the next payment and share succeed");
        AlipayClient::shared().setNextResult(AlipayClient::paid, "", AlipayClient::Route::ReturnUrl);
        WechatClient::shared().setNextPaymentCode(WechatClient::paidCode);
        ShareClient::shared().setNextResponseCode(ShareClient::success);
        break;
    case SDLK_F6:
        log::info("shell: the next payment and share fail");
        AlipayClient::shared().setNextResult(AlipayClient::cancelled, AlipayClient::cancelledMemo,
                                             AlipayClient::Route::ReturnUrl);
        WechatClient::shared().setNextPaymentCode(WechatClient::cancelledCode);
        ShareClient::shared().setNextResponseCode(ShareClient::sendingFailed);
        break;
    default:
        break;
    }
}

void SdlShell::draw() {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    Renderer::renderInto(cr, ScreenCapture::windowStack(), scale_);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    if (present()) ++frames_;
}

bool SdlShell::present() {
    SDL_Surface* target = sdl_->SDL_GetWindowSurface(window_);  // made anew when the window's size changes
    if (!target) return false;
    // The whole picture, as large as the window allows, centred on black.
    const double fit = std::min(double(target->w) / pixelWidth_, double(target->h) / pixelHeight_);
    SDL_Rect shown;
    shown.w = std::max(1, int(std::lround(pixelWidth_ * fit)));
    shown.h = std::max(1, int(std::lround(pixelHeight_ * fit)));
    shown.x = (target->w - shown.w) / 2;
    shown.y = (target->h - shown.h) / 2;
    shownX_ = shown.x;
    shownY_ = shown.y;
    shownWidth_ = shown.w;
    shownHeight_ = shown.h;
    // The screen's brightness dims the picture.
    auto level = Uint8(std::lround(255 * std::clamp(brightness_, 0.05, 1.0)));
    sdl_->SDL_SetSurfaceColorMod(picture_, level, level, level);
    if (shown.w != target->w || shown.h != target->h) sdl_->SDL_FillRect(target, nullptr, 0);
    sdl_->SDL_UpperBlitScaled(picture_, nullptr, target, &shown);
    sdl_->SDL_UpdateWindowSurface(window_);
    return true;
}

} // namespace vk
