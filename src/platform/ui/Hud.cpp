/*
 * Puts a HUD over a host view and takes it away again. The HUD fills the host and centres a dark
 * rounded panel that stacks a spinner, a main label and a details label. The static helpers first
 * hide the frontmost HUD still showing, then add a new one in front. Appearing and hiding animate
 * only the panel, and finish removes the HUD once hiding ends. A delayed hide runs from a timer
 * that holds the HUD weakly.
 */
#include "platform/ui/Hud.h"

#include <algorithm>

#include "platform/core/Timer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"

namespace vk {

namespace {
constexpr double kSpacing = 4;
constexpr Color kPanelColor = Color::rgba(0, 0, 0, 0.8f);
} // namespace

Hud::Hud()
    : panel_(std::make_shared<View>()),
      spinner_(std::make_shared<ActivityIndicator>(ActivityIndicator::Style::WhiteLarge)),
      label_(std::make_shared<Label>()),
      details_(std::make_shared<Label>()) {
    panel_->setBackgroundColor(kPanelColor);
    panel_->setCornerRadius(cornerRadius);
    // Touches never stop at the panel; whether the HUD takes them is left to hitTest.
    panel_->setUserInteractionEnabled(false);
    label_->setFont(Font::bold(16));
    label_->setTextColor(Color::whiteColor());
    label_->setAlignment(TextAlignment::Center);
    details_->setFont(Font::system(17));
    details_->setTextColor(Color::whiteColor());
    details_->setAlignment(TextAlignment::Center);
    // Zero lines means no line limit, so long details wrap into as many lines as they need.
    details_->setNumberOfLines(0);
    details_->setLineBreak(LineBreak::WordWrap);
    addSubview(panel_);
    panel_->addSubview(spinner_);
    panel_->addSubview(label_);
    panel_->addSubview(details_);
}

std::shared_ptr<Hud> Hud::show(View& host, bool animated) {
    auto hud = std::make_shared<Hud>();
    hud->setFrame(host.bounds());
    host.addSubview(hud);
    hud->appear(animated);
    return hud;
}

std::shared_ptr<Hud> Hud::topHud(const View& host) {
    const auto& subviews = host.subviews();
    // Walking the subviews from the back gives the frontmost HUD first; ones already hiding are
    // skipped, so a second hideTop reaches the HUD below.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        auto hud = std::dynamic_pointer_cast<Hud>(*it);
        if (hud && !hud->isHiding()) return hud;
    }
    return nullptr;
}

bool Hud::hideTop(View& host, bool animated) {
    auto hud = topHud(host);
    if (!hud) return false;
    hud->hide(animated);
    return true;
}

std::shared_ptr<Hud> Hud::showText(View& host, const std::string& text, double seconds) {
    hideTop(host, true);
    auto hud = show(host, true);
    hud->setMode(Mode::Text);
    hud->setDetailsText(text);
    hud->hide(true, seconds);
    return hud;
}

std::shared_ptr<Hud> Hud::showSpinner(View& host, const std::string& text) {
    hideTop(host, true);
    auto hud = show(host, true);
    hud->setMode(Mode::Spinner);
    hud->setDetailsText(text);
    return hud;
}

void Hud::appear(bool animated) {
    // Laying out first gives the panel its centred frame, so the zoom starts from the right place;
    // without animation the HUD just appears.
    layoutIfNeeded();
    if (!animated) return;
    // The panel fades and zooms, not the HUD: the HUD covers its host and
    // paints nothing of its own, and a fade of all of it would be drawn
    // through a surface of the host's size each frame. The panel is
    // centred in the HUD, so it zooms about the same point.
    panel_->setAlpha(0);
    panel_->setScaleTransform(zoomScale);
    View::animate(
        animationDuration,
        [panel = panel_] {
            panel->setAlpha(1);
            panel->setScaleTransform(1);
        },
        nullptr, 0, Curve::EaseOut);
}

void Hud::setMode(Mode mode) {
    mode_ = mode;
    // A HUD that is already hiding keeps its spinner stopped even when set to Spinner.
    if (mode == Mode::Spinner && !hiding_)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    setNeedsLayout();
}

