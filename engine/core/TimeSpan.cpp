/*
 * Implements 100-nanosecond time arithmetic and the conversion between tick counts, calendar dates
 * and text. Spans saturate through the helpers at the top, while dates pass through the clamping
 * tick constructor. Calendar fields are not stored: GetDate derives them from the day number, and
 * the date constructor does the inverse with the same month tables. Formatting first expands a
 * one-letter format into a custom pattern, then walks that pattern one token at a time.
 */
#include "engine/core/TimeSpan.h"

#include "engine/core/Format.h"

#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <stdexcept>

namespace engine {

namespace {

// A sum overflows only when both operands have the same sign, so the sign of b alone tells which
// limit was passed.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

// A difference overflows only when the signs differ, so a negative b means the result went past
// the top.
int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
    return r;
}

// Rounds half away from zero and saturates; NaN gives 0.
int64_t DoubleToTicks(double ticks) {
    if (std::isnan(ticks)) return 0;
    double r = std::round(ticks);
    // Both limits are tested before the cast, because converting a double outside the int64 range
    // is undefined. The literal is 2^63, one more than INT64_MAX, hence >= here.
    if (r >= 9.2233720368547758e18) return INT64_MAX;
    if (r <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(r);
}

// Entry m - 1 holds the days before month m, and entry 12 the whole year, so days[m] - days[m - 1]
// is the length of month m.
constexpr int kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr int64_t kDaysPer400Years = 146097;
constexpr int64_t kDaysPer100Years = 36524;
constexpr int64_t kDaysPer4Years = 1461;

constexpr const char* kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

// An unknown letter gives an empty view, which ToString turns into an exception. GMT is quoted in
// the R pattern because its M would otherwise print the month.
std::string_view StandardDatePattern(char c) {
    switch (c) {
    case 'd':
        return "MM/dd/yyyy";
    case 'D':
        return "dddd, dd MMMM yyyy";
    case 'f':
        return "dddd, dd MMMM yyyy HH:mm";
    case 'F':
        return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g':
        return "MM/dd/yyyy HH:mm";
    case 'G':
        return "MM/dd/yyyy HH:mm:ss";
    case 'M':
    case 'm':
        return "MMMM dd";
    case 'O':
    case 'o':
        return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case 'R':
    case 'r':
        return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's':
        return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't':
        return "HH:mm";
    case 'T':
        return "HH:mm:ss";
    case 'u':
        return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'U':
        return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'y':
    case 'Y':
        return "yyyy MMMM";
    }
    return {};
}

// The width is a minimum: 7 with two digits gives "07", but 12 with one digit still gives "12".
void AppendPadded(std::string& out, int64_t value, int digits) {
    out += fmt::format("{:0{}}", value, digits);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TimeSpan

TimeSpan TimeSpan::FromUnits(double value, int64_t ticksPerUnit) {
    // The product is taken in double, so 1.5 seconds gives 15,000,000 ticks; beyond 2^53 ticks,
    // single ticks are no longer exact.
    return TimeSpan(DoubleToTicks(value * static_cast<double>(ticksPerUnit)));
}

TimeSpan TimeSpan::Duration() const {
    return _ticks < 0 ? Negate() : *this;
}

TimeSpan TimeSpan::Negate() const {
    // INT64_MIN has no positive counterpart, so it becomes INT64_MAX; negating that again gives
    // INT64_MIN + 1.
    return TimeSpan(_ticks == INT64_MIN ? INT64_MAX : -_ticks);
}

std::string TimeSpan::ToString(std::string_view format) const {
    return FormatTimeSpan(*this, format);
}

TimeSpan& TimeSpan::operator+=(TimeSpan other) {
    _ticks = SaturatingAdd(_ticks, other._ticks);
    return *this;
}

TimeSpan& TimeSpan::operator-=(TimeSpan other) {
    // Subtracts directly instead of adding the negation: -1 minus INT64_MIN is exactly INT64_MAX,
    // while a saturated negation would end one tick short.
    _ticks = SaturatingSub(_ticks, other._ticks);
    return *this;
}

TimeSpan operator*(TimeSpan a, double k) {
    return TimeSpan(DoubleToTicks(static_cast<double>(a._ticks) * k));
}

TimeSpan operator/(TimeSpan a, double k) {
    // Dividing by zero raises no error: a nonzero span saturates by sign, and zero over zero is
    // NaN, which becomes a zero span.
    return TimeSpan(DoubleToTicks(static_cast<double>(a._ticks) / k));
}

// ---------------------------------------------------------------------------------------------------
// DateTime

bool DateTime::IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12) throw std::out_of_range(fmt::format("month {} is not 1..12", month));
    const int* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    if (year < 1 || year > 9999) throw std::out_of_range(fmt::format("year {} is not 1..9999", year));
    // DaysInMonth throws for a month outside 1..12, so the table lookup below has a valid index.
    if (day < 1 || day > DaysInMonth(year, month))
        throw std::out_of_range(fmt::format("day {} does not exist in {:04}-{:02}", day, year, month));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw std::out_of_range(
            fmt::format("time {:02}:{:02}:{:02}.{:03} does not exist", hour, minute, second, millisecond));
    const int* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    int64_t y = year - 1;
    // Whole days since 0001-01-01: 365 per completed year plus its leap days, then the days before
    // this month and this day. For 1970-01-01, 718685 + 492 - 19 + 4 + 0 + 1 - 1 = 719162.
    int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
    _ticks = n * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
             second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::FromUnixSeconds(int64_t seconds) {
    constexpr int64_t minSeconds = -UnixEpochTicks / TimeSpan::TicksPerSecond;
    constexpr int64_t maxSeconds = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerSecond;
    // The range is checked before multiplying, since a large count would overflow int64 ahead of
    // the constructor's clamp.
    if (seconds < minSeconds) return MinValue;
    if (seconds > maxSeconds) return MaxValue;
    return DateTime(UnixEpochTicks + seconds * TimeSpan::TicksPerSecond);
}

DateTime DateTime::FromUnixMilliseconds(int64_t milliseconds) {
    constexpr int64_t minMs = -UnixEpochTicks / TimeSpan::TicksPerMillisecond;
    constexpr int64_t maxMs = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerMillisecond;
    if (milliseconds < minMs) return MinValue;
    if (milliseconds > maxMs) return MaxValue;
    return DateTime(UnixEpochTicks + milliseconds * TimeSpan::TicksPerMillisecond);
}

int64_t DateTime::ToUnixSeconds() const {
    int64_t t = _ticks - UnixEpochTicks;
    int64_t s = t / TimeSpan::TicksPerSecond;
    // Division truncates toward zero, so a negative remainder needs one step down: one tick before
    // 1970 gives quotient 0 and remainder -1, hence second -1.
    return (t % TimeSpan::TicksPerSecond < 0) ? s - 1 : s;
}

int64_t DateTime::ToUnixMilliseconds() const {
    int64_t t = _ticks - UnixEpochTicks;
    int64_t ms = t / TimeSpan::TicksPerMillisecond;
    return (t % TimeSpan::TicksPerMillisecond < 0) ? ms - 1 : ms;
}

DateTime DateTime::UtcNowSystem() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    // The clock's own period depends on the platform, so it is converted to ticks before the epoch
    // offset is added.
    auto sinceEpoch = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return DateTime(UnixEpochTicks + sinceEpoch.count());
}

// Peels off 400-, 100-, 4- and 1-year blocks, leaving n as the zero-based day of the year. Day
// 719162 gives 4, 3, 17 and 1 with 0 left, so 1600 + 300 + 68 + 1 + 1 = 1970.
void DateTime::GetDate(int& year, int& month, int& day) const {
    int64_t n = _ticks / TimeSpan::TicksPerDay;
    int64_t y400 = n / kDaysPer400Years;
    n -= y400 * kDaysPer400Years;
    int64_t y100 = n / kDaysPer100Years;
    // Day 146096 of the cycle divides to 4 because the fourth century is one day longer.
    if (y100 == 4) y100 = 3; // the last day of a 400-year cycle
    n -= y100 * kDaysPer100Years;
    int64_t y4 = n / kDaysPer4Years;
    n -= y4 * kDaysPer4Years;
    int64_t y1 = n / 365;
    if (y1 == 4) y1 = 3; // the last day of a leap cycle
    n -= y1 * 365;
    year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    int m = 1;
    // Stops at the first month whose end lies beyond n. With n = 59, a leap year gives February 29
    // and a common year March 1.
    while (n >= days[m])
        ++m;
    month = m;
    day = static_cast<int>(n - days[m - 1] + 1);
}

int DateTime::Year() const {
    int y, m, d;
    GetDate(y, m, d);
    return y;
}

int DateTime::Month() const {
    int y, m, d;
    GetDate(y, m, d);
    return m;
}

int DateTime::Day() const {
    int y, m, d;
    GetDate(y, m, d);
    return d;
}

int DateTime::DayOfYear() const {
    int y, m, d;
    GetDate(y, m, d);
    return (IsLeapYear(y) ? kDaysToMonth366 : kDaysToMonth365)[m - 1] + d;
}

std::string DateTime::ToString(std::string_view format) const {
    if (format.empty()) format = "G";
    // A single character is looked up only as a standard format, so "H" alone throws while "%H"
    // prints the hour.
    if (format.size() == 1) {
        std::string_view pattern = StandardDatePattern(format[0]);
        if (pattern.empty()) throw std::invalid_argument(fmt::format("unknown date format '{}'", format));
        format = pattern;
    }
    int year, month, day;
    GetDate(year, month, day);
    int hour = Hour();
    int64_t fraction = _ticks % TimeSpan::TicksPerSecond;

    std::string out;
    size_t i = 0;
    // Length of the run of c starting at i, which selects the form of the specifier.
    auto repeat = [&](char c) {
        size_t n = 1;
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        return static_cast<int>(n);
    };
    auto bad = [&](std::string_view why) {
        return std::invalid_argument(fmt::format("date format '{}': {}", format, why));
    };
    while (i < format.size()) {
        char c = format[i];
        int n = 1;
        switch (c) {
        case 'y':
            n = repeat(c);
            // Year 2007 prints as "7" for y, "07" for yy and "2007" for yyyy.
            if (n <= 2)
                AppendPadded(out, year % 100, n);
            else
                AppendPadded(out, year, n);
            break;
        case 'M':
            n = repeat(c);
            if (n <= 2)
                AppendPadded(out, month, n);
            else if (n == 3)
                out.append(kMonthNames[month - 1], 3);
            else
                out += kMonthNames[month - 1];
            break;
        case 'd':
            n = repeat(c);
            if (n <= 2)
                AppendPadded(out, day, n);
            else if (n == 3)
                out.append(kDayNames[DayOfWeek()], 3);
            else
                out += kDayNames[DayOfWeek()];
            break;
        case 'h':
            n = repeat(c);
            // Hours 0 and 12 both print as 12, and 13 prints as 1.
            AppendPadded(out, hour % 12 == 0 ? 12 : hour % 12, n >= 2 ? 2 : 1);
            break;
        case 'H':
            n = repeat(c);
            AppendPadded(out, hour, n >= 2 ? 2 : 1);
            break;
        case 'm':
            n = repeat(c);
            AppendPadded(out, Minute(), n >= 2 ? 2 : 1);
            break;
        case 's':
            n = repeat(c);
            AppendPadded(out, Second(), n >= 2 ? 2 : 1);
            break;
        case 'f':
        case 'F': {
            n = repeat(c);
            if (n > 7) throw bad("more than 7 fraction digits");
            // Keeps the leading n of seven digits by truncating: a fraction of 1,234,567 ticks
            // with fff is divided by 10,000 and prints "123".
            int64_t divisor = 1;
            for (int k = n; k < 7; ++k)
                divisor *= 10;
            std::string digits = fmt::format("{:0{}}", fraction / divisor, n);
            if (c == 'F') {
                while (!digits.empty() && digits.back() == '0')
                    digits.pop_back();
                // No fraction at all: drop the separator that would introduce it.
                if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
            }
            out += digits;
            break;
        }
        case 't':
            n = repeat(c);
            if (n == 1)
                out += hour < 12 ? 'A' : 'P';
            else
                out += hour < 12 ? "AM" : "PM";
            break;
        case 'g':
            n = repeat(c);
            out += "A.D.";
            break;
        case 'K':
            // The value is UTC, so the zone is a constant here and under z.
            out += 'Z';
            break;
        case 'z':
            n = repeat(c);
            out += n == 1 ? "+0" : (n == 2 ? "+00" : "+00:00");
            break;
        case '\'':
        case '"': {
            size_t end = i + 1;
            while (end < format.size() && format[end] != c) {
                // A backslash inside quotes makes the next character literal, even the closing
                // quote.
                if (format[end] == '\\' && end + 1 < format.size()) ++end;
                out += format[end];
                ++end;
            }
            if (end >= format.size()) throw bad(fmt::format("unterminated quote {}", c));
            // Counts both quote marks, so the scan resumes after the closing one.
            n = static_cast<int>(end - i + 1);
            break;
        }
        case '%':
            // Lets a lone letter be a custom specifier: "%d" is the day, "d" alone is a standard format.
            if (i + 1 >= format.size() || format[i + 1] == '%')
                throw bad("'%' must be followed by a specifier");
            // Nothing is written and n stays 1, so the next pass reads the specifier itself.
            break;
        case '\\':
            if (i + 1 >= format.size()) throw bad("'\\' at the end");
            out += format[i + 1];
            n = 2;
            break;
        default:
            out += c;
            break;
        }
        // Every case leaves n at 1 or more, so the scan always advances.
        i += static_cast<size_t>(n);
    }
    return out;
}

// Clamps twice: the sum saturates at the int64 range, then the constructor limits it to valid
// dates. After a clamp, subtracting the same span does not restore the original date.
DateTime& DateTime::operator+=(TimeSpan span) {
    *this = DateTime(SaturatingAdd(_ticks, span.Ticks()));
    return *this;
}

DateTime& DateTime::operator-=(TimeSpan span) {
    *this = DateTime(SaturatingSub(_ticks, span.Ticks()));
    return *this;
}

} // namespace engine
