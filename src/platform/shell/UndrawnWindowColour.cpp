/*
 * Sets how the X server fills an SDL window's undrawn area, reaching the X11 window through SDL's
 * window-manager info and calling Xlib functions looked up at run time. Nothing happens unless the
 * window, SDL's lookup, an X11 subsystem and all five Xlib functions are present.
 */
#include "platform/shell/UndrawnWindowColour.h"

#include <dlfcn.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/device/SdlLibrary.h"

namespace vk {

namespace {

// Xlib, which SDL has loaded for its X11 window: the few calls SDL does not
// make for us.
struct Xlib {
    int (*setBackground)(::Display*, ::Window, unsigned long) = nullptr;
    int (*setBackgroundPixmap)(::Display*, ::Window, ::Pixmap) = nullptr;
    unsigned long (*whitePixel)(::Display*, int) = nullptr;
    int (*defaultScreen)(::Display*) = nullptr;
    int (*flush)(::Display*) = nullptr;

    static const Xlib* loaded() {
        // Looked up once; later calls reuse the same result.
        static const Xlib xlib = [] {
            Xlib found;
            // RTLD_NOLOAD finds libX11 only when the process already has it loaded; the library is
            // never loaded here.
            void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
            if (!library) return found;
            found.setBackground = reinterpret_cast<decltype(setBackground)>(dlsym(library, "XSetWindowBackground"));
            found.setBackgroundPixmap =
                reinterpret_cast<decltype(setBackgroundPixmap)>(dlsym(library, "XSetWindowBackgroundPixmap"));
            found.whitePixel = reinterpret_cast<decltype(whitePixel)>(dlsym(library, "XWhitePixel"));
            found.defaultScreen = reinterpret_cast<decltype(defaultScreen)>(dlsym(library, "XDefaultScreen"));
            found.flush = reinterpret_cast<decltype(flush)>(dlsym(library, "XFlush"));
            return found;
        }();
        // A partial set counts as none, so callers never reach a missing function.
        const bool complete = xlib.setBackground && xlib.setBackgroundPixmap && xlib.whitePixel &&
                              xlib.defaultScreen && xlib.flush;
        return complete ? &xlib : nullptr;
    }
};

} // namespace

void setUndrawnWindowColour(const SdlLibrary& sdl, SDL_Window* window, bool white) {
    if (!window) return;
    // Taken by name from the loaded SDL library rather than linked.
    auto windowInfo = reinterpret_cast<SDL_bool (*)(SDL_Window*, SDL_SysWMinfo*)>(sdl.symbol("SDL_GetWindowWMInfo"));
    if (!windowInfo) return;
    SDL_SysWMinfo info{};
    // SDL fills the window info only when the caller's version is set first.
    SDL_VERSION(&info.version);
    if (!windowInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    const Xlib* x = Xlib::loaded();
    if (!x) return;
    ::Display* display = info.info.x11.display;
    // White uses the default screen's white pixel; None as background pixmap leaves exposed areas
    // unpainted by the server.
    if (white) x->setBackground(display, info.info.x11.window, x->whitePixel(display, x->defaultScreen(display)));
    else x->setBackgroundPixmap(display, info.info.x11.window, None);
    // Flushes so the change reaches the server now rather than with a later request.
    x->flush(display);
}

} // namespace vk
