#include "earn/RewardAdViewController.h"

#include <cstdio>

#include "common/UIViewHelper.h"
#include "earn/EarnPages.h"
#include "earn/ReceiveADView.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "service/ADShareModuleData.h"

namespace vk {

void RewardAdViewController::offerReward(const PicAdvertModel& ad, const std::string& content) {
    auto weak = weakSelfAs<RewardAdViewController>();
    ImageLoader::shared().load(ad.PicFile, [weak, ad, content](std::shared_ptr<Image> image) {
        auto self = weak.lock();
        if (!self) return;
        UIViewHelper::hideProgressHudInView(*self->view());
        if (!image || !self->willOfferReward()) return;
        auto popup = View::make<ReceiveADView>();
        popup->setGetActionBlock([weak, ad] {
            auto self = weak.lock();
            if (!self) return;
            self->rewardButtonTapped();
            UIViewHelper::needLoginFunctionWithAction(
                [weak, ad] {
                    auto self = weak.lock();
                    if (!self) return;
                    self->requestViewPicWithPicID(ad.PicID);
                    EarnPages::open(self->navigationController(), EarnPages::adPage(ad));
                },
                nullptr);
        });
        popup->setContent(content);
        popup->setImage(image);
        popup->show();
    });
}

void RewardAdViewController::requestViewPicWithPicID(std::int64_t picId) {
    auto weak = weakSelfAs<RewardAdViewController>();
    ADShareModuleData::requestViewPicWithPicID(
        picId, nullptr,
        [weak](const std::optional<RootModel>&) {
            auto self = weak.lock();
            if (!self || self->ADArray_.empty()) return;
            char text[96];
            std::snprintf(text, sizeof text, "恭喜，获得%.2f元赏金", self->ADArray_.front().Minute);
            UIViewHelper::showGetMoneySuccessWithStatus(text);
        },
        [](const std::string&, std::int32_t) {});
}

void RewardAdViewController::requestRewardAds(std::int32_t advertPosId) {
    auto weak = weakSelfAs<RewardAdViewController>();
    ADShareModuleData::requestPicAdvertListWithAdvertPosID(
        advertPosId, ADShareModuleData::kFirstList, nullptr,
        [weak](const std::vector<PicAdvertModel>& ads) {
            auto self = weak.lock();
            if (!self) return;
            UIViewHelper::hideProgressHudInView(*self->view());
            self->ADArray_ = ads;
            if (!ads.empty()) self->downloadImage(ads.front());
        },
        [weak](const std::string&, std::int32_t) {
            if (auto self = weak.lock()) UIViewHelper::hideProgressHudInView(*self->view());
        });
}

} // namespace vk
