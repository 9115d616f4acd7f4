/*
 * Listens to the body's normal and critical hit events, which differ only in the feedback player
 * they pass to Show. Show plays the feedback, then places the two decals, and skips whichever of
 * the three is not set.
 */
#include "health/DecalDamage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/render/Decal.h"
#include "health/Health.h"

namespace Korvane {

void DecalDamage::Awake() {
    Health* health = _health.get();
    if (!health) return;
    _onDamagedPoint = Subscription(
        health->OnDamagedPoint,
        health->OnDamagedPoint.Add(this, [this](Vector3 point, Vector3 normal,
                                                Transform* hit) { ShowDamageInPoint(point, normal, hit); }),
        health);
    _onCritDamagedPoint =
        Subscription(health->OnCritDamagedPoint,
                     health->OnCritDamagedPoint.Add(this,
                                                    [this](Vector3 point, Vector3 normal, Transform* hit) {
                                                        ShowCritDamageInPoint(point, normal, hit);
                                                    }),
                     health);
}

// The handlers capture this component, so they must not outlive it.
void DecalDamage::OnDestroy() {
    _onDamagedPoint.Reset();
    _onCritDamagedPoint.Reset();
}

void DecalDamage::ShowDamageInPoint(const Vector3& point, const Vector3& /*normal*/, Transform* hit) {
    Show(_hitPlayer.get(), point, hit);
}

void DecalDamage::ShowCritDamageInPoint(const Vector3& point, const Vector3& /*normal*/, Transform* hit) {
    Show(_critHitPlayer.get(), point, hit);
}

void DecalDamage::Show(FeedbackPlayer* player, const Vector3& point, Transform* hit) {
    if (player) player->Play(point, 1.0f);
    World& world = World::Current();
    if (_bodyDecalTemplate) {
        // Held as a Ref because creating the copy may run other code; if the bone is missing by
        // then, the decal stays unparented where it was made.
        Ref<Transform> bone(hit);
        GameObject& copy = world.Instantiate(*_bodyDecalTemplate, point, Quaternion::identity);
        if (Decal* decal = copy.GetComponentInChildren<Decal>(true))
            decal->SetProjectionTarget(_rendererGO.get());
        if (bone) copy.transform().SetParent(bone.get(), true);
    }
    // Without a template no random number is drawn. At the default chance of 0.7 a roll of 0.5
    // leaves a decal and 0.8 does not.
    if (_decalTemplate && Random::Value() < _decalCastChance)
        world.Instantiate(*_decalTemplate, point, Quaternion::identity);
}

} // namespace Korvane
