#pragma once

#include <map>
#include <mutex>

#include "platform/storage/SecureStore.h"

namespace vk {

// Credentials held in memory only, for tests and for a session without a
// Secret Service.
class MemoryStore : public SecureStore {
public:
    // `persists`: tests let it stand in for a store that outlives the process.
    explicit MemoryStore(bool persists = false) : persists_(persists) {}

    bool set(const std::string& name, const std::string& value) override;
    std::optional<std::string> get(const std::string& name) override;
    bool remove(const std::string& name) override;
    bool persistent() const override { return persists_; }
    std::optional<std::map<std::string, std::string>> items() override;

private:
    const bool persists_;
    std::mutex mutex_;
    std::map<std::string, std::string> items_;
};

} // namespace vk
