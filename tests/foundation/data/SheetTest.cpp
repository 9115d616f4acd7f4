/*
 * Checks the two steps that turn sheet text into tables: Prepare normalizes line ends, replaces
 * the special characters in quoted cells with markers and trims the whole, then ParseNumbers or
 * ParseTexts splits the result into rows by key. The parsers rely on the first step, since a bare
 * comma or line break always separates cells or rows for them.
 */
#include "foundation/data/Sheet.h"

#include <gtest/gtest.h>

using Korvane::Sheet;

TEST(SheetTest, PreparationCases) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // A quoted stretch is replaced wherever its text stands in the sheet. The run ",b," with its
    // quotes, taken from row k, is also found between "a" and "c" in row x, so that row keeps only
    // its outer quotes. In the overlapping case the leftmost match uses up the quote the middle
    // one would need.
    const Case cases[] = {
        {"line ends", "h\r\nk,1\r\n", "h\nk,1"},
        {"quoted comma keeps inner blank", "h\nk,\"a, b\"", "h\nk,a[_comma_] b"},
        {"quoted line break", "h\nk,\"x\ny\"", "h\nk,x[_newline_]y"},
        {"doubled quote", "h\nk,say \"\"hi\"\"", "h\nk,say [_quote_]hi[_quote_]"},
        {"doubled quotes inside a quoted cell", "h\nk,\"a \"\"b\"\" c\"", "h\nk,a [_quote_]b[_quote_] c"},
        {"full-width punctuation (the final trim takes the last blank)", "h\nk,甲。乙（丙）",
         "h\nk,甲。 乙 （丙）"},
        {"trimmed", "  \n h\nk,1 \n ", "h\nk,1"},
        {"a stretch standing twice is flattened everywhere", "h\nk,\"a,b\"\nl,\"a,b\"",
         "h\nk,a[_comma_]b\nl,a[_comma_]b"},
        {"a run between two stretches that reads like a stretch is flattened too",
         "h\nk,\",b,\"\nx,\"a\",b,\"c\"", "h\nk,[_comma_]b[_comma_]\nx,\"a[_comma_]b[_comma_]c\""},
        {"overlapping occurrences are replaced from the left", "h\nk,\"x\"x\"x\"", "h\nk,xxx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sheet::Prepare(c.input), c.expected) << c.name;
}

TEST(SheetTest, NumberRowsKeysDefaultsAndFirstKeyWins) {
    Sheet::NumberTable table;
    // The second "speed" row is ignored and the blank line skipped. Blanks around keys and numbers
    // do not count, -1e2 is read as -100, and a leading plus is accepted. That leaves three keys:
    // speed, only and jump.
    Sheet::ParseNumbers(Sheet::Prepare("key,a,b\nspeed,,2.5\nonly\n\nspeed,9,9\n jump , -1e2 , +3 \n"),
                        table);
    EXPECT_EQ(table.at("speed"), (std::vector<float>{0, 2.5f}));
    EXPECT_TRUE(table.at("only").empty()) << "a line with only a key gives an empty array";
    EXPECT_EQ(table.at("jump"), (std::vector<float>{-100, 3}));
    EXPECT_EQ(table.size(), 3u);
}

TEST(SheetTest, HeaderOnlyAndEmptySheetsGiveNothing) {
    Sheet::NumberTable numbers;
    // The first line is the header and never becomes a row.
    Sheet::ParseNumbers(Sheet::Prepare("key,value"), numbers);
    Sheet::ParseNumbers(Sheet::Prepare(""), numbers);
    EXPECT_TRUE(numbers.empty());
}

TEST(SheetTest, ANumberCellThatIsNotANumberThrowsAfterTheRowsBeforeIt) {
    // The whole cell has to be a number: "1.5.2" and "0x10" start like one and are still refused.
    // In "1,5x" the first cell is fine and the second is not.
    for (const char* bad : {"fast", "1.5.2", "0x10", "1,5x", "--1"}) {
        Sheet::NumberTable table;
        std::string text = std::string("key,v\nok,1\nbad,") + bad + "\nlater,2";
        EXPECT_THROW(Sheet::ParseNumbers(Sheet::Prepare(text), table), std::runtime_error) << bad;
        // Rows are added as they are read, so a caller that catches the error holds a partly
        // filled table.
        EXPECT_EQ(table.count("ok"), 1u) << bad;
        EXPECT_EQ(table.count("later"), 0u) << bad;
    }
}

TEST(SheetTest, TextRowsKeepTheirMarkers) {
    Sheet::TextTable table;
    Sheet::ParseTexts(Sheet::Prepare("id,title,body\noffer,\"Big, bold\",\nplain,Hi there,x"), table);
    // The comma at the end of the row gives a last, empty text, so the columns keep their count.
    EXPECT_EQ(table.at("offer"), (std::vector<std::string>{"Big[_comma_] bold", ""}));
    EXPECT_EQ(table.at("plain"), (std::vector<std::string>{"Hi there", "x"}));
}

TEST(SheetTest, TheErrorShowsABadCellsBytesEscaped) {
    Sheet::NumberTable table;
    // The key holds an escape byte, and the cell a control byte, an invalid byte and a valid
    // two-byte UTF-8 letter. Only that letter comes through unescaped in the message. Column 1 is
    // the first cell after the key.
    std::string text = std::string("key,v\nk\x1b[2J,\x01\xfe\xc3\xa9") + "\n";
    try {
        Sheet::ParseNumbers(Sheet::Prepare(text), table);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "row 'k\\x1b[2J', column 1: '\\x01\\xfe\xc3\xa9' is not a number");
    }
}
