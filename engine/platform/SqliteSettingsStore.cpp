#include "engine/platform/SqliteSettingsStore.h"

#include "engine/core/Log.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fmt/format.h>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <vector>

// Durability: the file runs in WAL mode with synchronous=FULL.
//
// A write that returned must survive a SIGKILL of the game. That holds in WAL mode once a
// commit's frames are handed to the kernel, which SQLite does before sqlite3_step returns: the
// kernel keeps the bytes when the process dies, and a commit cut short by the kill has no
// commit frame, so recovery drops it instead of leaving half a transaction. NORMAL would
// already give that. FULL also fsyncs the WAL at every commit, so a write that returned is on
// the disk and outlives a power cut or an OS crash too (NORMAL can lose the last commits
// then). Settings are written a few times per session, so one fsync per write costs nothing
// that matters. Should the file system refuse WAL, SQLite stays in its rollback-journal mode,
// which with FULL gives the same guarantee.

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL "
                                     "CHECK(kind IN ('int','float','string')), value NOT NULL)";

// Companion files SQLite keeps beside a database; they travel with it when it is moved aside.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// How long to wait for another process holding the file before giving up on it.
constexpr int kBusyTimeoutMs = 2000;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Resets a reused statement and drops its bindings when the call using it is done, so no
// bound string outlives the view it points into.
struct StatementUse {
    sqlite3_stmt* statement;
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// Left in place, a damaged file would keep every later run on the in-memory store, so damage is
// more than SQLite's corruption codes. It names a file it cannot make sense of with a plain
// SQLITE_ERROR too ("unsupported file format" for a garbled schema format number in the header),
// and a garbled schema record on small pages makes it run "out of memory" on every open: a
// settings file is a few pages, so a real shortage while opening one would have stopped the game
// long before. Busy, locked, read-only, I/O and permission failures are not damage.
bool IsDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR ||
           primary == SQLITE_NOMEM;
}

// SQLite's messages for damaged pages come as several lines; the log gets one.
std::string OneLine(std::string_view text) {
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ') line += "; ";
        } else {
            line += c;
        }
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ';'))
        line.pop_back();
    return line;
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would bind as NULL, not as "".
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    int size = sqlite3_column_bytes(statement, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

bool Taken(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return true;
    for (const char* suffix : kCompanions) {
        if (fs::exists(fs::symlink_status(fs::path(path.native() + suffix), ec))) return true;
    }
    return false;
}

// Outcome of one step of opening: a failure either names damage in the file or not.
struct Problem {
    bool damaged = false;
    std::string reason;
};

// Runs `sql` to completion, handing each row to `row`. Returns the failure, if any.
template <class Row> std::optional<Problem> Query(sqlite3* db, const char* sql, Row row) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StatementHandle statement(raw);
    if (rc != SQLITE_OK) return Problem{IsDamage(rc), OneLine(sqlite3_errmsg(db))};
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        row(statement.get());
    if (rc != SQLITE_DONE) return Problem{IsDamage(rc), OneLine(sqlite3_errmsg(db))};
    return std::nullopt;
}

std::optional<Problem> Exec(sqlite3* db, const char* sql) {
    return Query(db, sql, [](sqlite3_stmt*) {});
}

// Walks every page of the file: catches truncation and damaged pages, not only a bad header.
// The full check, not the quick one: every key is read and written through the key index, and
// only the full check finds an index that no longer matches its table (such a file would refuse
// every read and write while passing the quick check). A settings file is a few pages.
std::optional<Problem> CheckPages(sqlite3* db) {
    std::string first;
    auto failure = Query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* row) {
        std::string message = ColumnText(row, 0);
        if (first.empty() && message != "ok") first = OneLine(message);
    });
    if (failure) return failure;
    if (!first.empty()) return Problem{true, first};
    return std::nullopt;
}

