/*
 * Builds the share tab's root screen in a scroll view: a fixed user header, a banner whose rule
 * text comes from the server, one row of share buttons, and a QR area with the invite caption and
 * invitation code. Login, user-info and logout notifications re-run setShareUIByUserInfo, so the
 * code and QR follow the held user. A button tap passes the login gate, fetches the ShareURL reply
 * for its target and hands the share to ShareManage. A long press on the QR area asks first, then
 * renders that area to PNG and saves it to the photo album, reporting the outcome.
 */
#include "share/ShareViewController.h"

#include "model/UserGlobal.h"
#include "platform/core/Log.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "screens/UIAlertViewBlock.h"
#include "service/ADShareModuleData.h"
#include "service/Errands.h"
#include "service/ServiceNames.h"
#include "share/QRImageView.h"
#include "share/ShareManage.h"
#include "share/ShareTargets.h"
#include "text/StringHelpers.h"
#include "widgets/Theme.h"
#include "widgets/UIButtonVertical.h"
#include "widgets/UserInfoMinuteView.h"
#include "wiring/AnalyticsHelper.h"
#include "wiring/CommandFailure.h"
#include "wiring/UIViewHelper.h"

namespace vk {

namespace {

constexpr double kShareHeaderHeight = 50;
constexpr double kBannerHeight = 140;
constexpr double kButtonWidth = 60;
constexpr double kShareButtonHeight = 90;
constexpr double kCircleInset = 6;
// The caption (40) plus the QR side (150) fill 190 of the 200-point area, leaving 10 points below
// the code.
constexpr double kQrAreaHeight = 200;
constexpr double kQrSide = 150;
constexpr double kCaptionHeight = 40;

// A light, opaque ground for the saved picture, so light modules are not
// transparent in a photo viewer and the code scans.
const Color kSavedGround = Color::whiteColor();

} // namespace

ShareViewController::ShareViewController() = default;

void ShareViewController::viewDidLoad() {
    NaviRootViewController::viewDidLoad();
    const Rect screen = Screen::main().bounds();
    const double W = screen.width;
    const double H = screen.height;
    setTitle(kTitle);

    // All three notifications share one handler, which rebuilds the code, caption and QR from
    // whoever is held at that moment.
    auto refresh = [this](const Notification&) { setShareUIByUserInfo(); };
    scope().observe(notification::login, refresh);
    scope().observe(notification::userInfoChanged, refresh);
    // Also after a logout, so nobody sees the last user's code.
    scope().observe(notification::logout, refresh);

    // Between the navigation bar and the tab bar.
    scrollView_ = View::make<ScrollView>(Rect{0, 0, W, H - Theme::kBarsHeight - Theme::kTabBarHeight});
    view()->addSubview(scrollView_);
    // Added to the view after the scroll view, so it lies over the scroll view's top and does not
    // scroll; scroll content therefore starts at its height.
    userInfoView_ = UserInfoMinuteView::create(Rect{0, 0, W, kShareHeaderHeight});
    view()->addSubview(userInfoView_);

    auto banner = View::make<ImageView>(Rect{0, kShareHeaderHeight, W, kBannerHeight});
    banner->setImage(Image::named("share_banner"));
    scrollView_->addSubview(banner);
    banner_ = banner;
    // Test users get no rule label, so requestRule's reply is dropped and the banner stays bare.
    if (!UserGlobal::sharedUserGlobal().getIsTestUser()) {
        ruleLabel_ = View::make<RichTextLabel>(Rect{0, 0, W, 0});
        ruleLabel_->setAlignment(TextAlignment::Center);
        ruleLabel_->setTextColor(Color::whiteColor());
        ruleLabel_->setFont(Font::system(14));
        banner->addSubview(ruleLabel_);
    }

    auto invite = View::make<Label>(Rect{0, banner->frame().maxY() + 10, W, 20});
    invite->setText("分享给小伙伴们");
    invite->setAlignment(TextAlignment::Center);
    invite->setTextColor(Theme::darkText());
    invite->setFont(Font::system(14));
    invite->setNumberOfLines(0);
    scrollView_->addSubview(invite);

    const auto& targets = ShareTargets::buttons();
    double lastBottom = invite->frame().maxY();
    for (size_t i = 0; i < targets.size(); ++i) {
        // The gap between buttons is (W - 320) / 4. On a 320-point screen they touch (x = 10, 70,
        // 130, ...); on 375 each starts 73.75 points after the last. i / 5 is 0 for all five
        // targets, so they sit in one row.
        const double x = 10 + double(i % 5) * ((W - 320) / 4 + kButtonWidth);
        const double y = invite->frame().maxY() + 10 + double(i / 5) * (H * 10 / 480 + kShareButtonHeight);
        auto button = View::make<UIButtonVertical>(Rect{x, y, kButtonWidth, kShareButtonHeight});
        button->setPad(10);
        // The circles keep apart even where the buttons touch (a 320-point
        // screen): each is drawn inside the button's width less the insets.
        button->setImageEdgeInsets({0, kCircleInset, 0, kCircleInset});
        button->imageView()->setContentMode(ImageView::ContentMode::AspectFit);
        button->setTitle(targets[i].title);
        button->setFont(Font::system(12));
        button->setTitleColor(Color::gray());
        button->setImage(Image::named(std::string("share_") + targets[i].title));
        // The handler reads the tapped button's title, so the target is found by title rather than
        // by index.
        button->addAction(ControlEvent::TouchUpInside, scope().guard([this](Control& control) {
                              shareBtnClicked(static_cast<Button&>(control));
                          }));
        scrollView_->addSubview(button);
        buttons_[i] = button;
        lastBottom = button->frame().maxY();
    }

    // Placed 10 points below the button row, with the white ground, so the rendered picture is
    // opaque.
    qrArea_ = View::make(Rect{0, lastBottom + 10, W, kQrAreaHeight});
    qrArea_->setBackgroundColor(kSavedGround);
    qrCodeLable_ = View::make<Label>(Rect{0, 0, W, kCaptionHeight});
    qrCodeLable_->setNumberOfLines(2);
    qrCodeLable_->setAlignment(TextAlignment::Center);
    qrCodeLable_->setTextColor(Theme::darkText());
    qrArea_->addSubview(qrCodeLable_);
    qrCodeImageView_ = View::make<QRImageView>(Rect{(W - kQrSide) / 2, kCaptionHeight, kQrSide, kQrSide});
    // At 60,60 with side 30, the icon is centred on the 150-point code (60 + 15 = 75).
    auto icon = View::make<ImageView>(Rect{60, 60, 30, 30});
    icon->setImage(Image::named("vlk_icon"));
    qrCodeImageView_->addSubview(icon);
    qrArea_->addSubview(qrCodeImageView_);
    scrollView_->addSubview(qrArea_);

    // Fills the caption and QR now that they exist; before this point the early return in
    // setShareUIByUserInfo skips the work.
    setShareUIByUserInfo();

    auto press = std::make_shared<LongPressGestureRecognizer>(scope().guard([this](GestureRecognizer& gesture) {
        // A long press reports several states; acting only on Began shows the prompt once per
        // press.
        if (gesture.state() != GestureRecognizer::State::Began) return;
        longPressGestureRecognized();
    }));
    press->setMinimumPressDuration(kLongPressSeconds);
    qrArea_->addGestureRecognizer(press);

    // The content runs 80 points past the QR area, so it can scroll clear of the bottom.
    scrollView_->setContentSize(Size{W, qrArea_->frame().maxY() + 80});
    requestRule();
}

void ShareViewController::requestRule() {
    // The request is kept by the screen's scope. A failed request or an empty reply leaves the
    // banner without text.
    scope().keep(ADShareModuleData::requestRuleWithAdvertPosID(
        AdvertPosShareRule, nullptr,
        scope().guard([this](const std::optional<RootModel>& rule) {
            if (!rule || !ruleLabel_) return;
            RichTextLabel& label = *ruleLabel_;
            label.setText(rule->tip.value_or(""));
            const Rect banner = banner_->bounds();
            // The label is as tall as its text needs at the banner's width, capped at the banner's
            // height, and is centred vertically. For example, text needing 40 of 140 points gets y
            // = 50.
            const double height = std::min(label.optimumSize(banner.width).height, banner.height);
            label.setFrame(Rect{0, (banner.height - height) / 2, banner.width, height});
        }),
        [](const std::string&, std::int32_t) {}));
}

void ShareViewController::setShareUIByUserInfo() {
    // The observers are registered before the views are built, so this returns until viewDidLoad
    // has made the caption.
    if (!qrCodeLable_) return;
    inviteCode_ = ShareTargets::inviteCode();
    qrCodeImageView_->setUrlStr(ShareTargets::invitationAddress());
    // Within the caption, the invite code is set in bold primary colour and the rest in regular
    // black.
    qrCodeLable_->setAttributedText(StringHelpers::attributedTextSourceString(
        ShareTargets::captionText(inviteCode_), inviteCode_, Font::bold(14), Theme::primary(),
        Font::system(14), Color::black()));
}

void ShareViewController::shareBtnClicked(Button& button) {
    const std::string title = button.currentTitle();
    UIViewHelper::needLoginFunctionWithAction(
        scope().guard([this, title] {
            auto target = ShareTargets::targetNamed(title);
            if (!target) return;
            // Only the reply handler below hides this indicator.
            UIViewHelper::showProgressLoadingInView(*view());
            if (*target->event) AnalyticsHelper::event(target->event);
            // The share is the user's errand; the sharing sheet it opens is the
            // screen's, which presents it.
            Errands::keep(ADShareModuleData::requestShareURLWithShareType(
                target->shareType, nullptr,
                scope().guard([this, title](const std::optional<ShareWayModel>& reply) {
                    UIViewHelper::hideProgressHudInView(*view());
                    if (title.empty()) return;
                    // A missing reply is treated as an empty one, so the share still goes out,
                    // with no title or text and the help page as its link.
                    const ShareHelperModel share = ShareTargets::shareFor(title, reply.value_or(ShareWayModel{}));
                    // With this title as the only name and no sheet, ShareManage shares straight
                    // to that target. Both blocks are empty, so any failure warning is left to
                    // ShareManage.
                    ShareManage::sharedShareManage().shareMode(share, false, {title}, shared_from_this(), [] {},
                                                               [](int) {});
                }),
                errandFailure(*this)));
        }),
        nullptr);
}

void ShareViewController::longPressGestureRecognized() {
    auto alert = View::make<UIAlertViewBlock>(
        "", kSavePrompt, "取消",
        scope().guard([this](int index) {
            // Index 1 is the confirm button; cancel leaves everything unchanged.
            if (index != 1) return;
            saveQrArea();
        }),
        "确定");
    alert->show();
}

std::shared_ptr<Image> ShareViewController::qrAreaImage() const {
    // Before viewDidLoad there is no area to draw, and saveQrArea reports that as a failed save.
    if (!qrArea_) return nullptr;
    // Drawn at the screen's scale, so the saved picture has the screen's pixel density.
    return Renderer::renderView(*qrArea_, Screen::main().scale());
}

void ShareViewController::saveQrArea() {
    auto image = qrAreaImage();
    if (!image) {
        didFinishSaving(Failure{"the QR area could not be drawn"});
        return;
    }
    // The album save is asynchronous; its status returns through the screen's scope to
    // didFinishSaving.
    PhotoAlbum::system().saveAsync(image->pngData(),
                                   scope().guard([this](Status<> saved) { didFinishSaving(saved); }));
}

void ShareViewController::didFinishSaving(const Status<>& saved) {
    // A failure is logged with its reason, and the user sees the failure text through the same
    // status call as a success.
    if (!saved) {
        log::warning("share: the QR code was not saved: " + saved.error().message);
        UIViewHelper::showSuccessWithStatus(kSaveFailed);
        return;
    }
    UIViewHelper::showSuccessWithStatus(kSaved);
}

} // namespace vk
