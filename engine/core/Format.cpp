/*
 * Turns numbers, time spans and other values into text as a format string directs. FormatComposite
 * parses each {index,width:format} item and hands the argument to FormatValue, which dispatches on
 * its kind. A number becomes a Decimal, a digit string with a scale, and both the standard letters
 * and the custom patterns round and lay out those digits; hexadecimal alone reads the raw bits.
 * Rounding has to come before layout, since Fixed and General print the digits they are given. A
 * format that the parsers reject throws std::invalid_argument.
 */
#include "engine/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {

// Returns the exception instead of throwing it, so that the `throw` stands at the call and the
// compiler sees that control ends there.
std::invalid_argument Bad(std::string_view format, std::string_view why) {
    return std::invalid_argument(fmt::format("format '{}': {}", format, why));
}

// A decimal number: value = 0.digits * 10^scale, digits without leading or trailing zeros (empty for
// zero).
struct Decimal {
    std::string digits;
    // Where the decimal point falls, counted from the left of `digits`: 12.5 is "125" with scale
    // 2, 1200 is "12" with scale 4, and 0.004 is "4" with scale -2.
    int scale = 0;
    // May be set on a zero (a negative zero, or a small negative rounded away), so code that
    // writes a sign tests IsZero as well.
    bool negative = false;
    bool IsZero() const { return digits.empty(); }
};

// Restores the Decimal invariant. Each leading zero dropped lowers the scale by one; trailing
// zeros carry no value, so dropping them leaves it alone. "0012500" with scale 4 becomes "125"
// with scale 2, still 12.5.
void Trim(Decimal& n) {
    size_t lead = n.digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        n.digits.clear();
        n.scale = 0;
        return;
    }
    n.digits.erase(0, lead);
    n.scale -= static_cast<int>(lead);
    n.digits.erase(n.digits.find_last_not_of('0') + 1);
}

Decimal FromUnsigned(uint64_t magnitude, bool negative) {
    Decimal n;
    n.digits = std::to_string(magnitude);
    // With the point after the last digit the scale is the digit count. It is taken before Trim,
    // which then strips 1200 to "12" and keeps scale 4.
    n.scale = static_cast<int>(n.digits.size());
    n.negative = negative;
    Trim(n);
    return n;
}

// The shortest digits that read back as the same float or double.
template <class T>
Decimal FromFloating(T value) {
    Decimal n;
    n.negative = std::signbit(value);
    T magnitude = std::fabs(value);
    if (magnitude == 0) return n;
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same T, so T
    // matters: 0.1f yields the single digit 1 as a float, but a long tail if widened to double
    // first.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') n.digits += c;
    // Scientific text has one digit before the point and Decimal has none, hence the + 1: 12.5
    // prints as 1.25e+01 and gets scale 2.
    n.scale = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    Trim(n);
    return n;
}

// Keeps the first `position` digits, rounding half away from zero. A position left of every digit
// gives zero.
void Round(Decimal& n, int position) {
    int size = static_cast<int>(n.digits.size());
    // Fewer digits than asked for: nothing to round, and the layout code supplies the zeros.
    if (position >= size) return;
    if (position < 0) {
        n.digits.clear();
        n.scale = 0;
        return;
    }
    // Decides on the decimal digits, not the binary value: 2.675 to two decimals is "2675" cut at
    // 3, where the 5 rounds it up to 2.68. Position 0 is valid too: 0.6 to no decimals looks at
    // the 6 and becomes 1.
    bool up = n.digits[static_cast<size_t>(position)] >= '5';
    n.digits.resize(static_cast<size_t>(position));
    if (up) {
        int i = position;
        // Carries through trailing nines, which turn into zeros and can simply be dropped. 19.96
        // to one decimal leaves "199", skips both nines and raises the 1, giving "2" with scale 2,
        // or 20.
        while (i > 0 && n.digits[static_cast<size_t>(i - 1)] == '9')
            --i;
        n.digits.resize(static_cast<size_t>(i));
        if (i > 0) {
            ++n.digits[static_cast<size_t>(i - 1)];
        } else {
            // Every kept digit was a 9, or none was kept, so the number gains a place: 9.96 to one
            // decimal becomes "1" with scale 2, or 10.
            n.digits.assign(1, '1');
            ++n.scale;
        }
    }
    Trim(n);
}