// SQLite opens a file whose header gives a write format number above 2, then refuses every
// write to it as read-only: kept, such a file would lose every setting of this run and of every
// run after it.
std::optional<Problem> CheckWriteFormat(const fs::path& file) {
    unsigned char header[19];
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return std::nullopt;
    size_t read = std::fread(header, 1, sizeof header, in);
    std::fclose(in);
    if (read != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) return std::nullopt;
    if (header[18] <= 2) return std::nullopt;
    return Problem{true, fmt::format("the header's write format number {} is not one SQLite writes; the file "
                                     "cannot be written",
                                     header[18])};
}

struct Column {
    std::string name;
    std::string type;
    bool notNull;
    bool primaryKey;
};

std::string Describe(const std::vector<Column>& columns) {
    std::string text;
    for (const Column& column : columns) {
        if (!text.empty()) text += ", ";
        text += column.name;
        if (!column.type.empty()) text += " " + column.type;
        if (column.primaryKey) text += " PRIMARY KEY";
        if (column.notNull) text += " NOT NULL";
    }
    return "(" + text + ")";
}

bool SameType(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Makes sure the file holds our prefs table, creating it in an empty database. A database that
// holds something else, or a prefs table the code cannot read, counts as damaged.
std::optional<Problem> CheckTable(sqlite3* db, bool& needsTable) {
    int objects = 0;
    int tables = 0;
    auto failure =
        Query(db, "SELECT type = 'table' AND name = 'prefs' FROM sqlite_schema", [&](sqlite3_stmt* row) {
            ++objects;
            tables += sqlite3_column_int(row, 0);
        });
    if (failure) return failure;
    if (tables == 0) {
        needsTable = objects == 0;
        if (needsTable) return std::nullopt;
        return Problem{true, "the database has no 'prefs' table"};
    }
    needsTable = false;

    std::vector<Column> found;
    failure = Query(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid",
                    [&](sqlite3_stmt* row) {
                        found.push_back({ColumnText(row, 0), ColumnText(row, 1),
                                         sqlite3_column_int(row, 2) != 0, sqlite3_column_int(row, 3) != 0});
                    });
    if (failure) return failure;
    // The key column's NOT NULL is not checked: SQLite's TEXT PRIMARY KEY does not imply it.
    const std::vector<Column> wanted = {
        {"key", "TEXT", false, true}, {"kind", "TEXT", true, false}, {"value", "", true, false}};
    bool matches = found.size() == wanted.size();
    for (size_t i = 0; matches && i < wanted.size(); ++i) {
        matches = found[i].name == wanted[i].name && SameType(found[i].type, wanted[i].type) &&
                  found[i].primaryKey == wanted[i].primaryKey && (!wanted[i].notNull || found[i].notNull);
    }
    if (!matches) {
        return Problem{true, fmt::format("table 'prefs' has columns {} instead of {}", Describe(found),
                                         Describe(wanted))};
    }
    // A table made elsewhere may leave the kinds unchecked; one with a check of its own (a garbled
    // one, say) would refuse a kind the game writes, in this run and every run after it.
    std::string sql;
    failure = Query(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
                    [&](sqlite3_stmt* row) { sql = ColumnText(row, 0); });
    if (failure) return failure;
    std::string lower = sql;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (sql != kCreateTable && lower.find("check") != std::string::npos) {
        return Problem{true, fmt::format("table 'prefs' checks its kinds otherwise: {}", OneLine(sql))};
    }
    return std::nullopt;
}

// Moves `file` and its companions to `aside`. The companions go first: a stale WAL or journal
// left beside the fresh database would be replayed into it.
std::optional<std::string> MoveAside(const fs::path& file, const fs::path& aside) {
    std::error_code ec;
    for (const char* suffix : kCompanions) {
        fs::path from(file.native() + suffix);
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, fs::path(aside.native() + suffix), ec);
        if (ec) return fmt::format("cannot rename '{}': {}", from.string(), ec.message());
    }
    fs::rename(file, aside, ec);
    if (ec) return ec.message();
    return std::nullopt;
}

