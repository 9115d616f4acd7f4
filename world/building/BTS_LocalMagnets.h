#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Static.h"
#include "engine/core/Vector.h"

#include <vector>

namespace engine {
class Transform;
}

namespace Korvane::Building {

// One magnet point, a child of its piece.
class BTS_LocalMagnet final : public engine::Component {
public:
    engine::Transform* T() const { return _t.get(); }
    void Awake() override;

private:
    engine::Ref<engine::Transform> _t;
};

// A piece's magnet set. Enabled only on a preview, where it projects its magnets each frame
// to where they would sit with the piece unsnapped at the build aim point; the search
// always runs on that pose, never on the snapped one.
class BTS_LocalMagnets final : public engine::Component {
public:
    // The piece's magnets; their order gives the magnet indices.
    std::vector<engine::Ref<BTS_LocalMagnet>> _localMagnets;
    // The piece's magnets join the registry when a copy is placed.
    bool IsStatic = false;
    engine::Vector3 BuildingAnchorOffset{};
    // Projected world positions, one per magnet.
    std::vector<engine::Vector3> MagnetsPositions;

    // Raised by every set when it is destroyed, with its magnets' transforms (which read as
    // gone by then, so the registry matches them by identity).
    static inline engine::Static<engine::Event<const std::vector<const engine::Transform*>&>>
        OnDestroyMagnets;

    // Registers this set's magnets with the registry (nothing without one).
    void Registrate();
    // Magnet `index`'s position relative to its parent.
    engine::Vector3 MagnetLocalPos(int index) const;
    int magnetCount() const { return _localMagnetsLength; }

    // Writes MagnetsPositions for the current aim point and rotation.
    void Project();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Transform> _t;
    int _localMagnetsLength = 0;
    std::vector<const engine::Transform*> _magnetIds;
};

// A static magnet set placed in the scene: it registers its set when it starts.
class BTS_LocalMagnetsStatic final : public engine::Component {
public:
    engine::Ref<BTS_LocalMagnets> _localMagnets;
    void Start() override;
};

} // namespace Korvane::Building
