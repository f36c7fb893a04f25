/*
 * Picks the credential store for the process. system() builds one CachedSecureStore, once, around
 * a factory that tries the session's Secret Service and otherwise logs a warning and falls back to
 * a MemoryStore. current() returns a store set by install() when there is one, under a mutex, and
 * system() otherwise.
 */
#include "platform/storage/SecureStore.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/storage/CachedSecureStore.h"
#include "platform/storage/MemoryStore.h"
#include "platform/storage/SecretServiceStore.h"

namespace vk {

namespace {
// Guards installedStore only; system() keeps its own function-local static.
std::mutex installedStoreMutex;
std::shared_ptr<SecureStore> installedStore;
} // namespace

std::shared_ptr<SecureStore> SecureStore::system() {
    // Lives for the whole process: its worker may be inside a bus call at exit.
    static auto* store = new std::shared_ptr<SecureStore>(std::make_shared<CachedSecureStore>([] {
        std::shared_ptr<SecureStore> chosen = SecretServiceStore::connect();
        if (chosen) return chosen;
        log::warning("no Secret Service answers on the session bus: credentials are kept in memory, "
                     "so the login will not be kept after the app ends");
        return std::shared_ptr<SecureStore>(std::make_shared<MemoryStore>());
    }));
    return *store;
}

std::shared_ptr<SecureStore> SecureStore::current() {
    {
        std::lock_guard lock(installedStoreMutex);
        // The copy is made under the lock, so a concurrent install() cannot swap the pointer while
        // it is read; system() is called after the lock is released.
        if (installedStore) return installedStore;
    }
    return system();
}

void SecureStore::install(std::shared_ptr<SecureStore> store) {
    std::lock_guard lock(installedStoreMutex);
    installedStore = std::move(store);
}

} // namespace vk
