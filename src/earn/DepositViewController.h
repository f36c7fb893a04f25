#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/NaviRootViewController.h"
#include "model/PicAdvertModel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TimerHandle.h"
#include "platform/ui/CollectionView.h"

namespace vk {

class Button;
class Timer;
class UserInfoDetailedView;

// The earning hub, root of the fourth tab: the summary header (not for a
// test user), the two-slot picture-ad panel that rotates every 3 seconds
// (not for a test user), and the menu of earning ways. A tap on an ad
// credits a not-yet-viewed ad (logged in) and opens the ad's page. The
// panel reloads its first list at view load, at login and when the account
// values change. The rotation timer ends with the hub.
class DepositViewController : public NaviRootViewController,
                              public CollectionViewDataSource,
                              public CollectionViewDelegate {
public:
    static constexpr const char* kTitle = "Velkor";
    static constexpr const char* kCellIdentifier = "SettingCenterCell";
    static constexpr int kImageTag = 999;
    static constexpr double kRotationSeconds = 3.0;

    // The menu's titles, in the order a tap is matched against them.
    static constexpr const char* kTaskTitle = "任务赚";
    static constexpr const char* kShakeTitle = "摇一摇";
    static constexpr const char* kLotteryTitle = "抽奖";
    static constexpr const char* kSignInTitle = "签到";
    static constexpr const char* kMerchantTitle = "商家入口";

    DepositViewController();
    ~DepositViewController() override;

    void viewDidLoad() override;

    // First list of the panel (page back to 1).
    void updateUIByUserInfoChanged();
    void requestPicAdvertList();
    // One rotation tick.
    void timerTask();
    void requestViewPicWithIndex(size_t row);
    void userInfoViewClicked();
    void menuBtnClicked(const Button& button);

    // The header; nothing (none is made) while the user is a test user.
    std::shared_ptr<UserInfoDetailedView> userInfoView();
    const std::shared_ptr<CollectionView>& collectionView() const { return collectionView_; }
    const std::vector<PicAdvertModel>& ADArray() const { return ADArray_; }
    std::int64_t page() const { return page_; }
    const std::vector<std::shared_ptr<Button>>& menuButtons() const { return menuButtons_; }
    const std::shared_ptr<View>& menuBar() const { return menuBar_; }
    const std::shared_ptr<Timer>& rotationTimer() const { return timer_.get(); }

    // CollectionViewDataSource
    int numberOfItems(CollectionView& collectionView, int section) override;
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& collectionView,
                                                    const IndexPath& indexPath) override;
    // CollectionViewDelegate. A tap goes to the ad under the finger when it
    // went down, also when the panel turned before the finger lifted.
    void didHighlightItem(CollectionView& collectionView, const IndexPath& indexPath) override;
    void didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) override;
    Size sizeForItem(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                     const IndexPath& indexPath) override;
    EdgeInsets insetForSection(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                               int section) override;
    double minimumLineSpacing(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                              int section) override;
    double minimumInteritemSpacing(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                                   int section) override;

private:
    void openPage(const std::string& address);
    // Credits a not-yet-viewed ad; a refusal shows the service's reason.
    void claim(const PicAdvertModel& ad);

    std::shared_ptr<UserInfoDetailedView> userInfoView_;
    std::shared_ptr<CollectionView> collectionView_;
    std::shared_ptr<View> menuBar_;
    std::vector<std::shared_ptr<Button>> menuButtons_;
    std::vector<PicAdvertModel> ADArray_;
    // The slot a finger went down on and the ad it showed then.
    std::optional<std::pair<size_t, PicAdvertModel>> touched_;
    std::int64_t page_ = 1;
    TimerHandle timer_;
};

} // namespace vk
