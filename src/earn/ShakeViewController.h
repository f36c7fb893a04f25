#pragma once

#include <memory>
#include <vector>

#include "earn/RewardAdViewController.h"
#include "model/PicAdvertModel.h"
#include "platform/device/SystemSound.h"

namespace vk {

// "摇一摇": a shake vibrates and sounds; at its end the screen asks for the
// shake ads and offers the first in the reward pop-up. Taking the reward
// (logged in) credits the ad and opens its page; closing the pop-up in any
// way lets the next shake ask again.
class ShakeViewController : public RewardAdViewController {
public:
    static constexpr const char* kTitle = "摇一摇";
    static constexpr const char* kHint = "请摇动您的手机\n摇出今天的赠送奖励";

    ShakeViewController();
    ~ShakeViewController() override;

    void viewDidLoad() override;
    // Shakes come here while the screen shows.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }

    void motionBegan(MotionEvent event) override;
    void motionEnded(MotionEvent event) override;

    void requestPicAdvertList();
    void downloadImage(const PicAdvertModel& ad) override;

    // A pop-up of this screen stands.
    bool showingAD() const { return showingAD_; }

protected:
    // One pop-up at a time.
    bool willOfferReward() override;
    // However the pop-up closes, the next shake asks again.
    void rewardButtonTapped() override { showingAD_ = false; }

private:
    // The shake sound of the app's resources, made at the first shake that
    // finds its file and let go with the screen (0: silent).
    void playShakeSound();

    bool showingAD_ = false;
    SystemSoundId shakeSound_ = 0;
};

} // namespace vk
