#pragma once

#include "engine/platform/SettingsStore.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The settings store the game keeps on disk (settings.db in the persistent data folder).
//
// One table, prefs(key, kind, value). Every Set/Delete is its own committed transaction: when
// the call returns the write survives the process being killed, and also a power cut (see
// the durability note in the .cpp). Statements are prepared once and reused. Main thread only.
//
// Another process holding the file's write lock never stalls a frame: a write waits about a
// frame for the lock, then stays pending in memory (reads see it at once) and is written with
// the next write, at Save, or at the latest when the store closes. A pending write is never
// dropped; one warning line says writes are waiting and one info line says when they went.
class SqliteSettingsStore final : public SettingsStore {
public:
    // Opens `file`, creating its folder and the file when missing. Never fails:
    // - a file that is not a database, is damaged or truncated, or whose prefs table has the
    //   wrong shape is renamed aside to "<name>.corrupt-<UTC yyyyMMdd-HHmmss>[-N]" in the same
    //   folder (with its -wal/-shm/-journal companions) and a fresh store is made in its place.
    //   Every row of prefs that can still be read (walking the table, not the key index, which is
    //   often all that is damaged) is first copied into the fresh store;
    // - when no store can be made there (folder cannot be created or written, file read-only or
    //   locked by another process, ...), a MemorySettingsStore holding every setting that can
    //   be read from the file is returned so the game still starts; nothing written during that
    //   run is kept.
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
    void Save() override;

    const std::filesystem::path& File() const { return _file; }
    // Writes that are waiting for another process to release the file.
    size_t PendingWrites() const { return _pending.size() + (_pendingDeleteAll ? 1 : 0); }

private:
    struct AttachResult;

    SqliteSettingsStore(std::filesystem::path file, sqlite3* db);

    // Opens and checks the file; on success the result holds a ready store. Otherwise it says
    // whether the file itself is damaged (worth moving aside) or merely unusable right now.
    static AttachResult Attach(const std::filesystem::path& file);

    using Rows = std::vector<std::pair<std::string, Value>>;

    // Builds a fresh store beside `file` holding `rows`; its path, or nothing on failure.
    static std::optional<std::filesystem::path> BuildSalvaged(const std::filesystem::path& file,
                                                              const Rows& rows);

    // The key's value: a pending write first, then the file.
    std::optional<Value> Stored(std::string_view key);
    // Queues a write (nullopt deletes) and writes everything queued.
    void Write(std::string_view key, std::optional<Value> value);
    // Writes every pending change in one transaction; false when the file stayed locked.
    bool Flush();
    bool Finish(sqlite3_stmt* statement, std::string_view action, std::string_view key);

    std::filesystem::path _file;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _put = nullptr;
    sqlite3_stmt* _has = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;

    // Changes not yet in the file, by key; nullopt is a deletion. A DeleteAll still to be written
    // goes before them.
    std::map<std::string, std::optional<Value>, std::less<>> _pending;
    bool _pendingDeleteAll = false;
    bool _waitReported = false;
};

} // namespace engine
