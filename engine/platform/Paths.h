#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Where the game reads and writes its files, and the few file helpers everything shares.
class Paths {
public:
    Paths() = delete;

    // The folder for what the game writes (settings.db, caches): the one set with
    // SetPersistentDataPath (the app's --data-dir), otherwise $XDG_DATA_HOME/korvane, or
    // $HOME/.local/share/korvane when XDG_DATA_HOME is unset, empty or not absolute.
    // The folder is not created here; whoever writes into it does that.
    static std::filesystem::path PersistentDataPath();
    // An empty path goes back to the default.
    static void SetPersistentDataPath(std::filesystem::path path);

    // The read-only installed data/ folder: the one set with SetResourcesPath, otherwise
    // $KORVANE_RESOURCES, otherwise the source tree's data/ folder this build was made from.
    static std::filesystem::path ResourcesPath();
    // An empty path goes back to the default.
    static void SetResourcesPath(std::filesystem::path path);

    // Joins a file name that came from configuration or data onto `folder`. A name that could
    // reach outside the folder or is not a plain file name (empty, ".", "..", containing "..",
    // absolute, containing '/', '\\' or a NUL) is refused with a warning naming it.
    static std::optional<std::filesystem::path> SafeJoin(const std::filesystem::path& folder,
                                                         std::string_view name);

    // The whole file, or nullopt when it cannot be read (a missing file is not logged: callers
    // use this for caches that may not exist yet).
    static std::optional<std::string> ReadTextFile(const std::filesystem::path& path);
    // Replaces `path` with `text` so that a crash at any moment leaves either the old or the new
    // contents, never a mix: writes a temporary file in the same folder, fsyncs it, renames it
    // over `path` and fsyncs the folder. Creates the folder when missing. Logs and returns
    // false on failure, leaving no temporary file behind.
    static bool WriteTextFileAtomic(const std::filesystem::path& path, std::string_view text);
};

} // namespace engine
