// Opening the settings store over a file of arbitrary bytes. Whatever the file holds, the game
// gets a store that keeps what it writes; a file the store will not use is moved aside with its
// bytes unchanged, never deleted; and opening logs at most one error line.

#include "engine/platform/SqliteSettingsStore.h"
#include "fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path folder;

// A folder in memory when the machine has one: every write of the store is synced.
fs::path ScratchFolder() {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                        ? fs::path("/dev/shm")
                        : fs::temp_directory_path();
    return base / ("korvane-fuzz-store-" + std::to_string(getpid()));
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The keys the file holds, read past the store so that every one of them is looked up.
std::vector<std::string> StoredKeys(const fs::path& file) {
    std::vector<std::string> keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM prefs LIMIT 64", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                if (text) keys.emplace_back(text, static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Korvane::fuzz::QuietLog();
    folder = ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const fs::path file = folder / "settings.db";
    const std::string bytes(Korvane::fuzz::Text(data, size));
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    engine::LogCapture log;
    std::unique_ptr<engine::SettingsStore> store = engine::SqliteSettingsStore::Open(file);
    KORVANE_FUZZ_CHECK(store != nullptr);
    KORVANE_FUZZ_CHECK(log.Count(engine::LogLevel::Error) <= 1);

    // A file moved aside keeps its bytes; only a refused file is moved.
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with("settings.db.corrupt-")) continue;
        if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
        ++aside;
        KORVANE_FUZZ_CHECK(ReadBytes(entry.path()) == bytes);
    }
    KORVANE_FUZZ_CHECK(aside <= 1);
    KORVANE_FUZZ_CHECK(aside == 0 || log.Count(engine::LogLevel::Error) == 1);
    KORVANE_FUZZ_CHECK(dynamic_cast<engine::SqliteSettingsStore*>(store.get()) != nullptr);

    // Whatever the file held under its keys reads without harm.
    for (const std::string& key : StoredKeys(file)) {
        store->GetInt(key, -1);
        store->GetFloat(key, -1);
        store->GetString(key, "none");
        store->HasKey(key);
    }

    // The store the game got keeps its writes.
    store->SetInt("fuzz.int", 42);
    store->SetFloat("fuzz.float", 1.5f);
    store->SetString("fuzz.text", "kept");
    KORVANE_FUZZ_CHECK(store->GetInt("fuzz.int") == 42);
    KORVANE_FUZZ_CHECK(store->GetFloat("fuzz.float") == 1.5f);
    KORVANE_FUZZ_CHECK(store->GetString("fuzz.text") == "kept");
    store->DeleteKey("fuzz.int");
    KORVANE_FUZZ_CHECK(!store->HasKey("fuzz.int"));
    return 0;
}
