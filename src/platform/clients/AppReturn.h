#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vk {

// How an outside app (the payment apps) comes back to ours: it opens one of
// our app's URLs. The application installs the handler that routes opened
// URLs; open() delivers on the main queue. Thread-safe.
class AppReturn {
public:
    using Handler = std::function<void(const std::string& url)>;
    static void setHandler(Handler handler);
    // Without a handler the URL is only recorded.
    static void open(const std::string& url);
    // Every URL opened so far.
    static std::vector<std::string> opened();
    // Forgets the handler and the record.
    static void reset();
};

} // namespace vk
