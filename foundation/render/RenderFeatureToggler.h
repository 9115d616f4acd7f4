#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

#include <string>
#include <vector>

// One switchable render feature (named; the renderer has no pluggable passes to hold).
struct RenderFeatureToggle {
    std::string feature;
};

// Holds the scene's render feature switches. One per scene: the first to wake wins, a
// later one destroys its own object.
class RenderFeatureToggler final : public engine::Component {
public:
    static RenderFeatureToggler* Instance() { return _instance.get(); }

    std::vector<RenderFeatureToggle> renderFeatures;

    void Awake() override {
        if (!_instance.KeepFirst(*this)) engine::Object::Destroy(gameObject());
    }

private:
    static inline engine::SingleInstance<RenderFeatureToggler> _instance;
};
