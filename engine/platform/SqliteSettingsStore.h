#pragma once

#include "engine/platform/SettingsStore.h"

#include <chrono>
#include <filesystem>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The settings store the game keeps on disk (settings.db in the persistent data folder).
//
// One table, prefs(key, kind, value). Every Set/Delete is its own committed transaction: when
// the call returns the write survives the process being killed, and also a power cut (see
// the durability note in the .cpp). Statements are prepared once and reused. Main thread only.
class SqliteSettingsStore final : public SettingsStore {
public:
    // Opens `file`, creating its folder and the file when missing. Never fails:
    // - a file that is not a database, is damaged or truncated, or whose prefs table has the
    //   wrong shape is renamed aside to "<name>.corrupt-<UTC yyyyMMdd-HHmmss>[-N]" in the same
    //   folder (with its -wal/-shm/-journal companions) and a fresh store is made in its place;
    // - when no store can be made there (folder cannot be created or written, file locked by
    //   another process, ...), a MemorySettingsStore is returned so the game still starts;
    //   nothing written during that run is kept.
    // Either case logs exactly one error line naming the file and the reason.
    static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& file);

    // The name a damaged `file` is moved to at time `now`: the first free one of
    // "<name>.corrupt-<stamp>", "<name>.corrupt-<stamp>-1", ... A name counts as taken when
    // it or one of its companion files exists, so an earlier aside file is never overwritten.
    static std::filesystem::path CorruptAsidePath(const std::filesystem::path& file,
                                                  std::chrono::system_clock::time_point now);

    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    int GetInt(std::string_view key, int def = 0) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float def = 0) override;
    void SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view def = "") override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void Save() override {}

    const std::filesystem::path& File() const { return _file; }

private:
    struct AttachResult;

    SqliteSettingsStore(std::filesystem::path file, sqlite3* db);

    // Opens and checks the file; on success the result holds a ready store. Otherwise it says
    // whether the file itself is damaged (worth moving aside) or merely unusable right now.
    static AttachResult Attach(const std::filesystem::path& file);

    // Steps the lookup for `key` and hands the row to `read` when the key holds `kind`.
    template <class Read> void Lookup(std::string_view key, std::string_view kind, Read read);
    // Writes `key` as `kind`; `bind` binds the value to the statement's third parameter.
    template <class Bind> void Put(std::string_view key, std::string_view kind, Bind bind);
    bool Finish(sqlite3_stmt* statement, std::string_view action, std::string_view key);

    std::filesystem::path _file;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _put = nullptr;
    sqlite3_stmt* _has = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
};

} // namespace engine
