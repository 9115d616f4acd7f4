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

// How long opening waits for another process holding the file before giving up on it, and how
// long the last try to write waits at quit.
constexpr int kBusyTimeoutMs = 2000;
// How long a write during play waits for another process's lock: about a frame. A write that
// cannot get the lock by then stays pending in memory and goes with the next write or at quit.
constexpr int kWriteWaitMs = 15;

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

// The value of a stored row when its kind and its value agree; anything else reads as missing.
std::optional<SettingsStore::Value> RowValue(std::string_view kind, sqlite3_stmt* row, int column) {
    int type = sqlite3_column_type(row, column);
    if (kind == "int") {
        if (type != SQLITE_INTEGER) return std::nullopt;
        sqlite3_int64 stored = sqlite3_column_int64(row, column);
        if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max())
            return std::nullopt;
        return SettingsStore::Value(static_cast<int>(stored));
    }
    if (kind == "float") {
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
        return SettingsStore::Value(static_cast<float>(sqlite3_column_double(row, column)));
    }
    if (kind == "string") {
        if (type != SQLITE_TEXT) return std::nullopt;
        return SettingsStore::Value(ColumnText(row, column));
    }
    return std::nullopt;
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
template <class Row>
std::optional<Problem> Query(sqlite3* db, const char* sql, Row row) {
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

using Rows = std::vector<std::pair<std::string, SettingsStore::Value>>;

// Every row of prefs that can still be read, opening the file read-only so that it stays as it
// was found. The rows are walked in the table itself, never through the key index: damage is
// often confined to the index, and the rows are all still there. A damaged page stops a walk,
// so the table is walked from both ends.
Rows ReadableRows(const fs::path& file) {
    Rows rows;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return rows;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK) return rows;
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Lets a truncated file be read up to where it ends instead of refused as a whole; the
    // connection is read-only, so the schema cannot change through it.
    Exec(db.get(), "PRAGMA writable_schema=ON");
    std::map<std::string, SettingsStore::Value, std::less<>> found;
    auto collect = [&](sqlite3_stmt* row) {
        std::string key = ColumnText(row, 0);
        if (auto value = RowValue(ColumnText(row, 1), row, 2))
            found.emplace(std::move(key), std::move(*value));
    };
    auto forward = Query(db.get(), "SELECT key, kind, value FROM prefs NOT INDEXED ORDER BY rowid", collect);
    if (forward)
        Query(db.get(), "SELECT key, kind, value FROM prefs NOT INDEXED ORDER BY rowid DESC", collect);
    for (auto& [key, value] : found)
        rows.emplace_back(key, std::move(value));
    return rows;
}

void Apply(SettingsStore& store, const Rows& rows) {
    for (const auto& [key, value] : rows) {
        if (auto* number = std::get_if<int>(&value)) store.SetInt(key, *number);
        if (auto* number = std::get_if<float>(&value)) store.SetFloat(key, *number);
        if (auto* text = std::get_if<std::string>(&value)) store.SetString(key, *text);
    }
}

// The file cannot be written now (read-only, held by another process, ...): the run goes on with
// what it holds, and nothing written during the run is kept.
std::unique_ptr<SettingsStore> InMemory(const fs::path& file, std::string_view reason, const Rows& rows) {
    std::string kept = rows.empty() ? std::string("settings are kept in memory")
                                    : fmt::format("its {} stored settings are kept in memory", rows.size());
    Log::Error(fmt::format("Settings file '{}' cannot be used ({}); {} for this run and changes will not be "
                           "saved",
                           file.string(), reason, kept));
    auto store = std::make_unique<MemorySettingsStore>();
    Apply(*store, rows);
    return store;
}

std::unique_ptr<SettingsStore> InMemory(const fs::path& file, std::string_view reason) {
    return InMemory(file, reason, ReadableRows(file));
}

