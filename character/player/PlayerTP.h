#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/Korvane.h"

#include <vector>

namespace Korvane {

// Moves the character's body to a point safely: kinematic for a second, then
// dynamic again (or kept kinematic for a seat).
class PlayerTP : public Behaviour {
public:
    Ref<Rigidbody> _controllerRB;

    static PlayerTP* Instance() { return _instance.get(); }

    void MoveToSpawnPoint();
    void Telepotr(Transform* target, bool keepKinematicMode);
    Routine TPProgress(Ref<Transform> point, bool keepKinematicMode);
    void SetKinematic();
    void Activate();
    // A random spawn point for the character, or for the titan the player rides; the
    // character's own place when the level has none.
    void RandomTP();
    // The manual respawn: the random teleport, and a second later the next ad break is
    // pulled forward when it is less than half a minute away.
    void RandomTPWithAds();
    Task<> RandomTPWithAdsAsync();

    void Awake() override;
    void Start() override;

private:
    static inline SingleInstance<PlayerTP> _instance;
};

} // namespace Korvane
