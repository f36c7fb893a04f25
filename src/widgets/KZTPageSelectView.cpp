/*
 * Builds a strip of equal title tabs with an underline, optional separators, red dots and
 * drop-down indicator buttons. Tabs are counted from 1 (label tags and selectIndex_), while
 * indicators and dots are counted from 0, and tapGestureAction converts between the two with tag -
 * 1. A tap on another tab restyles the old and new labels, tells the delegate and slides the
 * underline. A tap on the selected tab toggles that tab's menu when it carries an indicator. The
 * button tags hold whether each menu is open.
 */
#include "widgets/KZTPageSelectView.h"

#include <algorithm>

#include "platform/render/Image.h"
#include "platform/render/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "text/BaseHelper.h"
#include "widgets/Theme.h"

namespace vk {

namespace {
constexpr const char* kUpUnselected = "circle_hot_retangcle_up_unselected";
constexpr const char* kUpSelected = "circle_hot_retangcle_up_selected";
constexpr const char* kDownSelected = "circle_hot_retangcle_down_selected";
constexpr double kRedDotSize = 10;
constexpr double kRedDotInset = 20;  // from the label's right edge to the dot's left edge
constexpr double kIndicatorOffsetX = 13;
constexpr double kIndicatorOffsetY = 3;

// The indicator button's tag: open (1) or closed (0).
constexpr int kMenuClosed = 0;
constexpr int kMenuOpen = 1;
} // namespace

KZTPageSelectView::KZTPageSelectView(const Rect& frame) : View(frame) {
    setBackgroundColor(Theme::pageTabsBackground());
}

KZTPageSelectView::~KZTPageSelectView() {
    // The buttons' actions capture this as a raw pointer, so they are dropped before the view
    // goes.
    for (auto& b : indicatorBtnArray_)
        if (b) b->removeAllActions();
}

Label* KZTPageSelectView::label(int index) const {
    // Turns a tag counted from 1 into a vector slot; 0 or anything past the last tab gives
    // nullptr.
    return index >= 1 && size_t(index) <= lablesArray_.size() ? lablesArray_[size_t(index - 1)].get() : nullptr;
}

void KZTPageSelectView::setTitlesArray(std::vector<std::string> titles) {
    titlesArray_ = std::move(titles);
    // Only the first non-empty list builds tabs; later lists just restyle and retitle the existing
    // labels.
    if (lablesArray_.empty()) {
        buildTabs();
        return;
    }
    const Font font = titleFont();
    for (auto& l : lablesArray_) l->setFont(font);
    const size_t count = std::min(titlesArray_.size(), lablesArray_.size());
    for (size_t i = 0; i < count; ++i) lablesArray_[i]->setText(titlesArray_[i]);
}

void KZTPageSelectView::buildTabs() {
    const size_t n = titlesArray_.size();
    // An empty list returns before titleFont_ or selectIndex_ are touched, so selectIndex_ stays
    // 0.
    if (n == 0) return;  // nothing to divide the strip into
    if (!titleFont_) titleFont_ = kDefaultTitleFont;
    const double width = frame().width, height = frame().height, count = double(n);

    selectIndex_ = 1;
    lablesArray_.clear();
    // Width 300 with 3 tabs: tabWidth_ 100, labelWidth (300 - 3 + 1) / 3 ≈ 99.3, and labels at x
    // 0, 101 and 202.
    tabWidth_ = width / count;
    const double labelWidth = (width - count + 1) / count;
    for (size_t i = 0; i < n; ++i) {
        auto l = View::make<Label>(Rect{double(i) * (tabWidth_ + 1), kLabelY, labelWidth, kLabelHeight});
        l->setText(titlesArray_[i]);
        l->setFont(*titleFont_);
        l->setAlignment(TextAlignment::Center);
        // The tag is the tab's number counted from 1; the tap handler passes it on to
        // tapGestureAction.
        l->setTag(int(i) + 1);
        l->setUserInteractionEnabled(true);
        l->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
            if (g.view()) tapGestureAction(g.view()->tag());
        }));

        // The dot is placed in the label's own coordinates, kRedDotInset from its right edge. It
        // stays hidden and clear until setSelectFlagIndex shows it.
        auto dot = View::make<Label>(Rect{labelWidth - kRedDotInset, 5, kRedDotSize, kRedDotSize});
        dot->setBackgroundColor(Color::clear());
        dot->setCornerRadius(kRedDotSize / 2);
        dot->setClipsToBounds(true);
        dot->setHidden(true);
        l->addSubview(dot);
        redDots_.push_back(dot);

        lablesArray_.push_back(l);
        addSubview(l);
    }

    Label* first = label(selectIndex_);
    first->setTextColor(selectedTitleColor());
    first->setFont(selectedTitleFont());

    // Separators use the same x steps as the labels: for 3 tabs they sit at x 101 and 202.
    if (needMarginLine_ && n >= 2) {
        for (size_t i = 1; i < n; ++i) {
            auto line = View::make<View>(
                Rect{double(i) * (tabWidth_ + 1), kSeparatorY, kSeparatorWidth, kSeparatorHeight});
            line->setBackgroundColor(Color::lightGray());
            line->setUserInteractionEnabled(false);
            separators_.push_back(line);
            addSubview(line);
        }
    }

    // The underline runs along the strip's bottom edge, one tab wide, starting under tab 1.
    indicateLabel_ = View::make<Label>(Rect{0, height - kIndicatorHeight, tabWidth_, kIndicatorHeight});
    indicateLabel_->setBackgroundColor(indicatorColor_);
    addSubview(indicateLabel_);
}

