#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vk {

class Image;

enum class SharePlatform { WechatSession, WechatTimeline, WechatFavorite, QQ, Qzone, SinaWeibo, TencentWeibo, Sms };

// "wechatSession", "wechatTimeline", ... (for logs and window keys).
const char* sharePlatformName(SharePlatform platform);

// Set once, before the first share. The ids, secrets and keys come from the
// app's settings; the client keeps them in memory and logs none of them.
struct ShareConfiguration {
    std::string appKey;
    std::string wechatAppId;
    std::string wechatAppSecret;
    std::string qqAppId;
    std::string qqAppKey;
    std::string linkUrl;  // the share link given to the WeChat and QQ handlers
    bool logEnabled = false;
    bool showsCompletionToast = true;
    // Platforms the client's own pickers hide when their app is missing.
    std::vector<SharePlatform> hiddenWhenNotInstalled;
};

struct ShareContent {
    std::string title;
    std::string text;
    std::string url;
    std::shared_ptr<const Image> image;  // none: no picture
};

// Stand-in for the social-sharing service client. A share waits for its
// outcome, which a test or a window key chooses with setNextResponseCode; the
// response code (200: success) reaches the completion on the main queue. A
// share whose outcome was not chosen in advance takes the screen as the
// platform's app (or the SMS composer) does (OutsideAppScreen): its target,
// title and link (the SMS text and its recipients) with "发送", "发送失败"
// and "取消".
class ShareClient : public std::enable_shared_from_this<ShareClient> {
public:
    static constexpr int success = 200;
    static constexpr int sendingFailed = 510;
    static constexpr int cancelled = 5052;

    static ShareClient& shared();
    static void install(std::shared_ptr<ShareClient> client);
    virtual ~ShareClient();

    virtual void configure(ShareConfiguration configuration);
    bool isConfigured() const;
    ShareConfiguration configuration() const;

    // A platform's app counts as installed unless told otherwise here (the
    // app tells it at start which apps the phone lacks).
    virtual bool isPlatformInstalled(SharePlatform platform) const;
    void setPlatformInstalled(SharePlatform platform, bool installed);

    using Completion = std::function<void(int responseCode)>;
    virtual void share(SharePlatform platform, ShareContent content, Completion completion);
    // Finishes the oldest waiting share with this code, or, when none waits,
    // the next share.
    void setNextResponseCode(int code);

    // A URL that a platform's app opened in ours; true when it is a return
    // from one of the configured platforms: its scheme is the WeChat app id,
    // or "qq" followed by the QQ app id.
    virtual bool handleOpenURL(const std::string& url);

    struct Record {
        SharePlatform platform;
        ShareContent content;
        std::optional<int> responseCode;  // none while waiting
    };
    std::vector<Record> shares() const;
    std::vector<std::string> openedUrls() const;
    void reset();

private:
    struct Waiting {
        size_t record;
        Completion completion;
        std::function<void()> closeScreen;
    };
    void showScreen(size_t record, SharePlatform platform, const ShareContent& content);
    // Finishes this share if it still waits.
    void choose(size_t record, int code);
    void finish(size_t record, int code, Completion completion);

    mutable std::mutex mutex_;
    std::optional<ShareConfiguration> configuration_;
    std::map<SharePlatform, bool> installed_;
    std::optional<int> nextCode_;
    std::deque<Waiting> waiting_;
    std::vector<Record> shares_;
    std::vector<std::string> openedUrls_;
};

} // namespace vk