// Reads '0' on both sides of the stored digits, so callers can index by place. For 0.004 (scale
// -2) the fraction starts at index -2 and reads 0, 0, 4.
char DigitAt(const Decimal& n, int index) {
    return index >= 0 && index < static_cast<int>(n.digits.size()) ? n.digits[static_cast<size_t>(index)]
                                                                   : '0';
}

// Integer part (with "," every three digits when grouped), then `decimals` fraction digits.
std::string Fixed(const Decimal& n, int decimals, bool grouped) {
    std::string out;
    if (n.scale <= 0) {
        out.push_back('0');
    } else {
        for (int i = 0; i < n.scale; ++i) {
            out += DigitAt(n, i);
            int left = n.scale - 1 - i;
            // `left` is the number of integer digits still to come, so 1234567 gets its commas
            // after the 1 and the 4.
            if (grouped && left > 0 && left % 3 == 0) out += ',';
        }
    }
    if (decimals > 0) {
        out += '.';
        for (int k = 0; k < decimals; ++k)
            out += DigitAt(n, n.scale + k);
    }
    return out;
}

// `minDigits` pads with zeros and never cuts. A negative exponent shows its minus whatever
// `positiveSign` says.
void AppendExponent(std::string& out, int exponent, char symbol, int minDigits, bool positiveSign) {
    out += symbol;
    if (exponent < 0)
        out += '-';
    else if (positiveSign)
        out += '+';
    out += fmt::format("{:0{}}", std::abs(exponent), minDigits);
}

// The general format: fixed or scientific, whichever is shorter for the digits we have.
std::string General(const Decimal& n, int maxDigits, char exponentSymbol) {
    if (n.IsZero()) return "0";
    int position = n.scale;
    // Scientific when the integer part needs more than maxDigits digits, or more than three zeros
    // follow the point: 0.0001 (scale -3) stays fixed, 0.00001 becomes 1E-05.
    bool scientific = position > maxDigits || position < -3;
    if (scientific) position = 1;
    std::string out;
    size_t next = 0;
    // `position` counts down the integer digits still to write; a negative one is the number of
    // zeros between the point and the first digit.
    if (position > 0) {
        for (; position > 0; --position)
            out += next < n.digits.size() ? n.digits[next++] : '0';
    } else {
        out += '0';
    }
    if (next < n.digits.size() || position < 0) {
        out += '.';
        for (; position < 0; ++position)
            out += '0';
        out.append(n.digits, next);
    }
    if (scientific) AppendExponent(out, n.scale - 1, exponentSymbol, 2, true);
    return out;
}

struct Number {
    Decimal value;
    bool integer = false;
    bool isFloat = false;
    // The original argument, needed by 'X' for its raw bits and width. Not owned; it has to
    // outlive the formatting call.
    const FormatArg* arg = nullptr;
};

std::string Hex(const FormatArg& a, int precision, bool upper) {
    uint64_t bits = a.kind == FormatArg::Kind::Signed ? static_cast<uint64_t>(a.i) : a.u;
    // A signed value was sign-extended to 64 bits, so it is cut back to its own width: -1 in 8
    // bits prints FF, not sixteen Fs. The test keeps out a shift by 64, which is undefined.
    if (a.bits < 64) bits &= (uint64_t{1} << a.bits) - 1;
    return upper ? fmt::format("{:0{}X}", bits, precision) : fmt::format("{:0{}x}", bits, precision);
}

