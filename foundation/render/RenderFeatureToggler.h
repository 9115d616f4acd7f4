#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

#include <string>
#include <string_view>
#include <vector>

// One switchable render feature, by the renderer's name for it: "Shadows",
// "AntiAliasing", "Fog" or "ToneMapping".
struct RenderFeatureToggle {
    std::string feature;
    // False (with a warning) for a name the renderer does not know.
    bool SetActive(bool active) const {
        return engine::World::Current().System<engine::RenderSystem>().SetFeatureEnabled(feature, active);
    }
};

// Holds the scene's render feature switches. One per scene: the first to wake wins, a
// later one destroys its own object.
class RenderFeatureToggler final : public engine::Component {
public:
    static RenderFeatureToggler* Instance() { return _instance.get(); }

    std::vector<RenderFeatureToggle> renderFeatures;

    // Switches the held feature of that name; false when none is held by that name.
    bool SetActive(std::string_view feature, bool active) const {
        for (const RenderFeatureToggle& toggle : renderFeatures) {
            if (toggle.feature == feature) return toggle.SetActive(active);
        }
        return false;
    }

    void Awake() override {
        if (!_instance.KeepFirst(*this)) engine::Object::Destroy(gameObject());
    }

private:
    static inline engine::SingleInstance<RenderFeatureToggler> _instance;
};
