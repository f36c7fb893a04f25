#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Geometry.h"
#include "platform/ui/Responder.h"

namespace vk {

class Scope;

class Painter;
class GestureRecognizer;
class Window;
class ViewController;

// A rectangle on the screen with its subviews. A superview owns its
// subviews; a view knows its superview weakly.
class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    template <class T = View, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        return std::make_shared<T>(std::forward<Args>(args)...);
    }

    std::weak_ptr<View> weakSelf() { return weak_from_this(); }
    // The work this view starts and that ends with it: its requests,
    // timers and observers, and the blocks it hands out (see Scope). Made on
    // first use, bound to this object.
    Scope& scope();
    template <class T>
    std::weak_ptr<T> weakSelfAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }

    // Geometry. frame is in the superview's coordinates; bounds.origin is the
    // offset of the content (scroll views move it).
    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return {boundsOrigin_.x, boundsOrigin_.y, frame_.width, frame_.height}; }
    void setBoundsOrigin(Point origin);
    Point center() const { return frame_.center(); }
    void setCenter(Point c);
    double scaleTransform() const { return scale_; }
    void setScaleTransform(double s);

    // Look.
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color c);
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool isHidden() const { return hidden_; }
    // Windows override it to join or leave the screen.
    virtual void setHidden(bool h);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool c);
    double borderWidth() const { return borderWidth_; }
    Color borderColor() const { return borderColor_; }
    void setBorder(double width, Color color);

    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    bool isUserInteractionEnabled() const { return userInteraction_; }
    void setUserInteractionEnabled(bool e) { userInteraction_ = e; }

    // Tree.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOf(const View* ancestor) const;
    // This view or the first descendant (depth first) with the tag.
    View* viewWithTag(int tag);
    virtual Window* window() const;
    virtual bool isWindow() const { return false; }

    // Layout: layoutSubviews runs before the next draw after setNeedsLayout
    // (and whenever the size changes).
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const { (void)size; return frame_.size(); }
    void sizeToFit();

    // Drawing: draw() paints this view's own content in its bounds; the
    // renderer paints the background, border and subviews around it.
    virtual void draw(Painter& painter, const Rect& bounds) { (void)painter; (void)bounds; }
    void setNeedsDisplay();

    // Hit testing in this view's own coordinates: the deepest visible,
    // interactive descendant containing the point, or nullptr.
    virtual View* hitTest(Point point);
    virtual bool pointInside(Point point) const;

    // Coordinate conversion.
    Point convertToWindow(Point p) const;
    Point convertFromWindow(Point p) const;
    Point convertPoint(Point p, const View* to) const;
    Rect convertRect(const Rect& r, const View* to) const;

    // Gestures recognise before the touch reaches the view's own handling.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    // Responder chain: the controller that owns this root view, else the superview.
    Responder* nextResponder() const override;
    ViewController* owningController() const { return controller_; }
    // Set by the controller whose root view this is (nullptrs to clear).
    void setOwningController(ViewController* c, Responder* asResponder) {
        controller_ = c;
        ownerResponder_ = asResponder;
    }

    // Animations. Changes of frame, bounds origin, alpha, scale and
    // background colour made inside `changes` are shown moving from the old
    // to the new value over `duration` on the clock; the model values are the
    // new ones at once. The completion runs (with true) when the time is up.
    enum class Curve { EaseInOut, Linear, EaseIn, EaseOut };
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool)> completion = nullptr, double delay = 0,
                        Curve curve = Curve::EaseInOut);
    // The values as shown now (mid-animation or the model values).
    Rect presentationFrame() const;
    Point presentationBoundsOrigin() const;
    double presentationAlpha() const;
    double presentationScale() const;
    Color presentationBackgroundColor() const;
    bool isAnimating() const;
    void removeAllAnimations();

    // The text this view shows, if any (labels, buttons, fields): what a
    // person reads on screen, and what tests find views by.
    virtual std::string displayedText() const { return {}; }

    // Called when the view moved into or out of a window (window may be null).
    virtual void didMoveToWindow() {}
    virtual void didMoveToSuperview() {}

    // Something on screen changed: the shell redraws on the next frame.
    static bool takeNeedsDisplay();
    static void markNeedsDisplay();
    // Whether some animation is still moving on the clock.
    static bool animationsRunning();

protected:
    // Subclasses that change their size-dependent layout override this.
    virtual void boundsSizeDidChange() { setNeedsLayout(); }

private:
    struct Animation;
    void recordForAnimation(int property);
    void notifyMovedToWindow();
    void layoutTree();

    Rect frame_;
    Point boundsOrigin_;
    double scale_ = 1;
    Color backgroundColor_ = Color::clear();
    double alpha_ = 1;
    bool hidden_ = false;
    double cornerRadius_ = 0;
    bool clipsToBounds_ = false;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    int tag_ = 0;
    bool userInteraction_ = true;
    bool needsLayout_ = true;

    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    ViewController* controller_ = nullptr;
    Responder* ownerResponder_ = nullptr;
    mutable std::vector<std::shared_ptr<Animation>> animations_;

    friend class Renderer;
    std::unique_ptr<Scope> scope_;
    bool scopeBound_ = false;
};

} // namespace vk
