/*
 * Works out the folders the game reads from and writes to, and offers file access that reports
 * failure through its return value. Each folder lookup tries a value set by the program, then the
 * environment, then a built-in place; the set values sit in one static guarded by a mutex.
 * Replacing a file runs in a fixed order: temporary file, data sync, rename, folder sync.
 */
#include "engine/platform/Paths.h"

#include "engine/core/Log.h"
#include "engine/platform/Http.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef KORVANE_SOURCE_DATA_DIR
#error                                                                                                       \
    "KORVANE_SOURCE_DATA_DIR must name the source tree's data folder (set in engine/platform/CMakeLists.txt)"
#endif

namespace engine {
namespace fs = std::filesystem;

namespace {

struct Overrides {
    std::mutex mutex;
    fs::path persistentData;
    fs::path resources;
};

// A function-local static is built on first use, so the paths can be asked for even while other
// static objects are still being constructed.
Overrides& State() {
    static Overrides overrides;
    return overrides;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // No HOME (started from a service or a bare environment): ask the user database.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a zero result with `found` null, so both are tested. `pw_dir`
    // points into `buffer`; the returned path copies it before the buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir) {
        return found->pw_dir;
    }
    std::error_code ec;
    return fs::temp_directory_path(ec);
}

// A value as it can be shown on one log line: control bytes and NULs spelled out.
std::string Printable(std::string_view value) {
    std::string text;
    for (char c : value) {
        // Plain char may be signed: a UTF-8 byte such as 0xc3 would then be negative and pass for
        // a control byte below 0x20.
        auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            text += "\\0";
        } else if (byte < 0x20 || byte == 0x7f) {
            text += fmt::format("\\x{:02x}", byte);
        } else {
            text += c;
        }
    }
    return text;
}

// An empty result means the name is accepted. The first matching test gives the reason: "/../a" is
// reported for its ".." and not for being absolute, and "a..b" is refused too.
std::string_view RefusalReason(std::string_view name) {
    if (name.empty()) return "it is empty";
    if (name.find('\0') != std::string_view::npos) return "it contains a NUL byte";
    if (name == "." || name == "..") return "it names a folder, not a file";
    if (name.find("..") != std::string_view::npos) return "it contains \"..\"";
    if (name.front() == '/') return "it is an absolute path";
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return "it contains a path separator";
    return {};
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take less than it was given: after 4 of 10 bytes the loop goes on with the
        // other 6.
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

fs::path Paths::PersistentDataPath() {
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        // The path is copied while the lock is held; the inner scope then releases it before the
        // environment is read.
        if (!state.persistentData.empty()) return state.persistentData;
    }
    // A relative XDG_DATA_HOME is to be ignored: it would depend on where the game was started.
    fs::path xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.is_absolute()) return xdg / "korvane";
    return HomeFolder() / ".local" / "share" / "korvane";
}

void Paths::SetPersistentDataPath(fs::path path) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.persistentData = std::move(path);
}

fs::path Paths::ResourcesPath() {
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        if (!state.resources.empty()) return state.resources;
    }
    std::string installed = Env("KORVANE_RESOURCES");
    if (!installed.empty()) return installed;
    return KORVANE_SOURCE_DATA_DIR;
}

void Paths::SetResourcesPath(fs::path path) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.resources = std::move(path);
}

std::optional<fs::path> Paths::SafeJoin(const fs::path& folder, std::string_view name) {
    std::string_view reason = RefusalReason(name);
    if (!reason.empty()) {
        Log::Warning(fmt::format("Refused file name \"{}\" for folder '{}': {}", Printable(name),
                                 folder.string(), reason));
        return std::nullopt;
    }
    return folder / fs::path(name);
}

std::optional<std::string> Paths::ReadTextFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            Log::Warning(fmt::format("Cannot open '{}': {}", path.string(), std::strerror(errno)));
        }
        return std::nullopt;
    }
    // A data file is never larger than a download may be; reading a huge one whole would stall
    // the start for nothing.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_size) > Http::kMaxBodyBytes) {
        Log::Warning(fmt::format("'{}' is larger than {} MiB; it is not read", path.string(),
                                 Http::kMaxBodyBytes >> 20));
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        // Zero bytes mark the end of the file. An empty file thus yields an empty string, which
        // callers can tell from nullopt.
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            Log::Warning(fmt::format("Cannot read '{}': {}", path.string(), std::strerror(errno)));
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

bool Paths::WriteTextFileAtomic(const fs::path& path, std::string_view text) {
    auto fail = [&](std::string_view what) {
        Log::Error(fmt::format("Cannot write '{}': {}", path.string(), what));
        return false;
    };
    if (!path.has_filename()) return fail("the path names no file");
    // A bare "a.json" has an empty parent, which could be neither created nor opened for the final
    // sync; "." stands for the current folder.
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(fmt::format("cannot create folder '{}': {}", folder.string(), ec.message()));

    // The temporary file sits in the same folder so the final rename stays on one file system.
    static std::atomic<unsigned> counter{0};
    fs::path temp;
    int fd = -1;
    // Process id and counter keep names apart between processes and threads: for a.json, process
    // 42 and count 0 it is ".a.json.tmp-42-0". O_EXCL refuses a name already in use, which costs
    // one attempt; any other error ends the loop.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder / fmt::format(".{}.tmp-{}-{}", path.filename().string(), getpid(), counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(fmt::format("cannot create a temporary file: {}", std::strerror(errno)));

    auto discard = [&](std::string_view what) {
        // The text is built first because close and unlink may overwrite errno.
        std::string reason = fmt::format("{}: {}", what, std::strerror(errno));
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return fail(reason);
    };
    // A file being replaced keeps its permissions.
    struct stat existing {};
    // The mask drops the file type bits of st_mode and keeps the permission bits. A new file keeps
    // what the umask left of 0666.
    if (::stat(path.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
    if (!WriteAll(fd, text)) return discard("write failed");
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) return discard("fsync failed");
    int closed = ::close(fd);
    // Cleared before the result is looked at so that discard does not close the same number twice;
    // another thread may own it by then.
    fd = -1;
    if (closed != 0) return discard("close failed");
    if (::rename(temp.c_str(), path.c_str()) != 0) return discard("rename failed");

    // The rename itself is only durable once the folder is synced.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new contents are already in place here, so a failed sync is logged and the call still
    // succeeds.
    if (dir < 0 || ::fsync(dir) != 0) {
        Log::Warning(
            fmt::format("Wrote '{}' but could not sync its folder: {}", path.string(), std::strerror(errno)));
    }
    if (dir >= 0) ::close(dir);
    return true;
}

} // namespace engine
