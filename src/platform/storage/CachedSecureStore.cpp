/*
 * Keeps an in-memory copy of a SecureStore and does all store work on one worker thread in queue
 * order. The first queued job connects and loads every item. set() and remove() change the copy at
 * once and queue the store write, while readers wait only for the load. The destructor lets the
 * queue drain before joining the worker.
 */
#include "platform/storage/CachedSecureStore.h"

#include "platform/core/Log.h"

namespace vk {

CachedSecureStore::CachedSecureStore(Connect connect) {
    worker_ = std::thread([this] { run(); });
    // Posted before anything else, so the load runs before any write queued later.
    post([this, connect = std::move(connect)] {
        std::shared_ptr<SecureStore> store = connect ? connect() : nullptr;
        // A store that cannot list its items leaves complete_ false, so get() asks it item by
        // item.
        auto all = store ? store->items() : std::nullopt;
        std::lock_guard lock(mutex_);
        store_ = std::move(store);
        if (all) {
            // Writes made meanwhile are newer than what the store held.
            for (auto& [name, value] : *all) copy_.try_emplace(name, std::move(value));
            complete_ = true;
        }
        // Set even when no store connected, so waiters never hang on it.
        loaded_ = true;
        changed_.notify_all();
    });
}

CachedSecureStore::~CachedSecureStore() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    worker_.join();
}

void CachedSecureStore::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
    changed_.notify_all();
}

void CachedSecureStore::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // After stopping_ is set the worker still wakes on queued jobs and runs them all before
        // leaving.
        changed_.wait(lock, [this] { return stopping_ || !work_.empty(); });
        if (work_.empty()) return;  // stopping, and every write done
        auto work = std::move(work_.front());
        work_.pop_front();
        // busy_ covers the job running outside the lock, so waitIdle() does not return while it
        // runs.
        busy_ = true;
        lock.unlock();
        work();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void CachedSecureStore::waitLoaded(std::unique_lock<std::mutex>& lock) const {
    changed_.wait(lock, [this] { return loaded_; });
}

void CachedSecureStore::waitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return work_.empty() && !busy_; });
}

bool CachedSecureStore::set(const std::string& name, const std::string& value) {
    {
        std::lock_guard lock(mutex_);
        // The copy changes before the store does, so a get() right after sees the new value; a
        // store failure is only logged and true is still returned.
        copy_[name] = value;
    }
    post([this, name, value] {
        std::shared_ptr<SecureStore> store;
        {
            std::lock_guard lock(mutex_);
            store = store_;
        }
        if (store && !store->set(name, value)) log::warning("credential " + name + " could not be kept");
    });
    return true;
}

bool CachedSecureStore::remove(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        // A removal is kept as an empty entry, so the load's try_emplace cannot bring the old
        // value back and get() answers without asking the store.
        copy_[name] = std::nullopt;
    }
    post([this, name] {
        std::shared_ptr<SecureStore> store;
        {
            std::lock_guard lock(mutex_);
            store = store_;
        }
        if (store && !store->remove(name)) log::warning("credential " + name + " could not be removed");
    });
    return true;
}

std::optional<std::string> CachedSecureStore::get(const std::string& name) {
    std::shared_ptr<SecureStore> store;
    {
        std::unique_lock lock(mutex_);
        // A name already in the copy is answered without waiting for the load.
        if (auto found = copy_.find(name); found != copy_.end()) return found->second;
        waitLoaded(lock);
        if (auto found = copy_.find(name); found != copy_.end()) return found->second;
        if (complete_ || !store_) return std::nullopt;
        store = store_;
    }
    // A store that cannot list its items is asked for this one.
    auto value = store->get(name);
    std::lock_guard lock(mutex_);
    // try_emplace keeps a value set while the store was being asked.
    return copy_.try_emplace(name, std::move(value)).first->second;
}

bool CachedSecureStore::persistent() const {
    std::unique_lock lock(mutex_);
    waitLoaded(lock);
    return store_ && store_->persistent();
}

std::optional<std::map<std::string, std::string>> CachedSecureStore::items() {
    std::unique_lock lock(mutex_);
    waitLoaded(lock);
    if (!complete_) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : copy_)
        if (value) out.emplace(name, *value);
    return out;
}

} // namespace vk
