#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

class AbstractHitscan;

// A hit effect alone, played at each ray's end point.
class LaserShootVFX : public Component {
public:
    Ref<AbstractHitscan> _hitscanWeapon;
    Ref<FeedbackPlayer> _shootPlayer;

    void Awake() override;
    void OnDestroy() override;

    void CastLaser(const Vector3& from, const Vector3& to);

private:
    Connection _cast;
    Ref<AbstractHitscan> _subscribed;
};

} // namespace Korvane
