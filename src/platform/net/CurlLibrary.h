#pragma once

#include <string>

namespace vk {

// libcurl, loaded when the first request or address needs it rather than
// with the program, so that a run maps its libraries (TLS, HTTP/2, name
// lookup, ...) only once it goes to the network. CurlLibrary.cpp defines
// each curl function the app calls; the first call loads the library and
// every call goes on to the library's own function. The program is not
// linked against libcurl: a function the app starts calling is added there,
// or the link names it.
class CurlLibrary {
public:
    // The library's file name, as the dynamic loader looks it up.
    static constexpr const char* kFileName = "libcurl.so.4";

    // Loads the library now (once per process; thread-safe). False, with the
    // reason in `error`, when it cannot be loaded. A curl call made while it
    // cannot be loaded writes the reason to the standard error and ends the
    // process: there is no request without it.
    static bool load(std::string* error = nullptr);
    // Whether it is loaded.
    static bool loaded();
};

} // namespace vk
