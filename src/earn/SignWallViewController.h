#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/PicAdvertModel.h"
#include "screens/BaseViewController.h"

namespace vk {

class ADScrollView;
class Label;

// "签到墙": one picture ad of the sign wall at a time. A tap on it asks the
// service for the next page of the wall; when the next picture arrives, the
// tapped ad's reward floats up over the banner as "+%.2f元赏金". Any failure
// reads "已经没有更多广告了" and leaves the wall as it was. The wall credits
// nothing itself (no ViewPic). Pending requests end with the screen, their
// replies unread.
class SignWallViewController : public BaseViewController {
public:
    static constexpr const char* kNoMoreAdsText = "已经没有更多广告了";
    static constexpr double kFloatSeconds = 1.0;

    SignWallViewController();

    // Sends PicAdvertList for the wall with Sn = page(); `old` is the tapped
    // ad (none for the first request).
    void requestPicAdvertListWithOldModel(std::optional<PicAdvertModel> old);

    ADScrollView& adView() const { return *adView_; }
    const std::vector<PicAdvertModel>& ADArray() const { return ADArray_; }
    // The Sn of the next request.
    std::int64_t page() const { return page_; }

    // "+%.2f元赏金" of a reward in yuan.
    static std::string rewardText(double minute);

protected:
    void createViews() override;

private:
    void showNext(const std::optional<PicAdvertModel>& old, std::vector<PicAdvertModel> ads);
    void floatReward(double minute);

    std::shared_ptr<ADScrollView> adView_;
    std::vector<PicAdvertModel> ADArray_;
    std::int64_t page_ = 1;
};

} // namespace vk
