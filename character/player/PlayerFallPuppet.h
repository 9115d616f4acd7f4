#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ik/Puppet.h"
#include "engine/ik/PuppetBehaviour.h"
#include "foundation/Korvane.h"

namespace Korvane {

class CharacterController;
class CharacterReferencesHolder;
class RagdollFallBehaviour;

// The player's puppet for the fall behaviour. The skins' ragdoll is the animated skeleton
// itself, switched by the ragdoll controller, so the puppet owns no bodies: it observes the
// worn skin's hips (rebound at every skin change) for the fall's height and speed. A fall is
// a free fall: once the character has been off the ground for `fallAfter` seconds and comes
// down faster than `fallSpeed`, the puppet switches to the fall behaviour, whose state plays
// the fall on the body animation until the body lands. A hard landing goes limp from the
// fall's pose; once the body is back on the ground and not lying, the puppet switches to
// `standing` (and a fall state still playing gives way to running).
class PlayerFallPuppet : public Component {
public:
    Ref<Puppet> puppet;
    Ref<RagdollFallBehaviour> fall;
    Ref<PuppetBehaviour> standing;
    Ref<CharacterController> character;
    float fallAfter = 0.4f;
    float fallSpeed = 5;

    bool isFalling() const;

    void Awake() override;
    void Update() override;
    // A new skin: the puppet observes its hips; the first one also starts the puppet, whose
    // fall behaviour then gives the body animation of every skin its fall state.
    void Follow(CharacterReferencesHolder& holder);

private:
    bool Lying() const;

    Subscription _skinChanged;
    float _airTime = 0;
};

} // namespace Korvane
