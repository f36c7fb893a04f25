#pragma once

#include <memory>
#include <mutex>

namespace vk {

// The process-wide instance of a client: made on first use; install()
// replaces it (nullptr: a fresh default one). A reference from get() must not
// be kept across install().
template <class Client>
class SharedInstance {
public:
    Client& get() {
        std::lock_guard lock(mutex_);
        if (!client_) client_ = std::make_shared<Client>();
        return *client_;
    }
    void install(std::shared_ptr<Client> client) {
        std::lock_guard lock(mutex_);
        client_ = client ? std::move(client) : std::make_shared<Client>();
    }

private:
    std::mutex mutex_;
    std::shared_ptr<Client> client_;
};

} // namespace vk
