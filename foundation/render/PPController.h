#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

// Holds the scene's post-processing settings. One per scene: the first to wake wins,
// a later one destroys its own object.
class PPController final : public engine::Component {
public:
    static PPController* Instance() { return _instance.get(); }

    float _bloomSoftThreshold = 0; // not used

    // The post-processing of the frame as a whole: tone mapping and anti-aliasing.
    void SetPostProcessing(bool on) {
        auto& render = engine::World::Current().System<engine::RenderSystem>();
        render.SetFeatureEnabled("ToneMapping", on);
        render.SetFeatureEnabled("AntiAliasing", on);
    }

    void Awake() override {
        if (!_instance.KeepFirst(*this)) engine::Object::Destroy(gameObject());
    }

private:
    static inline engine::SingleInstance<PPController> _instance;
};
