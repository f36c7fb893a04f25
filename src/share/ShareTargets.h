#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/ShareWayModel.h"
#include "share/ShareHelperModel.h"

namespace vk {

// What the share tab decides, apart from its views: the targets of its
// buttons, the invite code and invitation address of the held user, and the
// share made from a ShareURL reply.
struct ShareTargets {
    struct Target {
        const char* title;      // the button's title and the share manager's target name
        std::int32_t shareType; // ShareType of ShareURL
        const char* event;      // analytics event of a tap
    };
    // The buttons, left to right.
    static const std::array<Target, 5>& buttons();
    // A button's target by its title, also the two targets no button
    // carries (Tencent Weibo 3 and Sina Weibo 6, without event).
    static std::optional<Target> targetNamed(const std::string& title);

    // "C" and the user id; nobody logged in: the default merchant code.
    static std::string inviteCode();
    // The web base, "/fx/?UserID=" and the user id (nobody logged in: the
    // default merchant code).
    static std::string invitationAddress();
    // The caption's text with the code.
    static std::string captionText(const std::string& code);

    // The web base and "/help".
    static std::string helpAddress();
    // The share of a reply for the target: the reply's title and text; its
    // link when that is an http or https address, else the help page; the app
    // icon as picture, except for the SMS target, which has none.
    static ShareHelperModel shareFor(const std::string& title, const ShareWayModel& reply);
};

} // namespace vk
