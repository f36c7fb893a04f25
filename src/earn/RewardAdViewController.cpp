/*
 * Fetches picture ads for a position and hands the first to downloadImage. offerReward loads an
 * ad's picture and shows the reward pop-up. Its button hands crediting the view and opening the
 * ad's page to needLoginFunctionWithAction. Each callback on the controller's side is guarded by
 * its scope, so nothing runs against a controller that has gone.
 */
#include "earn/RewardAdViewController.h"

#include "common/CommandFailure.h"
#include "common/Theme.h"
#include "common/UIViewHelper.h"
#include "earn/EarnPages.h"
#include "earn/ReceiveADView.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/Scope.h"
#include "service/ADShareModuleData.h"
#include "service/Errands.h"

namespace vk {

void RewardAdViewController::offerReward(const PicAdvertModel& ad, const std::string& content) {
    ImageLoader::shared().load(ad.PicFile, scope().guard([this, ad, content](std::shared_ptr<Image> image) {
        UIViewHelper::hideProgressHudInView(*view());
        // The progress hud is hidden in every case; no pop-up follows when the picture failed to
        // load or willOfferReward says no.
        if (!image || !willOfferReward()) return;
        auto popup = View::make<ReceiveADView>();
        // rewardButtonTapped runs on each tap, before the gated part.
        popup->setGetActionBlock(scope().guard([this, ad] {
            rewardButtonTapped();
            auto take = scope().guard([this, ad] {
                requestViewPicWithPicID(ad.PicID);
                EarnPages::open(navigationController(), EarnPages::adPage(ad));
            });
            // take is handed to needLoginFunctionWithAction rather than run directly.
            UIViewHelper::needLoginFunctionWithAction(std::move(take), nullptr);
        }));
        popup->setContent(content);
        popup->setImage(image);
        popup->show();
    }));
}

void RewardAdViewController::requestViewPicWithPicID(std::int64_t picId) {
    // The credit is the user's: its reward message shows over the window also
    // after the screen has gone (the ad's page is in front by then).
    std::optional<double> reward;
    // The reward shown is the first listed ad's Minute, captured now; with no ads listed, a
    // successful credit shows no message.
    if (!ADArray_.empty()) reward = ADArray_.front().Minute;
    Errands::keep(ADShareModuleData::requestViewPicWithPicID(
        picId, nullptr,
        [reward](const std::optional<RootModel>&) {
            if (!reward) return;
            UIViewHelper::showGetMoneySuccessWithStatus("恭喜，获得" + Theme::yuan(*reward) + "赏金");
        },
        errandFailure(*this)));
}

void RewardAdViewController::requestRewardAds(std::int32_t advertPosId) {
    scope().keep(ADShareModuleData::requestPicAdvertListWithAdvertPosID(
        advertPosId, ADShareModuleData::kFirstList, nullptr,
        scope().guard([this](const std::vector<PicAdvertModel>& ads) {
            UIViewHelper::hideProgressHudInView(*view());
            // The list is replaced whole by each reply, and only its first ad goes on to
            // downloadImage.
            ADArray_ = ads;
            if (!ads.empty()) downloadImage(ads.front());
        }),
        scope().guard([this](const std::string&, std::int32_t) { UIViewHelper::hideProgressHudInView(*view()); })));
}

} // namespace vk
