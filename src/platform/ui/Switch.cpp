/*
 * An on/off control made of a rounded track (the control's own background colour) and a white knob
 * subview. apply moves the knob to knobFrame for the current state and sets the track to the on or
 * off tint. setOn runs apply inside a View animation when asked to animate. Bounds changes
 * recompute both corner radii so track and knob stay round at any height.
 */
#include "platform/ui/Switch.h"

#include <algorithm>

namespace vk {

namespace {
constexpr double kKnobInset = 2;
}

Switch::Switch() : Switch(Rect{0, 0, defaultWidth, defaultHeight}) {}

Switch::Switch(const Rect& frame) : Control(frame), knob_(std::make_shared<View>()) {
    knob_->setUserInteractionEnabled(false);
    knob_->setBackgroundColor(Color::whiteColor());
    knob_->setBorder(0.5, Color::white(0.8f));
    addSubview(knob_);
    // Sets the radii for the initial frame, which has no earlier size change to react to.
    boundsSizeDidChange();
    apply();
}

void Switch::boundsSizeDidChange() {
    setCornerRadius(bounds().height / 2);
    // Example: height 31 gives a track radius of 15.5 and a knob radius of 13.5, half the 27-point
    // knob.
    knob_->setCornerRadius(std::max(0.0, bounds().height / 2 - kKnobInset));
    setNeedsLayout();
}

Rect Switch::knobFrame(bool on) const {
    Rect b = bounds();
    double d = std::max(0.0, b.height - 2 * kKnobInset);
    // Example: 51 by 31 gives d = 27, x = 51 - 2 - 27 = 22 when on, x = 2 when off.
    double x = on ? b.x + b.width - kKnobInset - d : b.x + kKnobInset;
    return {x, b.y + kKnobInset, d, d};
}

void Switch::apply() {
    knob_->setFrame(knobFrame(on_));
    setBackgroundColor(on_ ? onTint_ : offTint_);
}

void Switch::setOn(bool on, bool animated) {
    // Setting the current state again does nothing and starts no animation.
    if (on == on_) return;
    on_ = on;
    if (animated)
        View::animate(animationDuration, [this] { apply(); });
    else
        apply();
}

void Switch::setOnTintColor(Color color) {
    onTint_ = color;
    // Only the colour for the current state is shown now; the other is used when the state flips.
    if (on_) setBackgroundColor(color);
}

void Switch::setOffTintColor(Color color) {
    offTint_ = color;
    if (!on_) setBackgroundColor(color);
}

void Switch::layoutSubviews() { knob_->setFrame(knobFrame(on_)); }

Size Switch::sizeThatFits(Size size) const {
    (void)size;
    return {defaultWidth, defaultHeight};
}

void Switch::didTouchUpInside(const Touch& touch) {
    auto keep = weak_from_this().lock();
    // A tap always flips and animates the switch, then sends ValueChanged once.
    setOn(!on_, true);
    sendActions(ControlEvent::ValueChanged);
    Control::didTouchUpInside(touch);
}

} // namespace vk
