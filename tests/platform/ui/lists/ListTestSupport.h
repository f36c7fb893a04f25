#pragma once

// One finger for the list tests: the control tests' Finger (the app's own
// touch dispatch, the tree shown in a test window when in none), with time
// moving on the manual clock between events. Points are in the root's
// top-most view's superview coordinates (the "window").

#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"
#include "../UiTestSupport.h"

namespace vk::test::lists {

class ListFinger {
public:
    // Seconds between two events of a gesture (60 per second).
    static constexpr double frame = 1.0 / 60;

    explicit ListFinger(View& root) : finger_(root) {}

    View* down(Point p) {
        claimed_ = false;
        View* hit = finger_.down(p);
        hit_ = hit ? hit->weak_from_this() : std::weak_ptr<View>{};
        return hit;
    }

    void move(Point p, double seconds = frame) {
        wait(seconds);
        finger_.move(p);
        if (View* v = finger_.touchedView(); v && v != hit_.lock().get()) claimed_ = true;
    }

    void up(Point p, double seconds = frame) {
        wait(seconds);
        finger_.up(p);
    }

    // Down at `from`, `steps` even moves to `to` over `seconds`, then up there.
    void drag(Point from, Point to, int steps, double seconds, bool lift = true) {
        down(from);
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, seconds / steps);
        }
        if (lift) up(to, 0);
    }

    void tap(Point p) {
        down(p);
        up(p, 0.05);
    }

    // Whether a scroll view around the hit view took the drag over.
    bool claimed() const { return claimed_; }

private:
    static void wait(double seconds) {
        if (seconds > 0) RunLoop::main().advance(seconds);
    }

    Finger finger_;
    std::weak_ptr<View> hit_;
    bool claimed_ = false;
};

// The texts shown in a view tree (visible views only), depth first.
inline void collectTexts(const View& v, std::vector<std::string>& out) {
    if (v.isHidden()) return;
    if (auto t = v.displayedText(); !t.empty()) out.push_back(t);
    for (const auto& s : v.subviews()) collectTexts(*s, out);
}

inline std::vector<std::string> textsIn(const View& v) {
    std::vector<std::string> out;
    collectTexts(v, out);
    return out;
}

} // namespace vk::test::lists
