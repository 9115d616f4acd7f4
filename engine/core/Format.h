#pragma once

#include "engine/core/TimeSpan.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// One argument of Format, captured by value (strings by view: they only live for the call).
struct FormatArg {
    enum class Kind { Signed, Unsigned, Float, Double, Bool, Char, String, TimeSpan, DateTime };

    Kind kind = Kind::Signed;
    int64_t i = 0;      // Signed; TimeSpan and DateTime ticks
    uint64_t u = 0;     // Unsigned
    double d = 0;       // Float and Double
    int bits = 64;      // width of an integer type, for hexadecimal output of negative values
    bool b = false;     // Bool
    char c = 0;         // Char
    std::string_view s; // String
};

namespace detail {

template <class>
inline constexpr bool kUnsupportedFormatArg = false;

template <class T>
FormatArg MakeFormatArg(const T& value) {
    using U = std::remove_cvref_t<T>;
    FormatArg a;
    if constexpr (std::is_same_v<U, bool>) {
        a.kind = FormatArg::Kind::Bool;
        a.b = value;
    } else if constexpr (std::is_same_v<U, char>) {
        a.kind = FormatArg::Kind::Char;
        a.c = value;
    } else if constexpr (std::is_enum_v<U>) {
        return MakeFormatArg(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        a.kind = FormatArg::Kind::Signed;
        a.i = static_cast<int64_t>(value);
        a.bits = static_cast<int>(sizeof(U) * 8);
    } else if constexpr (std::is_integral_v<U>) {
        a.kind = FormatArg::Kind::Unsigned;
        a.u = static_cast<uint64_t>(value);
        a.bits = static_cast<int>(sizeof(U) * 8);
    } else if constexpr (std::is_same_v<U, float>) {
        a.kind = FormatArg::Kind::Float;
        a.d = value;
    } else if constexpr (std::is_floating_point_v<U>) {
        a.kind = FormatArg::Kind::Double;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_same_v<U, TimeSpan>) {
        a.kind = FormatArg::Kind::TimeSpan;
        a.i = value.Ticks();
    } else if constexpr (std::is_same_v<U, DateTime>) {
        a.kind = FormatArg::Kind::DateTime;
        a.i = value.Ticks();
    } else if constexpr (std::is_pointer_v<U> && std::is_convertible_v<U, const char*>) {
        a.kind = FormatArg::Kind::String;
        if (value) a.s = std::string_view(value);
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        a.kind = FormatArg::Kind::String;
        a.s = std::string_view(value);
    } else {
        static_assert(kUnsupportedFormatArg<U>, "Format: unsupported argument type");
    }
    return a;
}

std::string FormatComposite(std::string_view composite, std::span<const FormatArg> args);

} // namespace detail

// Composite formatting, invariant culture: "{index[,alignment][:format]}" items, "{{" and "}}" for
// literal braces. Numbers take the standard formats F N D P E G X C R (with an optional precision,
// e.g. "F2", "N0", "D3", "P0") or custom patterns of 0 # . , % E0 and 'quoted' literals (sections
// split by ';' for positive;negative;zero). Fractions are rounded half away from zero, starting from
// the shortest text that reads back as the same value, so 2.35 rounds as 2.35 and not as
// 2.34999...; a value that rounds to zero prints without a minus sign. Booleans print True/False.
// A TimeSpan takes the time-span formats of FormatTimeSpan, a DateTime those of DateTime::ToString.
// A malformed format throws std::invalid_argument naming the problem.
template <class... Args>
std::string Format(std::string_view composite, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return detail::FormatComposite(composite, {});
    } else {
        const std::array<FormatArg, sizeof...(Args)> list{detail::MakeFormatArg(args)...};
        return detail::FormatComposite(composite, list);
    }
}

// One value with one format (the part after ':' in a format item).
std::string FormatValue(const FormatArg& value, std::string_view format);
template <class T>
std::string FormatValue(const T& value, std::string_view format) {
    return FormatValue(detail::MakeFormatArg(value), format);
}

// A number with a standard or custom numeric format, e.g. FormatNumber(0.25, "0.0%") = "25.0%".
std::string FormatNumber(double value, std::string_view pattern);

// Time-span formats. Standard: "c" (also empty) [-][d.]hh:mm:ss[.fffffff], "g" [-][d:]h:mm:ss[.FFFFFFF],
// "G" [-]d:hh:mm:ss.fffffff. Custom: d..dddddddd days, h hh hours (0..23, the component), m mm minutes,
// s ss seconds, f..fffffff fraction (truncated), F..FFFFFFF (trailing zeros dropped), 'quoted' literals,
// \x escapes, %x for a lone specifier (a lone h, m, s, d, f, F is accepted too). Any other character
// must be quoted or escaped ("mm':'ss" or "mm\:ss"). Custom formats print no sign.
std::string FormatTimeSpan(TimeSpan span, std::string_view format);

} // namespace engine
