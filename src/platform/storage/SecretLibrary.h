#pragma once

#include <string>

namespace vk {

// libsecret, loaded when the Secret Service is first asked for rather than
// with the program: a run without a session bus never maps it, nor the
// cryptography libraries it pulls in. SecretLibrary.cpp defines each
// libsecret function the app calls; the first call loads the library and
// every call goes on to the library's own function. The program is not
// linked against libsecret: a function the app starts calling is added
// there, or the link names it.
class SecretLibrary {
public:
    // The library's file name, as the dynamic loader looks it up.
    static constexpr const char* kFileName = "libsecret-1.so.0";

    // Loads the library now (once per process; thread-safe). False, with the
    // reason in `error`, when it cannot be loaded; credentials then stay in
    // memory (SecureStore).
    static bool load(std::string* error = nullptr);
    // Whether it is loaded.
    static bool loaded();
};

} // namespace vk
