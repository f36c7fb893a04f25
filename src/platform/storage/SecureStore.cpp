#include "platform/storage/SecureStore.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/storage/MemoryStore.h"
#include "platform/storage/SecretServiceStore.h"

namespace vk {

namespace {
std::mutex installedMutex;
std::shared_ptr<SecureStore> installedStore;
} // namespace

std::shared_ptr<SecureStore> SecureStore::system() {
    static std::shared_ptr<SecureStore> store = [] {
        std::shared_ptr<SecureStore> chosen = SecretServiceStore::connect();
        if (chosen) return chosen;
        log::warning("no Secret Service answers on the session bus: credentials are kept in memory "
                     "and will not persist");
        return std::shared_ptr<SecureStore>(std::make_shared<MemoryStore>());
    }();
    return store;
}

std::shared_ptr<SecureStore> SecureStore::current() {
    {
        std::lock_guard lock(installedMutex);
        if (installedStore) return installedStore;
    }
    return system();
}

void SecureStore::install(std::shared_ptr<SecureStore> store) {
    std::lock_guard lock(installedMutex);
    installedStore = std::move(store);
}

} // namespace vk
