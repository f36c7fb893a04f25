#pragma once

#include <memory>

#include "screens/BaseViewController.h"

namespace vk {

class AddressBookViewController;
class SegmentedControl;

// The screen behind the dial pad's "通讯录" key: a switch in the title bar
// between the call records ("通话记录") and the contact list ("联系人").
// Both lists load when the screen opens and keep their state while hidden.
// The records page is the dial tab's, made through the screen registry
// (Route::CallRecords); without it the screen shows the contacts alone.
class MailAndCallRecordViewController : public BaseViewController {
public:
    static constexpr const char* kRecordsTitle = "通话记录";
    static constexpr const char* kContactsTitle = "联系人";
    static constexpr const char* kOpenEvent = "AddressList";

    MailAndCallRecordViewController() = default;

    const std::shared_ptr<ViewController>& callRecordVC() const { return callRecordVC_; }
    const std::shared_ptr<AddressBookViewController>& addressBookVC() const { return addressBookVC_; }
    const std::shared_ptr<SegmentedControl>& segment() const { return segment_; }

    // Shows the part the switch selects.
    void doSomethingInSegment();

protected:
    void createViews() override;

private:
    void initNavigation();

    std::shared_ptr<SegmentedControl> segment_;
    std::shared_ptr<ViewController> callRecordVC_;
    std::shared_ptr<AddressBookViewController> addressBookVC_;
};

} // namespace vk
