#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/jobs/NativeArray.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class LineRenderer;
}

namespace Korvane {

class AbstractHitscan;

// A short tracer: the first free line spans the ray, and its start runs to the end in four
// frames.
class TracerProjectile : public Behaviour {
public:
    static constexpr int kSteps = 4;

    Ref<AbstractHitscan> _hitscanWeapon;
    std::vector<Ref<LineRenderer>> _lines;
    NativeArray<Vector3> _rayPositions;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Cast(const Vector3& from, const Vector3& to);

private:
    Task<> Run(Ref<LineRenderer> line, Vector3 from, Vector3 to);
    Connection _cast;
    Ref<AbstractHitscan> _subscribed;
};

} // namespace Korvane
