#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vk {

// Named credentials (e.g. "Password", "enablePassWord") kept where the
// system protects them. Values never reach a log. Implementations are
// thread-safe.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // False when the value could not be stored.
    virtual bool set(const std::string& name, const std::string& value) = 0;
    virtual std::optional<std::string> get(const std::string& name) = 0;
    // True when no item of that name is left.
    virtual bool remove(const std::string& name) = 0;
    // False for a store whose items end with the process.
    virtual bool persistent() const = 0;
    // Every item by name; nothing when the store cannot list them.
    virtual std::optional<std::map<std::string, std::string>> items() { return std::nullopt; }

    // The Secret Service of the session (through libsecret) when one
    // answers, else a MemoryStore (logged once), reached through a
    // CachedSecureStore so that no caller waits for it. Chosen once per
    // process; the first call starts connecting in the background, so the
    // app calls it first thing.
    static std::shared_ptr<SecureStore> system();

    // The store the app uses: the installed one, else system().
    static std::shared_ptr<SecureStore> current();
    // Tests install a MemoryStore; null goes back to system().
    static void install(std::shared_ptr<SecureStore> store);
};

} // namespace vk
