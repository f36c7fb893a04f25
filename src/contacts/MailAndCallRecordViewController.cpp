/*
 * Puts a two-part segmented control in the title bar and lays both child screens over one another
 * in the root view. Only one of them is visible at a time. Index 0 of the control shows the call
 * records made through the screen registry, and index 1 shows a new address book.
 * doSomethingInSegment sets the hidden flags from the selection. It runs once at setup and again
 * on every value change.
 */
#include "contacts/MailAndCallRecordViewController.h"

#include "contacts/AddressBookViewController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Scope.h"
#include "platform/ui/SegmentedControl.h"
#include "widgets/Theme.h"
#include "wiring/AnalyticsHelper.h"
#include "wiring/ScreenRegistry.h"

namespace vk {

namespace {
// The grey of a title while a finger is on its segment.
constexpr float kPressedTitleWhite = 0.831f;
} // namespace

void MailAndCallRecordViewController::initNavigation() {
    // The title order fixes the indices: doSomethingInSegment treats index 1 as contacts.
    segment_ = View::make<SegmentedControl>(std::vector<std::string>{kRecordsTitle, kContactsTitle});
    segment_->setFrame(Rect{0, 0, 150, 30});
    segment_->setTintColor(Color::whiteColor());
    segment_->setSelectedTitleColor(Theme::primary());
    segment_->setHighlightedTitleColor(Color::white(kPressedTitleWhite));
    segment_->setFont(Font::bold(12));
    segment_->setCornerRadius(15);
    segment_->setClipsToBounds(true);
    segment_->setBorder(1, Color::whiteColor());
    segment_->setSelectedIndex(0);
    segment_->addAction(ControlEvent::ValueChanged,
                        scope().guard([this] { doSomethingInSegment(); }));
    navigationItem().setTitleView(segment_);
}

void MailAndCallRecordViewController::createViews() {
    initNavigation();
    callRecordVC_ = ScreenRegistry::make(Route::CallRecords);
    if (callRecordVC_) {
        addChild(callRecordVC_);
        view()->addSubview(callRecordVC_->view());
    } else {
        // Without a records page, the contacts part is selected so that something is shown.
        segment_->setSelectedIndex(1);
    }
    addressBookVC_ = std::make_shared<AddressBookViewController>();
    addChild(addressBookVC_);
    view()->addSubview(addressBookVC_->view());
    // Called directly so the hidden flags match the initial selection before any tap.
    doSomethingInSegment();
    AnalyticsHelper::event(kOpenEvent);
}

void MailAndCallRecordViewController::doSomethingInSegment() {
    const bool contacts = segment_->selectedIndex() == 1;
    addressBookVC_->view()->setHidden(!contacts);
    // The records page may not exist, so its view is only touched when present.
    if (callRecordVC_) callRecordVC_->view()->setHidden(contacts);
}

} // namespace vk