// Removes a file and its companions; true when none is left.
bool RemoveWithCompanions(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    bool gone = !fs::exists(fs::symlink_status(file, ec));
    for (const char* suffix : kCompanions) {
        fs::path companion(file.native() + suffix);
        fs::remove(companion, ec);
        gone = gone && !fs::exists(fs::symlink_status(companion, ec));
    }
    return gone;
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
    // What can still be read goes into the fresh store, built before the file is moved so that
    // a crash at any point leaves either the damaged file or the salvaged one in its place.
    Rows rows = ReadableRows(file);
    std::optional<fs::path> salvaged = rows.empty() ? std::nullopt : BuildSalvaged(file, rows);
    fs::path aside = CorruptAsidePath(file, std::chrono::system_clock::now());
    if (auto error = MoveAside(file, aside)) {
        if (salvaged) RemoveWithCompanions(*salvaged);
        return InMemory(file,
                        fmt::format("{}; could not move it aside to '{}': {}", first.problem.reason,
                                    aside.string(), *error),
                        rows);
    }
    if (salvaged) {
        fs::rename(*salvaged, file, ec);
        if (ec) {
            RemoveWithCompanions(*salvaged);
            salvaged.reset();
        }
    }
    AttachResult fresh = Attach(file);
    if (!fresh.store) {
        return InMemory(file,
                        fmt::format("{}; moved it aside to '{}' but no fresh store could be made: {}",
                                    first.problem.reason, aside.string(), fresh.problem.reason),
                        rows);
    }
    if (!rows.empty() && !salvaged) {
        for (const auto& [key, value] : rows)
            fresh.store->_pending.insert_or_assign(key, value);
        fresh.store->Flush();
    }
    std::string kept = rows.empty()
                           ? std::string()
                           : fmt::format(" holding the {} settings that could still be read", rows.size());
    Log::Error(
        fmt::format("Settings file '{}' is damaged ({}); moved it aside to '{}' and started a fresh store{}",
                    file.string(), first.problem.reason, aside.string(), kept));
    return std::move(fresh.store);
}

std::optional<fs::path> SqliteSettingsStore::BuildSalvaged(const fs::path& file, const Rows& rows) {
    // Only this code makes this name, so a leftover is the rest of a run that stopped midway.
    fs::path building(file.native() + ".salvage");
    if (!RemoveWithCompanions(building)) return std::nullopt;
    AttachResult made = Attach(building);
    if (!made.store) return std::nullopt;
    for (const auto& [key, value] : rows)
        made.store->_pending.insert_or_assign(key, value);
    bool written = made.store->Flush();
    // Closing the last connection folds its log into the file and removes the companions.
    made.store.reset();
    std::error_code ec;
    bool alone = true;
    for (const char* suffix : kCompanions)
        alone = alone && !fs::exists(fs::symlink_status(fs::path(building.native() + suffix), ec));
    if (!written || !alone) {
        RemoveWithCompanions(building);
        return std::nullopt;
    }
    return building;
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
    sqlite3_busy_timeout(db.get(), kWriteWaitMs);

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
    if (PendingWrites() > 0) {
        // The last chance to write: wait as long as opening would.
        sqlite3_busy_timeout(_db, kBusyTimeoutMs);
        if (!Flush()) {
            std::string keys;
            for (const auto& [key, value] : _pending)
                keys += fmt::format("{}'{}'", keys.empty() ? "" : ", ", key);
            Log::Error(
                fmt::format("Settings file '{}' stayed locked by another process; {} changes are lost: {}",
                            _file.string(), PendingWrites(), keys));
        }
    }
    for (sqlite3_stmt* statement : {_get, _put, _has, _delete, _deleteAll})
        sqlite3_finalize(statement);
    sqlite3_close_v2(_db);
}

std::optional<SettingsStore::Value> SqliteSettingsStore::Stored(std::string_view key) {
    if (auto pending = _pending.find(key); pending != _pending.end()) return pending->second;
    if (_pendingDeleteAll) return std::nullopt;
    StatementUse use{_get};
    BindText(_get, 1, key);
    int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW) return RowValue(ColumnText(_get, 0), _get, 1);
    if (rc != SQLITE_DONE) {
        Log::Error(fmt::format("Settings file '{}': cannot read '{}': {}", _file.string(), key,
                               sqlite3_errmsg(_db)));
    }
    return std::nullopt;
}

int SqliteSettingsStore::GetInt(std::string_view key, int def) {
    auto value = Stored(key);
    auto* number = value ? std::get_if<int>(&*value) : nullptr;
    return number ? *number : def;
}

