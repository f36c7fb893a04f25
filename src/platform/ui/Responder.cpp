/*
 * Holds the app's one first responder in a file-level pointer and hands it over: a responder takes
 * it only if it accepts and the current holder resigns, and each change runs the matching
 * did-hook.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/View.h"

namespace vk {

namespace {
Responder* gFirstResponder = nullptr;
}

Point Touch::locationIn(const View* v) const {
    return v ? v->convertFromWindow(location) : location;
}

Responder* Responder::firstResponder() { return gFirstResponder; }

bool Responder::becomeFirstResponder() {
    if (gFirstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
    gFirstResponder = this;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder() {
    if (gFirstResponder != this) return true;
    // Cleared before the hook runs, so isFirstResponder() is already false inside it.
    gFirstResponder = nullptr;
    didResignFirstResponder();
    return true;
}

void Responder::clearFirstResponder() {
    if (gFirstResponder) gFirstResponder->resignFirstResponder();
    gFirstResponder = nullptr;
}

} // namespace vk
