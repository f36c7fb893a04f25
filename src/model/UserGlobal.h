#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "model/UserModel.h"

namespace vk {

// Who is logged in: the process-wide user state.
//
// The held user is written on the main thread only, by the session
// (service/Session: launch, login, registration, merchant switch, account
// refresh, session-expiry logout, change of password), and may be read from
// any thread; it is published as a whole, so a reader sees either the old
// or the new user, never a mix. Setting it posts no notification and
// stores nothing: both are the session's steps, so app code begins and
// ends a session there instead of setting the user here.
class UserGlobal {
public:
    static UserGlobal& sharedUserGlobal();

    // The logged-in user, or nullptr when nobody is logged in.
    std::shared_ptr<const UserModel> userModel() const;
    // Main thread only. nullptr logs out.
    void setUserModel(std::shared_ptr<const UserModel> user);
    void setUserModel(UserModel user) { setUserModel(std::make_shared<const UserModel>(std::move(user))); }

    // Whether a user is held.
    bool getIsLogin() const;
    // The held user's ConsumerNo, Password and enablePassWord; nothing when
    // nobody is logged in (enablePassWord also when the user has none).
    std::optional<std::string> getConsumerNo() const;
    std::optional<std::string> getPassWord() const;
    std::optional<std::string> getEnablePassWord() const;
    // Whether a user is held and is the service's test user (Level 99).
    bool getIsTestUser() const;

    // Logs out without any of the callers' steps (between tests).
    void reset();

    UserGlobal(const UserGlobal&) = delete;
    UserGlobal& operator=(const UserGlobal&) = delete;

private:
    UserGlobal() = default;

    mutable std::mutex mutex_;
    std::shared_ptr<const UserModel> user_;
};

} // namespace vk
