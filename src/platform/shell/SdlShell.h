#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/NotificationCenter.h"
#include "platform/render/Geometry.h"
#include "platform/shell/Shell.h"
#include "platform/shell/SnapshotWriter.h"

struct SDL_Window;
struct SDL_Surface;
typedef struct _cairo_surface cairo_surface_t;
union SDL_Event;

namespace vk {

class Image;
class SdlLibrary;

// The app in a desktop window: the screen at its pixel size, redrawn when
// something changed. The mouse is the finger (button down, drag, up), the
// wheel scrolls the scroll view under the pointer, typed text and Backspace
// go to the first responder, and keys stand in for what a phone does:
//   F1 leave the app and come back     F2 shake
//   F3 proximity sensor near / far     F4 a sample push notification
//   F5 the next payment and share succeed
//   F6 the next payment and share fail
// (a payment or share waiting on its outside app's sheet answers at once and
// the sheet goes).
// The main run loop runs between events: posted blocks wake the window.
// With a snapshot folder it writes PNGs of the screen as the headless shell
// does: "launch.png" after the first frame, "every-NNNN.png" every
// snapshot interval, encoded from the window's own picture.
// The window shows only once its first frame is drawn, so it never stands
// empty on the desktop while the app launches; until then (and, on X11,
// for the instant between showing and the frame reaching it) it is white,
// the launch background.
class SdlShell {
public:
    explicit SdlShell(ShellOptions options = {});
    ~SdlShell();
    SdlShell(const SdlShell&) = delete;
    SdlShell& operator=(const SdlShell&) = delete;

    // Opens the window; false (and logged) when SDL cannot.
    bool open();
    // Runs until the window closes or quit(); returns the exit code.
    int run();
    // One pass: waits up to maxWait seconds for an event (less when a timer
    // or an animation is due), handles the events, runs the run loop once
    // and redraws when needed. Returns false once the shell should end.
    bool pumpOnce(double maxWait);
    void quit() { quit_ = true; }

    SDL_Window* window() const { return window_; }
    uint32_t windowId() const;
    // Window pixels to screen points (through where the picture sits in
    // the window, which may be larger or smaller than the screen).
    Point toPoints(double x, double y) const;
    int framesDrawn() const { return frames_; }
    // The last frame drawn (drawn afresh before the first): shares the
    // window's pixels, so it is for reading before the next pumpOnce().
    std::shared_ptr<Image> shownPicture() const;

private:
    void handle(const SDL_Event& event);
    void handleKey(int key);
    void draw();
    // Copies the drawn picture into the window; false when the window has
    // no surface to take it.
    bool present();

    ShellOptions options_;
    // Set by open(); SDL is loaded then.
    const SdlLibrary* sdl_ = nullptr;
    SDL_Window* window_ = nullptr;
    // What cairo draws, and the same pixels as SDL copies them into the
    // window's own surface.
    cairo_surface_t* surface_ = nullptr;
    SDL_Surface* picture_ = nullptr;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    // Where the picture was last put in the window (window pixels).
    double shownX_ = 0, shownY_ = 0, shownWidth_ = 0, shownHeight_ = 0;
    double scale_ = 2;
    uint32_t wakeEvent_ = 0;
    bool quit_ = false;
    bool mouseDown_ = false;
    Point pointer_;
    bool near_ = false;
    double brightness_ = 1;
    long shownMinute_ = -1;
    int frames_ = 0;
    bool shown_ = false;
    NotificationCenter::Token brightnessToken_;
    SnapshotWriter snapshots_;
    bool launchWritten_ = false;
};

} // namespace vk
