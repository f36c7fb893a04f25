#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/storage/SecureStore.h"

namespace vk {

// A credential store whose callers never wait for it. The real store (the
// Secret Service answers over the session bus, and may take seconds) is
// reached on a worker thread of its own: it connects there and copies every
// item once; reads answer from that copy, and writes change the copy at once
// and reach the real store in order on the worker (a failure there is
// logged). Only a read before the first copy is made waits for it, which
// the app starts before its window opens.
class CachedSecureStore : public SecureStore {
public:
    using Connect = std::function<std::shared_ptr<SecureStore>()>;
    explicit CachedSecureStore(Connect connect);
    ~CachedSecureStore() override;

    bool set(const std::string& name, const std::string& value) override;
    std::optional<std::string> get(const std::string& name) override;
    bool remove(const std::string& name) override;
    bool persistent() const override;
    std::optional<std::map<std::string, std::string>> items() override;

    // Waits until every write so far reached the real store (tests, exit).
    void waitIdle();

private:
    void post(std::function<void()> work);
    void run();
    void waitLoaded(std::unique_lock<std::mutex>& lock) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::shared_ptr<SecureStore> store_;  // set once connected
    bool loaded_ = false;
    bool complete_ = false;  // the copy holds every item
    std::map<std::string, std::optional<std::string>> copy_;
    std::deque<std::function<void()>> work_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace vk
