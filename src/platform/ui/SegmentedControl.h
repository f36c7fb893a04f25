#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/ui/Control.h"

namespace vk {

// Equal segments with titles in a rounded, tinted outline; the selected one
// is filled with the tint. While a finger is down on another segment, that
// segment is pressed: its title takes the highlighted title colour when one
// is set. A tap on another segment selects it and reports ValueChanged.
class SegmentedControl : public Control {
public:
    static constexpr int noSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(std::vector<std::string> titles);

    const std::vector<std::string>& titles() const { return titles_; }
    void setTitles(std::vector<std::string> titles);
    int numberOfSegments() const { return int(titles_.size()); }
    // noSegment, or an index of titles(); from code: no ValueChanged.
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    Color tintColor() const { return tint_; }
    void setTintColor(Color color);
    Font font() const { return font_; }
    void setFont(const Font& font);
    // The title of the selected segment, over the tint (white by default).
    Color selectedTitleColor() const { return selectedTitle_; }
    void setSelectedTitleColor(Color color);
    // The title of a pressed segment that is not the selected one; none (the
    // default): the title keeps its colour.
    std::optional<Color> highlightedTitleColor() const { return highlightedTitle_; }
    void setHighlightedTitleColor(std::optional<Color> color);
    // The segment a finger is down on now, inside the control; noSegment
    // when none.
    int pressedIndex() const { return isHighlighted() ? pressed_ : noSegment; }

    Rect segmentRect(int index, const Rect& bounds) const;
    int segmentAt(Point p) const;

    Size sizeThatFits(Size size) const override;
    void draw(Painter& painter, const Rect& bounds) override;
    // The selected segment's title.
    std::string displayedText() const override;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;

protected:
    void didTouchUpInside(const Touch& touch) override;

private:
    std::vector<std::string> titles_;
    int selected_ = noSegment;
    Color tint_ = Color::rgba(0, 0.48f, 1);
    Font font_ = Font::system(13);
    Color selectedTitle_ = Color::whiteColor();
    std::optional<Color> highlightedTitle_;
    int pressed_ = noSegment;  // meaningful while highlighted
};

} // namespace vk
