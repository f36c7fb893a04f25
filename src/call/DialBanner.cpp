/*
 * Keeps the ad list last handed in by the service and turns it into banner items. at() and
 * rewardMessage() look an ad up by its banner index in that kept list, so an index refers to the
 * list from the latest take().
 */
#include "call/DialBanner.h"

#include <utility>

#include "widgets/Theme.h"

namespace vk {

std::vector<ADViewModel> DialBanner::take(const std::vector<PicAdvertModel>& ads) {
    ads_ = ads;
    std::vector<ADViewModel> items;
    items.reserve(ads_.size());
    for (const auto& ad : ads_) {
        ADViewModel item;
        item.imageUrl = ad.PicFile;
        item.ViewTime = ad.ViewTime;
        items.push_back(std::move(item));
    }
    return items;
}

const PicAdvertModel* DialBanner::at(std::int64_t index) const {
    // A negative index or one past the end (3 for three ads) gives nullptr; the unsigned cast
    // happens only after the sign check.
    if (index < 0 || static_cast<std::size_t>(index) >= ads_.size()) return nullptr;
    return &ads_[static_cast<std::size_t>(index)];
}

std::optional<std::string> DialBanner::rewardMessage(std::int64_t index) const {
    const PicAdvertModel* ad = at(index);
    // A non-empty ViewTime marks the ad as viewed, so it earns nothing.
    if (!ad || !ad->ViewTime.empty()) return std::nullopt;
    return "恭喜，获得" + Theme::yuan(ad->Minute) + "赏金";
}

} // namespace vk
