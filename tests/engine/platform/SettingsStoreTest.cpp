/*
 * Tests that settings survive being stored, reopened, damaged, locked and cut off by a killed
 * process. A shared set of cases runs against both the memory store and the SQLite store. The file
 * tests then prepare a file with raw bytes or direct SQL, call SqliteSettingsStore::Open on it,
 * and examine the returned store, the log and the folder. Open returns a usable store even when
 * the file cannot be used, so a dynamic_cast tells whether the file or memory is behind it. Stores
 * are closed before a file's bytes are compared or changed.
 */
#include "engine/platform/SettingsStore.h"

#include "engine/core/Log.h"
#include "engine/platform/SqliteSettingsStore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <limits>
#include <linux/fs.h>
#include <map>
#include <random>
#include <regex>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {
namespace fs = std::filesystem;

using engine::testing::TempFolder;

// A missing file reads as an empty string, so comparing with non-empty bytes also proves that the
// file exists.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, so a shorter text leaves no tail of the earlier bytes. The folder
// must exist already.
void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a file directly, the way another tool (or an older build) would have left it.
void RawExec(const fs::path& file, const char* sql) {
    // A failed ASSERT leaves just this helper, not the test that called it; the test is still
    // marked as failed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // SQLite allocates the message, so it must be released with sqlite3_free, which accepts null
    // when there was no error.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Gives every column as text, so the integer 120 comes back as "120". It checks with EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::vector<std::vector<std::string>> RawQuery(const fs::path& file, const char* sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    // Read-only, so a check can neither create a missing file nor alter the one it inspects.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            // SQL NULL arrives as a null pointer and becomes an empty string, so the two cannot be
            // told apart in the result.
            row.emplace_back(text ? text : "");
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no set order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Compares the stored bytes because == treats 0.0f and -0.0f as equal and would miss a lost sign.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- The same cases against both stores -------------------------------------------------------

struct StoreKind {
    // Also becomes the suffix of the generated test names, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Makes a new store for one test; a store without a file ignores the folder.
    std::function<std::unique_ptr<SettingsStore>(const fs::path& folder)> open;
};

// GoogleTest finds this by its name and argument type, and prints the kind's name instead of the
// raw bytes of the struct.
void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

class SettingsStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    // Declared before the store because members are built in this order and destroyed in reverse:
    // the store needs the folder to open its file, and must close that file before the folder
    // goes.
    TempFolder folder;
    std::unique_ptr<SettingsStore> store = GetParam().open(folder.path());
};

