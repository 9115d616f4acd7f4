#include "engine/core/Scene.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <memory>

namespace engine {
namespace {

std::map<std::string, SceneBuilder, std::less<>>& Scenes() {
    static std::map<std::string, SceneBuilder, std::less<>> scenes;
    return scenes;
}

std::map<std::string, std::unique_ptr<Template>, std::less<>>& Templates() {
    static std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
    return templates;
}

} // namespace

void SceneRegistry::Register(std::string_view name, SceneBuilder builder) {
    Scenes()[std::string(name)] = std::move(builder);
}

const SceneBuilder* SceneRegistry::Find(std::string_view name) {
    auto found = Scenes().find(name);
    return found == Scenes().end() ? nullptr : &found->second;
}

std::vector<std::string> SceneRegistry::Names() {
    std::vector<std::string> names;
    for (auto& [name, builder] : Scenes())
        names.push_back(name);
    return names;
}

const Template& Template::Register(std::string name, Builder builder) {
    auto& slot = Templates()[name];
    if (slot) {
        // Keep the address stable for anyone already holding it: refill in place.
        *slot = Template(std::move(name), std::move(builder));
    } else {
        slot = std::make_unique<Template>(std::move(name), std::move(builder));
    }
    return *slot;
}

const Template* Template::Find(std::string_view name) {
    auto found = Templates().find(name);
    return found == Templates().end() ? nullptr : found->second.get();
}

} // namespace engine
