#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

class Health;

// Shows where a body was hit: a hit feedback, a decal stuck to the bone that was hit and,
// most of the time, a decal on the world behind it.
class DecalDamage : public Component {
public:
    Ref<Health> _health;
    // Stuck to the body: follows the bone it landed on.
    const Template* _bodyDecalTemplate = nullptr;
    // Left on the world.
    const Template* _decalTemplate = nullptr;
    float _decalCastChance = 0.7f;
    // What body decals are projected onto.
    Ref<GameObject> _rendererGO;
    Ref<FeedbackPlayer> _hitPlayer;
    Ref<FeedbackPlayer> _critHitPlayer;

    void Awake() override;
    void OnDestroy() override;

    void ShowDamageInPoint(const Vector3& point, const Vector3& normal, Transform* hit);
    void ShowCritDamageInPoint(const Vector3& point, const Vector3& normal, Transform* hit);

private:
    void Show(FeedbackPlayer* player, const Vector3& point, Transform* hit);

    Subscription _onDamagedPoint;
    Subscription _onCritDamagedPoint;
};

} // namespace Korvane