float SqliteSettingsStore::GetFloat(std::string_view key, float def) {
    auto value = Stored(key);
    auto* number = value ? std::get_if<float>(&*value) : nullptr;
    return number ? *number : def;
}

std::string SqliteSettingsStore::GetString(std::string_view key, std::string_view def) {
    auto value = Stored(key);
    auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? std::move(*text) : std::string(def);
}

void SqliteSettingsStore::SetInt(std::string_view key, int value) {
    Write(key, Value(value));
}

void SqliteSettingsStore::SetFloat(std::string_view key, float value) {
    // SQLite stores a NaN as NULL, which the table refuses; say so instead of failing a write.
    if (std::isnan(value)) {
        Log::Warning(fmt::format("Settings: refused to store NaN for '{}'; the key keeps its value", key));
        return;
    }
    Write(key, Value(value));
}

void SqliteSettingsStore::SetString(std::string_view key, std::string_view value) {
    Write(key, Value(std::string(value)));
}

bool SqliteSettingsStore::HasKey(std::string_view key) {
    if (auto pending = _pending.find(key); pending != _pending.end()) return pending->second.has_value();
    if (_pendingDeleteAll) return false;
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
    Write(key, std::nullopt);
}

void SqliteSettingsStore::DeleteAll() {
    _pending.clear();
    _pendingDeleteAll = true;
    Flush();
}

void SqliteSettingsStore::Save() {
    Flush();
}

void SqliteSettingsStore::Write(std::string_view key, std::optional<Value> value) {
    _pending.insert_or_assign(std::string(key), std::move(value));
    Flush();
}

bool SqliteSettingsStore::Flush() {
    if (PendingWrites() == 0) return true;
    auto locked = [](int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; };
    int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (locked(rc)) {
        if (!_waitReported) {
            Log::Warning(
                fmt::format("Settings file '{}' is locked by another process; changes wait in memory "
                            "and are written with the next change or at quit",
                            _file.string()));
            _waitReported = true;
        }
        return false;
    }
    bool inTransaction = rc == SQLITE_OK;
    if (!inTransaction) {
        Log::Error(
            fmt::format("Settings file '{}': cannot start writing: {}", _file.string(), sqlite3_errmsg(_db)));
    }
    // Each change on its own: one that fails for a reason of its own (not the lock) is logged and
    // dropped, as it would have been written alone.
    if (_pendingDeleteAll) {
        StatementUse use{_deleteAll};
        Finish(_deleteAll, "delete", "all keys");
    }
    for (const auto& [key, value] : _pending) {
        sqlite3_stmt* statement = value ? _put : _delete;
        StatementUse use{statement};
        BindText(statement, 1, key);
        if (value) {
            if (auto* number = std::get_if<int>(&*value)) {
                BindText(statement, 2, "int");
                sqlite3_bind_int64(statement, 3, *number);
            } else if (auto* real = std::get_if<float>(&*value)) {
                BindText(statement, 2, "float");
                sqlite3_bind_double(statement, 3, *real);
            } else {
                BindText(statement, 2, "string");
                BindText(statement, 3, std::get<std::string>(*value));
            }
        }
        Finish(statement, value ? "save" : "delete", key);
    }
    if (inTransaction) {
        rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
        if (locked(rc)) {
            // Readers of another process still hold the file: try again later, all or nothing.
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        if (rc != SQLITE_OK) {
            Log::Error(
                fmt::format("Settings file '{}': cannot save: {}", _file.string(), sqlite3_errmsg(_db)));
        }
    }
    _pending.clear();
    _pendingDeleteAll = false;
    if (_waitReported) {
        Log::Info(
            fmt::format("Settings file '{}' is free again; the waiting changes are written", _file.string()));
        _waitReported = false;
    }
    return true;
}

bool SqliteSettingsStore::Finish(sqlite3_stmt* statement, std::string_view action, std::string_view key) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return true;
    Log::Error(fmt::format("Settings file '{}': cannot {} '{}': {}", _file.string(), action, key,
                           sqlite3_errmsg(_db)));
    return false;
}

} // namespace engine
