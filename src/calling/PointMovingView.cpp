/*
 * Lays out a row of dot buttons and keeps exactly one selected, starting with the first. A
 * repeating timer moves the selection one dot on at each tick and wraps from the last dot back to
 * the first. The view owns the timer, and removeTimer drops it.
 */
#include "calling/PointMovingView.h"

#include "platform/core/Timer.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Scope.h"

namespace vk {

std::shared_ptr<PointMovingView> PointMovingView::create(const Rect& frame) {
    auto view = std::make_shared<PointMovingView>(Key{}, frame);
    // The view holds its timer (removeTimer stops it early); a tick after
    // the view has gone does nothing.
    PointMovingView& self = *view;
    // The guard lets the lambda use the raw reference only while the view's scope lives.
    view->animationTimer_ = Timer::scheduled(kStepSeconds, true,
                                             view->scope().guard([&self](Timer&) { self.animationTimerDidFired(); }));
    return view;
}

PointMovingView::PointMovingView(Key, const Rect& frame) : View(frame) {
    auto normal = Image::named("feature_point");
    auto current = Image::named("feature_point_cur");
    for (int i = 0; i < kDotCount; ++i) {
        auto dot = View::make<Button>(Rect{i * kDotSpacing, 0, kDotSize, kDotSize});
        dot->setImage(normal, ControlState::Normal);
        dot->setImage(current, ControlState::Selected);
        dot->setTag(i);
        // Only dot 0 starts selected; each tick looks for the selected dot.
        dot->setSelected(i == 0);
        addSubview(dot);
    }
}

void PointMovingView::animationTimerDidFired() {
    const auto& dots = subviews();
    // The first selected dot is cleared, and the next index modulo the count is selected. With n
    // dots, index n-1 moves to 0. If none is selected, a tick does nothing.
    for (std::size_t i = 0; i < dots.size(); ++i) {
        auto* button = dynamic_cast<Button*>(dots[i].get());
        if (!button || !button->isSelected()) continue;
        button->setSelected(false);
        auto* next = dynamic_cast<Button*>(dots[(i + 1) % dots.size()].get());
        if (next) next->setSelected(true);
        return;
    }
}

void PointMovingView::removeTimer() {
    animationTimer_.reset();
}

int PointMovingView::selectedIndex() const {
    const auto& dots = subviews();
    for (std::size_t i = 0; i < dots.size(); ++i) {
        auto* button = dynamic_cast<Button*>(dots[i].get());
        if (button && button->isSelected()) return static_cast<int>(i);
    }
    // -1 means no dot is selected.
    return -1;
}

} // namespace vk
