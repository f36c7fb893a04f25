#include "earn/RewardAdViewController.h"

#include "common/Theme.h"
#include "common/UIViewHelper.h"
#include "earn/EarnPages.h"
#include "earn/ReceiveADView.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/ui/Scope.h"
#include "service/ADShareModuleData.h"

namespace vk {

void RewardAdViewController::offerReward(const PicAdvertModel& ad, const std::string& content) {
    ImageLoader::shared().load(ad.PicFile, scope().guard([this, ad, content](std::shared_ptr<Image> image) {
        UIViewHelper::hideProgressHudInView(*view());
        if (!image || !willOfferReward()) return;
        auto popup = View::make<ReceiveADView>();
        popup->setGetActionBlock(scope().guard([this, ad] {
            rewardButtonTapped();
            auto take = scope().guard([this, ad] {
                requestViewPicWithPicID(ad.PicID);
                EarnPages::open(navigationController(), EarnPages::adPage(ad));
            });
            UIViewHelper::needLoginFunctionWithAction(std::move(take), nullptr);
        }));
        popup->setContent(content);
        popup->setImage(image);
        popup->show();
    }));
}

void RewardAdViewController::requestViewPicWithPicID(std::int64_t picId) {
    scope().send([&] {
        ADShareModuleData::requestViewPicWithPicID(
            picId, nullptr,
            scope().guard([this](const std::optional<RootModel>&) {
                if (ADArray_.empty()) return;
                UIViewHelper::showGetMoneySuccessWithStatus("恭喜，获得" + Theme::yuan(ADArray_.front().Minute) +
                                                            "赏金");
            }),
            [](const std::string& message, std::int32_t code) {
                UIViewHelper::showProgressHudWithFailText(message, code);
            });
    });
}

void RewardAdViewController::requestRewardAds(std::int32_t advertPosId) {
    scope().send([&] {
        ADShareModuleData::requestPicAdvertListWithAdvertPosID(
            advertPosId, ADShareModuleData::kFirstList, nullptr,
            scope().guard([this](const std::vector<PicAdvertModel>& ads) {
                UIViewHelper::hideProgressHudInView(*view());
                ADArray_ = ads;
                if (!ads.empty()) downloadImage(ads.front());
            }),
            scope().guard([this](const std::string&, std::int32_t) { UIViewHelper::hideProgressHudInView(*view()); }));
    });
}

} // namespace vk
