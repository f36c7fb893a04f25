#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Responder.h"

namespace vk {

class View;

// Watches the touches that reach its view before the view handles them.
// Subclasses (tap, long press) decide when they recognise; once one has
// recognised, the touch is cancelled for the view.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

    explicit GestureRecognizer(std::function<void(GestureRecognizer&)> action = nullptr)
        : action_(std::move(action)) {}
    virtual ~GestureRecognizer() = default;

    void setAction(std::function<void(GestureRecognizer&)> action) { action_ = std::move(action); }
    State state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    // Whether the view still gets its own touch handling while this recognises.
    bool cancelsTouchesInView() const { return cancelsTouches_; }
    void setCancelsTouchesInView(bool c) { cancelsTouches_ = c; }

    // Fed by the window's touch dispatch.
    virtual void touchesBegan(const Touch& touch) = 0;
    virtual void touchesMoved(const Touch& touch) = 0;
    virtual void touchesEnded(const Touch& touch) = 0;
    virtual void touchesCancelled(const Touch& touch) { (void)touch; reset(State::Cancelled); }
    virtual void reset(State to = State::Possible) { state_ = to; }

    void attach(View* view) { view_ = view; }

protected:
    // Moves to a state and runs the action for Began, Changed and Ended.
    void transition(State s) {
        state_ = s;
        if ((s == State::Began || s == State::Changed || s == State::Ended) && action_) {
            auto keep = shared_from_this();
            auto action = action_;
            action(*this);
        }
    }

private:
    std::function<void(GestureRecognizer&)> action_;
    State state_ = State::Possible;
    View* view_ = nullptr;
    bool enabled_ = true;
    bool cancelsTouches_ = true;
};

} // namespace vk
