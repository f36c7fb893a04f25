#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace vk {

// An on/off switch: a rounded track with a round knob that slides to the
// right when on. A tap flips it and reports ValueChanged once.
class Switch : public Control {
public:
    static constexpr double defaultWidth = 51;
    static constexpr double defaultHeight = 31;
    static constexpr double animationDuration = 0.2;

    Switch();
    explicit Switch(const Rect& frame);

    bool isOn() const { return on_; }
    // From code: no ValueChanged.
    void setOn(bool on, bool animated = false);
    Color onTintColor() const { return onTint_; }
    void setOnTintColor(Color color);
    Color offTintColor() const { return offTint_; }
    void setOffTintColor(Color color);

    // The knob's frame for a state, in the switch's coordinates.
    Rect knobFrame(bool on) const;
    const std::shared_ptr<View>& knob() const { return knob_; }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

protected:
    void didTouchUpInside(const Touch& touch) override;
    void boundsSizeDidChange() override;

private:
    void apply();

    bool on_ = false;
    Color onTint_ = Color::rgba(0.298f, 0.851f, 0.392f);
    Color offTint_ = Color::white(0.9f);
    std::shared_ptr<View> knob_;
};

} // namespace vk
