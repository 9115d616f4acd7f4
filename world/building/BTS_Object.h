#pragma once

#include "character/inventory/AbstractItem.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Vector.h"
#include "engine/render/Material.h"
#include "world/building/MagnetPair.h"

#include <vector>

namespace engine {
class Collider;
class Renderer;
class Rigidbody;
class Transform;
} // namespace engine

namespace Korvane::Bots {
class Bot;
}

namespace Korvane::Building {

class BTS_Aim;
class BTS_LocalMagnets;

// The component on every buildable template, and on each preview and placed copy. It is
// disabled on templates; turning an instance into a preview enables it, and from then on it
// follows the build aim point or snaps to the nearest registered magnet.
//
// Item records only ask whether a template carries one, so the class keeps every virtual
// inline: its type information then comes with this header, and the records' library needs
// nothing of the building tool's (world/building/BTS_Object.cpp, in world_building_tool).
class BTS_Object : public AbstractItem {
public:
    // Snap threshold: Manhattan 5 m in thousandths.
    static constexpr int _magnetDistance = 5000;

    // Scene wiring.
    std::vector<engine::Ref<engine::Renderer>> _renderers;
    std::vector<engine::Ref<engine::Collider>> _colliders;
    engine::Ref<engine::Rigidbody> _rb;
    engine::MaterialPtr _previewMaterial;
    engine::Ref<BTS_LocalMagnets> _localMagnets;
    // The piece's origin relative to the aim point, in its own axes.
    engine::Vector3 _buildingAnchorOffset{};

    // Turns this instance into a preview that follows `aim`; copies are made from `buildable`.
    virtual void Preview(BTS_Aim* aim, const engine::Template* buildable) { PreviewPiece(aim, buildable); }
    // Places a copy at the preview's pose; the copy's transform.
    engine::Transform* Build();
    void Destroy();

    // Marks an instance made for a preview before it wakes, so that what it carries (a
    // bot's brain) can tell a preview from a real one as it starts.
    bool IsPreview() const { return _isPreview; }
    void MarkAsPreview() { _isPreview = true; }

    const MagnetPair& nearestMagnets() const { return _nearestMagnets; }
    const engine::Template* selfTemplate() const { return _selfTemplate; }
    bool isPreviewing() const { return _aim.get() != nullptr; }

    void Awake() override { CacheTransform(); }
    void Update() override { FollowAim(); }

protected:
    void PreviewPiece(BTS_Aim* aim, const engine::Template* buildable);
    void UsePreviewLook();

    const engine::Template* _selfTemplate = nullptr;
    engine::Ref<BTS_Aim> _aim;
    engine::Ref<engine::Transform> _t;
    MagnetPair _nearestMagnets;
    bool _isPreview = false;

private:
    void CacheTransform();
    void FollowAim();
    void StartNearestMagnetLoop();
};

// A buildable bot: its preview switches the bot's brain off instead of searching magnets.
class BotAsBuilding : public BTS_Object {
public:
    engine::Ref<Bots::Bot> _botBehaviour;

    void Preview(BTS_Aim* aim, const engine::Template* buildable) override { PreviewBot(aim, buildable); }

private:
    void PreviewBot(BTS_Aim* aim, const engine::Template* buildable);
};

// Destroys its own object when something wired to it (an interface or animation event)
// calls Delete.
class DeletableBuilding final : public engine::Component {
public:
    void Delete() { engine::Object::Destroy(gameObject()); }
};

} // namespace Korvane::Building
