#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Geometry.h"
#include "platform/ui/Responder.h"

namespace vk {

class View;
class Window;
class GestureRecognizer;

// Delivers the one finger, typed text and shakes. Points are screen points.
//
// A touch goes to the view hit by it in the topmost window that takes it
// (alert windows lie above the app's). The gesture recognisers of that
// view and its ancestors see each event first; once one recognises, the
// view's touch is cancelled and the other recognisers are cancelled too.
// While the finger moves, scroll views above the view may claim the drag
// (see Scrollable). Typed text goes to the first responder when it is a
// TextInput. A shake goes to the first responder, else to the frontmost
// controller of the key window; both pass it up their responder chain.
class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();

    // Returns whether some view took the touch.
    bool touchDown(Point point);
    void touchMove(Point point);
    void touchUp(Point point);
    void touchCancel();
    bool isTouching() const { return touching_; }
    // While the finger rests: a recogniser that recognised on the clock
    // (long press) cancels the view's touch now. The shell calls it each pass.
    void checkGestures();
    // The view the current touch belongs to (the claimer after a claim).
    View* touchedView() const;

    // The view a touch at the point would go to, and its window.
    View* hitTest(Point point, Window** window = nullptr) const;

    // Returns whether a text input took the text.
    bool insertText(const std::string& text);
    bool deleteBackward();
    void shake();
    // The wheel over a point: the nearest scroll view there scrolls.
    bool scrollWheel(Point point, double dy);

    // Forgets the current touch without telling anyone (between tests).
    void reset();

private:
    void update(Point point, Touch::Phase phase);
    bool checkRecognized();
    void cancelView();
    void resetRecognizers();

    bool touching_ = false;
    Touch touch_;
    std::weak_ptr<View> view_;
    std::weak_ptr<View> claimer_;
    std::weak_ptr<Window> window_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    bool viewCancelled_ = false;
    bool recognized_ = false;
};

} // namespace vk
