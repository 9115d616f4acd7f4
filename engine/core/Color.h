/*
 * Colour arithmetic in floats, with a compact 8-bit form for storage. Color does the maths without
 * clamping, so sums and extrapolations may leave 0..1; values are clamped and rounded on
 * conversion to Color32. The two types convert implicitly both ways, and Color32 blends by going
 * through Color and back. A byte colour survives the round trip unchanged, while a float colour
 * loses whatever lies outside 0..1 or between two steps.
 */
#pragma once

#include "engine/core/Mathf.h"
#include "engine/core/Vector.h"

#include <cstdint>

namespace engine {

// Color has a constructor from Color32, which in turn holds Color values in its signatures; the
// declaration breaks the cycle, and that constructor's body follows once Color32 is complete.
struct Color32;

// Linear RGBA, components nominally 0..1 (HDR values above 1 are allowed).
struct Color {
    // A default colour is transparent black, whereas the three-argument constructor gives an
    // opaque one.
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}
    constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr Color(const Color32& c);

    static const Color white, black, red, green, blue, clear, gray, grey, yellow, cyan, magenta;

    constexpr explicit operator Vector4() const { return Vector4(r, g, b, a); }
    // The same colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return Color(r, g, b, alpha); }
    // Alpha is left out. A result above 1 marks an HDR colour.
    float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
    // The weights sum to 1, so a grey comes back as its own level.
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

    // t clamped to 0..1.
    static Color Lerp(const Color& a, const Color& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static constexpr Color LerpUnclamped(const Color& a, const Color& b, float t) {
        // Alpha blends like the other channels, and t outside 0..1 extrapolates: from 0 to 1 at t
        // = 1.5 gives 1.5.
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                     a.a + (b.a - a.a) * t);
    }

    // The compound operators change alpha as well: adding two opaque colours gives alpha 2.
    Color& operator+=(const Color& o) { return *this = Color(r + o.r, g + o.g, b + o.b, a + o.a); }
    Color& operator-=(const Color& o) { return *this = Color(r - o.r, g - o.g, b - o.b, a - o.a); }
    Color& operator*=(float k) { return *this = Color(r * k, g * k, b * k, a * k); }
    Color& operator/=(float k) { return *this = Color(r / k, g / k, b / k, a / k); }
};

constexpr Color operator+(const Color& x, const Color& y) {
    return Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
constexpr Color operator-(const Color& x, const Color& y) {
    return Color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
// Component-wise (tinting).
constexpr Color operator*(const Color& x, const Color& y) {
    return Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
constexpr Color operator*(const Color& c, float k) {
    return Color(c.r * k, c.g * k, c.b * k, c.a * k);
}
constexpr Color operator*(float k, const Color& c) {
    return Color(c.r * k, c.g * k, c.b * k, c.a * k);
}
constexpr Color operator/(const Color& c, float k) {
    return Color(c.r / k, c.g / k, c.b / k, c.a / k);
}
// Equal when every component is within float noise (as for vectors: closer than 1e-5).
inline bool operator==(const Color& x, const Color& y) {
    float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
    // Compares the squared distance, hence 1e-10 for 1e-5. One 8-bit step is about 0.004, so
    // colours one step apart stay different. A NaN component makes a colour unequal even to
    // itself.
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}
inline bool operator!=(const Color& x, const Color& y) {
    return !(x == y);
}

// The constexpr constructor makes these constant-initialised, so static initialisers in other
// source files can use them whatever the order.
inline const Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline const Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline const Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline const Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline const Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline const Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};
inline const Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline const Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
// A warm yellow that stays readable on light backgrounds.
inline const Color Color::yellow{1.0f, 0.92f, 0.016f, 1.0f};
inline const Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline const Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};

// 8 bits per channel, for textures and vertex colours.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : r(r), g(g), b(b), a(a) {}
    // Each component clamped to 0..1 and rounded to the nearest step.
    constexpr Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

    static constexpr Color32 LerpUnclamped(const Color32& x, const Color32& y, float t) {
        return Color32(Color::LerpUnclamped(Color(x), Color(y), t));
    }
    static Color32 Lerp(const Color32& x, const Color32& y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }

    friend constexpr bool operator==(const Color32& x, const Color32& y) = default;

private:
    static constexpr uint8_t ToByte(float v) {
        if (!(v > 0.0f)) return 0; // NaN too
        if (v >= 1.0f) return 255;
        // The range checks above keep the cast within a byte. Adding 0.5 makes truncation round to
        // nearest: 0.5 becomes 127.5 + 0.5 = 128.
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
};

constexpr Color::Color(const Color32& c)
    : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

} // namespace engine
