/*
 * Shows brief beams for the rays a hitscan weapon announces, using the enabled flag of each line
 * renderer as its busy mark. Cast claims a disabled line by enabling it and starts Run, which
 * disables it again when the beam has shrunk away. A ray that finds no free line gets no tracer.
 */
#include "weapons/TracerProjectile.h"

#include "engine/async/Waits.h"
#include "engine/render/LineRenderer.h"
#include "weapons/AbstractHitscan.h"

namespace Korvane {

void TracerProjectile::Awake() {
    _rayPositions = NativeArray<Vector3>(2);
    if (AbstractHitscan* weapon = _hitscanWeapon.get()) {
        // Kept apart from _hitscanWeapon, so OnDestroy leaves the weapon joined here even if that
        // field has changed since.
        _subscribed = _hitscanWeapon;
        _cast = weapon->OnTracerCasted().Add(this, [this](Vector3 from, Vector3 to) { Cast(from, to); });
    }
}

void TracerProjectile::OnDisable() {
    for (const Ref<LineRenderer>& line : _lines) {
        if (LineRenderer* l = line.get()) l->SetEnabled(false);
    }
}

void TracerProjectile::OnDestroy() {
    if (AbstractHitscan* weapon = _subscribed.get()) weapon->OnTracerCasted().Remove(_cast);
    _rayPositions.Dispose();
}

void TracerProjectile::Cast(const Vector3& from, const Vector3& to) {
    for (const Ref<LineRenderer>& ref : _lines) {
        LineRenderer* line = ref.get();
        if (!line || line->enabled()) continue;
        line->SetEnabled(true);
        _rayPositions[0] = from;
        _rayPositions[1] = to;
        line->SetPositionCount(2);
        line->SetPosition(0, from);
        line->SetPosition(1, to);
        Run(ref, from, to).Forget(this);
        return;
    }
}

Task<> TracerProjectile::Run(Ref<LineRenderer> line, Vector3 from, Vector3 to) {
    for (int i = 1; i <= kSteps; ++i) {
        co_await DelayFrames(1);
        // Looked up after each wait, as the line may be gone by then. Step 1 puts the start a
        // quarter of the way along, step 4 on the end.
        if (LineRenderer* l = line.get())
            l->SetPosition(0, Vector3::Lerp(from, to, 0.25f * static_cast<float>(i)));
    }
    if (LineRenderer* l = line.get()) l->SetEnabled(false);
}

} // namespace Korvane
