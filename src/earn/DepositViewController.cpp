/*
 * Builds the earning hub, which has a user header (none for test users), a two-slot ad panel and a
 * bottom menu. ADArray_ holds the ads; the panel shows its first two. A first list is fetched on
 * load and again on login or user-info notifications, which also reset page_. For non-test users a
 * repeating timer fetches page_ and rotates one new ad into the list. Tapping an ad claims its
 * reward once when logged in, then opens its page. Menu taps are dispatched by button title.
 */
#include "earn/DepositViewController.h"

#include "common/AnalyticsHelper.h"
#include "common/CommandFailure.h"
#include "common/ImageHelpers.h"
#include "common/StringHelpers.h"
#include "common/Theme.h"
#include "common/UIButtonVertical.h"
#include "common/UIViewHelper.h"
#include "common/ViewHelpers.h"
#include "earn/ADImageView.h"
#include "earn/DetailedBillViewController.h"
#include "earn/EarnPages.h"
#include "earn/ShakeViewController.h"
#include "earn/SigninViewController.h"
#include "earn/UserInfoDetailedView.h"
#include "model/UserGlobal.h"
#include "platform/core/Timer.h"
#include "platform/render/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "service/ADShareModuleData.h"
#include "service/Errands.h"
#include "service/ServiceNames.h"