// Handles one letter with an optional precision, where -1 means none was given. `number` is a
// copy, so rounding it in place does not reach the caller.
std::string Standard(Number number, char symbol, int precision, std::string_view format) {
    Decimal& n = number.value;
    char upper = static_cast<char>(symbol & ~0x20);
    // Looks at `n` when called, after rounding, so -0.001 with F2 gives "0.00" without a minus.
    auto sign = [&](std::string text) { return n.negative && !n.IsZero() ? "-" + text : text; };
    switch (upper) {
    case 'F':
    case 'N': {
        int decimals = precision < 0 ? 2 : precision;
        // scale + decimals is the count of digits up to the last wanted decimal. 1234.567 with N2
        // has scale 4, keeps 6 digits and prints 1,234.57.
        Round(n, n.scale + decimals);
        return sign(Fixed(n, decimals, upper == 'N'));
    }
    case 'P': {
        int decimals = precision < 0 ? 2 : precision;
        // Moving the point two places multiplies by 100 without touching the digits: 0.125 becomes
        // 12.50 %. Zero is left out because its scale must stay 0, or Fixed would print "00.00".
        if (!n.IsZero()) n.scale += 2;
        Round(n, n.scale + decimals);
        return sign(Fixed(n, decimals, true) + " %");
    }
    case 'C': {
        int decimals = precision < 0 ? 2 : precision;
        Round(n, n.scale + decimals);
        std::string text = "\u00a4" + Fixed(n, decimals, true);
        // Negative amounts go in parentheses instead of taking a minus, unless they rounded to
        // zero.
        return n.negative && !n.IsZero() ? "(" + text + ")" : text;
    }
    case 'E': {
        int decimals = precision < 0 ? 6 : precision;
        // One digit stands before the point, so E2 keeps three. A carry raises the scale, which
        // the exponent then follows: 9.996 becomes 1.00E+001.
        Round(n, decimals + 1);
        std::string out(1, DigitAt(n, 0));
        if (decimals > 0) {
            out += '.';
            for (int k = 1; k <= decimals; ++k)
                out += DigitAt(n, k);
        }
        AppendExponent(out, n.IsZero() ? 0 : n.scale - 1, symbol, 3, true);
        return sign(out);
    }
    case 'G':
    case 'R': {
        char e = symbol == 'g' || symbol == 'r' ? 'e' : 'E';
        // A precision counts significant digits: 1234.5 with G3 rounds to 123 with scale 4, which
        // exceeds 3 and prints 1.23E+03. 'R' ignores its precision, and G0 acts as plain G.
        if (upper == 'G' && precision > 0) {
            Round(n, precision);
            return sign(General(n, precision, e));
        }
        if (number.integer) return sign(Fixed(n, 0, false));
        // The digits are already the shortest exact ones, so nothing is rounded here; the limit
        // just decides when a large number turns scientific. A float 10000000 has scale 8, above
        // 7, and prints 1E+07.
        int maxDigits = std::max(static_cast<int>(n.digits.size()), number.isFloat ? 7 : 15);
        return sign(General(n, maxDigits, e));
    }
    case 'D': {
        if (!number.integer) throw Bad(format, "'D' needs an integer argument");
        std::string digits = Fixed(n, 0, false);
        // Zeros go in before the sign, which does not count towards the precision: -5 with D3 is
        // -005.
        if (precision > static_cast<int>(digits.size()))
            digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
        return sign(digits);
    }
    case 'X':
        if (!number.integer) throw Bad(format, "'X' needs an integer argument");
        return Hex(*number.arg, precision < 0 ? 0 : precision, symbol == 'X');
    }
    throw Bad(format, fmt::format("unknown standard number format '{}'", symbol));
}

// Start of section `index` of a ';'-separated custom pattern; section 0 when that one is missing or
// empty.
size_t FindSection(std::string_view format, int index) {
    if (index == 0) return 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Semicolons inside quotes or after a backslash are text and do not end a section. The
        // inner loop stops on the closing quote, and the outer ++i steps over it.
        if (c == '\'' || c == '"') {
            while (++i < format.size() && format[i] != c) {
            }
        } else if (c == '\\') {
            ++i;
        } else if (c == ';') {
            if (--index != 0) continue;
            if (i + 1 < format.size() && format[i + 1] != ';') return i + 1;
            return 0;
        }
    }
    return 0;
}

