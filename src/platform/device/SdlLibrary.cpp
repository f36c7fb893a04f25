/*
 * Loads SDL2 through the dynamic loader and fills one function pointer for each name that
 * VK_SDL_FUNCTIONS lists. load() does this once per process behind a once flag, and loadFrom() can
 * load any given file directly. A library object is handed out only when every listed function
 * resolved, so callers only need to test for nullptr.
 */
#include "platform/device/SdlLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/core/Log.h"

namespace vk {

const SdlLibrary* SdlLibrary::loadFrom(const char* file, std::string& error) {
    // RTLD_NOW resolves every symbol at load time, so a broken library fails here instead of at a
    // later call; RTLD_LOCAL keeps SDL's symbols out of the global namespace.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = std::string("cannot load ") + file + ": " + (why ? why : "not found");
        return nullptr;
    }
    auto* library = new SdlLibrary;
    std::string missing;
#define VK_SDL_RESOLVE(name)                                                                  \
    library->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                \
    if (!library->name && missing.empty()) missing = #name;
    VK_SDL_FUNCTIONS(VK_SDL_RESOLVE)
#undef VK_SDL_RESOLVE
    if (!missing.empty()) {
        error = std::string(file) + " has no " + missing;
        delete library;
        dlclose(handle);
        return nullptr;
    }
    // Kept to the end of the process: SDL's video and audio stay up until then.
    library->handle_ = handle;
    return library;
}

void* SdlLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

const SdlLibrary* SdlLibrary::load() {
    static const SdlLibrary* library = nullptr;
    static std::once_flag once;
    // A failed load is cached like a successful one, so it is logged once and later calls get
    // nullptr without trying again.
    std::call_once(once, [] {
        std::string error;
        library = loadFrom(kFileName, error);
        if (!library) log::error("SDL2 is needed for the window and sound: " + error);
    });
    return library;
}

} // namespace vk