std::string Hud::labelText() const { return label_->text(); }
std::string Hud::detailsText() const { return details_->text(); }

void Hud::setLabelText(const std::string& text) {
    label_->setText(text);
    setNeedsLayout();
}

void Hud::setDetailsText(const std::string& text) {
    details_->setText(text);
    setNeedsLayout();
}

void Hud::setLabelFont(const Font& font) {
    label_->setFont(font);
    setNeedsLayout();
}

void Hud::setDetailsFont(const Font& font) {
    details_->setFont(font);
    setNeedsLayout();
}

void Hud::cancelDelay() { delayTimer_.reset(); }

void Hud::hide(bool animated, double afterDelay) {
    // Once hiding has begun, further calls do nothing, including a delayed one that fires later.
    if (hiding_) return;
    cancelDelay();
    if (afterDelay > 0) {
        std::weak_ptr<View> weak = weak_from_this();
        delayTimer_ = Timer::scheduled(
            afterDelay, false,
            [weak, animated](Timer&) {
                // The timer holds the HUD weakly, so a HUD released before the delay ends is not
                // kept alive and the callback does nothing.
                if (auto self = std::static_pointer_cast<Hud>(weak.lock())) {
                    self->delayTimer_.reset();
                    self->hide(animated);
                }
            },
            Timer::Modes::Common);
        return;
    }
    hiding_ = true;
    spinner_->stopAnimating();
    // Without a superview there is nothing to fade, so the HUD is removed at once.
    if (!animated || !superview()) {
        finish();
        return;
    }
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        animationDuration,
        [panel = panel_] {
            panel->setAlpha(0);
            panel->setScaleTransform(zoomScale);
        },
        [weak](bool) {
            if (auto self = std::static_pointer_cast<Hud>(weak.lock())) self->finish();
        },
        0, Curve::EaseIn);
}

void Hud::finish() {
    // removeFromSuperview may drop the last owner; holding a reference keeps this object alive to
    // the end of the call.
    auto keep = weak_from_this().lock();
    removeAllAnimations();
    panel_->removeAllAnimations();
    removeFromSuperview();
}

void Hud::layoutSubviews() {
    Rect b = bounds();
    // Text may take the host width less four margins: with a host 320 wide, labels get at most
    // 240.
    double maxText = std::max(0.0, b.width - 4 * margin);
    struct Item {
        View* view;
        Size size;
    };
    std::vector<Item> items;
    if (mode_ == Mode::Spinner) {
        spinner_->setHidden(false);
        items.push_back({spinner_.get(), spinner_->sizeThatFits({})});
    } else {
        spinner_->setHidden(true);
    }
    for (Label* l : {label_.get(), details_.get()}) {
        l->setHidden(l->text().empty());
        if (l->text().empty()) continue;
        Size s = l->sizeThatFits({maxText, 0});
        s.width = std::min(s.width, maxText);
        items.push_back({l, s});
    }
    double width = 0, height = 0;
    for (const auto& item : items) {
        width = std::max(width, item.size.width);
        height += item.size.height;
    }
    // Items are stacked with a 4-point gap: a spinner 37 high and one 20-point details line give
    // 61, and the panel is 101 high with margins.
    if (items.size() > 1) height += kSpacing * double(items.size() - 1);
    Size panel{width + 2 * margin, height + 2 * margin};
    panel_->setFrame({b.x + (b.width - panel.width) / 2, b.y + (b.height - panel.height) / 2, panel.width,
                      panel.height});
    double y = margin;
    for (const auto& item : items) {
        item.view->setFrame({(panel.width - item.size.width) / 2, y, item.size.width, item.size.height});
        y += item.size.height + kSpacing;
    }
}

View* Hud::hitTest(Point point) {
    // Only a showing spinner HUD claims touches inside it; a text HUD or one on its way out
    // returns nullptr, so touches reach the views below.
    if (mode_ != Mode::Spinner || hiding_ || isHidden() || !pointInside(point)) return nullptr;
    return this;
}

} // namespace vk