void KZTPageSelectView::setTitleFont(const Font& font) {
    titleFont_ = font;
    for (auto& l : lablesArray_) l->setFont(font);
}

void KZTPageSelectView::setSelectedTitleFont(const Font& font) {
    selectedTitleFont_ = font;
    if (Label* l = label(selectIndex_)) l->setFont(font);
}

void KZTPageSelectView::setIndicatorColor(Color color) {
    indicatorColor_ = color;
    if (indicateLabel_) indicateLabel_->setBackgroundColor(color);
}

void KZTPageSelectView::setSelectedTitleColor(Color color) {
    selectedTitleColor_ = color;
    if (Label* l = label(selectIndex_)) l->setTextColor(color);
}

void KZTPageSelectView::notifyChange(int index) {
    if (auto d = delegate_.lock()) d->pageSelectViewDidChangeSelectIndex(*this, index);
}

void KZTPageSelectView::moveIndicator(int index) {
    Label* now = label(index);
    // The captured label pointer is used inside the animation block; moving to tab 2 with
    // tabWidth_ 100 puts the underline at x 100.
    View::animate(kMoveDuration, [this, index, now] {
        Rect f = indicateLabel_->frame();
        f.x = double(index - 1) * tabWidth_;
        indicateLabel_->setFrame(f);
        now->setTextColor(selectedTitleColor());
    });
}

void KZTPageSelectView::tapGestureAction(int tag) {
    Label* tapped = label(tag);
    if (!tapped) return;
    // Keeps this view alive while the delegate runs, in case the delegate drops its last reference
    // to the strip.
    auto keep = shared_from_this();
    if (tag != selectIndex_) {
        Label* previous = label(selectIndex_);
        previous->setTextColor(Color::black());
        previous->setFont(titleFont());
        // The tapped tab's indicator is shown selected with the down image and marked closed;
        // every other indicator is deselected.
        if (!indicatorBtnArray_.empty()) {
            for (size_t i = 0; i < indicatorBtnArray_.size(); ++i) {
                auto& b = indicatorBtnArray_[i];
                if (!b) continue;
                if (int(i) == tag - 1) {
                    b->setSelected(true);
                    b->setImage(Image::named(kDownSelected), ControlState::Selected);
                    b->setTag(kMenuClosed);
                } else {
                    b->setSelected(false);
                }
            }
        }
        previous->setTextColor(normalTitleColor());
        selectIndex_ = tag;
        notifyChange(tag);
        moveIndicator(tag);
        tapped->setFont(selectedTitleFont());
        return;
    }
    // Tapping the selected tab again does nothing unless that tab (counted from 0) carries an
    // indicator.
    const int index = tag - 1;
    if (std::find(indicatorIndexs_.begin(), indicatorIndexs_.end(), index) == indicatorIndexs_.end()) return;
    if (size_t(index) >= indicatorBtnArray_.size() || !indicatorBtnArray_[size_t(index)]) return;
    Button& b = *indicatorBtnArray_[size_t(index)];
    // Toggles the menu. Closing tells the delegate unSelectedMenuIndex; opening goes through
    // showMenu, which tells it selectedMenuIndex.
    if (b.tag() == kMenuOpen) {
        b.setImage(Image::named(kDownSelected), ControlState::Selected);
        b.setTag(kMenuClosed);
        if (auto d = delegate_.lock()) d->unSelectedMenuIndex(index);
    } else {
        b.setImage(Image::named(kUpSelected), ControlState::Selected);
        b.setTag(kMenuOpen);
        showMenu(b);
    }
}