TEST_P(SettingsStoreContract, RoundTripsEveryKindExactly) {
    // Both ends of the int range are included, so a narrower or unsigned column would be noticed.
    const int ints[] = {0, 1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const float floats[] = {0.0f,
                            -0.0f,
                            1.5f,
                            -3.25e-7f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // The length 12 counts "before", the zero byte and "after" (6 + 1 + 5); without it the string
    // would stop at the zero. The quoted SQL would do harm if values were pasted into statements.
    // One literal is split in two because "de" would otherwise be read as more hex digits of the
    // escape before it.
    const std::string strings[] = {"",
                                   "plain",
                                   "rifle,shotgun,launcher",
                                   "\xc3\xbcnic\xc3\xb8"
                                   "de \xe2\x9c\x93",
                                   std::string("before\0after", 12),
                                   "'); DROP TABLE prefs; --",
                                   std::string(200000, 'x')};

    for (size_t i = 0; i < std::size(ints); ++i) {
        std::string key = fmt::format("int.{}", i);
        store->SetInt(key, ints[i]);
        // The default is not among the written values, so a lost key cannot pass for a stored one.
        EXPECT_EQ(store->GetInt(key, 12345), ints[i]) << key;
    }
    for (size_t i = 0; i < std::size(floats); ++i) {
        std::string key = fmt::format("float.{}", i);
        store->SetFloat(key, floats[i]);
        EXPECT_TRUE(SameBits(store->GetFloat(key, 12345.0f), floats[i])) << key << " " << floats[i];
    }
    for (size_t i = 0; i < std::size(strings); ++i) {
        std::string key = fmt::format("string.{}", i);
        store->SetString(key, strings[i]);
        EXPECT_EQ(store->GetString(key, "default"), strings[i]) << key;
    }
    // Writing again replaces the value.
    store->SetInt("int.0", 99);
    EXPECT_EQ(store->GetInt("int.0"), 99);
}

TEST_P(SettingsStoreContract, MissingKeyGivesTheDefault) {
    EXPECT_EQ(store->GetInt("missing", 42), 42);
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(store->GetString("missing"), "");
    // Reading with a default must not create the key.
    EXPECT_FALSE(store->HasKey("missing"));
}

TEST_P(SettingsStoreContract, ReadingAnotherKindGivesTheDefaultWithoutConverting) {
    // Values that would convert cleanly, so a store that converts instead of refusing shows up.
    store->SetInt("ammo", 7);
    store->SetFloat("volume", 3.0f);
    store->SetString("count", "12");

    EXPECT_EQ(store->GetFloat("ammo", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("ammo", "none"), "none");
    EXPECT_EQ(store->GetInt("volume", -1), -1);
    EXPECT_EQ(store->GetString("volume", "none"), "none");
    EXPECT_EQ(store->GetInt("count", -1), -1);
    EXPECT_EQ(store->GetFloat("count", -1.0f), -1.0f);

    // The wrong-kind reads did not disturb the values.
    EXPECT_EQ(store->GetInt("ammo"), 7);
    EXPECT_EQ(store->GetFloat("volume"), 3.0f);
    EXPECT_EQ(store->GetString("count"), "12");
}

// A key has one value of one kind. After each write, a read of the former kind must fall back to
// its default, or an old value has been left beside the new one.
TEST_P(SettingsStoreContract, WritingAnotherKindReplacesTheKind) {
    store->SetInt("slot", 5);
    store->SetString("slot", "rifle");
    EXPECT_EQ(store->GetInt("slot", -1), -1);
    EXPECT_EQ(store->GetString("slot"), "rifle");

    store->SetFloat("slot", 0.5f);
    EXPECT_EQ(store->GetString("slot", "none"), "none");
    EXPECT_EQ(store->GetFloat("slot"), 0.5f);
    EXPECT_TRUE(store->HasKey("slot"));
}

TEST_P(SettingsStoreContract, HasKeyAndDeleting) {
    // Keys that differ only by case, by a suffix, or by being empty are all distinct.
    const std::string_view keys[] = {"ammo", "Ammo", "ammo.rifle", std::string_view{}, "a b"};
    // The values are 1 to 5 in list order, so if two keys were treated as one, the later write
    // would show up under the earlier key. The default string_view has a null data pointer, which
    // SQLite would bind as NULL instead of as empty text if it were passed straight through.
    for (size_t i = 0; i < std::size(keys); ++i)
        store->SetInt(keys[i], static_cast<int>(i) + 1);
    for (size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_TRUE(store->HasKey(keys[i])) << "'" << keys[i] << "'";
        EXPECT_EQ(store->GetInt(keys[i]), static_cast<int>(i) + 1) << "'" << keys[i] << "'";
    }

    store->DeleteKey("ammo");
    EXPECT_FALSE(store->HasKey("ammo"));
    EXPECT_EQ(store->GetInt("ammo", -1), -1);
    EXPECT_TRUE(store->HasKey("Ammo"));
    EXPECT_TRUE(store->HasKey("ammo.rifle"));

    // Deleting a key that was not written, or was deleted before, does nothing and leaves the
    // others alone.
    store->DeleteKey("never-written");
    store->DeleteKey("ammo");
    EXPECT_TRUE(store->HasKey(""));

    store->DeleteAll();
    for (std::string_view key : keys)
        EXPECT_FALSE(store->HasKey(key)) << "'" << key << "'";

    // Clearing must empty the store without taking away what later writes need, such as the table
    // in the file.
    store->SetString("after", "works");
    store->Save();
    EXPECT_EQ(store->GetString("after"), "works");
}

// SQLite turns a bound NaN into NULL, so it could not come back as it was written. The store
// refuses it up front, with one warning for each refused write: two here.
TEST_P(SettingsStoreContract, NanIsRefusedAndTheKeyKeepsItsValue) {
    LogCapture log;
    store->SetFloat("sensitivity", 1.25f);
    store->SetFloat("sensitivity", std::numeric_limits<float>::quiet_NaN());
    store->SetFloat("fresh", std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ(store->GetFloat("sensitivity"), 1.25f);
    EXPECT_FALSE(store->HasKey("fresh"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "sensitivity"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Each case above runs once with each store, with its own folder, under names ending in Memory and
// Sqlite.
INSTANTIATE_TEST_SUITE_P(
    Stores, SettingsStoreContract,
    ::testing::Values(StoreKind{"Memory",
                                [](const fs::path&) { return std::make_unique<MemorySettingsStore>(); }},
                      StoreKind{"Sqlite",
                                [](const fs::path& folder) {
                                    auto store = SqliteSettingsStore::Open(folder / "settings.db");
                                    // A silent fallback to memory would make these cases prove nothing.
                                    EXPECT_NE(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);
                                    return store;
                                }}),
    [](const ::testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

// ---- The file store ----------------------------------------------------------------------------

TEST(SqliteSettingsStore, CreatesTheFolderAndKeepsValuesAcrossReopen) {
    TempFolder folder;
    fs::path file = folder.path() / "not" / "yet" / "there" / "settings.db";
    LogCapture log;
    {
        // The inner scope closes the store, so the checks after it see what reached the file and
        // not what an open store remembers.
        auto store = SqliteSettingsStore::Open(file);
        ASSERT_NE(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);
        store->SetInt("ammo.rifle", 120);
        store->SetFloat("volume", 0.8f);
        store->SetString("unlocked", "rifle,shotgun");
        store->SetInt("deleted", 1);
        store->DeleteKey("deleted");
    }
    ASSERT_TRUE(fs::exists(file));

    // Other tools read this file: the table and the stored kinds are part of the format.
    EXPECT_EQ(RawQuery(file, "SELECT sql FROM sqlite_schema WHERE name = 'prefs'"),
              (std::vector<std::vector<std::string>>{
                  {"CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
                   "CHECK(kind IN ('int','float','string')), value NOT NULL)"}}));
    // typeof shows how SQLite holds each value, which a plain read would hide: a float stored as
    // text could still look right.
    EXPECT_EQ(RawQuery(file, "SELECT key, kind, typeof(value) FROM prefs ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"ammo.rifle", "int", "integer"},
                                                     {"unlocked", "string", "text"},
                                                     {"volume", "float", "real"}}));

    auto store = SqliteSettingsStore::Open(file);
    ASSERT_NE(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);
    EXPECT_EQ(store->GetInt("ammo.rifle"), 120);
    // Exact equality is meant: a float widened to SQLite's 8-byte real and narrowed again gives
    // the same float.
    EXPECT_EQ(store->GetFloat("volume"), 0.8f);
    EXPECT_EQ(store->GetString("unlocked"), "rifle,shotgun");
    EXPECT_FALSE(store->HasKey("deleted"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(SqliteSettingsStore, EmptyFileIsAFreshStoreNotDamage) {
    // What a crash right after creating the file leaves behind.
    TempFolder folder;
    fs::path file = folder.path() / "settings.db";
    // SQLite accepts a file of zero bytes as an empty database, so no damage may be reported and
    // nothing moved aside.
    WriteBytes(file, "");
    LogCapture log;
    auto store = SqliteSettingsStore::Open(file);
    ASSERT_NE(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);
    store->SetInt("k", 3);
    EXPECT_EQ(store->GetInt("k"), 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    for (const std::string& name : FolderNames(folder.path()))
        EXPECT_EQ(name.find("corrupt"), std::string::npos);
}

TEST(SqliteSettingsStore, UnusableFolderFallsBackToAWorkingMemoryStore) {
    TempFolder folder;
    // A regular file where the folder should be: cannot be created, even by root.
    WriteBytes(folder.path() / "blocker", "not a folder");
    fs::path file = folder.path() / "blocker" / "settings.db";
    LogCapture log;
    auto store = SqliteSettingsStore::Open(file);
    ASSERT_NE(store, nullptr);
    // A null cast here means the memory store was returned, and the next lines show that it takes
    // writes like the other.
    EXPECT_EQ(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);
    store->SetString("equipped", "rifle");
    EXPECT_EQ(store->GetString("equipped"), "rifle");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    // The failed attempt must not delete or replace the file that stood in the way.
    EXPECT_EQ(ReadBytes(folder.path() / "blocker"), "not a folder");
}

TEST(SqliteSettingsStore, CorruptAsidePathUsesUtcTimeAndNeverReusesAName) {
    TempFolder folder;
    fs::path file = folder.path() / "settings.db";
    // 2024-03-05 07:08:09 UTC.
    auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1709622489));
    // The time is passed in instead of read from the clock, so the whole name can be predicted:
    // date, dash, time of day.
    fs::path first = folder.path() / "settings.db.corrupt-20240305-070809";
    EXPECT_EQ(SqliteSettingsStore::CorruptAsidePath(file, when), first);

    WriteBytes(first, "earlier damage");
    EXPECT_EQ(SqliteSettingsStore::CorruptAsidePath(file, when),
              folder.path() / "settings.db.corrupt-20240305-070809-1");
    // A leftover companion file also takes the name.
    WriteBytes(folder.path() / "settings.db.corrupt-20240305-070809-1-wal", "earlier wal");
    // The name ending in -1 has no main file, yet its -wal companion exists. Using that name would
    // overwrite the companion when the damaged set is moved, so the counter goes on to -2.
    EXPECT_EQ(SqliteSettingsStore::CorruptAsidePath(file, when),
              folder.path() / "settings.db.corrupt-20240305-070809-2");
}

// ---- Damaged files ----------------------------------------------------------------------------

// A real store with enough keys to span several pages, as bytes.
std::string RealStoreBytes() {
    TempFolder source;
    fs::path file = source.path() / "settings.db";
    {
        // The store closes at the end of this scope, before the bytes are read. While a connection
        // is open, recent writes may still sit in a companion file and be absent from the main
        // one.
        auto store = SqliteSettingsStore::Open(file);
        for (int i = 0; i < 400; ++i)
            store->SetString(fmt::format("unlock.{}", i), std::string(40, 'a' + i % 26));
    }
    std::string bytes = ReadBytes(file);
    // The damage cases cut away or overwrite 4096-byte pages near the end, so the file must be
    // large enough for rows to remain in front of them.
    EXPECT_GT(bytes.size(), 8u * 4096u);
    return bytes;
}

// What the damaged files below were written with, for the keys that come back from them.
std::string WrittenValue(const std::string& key) {
    // Reverses the rule used to fill the files: "unlock.27" gives 27 % 26 = 1, so forty times 'b'.
    // A key outside these rules gets a text that no row holds, so an invented row fails the
    // comparison.
    if (key == "fp") return "0";
    if (key == "equipedSkin") return "scout";
    if (key.starts_with("unlock."))
        return std::string(40, static_cast<char>('a' + std::stoi(key.substr(7)) % 26));
    return "<never written>";
}

// How many rows the fresh store gets back from a damaged one: a count, or kSome where the
// damage cuts the table somewhere in the middle.
constexpr int kSome = -1;

// One way of damaging a file together with what Open must report and rescue. The test makes the
// damage first and opens the store afterwards.
struct DamageCase {
    const char* name;
    // Leaves a damaged settings file (and possibly companions) at `file`.
    std::function<void(const fs::path& file)> make;
    // What the error line must say was wrong.
    const char* reason;
    // Rows of prefs still readable in the damaged file, which the fresh store starts with.
    int kept = 0;
};

// Keeps failure messages to the case name instead of a dump of the struct.
void PrintTo(const DamageCase& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedSettingsFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSettingsFile, IsMovedAsideUnchangedAndReplacedByAFreshStore) {
    TempFolder folder;
    fs::path file = folder.path() / "settings.db";
    GetParam().make(file);
    std::vector<std::string> before = FolderNames(folder.path());
    // Taken before Open, since Open renames the files. It includes companions such as a -wal file,
    // keyed by their full names.
    std::map<std::string, std::string> originals;
    for (const std::string& name : before)
        originals[name] = ReadBytes(folder.path() / name);

    LogCapture log;
    auto store = SqliteSettingsStore::Open(file);
    ASSERT_NE(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);

    // Exactly one error line, naming the file, the reason and where it went.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    // The ASSERT above guarantees that the search finds a line. This refers into the log capture,
    // so it must not be read after log.Clear() further down.
    const std::string& line = std::find_if(log.Lines().begin(), log.Lines().end(), [](const LogLine& l) {
                                  return l.level == LogLevel::Error;
                              })->text;
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;

    std::string aside;
    // The whole name must match, so a companion such as settings.db.corrupt-20240305-070809-wal is
    // not mistaken for a second main file.
    const std::regex asideName(R"(settings\.db\.corrupt-\d{8}-\d{6}(-\d+)?)");
    for (const std::string& name : FolderNames(folder.path())) {
        if (std::regex_match(name, asideName)) {
            EXPECT_TRUE(aside.empty()) << "two aside files: " << aside << ", " << name;
            aside = name;
        }
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_NE(line.find((folder.path() / aside).string()), std::string::npos) << line;

    // Every original file is kept aside byte for byte, companions under the matching name.
    for (const auto& [name, bytes] : originals) {
        // Dropping the 11 characters of "settings.db" leaves the companion's suffix:
        // "settings.db-wal" gives "-wal", which is added to the new main name. For the main file
        // the suffix is empty.
        std::string movedName = aside + name.substr(std::string("settings.db").size());
        EXPECT_EQ(ReadBytes(folder.path() / movedName), bytes) << movedName;
    }

    // The fresh store works, starts with exactly what could still be read, each value as it was
    // written, and keeps what it is given.
    auto kept = RawQuery(file, "SELECT key, value FROM prefs");
    if (GetParam().kept == kSome) {
        EXPECT_GT(kept.size(), 0u);
    } else {
        EXPECT_EQ(kept.size(), static_cast<size_t>(GetParam().kept));
    }
    for (const auto& row : kept) {
        // A rescued value must be the one that was written; a count alone would accept mixed-up
        // rows.
        EXPECT_EQ(row[1], WrittenValue(row[0])) << row[0];
        EXPECT_TRUE(store->HasKey(row[0])) << row[0];
    }
    if (!kept.empty()) {
        EXPECT_NE(line.find(fmt::format("the {} settings", kept.size())), std::string::npos) << line;
    }
    store->SetInt("ammo", 30);
    // Closes the file so that the second Open starts from disk. It must find a healthy store and
    // report no error, or the damage would be handled again at every start.
    store.reset();
    log.Clear();
    store = SqliteSettingsStore::Open(file);
    ASSERT_NE(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);
    EXPECT_EQ(store->GetInt("ammo"), 30);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Later use of the fresh store must leave the set-aside file as it was.
    EXPECT_EQ(ReadBytes(folder.path() / aside), originals["settings.db"]);
}

// The text in each case must appear in the error line, so a file rejected for some other reason
// fails too. Cases without a number after it expect no rescued rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettingsFile,
    ::testing::Values(
        DamageCase{"RandomBytes",
                   [](const fs::path& file) {
                       // The constant seed gives the same bytes on every run, so a failure can be
                       // repeated.
                       std::mt19937 random(1234);
                       std::string bytes(10000, '\0');
                       for (char& c : bytes)
                           c = static_cast<char>(random());
                       WriteBytes(file, bytes);
                   },
                   "not a database"},
        DamageCase{"RandomBytesWithLeftoverWal",
                   [](const fs::path& file) {
                       // The companion has to move together with the main file. Left behind, it
                       // would lie beside a fresh database of the same name, where SQLite looks
                       // for its own log.
                       WriteBytes(file, std::string(5000, '\x5a'));
                       WriteBytes(fs::path(file.native() + "-wal"), std::string(3000, '\x17'));
                   },
                   "not a database"},
        DamageCase{"TruncatedToHalf",
                   [](const fs::path& file) {
                       // The front half keeps the header and some table pages. How many rows
                       // survive depends on the page layout, so the case asks for some rows and
                       // not for a number.
                       std::string bytes = RealStoreBytes();
                       WriteBytes(file, bytes.substr(0, bytes.size() / 2));
                   },
                   "malformed", kSome},
        DamageCase{"TruncatedMidPage",
                   [](const fs::path& file) {
                       std::string bytes = RealStoreBytes();
                       // Removes the last page and 1000 bytes of the one before it, so the file
                       // ends partway through a page.
                       WriteBytes(file, bytes.substr(0, bytes.size() - 4096 - 1000));
                   },
                   "malformed", kSome},
        DamageCase{"GarbledPageInside",
                   [](const fs::path& file) {
                       // Header and schema read fine; only walking the pages finds the damage.
                       std::string bytes = RealStoreBytes();
                       std::mt19937 random(99);
                       // Overwrites the last page but one: in a file of 20 pages, the bytes from
                       // 73728 up to 77824, which is page 19.
                       for (size_t i = bytes.size() - 2 * 4096; i < bytes.size() - 4096; ++i)
                           bytes[i] = static_cast<char>(random());
                       WriteBytes(file, bytes);
                   },
                   "malformed", kSome},
        DamageCase{"GarbledSchemaFormatInTheHeader",
                   [](const fs::path& file) {
                       // SQLite reports this one as a plain error, not as corruption.
                       std::string bytes = RealStoreBytes();
                       // In SQLite's file header the four bytes at offset 44 hold the schema
                       // format number, which goes up to 4. With all bits set the schema cannot be
                       // loaded, so no rows can be rescued.
                       bytes.replace(44, 4, "\xff\xff\xff\xff");
                       WriteBytes(file, bytes);
                   },
                   "unsupported file format"},
        DamageCase{"WriteFormatNumberNoSQLiteWrites",
                   [](const fs::path& file) {
                       // SQLite would open it, then refuse every write as read-only.
                       std::string bytes = RealStoreBytes();
                       // The byte at offset 18 is the header's write format number, and 0xfc is
                       // the 252 in the expected message. Reading does not depend on it, so all
                       // 400 rows come back.
                       bytes[18] = '\xfc';
                       WriteBytes(file, bytes);
                   },
                   "write format number 252", 400},
        DamageCase{"GarbledSchemaRecordOnSmallPages",
                   [](const fs::path& file) {
                       // SQLite runs out of memory on this one at every open.
                       RawExec(file, "PRAGMA page_size=512; CREATE TABLE prefs(key TEXT PRIMARY "
                                     "KEY, kind TEXT NOT NULL CHECK(kind IN "
                                     "('int','float','string')), value NOT NULL); "
                                     "INSERT INTO prefs VALUES('fp', 'int', 0);");
                       std::string bytes = ReadBytes(file);
                       // The searched text is 7 characters long, so the 81 bytes go in right after
                       // the blank that follows "kind", in the middle of the stored CREATE TABLE
                       // text. Everything behind them shifts by 81 bytes.
                       bytes.insert(bytes.find(", kind ") + 7, std::string(81, '\xff'));
                       WriteBytes(file, bytes);
                   },
                   "out of memory"},
        DamageCase{"KeyIndexThatNoLongerMatchesItsTable",
                   [](const fs::path& file) {
                       // The pages are sound, so only the full check sees it; lookups
                       // through the index would miss the key.
                       RawExec(file, "PRAGMA page_size=512; CREATE TABLE prefs(key TEXT PRIMARY "
                                     "KEY, kind TEXT NOT NULL CHECK(kind IN "
                                     "('int','float','string')), value NOT NULL); "
                                     "INSERT INTO prefs VALUES('fp', 'int', 0), "
                                     "('equipedSkin', 'string', 'scout');");
                       // The search starts at 2 * 512 = 1024, the first byte of page three, and so
                       // passes over the copy in the table. The index then says "XquipedSkin"
                       // while the table row is intact, which is why both rows are still rescued.
                       std::string bytes = ReadBytes(file);
                       // The third page is the key index.
                       bytes[bytes.find("equipedSkin", 2 * 512)] = 'X';
                       WriteBytes(file, bytes);
                   },
                   "missing from index", 2},
        DamageCase{"PrefsTableThatRefusesAKind",
                   [](const fs::path& file) {
                       // This list has 'strin' where 'float' belongs, so integers and strings
                       // would work and the first float write would be refused. The one row is
                       // readable and is carried over.
                       RawExec(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
                                     "CHECK(kind IN ('int','strin','string')), value NOT NULL); "
                                     "INSERT INTO prefs VALUES('fp', 'int', 0);");
                   },
                   "checks its kinds otherwise", 1},
        DamageCase{"PrefsTableOfAnotherShape",
                   [](const fs::path& file) {
                       // Without a kind column the stored row cannot be given a type, so it is not
                       // carried over, even though SQLite reads it without trouble.
                       RawExec(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); "
                                     "INSERT INTO prefs VALUES('unlock.1', 'rifle');");
                   },
                   "table 'prefs' has columns (key TEXT PRIMARY KEY, value)"},
        DamageCase{"DatabaseOfSomethingElse",
                   [](const fs::path& file) { RawExec(file, "CREATE TABLE scores(name, points);"); },
                   "no 'prefs' table"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(SqliteSettingsStore, DamagedKeyIndexGivesEveryKeyBack) {
    TempFolder folder;
    fs::path file = folder.path() / "settings.db";
    WriteBytes(file, RealStoreBytes());
    std::vector<int> pages;
    // dbstat lists the pages that each table or index occupies. The name is the one SQLite gives
    // to the index it creates for the primary key.
    for (const auto& row :
         RawQuery(file, "SELECT pageno FROM dbstat WHERE name = 'sqlite_autoindex_prefs_1'"))
        pages.push_back(std::stoi(row[0]));
    // With no pages found, nothing would be damaged and the rest would prove nothing.
    ASSERT_FALSE(pages.empty());
    std::string bytes = ReadBytes(file);
    std::mt19937 random(7);
    for (int page : pages) {
        // Page numbers start at 1, so page 3 covers the bytes from 8192 up to 12288. The table's
        // own pages stay whole, and a scan of the table can therefore still reach every row
        // without the index.
        for (size_t i = (page - 1) * 4096u; i < page * 4096u; ++i)
            bytes[i] = static_cast<char>(random());
    }
    WriteBytes(file, bytes);

    LogCapture log;
    auto store = SqliteSettingsStore::Open(file);
    ASSERT_NE(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the 400 settings that could still be read"));
    // Looks up each key through the new store; a default of "lost" makes a missing key visible in
    // the failure.
    for (int i = 0; i < 400; ++i) {
        std::string key = fmt::format("unlock.{}", i);
        EXPECT_EQ(store->GetString(key, "lost"), WrittenValue(key)) << key;
    }
    // The fresh store has a sound index of its own.
    store->SetString("unlock.7", "changed");
    store.reset();
    // The integrity check compares the index with the table, and the lookup by key after it shows
    // the changed value. Both run after the store has closed.
    EXPECT_EQ(RawQuery(file, "PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
    EXPECT_EQ(RawQuery(file, "SELECT value FROM prefs WHERE key = 'unlock.7'"),
              (std::vector<std::vector<std::string>>{{"changed"}}));
    // No file with this word in its name may remain in the folder once the rescue is done.
    for (const std::string& name : FolderNames(folder.path()))
        EXPECT_EQ(name.find("salvage"), std::string::npos) << name;
}

// Another connection holding the write lock, as another copy of the game would.
class HeldWriteLock {
public:
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write as a plain
    // BEGIN would.
    explicit HeldWriteLock(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // Closing the connection rolls back an open transaction, so the lock ends here even if Release
    // was not called.
    ~HeldWriteLock() { sqlite3_close(_db); }
    // Ends the transaction but keeps the connection open. It may be called once: a second COMMIT
    // has no transaction to end and fails the test.
    void Release() { EXPECT_EQ(sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); }

private:
    sqlite3* _db = nullptr;
};

TEST(SqliteSettingsStore, AFileLockedPastTheWaitStillGivesItsValuesForTheRun) {
    TempFolder folder;
    fs::path file = folder.path() / "settings.db";
    // Written by a tool in the rollback-journal mode, so that its lock keeps the store from opening
    // but not from being read.
    RawExec(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
                  "('int','float','string')), value NOT NULL); "
                  "INSERT INTO prefs VALUES('equipedSkin', 'string', 'scout'), ('ammo', 'int', 40), "
                  "('volume', 'float', 0.5);");
    // Held until the test ends. In rollback-journal mode a connection that has the write lock but
    // has not begun to commit still lets others read.
    HeldWriteLock other(file);
    LogCapture log;
    auto store = SqliteSettingsStore::Open(file);
    // The result is a memory store filled with the file's values, so the run starts with the
    // player's settings and the kinds they were stored with.
    EXPECT_EQ(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "its 3 stored settings are kept in memory"));
    EXPECT_EQ(store->GetString("equipedSkin"), "scout");
    EXPECT_EQ(store->GetInt("ammo"), 40);
    EXPECT_EQ(store->GetFloat("volume"), 0.5f);
}

// Sets the file's immutable flag for the life of the object, which stops even root from writing.
// Setting it takes a privilege and a file system that supports it, so callers must look at `set`
// before relying on it.
struct Immutable {
    explicit Immutable(const fs::path& path) : fd(open(path.c_str(), O_RDONLY)) {
        int flags = 0;
        // Reads the flags, adds one bit and writes them back, so the file's other flags are kept.
        // If any step fails, `set` is false and the destructor leaves the flags alone.
        set = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
              (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    }
    // The flag must be cleared before the folder is removed, since an immutable file cannot be
    // deleted. This works because the guard is declared after the folder and so is destroyed
    // first.
    ~Immutable() {
        int flags = 0;
        if (set && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) close(fd);
    }
    // Is -1 when the file could not be opened. It stays open so that the destructor can change the
    // same file again.
    int fd;
    bool set = false;
};

TEST(SqliteSettingsStore, AReadOnlyFileGivesItsValuesForTheRun) {
    TempFolder folder;
    fs::path file = folder.path() / "settings.db";
    {
        auto store = SqliteSettingsStore::Open(file);
        store->SetString("equipedSkin", "scout");
        store->SetInt("ammo", 40);
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // File modes do not bind root; the immutable flag does, where the file system has one.
    Immutable guard(file);
    // For an ordinary user the file mode set above is enough. Root ignores it, so without the flag
    // the store would open normally and the test would fail for no fault of the store.
    if (geteuid() == 0 && !guard.set) GTEST_SKIP() << "no way to make a file read-only for root here";
    LogCapture log;
    auto store = SqliteSettingsStore::Open(file);
    EXPECT_EQ(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "read-only"));
    EXPECT_EQ(store->GetString("equipedSkin"), "scout");
    EXPECT_EQ(store->GetInt("ammo"), 40);
}

TEST(SqliteSettingsStore, WritesWaitInMemoryWhileAnotherProcessHoldsTheLock) {
    TempFolder folder;
    fs::path file = folder.path() / "settings.db";
    auto opened = SqliteSettingsStore::Open(file);
    // A second view of the same object, needed for PendingWrites(), which is called on the
    // concrete type. `opened` still owns it, so this pointer is dead after opened.reset().
    auto* store = dynamic_cast<SqliteSettingsStore*>(opened.get());
    ASSERT_NE(store, nullptr);
    store->SetInt("ammo", 10);
    store->SetString("gone", "soon");
    LogCapture log;
    {
        HeldWriteLock other(file);
        store->SetInt("ammo", 30);
        store->DeleteKey("gone");
        // The run sees its own writes at once.
        EXPECT_EQ(store->GetInt("ammo"), 30);
        EXPECT_FALSE(store->HasKey("gone"));
        // The changed value and the deletion both wait. They share one warning, so a long lock
        // does not fill the log with a line for each write.
        EXPECT_EQ(store->PendingWrites(), 2u);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        other.Release();
        // The next write takes the waiting ones with it.
        store->SetInt("kills", 2);
        EXPECT_EQ(store->PendingWrites(), 0u);
    }
    // "gone" is absent, so the waiting deletion was carried out as well as the waiting value.
    EXPECT_EQ(RawQuery(file, "SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"ammo", "30"}, {"kills", "2"}}));

    // A write still waiting when the game quits is written then.
    {
        HeldWriteLock other(file);
        store->SetString("equipedSkin", "titan");
        other.Release();
    }
    // Freeing the lock does not write anything by itself: the value waits for the next write or
    // for the store to close.
    EXPECT_EQ(store->PendingWrites(), 1u);
    // The destructor writes what is waiting, which works here because the lock was released
    // before.
    opened.reset();
    EXPECT_EQ(RawQuery(file, "SELECT value FROM prefs WHERE key = 'equipedSkin'"),
              (std::vector<std::vector<std::string>>{{"titan"}}));
}

// ---- Nothing that returned is lost ---------------------------------------------------------------

// Kills the child when the test leaves early, so a failed assertion never leaves it writing.
struct ChildGuard {
    pid_t pid;
    // Set once the child's exit status has been collected. After that the system may give the same
    // pid to another process, so it must not be signalled again.
    bool reaped = false;
    // Blocks until the child has ended and returns the raw wait status, to be read with macros
    // such as WIFSIGNALED.
    int Reap() {
        int status = 0;
        waitpid(pid, &status, 0);
        reaped = true;
        return status;
    }
    // After the kill the child still has to be waited for, or it would remain as a zombie until
    // the test program ends.
    ~ChildGuard() {
        if (reaped) return;
        kill(pid, SIGKILL);
        Reap();
    }
};

TEST(SqliteSettingsStore, KeepsEveryWriteThatReturnedWhenTheProcessIsKilled) {
    TempFolder folder;
    fs::path file = folder.path() / "settings.db";
    // Element 0 is the reading end and element 1 the writing end. The child reports through it
    // which rounds are complete.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child: write, and report each round only after every call in it returned.
        close(pipeFds[0]);
        auto store = SqliteSettingsStore::Open(file);
        // _exit ends the child at once, without running the exit handlers and test reporting it
        // inherited from the parent. The codes 2 and 3 show in the failure message which step went
        // wrong.
        if (!dynamic_cast<SqliteSettingsStore*>(store.get())) _exit(2);
        for (int i = 0; i < 100000; ++i) {
            store->SetInt(fmt::format("ammo.{}", i), i * 7);
            store->SetFloat(fmt::format("volume.{}", i), static_cast<float>(i) * 0.25f);
            store->SetString(fmt::format("unlock.{}", i), fmt::format("item-{}", i));
            // Written last in each round, so finding i under this key means that the round's other
            // three writes had returned before.
            store->SetInt("latest", i);
            std::string report = fmt::format("{}\n", i);
            // Goes straight to the pipe without a buffer in the process, so a report that was
            // written is not lost when the child is killed.
            if (write(pipeFds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size()))
                _exit(3);
        }
        _exit(0);
    }

    ChildGuard child{pid};
    // The parent must give up its copy of the writing end. Otherwise the pipe would still have a
    // writer after the child's death, and the loop below would wait forever.
    close(pipeFds[1]);
    // The stream takes over the descriptor, so fclose also closes the reading end.
    FILE* reports = fdopen(pipeFds[0], "r");
    ASSERT_NE(reports, nullptr);
    int last = -1;
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, reports)) {
        int round = std::atoi(buffer);
        ASSERT_EQ(round, last + 1);
        last = round;
        // Reading goes on after the kill because reports may still be in the pipe, and the child
        // may finish more rounds before the signal lands. The loop ends when the pipe is empty and
        // has no writer, so `last` can be above 300.
        if (last == 300) kill(pid, SIGKILL);
    }
    std::fclose(reports);
    int status = child.Reap();
    // The child must have died from the signal while it was still writing. One that ended by
    // itself had the chance to close its store, which would prove nothing about sudden death.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with status " << status;
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_GE(last, 300);

    LogCapture log;
    auto store = SqliteSettingsStore::Open(file);
    ASSERT_NE(dynamic_cast<SqliteSettingsStore*>(store.get()), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    int missing = 0;
    for (int i = 0; i <= last; ++i) {
        // Recomputes what the child wrote: round 300 must hold 2100, 75.0 and "item-300". Steps of
        // 0.25 are exact in a float at this size, so == is right.
        bool ok = store->GetInt(fmt::format("ammo.{}", i), -1) == i * 7 &&
                  store->GetFloat(fmt::format("volume.{}", i), -1.0f) == static_cast<float>(i) * 0.25f &&
                  store->GetString(fmt::format("unlock.{}", i)) == fmt::format("item-{}", i);
        // The counter goes up for every lost round, but just the first five are named, which keeps
        // the output short if many are missing.
        if (!ok && missing++ < 5) ADD_FAILURE() << "round " << i << " of " << last << " was lost";
    }
    EXPECT_EQ(missing, 0);
    // The kill may land after the next round's write returned but before it was reported.
    int latest = store->GetInt("latest", -1);
    // If 305 was the last report read, 305 and 306 are both correct. A lower number means a lost
    // write, and a higher one a round that finished without its report.
    EXPECT_TRUE(latest == last || latest == last + 1) << "latest " << latest << ", last reported " << last;
}

} // namespace
} // namespace engine
