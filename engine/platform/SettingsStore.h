#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// The game's key-value settings: equipped items, unlock lists, launch flags, ammunition.
// Every key holds one kind of value (int, float or string). Reading a key with a getter of
// another kind gives the caller's default: values are never converted between kinds, so a
// mistyped read shows up as "missing" instead of as a silently reinterpreted number.
// Writing a key with another kind replaces both its kind and its value.
class SettingsStore {
public:
    using Value = std::variant<int, float, std::string>;

    virtual ~SettingsStore() = default;

    virtual int GetInt(std::string_view key, int def = 0) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key, float def = 0) = 0;
    // NaN cannot be kept (it would read back as "no value"): it is refused with a warning and
    // the key keeps what it had.
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual std::string GetString(std::string_view key, std::string_view def = "") = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    virtual bool HasKey(std::string_view key) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // A flush point for callers that want one: writes what is still waiting for the file (see
    // SqliteSettingsStore), if anything.
    virtual void Save() = 0;
};

// Keeps everything in memory: used by tests, and by the game when no settings file can be made.
class MemorySettingsStore final : public SettingsStore {
public:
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

private:
    std::map<std::string, Value, std::less<>> _values;

    void Put(std::string_view key, Value value);
};

} // namespace engine
