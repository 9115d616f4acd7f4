/*
 * Keeps one process-wide list of asset recipes and builds the assets from it lazily, once per
 * world. Defining touches just that static list. Loading, listing and adding first let the current
 * world's store catch up with recipes it has not built yet, then read or extend the store, so a
 * recipe defined late is picked up at the next access.
 */
#include "engine/core/Asset.h"

#include <map>

namespace engine {
namespace {

struct Definition {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Asset>()> make;
};

std::vector<Definition>& Definitions() {
    static std::vector<Definition> definitions;
    return definitions;
}

// The assets of one world, made from the definitions on first use.
class AssetStore final : public WorldSystem {
public:
    explicit AssetStore(World&) {}
    ~AssetStore() override = default;

    void MakeMissing() {
        auto& definitions = Definitions();
        // The index advances before the asset is made, so a `make` callback that itself loads a
        // resource starts at the next definition instead of recursing into this one.
        while (_made < definitions.size()) {
            const Definition& definition = definitions[_made++];
            auto asset = definition.make();
            asset->SetName(definition.name);
            Keep(std::move(asset));
        }
    }
    Asset& Keep(std::unique_ptr<Asset> asset) {
        Asset& result = *asset;
        _assets.push_back(std::move(asset));
        _view.push_back(&result);
        return result;
    }
    const std::vector<Asset*>& view() const { return _view; }

private:
    size_t _made = 0;
    std::vector<std::unique_ptr<Asset>> _assets;
    // Same order as _assets; the pointers survive growth because the assets live on the heap.
    std::vector<Asset*> _view;
};

} // namespace

void Resources::DefineRaw(std::string name, std::type_index type,
                          std::function<std::unique_ptr<Asset>()> make) {
    auto& definitions = Definitions();
    for (auto& definition : definitions) {
        // Redefining swaps the recipe in place, so the order holds; worlds that already made the
        // asset keep theirs.
        if (definition.name == name && definition.type == type) {
            definition.make = std::move(make);
            return;
        }
    }
    definitions.push_back({std::move(name), type, std::move(make)});
}

Asset& Resources::Add(std::unique_ptr<Asset> asset, std::string_view name) {
    asset->SetName(name);
    auto& store = World::Current().System<AssetStore>();
    store.MakeMissing();
    return store.Keep(std::move(asset));
}

Asset* Resources::LoadRaw(std::string_view name) {
    for (Asset* asset : All()) {
        if (asset->name() == name) return asset;
    }
    return nullptr;
}

const std::vector<Asset*>& Resources::All() {
    auto& store = World::Current().System<AssetStore>();
    store.MakeMissing();
    return store.view();
}

} // namespace engine
