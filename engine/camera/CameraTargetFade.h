#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <vector>

namespace engine {

class CameraBrain;
class Renderer;
class Transform;

// On the real camera (beside its CameraBrain): fades a body's renderers out as the camera
// comes close to it, so a camera pressed against a wall behind the character never shows
// the inside of its head or cuts it open at the near plane. The body is a capsule along
// its transform's up axis; every renderer under `renderersRoot` fades (what the body wears
// and holds fades with it). Fully shown from `fadeStart` metres off the capsule's surface,
// fully gone at `fadeEnd`.
class CameraTargetFade : public Component {
public:
    Ref<Transform> body;
    Vector3 bodyCenter; // in the body's space
    float bodyRadius = 0.3f;
    float bodyHeight = 1.8f; // end to end, the rounded ends included
    Ref<Transform> renderersRoot;
    float fadeStart = 0.8f;
    float fadeEnd = 0.2f;

    // The fade last applied: 1 shown, 0 gone.
    float fade() const { return _fade; }
    // Metres from `point` to the capsule's surface (negative inside).
    float DistanceToBody(const Vector3& point) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply(float fade);
    void Refresh();

    Ref<CameraBrain> _brain;
    Connection _moved;
    float _fade = 1;
    // The renderers under the root as of the component and hierarchy epochs they were
    // gathered at, and the fade they were given: the camera moves every frame, the set
    // of renderers and the fade seldom change.
    std::vector<Ref<Renderer>> _renderers;
    Transform* _gatheredRoot = nullptr;
    uint64_t _componentEpoch = 0, _hierarchyEpoch = 0;
    float _applied = -1;
};

} // namespace engine
