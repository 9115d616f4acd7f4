/*
 * Instantiates a part's template at a spot and releases it to physics in stages. Detach only
 * starts the routine, which waits for a fixed step, places the copy, then waits two frames before
 * making its body non-kinematic.
 */
#include "foundation/physics/DropRigidbody.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

void DropRigidbody::Detach() {
    StartRoutine(DetachRoutine());
}

engine::Routine DropRigidbody::DetachRoutine() {
    engine::Log::Debug("DropRigidbody: detach requested");
    co_await engine::NextFixedStep();
    engine::Log::Debug("DropRigidbody: dropping the copy");
    engine::Transform* spot = targetPos.get();
    // Checked after the wait, since the spot may have been destroyed meanwhile.
    if (!spot || !_rb) co_return;
    engine::Vector3 position = spot->position();
    engine::GameObject& copy = engine::World::Current().Instantiate(_rb, position, spot->rotation());
    copy.SetActive(true);
    copy.transform().SetPosition(position);
    engine::Ref<engine::Rigidbody> body = copy.GetComponent<engine::Rigidbody>();
    if (body) body->SetPosition(position);
    _lastCopy = body;
    co_await engine::Frames(2);
    // The copy may have been destroyed during the two frames, so the weak reference is tested
    // again.
    if (body) body->SetKinematic(false);
}
