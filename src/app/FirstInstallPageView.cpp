#include "app/FirstInstallPageView.h"

#include <cstdio>

#include "common/AppInfo.h"
#include "contacts/ABDataManager.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/device/AddressBookStore.h"
#include "platform/render/Image.h"
#include "platform/storage/Settings.h"
#include "platform/storage/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "service/SettingKeys.h"

namespace vk {

namespace {

constexpr const char* kPageCellId = "FirstInstallPageCell";
constexpr double kEnterButtonWidth = 140;
constexpr double kEnterButtonHeight = 50;
constexpr double kPageControlHeight = 15;

std::string lineLabel(int position) {
    char label[32];
    std::snprintf(label, sizeof label, FirstInstallPageView::kHotlineLabelFormat, position);
    return label;
}

// Removes every contact of the address book whose first name is the
// hotline's. The book is read one person at a time for them: a heavy
// user's book is not made into models for this.
void removeEarlierHotlines() {
    for (std::int64_t id : ABDataManager::personIDsWithFirstName(FirstInstallPageView::kHotlineName))
        ABDataManager().deletePersonWithPersonModelID(id, nullptr, nullptr);
}

} // namespace

ABPersonModel FirstInstallPageView::hotlineContact(const std::vector<std::string>& numbers) {
    ABPersonModel contact;
    contact.firstName = kHotlineName;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        contact.phone.push_back({std::nullopt, numbers[i]});
        contact.phoneLabels.push_back(lineLabel(static_cast<int>(i)));
    }
    contact.setUserImage(Image::named(kHotlineImage));
    return contact;
}

void FirstInstallPageView::firstData() {
    auto defaults = UserDefaults::standard();
    if (defaults->boolValue(kAlreadyInstallKey).value_or(false)) return;
    auto numbers = Settings::current()->tryTexts(setting::hotlineNumbers);
    if (!numbers) {
        // Start-up checks the settings, so this is a broken test set-up or
        // a hand-made file; the next launch tries again.
        log::error("first run: the hotline numbers are not set; no hotline contact written");
        return;
    }
    Queue::global().async([defaults, numbers = std::move(numbers).value()] {
        ABDataManager().CheckAddressBookAuthorization([defaults, numbers](bool granted) {
            if (!granted) {
                // The user's answer is final, as a contact on disk is: the
                // first run is over. A request that failed is no answer:
                // the next launch asks again.
                if (AddressBookStore::authorizationStatus() == AddressBookAuthorization::NotDetermined) return;
                defaults->setBool(kAlreadyInstallKey, true);
                defaults->synchronize();
                return;
            }
            // The work reads the whole book: after an answer on the main
            // queue it goes back to the global queue.
            auto write = [defaults, numbers] { writeHotline(defaults, numbers); };
            if (RunLoop::main().isMainThread()) Queue::global().async(write);
            else write();
        });
    });
}

void FirstInstallPageView::writeHotline(const std::shared_ptr<UserDefaults>& defaults,
                                        const std::vector<std::string>& numbers) {
    ABDataManager manager;
    // With access granted both steps run here, in order. Each applies its
    // own change to the book as it stands when it saves, so a writer that
    // read the book before loses nothing of this.
    removeEarlierHotlines();
    manager.addPersonWithPersonModel(
        hotlineContact(numbers),
        [defaults] {
            // Only with the contact on disk: a run stopped before this, or a
            // save that failed, leaves the next launch to do it again.
            defaults->setBool(kAlreadyInstallKey, true);
            defaults->synchronize();
        },
        [](const std::optional<std::string>& why) {
            log::warning("first run: the hotline contact could not be written (" + why.value_or("no reason") +
                         "); the next launch tries again");
        });
}

void FirstInstallPageView::show() {
    // The guide is not shown: the flag is only read.
    const auto seen = UserDefaults::standard()->boolValue(kAlreadyInstallVersionKeyPrefix + AppInfo::appVersion());
    (void)seen;
}

FirstInstallPageView::GuideStyle FirstInstallPageView::guideStyleForPixelSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth == 1242 && pixelHeight == 2208) return {"1242_2208", 45, 135};
    if (pixelWidth == 750 && pixelHeight == 1334) return {"750_1334", 30, 120};
    if (pixelWidth == 640 && pixelHeight == 1136) return {"640_1136", 30, 100};
    return {"640_960", 25, 80};
}

std::shared_ptr<FirstInstallPageView> FirstInstallPageView::create() { return create(Screen::main().bounds()); }

std::shared_ptr<FirstInstallPageView> FirstInstallPageView::create(const Rect& frame) {
    auto view = View::make<FirstInstallPageView>(frame);
    view->build();
    return view;
}

