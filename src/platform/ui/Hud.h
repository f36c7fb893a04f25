#pragma once

#include <memory>
#include <string>

#include "platform/render/Font.h"
#include "platform/ui/View.h"
#include "platform/core/TimerHandle.h"

namespace vk {

class ActivityIndicator;
class Label;

// A short message or a progress spinner over a view (often the key window):
// a rounded dark panel, centred, with an optional spinner, a main label and
// a details label wrapped to the panel's width. It dims nothing. It appears
// with a zoom (scale 1.3 to 1 while fading in) and leaves with the reverse,
// and is removed from the view once hidden. A text-only HUD lets touches
// through to the views below; a spinner HUD holds them while it shows.
class Hud : public View {
public:
    enum class Mode { Text, Spinner };

    static constexpr double animationDuration = 0.3;
    static constexpr double zoomScale = 1.3;
    static constexpr double margin = 20;
    static constexpr double cornerRadius = 10;

    // Adds a new HUD over `host`'s bounds, in front of its other subviews.
    static std::shared_ptr<Hud> show(View& host, bool animated = true);
    // The frontmost HUD of `host` that is not on its way out.
    static std::shared_ptr<Hud> topHud(const View& host);
    // Hides the frontmost HUD of `host`; false when there is none.
    static bool hideTop(View& host, bool animated);

    // A message: hides the HUD showing on `host` (animated), then shows
    // `text` in a text-only HUD (details label, 17-point system font) that
    // hides itself, animated, `seconds` later.
    static std::shared_ptr<Hud> showText(View& host, const std::string& text, double seconds);
    // A spinner with an optional text under it: hides the HUD showing on
    // `host` (animated); stays until hidden.
    static std::shared_ptr<Hud> showSpinner(View& host, const std::string& text = "");

    Hud();

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    std::string labelText() const;
    void setLabelText(const std::string& text);
    std::string detailsText() const;
    void setDetailsText(const std::string& text);
    void setLabelFont(const Font& font);
    void setDetailsFont(const Font& font);

    // Hides the HUD now or after `afterDelay` seconds (a later call replaces
    // a pending delayed hide).
    void hide(bool animated, double afterDelay = 0);
    // Whether hiding has begun (or ended).
    bool isHiding() const { return hiding_; }
    // Whether the HUD waits to hide itself after a delay.
    bool hasPendingHide() const { return static_cast<bool>(delayTimer_); }

    const std::shared_ptr<View>& panel() const { return panel_; }
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<Label>& detailsLabel() const { return details_; }
    const std::shared_ptr<ActivityIndicator>& spinner() const { return spinner_; }

    void layoutSubviews() override;
    View* hitTest(Point point) override;

private:
    void appear(bool animated);
    void finish();
    void cancelDelay();

    Mode mode_ = Mode::Text;
    bool hiding_ = false;
    std::shared_ptr<View> panel_;
    std::shared_ptr<ActivityIndicator> spinner_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> details_;
    TimerHandle delayTimer_;
};

} // namespace vk
