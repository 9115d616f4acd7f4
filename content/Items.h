#pragma once

#include <vector>

namespace Korvane {
class InventoryDB;
}

namespace content {

// The item databases of data/items/ (every *.json there, in name order), read once per world
// and kept as assets named after their files. A file that cannot be read or is no database
// is logged and left out.
std::vector<Korvane::InventoryDB*> ItemDatabases();

} // namespace content
