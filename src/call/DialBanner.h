#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/PicAdvertModel.h"
#include "widgets/ADViewModel.h"

namespace vk {

// The dial screen's banner ads: the list the service gave, what the banner
// shows of it, and what a tap on one of them earns.
class DialBanner {
public:
    // Holds `ads` in place of the earlier list and gives the banner's items
    // for them, in the same order: each ad's picture and view time.
    std::vector<ADViewModel> take(const std::vector<PicAdvertModel>& ads);
    const std::vector<PicAdvertModel>& ads() const { return ads_; }

    // The ad at `index`; nullptr when there is none.
    const PicAdvertModel* at(std::int64_t index) const;
    // The message of the reward that viewing the ad at `index` earns: none
    // when there is no such ad or the user has viewed it.
    std::optional<std::string> rewardMessage(std::int64_t index) const;

private:
    std::vector<PicAdvertModel> ads_;
};

} // namespace vk
