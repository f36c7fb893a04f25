#pragma once

#include <memory>
#include <string>
#include <utility>

#include "contacts/AddressBookViewController.h"
#include "share/SmsShareSelection.h"

namespace vk {

// The SMS invitation picker: the contact list with a tick box on every row
// and "确定", which has the service send the invitation by SMS to the ticked
// numbers (SmsShare). Ticks survive searching. No screen opens it yet.
class ShareByAddrViewController : public AddressBookViewController {
public:
    static constexpr const char* kTitle = "选择分享对象";
    static constexpr const char* kNoChoice = "你没有选择分享对象";
    static constexpr const char* kShared = "分享成功";

    void viewDidLoad() override;

    const SmsShareSelection& selection() const { return selection_; }
    // The address of the invitation link; kept for the screen's owner.
    const std::string& shareURLStr() const { return shareURLStr_; }
    void setShareURLStr(std::string address) { shareURLStr_ = std::move(address); }
    // "确定".
    void submitClicked();
    // Sends SmsShare with the joined numbers; none: the warning, nothing sent.
    void requestSmsShareWithPhoneNo();

    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

private:
    SmsShareSelection selection_;
    std::string shareURLStr_;
};

} // namespace vk
