/*
 * Lays out the full-screen pop-up from the screen width, stacking the picture, the reward label
 * and the button from top to bottom. The button's title and the label's visibility are picked from
 * the user kind at construction. show wires the button and fades the pop-up in on the key window.
 * btnClicked and disMiss share closing_, so taps after the first do nothing and the fade-out
 * starts once.
 */
#include "earn/ReceiveADView.h"

#include "model/UserGlobal.h"
#include "platform/render/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "widgets/ImageHelpers.h"
#include "widgets/Theme.h"

namespace vk {

namespace {
}

ReceiveADView::ReceiveADView() : View(Screen::main().bounds()) {
    const double width = frame().width;
    setBackgroundColor(Color::black());

    // The picture is width × 0.618 high from y 80; on a 375-wide screen that is about 231.75.
    adView_ = View::make<ImageView>(Rect{0, 80, width, width * 0.618});
    adView_->setContentMode(ImageView::ContentMode::AspectFit);
    addSubview(adView_);

    contentLabel_ = View::make<Label>(Rect{0, adView_->frame().maxY(), width, 80});
    contentLabel_->setFont(Font::bold(20));
    contentLabel_->setTextColor(Theme::emphasis());
    contentLabel_->setAlignment(TextAlignment::Center);
    addSubview(contentLabel_);

    // The button is inset 40 on each side and sits just below the label.
    getBtn_ = View::make<Button>(Rect{40, contentLabel_->frame().maxY(), width - 80, 45});
    getBtn_->setBackgroundColor(Theme::primary());
    getBtn_->setTitleColor(Color::whiteColor());
    getBtn_->setFont(Font::bold(20));
    // A radius of half the 45-point height gives round ends.
    getBtn_->setCornerRadius(22.5);
    getBtn_->setClipsToBounds(true);
    addSubview(getBtn_);

    const bool testUser = UserGlobal::sharedUserGlobal().getIsTestUser();
    getBtn_->setTitle(testUser ? kViewTitle : kTakeTitle);
    contentLabel_->setHidden(testUser);
}

void ReceiveADView::setContent(const std::string& content) {
    content_ = content;
    contentLabel_->setText(content);
}

void ReceiveADView::setImage(std::shared_ptr<Image> image) { adView_->setImage(std::move(image)); }

void ReceiveADView::show() {
    Window* window = Application::shared().keyWindow();
    // With no key window nothing is shown and the button gets no action.
    if (!window) return;
    // The window holds the pop-up; its button's action keeps it while the action runs.
    getBtn_->addAction(ControlEvent::TouchUpInside,
                       scope().guard([this](Control&) { btnClicked(); }));
    // shared_from_this needs the pop-up to be already owned by a shared pointer, as View::make
    // makes it.
    window->addSubview(shared_from_this());
    // Alpha drops to 0 after it is added, so the fade in starts from invisible.
    setAlpha(0);
    View::animate(kFadeSeconds, [this] { setAlpha(1); });
}

void ReceiveADView::btnClicked() {
    if (closing_) return;
    // The action may open screens; it runs before the fade starts.
    if (getAction_) getAction_();
    disMiss();
}

void ReceiveADView::disMiss() {
    if (closing_) return;
    closing_ = true;
    auto self = shared_from_this();
    // The completion holds self, so the pop-up outlives its fade even when the window was its last
    // owner.
    View::animate(kFadeSeconds, [this] { setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

} // namespace vk
