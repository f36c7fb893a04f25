#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/BaseViewController.h"
#include "model/PicAdvertModel.h"

namespace vk {

// A screen that offers a picture ad with its reward in the reward pop-up:
// the pop-up's button takes the reward (logged in: the ad is credited and
// its page opens; otherwise the login screens come up).
class RewardAdViewController : public BaseViewController {
public:
    // The ads of the last reply.
    const std::vector<PicAdvertModel>& ADArray() const { return ADArray_; }

    // Credits the ad; on success the reward message with the reward of the
    // first ad of ADArray, on a refusal the service's reason.
    void requestViewPicWithPicID(std::int64_t picId);

protected:
    // Asks for the ads of `advertPosId`; when they come the spinner in the
    // view goes and, with an ad, downloadImage gets the first.
    void requestRewardAds(std::int32_t advertPosId);
    // Offers the reward of `ad` (through offerReward) with the screen's text.
    virtual void downloadImage(const PicAdvertModel& ad) = 0;
    // Fetches the ad's picture; when the fetch ends the spinner in the view
    // goes, and with a picture (and willOfferReward) the pop-up shows.
    void offerReward(const PicAdvertModel& ad, const std::string& content);
    // Whether a fetched reward is shown now.
    virtual bool willOfferReward() { return true; }
    // The pop-up's button was tapped, before the login gate.
    virtual void rewardButtonTapped() {}

    std::vector<PicAdvertModel> ADArray_;
};

} // namespace vk
