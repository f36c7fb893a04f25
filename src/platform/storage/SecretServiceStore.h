#pragma once

#include <memory>
#include <string>

#include "platform/storage/SecureStore.h"

namespace vk {

// Credentials in the session's Secret Service (GNOME Keyring, KWallet…)
// through libsecret: one item per name, found by the schema and its
// attribute "item".
class SecretServiceStore : public SecureStore {
public:
    static constexpr const char* defaultSchema = "org.velkor.Credentials";

    // A store when a session bus is there and a Secret Service with a
    // default collection answers on it; null otherwise. Tests pass a schema
    // of their own so that they never touch the app's items.
    static std::shared_ptr<SecretServiceStore> connect(const std::string& schemaName = defaultSchema);

    ~SecretServiceStore() override;
    bool set(const std::string& name, const std::string& value) override;
    std::optional<std::string> get(const std::string& name) override;
    bool remove(const std::string& name) override;
    bool persistent() const override { return true; }
    // Every item of the schema, secrets loaded, in one search.
    std::optional<std::map<std::string, std::string>> items() override;

private:
    struct Schema;
    explicit SecretServiceStore(const std::string& schemaName);

    std::unique_ptr<Schema> schema_;
};

} // namespace vk
