/*
 * Value types for layout in points. Rect carries helpers for edges, centre, hit-testing, overlap
 * and insets, and each of them returns a new value without changing the rect.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace vk {

// Points, sizes and rectangles in points (a screen of scale 2 has two pixels
// per point). The y axis points down.
struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;

    bool operator==(const Rect&) const = default;

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point center() const { return {midX(), midY()}; }
    // Negative sizes, which inset() and insetBy() can produce, also count as empty.
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool isFinite() const {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
    }

    // The test is half-open: left and top edges are inside, right and bottom are not. So {0, 0,
    // 10, 10} contains (0, 0) but not (10, 5), and two adjacent rects never both contain one
    // point.
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < maxX() && p.y < maxY(); }
    bool intersects(const Rect& o) const {
        // Rects that only touch, such as {0, 0, 10, 10} and {10, 0, 5, 5}, do not intersect.
        return !isEmpty() && !o.isEmpty() && x < o.maxX() && o.x < maxX() && y < o.maxY() && o.y < maxY();
    }
    Rect intersection(const Rect& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(maxX(), o.maxX()), b = std::min(maxY(), o.maxY());
        // No overlap, or only a shared edge, gives the zero rect at the origin rather than a rect
        // at the meeting point.
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    Rect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    Rect inset(const EdgeInsets& e) const {
        return {x + e.left, y + e.top, width - e.left - e.right, height - e.top - e.bottom};
    }
    Rect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
};

} // namespace vk
