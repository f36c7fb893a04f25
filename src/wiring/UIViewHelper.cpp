/*
 * Puts the app's HUD messages and spinners on the key window or on a given view, and lays a
 * tap-to-reload cover over a view. Each show path goes through showHud, which first removes the
 * host's topmost HUD, so a new message replaces the old one instead of stacking on it. The
 * key-window wrappers differ only in the flags they pass and in the cases where they show nothing.
 * The cover is found again by kRefreshViewTag, so show and remove are paired through that tag.
 */
#include "wiring/UIViewHelper.h"

#include "model/UserGlobal.h"
#include "platform/render/AssetCatalog.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Hud.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "service/ServiceFailure.h"
#include "wiring/ButtonHelpers.h"

namespace vk {

namespace {

constexpr double kDetailsFontSize = 17;
constexpr double kPlaceholderFontSize = 18;
constexpr double kPlaceholderImageGap = 20;
constexpr double kPlaceholderTextInset = 80;

// Text mode is set before the optional spinner so that showLoading overrides it. With canHide the
// HUD removes itself after kMessageSeconds; otherwise it stays until a hide call or a later
// showHud. hidePreviousAnimated is true for the key window and false inside a view.
void showHud(View& host, const std::string& labelText, const std::string& detailsText, bool showLoading,
             bool canHide, bool hidePreviousAnimated) {
    Hud::hideTop(host, hidePreviousAnimated);
    auto hud = Hud::show(host, true);
    // Raised so it draws above every current subview of the host, a refresh cover included.
    host.bringSubviewToFront(hud.get());
    hud->setMode(Hud::Mode::Text);
    hud->setDetailsText(detailsText);
    hud->setDetailsFont(Font::system(kDetailsFontSize));
    hud->setLabelText(labelText);
    if (showLoading) hud->setMode(Hud::Mode::Spinner);
    if (canHide) hud->hide(true, UIViewHelper::kMessageSeconds);
}

} // namespace

void UIViewHelper::showProgressHud(const std::string& text, bool showLoading, bool canHide) {
    Window* window = Application::shared().keyWindow();
    // With no key window nothing shows and the call does nothing.
    if (!window) return;
    showHud(*window, "", text, showLoading, canHide, true);
}

// The success, error and warning variants behave the same: a 2.5-second text message with no
// spinner.
void UIViewHelper::showSuccessWithStatus(const std::string& text) { showProgressHud(text, false, true); }

void UIViewHelper::showErrorWithStatus(const std::string& text) { showProgressHud(text, false, true); }

void UIViewHelper::showWarningWithStatus(const std::string& text) { showProgressHud(text, false, true); }

void UIViewHelper::showProgressHudWithFailText(const std::string& text, long long responseType) {
    if (responseType == service_failure::kSessionEndedCode) return;
    showProgressHud(text, false, true);
}

void UIViewHelper::showGetMoneySuccessWithStatus(const std::string& text) {
    if (UserGlobal::sharedUserGlobal().getIsTestUser()) return;
    showProgressHud(text, false, true);
}

// Empty text, a spinner and no timer, so it stays until hideProgressHud runs or another HUD
// replaces it.
void UIViewHelper::showProgressLoading() { showProgressHud("", true, false); }

void UIViewHelper::hideProgressHud() {
    if (Window* window = Application::shared().keyWindow()) Hud::hideTop(*window, true);
}

void UIViewHelper::showProgressHudInView(View& view, const std::string& labelText, const std::string& detailsLabel,
                                         bool showLoading, bool canHide) {
    showHud(view, labelText, detailsLabel, showLoading, canHide, false);
}

void UIViewHelper::showProgressLoadingInView(View& view) { showProgressHudInView(view, "", "", true, false); }

void UIViewHelper::hideProgressHudInView(View& view) { Hud::hideTop(view, true); }

void UIViewHelper::showRefreshViewInView(View& view, const std::string& iconName, const std::string& text,
                                         Block block) {
    // Any earlier cover is removed first, so repeated calls leave a single cover.
    removeRefreshViewFromView(view);
    // Children are placed by the view's frame size while the cover takes its bounds. For a 320×480
    // view with a 100×80 icon, the image sits at (110, 140), 20 points above the middle, and the
    // label spans x 80 to 240 from y 240 down to the bottom.
    const double width = view.frame().width;
    const double height = view.frame().height;

    auto cover = std::make_shared<Button>(view.bounds());
    cover->setBackgroundColor(Color::whiteColor());
    cover->setTag(kRefreshViewTag);
    // An empty block attaches no handler, so taps on the cover then do nothing.
    if (block) ButtonHelpers::handleControlEvent(*cover, ControlEvent::TouchUpInside, std::move(block));
    view.addSubview(cover);

    // A missing asset only leaves out the image; the label is still added.
    if (auto image = AssetCatalog::shared().image(iconName)) {
        const Size size = image->size();
        auto imageView = std::make_shared<ImageView>(image);
        imageView->setFrame({(width - size.width) / 2, height / 2 - size.height - kPlaceholderImageGap, size.width,
                             size.height});
        // The image and the label take no touches, so taps fall through to the cover button.
        imageView->setUserInteractionEnabled(false);
        cover->addSubview(imageView);
    }

    auto label = std::make_shared<TextView>(
        Rect{kPlaceholderTextInset, height / 2, width - 2 * kPlaceholderTextInset, height / 2});
    label->setText(text);
    label->setFont(Font::system(kPlaceholderFontSize));
    label->setTextColor(Color::gray());
    label->setAlignment(TextAlignment::Center);
    label->setEditable(false);
    label->setBackgroundColor(Color::clear());
    label->setUserInteractionEnabled(false);
    cover->addSubview(label);
}

void UIViewHelper::removeRefreshViewFromView(View& view) {
    // Only direct subviews are checked, and the loop stops at the first one with the tag.
    for (const auto& sub : view.subviews()) {
        if (sub->tag() == kRefreshViewTag) {
            sub->removeFromSuperview();
            return;
        }
    }
}

} // namespace vk
