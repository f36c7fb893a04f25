#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/View.h"

namespace vk {

class Image;

// The plain text-and-image view of the system's own chrome: navigation bar
// items and the back item, alert buttons and alert texts. With an action it
// is a button (dimmed while pressed, the action runs when a touch ends
// inside); without one, a label.
class ChromeButton : public View {
public:
    ChromeButton();

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& image() const { return image_; }
    void setFont(Font font);
    void setColor(Color color);
    Color color() const { return color_; }
    // Draw the image in the text colour, keeping its alpha (bar items).
    void setTintsImage(bool tints);
    // A back arrow before the image and title.
    void setShowsChevron(bool shows);
    bool showsChevron() const { return chevron_; }
    void setAlignment(TextAlignment alignment);
    // 1: one line, truncated; 0: wrapped over as many lines as needed.
    void setMaxLines(int lines);

    // Setting an action makes the view take touches.
    void setAction(std::function<void()> action);
    // How far beyond its bounds the button takes touches (a small item's
    // touch target); what it draws stays where it is.
    void setTouchOutsets(EdgeInsets outsets) { touchOutsets_ = outsets; }
    const EdgeInsets& touchOutsets() const { return touchOutsets_; }
    // The bounds grown by the touch outsets.
    Rect touchTarget() const;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }

    Size sizeThatFits(Size size) const override;
    std::string displayedText() const override { return title_; }
    bool pointInside(Point point) const override;
    void draw(Painter& painter, const Rect& bounds) override;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

private:
    TextStyle textStyle() const;
    Size contentSize(double width) const;
    bool isNear(const Touch& touch) const;
    void setHighlighted(bool h);

    std::string title_;
    std::shared_ptr<Image> image_;
    // The image drawn in the colour, made again when either changes.
    std::shared_ptr<Image> tinted_;
    Color tintedColor_;
    Font font_ = Font::system(17);
    Color color_ = Color::black();
    bool tintsImage_ = false;
    bool chevron_ = false;
    TextAlignment alignment_ = TextAlignment::Center;
    int maxLines_ = 1;
    std::function<void()> action_;
    EdgeInsets touchOutsets_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool tracking_ = false;
};

} // namespace vk
