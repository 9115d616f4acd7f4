/*
 * Projects a piece's magnets around the build aim point and passes them to the registry. Awake
 * sizes the array that Project fills and records the magnet transforms that OnDestroy later
 * announces.
 */
#include "world/building/BTS_LocalMagnets.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "world/building/BTS_Aim.h"
#include "world/building/BTS_MagnetsList.h"

using namespace engine;

namespace Korvane::Building {

void BTS_LocalMagnet::Awake() {
    _t = Ref<Transform>(&transform());
}

void BTS_LocalMagnets::Awake() {
    _t = Ref<Transform>(&transform());
    // The count is fixed here and Project relies on it, so magnets added to the list afterwards
    // are not projected.
    _localMagnetsLength = static_cast<int>(_localMagnets.size());
    MagnetsPositions.assign(static_cast<size_t>(_localMagnetsLength), Vector3::zero);
    _magnetIds.clear();
    for (const Ref<BTS_LocalMagnet>& magnet : _localMagnets)
        _magnetIds.push_back(magnet ? &magnet->transform() : nullptr);
}

void BTS_LocalMagnets::Update() {
    Project();
}

void BTS_LocalMagnets::Project() {
    const Quaternion rotation = transform().rotation();
    // The offset is added before rotating, so it turns with the piece. With the aim at (10, 0, 0),
    // no rotation, offset (0, 1, 0) and a magnet at (2, 0, 0), the result is (12, 1, 0).
    for (int i = 0; i < _localMagnetsLength; ++i)
        MagnetsPositions[static_cast<size_t>(i)] =
            BTS_Aim::Pos() + rotation * (BuildingAnchorOffset + MagnetLocalPos(i));
}

Vector3 BTS_LocalMagnets::MagnetLocalPos(int index) const {
    if (index < 0 || index >= static_cast<int>(_localMagnets.size())) return Vector3::zero;
    const BTS_LocalMagnet* magnet = _localMagnets[static_cast<size_t>(index)].get();
    return magnet ? magnet->transform().localPosition() : Vector3::zero;
}

void BTS_LocalMagnets::Registrate() {
    BTS_MagnetsList::AddMagnetsS(_localMagnets);
}

void BTS_LocalMagnets::OnDestroy() {
    OnDestroyMagnets->Invoke(_magnetIds);
}

void BTS_LocalMagnetsStatic::Start() {
    // A set assigned beforehand is kept; otherwise the one on the same object is used.
    if (!_localMagnets) _localMagnets = Ref<BTS_LocalMagnets>(gameObject().GetComponent<BTS_LocalMagnets>());
    if (BTS_LocalMagnets* set = _localMagnets.get()) set->Registrate();
}

} // namespace Korvane::Building