std::unique_ptr<SettingsStore> InMemory(const fs::path& file, std::string_view reason) {
    Log::Error(fmt::format("Settings file '{}' cannot be used ({}); settings are kept in memory for this run "
                           "and will not be saved",
                           file.string(), reason));
    return std::make_unique<MemorySettingsStore>();
}

} // namespace

struct SqliteSettingsStore::AttachResult {
    std::unique_ptr<SqliteSettingsStore> store;
    Problem problem;
};

std::unique_ptr<SettingsStore> SqliteSettingsStore::Open(const fs::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        return InMemory(
            file, fmt::format("cannot create folder '{}': {}", file.parent_path().string(), ec.message()));
    }

    AttachResult first = Attach(file);
    if (first.store) return std::move(first.store);
    if (!first.problem.damaged) return InMemory(file, first.problem.reason);

    // The file is damaged: keep its bytes aside for whoever wants to look at them, never delete.
    fs::path aside = CorruptAsidePath(file, std::chrono::system_clock::now());
    if (auto error = MoveAside(file, aside)) {
        return InMemory(file, fmt::format("{}; could not move it aside to '{}': {}", first.problem.reason,
                                          aside.string(), *error));
    }
    AttachResult fresh = Attach(file);
    if (!fresh.store) {
        return InMemory(file, fmt::format("{}; moved it aside to '{}' but no fresh store could be made: {}",
                                          first.problem.reason, aside.string(), fresh.problem.reason));
    }
    Log::Error(
        fmt::format("Settings file '{}' is damaged ({}); moved it aside to '{}' and started a fresh store",
                    file.string(), first.problem.reason, aside.string()));
    return std::move(fresh.store);
}

fs::path SqliteSettingsStore::CorruptAsidePath(const fs::path& file,
                                               std::chrono::system_clock::time_point now) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::string base =
        fmt::format("{}.corrupt-{:04}{:02}{:02}-{:02}{:02}{:02}", file.filename().string(),
                    utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    fs::path candidate = file.parent_path() / base;
    for (int counter = 1; Taken(candidate); ++counter) {
        candidate = file.parent_path() / fmt::format("{}-{}", base, counter);
    }
    return candidate;
}

SqliteSettingsStore::AttachResult SqliteSettingsStore::Attach(const fs::path& file) {
    AttachResult result;
    auto fail = [&](Problem problem) {
        result.problem = std::move(problem);
        return std::move(result);
    };

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK) return fail({false, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)});
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Until the file has passed its checks, closing must not checkpoint a WAL into it: a
    // damaged file is moved aside exactly as it was found.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (sqlite3_db_readonly(db.get(), "main") == 1) return fail({false, "the file is read-only"});

    if (auto problem = CheckPages(db.get())) return fail(*problem);
    if (auto problem = CheckWriteFormat(file)) return fail(*problem);
    bool needsTable = false;
    if (auto problem = CheckTable(db.get(), needsTable)) return fail(*problem);

    std::string mode;
    if (auto problem = Query(db.get(), "PRAGMA journal_mode=WAL",
                             [&](sqlite3_stmt* row) { mode = ColumnText(row, 0); })) {
        return fail(*problem);
    }
    if (mode != "wal") {
        Log::Warning(fmt::format("Settings file '{}' stays in journal mode '{}' (no WAL on this file system)",
                                 file.string(), mode));
    }
    if (auto problem = Exec(db.get(), "PRAGMA synchronous=FULL")) return fail(*problem);
    if (needsTable) {
        if (auto problem = Exec(db.get(), kCreateTable)) return fail(*problem);
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(file, db.release()));
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&store->_get, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&store->_put, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&store->_has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&store->_delete, "DELETE FROM prefs WHERE key = ?1"},
        {&store->_deleteAll, "DELETE FROM prefs"},
    };
    for (auto [slot, sql] : statements) {
        rc = sqlite3_prepare_v3(store->_db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
        if (rc != SQLITE_OK) return fail({IsDamage(rc), OneLine(sqlite3_errmsg(store->_db))});
    }
    result.store = std::move(store);
    return result;
}

