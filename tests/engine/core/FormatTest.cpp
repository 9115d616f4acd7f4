/*
 * Pins down the text produced by composite formats, number patterns, time spans and dates,
 * together with the time arithmetic beneath them and the escaping of log text. Most tests are
 * tables of actual and expected strings handed to ExpectAll, while malformed formats go through
 * ThrownMessage so that the error text can be checked. The date tests also compare the calendar
 * with an independent day count and probe the ends of the range.
 */
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/TimeSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

// The actual text is computed while the table is being built, so a format that throws ends the
// test before any row is compared.
struct Case {
    std::string actual;
    std::string expected;
};

// Uses EXPECT rather than ASSERT, so one run reports every failing row. The printed index is the
// row's position in the table, counted from zero.
void ExpectAll(const std::vector<Case>& cases) {
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].actual, cases[i].expected)
            << "case " << i << " (expected \"" << cases[i].expected << "\")";
}

// Runs f and returns the message of the std::invalid_argument it throws ("" when it does not throw).
template <class F>
std::string ThrownMessage(F&& f) {
    // Only std::invalid_argument is caught. An exception of another type escapes to GoogleTest and
    // fails the test.
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

TEST(FormatTest, CompositeItemsAlignmentAndEscapes) {
    // A positive width pads on the left and a negative one on the right. Padding comes after
    // formatting: 3.14159 with F1 becomes 3.1 and then gets three spaces to fill six. Text longer
    // than the width is kept whole, and doubled braces print as single ones.
    ExpectAll({
        {Format("{0:00}:{1:00}", 5, 7), "05:07"},
        {Format("{1} before {0}", "a", "b"), "b before a"},
        {Format("{0}{0}", 3), "33"},
        {Format("[{0,5}]", 42), "[   42]"},
        {Format("[{0,-5}]", 42), "[42   ]"},
        {Format("[{0, 6:F1}]", 3.14159), "[   3.1]"},
        {Format("[{0,2}]", "toolong"), "[toolong]"},
        {Format("[{0,4}]", "\u00e9t\u00e9"), "[ \u00e9t\u00e9]"}, // width counts characters, not bytes
        {Format("{{0}} {0} }}{{", 1), "{0} 1 }{"},
        {Format("no items"), "no items"},
    });
}

TEST(FormatTest, DefaultTextOfEachArgumentType) {
    std::string owned = "owned";
    // A null C string is accepted as an argument and adds no text, as the last row shows.
    const char* none = nullptr;
    // Floating-point values print the shortest digits that read back as the same value in their
    // own type, so 0.1f and 0.1 both give 0.1 while 0.1 + 0.2 needs 17 digits. Exponent form
    // starts at 1E+15 for double and is already used at 1E+07 for float; on the small side 0.0001
    // stays plain and 0.00001 does not.
    ExpectAll({
        {Format("{0}", 123456789), "123456789"},
        {Format("{0}", int64_t{INT64_MIN}), "-9223372036854775808"},
        {Format("{0}", uint64_t{UINT64_MAX}), "18446744073709551615"},
        {Format("{0}", 0.1f), "0.1"},
        {Format("{0}", 0.1), "0.1"},
        {Format("{0}", 2.5f), "2.5"},
        {Format("{0}", 1.0 / 3.0), "0.3333333333333333"},
        {Format("{0}", 0.1 + 0.2), "0.30000000000000004"},
        {Format("{0}", 1e15), "1E+15"},
        {Format("{0}", 123456789012345.0), "123456789012345"},
        {Format("{0}", 0.0001), "0.0001"},
        {Format("{0}", 0.00001), "1E-05"},
        {Format("{0}", 1e7f), "1E+07"},
        {Format("{0}", -60.0), "-60"},
        {Format("{0}", 0.0), "0"},
        {Format("{0}", std::nan("")), "NaN"},
        {Format("{0}", -std::numeric_limits<double>::infinity()), "-Infinity"},
        {Format("{0} {1}", true, false), "True False"},
        {Format("{0}", 'x'), "x"},
        {Format("{0}|{1}|{2}|{3}", owned, "literal", std::string_view("view"), none), "owned|literal|view|"},
    });
}

TEST(FormatTest, StandardNumberFormats) {
    // Rounding works on the decimal text with halves away from zero: 2.675 gives 2.68 although its
    // binary value lies slightly below. A result that rounds to zero loses its minus sign. P
    // multiplies by 100 first, so 0.256 becomes 25.6 and then 26 %. INT64_MAX must keep all its
    // digits, which a detour through double would lose. Hex width follows the argument's type, so
    // -1 is FF as int8_t and FFFFFFFF as int.
    ExpectAll({
        {Format("{0:F2}", 3.14159), "3.14"},
        {Format("{0:F2}", 2.675), "2.68"},
        {Format("{0:F}", 2.0), "2.00"},
        {Format("{0:F0}", 0.5), "1"},
        {Format("{0:F0}", 2.5), "3"},
        {Format("{0:F0}", -0.5), "-1"},
        {Format("{0:F1}", 9.96), "10.0"},
        {Format("{0:F2}", -0.001), "0.00"},
        {Format("{0:F3}", 7), "7.000"},
        {Format("{0:F1}", 2.35f), "2.4"},
        {Format("{0:N0}", 1234567.891), "1,234,568"},
        {Format("{0:N2}", -1234.5), "-1,234.50"},
        {Format("{0:N0}", 999.5), "1,000"},
        {Format("{0:N0}", INT64_MAX), "9,223,372,036,854,775,807"},
        {Format("{0:N1}", 0.04), "0.0"},
        {Format("{0:P0}", 0.256), "26 %"},
        {Format("{0:P1}", 0.5), "50.0 %"},
        {Format("{0:P}", -0.12345), "-12.35 %"},
        {Format("{0:D3}", 7), "007"},
        {Format("{0:D3}", -7), "-007"},
        {Format("{0:D}", 12345), "12345"},
        {Format("{0:E2}", 12345.0), "1.23E+004"},
        {Format("{0:e}", 0.00012345), "1.234500e-004"},
        {Format("{0:G3}", 12345.0), "1.23E+04"},
        {Format("{0:G3}", 0.5), "0.5"},
        {Format("{0:R}", 0.1 + 0.2), "0.30000000000000004"},
        {Format("{0:X}", 255), "FF"},
        {Format("{0:x4}", 255), "00ff"},
        {Format("{0:X}", int8_t{-1}), "FF"},
        {Format("{0:X}", -1), "FFFFFFFF"},
        {Format("{0:C}", 1234.567), "\u00a41,234.57"},
    });
}

TEST(FormatTest, CustomNumberPatterns) {
    // Commas just before the decimal point each divide by 1000: 1234567 with one comma is 1234.567
    // and prints 1235, with two it prints 1.2. Sections separated by semicolons serve positive,
    // negative and zero values. The negative section prints no sign of its own, an empty one falls
    // back to the first section with a minus, and 0.001 takes the zero section because it rounds
    // to 0.00. FormatNumber and FormatValue take the bare pattern without braces.
    ExpectAll({
        // Halves round away from zero, judged on the value as written.
        {Format("{0:0.0}", 2.25), "2.3"},
        {Format("{0:0.0}", 2.35), "2.4"},
        {Format("{0:0.0}", -2.25), "-2.3"},
        {Format("{0:0.0}", 2.35f), "2.4"},
        {Format("{0:0.00}", 1.005), "1.01"},
        {Format("{0:0}", -0.4), "0"},
        {Format("{0:#.##}", 3.14159), "3.14"},
        {Format("{0:#.##}", 2.0), "2"},
        {Format("{0:#.##}", 0.5), ".5"},
        {Format("{0:#.##}", 0.0), ""},
        {Format("{0:00.00}", 1.5), "01.50"},
        {Format("{0:000}", 12345), "12345"},
        {Format("{0:#,##0}", 1234567), "1,234,567"},
        {Format("{0:#,##0.00}", 0.5), "0.50"},
        {Format("{0:#,#}", 1234567.8), "1,234,568"},
        {Format("{0:0,}", 1234567), "1235"},
        {Format("{0:0,,.0}", 1234567), "1.2"},
        {Format("{0:0.0,,}", 1234567), "1234567.0"}, // commas after the point do not scale
        {Format("{0:0%}", 0.5), "50%"},
        {Format("{0:0.0%}", 0.1234), "12.3%"},
        {Format("{0:0.0E+00}", 12345), "1.2E+04"},
        {Format("{0:0.##e0}", 0.000123), "1.23e-4"},
        {Format("{0:0.00;(0.00);zero}", -1.5), "(1.50)"},
        {Format("{0:0.00;(0.00);zero}", 0), "zero"},
        {Format("{0:0.00;(0.00);zero}", 0.001), "zero"},
        {Format("{0:0.00;;zero}", -1.5), "-1.50"},
        {Format("{0:'x'0' pts'}", 12), "x12 pts"},
        {Format("{0:\\#0}", 5), "#5"},
        {Format("{0:0x}", 3), "3x"},
        {FormatNumber(0.25, "0.0%"), "25.0%"},
        {FormatNumber(1234.5, "N1"), "1,234.5"},
        {FormatValue(42, "0000"), "0042"},
    });
}

TEST(FormatTest, TimeSpanFormats) {
    TimeSpan minuteFive = TimeSpan::FromSeconds(65);
    // Days, hours, minutes, seconds and milliseconds, in that order.
    TimeSpan longOne = TimeSpan(1, 2, 3, 4, 500);
    TimeSpan dayAndHour = TimeSpan::FromHours(25) + TimeSpan::FromMinutes(2) + TimeSpan::FromSeconds(3);
    // Fractions of a second are cut, not rounded: 1.2999 with one f shows 1.2. Capital F also
    // drops trailing zeros, leaving nothing for a whole second. Custom patterns show no sign, so
    // -65 s prints 01:05, while the default form keeps the minus. Within a composite item,
    // everything after the first colon belongs to the pattern, so a further colon has to be
    // escaped there too.
    ExpectAll({
        {FormatTimeSpan(minuteFive, "mm':'ss"), "01:05"},
        {FormatTimeSpan(minuteFive, "mm\\:ss"), "01:05"},
        {FormatTimeSpan(minuteFive, "%s"), "5"},
        {FormatTimeSpan(minuteFive, "ss"), "05"},
        {FormatTimeSpan(minuteFive, "s"), "5"},
        {FormatTimeSpan(minuteFive, "m"), "1"},
        // Hours is the component: 25 h shows as 01 with a day carried.
        {FormatTimeSpan(dayAndHour, "hh':'mm':'ss"), "01:02:03"},
        {FormatTimeSpan(dayAndHour, "h"), "1"},
        {FormatTimeSpan(TimeSpan::FromDays(3), "dd"), "03"},
        {FormatTimeSpan(dayAndHour, "d'd 'h'h'"), "1d 1h"},
        {FormatTimeSpan(TimeSpan::FromSeconds(1.2345), "fff"), "234"},
        {FormatTimeSpan(TimeSpan::FromSeconds(1.2999), "s\\.f"), "1.2"},
        {FormatTimeSpan(TimeSpan::FromSeconds(1.5), "FFF"), "5"},
        {FormatTimeSpan(TimeSpan::FromSeconds(1), "ssFFF"), "01"},
        {FormatTimeSpan(TimeSpan::FromSeconds(-65), "mm':'ss"), "01:05"},
        {FormatTimeSpan(longOne, "c"), "1.02:03:04.5000000"},
        {FormatTimeSpan(longOne, "g"), "1:2:03:04.5"},
        {FormatTimeSpan(longOne, "G"), "1:02:03:04.5000000"},
        {FormatTimeSpan(TimeSpan::FromSeconds(-65), ""), "-00:01:05"},
        {minuteFive.ToString(), "00:01:05"},
        {Format("{0}", minuteFive), "00:01:05"},
        {Format("{0:mm\\:ss}", minuteFive), "01:05"},
        {Format("[{0,7:%m}]", minuteFive), "[      1]"},
    });
}

TEST(FormatTest, MalformedFormatsThrowNamingTheProblem) {
    // Holds the error text and a fragment it must contain, so the rest of the wording can change
    // without breaking the test.
    struct Bad {
        std::string message;
        std::string mentions;
    } cases[] = {
        {ThrownMessage([] { Format("{0", 1); }), "not closed"},
        {ThrownMessage([] { Format("{0:F2", 1); }), "not closed"},
        {ThrownMessage([] { Format("oops }", 1); }), "unmatched '}'"},
        {ThrownMessage([] { Format("{x}", 1); }), "no argument index"},
        {ThrownMessage([] { Format("{1}", 1); }), "only 1 argument"},
        {ThrownMessage([] { Format("{0,}", 1); }), "alignment"},
        {ThrownMessage([] { Format("{0:Q}", 1); }), "unknown standard number format 'Q'"},
        {ThrownMessage([] { Format("{0:D2}", 1.5); }), "needs an integer"},
        {ThrownMessage([] { Format("{0:'abc}", 1); }), "unterminated quote"},
        {ThrownMessage([] { FormatTimeSpan(TimeSpan::FromSeconds(5), "mm:ss"); }), "':' must be quoted"},
        {ThrownMessage([] { FormatTimeSpan(TimeSpan::FromSeconds(5), "hhh"); }), "more than 2 'h'"},
        {ThrownMessage([] { FormatTimeSpan(TimeSpan::FromSeconds(5), "ffffffff"); }), "more than 7 'f'"},
        {ThrownMessage([] { FormatTimeSpan(TimeSpan::FromSeconds(5), "ss\\"); }), "at the end"},
        {ThrownMessage([] { Format("{0:mm:ss}", TimeSpan::FromSeconds(5)); }), "':' must be quoted"},
        {ThrownMessage([] { DateTime().ToString("Q"); }), "unknown date format 'Q'"},
        {ThrownMessage([] { DateTime().ToString("yyyy 'open"); }), "unterminated quote"},
    };
    for (const Bad& c : cases) {
        // Checked apart from the fragment, so that a format wrongly accepted is reported as not
        // throwing rather than as having the wrong message.
        EXPECT_NE(c.message, "") << "did not throw: " << c.mentions;
        EXPECT_NE(c.message.find(c.mentions), std::string::npos) << c.message;
    }
}

// ---------------------------------------------------------------------------------------------------
// TimeSpan and DateTime

TEST(TimeSpanTest, ComponentsTotalsAndArithmetic) {
    // 25.5 h plus 1.234 s is 1 day, 1 h, 30 min, 1 s and 234 ms. The component getters return
    // these parts, while the Total getters express the whole span in one unit.
    TimeSpan span = TimeSpan::FromHours(25.5) + TimeSpan::FromMilliseconds(1234);
    EXPECT_EQ(span.Days(), 1);
    EXPECT_EQ(span.Hours(), 1);
    EXPECT_EQ(span.Minutes(), 30);
    EXPECT_EQ(span.Seconds(), 1);
    EXPECT_EQ(span.Milliseconds(), 234);
    EXPECT_DOUBLE_EQ(TimeSpan::FromHours(25.5).TotalHours(), 25.5);
    EXPECT_DOUBLE_EQ(TimeSpan::FromMinutes(90).TotalDays(), 90.0 / 1440.0);

    TimeSpan negative = -TimeSpan::FromSeconds(90);
    // Every component carries the sign of the span: -90 s is -1 min and -30 s, not -2 min and +30
    // s.
    EXPECT_EQ(negative.Minutes(), -1);
    EXPECT_EQ(negative.Seconds(), -30);
    EXPECT_EQ(negative.Duration(), TimeSpan::FromSeconds(90));

    // 0.1 s is a million ticks, so one tick is 100 ns.
    EXPECT_EQ(TimeSpan::FromSeconds(0.1).Ticks(), 1'000'000); // rounded, not truncated
    EXPECT_EQ(TimeSpan::FromMilliseconds(1.5).Ticks(), 15'000);
    EXPECT_EQ(TimeSpan::FromSeconds(std::nan("")), TimeSpan::Zero);
    // Values out of range stop at the nearest limit instead of wrapping, in conversion, addition,
    // subtraction and negation alike.
    EXPECT_EQ(TimeSpan::FromDays(1e300), TimeSpan::MaxValue);
    EXPECT_EQ(TimeSpan::MaxValue + TimeSpan(1), TimeSpan::MaxValue);
    EXPECT_EQ(TimeSpan::MinValue - TimeSpan(1), TimeSpan::MinValue);
    EXPECT_EQ(-TimeSpan::MinValue, TimeSpan::MaxValue);
    EXPECT_EQ(TimeSpan::FromSeconds(3) * 2.5, TimeSpan::FromSeconds(7.5));
    EXPECT_DOUBLE_EQ(TimeSpan::FromSeconds(3) / TimeSpan::FromSeconds(2), 1.5);
    EXPECT_LT(TimeSpan::FromSeconds(1), TimeSpan::FromMilliseconds(1001));
    // Three arguments mean hours, minutes and seconds: 3600 + 120 + 3 = 3723. The longer
    // constructors start with days.
    EXPECT_EQ(TimeSpan(1, 2, 3), TimeSpan::FromSeconds(3723));
}

TEST(DateTimeTest, KnownInstantFormats) {
    DateTime t = DateTime::FromUnixSeconds(1'700'000'000) + TimeSpan::FromMilliseconds(45);
    EXPECT_EQ(t.Year(), 2023);
    EXPECT_EQ(t.Month(), 11);
    EXPECT_EQ(t.Day(), 14);
    EXPECT_EQ(t.Hour(), 22);
    EXPECT_EQ(t.Minute(), 13);
    EXPECT_EQ(t.Second(), 20);
    EXPECT_EQ(t.DayOfWeek(), 2); // Tuesday
    // A single letter is a standard format, so d prints the whole date; a percent sign makes it a
    // custom one, and %d prints just the day. On the 12-hour clock 22 becomes 10 and midnight
    // becomes 12. Capital F trims trailing zeros, so 45 ms shows as 045, and when no fraction is
    // left the point before it goes as well.
    ExpectAll({
        {t.ToString("MM/dd/yyyy HH:mm:ss"), "11/14/2023 22:13:20"},
        {t.ToString(), "11/14/2023 22:13:20"},
        {t.ToString("M/d/yy h:mm tt"), "11/14/23 10:13 PM"},
        {t.ToString("yyyy-MM-dd"), "2023-11-14"},
        {t.ToString("dddd, MMMM d"), "Tuesday, November 14"},
        {t.ToString("ddd dd MMM"), "Tue 14 Nov"},
        {t.ToString("'Day' d, \"at\" H\\h"), "Day 14, at 22h"},
        {t.ToString("%d"), "14"},
        {t.ToString("%h"), "10"},
        {t.ToString("HH:mm:ss.fff"), "22:13:20.045"},
        {t.ToString("ss.FFFF"), "20.045"},
        {DateTime(2024, 1, 2, 3, 4, 5).ToString("ss.FFF"), "05"},
        {t.ToString("d"), "11/14/2023"},
        {t.ToString("s"), "2023-11-14T22:13:20"},
        {t.ToString("u"), "2023-11-14 22:13:20Z"},
        {t.ToString("o"), "2023-11-14T22:13:20.0450000Z"},
        {t.ToString("t"), "22:13"},
        {DateTime(2024, 3, 5, 0, 7, 9).ToString("h:m:s t"), "12:7:9 A"},
        {DateTime(7, 1, 1).ToString("yyyy yy y"), "0007 07 7"},
        {Format("{0:yyyy}", t), "2023"},
    });
}

TEST(DateTimeTest, CalendarRoundTripsAcrossCenturiesAndLeapDays) {
    // Walk day by day over two 400-year cycles: every date must follow the previous one and
    // rebuild to the same instant.
    DateTime day(1600, 1, 1);
    // A second calendar kept by hand. It takes only the month lengths from DateTime, so a mistake
    // in turning an instant into a date shows up as a mismatch.
    int year = 1600, month = 1, dayOfMonth = 1;
    while (day.Year() < 2401) {
        // ASSERT ends the walk at the first wrong day, since the days after it would most likely
        // fail too and flood the output.
        ASSERT_EQ(day.Year(), year);
        ASSERT_EQ(day.Month(), month);
        ASSERT_EQ(day.Day(), dayOfMonth);
        ASSERT_EQ(DateTime(year, month, dayOfMonth), day);
        day += TimeSpan::FromDays(1);
        // The month length is looked up before the month advances. After 31 December the day and
        // month go back to 1 and the year moves on.
        if (++dayOfMonth > DateTime::DaysInMonth(year, month)) {
            dayOfMonth = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    // Century years are leap years only when divisible by 400, so 2000 is one and 1900 is not.
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_EQ(DateTime(2000, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
    // The constructor rejects a day, month or hour that does not exist instead of carrying it
    // over: 29 February 2023 does not become 1 March, nor does hour 24 become the next day.
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime(2023, 13, 1), std::out_of_range);
    EXPECT_THROW(DateTime(2023, 1, 1, 24), std::out_of_range);
    EXPECT_EQ(DateTime::MinValue.ToString("yyyy-MM-dd"), "0001-01-01");
    EXPECT_EQ(DateTime::MaxValue.ToString("yyyy-MM-dd HH:mm:ss.fffffff"), "9999-12-31 23:59:59.9999999");
}

TEST(DateTimeTest, UnixTimeAndDifferences) {
    EXPECT_EQ(DateTime::FromUnixSeconds(0), DateTime(1970, 1, 1));
    EXPECT_EQ(DateTime::FromUnixSeconds(-1), DateTime(1969, 12, 31, 23, 59, 59));
    EXPECT_EQ(DateTime::FromUnixSeconds(1'700'000'000).ToUnixSeconds(), 1'700'000'000);
    // Rounded down, also before 1970.
    EXPECT_EQ((DateTime(1970, 1, 1) - TimeSpan::FromMilliseconds(1)).ToUnixSeconds(), -1);
    // Truncation toward zero would agree here, 999 ms giving 0, but would also turn the -1 ms
    // above into 0 instead of -1.
    EXPECT_EQ((DateTime(1970, 1, 1) + TimeSpan::FromMilliseconds(999)).ToUnixSeconds(), 0);
    EXPECT_EQ(DateTime::FromUnixMilliseconds(1500).ToUnixMilliseconds(), 1500);
    // Unlike the constructor, conversion and arithmetic do not throw out of range; they stop at
    // the first or last representable instant.
    EXPECT_EQ(DateTime::FromUnixSeconds(INT64_MAX), DateTime::MaxValue);
    EXPECT_EQ(DateTime::FromUnixSeconds(INT64_MIN), DateTime::MinValue);
    EXPECT_EQ(DateTime::MaxValue + TimeSpan::FromDays(1), DateTime::MaxValue);

    DateTime a(2024, 2, 28, 12, 0, 0), b(2024, 3, 1, 18, 30, 0);
    // 2024 is a leap year, so noon on 28 February to noon on 1 March is two days, and 6 h 30 min
    // remain.
    EXPECT_EQ(b - a, TimeSpan(2, 6, 30, 0));
    EXPECT_EQ(a + (b - a), b);
    EXPECT_LT(a, b);
    EXPECT_EQ(b.Date(), DateTime(2024, 3, 1));
    EXPECT_EQ(b.TimeOfDay(), TimeSpan(18, 30, 0));

    // The real clock is at least plausible (no duration is measured).
    EXPECT_GE(DateTime::UtcNowSystem().Year(), 2024);
}

} // namespace
} // namespace engine

// Well-formed UTF-8 characters pass through unchanged, while control characters and malformed
// sequences are written byte by byte as \x and two lowercase hex digits.
TEST(LogPrintable, KeepsUtf8AndEscapesEverythingElse) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // The row with the embedded NUL gives its length, 6, because a string built from the bare
    // literal would end after the first letter.
    const Case cases[] = {
        {"plain, text", "plain, text"},
        {"caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80"},
        {std::string("a\0b\n\x1b\x7f", 6), "a\\x00b\\x0a\\x1b\\x7f"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc3", "\\xc3"},                   // cut short
        {"\xc0\xaf", "\\xc0\\xaf"},          // an overlong form
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"}, // a surrogate
        {"\xc2\x85", "\\xc2\\x85"},          // a C1 control
        {"\xe2\x82", "\\xe2\\x82"},          // a three-byte form cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::Log::Printable(c.text), c.shown) << c.shown;
}
