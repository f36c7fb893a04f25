/*
 * Holds the process-wide logged-in user as a shared pointer to an immutable UserModel behind a
 * mutex. Readers copy the pointer under the lock and use the user without it. Each getter takes
 * one snapshot through userModel() and answers from it, so a concurrent logout cannot change the
 * user mid-read.
 */
#include "model/UserGlobal.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"

namespace vk {

UserGlobal& UserGlobal::sharedUserGlobal() {
    static UserGlobal shared; // made once, thread-safely, on first use
    return shared;
}

std::shared_ptr<const UserModel> UserGlobal::userModel() const {
    std::lock_guard lock(mutex_);
    return user_;
}

void UserGlobal::setUserModel(std::shared_ptr<const UserModel> user) {
    // Only a warning: the store below still happens off the main thread.
    if (!RunLoop::main().isMainThread()) log::warning("UserGlobal: the user state was set off the main thread");
    std::shared_ptr<const UserModel> previous;
    {
        std::lock_guard lock(mutex_);
        // The old user is moved out under the lock so that its release, which may run UserModel's
        // destructor, happens after unlocking.
        previous = std::exchange(user_, std::move(user));
    }
    // `previous` is released here, outside the lock.
}

bool UserGlobal::getIsLogin() const { return userModel() != nullptr; }

std::optional<std::string> UserGlobal::getConsumerNo() const {
    auto user = userModel();
    if (!user) return std::nullopt;
    return user->ConsumerNo;
}

std::optional<std::string> UserGlobal::getPassWord() const {
    auto user = userModel();
    if (!user) return std::nullopt;
    return user->Password;
}

std::optional<std::string> UserGlobal::getEnablePassWord() const {
    auto user = userModel();
    if (!user) return std::nullopt;
    return user->enablePassWord;
}

bool UserGlobal::getIsTestUser() const {
    auto user = userModel();
    return user && user->Level == UserModel::kTestUserLevel;
}

void UserGlobal::reset() {
    std::shared_ptr<const UserModel> previous;
    std::lock_guard lock(mutex_);
    // Declared before the lock, `previous` is destroyed after it, so the old user is released
    // unlocked, as in setUserModel.
    previous.swap(user_);
}

} // namespace vk
