/*
 * Finds the JSON files in the items resource folder and turns them into databases kept as assets,
 * so a later call hands out the same objects instead of parsing again.
 */
#include "content/Items.h"

#include "character/inventory/InventoryDB.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <string>
#include <system_error>

namespace content {

using namespace engine;
using Korvane::InventoryDB;

std::vector<InventoryDB*> ItemDatabases() {
    const std::filesystem::path folder = Paths::ResourcesPath() / "items";
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code forms end the loop instead of throwing; files found before an error are still
    // loaded.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().extension() == ".json") files.push_back(it->path());
    }
    if (error)
        Log::Error(fmt::format("Item databases: cannot list '{}': {}", folder.string(), error.message()));
    // Directory order is unspecified, so the sort is what fixes the order of the result.
    std::sort(files.begin(), files.end());

    std::vector<InventoryDB*> databases;
    for (const std::filesystem::path& file : files) {
        const std::string name = "items/" + file.filename().string();
        if (auto* kept = Resources::Load<InventoryDB>(name)) {
            databases.push_back(kept);
            continue;
        }
        auto text = Paths::ReadTextFile(file);
        if (!text) {
            Log::Error(fmt::format("Item database '{}' cannot be read", file.string()));
            continue;
        }
        // A null result means the text gave no database, and the file is left out.
        if (auto db = InventoryDB::FromJson(*text, name))
            databases.push_back(&static_cast<InventoryDB&>(Resources::Add(std::move(db), name)));
    }
    return databases;
}

} // namespace content
