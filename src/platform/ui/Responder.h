#pragma once

#include <memory>

#include "platform/render/Geometry.h"

namespace vk {

class View;

// One finger on the screen. Locations are in window coordinates.
struct Touch {
    enum class Phase { Began, Moved, Ended, Cancelled };
    Phase phase = Phase::Began;
    Point location;          // window coordinates, now
    Point previousLocation;  // window coordinates, at the last event
    double timestamp = 0;    // clock time
    std::weak_ptr<View> view;  // the view the touch began in
    // The location in `view`'s own coordinates (window coordinates for nullptr).
    Point locationIn(const View* view) const;
};

enum class MotionEvent { Shake };

// Something that takes part in the responder chain: views and controllers.
class Responder {
public:
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const { return nullptr; }

    virtual void touchesBegan(const Touch& touch) { if (auto* n = nextResponder()) n->touchesBegan(touch); }
    virtual void touchesMoved(const Touch& touch) { if (auto* n = nextResponder()) n->touchesMoved(touch); }
    virtual void touchesEnded(const Touch& touch) { if (auto* n = nextResponder()) n->touchesEnded(touch); }
    virtual void touchesCancelled(const Touch& touch) { if (auto* n = nextResponder()) n->touchesCancelled(touch); }
    // Shake: to the first responder, then up the chain.
    virtual void motionBegan(MotionEvent e) { if (auto* n = nextResponder()) n->motionBegan(e); }
    virtual void motionEnded(MotionEvent e) { if (auto* n = nextResponder()) n->motionEnded(e); }

    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return firstResponder() == this; }
    // Called when this responder gains or loses first-responder status.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

    // The one first responder of the app (text input and shake go to it).
    static Responder* firstResponder();
    static void clearFirstResponder();
};

} // namespace vk