SqliteSettingsStore::SqliteSettingsStore(fs::path file, sqlite3* db) : _file(std::move(file)), _db(db) {}

SqliteSettingsStore::~SqliteSettingsStore() {
    for (sqlite3_stmt* statement : {_get, _put, _has, _delete, _deleteAll})
        sqlite3_finalize(statement);
    sqlite3_close_v2(_db);
}

template <class Read>
void SqliteSettingsStore::Lookup(std::string_view key, std::string_view kind, Read read) {
    StatementUse use{_get};
    BindText(_get, 1, key);
    int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW) {
        if (ColumnText(_get, 0) == kind) read(_get);
    } else if (rc != SQLITE_DONE) {
        Log::Error(fmt::format("Settings file '{}': cannot read '{}': {}", _file.string(), key,
                               sqlite3_errmsg(_db)));
    }
}

int SqliteSettingsStore::GetInt(std::string_view key, int def) {
    int value = def;
    Lookup(key, "int", [&](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) return;
        sqlite3_int64 stored = sqlite3_column_int64(row, 1);
        if (stored >= std::numeric_limits<int>::min() && stored <= std::numeric_limits<int>::max())
            value = static_cast<int>(stored);
    });
    return value;
}

float SqliteSettingsStore::GetFloat(std::string_view key, float def) {
    float value = def;
    Lookup(key, "float", [&](sqlite3_stmt* row) {
        int type = sqlite3_column_type(row, 1);
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
            value = static_cast<float>(sqlite3_column_double(row, 1));
    });
    return value;
}

std::string SqliteSettingsStore::GetString(std::string_view key, std::string_view def) {
    std::string value(def);
    Lookup(key, "string", [&](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 1) == SQLITE_TEXT) value = ColumnText(row, 1);
    });
    return value;
}

template <class Bind> void SqliteSettingsStore::Put(std::string_view key, std::string_view kind, Bind bind) {
    StatementUse use{_put};
    BindText(_put, 1, key);
    BindText(_put, 2, kind);
    bind(_put);
    Finish(_put, "save", key);
}

void SqliteSettingsStore::SetInt(std::string_view key, int value) {
    Put(key, "int", [&](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 3, value); });
}

void SqliteSettingsStore::SetFloat(std::string_view key, float value) {
    // SQLite stores a NaN as NULL, which the table refuses; say so instead of failing a write.
    if (std::isnan(value)) {
        Log::Warning(fmt::format("Settings: refused to store NaN for '{}'; the key keeps its value", key));
        return;
    }
    Put(key, "float", [&](sqlite3_stmt* statement) { sqlite3_bind_double(statement, 3, value); });
}

void SqliteSettingsStore::SetString(std::string_view key, std::string_view value) {
    Put(key, "string", [&](sqlite3_stmt* statement) { BindText(statement, 3, value); });
}

bool SqliteSettingsStore::HasKey(std::string_view key) {
    StatementUse use{_has};
    BindText(_has, 1, key);
    int rc = sqlite3_step(_has);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Log::Error(fmt::format("Settings file '{}': cannot read '{}': {}", _file.string(), key,
                               sqlite3_errmsg(_db)));
    }
    return rc == SQLITE_ROW;
}

void SqliteSettingsStore::DeleteKey(std::string_view key) {
    StatementUse use{_delete};
    BindText(_delete, 1, key);
    Finish(_delete, "delete", key);
}

void SqliteSettingsStore::DeleteAll() {
    StatementUse use{_deleteAll};
    Finish(_deleteAll, "delete", "all keys");
}

bool SqliteSettingsStore::Finish(sqlite3_stmt* statement, std::string_view action, std::string_view key) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return true;
    Log::Error(fmt::format("Settings file '{}': cannot {} '{}': {}", _file.string(), action, key,
                           sqlite3_errmsg(_db)));
    return false;
}

} // namespace engine
