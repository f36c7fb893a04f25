#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "screens/NaviRootViewController.h"

namespace vk {

class Button;
class Label;
class RichTextLabel;
class ScrollView;
class UserInfoMinuteView;
class QRImageView;
class View;
class Image;

// The share tab's root: the talk-time header, the share rules on a banner,
// the five share buttons, the invite code and the invitation QR code, which
// a long press saves to the photo album.
class ShareViewController : public NaviRootViewController {
public:
    static constexpr const char* kTitle = "Velkor";
    static constexpr const char* kSavePrompt = "将二维码保存到系统相册?";
    static constexpr const char* kSaved = "二维码保存成功";
    static constexpr const char* kSaveFailed = "二维码保存失败";
    static constexpr double kLongPressSeconds = 0.4;

    ShareViewController();
    void viewDidLoad() override;

    // Invite code, caption and QR address of the held user.
    void setShareUIByUserInfo();
    // A share button: through the login gate, ShareURL of its target, then
    // the share manager.
    void shareBtnClicked(Button& button);
    // The QR area was pressed long: the save prompt, then the save.
    void longPressGestureRecognized();
    // The photo album's answer (an error text, or none when saved).
    void didFinishSaving(const Status<>& saved);
    // The QR area drawn on an opaque light ground, as it is saved.
    std::shared_ptr<Image> qrAreaImage() const;

    ScrollView* scrollView() const { return scrollView_.get(); }
    UserInfoMinuteView* userInfoView() const { return userInfoView_.get(); }
    RichTextLabel* ruleLabel() const { return ruleLabel_.get(); }
    Label* qrCodeLable() const { return qrCodeLable_.get(); }
    QRImageView* qrCodeImageView() const { return qrCodeImageView_.get(); }
    View* qrArea() const { return qrArea_.get(); }
    const std::array<std::shared_ptr<Button>, 5>& shareButtons() const { return buttons_; }
    const std::string& inviteCode() const { return inviteCode_; }

private:
    void requestRule();
    void saveQrArea();

    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<UserInfoMinuteView> userInfoView_;
    std::shared_ptr<View> banner_;
    std::shared_ptr<RichTextLabel> ruleLabel_;
    std::array<std::shared_ptr<Button>, 5> buttons_;
    std::shared_ptr<View> qrArea_;
    std::shared_ptr<Label> qrCodeLable_;
    std::shared_ptr<QRImageView> qrCodeImageView_;
    std::string inviteCode_;
};

} // namespace vk
