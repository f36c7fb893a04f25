#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace vk {

// A shared library opened when one of its functions is first called rather
// than with the program, so that a run maps it (and what it pulls in) only
// once it needs it. The library's wrapper (storage/SecretLibrary) defines
// each function the app calls; the definition finds the library's own
// function through `symbol` on its first call.
class OpenedLibrary {
public:
    // `fileName` as the dynamic loader looks it up; `neededFor` says what
    // the app cannot do without it, for the message when it is missing.
    OpenedLibrary(const char* fileName, const char* neededFor);

    // Opens the library now (once; thread-safe). False, with the reason in
    // `error`, when it cannot be opened.
    bool load(std::string* error = nullptr);
    // Whether it is open.
    bool loaded() const { return loaded_; }
    // The library's function `name`, opening the library first. When the
    // library or the function is missing, the reason goes to the standard
    // error and the process ends: the caller has no way on without it.
    void* symbol(const char* name);

private:
    const char* fileName_;
    const char* neededFor_;
    std::once_flag once_;
    void* handle_ = nullptr;
    std::string error_;
    std::atomic<bool> loaded_{false};
};

} // namespace vk
