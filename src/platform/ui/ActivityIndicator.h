#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "platform/core/TimerHandle.h"

namespace vk {


// A spinner: twelve spokes whose brightness turns once a second on the
// clock while it is animating.
class ActivityIndicator : public View {
public:
    enum class Style { White, WhiteLarge, Gray };
    static constexpr int spokes = 12;

    explicit ActivityIndicator(Style style = Style::White);

    Style style() const { return style_; }
    void setStyle(Style style);
    Color color() const { return color_; }
    void setColor(Color color);
    // Hidden while stopped (the default).
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isSpinning() const { return spinning_; }
    // The spoke drawn brightest now (0 at the top, clockwise).
    int leadingSpoke() const;

    // 37 points for the large style, 20 for the others.
    static double sideFor(Style style);

    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter, const Rect& bounds) override;

private:
    Style style_;
    Color color_;
    bool hidesWhenStopped_ = true;
    bool spinning_ = false;
    double startedAt_ = 0;
    TimerHandle timer_;
};

} // namespace vk
