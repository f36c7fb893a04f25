#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/ShareClient.h"
#include "share/ShareHelperModel.h"

namespace vk {

class ViewController;

// The process-wide manager over the sharing client: configures it once, turns
// a share and a target name into the client's data for that one platform,
// starts the share and turns the client's response code into the caller's
// blocks and, on failure, a warning message. Main thread only.
class ShareManage {
public:
    using SuccessBlock = std::function<void()>;
    using FailureBlock = std::function<void(int responseCode)>;

    // Made, and the sharing client configured, on first use.
    static ShareManage& sharedShareManage();
    // Drops the instance, so the next use configures the (new) client again.
    static void resetSharedForTesting();

    // Starts a share of `share` to the first known target of `shareArray`
    // (the share tab's button titles); unknown names are skipped and with none
    // left nothing is shared and no block runs. The client has no platform
    // sheet of its own, so `isShowSheetView` shares to the first target as well.
    // Only the latest share counts: when a later share has started, the
    // completion of an earlier one runs no block and shows no message.
    void shareMode(const ShareHelperModel& share, bool isShowSheetView, const std::vector<std::string>& shareArray,
                   const std::shared_ptr<ViewController>& controller, SuccessBlock successBlock,
                   FailureBlock failureBlock);

    // Whether the WeChat app is there to share to. When it is not, an alert
    // "温馨提醒" says so and offers "取消" and "马上去安装微信"; the latter
    // opens the WeChat app's install address.
    static bool canBeShareWX();
    // The same for the QQ app; its alert only offers "取消".
    static bool canBeShareQQ();
    // A button of those alerts: index 1 ("马上去安装微信") opens the WeChat
    // app's install address; any other does nothing.
    void alertViewClickedButtonAtIndex(long buttonIndex);

    // The client's platform for a target name; nothing for an unknown name.
    static std::optional<SharePlatform> platformForTarget(const std::string& name);
    // What the client is given for a platform: link and title for WeChat and
    // QQ targets, the link alone for Sina Weibo, neither for SMS and Tencent
    // Weibo; the text and picture always.
    static ShareContent contentForPlatform(SharePlatform platform, const ShareHelperModel& share);
    // The warning of a failed share's response code ("" when unknown).
    static std::string messageForResponseCode(int responseCode);

private:
    ShareManage();
    void finished(std::uint64_t share, int responseCode);

    std::uint64_t currentShare_ = 0;
    SuccessBlock successBlock_;
    FailureBlock failureBlock_;
};

} // namespace vk
