#pragma once

#include "character/inventory/AbstractItem.h"
#include "engine/render/Material.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class Renderer;
class Rigidbody;
class Collider;
} // namespace engine

namespace Korvane {
class TrapSaw;
}

namespace Korvane::Building {

// An item the building tool can place; its preview does nothing by default.
class BuildableObject : public AbstractItem {
public:
    virtual void SetToPreview(const MaterialPtr&) {}
};

// A buildable with its own body: the preview switches its colliders off, paints its
// renderers and turns the body into a weightless kinematic one.
class Building : public BuildableObject {
public:
    Ref<Collider> _collider;
    Ref<Renderer> _renderer;
    Ref<Rigidbody> _rigidbody;
    std::vector<Ref<Collider>> _collidersGroup;
    std::vector<Ref<Renderer>> _otherRenderers;

    void SetToPreview(const MaterialPtr& previewMaterial) override;
};

class Trap : public Building {};

// The swinging mace: a stick that swings between about 45 and 135 degrees with an eased
// motion aiming past both turning points, and a saw at its end whose knock follows the swing.
class TrapBulava : public Trap {
public:
    static constexpr float kSwingSpeed = 2.5f;
    static constexpr float kPush = 6;

    Ref<Transform> _stick;
    Ref<TrapSaw> _trapSaw;
    float rotation = 90;
    bool isRight = false;

    void Update() override;
};

} // namespace Korvane::Building