void KZTPageSelectView::setIndicatorIndexs(std::vector<int> indexes) {
    for (auto& b : indicatorBtnArray_)
        if (b) b->removeFromSuperview();
    indicatorIndexs_.clear();
    // Keeps one slot per tab so a tab number counted from 0 indexes its button directly.
    indicatorBtnArray_.assign(lablesArray_.size(), nullptr);
    for (int index : indexes) {
        if (index < 0 || size_t(index) >= lablesArray_.size()) continue;
        indicatorIndexs_.push_back(index);
        // A repeated index stays in indicatorIndexs_ but gets only one button.
        if (indicatorBtnArray_[size_t(index)]) continue;
        Label& l = *lablesArray_[size_t(index)];
        auto b = View::make<Button>(Rect{0, 0, kIndicatorButtonSize, kIndicatorButtonSize});
        b->setUserInteractionEnabled(false);
        b->setTag(kMenuClosed);
        b->setImage(Image::named(kUpUnselected), ControlState::Normal);
        b->setImage(Image::named(kDownSelected), ControlState::Selected);
        b->setImage(Image::named(kUpSelected), ControlState::Highlighted);
        b->addAction(ControlEvent::TouchUpInside, [this](Control& c) { btnClicked(static_cast<Button&>(c)); });
        const double titleWidth = BaseHelper::sizeOfString(l.text(), l.font()).width;
        // Places the button just right of the centred title: label width 99 and title width 40
        // give x = 20 + 49.5 + 13 = 82.5 inside the label.
        b->setCenter({titleWidth / 2 + l.frame().width / 2 + kIndicatorOffsetX, l.center().y - kIndicatorOffsetY});
        indicatorBtnArray_[size_t(index)] = b;
        l.addSubview(b);
    }
}

void KZTPageSelectView::btnClicked(Button& button) { showMenu(button); }

void KZTPageSelectView::showMenu(Button& button) {
    // The delegate hears which tab's menu opens, counted from 0 as for the
    // closing call.
    auto it = std::find_if(indicatorBtnArray_.begin(), indicatorBtnArray_.end(),
                           [&](const auto& b) { return b.get() == &button; });
    if (it == indicatorBtnArray_.end()) return;
    if (auto d = delegate_.lock()) d->selectedMenuIndex(int(it - indicatorBtnArray_.begin()));
}

void KZTPageSelectView::resetIndicatorWithIndex(int index) {
    // Out-of-range tabs and tabs without a button are ignored.
    if (index < 0 || size_t(index) >= indicatorBtnArray_.size() || !indicatorBtnArray_[size_t(index)]) return;
    auto& b = indicatorBtnArray_[size_t(index)];
    b->setTag(kMenuClosed);
    b->setImage(Image::named(kDownSelected), ControlState::Selected);
}

void KZTPageSelectView::setSelectFlagIndex(int index, bool show) {
    if (index < 0 || size_t(index) >= redDots_.size()) return;
    auto& dot = redDots_[size_t(index)];
    // The first time a dot is shown it is painted red, since it starts clear.
    dot->setBackgroundColor(Color::redColor());
    dot->setHidden(!show);
}

Label* KZTPageSelectView::redDot(int index) const {
    return index >= 0 && size_t(index) < redDots_.size() ? redDots_[size_t(index)].get() : nullptr;
}

void KZTPageSelectView::setPageSelectedWithIndex(int index) {
    Label* next = label(index);
    if (!next || index == selectIndex_) return;
    // Keeps the view alive across the delegate call, as in tapGestureAction.
    auto keep = shared_from_this();
    label(selectIndex_)->setTextColor(Color::black());
    selectIndex_ = index;
    next->setTextColor(normalTitleColor());
    moveIndicator(index);
    notifyChange(index);
}

void KZTPageSelectView::draw(Painter& painter, const Rect& bounds) {
    const double w = bounds.width, h = bounds.height;
    // Draws a 1-point edge line along the top and the bottom of the strip.
    painter.drawLine({bounds.x, bounds.y}, {bounds.x + w, bounds.y}, Theme::pageTabsEdge(), 1);
    painter.drawLine({bounds.x, bounds.y + h}, {bounds.x + w, bounds.y + h}, Theme::pageTabsEdge(), 1);
}

} // namespace vk
