#pragma once

#include "engine/core/Object.h"
#include "engine/core/World.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

// A named data object shared by everything that refers to it (a shared value, an
// item database, a parameter set). Assets are content: defined once by name and
// made in each world on first use; the world frees them when it shuts down.
class Asset : public Object {
public:
    const std::string& name() const override { return _name; }
    void SetName(std::string_view name) { _name = name; }

private:
    std::string _name;
};

// The read-only resources: every asset defined by content, found by name or type.
class Resources {
public:
    // Defines an asset of type T named `name`; `fill` sets its authored fields.
    template <class T> static void Define(std::string name, std::function<void(T&)> fill = {}) {
        DefineRaw(std::move(name), std::type_index(typeid(T)),
                  [fill = std::move(fill)]() -> std::unique_ptr<Asset> {
                      auto asset = std::make_unique<T>();
                      if (fill) fill(*asset);
                      return asset;
                  });
    }
    // Adds an asset made by code to the current world's resources.
    static Asset& Add(std::unique_ptr<Asset> asset, std::string_view name);

    template <class T> static T* Load(std::string_view name) { return dynamic_cast<T*>(LoadRaw(name)); }
    // Every asset of type T (or derived), in definition order.
    template <class T> static std::vector<T*> LoadAll() {
        std::vector<T*> found;
        for (Asset* asset : All()) {
            if (auto* match = dynamic_cast<T*>(asset)) found.push_back(match);
        }
        return found;
    }

private:
    static void DefineRaw(std::string name, std::type_index type,
                          std::function<std::unique_ptr<Asset>()> make);
    static Asset* LoadRaw(std::string_view name);
    static const std::vector<Asset*>& All();
};

} // namespace engine
