#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contacts/ABPersonModel.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/View.h"

namespace vk {

class Button;
class CollectionView;
class PageControl;
class UserDefaults;

// The first run's hotline contact, and a three-page picture guide with a
// page control and an enter button.
//
// firstData() hands the service's call-back lines (the hotline-number
// setting) to the address book as one contact "Velkor专线", once per
// installation: earlier contacts of that first name are removed first, and
// the user default isAlreadyInstall records that it was done once the
// contact is on disk, or that the user refused access; a run stopped
// before, a failed save or a failed access request leave it to the next
// launch.
class FirstInstallPageView : public View, public CollectionViewDataSource, public CollectionViewDelegate {
public:
    // The hotline contact's first name.
    static constexpr const char* kHotlineName = "Velkor专线";
    // The label of each line, with its position counted from 0.
    static constexpr const char* kHotlineLabelFormat = "专线%d";
    // The contact's picture.
    static constexpr const char* kHotlineImage = "logo";
    // User default (bool): the hotline contact was handed to the address book.
    static constexpr const char* kAlreadyInstallKey = "isAlreadyInstall";
    // User default read by show(), followed by the app's short version.
    static constexpr const char* kAlreadyInstallVersionKeyPrefix = "isAlreadyInstall_V";

    // Tags of the guide's views.
    static constexpr int kPageImageTag = 2222;
    static constexpr int kEnterButtonTag = 3333;
    static constexpr int kPageCount = 3;

    // Starts the first-run work and returns at once: unless the flag is set,
    // a block on the global queue removes every contact named kHotlineName,
    // adds the hotline contact and then sets the flag. While address-book
    // access is not yet decided, the work waits for the user's answer (on
    // the main queue) and then goes back to the global queue. The work is
    // not reported.
    static void firstData();
    // The hotline contact for the numbers, in their order: labels "专线0",
    // "专线1", ..., the picture "logo".
    static ABPersonModel hotlineContact(const std::vector<std::string>& numbers);

    // Reads the per-version guide flag; no guide is shown.
    static void show();

    // The guide's picture set and spacings for a screen's size in pixels.
    struct GuideStyle {
        std::string imagePrefix;
        double pageControlSpacing = 0;
        double enterButtonSpacing = 0;
        bool operator==(const GuideStyle&) const = default;
    };
    static GuideStyle guideStyleForPixelSize(int pixelWidth, int pixelHeight);

    // The guide over the main screen, or the given frame; its pictures and
    // spacings follow the main screen's pixel size.
    static std::shared_ptr<FirstInstallPageView> create();
    static std::shared_ptr<FirstInstallPageView> create(const Rect& frame);

    // The picture names: the prefix and "_0", "_1", "_2".
    const std::vector<std::string>& dataSource() const { return dataSource_; }
    const std::shared_ptr<CollectionView>& photoCollectionView() const { return photoCollectionView_; }
    const std::shared_ptr<PageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<Button>& skipBtn() const { return skipBtn_; }
    double spacingForUIPageControl() const { return spacingForUIPageControl_; }
    double spacingForEnterBtn() const { return spacingForEnterBtn_; }
    bool showSkipBtn() const { return showSkipBtn_; }
    // Stores the flag and puts the (untitled, inactive) skip button up.
    void setShowSkipBtn(bool show);

    // The enter button's action.
    void enterBtnClicked();
    // Fades to 0.3 in 0.3 s, then leaves its superview.
    void dismissView();
    // Brings the guide to the front of its superview.
    void updateUI();

    // The pages.
    int numberOfSections(CollectionView& collectionView) override;
    int numberOfItems(CollectionView& collectionView, int section) override;
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& collectionView, const IndexPath& indexPath) override;
    Size sizeForItem(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                     const IndexPath& indexPath) override;
    // The page control follows the page the scrolling ended on.
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

    explicit FirstInstallPageView(const Rect& frame);

private:
    // Removes the earlier hotline contacts, adds this one and, once it is
    // on disk, sets the flag (access granted; the calling thread).
    static void writeHotline(const std::shared_ptr<UserDefaults>& defaults, const std::vector<std::string>& numbers);
    void build();

    std::vector<std::string> dataSource_;
    std::shared_ptr<CollectionView> photoCollectionView_;
    std::shared_ptr<PageControl> pageControl_;
    std::shared_ptr<Button> skipBtn_;
    bool showSkipBtn_ = false;
    double spacingForUIPageControl_ = 0;
    double spacingForEnterBtn_ = 0;
};

} // namespace vk
