/*
 * Ties a folder on disk to a scope: the constructor creates it under a unique name and the
 * destructor deletes it.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <fmt/format.h>
#include <random>
#include <string_view>
#include <unistd.h>

namespace engine::testing {

// A fresh folder under the system temp folder, removed with everything in it afterwards.
class TempFolder {
public:
    explicit TempFolder(std::string_view tag = "test") {
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        // The process id separates test processes running together, the counter separates folders
        // within one process, and the random part avoids a folder left by an earlier process with
        // the same id.
        _path = std::filesystem::temp_directory_path() /
                fmt::format("korvane-{}-{}-{}-{:08x}", tag, getpid(), counter++, random());
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code ec;
        // With ec a failed removal is ignored; an exception leaving a destructor would end the
        // program.
        std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::filesystem::path operator/(std::string_view name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

} // namespace engine::testing
