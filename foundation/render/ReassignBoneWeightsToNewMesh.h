#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>
#include <string_view>

namespace engine {
class Transform;
}

// A development tool: ticking _reassign re-binds the skinned mesh on this object to
// another armature with the same bone names.
class ReassignBoneWeightsToNewMesh final : public engine::Component {
public:
    engine::Ref<engine::Transform> _newArmature;
    std::string _rootBoneName = "Hips";
    bool _reassign = false;

    void Update() override;

private:
    void Reassign();
    // Depth first, `root` itself first.
    static engine::Transform* FindByName(engine::Transform& root, std::string_view name);
};
