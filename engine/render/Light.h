#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

// A light. The renderer lights the scene with the brightest enabled directional
// light (shining along its object's forward axis) plus the ambient colour of the
// render settings; point and spot lights are kept but not drawn.
class Light final : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white;
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    LightShadows shadows = LightShadows::None;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
