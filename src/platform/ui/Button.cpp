/*
 * A control whose title label and image view are subviews kept in step with per-state values. Each
 * setter stores into a four-slot array indexed by ControlState and calls refresh. refresh resolves
 * the current values, pushes them into the label and image view, and asks for layout and display.
 * stateDidChange also calls refresh, so changes to enabled, highlighted or selected reach the
 * subviews. layoutSubviews places the image and then the title in a row inside the inset areas,
 * and draw paints only the background image.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace vk {

namespace {
// The ControlState value is used directly as the index into the four-slot arrays.
size_t slot(ControlState s) { return size_t(s); }
} // namespace

Button::Button() : Button(Rect{}) {}

Button::Button(const Rect& frame)
    : Control(frame), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
    titleLabel_->setFont(Font::system(15));
    titleLabel_->setAlignment(TextAlignment::Center);
    titleLabel_->setLineBreak(LineBreak::TruncateTail);
    titleLabel_->setTextColor(Color::whiteColor());
    imageView_->setContentMode(ImageView::ContentMode::Center);
    addSubview(imageView_);
    addSubview(titleLabel_);
    // Running refresh here gives the label its Normal values (empty and hidden, white) before
    // anything is set.
    refresh();
}

template <class T>
std::optional<T> Button::resolve(const PerState<T>& values) const {
    auto at = [&](ControlState s) -> const std::optional<T>& { return values[slot(s)]; };
    // A set Disabled value wins; a disabled button never shows Highlighted. Otherwise Selected is
    // used when selected and set, else Normal. A disabled, selected button with no Disabled value
    // therefore shows Selected.
    if (!isEnabled()) {
        if (at(ControlState::Disabled)) return at(ControlState::Disabled);
    } else if (isHighlighted() && at(ControlState::Highlighted)) {
        return at(ControlState::Highlighted);
    }
    if (isSelected() && at(ControlState::Selected)) return at(ControlState::Selected);
    return at(ControlState::Normal);
}

void Button::setTitle(const std::string& title, ControlState state) {
    titles_[slot(state)] = title;
    refresh();
}

void Button::setTitleColor(Color color, ControlState state) {
    titleColors_[slot(state)] = color;
    refresh();
}

void Button::setAttributedTitle(const AttributedString& title, ControlState state) {
    // An empty attributed title is stored as unset, so resolution falls through to another state.
    if (title.empty())
        attributedTitles_[slot(state)].reset();
    else
        attributedTitles_[slot(state)] = title;
    refresh();
}

void Button::setImage(std::shared_ptr<Image> image, ControlState state) {
    // A null image unsets the slot rather than storing nullptr, so the state falls back to another
    // one instead of showing no image.
    if (image)
        images_[slot(state)] = std::move(image);
    else
        images_[slot(state)].reset();
    refresh();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState state) {
    if (image)
        backgrounds_[slot(state)] = std::move(image);
    else
        backgrounds_[slot(state)].reset();
    refresh();
}

std::optional<std::string> Button::titleFor(ControlState state) const { return titles_[slot(state)]; }
// An unset slot reads as nullptr.
std::shared_ptr<Image> Button::imageFor(ControlState state) const { return images_[slot(state)].value_or(nullptr); }

std::string Button::currentTitle() const { return resolve(titles_).value_or(""); }
// White is the fallback when no state has a colour, as in the constructor.
Color Button::currentTitleColor() const { return resolve(titleColors_).value_or(Color::whiteColor()); }
AttributedString Button::currentAttributedTitle() const { return resolve(attributedTitles_).value_or(AttributedString{}); }
std::shared_ptr<Image> Button::currentImage() const { return resolve(images_).value_or(nullptr); }
std::shared_ptr<Image> Button::currentBackgroundImage() const { return resolve(backgrounds_).value_or(nullptr); }

Font Button::font() const { return titleLabel_->font(); }

void Button::setFont(const Font& font) {
    titleLabel_->setFont(font);
    setNeedsLayout();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets) {
    imageInsets_ = insets;
    setNeedsLayout();
}

void Button::setContentHorizontalAlignment(ContentAlignment alignment) {
    alignment_ = alignment;
    // The label's text alignment follows the content alignment, with Center for anything else.
    titleLabel_->setAlignment(alignment == ContentAlignment::Left    ? TextAlignment::Left
                              : alignment == ContentAlignment::Right ? TextAlignment::Right
                                                                     : TextAlignment::Center);
    setNeedsLayout();
}

void Button::setAction(std::function<void()> action) { block_ = std::move(action); }

void Button::runAction() {
    if (!block_) return;
    // keep holds the button alive while the block runs, in case the block releases it; lock yields
    // null when the button is not owned by a shared_ptr.
    auto keep = weak_from_this().lock();
    auto block = block_;  // the block may replace itself
    block();
}

void Button::sendActions(ControlEvent events) {
    auto keep = weak_from_this().lock();
    Control::sendActions(events);
    // The block runs after the added actions, and only for TouchUpInside.
    if (events & ControlEvent::TouchUpInside) runAction();
}

void Button::stateDidChange() {
    refresh();
    Control::stateDidChange();
}

void Button::refresh() {
    AttributedString attributed = currentAttributedTitle();
    // A non-empty attributed title replaces the plain one in the label.
    if (!attributed.empty())
        titleLabel_->setAttributedText(attributed);
    else
        titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    // The label hides when the resolved text is empty; titleSize also measures it as zero then.
    titleLabel_->setHidden(titleLabel_->text().empty());
    auto image = currentImage();
    imageView_->setImage(image);
    imageView_->setHidden(!image);
    setNeedsLayout();
    setNeedsDisplay();
}

Size Button::titleSize() const {
    if (titleLabel_->text().empty()) return {};
    return titleLabel_->sizeThatFits({0, 0});
}

void Button::layoutSubviews() {
    Rect content = bounds().inset(contentInsets_);
    Rect titleArea = content.inset(titleInsets_);
    Rect imageArea = content.inset(imageInsets_);

    auto image = imageView_->image();
    // The image size is clipped to the image area, and the title then gets whatever width is left:
    // a 100-wide title area with a 24-wide image leaves at most 76 for the title.
    Size is = image ? image->size() : Size{};
    is.width = std::min(is.width, std::max(0.0, imageArea.width));
    is.height = std::min(is.height, std::max(0.0, imageArea.height));
    Size ts = titleSize();
    ts.width = std::min(ts.width, std::max(0.0, titleArea.width - is.width));
    ts.height = std::min(ts.height, std::max(0.0, titleArea.height));
    double total = is.width + ts.width;

    double imageX = 0, titleX = 0;
    switch (alignment_) {
    case ContentAlignment::Center:
        // Image and title are centred as one run of width total, with the title right after the
        // image. With an area midX of 50 and a total of 60, imageX is 20 and titleX is 20 plus the
        // image width.
        imageX = imageArea.midX() - total / 2;
        titleX = titleArea.midX() - total / 2 + is.width;
        break;
    case ContentAlignment::Left:
        imageX = imageArea.x;
        titleX = titleArea.x + is.width;
        break;
    case ContentAlignment::Right:
        // The run ends at the image area's right edge, and the title ends at the title area's
        // right edge.
        imageX = imageArea.maxX() - total;
        titleX = titleArea.maxX() - ts.width;
        break;
    }
    imageView_->setFrame({imageX, imageArea.midY() - is.height / 2, is.width, is.height});
    titleLabel_->setFrame({titleX, titleArea.midY() - ts.height / 2, ts.width, ts.height});
}

Size Button::sizeThatFits(Size size) const {
    (void)size;
    auto image = currentImage();
    Size is = image ? image->size() : Size{};
    Size ts = titleSize();
    return {std::ceil(is.width + ts.width + contentInsets_.left + contentInsets_.right),
            std::ceil(std::max(is.height, ts.height) + contentInsets_.top + contentInsets_.bottom)};
}

void Button::draw(Painter& painter, const Rect& bounds) {
    // Only the background is painted here; the title and image draw as subviews.
    if (auto background = currentBackgroundImage()) painter.drawImage(*background, bounds);
}

std::string Button::displayedText() const { return titleLabel_->text(); }

} // namespace vk
