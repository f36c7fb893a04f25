/*
 * Holds a control's enabled, selected and highlighted flags, its actions keyed by event masks, and
 * the tracking of one touch. A touch down on an enabled control starts tracking, highlights it and
 * sends TouchDown. Each move sets the highlight to whether the finger is inside, and a lift inside
 * reaches didTouchUpInside, which sends TouchUpInside. Each flag change calls stateDidChange.
 */
#include "platform/ui/Control.h"

namespace vk {

Control::Control() = default;
Control::Control(const Rect& frame) : View(frame) {}

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Disabling mid-touch drops tracking and highlight, so the later lift takes the untracked
    // branch and sends no TouchUpInside.
    if (!enabled) {
        tracking_ = false;
        highlighted_ = false;
    }
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    stateDidChange();
}

ControlState Control::state() const {
    // Enabled, highlighted and selected together give Highlighted; a disabled control is Disabled
    // whatever else is set.
    if (!enabled_) return ControlState::Disabled;
    if (highlighted_) return ControlState::Highlighted;
    if (selected_) return ControlState::Selected;
    return ControlState::Normal;
}

void Control::addAction(ControlEvent events, Action action) {
    if (action) actions_.push_back({events, std::move(action)});
}

void Control::addAction(ControlEvent events, std::function<void()> action) {
    if (!action) return;
    // The wrapper ignores the control argument; an empty callable was already dropped above.
    addAction(events, [action = std::move(action)](Control&) { action(); });
}

void Control::removeAllActions() { actions_.clear(); }

void Control::sendActions(ControlEvent events) {
    // An action may remove or release this control, or add actions: keep the
    // control alive and run the actions registered when the event happened.
    auto keep = weak_from_this().lock();
    auto entries = actions_;
    for (auto& e : entries)
        if (e.events & events) e.action(*this);
}

bool Control::isInside(const Touch& touch) const { return pointInside(touch.locationIn(this)); }

void Control::touchesBegan(const Touch& touch) {
    if (!enabled_) {
        Responder::touchesBegan(touch);
        return;
    }
    auto keep = weak_from_this().lock();
    tracking_ = true;
    setHighlighted(true);
    sendActions(ControlEvent::TouchDown);
}

void Control::touchesMoved(const Touch& touch) {
    if (!tracking_) {
        // An enabled control swallows a touch it is not tracking; only a disabled one forwards it.
        if (!enabled_) Responder::touchesMoved(touch);
        return;
    }
    setHighlighted(isInside(touch));
}

void Control::touchesEnded(const Touch& touch) {
    if (!tracking_) {
        if (!enabled_) Responder::touchesEnded(touch);
        return;
    }
    auto keep = weak_from_this().lock();
    tracking_ = false;
    // Inside is read first, and didTouchUpInside runs with tracking and highlight already cleared.
    bool inside = isInside(touch);
    setHighlighted(false);
    if (inside) didTouchUpInside(touch);
}

void Control::touchesCancelled(const Touch& touch) {
    if (!tracking_) {
        if (!enabled_) Responder::touchesCancelled(touch);
        return;
    }
    tracking_ = false;
    setHighlighted(false);
}

void Control::didTouchUpInside(const Touch& touch) {
    (void)touch;
    sendActions(ControlEvent::TouchUpInside);
}

} // namespace vk
