/*
 * Shows the sign wall's picture ads one at a time in an ADScrollView banner. createViews builds
 * the banner and its hint and makes the first request with no tapped ad; each tap on the banner
 * requests the next page, carrying the tapped ad. showNext then floats that ad's reward, advances
 * page_ and replaces both ADArray_ and the banner's picture with the reply's first ad. page_ moves
 * on only for a reply with ads, so a failed or empty reply leaves the wall and the page as they
 * were.
 */
#include "earn/SignWallViewController.h"

#include <string>
#include <utility>

#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "service/ADShareModuleData.h"
#include "service/Errands.h"
#include "widgets/ADScrollView.h"
#include "widgets/Theme.h"
#include "widgets/ViewHelpers.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {
constexpr double kBannerTop = 10;
constexpr double kGoldenRatio = 0.618;
// Points the reward label travels right and up during its animation.
constexpr double kFloatDistance = 50;
} // namespace

SignWallViewController::SignWallViewController() { setTitle("签到墙"); }

std::string SignWallViewController::rewardText(double minute) {
    return Theme::rewardEarned(minute);
}

void SignWallViewController::createViews() {
    const double W = Screen::main().bounds().width;
    // Banner height is 0.618 of the screen width, e.g. 375 wide gives 231.75.
    adView_ = ADScrollView::make(Rect{0, kBannerTop, W, W * kGoldenRatio}, 0);
    adView_->setTapActionBlock(scope().guard([this](std::int64_t index) {
        // The index comes from the banner; one outside ADArray_, as before the first reply, is
        // ignored.
        if (index < 0 || static_cast<size_t>(index) >= ADArray_.size()) return;
        requestPicAdvertListWithOldModel(ADArray_[static_cast<size_t>(index)]);
    }));
    view()->addSubview(adView_);

    auto hint = View::make<Label>(Rect{0, ViewHelpers::getEndYwith(*adView_, 0), W, 40});
    hint->setText("点击图片，获得更多赏金");
    hint->setTextColor(Color::gray());
    hint->setAlignment(TextAlignment::Center);
    hint->setFont(Font::system(15));
    view()->addSubview(hint);

    page_ = 1;
    requestPicAdvertListWithOldModel(std::nullopt);
}

void SignWallViewController::requestPicAdvertListWithOldModel(std::optional<PicAdvertModel> old) {
    // The next picture after a tap credits the tapped ad: the user's errand,
    // whose failure shows also after the wall has gone. The first picture is
    // the wall's own fetch.
    const bool credit = old.has_value();
    BaseModuleData::FailureBlock failed = [](const std::string&, std::int32_t code) {
        UIViewHelper::showProgressHudWithFailText(kNoMoreAdsText, code);
    };
    auto request = ADShareModuleData::requestPicAdvertListWithAdvertPosID(
        AdvertPosSignWall, page_, nullptr,
        scope().guard([this, old = std::move(old)](const std::vector<PicAdvertModel>& ads) {
            // The request road reports a reply without ads as a failure.
            if (ads.empty()) return UIViewHelper::showProgressHudWithFailText(kNoMoreAdsText, 0);
            // old was moved into this handler, so each reply floats the reward of the ad whose tap
            // sent it, even if more taps came meanwhile.
            showNext(old, ads);
        }),
        credit ? failed : scope().guard(failed));
    // A credit request is kept by Errands past the screen; the first fetch is held by the screen's
    // scope and ends with it.
    if (credit) Errands::keepFollowUp(std::move(request));
    else scope().keep(std::move(request));
}

void SignWallViewController::showNext(const std::optional<PicAdvertModel>& old, std::vector<PicAdvertModel> ads) {
    if (old) floatReward(old->Minute);
    // The next request, from the next tap, asks for the following Sn.
    ++page_;
    ADArray_ = std::move(ads);
    ADViewModel item;
    // Only the first ad of the page is shown; the caller has already turned away an empty reply.
    item.imageUrl = ADArray_.front().PicFile;
    adView_->reloadCollectionViewWithNewList({std::move(item)});
}

void SignWallViewController::floatReward(double minute) {
    auto label = View::make<Label>(Rect{0, 0, 200, 30});
    label->setText(rewardText(minute));
    label->setFont(Font::bold(30));
    label->setTextColor(Color::redColor());
    label->setAlignment(TextAlignment::Center);
    // The banner's centre as its own frame gives it: 10 points below the
    // middle of what the banner shows.
    label->setCenter(adView_->center());
    adView_->addSubview(label);
    const Point end{label->center().x + kFloatDistance, label->center().y - kFloatDistance};
    // The removal of the label is tied to the screen's scope through guard.
    View::animate(
        kFloatSeconds, [&] { label->setCenter(end); },
        scope().guard([label](bool) { label->removeFromSuperview(); }));
}

} // namespace vk
