#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

// A set of the 32 object layers as bits (bit n = layer n). -1 is every layer.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    constexpr operator int() const { return value; }

    static constexpr LayerMask Everything() { return LayerMask(-1); }
    static constexpr LayerMask Nothing() { return LayerMask(0); }
    // The mask of one layer; a layer outside 0..31 gives an empty mask.
    static constexpr LayerMask Layer(int layer) {
        return layer >= 0 && layer < 32 ? LayerMask(static_cast<int>(1u << layer)) : LayerMask(0);
    }
    static constexpr LayerMask Of(std::initializer_list<int> layers) {
        uint32_t bits = 0;
        for (int layer : layers)
            bits |= static_cast<uint32_t>(Layer(layer).value);
        return LayerMask(static_cast<int>(bits));
    }
    constexpr bool Contains(int layer) const { return (value & Layer(layer).value) != 0; }
    constexpr uint32_t bits() const { return static_cast<uint32_t>(value); }

    // Optional layer names (layer 0 is "Default"); unnamed layers read as "".
    static std::string_view LayerToName(int layer);
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static void SetLayerName(int layer, std::string_view name);
    // The mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

} // namespace engine