namespace vk {

namespace {


struct MenuItem {
    const char* title;
    const char* image;
};

// The order sets layout and tags only: menuBtnClicked matches titles, not tags.
const MenuItem kFullMenu[] = {
    {DepositViewController::kTaskTitle, "vlk_game"},
    {DepositViewController::kShakeTitle, "vlk_shake"},
    {DepositViewController::kLotteryTitle, "vlk_lucky draw"},
    {DepositViewController::kSignInTitle, "vlk_sign"},
    {DepositViewController::kMerchantTitle, "vlk_merchants"},
};
// Test users get three entries, without the task and lottery ones.
const MenuItem kTestUserMenu[] = {
    {DepositViewController::kShakeTitle, "vlk_shake"},
    {DepositViewController::kSignInTitle, "vlk_sign"},
    {DepositViewController::kMerchantTitle, "vlk_merchants"},
};

// The grouped-table background of the platform.
const Color kGroupedBackground = Color::rgba(0.937f, 0.937f, 0.957f);

} // namespace

DepositViewController::DepositViewController() { setTitle(kTitle); }

DepositViewController::~DepositViewController() = default;

void DepositViewController::viewDidLoad() {
    NaviRootViewController::viewDidLoad();
    const Rect screen = Screen::main().bounds();
    const double W = screen.width;
    const double H = screen.height;

    // Both notifications restart the list from the first page.
    for (const char* name : {notification::login, notification::userInfoChanged})
        scope().observe(name, [this](const Notification&) { updateUIByUserInfoChanged(); });

    setTitle(kTitle);
    view()->setBackgroundColor(kGroupedBackground);
    ADArray_.clear();

    // The menu at the bottom.
    const bool testUser = UserGlobal::sharedUserGlobal().getIsTestUser();
    // The menu sits 193 points above the screen bottom: a height of 812 puts it at y 619.
    menuBar_ = View::make(Rect{0, H - 193, W, 80});
    menuBar_->setBackgroundColor(Color::whiteColor());
    view()->addSubview(menuBar_);
    std::vector<MenuItem> items = testUser ? std::vector<MenuItem>(std::begin(kTestUserMenu), std::end(kTestUserMenu))
                                           : std::vector<MenuItem>(std::begin(kFullMenu), std::end(kFullMenu));
    // Equal widths: 375 points give 75 per item for five items, or 125 for three.
    const double itemWidth = W / static_cast<double>(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        auto button = View::make<UIButtonVertical>(Rect{static_cast<double>(i) * itemWidth, 3, itemWidth, 65});
        button->imageView()->setContentMode(ImageView::ContentMode::AspectFit);
        button->setTag(static_cast<int>(i));
        button->setFont(Font::system(14));
        button->setTitleColor(Theme::darkGrey());
        button->setImage(Image::named(items[i].image));
        button->setTitle(items[i].title);
        button->setPad(4);
        // A raw pointer, so the button's own action does not hold a strong reference to the
        // button.
        Button* raw = button.get();
        button->addAction(ControlEvent::TouchUpInside, scope().guard([this, raw] { menuBtnClicked(*raw); }));
        menuBar_->addSubview(button);
        menuButtons_.push_back(button);
    }

    // The header.
    double panelTop = 0;
    // Test users get no header, so the panel starts at the top.
    if (auto header = userInfoView()) {
        header->addAction(ControlEvent::TouchUpInside, scope().guard([this] { userInfoViewClicked(); }));
        view()->addSubview(header);
        panelTop = ViewHelpers::getEndYwith(*header, 5);
    }

    page_ = 1;
    if (!testUser) {
        // Only non-test users get the repeating rotation.
        timer_ = Timer::scheduled(kRotationSeconds, true, scope().guard([this](Timer&) { timerTask(); }));
    }

    // The two-slot panel between the header and the menu.
    collectionView_ = View::make<CollectionView>(Rect{0, panelTop, W, menuBar_->frame().y - panelTop - 10});
    collectionView_->setBackgroundColor(kGroupedBackground);
    collectionView_->registerCell(kCellIdentifier, [] { return View::make<CollectionViewCell>(kCellIdentifier); });
    collectionView_->setShowsHorizontalScrollIndicator(false);
    // Data source and delegate are weak references to this screen.
    collectionView_->setDataSource(std::weak_ptr<CollectionViewDataSource>(weakSelfAs<DepositViewController>()));
    collectionView_->setDelegate(std::weak_ptr<CollectionViewDelegate>(weakSelfAs<DepositViewController>()));
    view()->addSubview(collectionView_);

    requestPicAdvertList();
}

std::shared_ptr<UserInfoDetailedView> DepositViewController::userInfoView() {
    // Test users never get a header; for others it is made once and reused.
    if (UserGlobal::sharedUserGlobal().getIsTestUser()) return nullptr;
    if (!userInfoView_) {
        userInfoView_ = View::make<UserInfoDetailedView>(
            Rect{0, 0, Screen::main().bounds().width, UserInfoDetailedView::kHeight});
    }
    return userInfoView_;
}

void DepositViewController::updateUIByUserInfoChanged() {
    // The rotation restarts from page 1 after a refresh.
    page_ = 1;
    requestPicAdvertList();
}

void DepositViewController::requestPicAdvertList() {
    scope().keep(ADShareModuleData::requestPicAdvertListWithAdvertPosID(
        AdvertPosEarnGrid, ADShareModuleData::kFirstList, nullptr,
        scope().guard([this](const std::vector<PicAdvertModel>& ads) {
            // The whole list is replaced; the panel shows at most two of its ads.
            ADArray_ = ads;
            if (collectionView_) collectionView_->reloadData();
        }),
        [](const std::string&, std::int32_t) {}));
}

// Each tick drops the first ad and appends the first of the new page, so the length stays the
// same: [A, B] plus a page starting with C gives [B, C].
void DepositViewController::timerTask() {
    scope().keep(ADShareModuleData::requestPicAdvertListWithAdvertPosID(
        AdvertPosEarnGrid, page_, nullptr,
        scope().guard([this](const std::vector<PicAdvertModel>& ads) {
            // An empty page leaves page_ unchanged, so the same page is asked for on the next
            // tick.
            if (ads.empty()) return;
            // When no ads are held yet, nothing is added, though page_ still advances.
            if (!ADArray_.empty()) {
                ADArray_.erase(ADArray_.begin());
                ADArray_.push_back(ads.front());
            }
            ++page_;
            if (collectionView_) collectionView_->reloadData();
        }),
        [](const std::string&, std::int32_t) {}));
}

void DepositViewController::requestViewPicWithIndex(size_t row) {
    // An out-of-range row is ignored.
    if (row < ADArray_.size()) claim(ADArray_[row]);
}

void DepositViewController::claim(const PicAdvertModel& ad) {
    // A non-empty ViewTime means the ad was already viewed, so no second claim is sent.
    if (!ad.ViewTime.empty()) return;
    // The reward is copied so the reply handler does not refer to the ad.
    const double reward = ad.Minute;
    Errands::keep(ADShareModuleData::requestViewPicWithPicID(
        ad.PicID, nullptr,
        [reward](const std::optional<RootModel>&) {
            UIViewHelper::showGetMoneySuccessWithStatus("恭喜，获得" + Theme::yuan(reward) + "赏金");
        },
        errandFailure(*this)));
}

void DepositViewController::userInfoViewClicked() {
    if (NavigationController* navigation = navigationController())
        navigation->push(ViewController::make<DetailedBillViewController>(), true);
}

void DepositViewController::openPage(const std::string& address) { EarnPages::open(navigationController(), address); }

void DepositViewController::menuBtnClicked(const Button& button) {
    // Dispatch compares the normal-state title with the constants, so each title must match
    // exactly.
    const std::string title = button.titleFor(ControlState::Normal).value_or("");
    NavigationController* navigation = navigationController();
    if (title == kTaskTitle) {
        openPage(EarnPages::pageWithUserInfo("rw"));
        AnalyticsHelper::event("MakeMoneyByTask");
    } else if (title == kShakeTitle) {
        if (navigation) navigation->push(std::make_shared<ShakeViewController>(), true);
    } else if (title == kLotteryTitle) {
        openPage(EarnPages::pageWithUserInfo("lottery_draw"));
        AnalyticsHelper::event("MakeMoneyByPrize");
    } else if (title == kSignInTitle) {
        if (navigation) navigation->push(std::make_shared<SigninViewController>(), true);
    } else if (title == kMerchantTitle) {
        // Nobody logged in: the number is left empty.
        const std::string phone = UserGlobal::sharedUserGlobal().getConsumerNo().value_or("");
        openPage(EarnPages::pageWithUserInfo("newseller") + "&tellnumber = " + phone);
        AnalyticsHelper::event("MakeMoneyByStore");
    }
}

// ---- the panel ------------------------------------------------------------------

int DepositViewController::numberOfItems(CollectionView&, int) {
    // At most two cells, however many ads are held.
    return static_cast<int>(std::min<size_t>(ADArray_.size(), 2));
}

std::shared_ptr<CollectionViewCell> DepositViewController::cellForItem(CollectionView& collectionView,
                                                                       const IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCell(kCellIdentifier, indexPath);
    const auto row = static_cast<size_t>(indexPath.item());
    // A stale row past the list returns the dequeued cell unfilled.
    if (!cell || row >= ADArray_.size()) return cell;
    const PicAdvertModel& ad = ADArray_[row];
    // The image view is found by tag, so each reused cell gets one only once.
    auto* picture = dynamic_cast<ADImageView*>(cell->contentView()->viewWithTag(kImageTag));
    if (!picture) {
        auto made = View::make<ADImageView>();
        made->setTag(kImageTag);
        cell->contentView()->addSubview(made);
        picture = made.get();
    }
    const Size slot = sizeForItem(collectionView, *collectionView.layout(), indexPath);
    picture->setFrame(Rect{0, 0, slot.width, slot.height});
    // The layer is shown only when ViewTime is null or empty.
    picture->setShowLayer(StringHelpers::isNullOrEmpty(ad.ViewTime));
    ImageHelpers::setImageWithURLStr(*picture, ad.PicFile, nullptr);
    return cell;
}

void DepositViewController::didHighlightItem(CollectionView&, const IndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.item());
    // A copy of the ad under the finger. If the timer turns [A, B] into [B, C] between touch and
    // selection, row 0 still opens A.
    if (row < ADArray_.size()) touched_.emplace(row, ADArray_[row]);
    else touched_.reset();
}

