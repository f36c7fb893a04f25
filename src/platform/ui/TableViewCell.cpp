/*
 * A table row view that builds a stack of subviews (a selection background, a content view with an
 * image and two labels, an optional chevron, a separator and a red delete button) and lays them
 * out by its style. Selection and highlight share one background view, which is shown at once and
 * fades out only when both are off. A swipe offset shifts the content and chevron left and opens
 * the delete button from the right edge; layoutSubviews calls layoutSwipe, so a resize keeps the
 * offset. prepareForReuse puts selection, highlight and swipe back to rest.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace vk {

namespace {

constexpr double kCellMargin = 15;
// Width kept at the right for the chevron; the content view is narrower by this much (see
// accessoryWidth).
constexpr double kDisclosureWidth = 33;
constexpr double kSwipeDuration = 0.25;
constexpr double kSelectionFadeDuration = 0.3;
constexpr Color kDetailGray = Color::rgba(0.56f, 0.56f, 0.58f);
constexpr Color kChevronGray = Color::rgba(0.78f, 0.78f, 0.8f);
constexpr Color kDeleteRed = Color::rgba(1.0f, 0.23f, 0.19f);

// The grey chevron of a row that leads somewhere.
class DisclosureChevron : public View {
public:
    DisclosureChevron() { setUserInteractionEnabled(false); }
    void draw(Painter& painter, const Rect& b) override {
        // The chevron is centred two points right of the middle: two 2-wide lines, 7 wide and 14
        // tall, meeting at (cx + 3, cy).
        double cx = b.midX() + 2, cy = b.midY();
        painter.drawLine({cx - 4, cy - 7}, {cx + 3, cy}, kChevronGray, 2);
        painter.drawLine({cx + 3, cy}, {cx - 4, cy + 7}, kChevronGray, 2);
    }
};

} // namespace

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::whiteColor());
    // Content pushed left by a swipe is cut off at the cell's left edge instead of drawing outside
    // it.
    setClipsToBounds(true);

    selectedBackground_ = View::make();
    selectedBackground_->setUserInteractionEnabled(false);
    selectedBackground_->setBackgroundColor(selectedColor_);
    selectedBackground_->setHidden(true);
    // Added before the content view, so it lies under all the content.
    addSubview(selectedBackground_);

    contentView_ = View::make();
    addSubview(contentView_);

    imageView_ = View::make<ImageView>();
    contentView_->addSubview(imageView_);
    textLabel_ = View::make<Label>();
    contentView_->addSubview(textLabel_);
    detailTextLabel_ = View::make<Label>();
    contentView_->addSubview(detailTextLabel_);
    // Default hides the detail for good; Value1 greys and right-aligns it; Subtitle makes it
    // smaller.
    switch (style_) {
    case Style::Default: detailTextLabel_->setHidden(true); break;
    case Style::Value1:
        detailTextLabel_->setTextColor(kDetailGray);
        detailTextLabel_->setAlignment(TextAlignment::Right);
        break;
    case Style::Subtitle: detailTextLabel_->setFont(Font::system(12)); break;
    }

    separator_ = View::make();
    separator_->setUserInteractionEnabled(false);
    separator_->setHidden(true);
    addSubview(separator_);

    deleteButton_ = View::make();
    deleteButton_->setUserInteractionEnabled(false);
    deleteButton_->setBackgroundColor(kDeleteRed);
    deleteButton_->setClipsToBounds(true);
    deleteButton_->setHidden(true);
    deleteLabel_ = View::make<Label>();
    deleteLabel_->setText("删除");
    deleteLabel_->setTextColor(Color::whiteColor());
    deleteLabel_->setAlignment(TextAlignment::Center);
    deleteButton_->addSubview(deleteLabel_);
    addSubview(deleteButton_);
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setAccessoryType(Accessory accessory) {
    // The same accessory again does nothing, not even a relayout.
    if (accessory == accessory_) return;
    accessory_ = accessory;
    // The chevron is made on the first DisclosureIndicator and kept afterwards, only hidden while
    // the type is None.
    if (accessory_ == Accessory::DisclosureIndicator && !accessoryView_) {
        accessoryView_ = View::make<DisclosureChevron>();
        insertSubviewBelow(accessoryView_, separator_.get());
    }
    if (accessoryView_) accessoryView_->setHidden(accessory_ == Accessory::None);
    setNeedsLayout();
}

double TableViewCell::accessoryWidth() const {
    return accessory_ == Accessory::DisclosureIndicator ? kDisclosureWidth : 0;
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    selectionStyle_ = style;
    updateSelectionLook(false);
}

void TableViewCell::setSelectedBackgroundColor(Color color) {
    selectedColor_ = color;
    selectedBackground_->setBackgroundColor(color);
}

void TableViewCell::setSelected(bool selected, bool animated) {
    if (selected == selected_) return;
    selected_ = selected;
    updateSelectionLook(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateSelectionLook(animated);
}

void TableViewCell::updateSelectionLook(bool animated) {
    // SelectionStyle::None never shows the background, even on a selected row.
    bool show = (selected_ || highlighted_) && selectionStyle_ != SelectionStyle::None;
    View* bg = selectedBackground_.get();
    if (show) {
        // Stops a fade that is still running, so the background comes back fully opaque.
        bg->removeAllAnimations();
        bg->setAlpha(1);
        bg->setHidden(false);
        return;
    }
    // Already hidden: there is nothing to fade.
    if (bg->isHidden()) return;
    if (!animated) {
        bg->setHidden(true);
        return;
    }
    // Weak captures: if the cell or its background is gone when the fade ends, the completion does
    // nothing.
    std::weak_ptr<View> weak = selectedBackground_;
    std::weak_ptr<View> cell = weakSelf();
    View::animate(kSelectionFadeDuration, [bg] { bg->setAlpha(0); }, [weak, cell](bool) {
        auto v = weak.lock();
        auto c = std::static_pointer_cast<TableViewCell>(cell.lock());
        // Still deselected when the fade ends: hide it for good.
        if (v && c && !c->selected_ && !c->highlighted_) {
            v->setHidden(true);
            v->setAlpha(1);
        }
    });
}

void TableViewCell::setSeparatorInset(EdgeInsets inset) {
    separatorInset_ = inset;
    setNeedsLayout();
}

void TableViewCell::setSeparator(bool visible, Color color, bool fullWidth) {
    separator_->setHidden(!visible);
    separator_->setBackgroundColor(color);
    separatorFullWidth_ = fullWidth;
    setNeedsLayout();
}

void TableViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
    // Even after the two calls above, a fade begun before the cell went to the pool is stopped and
    // the background is set hidden and opaque.
    selectedBackground_->removeAllAnimations();
    selectedBackground_->setHidden(true);
    selectedBackground_->setAlpha(1);
    setSwipeOffset(0, false);
}

void TableViewCell::setDeleteButtonTitle(const std::string& title) { deleteLabel_->setText(title); }

std::string TableViewCell::deleteButtonTitle() const { return deleteLabel_->text(); }

Rect TableViewCell::deleteButtonFrame() const {
    // Offset 0 means no button is showing, so the rect is empty.
    if (swipeOffset_ >= 0) return {};
    Rect b = bounds();
    // For example, width 320 and offset -74 give a button at x 246 that is 74 wide.
    return {b.x + b.width + swipeOffset_, b.y, -swipeOffset_, b.height};
}

void TableViewCell::setSwipeOffset(double offset, bool animated) {
    // Positive offsets become 0: the content never moves right.
    offset = std::min(0.0, offset);
    swipeOffset_ = offset;
    // The button is shown before it animates so it slides in; it is hidden only once the offset is
    // back to 0.
    if (offset < 0) deleteButton_->setHidden(false);
    if (animated) {
        std::weak_ptr<View> cell = weakSelf();
        View::animate(kSwipeDuration, [this] { layoutSwipe(); }, [cell](bool) {
            auto c = std::static_pointer_cast<TableViewCell>(cell.lock());
            // The offset is checked when the animation ends, because a later call may have opened
            // the button again.
            if (c && c->swipeOffset_ >= 0) c->deleteButton_->setHidden(true);
        });
    } else {
        layoutSwipe();
        if (offset >= 0) deleteButton_->setHidden(true);
    }
}

void TableViewCell::layoutSwipe() {
    Rect b = bounds();
    double w = b.width, h = b.height;
    // The content keeps its width and only moves; the accessory moves by the same offset.
    contentView_->setFrame({swipeOffset_, 0, w - accessoryWidth(), h});
    if (accessoryView_) accessoryView_->setFrame({w - accessoryWidth() + swipeOffset_, 0, accessoryWidth(), h});
    deleteButton_->setFrame({w + swipeOffset_, 0, -swipeOffset_, h});
    // The label always has the full button width from the button's left edge; while the button is
    // narrower during a swipe, the button's clipping cuts off the label's right part.
    deleteLabel_->setFrame({0, 0, deleteButtonWidth, h});
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    double w = b.width, h = b.height;
    selectedBackground_->setFrame({0, 0, w, h});
    layoutSwipe();
    double px = 0.5;
    // A half-point line along the bottom; fullWidth ignores separatorInset.
    if (separatorFullWidth_) separator_->setFrame({0, h - px, w, px});
    else separator_->setFrame({separatorInset_.left, h - px, w - separatorInset_.left - separatorInset_.right, px});

    // The standard content.
    double cw = w - accessoryWidth();
    // With an accessory, only 4 points of margin are left before the accessory's area.
    double right = accessory_ == Accessory::None ? kCellMargin : 4;
    double x = kCellMargin;
    if (imageView_->image()) {
        Size s = imageView_->image()->size();
        // The image is scaled to the row height at most, keeping its aspect ratio. For example, a
        // 60×40 image in a 30-high row becomes 45×30, and the text starts at 15 + 45 + 15 = 75.
        double side = std::min(s.height, h);
        double iw = s.height > 0 ? s.width * side / s.height : 0;
        imageView_->setHidden(false);
        imageView_->setFrame({kCellMargin, (h - side) / 2, iw, side});
        x = kCellMargin + iw + kCellMargin;
    } else {
        imageView_->setHidden(true);
    }
    // Clamped at 0 so a narrow cell never gives the labels a negative width.
    double available = std::max(0.0, cw - x - right);
    switch (style_) {
    case Style::Default:
        textLabel_->setFrame({x, 0, available, h});
        break;
    case Style::Value1: {
        double tw = textLabel_->sizeThatFits({available, h}).width;
        double dw = detailTextLabel_->sizeThatFits({available, h}).width;
        double gap = tw > 0 && dw > 0 ? 8 : 0;
        if (tw + gap + dw > available) {
            // Both shrink; the detail keeps at least half when it needs it.
            dw = std::min(dw, std::max(available - tw - gap, available / 2));
            tw = std::max(0.0, available - dw - gap);
        }
        textLabel_->setFrame({x, 0, tw, h});
        // The detail ends at the right end of the available space.
        detailTextLabel_->setFrame({x + available - dw, 0, dw, h});
        break;
    }
    case Style::Subtitle: {
        double th = textLabel_->sizeThatFits({available, h}).height;
        double dh = detailTextLabel_->sizeThatFits({available, h}).height;
        // Both lines are centred as a pair; when they are taller than the row, they start at the
        // top.
        double top = std::max(0.0, (h - th - dh) / 2);
        textLabel_->setFrame({x, top, available, th});
        detailTextLabel_->setFrame({x, top + th, available, dh});
        break;
    }
    }
}

} // namespace vk
