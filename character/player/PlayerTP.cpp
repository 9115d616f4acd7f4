/*
 * Teleports the character's body with a routine that freezes it, places it after a fixed-step wait
 * and releases it later. The character's teleports all pass through Telepotr, which numbers them;
 * a titan being ridden is placed directly instead. The start uses the zero spawn point, while the
 * manual respawn takes a random one and may bring an ad break forward.
 */
#include "character/player/PlayerTP.h"

#include "actors/titans/TitanController.h"
#include "character/animation/CharacterAnimation.h"
#include "character/player/CharSpawnPoints.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "foundation/time/TimersHelper.h"
#include "interface/ads/EnableAdsByTimer.h"

#include <fmt/format.h>

using namespace engine;

namespace Korvane {

void PlayerTP::Awake() {
    _instance.KeepLast(*this);
}

void PlayerTP::Start() {
    MoveToSpawnPoint();
}

void PlayerTP::MoveToSpawnPoint() {
    Transform* point = CharSpawnPoints::GetZeroPoint();
    if (!point) {
        Log::Error("PlayerTP: the level has no spawn point; the character starts where it stands");
        return;
    }
    Telepotr(point, false);
}

void PlayerTP::Telepotr(Transform* target, bool keepKinematicMode) {
    if (!target) return;
    // The number settles overlaps: if teleport 1 is to release the body and teleport 2, made
    // before that, is to keep it kinematic, routine 1 wakes, finds 1 is not 2 and leaves the body
    // frozen.
    StartRoutine(TPProgress(Ref<Transform>(target), keepKinematicMode, ++_teleport));
}

Routine PlayerTP::TPProgress(Ref<Transform> point, bool keepKinematicMode, int teleport) {
    co_await TimersHelper::WaitFixed;
    SetKinematic();
    // Both references are checked after the wait, since the point or the body may have been
    // destroyed meanwhile.
    if (point && _controllerRB) {
        _controllerRB->SetPosition(point->position());
        _controllerRB->SetRotation(point->rotation());
        // The skin and its bones arrive with the body rather than sweeping after it.
        if (auto* skin = _controllerRB->gameObject().GetComponentInChildren<CharacterAnimation>())
            skin->SnapToRest();
    }
    co_await TimersHelper::Wait1;
    if (!keepKinematicMode && teleport == _teleport) Activate();
}

void PlayerTP::SetKinematic() {
    // A body already kinematic is left as it is, so overlapping teleports can each call this.
    if (!_controllerRB || _controllerRB->isKinematic()) return;
    _controllerRB->SetVelocity(Vector3::zero);
    _controllerRB->SetKinematic(true);
}

void PlayerTP::Activate() {
    if (_controllerRB) _controllerRB->SetKinematic(false);
}

void PlayerTP::RandomTP() {
    Transform* point = CharSpawnPoints::GetRandomPoint();
    if (!point) {
        // Without a spawn set the respawn goes on where the body is, instead of
        // leaving the player waiting in the dark.
        Log::Error("PlayerTP: no spawn point to teleport to; respawning in place");
        // Its own transform as the target sends the body through the same freeze and release as a
        // real teleport.
        if (_controllerRB) Telepotr(&_controllerRB->transform(), false);
        return;
    }
    if (!_controllerRB || _controllerRB->gameObject().activeInHierarchy()) {
        Telepotr(point, false);
        return;
    }
    // The character is hidden while the player rides a titan: the titan goes instead.
    if (TitanController* titan = TitanController::LastTitan()) {
        // A titan with a rigid body is moved through that body, one without it through its
        // transform. Neither goes through the freeze or the teleport count.
        if (Rigidbody* body = titan->rigidbody()) {
            body->SetPosition(point->position());
            body->SetRotation(point->rotation());
        } else {
            titan->transform().SetPositionAndRotation(point->position(), point->rotation());
        }
    }
}

void PlayerTP::RandomTPWithAds() {
    RandomTPWithAdsAsync().Forget(this);
}

Task<> PlayerTP::RandomTPWithAdsAsync() {
    RandomTP();
    co_await Delay(1000);
    EnableAdsByTimer* pacer = EnableAdsByTimer::Instance();
    // The comparison is strict: at 29 the break is forced, at 30 it keeps its own time.
    if (pacer && pacer->CurrentTimer < 30) pacer->ForceShow();
}

} // namespace Korvane
