/*
 * Builds the child objects a gun or round is assembled from: primitives turned to run along the
 * barrel, feedback players, and a flash that entries in such a player switch on and off.
 */
#include "content/GunParts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/render/MeshRenderer.h"

namespace content {

using namespace engine;

GameObject& MeshPart(Transform& parent, PrimitiveType shape, const char* name, const Vector3& at,
                     const Vector3& size, const MaterialPtr& material) {
    GameObject& part = CreatePrimitive(shape, name, &parent, material);
    part.transform().SetLocalPosition(at);
    if (shape == PrimitiveType::Cylinder) {
        // The cylinder stands 2 high along Y: lay it along Z.
        part.transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
        // After the 90 degree turn the mesh's Y is the length and its Z the height, so the two
        // swap. A size of 0.1, 0.2, 0.6 gives a scale of 0.1, 0.3, 0.2, and 2 * 0.3 is the 0.6
        // length.
        part.transform().SetLocalScale(Vector3(size.x, size.z / 2, size.y));
    } else {
        part.transform().SetLocalScale(size);
    }
    return part;
}

FeedbackPlayer& FeedbackChild(Transform& parent, const char* name) {
    return GameObject::Create(name, &parent).AddComponent<FeedbackPlayer>();
}

void AddFlash(FeedbackPlayer& player, const MaterialPtr& material, const Vector3& scale, float seconds) {
    GameObject& flash = CreatePrimitive(PrimitiveType::Sphere, "Flash", &player.transform(), material);
    flash.transform().SetLocalScale(scale);
    flash.SetActive(false);
    // Order matters: on, pause, off. The three entries go in after those the player already holds.
    auto& on = player.Add<FeedbackSetActive>();
    on.target = Ref<GameObject>(&flash);
    player.Add<FeedbackPause>().seconds = seconds;
    auto& off = player.Add<FeedbackSetActive>();
    off.target = Ref<GameObject>(&flash);
    off.mode = FeedbackSetActive::Mode::Deactivate;
}

} // namespace content
