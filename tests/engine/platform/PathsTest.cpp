/*
 * Checks how file names are joined to folders, where the data and resource folders come from, and
 * how text files are read and replaced. Refusals and failures come back as nullopt or false, and
 * the tests also count the log lines that go with them. The folder lookups depend on environment
 * variables and on overrides shared by the process, so their fixture saves the variables and
 * clears the overrides around each test. The file tests work on real files in a temporary folder
 * and look at what is left there afterwards.
 */
#include "engine/platform/Paths.h"

#include "engine/core/Log.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {
namespace fs = std::filesystem;

using engine::testing::TempFolder;

// Directory iteration has no fixed order, so the names are sorted to compare with a plain list.
// Subfolders are listed by name but not entered.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- SafeJoin -----------------------------------------------------------------------------------

struct RefusedName {
    std::string name;
    // How the warning shows the name.
    std::string shown;
};

class SafeJoinRefuses : public ::testing::TestWithParam<RefusedName> {};

// Runs once per refused name. A refusal is an empty result plus exactly one warning with the name
// in quotes.
TEST_P(SafeJoinRefuses, WithAWarningNamingTheValue) {
    LogCapture log;
    EXPECT_EQ(Paths::SafeJoin("/game/data", GetParam().name), std::nullopt);
    // ASSERT and not EXPECT, because the failure message below reads the first log line, which has
    // to exist.
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, fmt::format("\"{}\"", GetParam().shown)))
        << log.Lines()[0].text;
}

// Any ".." is refused, even inside x..y, and so are both kinds of slash. The last name needs its
// length of 15 (10 + 1 + 4): built from a plain literal it would end at the NUL and become
// Sheets.csv, which is an accepted name. The log shows the NUL as a backslash and a zero.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeJoinRefuses,
    ::testing::Values(RefusedName{"../x", "../x"}, RefusedName{"/abs", "/abs"}, RefusedName{"a/b", "a/b"},
                      RefusedName{"a\\b", "a\\b"}, RefusedName{"", ""}, RefusedName{".", "."},
                      RefusedName{"..", ".."}, RefusedName{"x..y", "x..y"}, RefusedName{"...", "..."},
                      RefusedName{"Sheets/", "Sheets/"},
                      RefusedName{std::string("Sheets.csv\0.png", 15), "Sheets.csv\\0.png"}));

