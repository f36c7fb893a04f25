/*
 * Opens a shared library the first time it is needed and looks up its functions by name. `load`
 * runs dlopen at most once per object and keeps the result and the failure message. `symbol` turns
 * any failure into a logged message and an immediate process exit.
 */
#include "platform/core/OpenedLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"

namespace vk {

OpenedLibrary::OpenedLibrary(const char* fileName, const char* neededFor)
    : fileName_(fileName), neededFor_(neededFor) {}

bool OpenedLibrary::load(std::string* error) {
    std::call_once(once_, [this] {
        // RTLD_NOW resolves every undefined symbol when the library is opened, so a missing
        // dependency fails here instead of at a later call.
        handle_ = dlopen(fileName_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = std::string("cannot load ") + fileName_ + ": " + (why ? why : "not found");
        }
        loaded_ = handle_ != nullptr;
    });
    if (!handle_ && error) *error = error_;
    return handle_ != nullptr;
}

void* OpenedLibrary::symbol(const char* name) {
    std::string reason;
    if (load(&reason)) {
        if (void* found = dlsym(handle_, name)) return found;
        reason = std::string(fileName_) + " has no " + name;
    }
    log::error(std::string(fileName_) + " is needed for " + neededFor_ + ": " + reason);
    // _Exit skips the usual stdio flushing, so the message is flushed first.
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace vk
