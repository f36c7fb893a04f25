/*
 * Turns a device shake into a request for reward ads. motionBegan vibrates and plays the shake
 * sound. motionEnded, on a real shake, vibrates again and, while no pop-up stands, shows the
 * spinner and asks for the shake position's ads. downloadImage passes the first ad's reward text
 * to offerReward, and willOfferReward lets only one pop-up stand: showingAD_ stays set until
 * rewardButtonTapped clears it. Motion events reach the screen only while it is first responder,
 * which it becomes in viewDidAppear and gives up when it disappears or is destroyed.
 */
#include "earn/ShakeViewController.h"

#include "platform/device/SystemSound.h"
#include "platform/render/AssetCatalog.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "service/ADShareModuleData.h"
#include "widgets/Theme.h"
#include "wiring/AnalyticsHelper.h"
#include "wiring/UIViewHelper.h"

namespace vk {

ShakeViewController::ShakeViewController() = default;

ShakeViewController::~ShakeViewController() {
    if (isFirstResponder()) resignFirstResponder();
    SystemSound::dispose(shakeSound_);
}

void ShakeViewController::playShakeSound() {
    // The sound is made at the first shake that needs it; if the file is not found the id stays 0,
    // and creation is tried again on the next shake.
    if (shakeSound_ == 0)
        if (auto file = AssetCatalog::shared().resource("weixin", "wav")) shakeSound_ = SystemSound::create(*file);
    SystemSound::play(shakeSound_);
}

void ShakeViewController::viewDidLoad() {
    RewardAdViewController::viewDidLoad();
    const Rect screen = Screen::main().bounds();
    const double W = screen.width;
    const double H = screen.height;
    setTitle(kTitle);
    AnalyticsHelper::event("MakeMoneyByShake");
    ADArray_.clear();

    auto picture = View::make<ImageView>(Image::named("vlk_shake shake"));
    picture->setContentMode(ImageView::ContentMode::AspectFit);
    // A 180-point square, centred across, and centred in the height left after the bars once 230
    // points for picture and hint are taken; e.g. with H 667 and bars of 64, y = (667 - 64 - 230)
    // / 2 = 186.5.
    picture->setFrame(Rect{(W - 180) / 2, (H - Theme::kBarsHeight - 230) / 2, 180, 180});
    view()->addSubview(picture);

    auto hint = View::make<Label>(Rect{(W - 180) / 2, picture->frame().maxY(), 180, 50});
    hint->setNumberOfLines(0);
    hint->setTextColor(Theme::darkGrey());
    hint->setAlignment(TextAlignment::Center);
    hint->setText(kHint);
    view()->addSubview(hint);
}

void ShakeViewController::viewDidAppear(bool animated) {
    RewardAdViewController::viewDidAppear(animated);
    becomeFirstResponder();
}

void ShakeViewController::viewWillDisappear(bool animated) {
    RewardAdViewController::viewWillDisappear(animated);
    if (isFirstResponder()) resignFirstResponder();
}

void ShakeViewController::motionBegan(MotionEvent) {
    SystemSound::play(SystemSound::vibrate);
    playShakeSound();
}

void ShakeViewController::motionEnded(MotionEvent event) {
    if (event != MotionEvent::Shake) return;
    SystemSound::play(SystemSound::vibrate);
    // A shake while the pop-up stands asks for nothing.
    if (!showingAD_) requestPicAdvertList();
}

void ShakeViewController::requestPicAdvertList() {
    UIViewHelper::showProgressLoadingInView(*view());
    requestRewardAds(AdvertPosShake);
}

void ShakeViewController::downloadImage(const PicAdvertModel& ad) {
    offerReward(ad, "恭喜您即将获得" + Theme::yuan(ad.Minute) + "奖励");
}

bool ShakeViewController::willOfferReward() {
    // Two quick shakes can both send requests before any reply; the second reply is refused here,
    // so no second pop-up stacks on the first.
    if (showingAD_) return false;
    showingAD_ = true;
    return true;
}

} // namespace vk
