#pragma once

#include <optional>
#include <string>

namespace vk {

// Digests and the HTTP call of the WeChat Pay order client.
struct WXUtil {
    // The reply time-out of httpSend, in seconds.
    static constexpr double kTimeout = 5;

    // MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
    static std::string md5(const std::string& text);
    // SHA-1 of the text's UTF-8 bytes as 40 lower-case hexadecimal digits.
    static std::string sha1(const std::string& text);
    // Sends the body (UTF-8) with that method, header Content-Type
    // "text/xml" and charset "UTF-8", never from a cache, and waits for the
    // reply (at most 5 seconds): its bytes, or nothing when no reply came.
    // Blocks the caller; never call it on the global queue.
    static std::optional<std::string> httpSend(const std::string& url, const std::string& method,
                                               const std::string& body);
};

} // namespace vk