// Lays a number out by a custom pattern in two passes over the chosen section. The first counts
// placeholders, finds the point, commas, percent signs and exponent, and rounds accordingly; the
// second writes text and digits. Both must skip quotes, escapes and exponents alike, or the counts
// stop matching the output.
std::string Custom(Number number, std::string_view format) {
    Decimal& n = number.value;
    int section = static_cast<int>(FindSection(format, n.IsZero() ? 2 : (n.negative ? 1 : 0)));
    int digitCount, decimalPos, firstDigit, lastDigit, thousandPos, thousandCount, scaleAdjust;
    bool thousandSeps, scientific;
    size_t start;
    for (;;) {
        digitCount = 0;
        decimalPos = -1;
        firstDigit = 0x7FFFFFFF;
        lastDigit = 0;
        scientific = false;
        thousandPos = -1;
        thousandCount = 0;
        thousandSeps = false;
        scaleAdjust = 0;
        start = static_cast<size_t>(section);
        for (size_t i = start; i < format.size() && format[i] != ';';) {
            char c = format[i++];
            switch (c) {
            case '#':
                ++digitCount;
                break;
            case '0':
                // Positions are placeholder indexes. firstDigit is the index of the first '0' and
                // lastDigit is one past the last; together they mark the range where zeros are
                // forced out.
                if (firstDigit == 0x7FFFFFFF) firstDigit = digitCount;
                ++digitCount;
                lastDigit = digitCount;
                break;
            case '.':
                if (decimalPos < 0) decimalPos = digitCount;
                break;
            case ',':
                if (digitCount > 0 && decimalPos < 0) {
                    if (thousandPos >= 0) {
                        // Commas in a row at one position are counted together, each worth a
                        // division by 1000. A comma at a later position proves the earlier one was
                        // for grouping.
                        if (thousandPos == digitCount) {
                            ++thousandCount;
                            break;
                        }
                        thousandSeps = true;
                    }
                    thousandPos = digitCount;
                    thousandCount = 1;
                }
                break;
            case '%':
                scaleAdjust += 2;
                break;
            case '\'':
            case '"':
                while (i < format.size() && format[i] != c)
                    ++i;
                if (i >= format.size()) throw Bad(format, fmt::format("unterminated quote {}", c));
                ++i;
                break;
            case '\\':
                if (i >= format.size()) throw Bad(format, "'\\' at the end");
                ++i;
                break;
            case 'E':
            case 'e':
                if ((i < format.size() && format[i] == '0') ||
                    (i + 1 < format.size() && (format[i] == '+' || format[i] == '-') &&
                     format[i + 1] == '0')) {
                    while (++i < format.size() && format[i] == '0') {
                    }
                    scientific = true;
                }
                break;
            }
        }
        if (decimalPos < 0) decimalPos = digitCount;
        if (thousandPos >= 0) {
            // Commas right before the decimal point divide by 1000 each; elsewhere they group.
            if (thousandPos == decimalPos)
                scaleAdjust -= thousandCount * 3;
            else
                thousandSeps = true;
        }
        if (!n.IsZero()) {
            n.scale += scaleAdjust;
            // Scientific patterns keep as many significant digits as there are placeholders;
            // others keep the integer digits plus one digit for each placeholder after the point.
            Round(n, scientific ? digitCount : n.scale + digitCount - decimalPos);
            // A number that rounds away takes the zero section: 0.01 with "0.0;;nil" prints nil.
            // The rescan cannot scale twice, since the value is now zero and skips this block,
            // which also limits it to one repeat.
            if (n.IsZero()) {
                int zeroSection = static_cast<int>(FindSection(format, 2));
                if (zeroSection != section) {
                    section = zeroSection;
                    continue;
                }
            }
        }
        break;
    }

    // From here both are places relative to the point: firstDigit is the number of forced integer
    // digits, lastDigit minus the number of forced decimals. "0.0#" gives 1 and -1.
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int digPos, adjust;
    if (scientific) {
        digPos = decimalPos;
        adjust = 0;
    } else {
        // digPos is the place being written: 1 for units, 0 for the first decimal. `adjust` is
        // positive when the number has more integer digits than the pattern, negative when
        // placeholders on the left have no digit.
        digPos = std::max(n.scale, decimalPos);
        adjust = n.scale - decimalPos;
    }

    // Digit positions (counted from the decimal point) after which a group separator goes.
    std::vector<int> separators;
    if (thousandSeps) {
        // The number of integer digits the value really has; forced zeros can raise it, so "0,000"
        // groups 12 as 0,012.
        int total = digPos + std::min(adjust, 0);
        int digits = std::max(firstDigit, total);
        for (int at = 3; digits > at; at += 3)
            separators.push_back(at);
    }
    // Separators are stored nearest the point first but used from the far end, as writing runs
    // left to right.
    int separator = static_cast<int>(separators.size()) - 1;

    std::string out;
    // A section of its own for negatives supplies its own sign: -5 with "0;(0)" prints (5).
    if (n.negative && section == 0 && !n.IsZero()) out += '-';
    bool decimalWritten = false;
    size_t cur = 0;
    auto nextDigit = [&]() -> char { return cur < n.digits.size() ? n.digits[cur++] : '\0'; };
    auto afterDigit = [&]() {
        if (separator >= 0 && digPos > 1 && digPos == separators[static_cast<size_t>(separator)] + 1) {
            out += ',';
            --separator;
        }
    };
    for (size_t i = start; i < format.size() && format[i] != ';';) {
        char c = format[i++];
        // The point is included for patterns without integer placeholders: ".00" with 12.5 writes
        // the 12 here, which brings digPos to 0, and prints 12.50.
        if (adjust > 0 && (c == '#' || c == '0' || c == '.')) {
            // More integer digits than placeholders: they all go out at the first one.
            while (adjust > 0) {
                char d = nextDigit();
                out += d ? d : '0';
                afterDigit();
                --digPos;
                --adjust;
            }
        }
        switch (c) {
        case '#':
        case '0': {
            char d;
            if (adjust < 0) {
                // A placeholder left of the number's first digit uses up no digit; it prints a
                // zero if it lies within the forced range and nothing otherwise.
                ++adjust;
                d = digPos <= firstDigit ? '0' : '\0';
            } else {
                d = nextDigit();
                if (!d) d = digPos > lastDigit ? '0' : '\0';
            }
            if (d) {
                out += d;
                afterDigit();
            }
            --digPos;
            break;
        }
        case '.':
            // The point counts once all integer places are written, and just the first time.
            if (digPos != 0 || decimalWritten) break;
            // Written only if a decimal follows, forced by '0' or left over in the digits: "0.##"
            // prints 5 as "5", with no trailing point.
            if (lastDigit < 0 || (decimalPos < digitCount && cur < n.digits.size())) {
                out += '.';
                decimalWritten = true;
            }
            break;
        case '%':
            out += '%';
            break;
        case ',':
            break;
        case '\'':
        case '"':
            // The scan of this same section has already thrown on an open quote or a trailing
            // backslash, so the reads here and in the escape case stay inside the pattern.
            while (i < format.size() && format[i] != c)
                out += format[i++];
            ++i;
            break;
        case '\\':
            out += format[i++];
            break;
        case 'E':
        case 'e': {
            bool positiveSign = false;
            int minDigits = 0;
            if (scientific) {
                if (i < format.size() && format[i] == '0') {
                    ++minDigits;
                } else if (i + 1 < format.size() && format[i] == '+' && format[i + 1] == '0') {
                    positiveSign = true;
                } else if (i + 1 < format.size() && format[i] == '-' && format[i + 1] == '0') {
                } else {
                    out += c;
                    break;
                }
                while (++i < format.size() && format[i] == '0')
                    ++minDigits;
                minDigits = std::min(minDigits, 10);
                // The pattern puts decimalPos digits before the point, so the exponent is what
                // remains of the scale: 12345 with "0.00E+00" has scale 5 and prints 1.23E+04.
                AppendExponent(out, n.IsZero() ? 0 : n.scale - decimalPos, c, minDigits, positiveSign);
                // One exponent for each number; a later one is copied as text below, with its sign
                // and zeros, which the scan did not count as placeholders either.
                scientific = false;
            } else {
                out += c;
                if (i < format.size() && (format[i] == '+' || format[i] == '-')) out += format[i++];
                while (i < format.size() && format[i] == '0')
                    out += format[i++];
            }
            break;
        }
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string FormatNumeric(const FormatArg& a, std::string_view format) {
    Number number;
    number.arg = &a;
    switch (a.kind) {
    case FormatArg::Kind::Signed:
        number.integer = true;
        number.value =
            FromUnsigned(a.i < 0 ? 0 - static_cast<uint64_t>(a.i) : static_cast<uint64_t>(a.i), a.i < 0);
        break;
    case FormatArg::Kind::Unsigned:
        number.integer = true;
        number.value = FromUnsigned(a.u, false);
        break;
    case FormatArg::Kind::Float:
    case FormatArg::Kind::Double:
        // NaN and infinity return before the digit conversion, which expects an exponent in the
        // text, and they ignore the format.
        if (std::isnan(a.d)) return "NaN";
        if (std::isinf(a.d)) return a.d > 0 ? "Infinity" : "-Infinity";
        number.isFloat = a.kind == FormatArg::Kind::Float;
        // Narrowed back to float so that the digits are the shortest for a float.
        number.value = number.isFloat ? FromFloating(static_cast<float>(a.d)) : FromFloating(a.d);
        break;
    default:
        break;
    }
    if (format.empty()) return Standard(number, 'G', -1, format);
    char first = format[0];
    bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    // A letter followed by at most three digits is a standard format, such as F2; anything else,
    // such as 0.00, is read as a custom pattern.
    if (letter && format.size() <= 4) {
        int precision = -1;
        bool digits = true;
        for (size_t k = 1; k < format.size(); ++k)
            digits = digits && format[k] >= '0' && format[k] <= '9';
        if (digits) {
            if (format.size() > 1) precision = std::atoi(std::string(format.substr(1)).c_str());
            return Standard(number, first, precision, format);
        }
    }
    return Custom(number, format);
}

size_t CodePoints(std::string_view text) {
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

} // namespace

// Splits the span into days, hours, minutes, seconds and leftover ticks, then writes a standard
// form or a custom pattern. The parts come from the magnitude: the standard forms put the sign in
// front, while a custom pattern writes none.
std::string FormatTimeSpan(TimeSpan span, std::string_view format) {
    int64_t ticks = span.Ticks();
    bool negative = ticks < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    uint64_t days = magnitude / TimeSpan::TicksPerDay;
    uint64_t hours = magnitude / TimeSpan::TicksPerHour % 24;
    uint64_t minutes = magnitude / TimeSpan::TicksPerMinute % 60;
    uint64_t seconds = magnitude / TimeSpan::TicksPerSecond % 60;
    uint64_t fraction = magnitude % TimeSpan::TicksPerSecond;
    const char* sign = negative ? "-" : "";

    if (format.empty() || format == "c" || format == "t" || format == "T") {
        std::string out = sign;
        if (days > 0) out += fmt::format("{}.", days);
        out += fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
        // The leftover ticks print as seven digits. Minus 1 day 2:03:04.5 reads
        // -1.02:03:04.5000000 here and -1:2:03:04.5 with "g".
        if (fraction > 0) out += fmt::format(".{:07}", fraction);
        return out;
    }
    if (format == "g") {
        std::string out = sign;
        if (days > 0) out += fmt::format("{}:", days);
        out += fmt::format("{}:{:02}:{:02}", hours, minutes, seconds);
        if (fraction > 0) {
            std::string f = fmt::format("{:07}", fraction);
            f.erase(f.find_last_not_of('0') + 1);
            out += "." + f;
        }
        return out;
    }
    if (format == "G")
        return fmt::format("{}{}:{:02}:{:02}:{:02}.{:07}", sign, days, hours, minutes, seconds, fraction);

    std::string out;
    size_t i = 0;
    // Length of the run of `c` starting at i. Each case leaves in `n` the number of pattern
    // characters it used, and the loop advances by that much.
    auto repeat = [&](char c) {
        size_t n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        return static_cast<int>(n);
    };
    auto bad = [&](std::string_view why) {
        return std::invalid_argument(fmt::format("time span format '{}': {}", format, why));
    };
    while (i < format.size()) {
        char c = format[i];
        int n = 1;
        switch (c) {
        case 'd':
            n = repeat(c);
            if (n > 8) throw bad("more than 8 'd'");
            out += fmt::format("{:0{}}", days, n);
            break;
        case 'h':
        case 'm':
        case 's':
            n = repeat(c);
            if (n > 2) throw bad(fmt::format("more than 2 '{}'", c));
            out += fmt::format("{:0{}}", c == 'h' ? hours : (c == 'm' ? minutes : seconds), n);
            break;
        case 'f':
        case 'F': {
            n = repeat(c);
            if (n > 7) throw bad(fmt::format("more than 7 '{}'", c));
            uint64_t divisor = 1;
            // Cuts the seven digits to n by dividing, without rounding: 5000000 with "fff" is
            // divided by 10000 and gives 500.
            for (int k = n; k < 7; ++k)
                divisor *= 10;
            std::string digits = fmt::format("{:0{}}", fraction / divisor, n);
            // Drops trailing zeros. If all are zeros the search gives npos, npos + 1 wraps to 0,
            // and the whole text goes.
            if (c == 'F') digits.erase(digits.find_last_not_of('0') + 1);
            out += digits;
            break;
        }
        case '\'':
        case '"': {
            size_t end = i + 1;
            while (end < format.size() && format[end] != c)
                out += format[end++];
            if (end >= format.size()) throw bad(fmt::format("unterminated quote {}", c));
            n = static_cast<int>(end - i + 1);
            break;
        }
        case '%':
            // '%' writes nothing itself; the next turn of the loop handles the specifier after it.
            if (i + 1 >= format.size() || format[i + 1] == '%')
                throw bad("'%' must be followed by a specifier");
            break;
        case '\\':
            if (i + 1 >= format.size()) throw bad("'\\' at the end");
            out += format[i + 1];
            n = 2;
            break;
        default:
            // Separators are not implied, so a colon has to be written as \: or in quotes.
            throw bad(fmt::format("'{}' must be quoted or escaped", c));
        }
        i += static_cast<size_t>(n);
    }
    return out;
}

// Booleans, characters and strings ignore the format. Time spans and dates are rebuilt from the
// integer field; the remaining kinds are numbers.
std::string FormatValue(const FormatArg& value, std::string_view format) {
    switch (value.kind) {
    case FormatArg::Kind::Bool:
        return value.b ? "True" : "False";
    case FormatArg::Kind::Char:
        return std::string(1, value.c);
    case FormatArg::Kind::String:
        return std::string(value.s);
    case FormatArg::Kind::TimeSpan:
        return FormatTimeSpan(TimeSpan(value.i), format);
    case FormatArg::Kind::DateTime:
        return DateTime(value.i).ToString(format);
    default:
        return FormatNumeric(value, format);
    }
}

std::string FormatNumber(double value, std::string_view pattern) {
    return FormatValue(detail::MakeFormatArg(value), pattern);
}

namespace detail {

// Copies text through, turns doubled braces into single ones and replaces each item by its
// formatted argument. "{0,8:F2}" with 3.14159 gives 3.14 after four spaces. Arguments may repeat
// or go unused, but an index past the end throws.
std::string FormatComposite(std::string_view composite, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(composite.size() + 16 * args.size());
    size_t i = 0;
    auto bad = [&](std::string_view why) {
        return std::invalid_argument(fmt::format("composite format '{}': {}", composite, why));
    };
    auto skipSpaces = [&] {
        while (i < composite.size() && composite[i] == ' ')
            ++i;
    };
    auto readNumber = [&](int& value) {
        size_t begin = i;
        int64_t v = 0;
        while (i < composite.size() && composite[i] >= '0' && composite[i] <= '9') {
            v = v * 10 + (composite[i] - '0');
            // The cap is tested after each digit, so `v` cannot overflow, and it also bounds how
            // much padding a width can ask for.
            if (v > 1'000'000) throw bad(fmt::format("number at position {} is too large", begin));
            ++i;
        }
        value = static_cast<int>(v);
        return i > begin;
    };
    while (i < composite.size()) {
        char c = composite[i];
        if (c == '}') {
            if (i + 1 < composite.size() && composite[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw bad(fmt::format("unmatched '}}' at position {}", i));
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < composite.size() && composite[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        size_t itemStart = i++;
        int index = 0;
        if (!readNumber(index))
            throw bad(fmt::format("format item at position {} has no argument index", itemStart));
        skipSpaces();
        int width = 0;
        bool leftAlign = false;
        if (i < composite.size() && composite[i] == ',') {
            ++i;
            skipSpaces();
            if (i < composite.size() && composite[i] == '-') {
                leftAlign = true;
                ++i;
            }
            if (!readNumber(width))
                throw bad(fmt::format("format item at position {} has no alignment after ','", itemStart));
            skipSpaces();
        }
        std::string_view itemFormat;
        if (i < composite.size() && composite[i] == ':') {
            size_t begin = ++i;
            // The item's format runs to the first closing brace, so it cannot contain braces
            // itself, not even doubled ones.
            while (i < composite.size() && composite[i] != '}') {
                if (composite[i] == '{')
                    throw bad(fmt::format("'{{' inside the format of the item at position {}", itemStart));
                ++i;
            }
            itemFormat = composite.substr(begin, i - begin);
        }
        if (i >= composite.size() || composite[i] != '}')
            throw bad(fmt::format("format item at position {} is not closed by '}}'", itemStart));
        ++i;
        if (static_cast<size_t>(index) >= args.size())
            throw bad(fmt::format("item {{{}}} but only {} argument(s)", index, args.size()));
        std::string text = FormatValue(args[static_cast<size_t>(index)], itemFormat);
        size_t length = CodePoints(text);
        // Compared before subtracting because the sizes are unsigned and would wrap. Text wider
        // than the field is kept whole.
        size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
        if (!leftAlign) out.append(pad, ' ');
        out += text;
        if (leftAlign) out.append(pad, ' ');
    }
    return out;
}

} // namespace detail

} // namespace engine
