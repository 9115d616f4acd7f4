#pragma once

#include "engine/core/World.h"
#include "engine/platform/SettingsStore.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Holds the settings store of a world: in memory until the app (or a test) installs
// another, such as the SQLite store in the persistent data folder.
class SettingsService final : public WorldSystem {
public:
    explicit SettingsService(World&) : _store(std::make_unique<MemorySettingsStore>()) {}
    SettingsStore& store() { return *_store; }
    void SetStore(std::unique_ptr<SettingsStore> store) {
        if (store) _store = std::move(store);
    }

private:
    std::unique_ptr<SettingsStore> _store;
};

// The key-value settings store as game code reaches it.
class Prefs {
public:
    static SettingsStore& Store() { return World::Current().System<SettingsService>().store(); }
    static int GetInt(std::string_view key, int def = 0) { return Store().GetInt(key, def); }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static float GetFloat(std::string_view key, float def = 0) { return Store().GetFloat(key, def); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static std::string GetString(std::string_view key, std::string_view def = "") {
        return Store().GetString(key, def);
    }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void Save() { Store().Save(); }
};

} // namespace engine
