#pragma once

// Names the app keeps outside the request road: in-process notifications,
// user-defaults keys and secure-store items.
namespace vk {

namespace notification {
// A user logged in, switched merchant, or withdrew (object: none).
inline constexpr const char* login = "com.tarnwick.Velkor.login";
// The session-expiry logout closed every presented screen (object: the user
// then held, none).
inline constexpr const char* logout = "com.tarnwick.Velkor.logout";
// The held user's shown account values (balances, level, names, mall page)
// changed (object: none).
inline constexpr const char* userInfoChanged = "com.tarnwick.Velkor.userInfoChanged";
} // namespace notification

namespace defaults_key {
inline constexpr const char* userName = "userName";              // the remembered phone number
inline constexpr const char* welcomePic = "WelcomePic";          // the launch picture's address
inline constexpr const char* enablePassWord = "enablePassWord";  // an earlier version's password, moved once
} // namespace defaults_key

namespace secure_item {
inline constexpr const char* enablePassWord = "enablePassWord";  // the password typed at the last login
inline constexpr const char* password = "Password";              // the stored user's credential
} // namespace secure_item

} // namespace vk
