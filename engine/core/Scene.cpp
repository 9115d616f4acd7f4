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

// Whether two builders are the same code: the same function, or the same lambda (each
// lambda expression is a type of its own). What a lambda captured is not compared, which
// is why builders capture nothing that changes between registrations.
template <class F>
bool SameBuilder(const std::function<F>& a, const std::function<F>& b) {
    if (a.target_type() != b.target_type()) return false;
    if (auto* pa = a.template target<F*>()) return *pa == *b.template target<F*>();
    return true;
}

} // namespace

void SceneRegistry::Register(std::string_view name, SceneBuilder builder) {
    auto found = Scenes().find(name);
    if (found == Scenes().end()) {
        Scenes().emplace(std::string(name), std::move(builder));
        return;
    }
    // Registering the same builder again (every boot registers all scenes) changes nothing.
    if (!SameBuilder(found->second, builder)) {
        Log::Error(
            fmt::format("Scene '{}' is registered already with another builder; the first one stays", name));
    }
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
    if (!slot) {
        slot = std::make_unique<Template>(std::move(name), std::move(builder));
        return *slot;
    }
    // A second builder under the name would leave pooled copies of the first one's objects
    // behind it; the first one stays. The same builder again changes nothing.
    if (!SameBuilder(slot->_builder, builder)) {
        Log::Error(fmt::format(
            "Template '{}' is registered already with another builder; the first one stays", name));
    }
    return *slot;
}

const Template* Template::Find(std::string_view name) {
    auto found = Templates().find(name);
    return found == Templates().end() ? nullptr : found->second.get();
}

} // namespace engine
