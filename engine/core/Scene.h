#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

// An open scene: a name and its root objects in order.
class Scene {
public:
    const std::string& name() const { return _name; }
    int handle() const { return _handle; }
    const std::vector<GameObject*>& roots() const { return _roots; }
    bool isLoaded() const { return _loaded; }

private:
    friend class World;
    friend class Transform;
    std::string _name;
    int _handle = 0;
    bool _loaded = false;
    std::vector<GameObject*> _roots;
};

// A scene is a named builder that creates its objects when the scene loads.
using SceneBuilder = std::function<void()>;

class SceneRegistry {
public:
    static void Register(std::string_view name, SceneBuilder builder);
    static const SceneBuilder* Find(std::string_view name);
    static std::vector<std::string> Names();
};

// An object template: a builder that fills a fresh root object (named after the
// template) with components and children, and sets its own default pose.
// Templates are content: they are registered once by name and shared.
class Template {
public:
    using Builder = std::function<void(GameObject& root)>;
    Template() = default;
    Template(std::string name, Builder builder) : _name(std::move(name)), _builder(std::move(builder)) {}

    const std::string& name() const { return _name; }
    bool valid() const { return static_cast<bool>(_builder); }
    explicit operator bool() const { return valid(); }
    void Build(GameObject& root) const { _builder(root); }

    // Templates registered by name (content registers them at start-up).
    static const Template& Register(std::string name, Builder builder);
    // nullptr when no template has that name.
    static const Template* Find(std::string_view name);

private:
    std::string _name;
    Builder _builder;
};

} // namespace engine
