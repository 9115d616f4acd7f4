/*
 * Keeps one shared table of 32 layer names and translates between names, layer numbers and bit
 * masks, where layer n is bit n.
 */
#include "engine/physics/LayerMask.h"

#include "engine/core/Static.h"

#include <array>
#include <string>

namespace engine {

namespace {
using NameTable = std::array<std::string, 32>;
NameTable DefaultNames() {
    NameTable names;
    names[0] = "Default";
    return names;
}
Static<NameTable> layerNames{DefaultNames()};
} // namespace

std::string_view LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    // The view points into the table, so renaming the layer can invalidate it.
    return layerNames.get()[static_cast<size_t>(layer)];
}

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings and would otherwise match.
    if (name.empty()) return -1;
    const NameTable& names = layerNames.get();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

void LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= 32) return;
    layerNames.get()[static_cast<size_t>(layer)] = std::string(name);
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t bits = 0;
    for (std::string_view name : names) {
        int layer = NameToLayer(name);
        // Unknown names add nothing; names on layers 0 and 3 give 1 | 8 = 9.
        if (layer >= 0) bits |= 1u << layer;
    }
    return LayerMask(static_cast<int>(bits));
}

} // namespace engine
