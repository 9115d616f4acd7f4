#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"
#include "health/IRagdollBones.h"

#include <vector>

namespace engine {
class BipedIK;
class Rigidbody;
} // namespace engine

namespace Korvane {

class CharacterAnimation;
class CharRenderersController;
class RagdollPart;
class WeaponAnimationSystem;

// The record every skin carries on its root: the bones and components that the
// character's other parts (ragdoll, camera, legs, weapons) attach to when the skin
// changes. Filled by the skin's template.
class CharacterReferencesHolder : public Component, public IRagdollBones {
public:
    std::vector<Ref<RagdollPart>> RagdollParts;
    const std::vector<Ref<RagdollPart>>& ragdollBones() const override { return RagdollParts; }
    Ref<Rigidbody> Hips;
    // The parent of the hips while the body is animated.
    Ref<Transform> Root;
    // What the camera follows while the body is ragdolled.
    Ref<Transform> Spine;
    Ref<Transform> RightLeg;
    Ref<Transform> LeftLeg;
    Ref<BipedIK> BodyIK;
    Ref<::Korvane::WeaponAnimationSystem> WeaponAnimationSystem;
    Ref<::Korvane::CharacterAnimation> CharacterAnimation;
    Ref<::Korvane::CharRenderersController> CharRenderersController;
};

} // namespace Korvane
