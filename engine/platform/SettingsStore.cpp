/*
 * Implements the in-memory store on one ordered map from key to variant. The setters go through
 * Put, and each getter returns the caller's default both for an absent key and for a value of
 * another kind. Nothing is written to disk.
 */
#include "engine/platform/SettingsStore.h"

#include "engine/core/Log.h"

#include <cmath>
#include <fmt/format.h>

namespace engine {

int MemorySettingsStore::GetInt(std::string_view key, int def) {
    auto it = _values.find(key);
    if (it == _values.end()) return def;
    // get_if yields null when the variant holds another kind: after SetFloat("x", 2.0f),
    // GetInt("x", 7) returns 7.
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : def;
}

void MemorySettingsStore::SetInt(std::string_view key, int value) {
    Put(key, value);
}

float MemorySettingsStore::GetFloat(std::string_view key, float def) {
    auto it = _values.find(key);
    if (it == _values.end()) return def;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : def;
}

void MemorySettingsStore::SetFloat(std::string_view key, float value) {
    // Refused for the same reason as in the file store, so tests on this store mean the same thing.
    if (std::isnan(value)) {
        Log::Warning(fmt::format("Settings: refused to store NaN for '{}'; the key keeps its value", key));
        return;
    }
    Put(key, value);
}

std::string MemorySettingsStore::GetString(std::string_view key, std::string_view def) {
    auto it = _values.find(key);
    if (it == _values.end()) return std::string(def);
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(def);
}

void MemorySettingsStore::SetString(std::string_view key, std::string_view value) {
    // The map must own its text, since the view may not outlive this call.
    Put(key, std::string(value));
}

bool MemorySettingsStore::HasKey(std::string_view key) {
    return _values.find(key) != _values.end();
}

void MemorySettingsStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end()) _values.erase(it);
}

void MemorySettingsStore::DeleteAll() {
    _values.clear();
}

// Looks the key up as a view first, so an owned key string is built only for a new entry.
void MemorySettingsStore::Put(std::string_view key, Value value) {
    auto it = _values.find(key);
    if (it == _values.end()) {
        _values.emplace(std::string(key), std::move(value));
    } else {
        // Assigning the whole variant replaces the kind too, so an int key can become a string.
        it->second = std::move(value);
    }
}

} // namespace engine
