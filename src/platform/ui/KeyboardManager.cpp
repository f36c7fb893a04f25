#include "platform/ui/KeyboardManager.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace vk {

KeyboardManager& KeyboardManager::shared() {
    static KeyboardManager manager;
    return manager;
}

void KeyboardManager::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled) restore();
}

void KeyboardManager::reset() {
    enabled_ = false;
    input_ = nullptr;
    container_.reset();
    originalY_ = 0;
    shift_ = 0;
}

// The content moves by its bounds origin, not its frame: the window lays its
// root view out to fill it, and that must not undo the move.
void KeyboardManager::moveContainer(View& container, double shift) {
    if (shift == shift_) return;
    if (shift_ == 0) originalY_ = container.bounds().y;
    shift_ = shift;
    Point origin{container.bounds().x, originalY_ + shift};
    View::animate(animationDuration, [&] { container.setBoundsOrigin(origin); });
}

void KeyboardManager::restore() {
    if (auto container = container_.lock()) moveContainer(*container, 0);
    shift_ = 0;
    container_.reset();
}

void KeyboardManager::inputDidBeginEditing(View& input) {
    input_ = &input;
    if (!enabled_) return;

    // The root of the input's tree stands for the screen; the content to
    // move is the root's subview on the way to the input.
    const View* top = &input;
    while (top->superview()) top = top->superview();
    View* container = &input;
    while (container->superview() && container->superview() != top) container = container->superview();
    if (container == top) return;

    auto current = container_.lock();
    if (current.get() != container) {
        restore();
        container_ = container->weak_from_this();
    }
    Rect r = input.convertRect(input.bounds(), top);
    double unshiftedBottom = r.maxY() + shift_;
    double keyboardTop = top->bounds().height - keyboardHeight;
    double needed = std::clamp(unshiftedBottom + gapAboveKeyboard - keyboardTop, 0.0, keyboardHeight);
    moveContainer(*container, needed);
}

void KeyboardManager::inputDidEndEditing(View& input) {
    if (input_ != &input) return;
    input_ = nullptr;
    restore();
}

void KeyboardManager::touchBegan(View* hit) {
    if (!enabled_) return;
    auto* editing = dynamic_cast<View*>(Responder::firstResponder());
    if (!editing) return;
    if (hit && (hit == editing || hit->isDescendantOf(editing) || hit->canBecomeFirstResponder())) return;
    editing->resignFirstResponder();
}

} // namespace vk