TEST(SafeJoin, AcceptsPlainFileNames) {
    LogCapture log;
    EXPECT_EQ(Paths::SafeJoin("/game/data", "Sheets.csv"), fs::path("/game/data/Sheets.csv"));
    // A leading dot is fine; only names such as "." and ".." are refused.
    EXPECT_EQ(Paths::SafeJoin("/game/data", ".hidden"), fs::path("/game/data/.hidden"));
    EXPECT_EQ(Paths::SafeJoin("relative", "level 1.map"), fs::path("relative/level 1.map"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// ---- Folders ------------------------------------------------------------------------------------

// Saves the variables the folders depend on and puts them back, with the overrides cleared.
class PathsEnvironment : public ::testing::Test {
protected:
    // The variables keep their values here, so a test has to set or unset those it depends on. The
    // overrides are cleared because they would hide the variables.
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        Paths::SetPersistentDataPath({});
        Paths::SetResourcesPath({});
    }
    void TearDown() override {
        for (const auto& [name, value] : _saved)
            Set(name, value);
        Paths::SetPersistentDataPath({});
        Paths::SetResourcesPath({});
    }
    // Takes an optional so that TearDown can hand back saved values directly: nullopt unsets the
    // variable, while an empty string sets it to empty.
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    // Set works with any name, but only the variables listed here are restored after a test.
    static constexpr const char* kNames[] = {"XDG_DATA_HOME", "HOME", "KORVANE_RESOURCES"};
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
};

TEST_F(PathsEnvironment, PersistentDataPathFollowsXdgThenHome) {
    // A fixed HOME makes the fallback the same on every machine.
    Set("HOME", "/home/player");
    struct Case {
        std::optional<std::string> xdg;
        fs::path expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/korvane"},
        {std::nullopt, "/home/player/.local/share/korvane"},
        {"", "/home/player/.local/share/korvane"},
        // A relative XDG_DATA_HOME would depend on the folder the game was started from.
        {"relative/xdg", "/home/player/.local/share/korvane"},
    };
    for (const Case& c : cases) {
        // Empty and relative values count as unset. Only an absolute path is used, with korvane
        // added below it.
        Set("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(Paths::PersistentDataPath(), c.expected) << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
    }
}

TEST_F(PathsEnvironment, PersistentDataPathOverrideWinsUntilCleared) {
    Set("XDG_DATA_HOME", "/data/xdg");
    // An override is returned as given, with no korvane folder added. An empty path clears it, and
    // the variable counts again.
    Paths::SetPersistentDataPath("/custom/dir");
    EXPECT_EQ(Paths::PersistentDataPath(), fs::path("/custom/dir"));
    Paths::SetPersistentDataPath({});
    EXPECT_EQ(Paths::PersistentDataPath(), fs::path("/data/xdg/korvane"));
}

TEST_F(PathsEnvironment, ResourcesPathFollowsOverrideThenEnvironmentThenSourceTree) {
    Set("KORVANE_RESOURCES", std::nullopt);
    EXPECT_EQ(Paths::ResourcesPath(), fs::path(KORVANE_TEST_SOURCE_DATA_DIR));
    // An empty variable counts as unset, so the folder compiled in through the macro is used
    // again.
    Set("KORVANE_RESOURCES", "");
    EXPECT_EQ(Paths::ResourcesPath(), fs::path(KORVANE_TEST_SOURCE_DATA_DIR));
    Set("KORVANE_RESOURCES", "/opt/korvane/data");
    EXPECT_EQ(Paths::ResourcesPath(), fs::path("/opt/korvane/data"));
    // The variable is still set at this point, which shows that the override goes first.
    Paths::SetResourcesPath("/mnt/mod/data");
    EXPECT_EQ(Paths::ResourcesPath(), fs::path("/mnt/mod/data"));
}

// ---- Text files ---------------------------------------------------------------------------------

TEST(TextFiles, WriteThenReadGivesTheSameBytes) {
    TempFolder folder;
    // 1 MiB of changing bytes. As 31 is odd, i * 31 + 7 runs through all 256 byte values in each
    // 256 positions (7, 38, 69 and so on), so NULs, line breaks and invalid UTF-8 all have to
    // survive.
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 + 7);
    // The length of 10 keeps the NUL and what follows it. The empty text has to be read back as an
    // empty string, not as nullopt. All texts go to the same file, so later ones replace earlier
    // ones.
    const std::string texts[] = {"", "one line\n", std::string("with\0nul\r\n", 10), big};
    for (const std::string& text : texts) {
        fs::path file = folder.path() / "cache.txt";
        ASSERT_TRUE(Paths::WriteTextFileAtomic(file, text));
        EXPECT_EQ(Paths::ReadTextFile(file), text) << "size " << text.size();
    }
}

TEST(TextFiles, ReplacingLeavesOnlyTheNewFileWithItsPermissions) {
    TempFolder folder;
    fs::path file = folder.path() / "cache.json";
    // The first text is longer on purpose: if the file were overwritten in place without being
    // cut, its tail would still be there.
    ASSERT_TRUE(Paths::WriteTextFileAtomic(file, "old contents that are longer than the new ones"));
    // 0640 lets the owner read and write and the group read. Replacing a file with a new one would
    // normally lose this mode, so it has to be carried over.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(Paths::WriteTextFileAtomic(file, "new"));
    EXPECT_EQ(Paths::ReadTextFile(file), "new");
    EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"cache.json"});
    // The mask drops the special bits and leaves the nine permission bits to compare.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(TextFiles, WritingCreatesTheFolder) {
    TempFolder folder;
    fs::path file = folder.path() / "caches" / "shop" / "offers.json";
    // Two levels of folders are missing here, and both are created.
    ASSERT_TRUE(Paths::WriteTextFileAtomic(file, "{}"));
    EXPECT_EQ(Paths::ReadTextFile(file), "{}");
}

TEST(TextFiles, FailuresReturnNothingAndLeaveNoTemporaryFile) {
    TempFolder folder;
    LogCapture log;
    EXPECT_EQ(Paths::ReadTextFile(folder.path() / "missing.txt"), std::nullopt);
    // A missing cache is normal and not worth a line.
    EXPECT_TRUE(log.Lines().empty());

    // Reading a folder, writing over a folder, writing below a regular file.
    fs::create_directory(folder.path() / "taken");
    std::ofstream(folder.path() / "plain") << "keep";
    EXPECT_EQ(Paths::ReadTextFile(folder.path() / "taken"), std::nullopt);
    EXPECT_FALSE(Paths::WriteTextFileAtomic(folder.path() / "taken", "text"));
    EXPECT_FALSE(Paths::WriteTextFileAtomic(folder.path() / "plain" / "below.txt", "text"));
    // The three failing calls above leave two Error lines together.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, (folder.path() / "taken").string()));

    // A leftover temporary file would show up in one of these two checks, beside the targets or
    // inside the folder that was to be overwritten.
    EXPECT_EQ(FolderNames(folder.path()), (std::vector<std::string>{"plain", "taken"}));
    EXPECT_TRUE(fs::is_empty(folder.path() / "taken"));
    EXPECT_EQ(Paths::ReadTextFile(folder.path() / "plain"), "keep");
}

} // namespace
} // namespace engine
