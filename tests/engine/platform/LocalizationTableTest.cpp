/*
 * Runs the CSV parser, the localization table and the system-language lookup on fixed inputs and
 * compares both the results and the log lines. Sheet text enters the table through AddSheet, or
 * from files that Read and ClearAndRead find in the data and resources folders, and comes back
 * through Localize in the current language. LogCapture objects catch what is logged meanwhile, so
 * a wanted silence is checked as strictly as a warning. Path overrides and locale variables belong
 * to the whole process, so the fixtures that change them undo it in TearDown.
 */
#include "engine/platform/LocalizationTable.h"

#include "engine/core/Log.h"
#include "engine/platform/CsvReader.h"
#include "engine/platform/Http.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SystemLanguage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <optional>

namespace engine {
namespace {
using Rows = std::vector<CsvReader::Row>;

// ---- CSV ----------------------------------------------------------------------------------------

TEST(CsvReader, ReadsTheCellsSpreadsheetExportsWrite) {
    struct Case {
        const char* what;
        std::string text;
        Rows rows;
    };
    // A quote opens a quoted stretch only at the start of a cell: say "hi, you" splits at its
    // comma, while "a,b"c"d reads a,b as quoted and takes the rest as it stands, giving a,bc"d. A
    // final line break adds no row, so empty text gives no rows at all, but a blank line in the
    // middle gives a row with one empty cell. The \xBF escape ends before Key because K is no hex
    // digit; a header starting with A to F would be drawn into it.
    const Case cases[] = {
        {"plain", "Key,English\nhi,Hello\n", {{"Key", "English"}, {"hi", "Hello"}}},
        {"no final line break", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"CRLF and a lone CR", "a,b\r\nc,d\re,f\r\n", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"quoted comma, line break and doubled quote",
         "k,\"Hi, \"\"you\"\"\r\nnext line\",x\n",
         {{"k", "Hi, \"you\"\r\nnext line", "x"}}},
        {"empty cells keep their place", ",a,,\n", {{"", "a", "", ""}}},
        {"blanks are kept", " a , b \n", {{" a ", " b "}}},
        {"an empty line is one empty cell", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"byte-order mark", "\xEF\xBB\xBFKey,English\n", {{"Key", "English"}}},
        {"an empty quoted cell", "\"\",x\n", {{"", "x"}}},
        {"an unclosed quote keeps what it has", "a,b\nc,\"d,e\n", {{"a", "b"}, {"c", "d,e\n"}}},
        {"a quote inside an unquoted cell is text",
         "say \"hi, you\",5\" screen\n",
         {{"say \"hi", " you\"", "5\" screen"}}},
        {"a quote after a quoted stretch is text", "\"a,b\"c\"d,e\n", {{"a,bc\"d", "e"}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvReader::Parse(c.text), c.rows) << c.what;
}

// ---- Table --------------------------------------------------------------------------------------

constexpr const char* kSheet = "Key,English,German,French\n"
                               "hello,Hello,Hallo,Bonjour\n"
                               "kills,\"{0} kills, {1} left\",\"{0} Treffer, noch {1}\",\n"
                               "only_english,Only English,,\n"
                               "braces,Use {curly} braces,,\n"
                               "timer,{0:00}:{1:00},,\n";

// GoogleTest builds a new fixture for each test, so a language or listener set in one test does
// not reach the next. The capture is built before SetUp runs, so the log counts in the tests also
// include whatever loading the sheet logs.
class LocalizationTableTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a refused sheet shows up
    // here and not as a row of wrong texts.
    void SetUp() override { ASSERT_TRUE(table.AddSheet(kSheet, "test sheet")); }
    LocalizationTable table;
    LogCapture log;
};

TEST_F(LocalizationTableTest, LocalizesInTheCurrentLanguageWithInserts) {
    EXPECT_EQ(table.Languages(), (std::vector<std::string>{"English", "German", "French"}));
    // English is current right after loading, before any call to SetLanguage.
    EXPECT_EQ(table.Language(), "English");
    EXPECT_EQ(table.Localize("hello"), "Hello");
    EXPECT_EQ(table.Localize("kills", 3, "two"), "3 kills, two left");
    // The format 00 pads a number with zeros to two digits, so 5 and 7 fill {0:00}:{1:00} as
    // 05:07.
    EXPECT_EQ(table.Localize("timer", 5, 7), "05:07");
    ASSERT_TRUE(table.SetLanguage("German"));
    EXPECT_EQ(table.Localize("hello"), "Hallo");
    EXPECT_EQ(table.Localize("kills", 12, std::string("zwei")), "12 Treffer, noch zwei");
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(LocalizationTableTest, FallsBackToEnglishThenToTheKey) {
    ASSERT_TRUE(table.SetLanguage("French"));
    EXPECT_EQ(table.Localize("hello"), "Bonjour");
    // An empty French cell takes the English text.
    EXPECT_EQ(table.Localize("kills", 1, 2), "1 kills, 2 left");
    // This row is empty in both German and French. Falling back is normal and logs nothing; the
    // one warning counted below belongs to the missing key.
    EXPECT_EQ(table.Localize("only_english"), "Only English");
    // A key no sheet has shows itself, and is reported once.
    EXPECT_EQ(table.Localize("missing_key"), "missing_key");
    // The insert is dropped, since the key is shown in place of a text. This is the second lookup
    // of the same key, and the count below stays at 1.
    EXPECT_EQ(table.Localize("missing_key", 4), "missing_key");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"missing_key\""));
    EXPECT_FALSE(table.HasKey("missing_key"));
    EXPECT_TRUE(table.HasKey("only_english"));
}

TEST_F(LocalizationTableTest, TextsThatCannotTakeTheirInsertsAreShownAsWritten) {
    // Without inserts nothing is formatted, so braces in a text are safe.
    EXPECT_EQ(table.Localize("braces"), "Use {curly} braces");
    EXPECT_EQ(log.Lines().size(), 0u);
    // One insert is enough to have the text formatted. {curly} is no numbered placeholder, so
    // formatting fails and the raw text is shown with a warning.
    EXPECT_EQ(table.Localize("braces", 1), "Use {curly} braces");
    // The text asks for {0} and {1} but gets one insert. It stays raw as a whole; {0} is not
    // filled on its own.
    EXPECT_EQ(table.Localize("kills", 1), "{0} kills, {1} left");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(LocalizationTableTest, RaisesLanguageChangedOnlyOnAChange) {
    std::vector<std::string> raised;
    table.OnLanguageChanged.Add([&](std::string_view language) {
        // Listeners read the new texts from inside the event.
        raised.push_back(fmt::format("{}:{}", language, table.Localize("hello")));
    });
    EXPECT_TRUE(table.SetLanguage("German"));
    // Choosing the language already in use succeeds but raises no event, so the list at the end
    // holds German once.
    EXPECT_TRUE(table.SetLanguage("German"));
    // A language that no sheet offers is refused with a warning and leaves German current. Names
    // are compared with their case, so "german" fails just as "Klingon" does.
    EXPECT_FALSE(table.SetLanguage("Klingon"));
    EXPECT_FALSE(table.SetLanguage("german"));
    EXPECT_EQ(table.Language(), "German");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(table.SetLanguage("English"));
    EXPECT_EQ(raised, (std::vector<std::string>{"German:Hallo", "English:Hello"}));
}

TEST(LocalizationTable, SheetsAddUpAndTheFirstKeyWins) {
    LocalizationTable table;
    LogCapture log;
    ASSERT_TRUE(table.AddSheet("Key,English\nhello,Hello\nbye,Bye\n", "first"));
    // Columns are matched by their header, not by position: German stands before English here, yet
    // "new" is New in English. The second "hello" is ignored as a whole, its Hallo included, so a
    // later sheet does not fill gaps in an earlier row.
    ASSERT_TRUE(table.AddSheet("Key,German,English\nhello,Hallo,Hi there\nnew, Neu ,New\n", "second"));
    EXPECT_EQ(table.Languages(), (std::vector<std::string>{"English", "German"}));
    EXPECT_EQ(table.Localize("hello"), "Hello");
    EXPECT_EQ(table.Localize("new"), "New");
    table.SetLanguage("German");
    // "hello" came from the first sheet, which has no German: English stands in.
    EXPECT_EQ(table.Localize("hello"), "Hello");
    // Texts keep their blanks.
    EXPECT_EQ(table.Localize("new"), " Neu ");

    // A sheet needs at least one language column beside the key. This sheet and the empty one cost
    // one warning each, and as the capture covers the whole test, the repeated "hello" above
    // logged no warning.
    EXPECT_FALSE(table.AddSheet("Key\nx\n", "keys only"));
    EXPECT_FALSE(table.AddSheet("", "empty"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'keys only'"));
}

TEST(LocalizationTable, UsesTheSheetParserTheGameInstalls) {
    LocalizationTable table;
    // The parser has to be installed before AddSheet, which is where the text is split into rows.
    table.SetSheetParser([](std::string_view text) {
        // Rows separated by ';', cells by '|'.
        std::vector<std::vector<std::string>> rows;
        // Each pass cuts one row off rest. The first row, Key|English, has 11 characters, so rest
        // goes on at index 12, behind the ';'. For the last row find returns npos, line takes all
        // that is left, and rest becomes empty, which ends the loop.
        for (std::string_view rest = text; !rest.empty();) {
            std::string_view line = rest.substr(0, rest.find(';'));
            rest = line.size() < rest.size() ? rest.substr(line.size() + 1) : std::string_view();
            auto& row = rows.emplace_back();
            // The loop is left only after a cell was added, so a trailing '|' still gives an empty
            // last cell.
            for (std::string_view cells = line;;) {
                row.emplace_back(cells.substr(0, cells.find('|')));
                // A cell as long as what remains means there was no further '|'. Going on would
                // remove one character more than the view has, which is undefined behaviour.
                if (row.back().size() == cells.size()) break;
                cells.remove_prefix(row.back().size() + 1);
            }
        }
        return rows;
    });
    ASSERT_TRUE(table.AddSheet("Key|English;comma|a[_comma_] b", "custom"));
    // The marker [_comma_] comes back unchanged: the table does not translate it into a comma.
    EXPECT_EQ(table.Localize("comma"), "a[_comma_] b");
}

// ---- Reading the sheet folders --------------------------------------------------------------------

class LocalizationFolders : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::SetPersistentDataPath(data.path());
        Paths::SetResourcesPath(resources.path());
        std::filesystem::create_directories(data / "Localization");
        std::filesystem::create_directories(resources / "Localization");
    }
    // Empty paths clear the overrides. Left in place, they would send later tests in the same
    // process to this test's folders.
    void TearDown() override {
        Paths::SetPersistentDataPath({});
        Paths::SetResourcesPath({});
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before a table reads it. Binary mode keeps line breaks exactly as given.
    static void Write(const std::filesystem::path& file, std::string_view text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    testing::TempFolder data{"loc-data"};
    testing::TempFolder resources{"loc-resources"};
};

TEST_F(LocalizationFolders, ReadsTheBundledSheetsUntilDownloadedOnesExist) {
    Write(resources / "Localization" / "Main.csv", "Key,English\nhello,Bundled hello\n");
    // Not a sheet: ignored, and does not stop the bundled copy from being read.
    Write(data / "Localization" / "notes.txt", "Key,English\nhello,Not a sheet\n");
    LocalizationTable table;
    table.Read();
    EXPECT_EQ(table.Localize("hello"), "Bundled hello");

    // Downloaded sheets replace the bundled ones as a whole, read in name order.
    Write(data / "Localization" / "B.csv", "Key,English\nhello,Second\nbye,Bye\n");
    // Written after B.csv but first by name, so its "hello" wins over Second, while "bye" still
    // comes from B.csv.
    Write(data / "Localization" / "A.csv", "\xEF\xBB\xBFKey,English\r\nhello,Downloaded hello\r\n");
    int changes = 0;
    table.OnLanguageChanged.Add([&](std::string_view) { ++changes; });
    // The listener was added after Read, so it counts this reload alone. The event is raised
    // although the sheets before and after offer only English, because the texts behind the same
    // language have changed.
    table.ClearAndRead();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(table.Localize("hello"), "Downloaded hello");
    EXPECT_EQ(table.Localize("bye"), "Bye");

    // Clearing drops what is gone.
    std::filesystem::remove(data / "Localization" / "B.csv");
    table.ClearAndRead();
    EXPECT_FALSE(table.HasKey("bye"));
}

// Bundled and downloaded sheets mix here: "hello" comes from the bundled Main.csv and "bye" from
// the downloaded Extra.csv. One unreadable download does not cost the table the others.
TEST_F(LocalizationFolders, ADownloadedSheetThatCannotBeReadGivesWayToTheBundledOne) {
    Write(resources / "Localization" / "Main.csv", "Key,English\nhello,Bundled hello\n");
    Write(data / "Localization" / "Extra.csv", "Key,English\nbye,Bye\n");
    // Larger than any download may be: refused unread.
    Write(data / "Localization" / "Main.csv", "Key,English\n");
    // Growing the file to one byte past the limit spares the test from writing that much text.
    std::filesystem::resize_file(data / "Localization" / "Main.csv", Http::kMaxBodyBytes + 1);
    LocalizationTable table;
    LogCapture log;
    table.Read();
    EXPECT_EQ(table.Localize("hello"), "Bundled hello");
    EXPECT_EQ(table.Localize("bye"), "Bye");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is larger than 64 MiB; it is not read"));
}

TEST_F(LocalizationFolders, NoSheetAnywhereLeavesTheTableEmptyWithAWarning) {
    LocalizationTable table;
    LogCapture log;
    // Both Localization folders exist but are empty. The warning comes once for the whole read,
    // not once per folder.
    table.Read();
    EXPECT_TRUE(table.Languages().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// ---- System language ----------------------------------------------------------------------------

TEST(SystemLanguage, MapsLocaleNamesToLanguageNames) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // The language code before the first '_', '-', '.' or '@' decides, in either case, so RU_ru is
    // Russian. Chinese also needs the region: CN gives the simplified form, TW the traditional
    // one. C, POSIX and unknown codes give an empty string, which leaves the choice of a default
    // to the caller.
    const Case cases[] = {
        {"de_DE.UTF-8", "German"},
        {"en_US.UTF-8", "English"},
        {"fr", "French"},
        {"pt_BR", "Portuguese"},
        {"es_ES@euro", "Spanish"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"ja-JP", "Japanese"},
        {"RU_ru", "Russian"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"xx_YY", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguage::FromLocale(c.locale), c.language) << c.locale;
}

// Saves the locale variables and puts them back.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied because the pointer from getenv may become invalid once the
            // variable is changed. nullopt keeps an unset variable apart from one set to an empty
            // string, so TearDown can restore either.
            _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            // Tests start with none of the variables set, so the machine's own locale cannot
            // influence a result.
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : _saved) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }
    static void Set(const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // A variable that a test changes has to be listed here, or the change outlives the test.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
};

TEST_F(LocaleEnvironment, ReadsTheEnvironmentLikeGettext) {
    struct Case {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG. The first one set picks the locale,
    // and LANGUAGE is then a list of preferred languages: xx:sv_SE:de skips the unknown xx and
    // stops at Swedish, while xx alone falls through to the German of LANG. With no locale set,
    // LANGUAGE is ignored just as under C. English is the answer when nothing fits.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "German"},
        {nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "French"},
        {nullptr, "it_IT.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "Italian"},
        {"pl:de", nullptr, nullptr, "en_US.UTF-8", "Polish"},
        {"xx:sv_SE:de", nullptr, nullptr, "en_US.UTF-8", "Swedish"},
        {"xx", nullptr, nullptr, "de_DE.UTF-8", "German"},
        // Under the C locale the priority list is not used.
        {"de", "C", nullptr, "fr_FR.UTF-8", "English"},
        {"de", nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, nullptr, "tlh_XX", "English"},
    };
    for (const Case& c : cases) {
        // Each row sets or unsets all four variables, so nothing is left over from the row before.
        Set("LANGUAGE", c.language);
        Set("LC_ALL", c.all);
        Set("LC_MESSAGES", c.messages);
        Set("LANG", c.lang);
        EXPECT_EQ(SystemLanguage::Current(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.all ? c.all : "-") << " "
            << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(LocaleEnvironment, TheTableTakesTheSystemLanguageWhenItHasIt) {
    LocalizationTable table;
    ASSERT_TRUE(table.AddSheet("Key,English,German\nhello,Hello,Hallo\n", "sheet"));
    Set("LANG", "ja_JP.UTF-8");
    // Japanese is a known language but not a column of this sheet, so English is chosen and
    // returned.
    EXPECT_EQ(table.SetLanguageFromSystem(), "English");
    EXPECT_EQ(table.Localize("hello"), "Hello");
    // The region plays no part here: de_AT finds the German column just as de_DE would.
    Set("LANG", "de_AT.UTF-8");
    EXPECT_EQ(table.SetLanguageFromSystem(), "German");
    EXPECT_EQ(table.Language(), "German");
    EXPECT_EQ(table.Localize("hello"), "Hallo");
}

} // namespace
} // namespace engine