FirstInstallPageView::FirstInstallPageView(const Rect& frame) : View(frame) {}

void FirstInstallPageView::build() {
    const GuideStyle style = guideStyleForPixelSize(Screen::main().pixelWidth(), Screen::main().pixelHeight());
    spacingForUIPageControl_ = style.pageControlSpacing;
    spacingForEnterBtn_ = style.enterButtonSpacing;
    dataSource_.clear();
    for (int i = 0; i < kPageCount; ++i) dataSource_.push_back(style.imagePrefix + "_" + std::to_string(i));

    const Rect screen = Screen::main().bounds();
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setItemSize(screen.size());
    photoCollectionView_ = View::make<CollectionView>(screen, layout);
    photoCollectionView_->setBackgroundColor(Color::clear());
    photoCollectionView_->setPagingEnabled(true);
    photoCollectionView_->setShowsHorizontalScrollIndicator(false);
    photoCollectionView_->setShowsVerticalScrollIndicator(false);
    photoCollectionView_->setAllowsSelection(false);
    photoCollectionView_->registerCell(kPageCellId, [] {
        auto cell = View::make<CollectionViewCell>(std::string(kPageCellId));
        auto image = View::make<ImageView>();
        image->setTag(kPageImageTag);
        cell->contentView()->addSubview(image);
        return cell;
    });
    auto self = std::static_pointer_cast<FirstInstallPageView>(shared_from_this());
    photoCollectionView_->setDataSource(std::weak_ptr<CollectionViewDataSource>(self));
    photoCollectionView_->setDelegate(std::weak_ptr<CollectionViewDelegate>(self));
    addSubview(photoCollectionView_);

    pageControl_ = View::make<PageControl>(
        Rect{0, screen.height - kPageControlHeight - spacingForUIPageControl_, screen.width, kPageControlHeight});
    pageControl_->setNumberOfPages(kPageCount);
    addSubview(pageControl_);
}

int FirstInstallPageView::numberOfSections(CollectionView&) { return static_cast<int>(dataSource_.size()); }

int FirstInstallPageView::numberOfItems(CollectionView&, int) { return 1; }

Size FirstInstallPageView::sizeForItem(CollectionView& collectionView, const CollectionViewFlowLayout&,
                                       const IndexPath&) {
    return collectionView.bounds().size();
}

std::shared_ptr<CollectionViewCell> FirstInstallPageView::cellForItem(CollectionView& collectionView,
                                                                      const IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCell(kPageCellId, indexPath);
    if (!cell) return nullptr;
    const Rect whole{0, 0, cell->frame().width, cell->frame().height};
    if (auto* image = dynamic_cast<ImageView*>(cell->viewWithTag(kPageImageTag))) {
        image->setFrame(whole);
        if (indexPath.section >= 0 && indexPath.section < static_cast<int>(dataSource_.size()))
            image->setImage(Image::named(dataSource_[static_cast<std::size_t>(indexPath.section)]));
    }
    // The enter button sits on the last page only.
    auto* enter = cell->viewWithTag(kEnterButtonTag);
    const bool last = indexPath.section == static_cast<int>(dataSource_.size()) - 1;
    if (last && !enter) {
        const double height = Screen::main().bounds().height;
        auto button = View::make<Button>(Rect{(whole.width - kEnterButtonWidth) / 2,
                                              height - 40 - spacingForEnterBtn_, kEnterButtonWidth,
                                              kEnterButtonHeight});
        button->setTag(kEnterButtonTag);
        button->addAction(ControlEvent::TouchUpInside,
                          scope().guard([this] { enterBtnClicked(); }));
        cell->contentView()->addSubview(button);
    } else if (enter) {
        enter->setHidden(!last);
    }
    return cell;
}

void FirstInstallPageView::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    const double width = scrollView.bounds().width;
    if (width <= 0) return;
    pageControl_->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / width));
}

void FirstInstallPageView::setShowSkipBtn(bool show) {
    showSkipBtn_ = show;
    if (!skipBtn_) {
        skipBtn_ = View::make<Button>(Rect{20, 10, 60.5, 44});
        addSubview(skipBtn_);
    }
}

void FirstInstallPageView::enterBtnClicked() { dismissView(); }

void FirstInstallPageView::dismissView() {
    auto self = shared_from_this();
    View::animate(0.3, [self] { self->setAlpha(0.3); }, scope().guard([this](bool) { removeFromSuperview(); }));
}

void FirstInstallPageView::updateUI() {
    if (View* parent = superview()) parent->bringSubviewToFront(this);
}

} // namespace vk
