/*
 * Switches a building into preview and swings the mace. Each frame the stick takes the current
 * angle, the saw gets the push for the present direction, and the angle then eases towards its
 * target.
 */
#include "world/traps/TrapBulava.h"

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "world/traps/TrapSaw.h"

namespace Korvane::Building {

void Building::SetToPreview(const MaterialPtr& previewMaterial) {
    if (_collider) _collider->SetEnabled(false);
    for (const Ref<Renderer>& renderer : _otherRenderers)
        if (renderer) renderer->SetSharedMaterial(previewMaterial);
    if (_renderer) _renderer->SetSharedMaterial(previewMaterial);
    if (_rigidbody) {
        _rigidbody->SetUseGravity(false);
        _rigidbody->SetKinematic(true);
    }
    for (const Ref<Collider>& collider : _collidersGroup)
        if (collider) collider->SetEnabled(false);
}

void TrapBulava::Update() {
    if (_stick) _stick->SetLocalRotation(Quaternion::Euler(rotation, 0, -180));
    const float t = Mathf::Clamp01(Time::deltaTime() * kSwingSpeed);
    if (isRight) {
        if (_trapSaw) _trapSaw->additionForce = transform().forward() * -kPush;
        // Lerp covers a share of the remaining way, so it slows down near 140 and may not quite
        // arrive; turning at 135 keeps the swing going. With a frame of 0.02 s, t is 0.05 and 90
        // becomes 92.5.
        rotation = Mathf::Lerp(rotation, 140, t);
        if (rotation >= 135) isRight = false;
    } else {
        if (_trapSaw) _trapSaw->additionForce = transform().forward() * kPush;
        rotation = Mathf::Lerp(rotation, 30, t);
        if (rotation <= 45) isRight = true;
    }
}

} // namespace Korvane::Building
