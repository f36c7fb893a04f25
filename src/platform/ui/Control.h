#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace vk {

// Events a control reports; combine them with | to register one action for
// several events.
enum class ControlEvent : uint32_t {
    TouchDown = 1u << 0,
    TouchUpInside = 1u << 1,
    ValueChanged = 1u << 2,
    EditingDidBegin = 1u << 3,
    EditingChanged = 1u << 4,
    EditingDidEnd = 1u << 5,
};

constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return ControlEvent(uint32_t(a) | uint32_t(b));
}
constexpr bool operator&(ControlEvent a, ControlEvent b) { return (uint32_t(a) & uint32_t(b)) != 0; }

// The states a control keeps values for (titles, colours, images).
enum class ControlState { Normal, Highlighted, Selected, Disabled };

// Base of the views a person operates: enabled, selected and highlighted
// state, actions per event, and touch tracking. A control is highlighted
// while a finger that went down on it is inside it, and reports TouchUpInside
// when that finger is lifted inside. A disabled control reports nothing and
// passes its touches on up the responder chain.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;

    Control();
    explicit Control(const Rect& frame);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The state that per-state values are looked up for: Disabled, else
    // Highlighted, else Selected, else Normal.
    ControlState state() const;
    bool isTracking() const { return tracking_; }

    // Runs `action` each time one of `events` happens, after the actions
    // added before it. This is how the app wires a control (a button's tap
    // is ControlEvent::TouchUpInside); a screen's block that uses the screen
    // comes from its scope().guard, so it may capture `this`.
    void addAction(ControlEvent events, Action action);
    void addAction(ControlEvent events, std::function<void()> action);
    void removeAllActions();
    // Runs the actions registered for any of `events`.
    virtual void sendActions(ControlEvent events);

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    // A finger went down on the enabled control and was lifted inside it.
    // The default reports TouchUpInside.
    virtual void didTouchUpInside(const Touch& touch);
    // The enabled, selected or highlighted flag changed.
    virtual void stateDidChange() { setNeedsDisplay(); }

private:
    struct Entry {
        ControlEvent events;
        Action action;
    };
    bool isInside(const Touch& touch) const;

    std::vector<Entry> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
};

} // namespace vk