void DepositViewController::didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) {
    collectionView.deselectItem(indexPath);
    const auto row = static_cast<size_t>(indexPath.item());
    // Taking the copy clears it, so it is used for one selection at most.
    auto touched = std::exchange(touched_, std::nullopt);
    std::optional<PicAdvertModel> ad;
    // The copy counts only for the same row; otherwise the current ad is used.
    if (touched && touched->first == row) ad = std::move(touched->second);
    else if (row < ADArray_.size()) ad = ADArray_[row];
    if (!ad) return;
    // Only a logged-in user claims; the ad page opens either way.
    if (UserGlobal::sharedUserGlobal().getIsLogin()) claim(*ad);
    openPage(EarnPages::adPage(*ad));
}

Size DepositViewController::sizeForItem(CollectionView& collectionView, const CollectionViewFlowLayout&,
                                        const IndexPath&) {
    // Full width and half height, so the two cells exactly fill the panel.
    return {collectionView.frame().width, collectionView.frame().height * 0.5};
}

EdgeInsets DepositViewController::insetForSection(CollectionView&, const CollectionViewFlowLayout&, int) {
    // No insets or spacing, which keeps the two halves exactly filling the panel.
    return {};
}

double DepositViewController::minimumLineSpacing(CollectionView&, const CollectionViewFlowLayout&, int) { return 0; }

double DepositViewController::minimumInteritemSpacing(CollectionView&, const CollectionViewFlowLayout&, int) {
    return 0;
}

} // namespace vk
