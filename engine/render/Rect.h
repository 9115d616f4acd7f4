#pragma once

#include "engine/core/Vector.h"

namespace engine {

// An axis-aligned rectangle: x, y is the minimum corner (bottom-left in screen and
// interface space, where y grows upward).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
    }

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return Vector2(x, y); }
    Vector2 max() const { return Vector2(x + width, y + height); }
    Vector2 size() const { return Vector2(width, height); }
    Vector2 center() const { return Vector2(x + width * 0.5f, y + height * 0.5f); }
    Vector2 position() const { return Vector2(x, y); }

    // Edges included; a rectangle of negative size contains nothing.
    bool Contains(const Vector2& point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    bool Overlaps(const Rect& other) const {
        return other.xMax() > x && other.x < xMax() && other.yMax() > y && other.y < yMax();
    }
    // The point at normalised coordinates (0, 0 = min corner, 1, 1 = max corner).
    Vector2 PointAt(const Vector2& normalized) const {
        return Vector2(x + width * normalized.x, y + height * normalized.y);
    }
};

inline bool operator==(const Rect& a, const Rect& b) {
    return Mathf::Approximately(a.x, b.x) && Mathf::Approximately(a.y, b.y) &&
           Mathf::Approximately(a.width, b.width) && Mathf::Approximately(a.height, b.height);
}
inline bool operator!=(const Rect& a, const Rect& b) {
    return !(a == b);
}

} // namespace engine
