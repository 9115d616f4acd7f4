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
// dynamic again (or kept kinematic for a seat, until a later teleport releases it). A
// teleport made while an earlier one runs takes the body over: the earlier routine's
// end leaves it as the later one wants it.
class PlayerTP : public Behaviour {
public:
    Ref<Rigidbody> _controllerRB;

    static PlayerTP* Instance() { return _instance.get(); }

    void MoveToSpawnPoint();
    void Telepotr(Transform* target, bool keepKinematicMode);
    // `teleport` is the number Telepotr gave it: only the latest teleport's routine
    // decides whether the body ends dynamic.
    Routine TPProgress(Ref<Transform> point, bool keepKinematicMode, int teleport);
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
    // Counts teleports; the latest one owns the body's kinematic state.
    int _teleport = 0;
};

} // namespace Korvane
