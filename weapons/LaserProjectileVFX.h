#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/jobs/NativeArray.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class FeedbackPlayer;
class LineRenderer;
} // namespace engine

namespace Korvane {

class AbstractHitscan;

// Laser lines: the first free line spans the shot and closes on its end point over six
// frames, its textures tiled along what is left; the hit effect plays at the end point.
// The bots' attacks cast lasers through CastLaser directly.
class LaserProjectileVFX : public Behaviour {
public:
    static constexpr int kSteps = 6;

    Ref<AbstractHitscan> _hitscanWeapon;
    Ref<FeedbackPlayer> _hitPlayer;
    std::vector<Ref<LineRenderer>> _lasers;
    NativeArray<Vector3> _rayPositions;
    // Texture tiling: x and y for "_MainTex", z and w for "_Noise"; shared by every line.
    Vector4 Length{1, 1, 1, 1};
    // Tiles per metre.
    float MainTextureLength = 1;
    float NoiseTextureLength = 1;
    int _mainTexHash = 0;
    int _noiseHash = 0;

    void Awake() override;
    void OnDestroy() override;

    void CastLaser(const Vector3& from, const Vector3& to);

private:
    Routine Close(Ref<LineRenderer> line, Vector3 from, Vector3 to);
    Connection _cast;
    Ref<AbstractHitscan> _subscribed;
};

} // namespace Korvane
