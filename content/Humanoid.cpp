/*
 * Builds a humanoid from two tables: kBones gives the skeleton and kRagdoll the physics bodies.
 * BuildHumanoid creates the bones first, and the skinned parts, ragdoll and animation player are
 * then laid over them as the options ask. The parts take their bind poses from the bones as they
 * stand, so they have to be made while the skeleton is still at rest. BuildHumanoidPuppet reads
 * the same ragdoll table but puts the bodies in a hierarchy of their own, with the humanoid's
 * bones as targets. Lengths in the tables are for a height of 1.8 and are multiplied by a scale on
 * use.
 */
#include "content/Humanoid.h"

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ik/Puppet.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace content {

using namespace engine;

namespace {

using B = HumanoidBone;

// One row of the skeleton. Rows must follow the order of HumanoidBone, because the same number is
// used as a row index and as an index into Humanoid::bones, and a parent must come before its
// children, because BuildHumanoid looks the parent up while it goes through the table.
struct BoneLayout {
    B bone;
    const char* name;
    int parent; // index into kBones, -1: under Root
    // Offset from the parent bone. No bone is turned at rest, so offsets simply add up: the head
    // sits at 0.95 + 0.12 + 0.2 + 0.25 + 0.1 = 1.62.
    Vector3 local;
};

// The rest pose for a 1.8 m figure (scaled for other heights).
const BoneLayout kBones[kHumanoidBoneCount] = {
    {B::Hips, "Hips", -1, {0, 0.95f, 0}},
    {B::Spine, "Spine", 0, {0, 0.12f, 0}},
    {B::Chest, "Chest", 1, {0, 0.2f, 0}},
    {B::Neck, "Neck", 2, {0, 0.25f, 0}},
    {B::Head, "Head", 3, {0, 0.1f, 0}},
    {B::LeftShoulder, "LeftShoulder", 2, {-0.05f, 0.2f, 0}},
    {B::LeftArm, "LeftArm", 5, {-0.13f, 0, 0}},
    {B::LeftForearm, "LeftForearm", 6, {0, -0.28f, -0.02f}},
    {B::LeftHand, "LeftHand", 7, {0, -0.26f, 0.02f}},
    {B::RightShoulder, "RightShoulder", 2, {0.05f, 0.2f, 0}},
    {B::RightArm, "RightArm", 9, {0.13f, 0, 0}},
    {B::RightForearm, "RightForearm", 10, {0, -0.28f, -0.02f}},
    {B::RightHand, "RightHand", 11, {0, -0.26f, 0.02f}},
    {B::LeftThigh, "LeftThigh", 0, {-0.1f, -0.05f, 0}},
    {B::LeftShin, "LeftShin", 13, {0, -0.42f, 0.03f}},
    {B::LeftFoot, "LeftFoot", 14, {0, -0.4f, -0.03f}},
    {B::RightThigh, "RightThigh", 0, {0.1f, -0.05f, 0}},
    {B::RightShin, "RightShin", 16, {0, -0.42f, 0.03f}},
    {B::RightFoot, "RightFoot", 17, {0, -0.4f, -0.03f}},
};

int Index(B bone) {
    return static_cast<int>(bone);
}

// One capsule of a skinned part: from `from` to `to` in the bone's space.
struct Segment {
    B bone;
    Vector3 from, to;
    // The round ends reach this far beyond `from` and `to`.
    float radius;
};

// Points and radii are unscaled; MakePart applies the scale. A limb segment generally ends where
// the next bone begins, so the round ends overlap and cover the joint.
std::vector<Segment> SegmentsOf(HumanoidPart part) {
    auto leg = [](B thigh, B shin, B foot) {
        return std::vector<Segment>{{thigh, {0, 0, 0}, {0, -0.42f, 0.03f}, 0.07f},
                                    {shin, {0, 0, 0}, {0, -0.4f, -0.03f}, 0.055f},
                                    {foot, {0, -0.04f, -0.03f}, {0, -0.05f, 0.16f}, 0.045f}};
    };
    // `side` is -1 for the left and 1 for the right. It mirrors just the shoulder, as the other
    // arm segments have no X offset.
    auto arm = [](B shoulder, B upper, B fore, B hand, float side) {
        return std::vector<Segment>{{shoulder, {0, 0, 0}, {0.13f * side, 0, 0}, 0.06f},
                                    {upper, {0, 0, 0}, {0, -0.28f, -0.02f}, 0.05f},
                                    {fore, {0, 0, 0}, {0, -0.26f, 0.02f}, 0.04f},
                                    {hand, {0, 0, 0}, {0, -0.1f, 0.01f}, 0.04f}};
    };
    switch (part) {
    case HumanoidPart::LegL:
        return leg(B::LeftThigh, B::LeftShin, B::LeftFoot);
    case HumanoidPart::LegR:
        return leg(B::RightThigh, B::RightShin, B::RightFoot);
    case HumanoidPart::Body:
        return {{B::Hips, {-0.1f, 0, 0}, {0.1f, 0, 0}, 0.12f},
                {B::Spine, {0, 0, 0}, {0, 0.2f, 0}, 0.13f},
                {B::Chest, {0, 0.02f, 0}, {0, 0.22f, 0}, 0.16f},
                {B::Neck, {0, 0, 0}, {0, 0.1f, 0}, 0.05f},
                {B::Head, {0, 0.06f, 0.01f}, {0, 0.16f, 0.01f}, 0.11f}};
    case HumanoidPart::ArmL:
        return arm(B::LeftShoulder, B::LeftArm, B::LeftForearm, B::LeftHand, -1);
    case HumanoidPart::ArmR:
        return arm(B::RightShoulder, B::RightArm, B::RightForearm, B::RightHand, 1);
    }
    // A value outside the enum gives no segments, and so an empty mesh.
    return {};
}

const char* PartName(HumanoidPart part) {
    switch (part) {
    case HumanoidPart::LegL:
        return "LegL";
    case HumanoidPart::LegR:
        return "LegR";
    case HumanoidPart::Body:
        return "Body";
    case HumanoidPart::ArmL:
        return "ArmL";
    case HumanoidPart::ArmR:
        return "ArmR";
    }
    return "Part";
}

// A capsule-limb mesh rigidly skinned to the segments' bones, in `owner`'s space.
SkinnedMeshRenderer& MakePart(const Humanoid& h, HumanoidPart part, float scale,
                              const MaterialPtr& material) {
    GameObject& object = GameObject::Create(PartName(part), &h.skin->transform());
    auto mesh = Mesh::Create(std::string("Humanoid") + PartName(part));
    const Mesh& capsule = *Mesh::Primitive(PrimitiveType::Capsule);
    std::vector<Transform*> bones;
    // Vertices are stored in the part object's space, so each capsule goes from bone space to
    // world and then through this matrix.
    Matrix4x4 toMesh = object.transform().worldToLocalMatrix();
    for (const Segment& segment : SegmentsOf(part)) {
        Transform* bone = h.bone(segment.bone);
        // A bone used by several segments gets one slot, so that names, bind poses and the
        // renderer's bone list stay in step under the same index.
        int boneIndex = -1;
        for (size_t i = 0; i < bones.size(); ++i) {
            if (bones[i] == bone) boneIndex = static_cast<int>(i);
        }
        if (boneIndex < 0) {
            boneIndex = static_cast<int>(bones.size());
            bones.push_back(bone);
            mesh->boneNames.push_back(bone->gameObject().name());
            // Takes a point from mesh space to the bone's space in the pose the bone has now. If
            // the bones had already moved, that pose would become the undeformed one.
            mesh->bindposes.push_back(bone->worldToLocalMatrix() * object.transform().localToWorldMatrix());
        }
        // The primitive is 2 high with radius 0.5 along Y: stretch it over the segment.
        Vector3 from = segment.from * scale, to = segment.to * scale;
        float radius = segment.radius * scale;
        Vector3 along = to - from;
        // A segment with no length has no direction to turn to, so it keeps the upright one and
        // comes out as a ball.
        float length = along.Magnitude();
        Quaternion turn = Quaternion::FromToRotation(Vector3::up, length > 1e-6f ? along : Vector3::up);
        // The height covers the segment and both round ends. For the thigh the length is about
        // 0.421 and the radius 0.07, so Y is scaled by about 0.28 and the capsule is 0.56 high.
        // The uneven stretch also lengthens the round ends.
        Vector3 stretch(radius * 2, (length + radius * 2) * 0.5f, radius * 2);
        Matrix4x4 toWorld = bone->localToWorldMatrix() * Matrix4x4::TRS((from + to) * 0.5f, turn, stretch);
        Matrix4x4 placed = toMesh * toWorld;
        // The primitive's indices start at 0 for each capsule, so they are shifted past the
        // vertices of the earlier segments.
        uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        for (size_t v = 0; v < capsule.vertices.size(); ++v) {
            mesh->vertices.push_back(placed.MultiplyPoint3x4(capsule.vertices[v]));
            BoneWeight weight;
            weight.boneIndex0 = boneIndex;
            // Full weight on one bone: the capsule moves rigidly and does not bend at the joints.
            weight.weight0 = 1;
            mesh->boneWeights.push_back(weight);
        }
        for (uint32_t index : capsule.triangles)
            mesh->triangles.push_back(base + index);
    }
    // Needs the complete vertices and triangles, and has to run before the upload so that the
    // normals go with it.
    mesh->RecalculateNormals();
    mesh->UploadMeshData();
    auto& renderer =
        object.AddComponent<SkinnedMeshRenderer>(mesh, material ? material : Material::Default());
    // Must be the list the bone indices were taken from, in the same order.
    renderer.SetBones(bones);
    renderer.SetRootBone(h.bone(B::Hips));
    return renderer;
}

// One body of the ragdoll, with its collider and the joint to the body above it. Used for the
// joints of BuildHumanoid and, converted, for the muscle limits of the puppet. Rows must list a
// body before those that hang from it, since RagdollParentOf finds just the bodies already made.
struct RagdollPiece {
    B bone;
    // Fraction of the figure's mass: the chest's 0.26 of 70 is 18.2.
    float massShare;
    // Capsule along the bone's Y (direction 1) or X (0); radius 0 makes a sphere.
    Vector3 center;
    float radius;
    // Zero or less makes AddShape use a sphere of `radius`, as the head's row does.
    float height;
    int direction;
    // Joint: twist axis and secondary axis in the bone's space, limits in degrees.
    Vector3 axis, secondary;
    float lowTwist, highTwist, swing1, swing2;
};

// Eleven bodies: pelvis, chest (with the spine), head, upper and lower arms (with the
// hands), thighs and shins (with the feet).
const RagdollPiece kRagdoll[] = {
    {B::Hips, 0.16f, {0, 0, 0}, 0.12f, 0.36f, 0, {}, {}, 0, 0, 0, 0},
    {B::Chest, 0.26f, {0, 0.1f, 0}, 0.15f, 0.4f, 1, {0, 1, 0}, {0, 0, 1}, -30, 30, 30, 30},
    {B::Head, 0.08f, {0, 0.1f, 0.01f}, 0.11f, 0, 1, {0, 1, 0}, {0, 0, 1}, -60, 60, 40, 40},
    {B::LeftArm, 0.035f, {0, -0.14f, -0.01f}, 0.05f, 0.38f, 1, {0, -1, 0}, {0, 0, 1}, -45, 45, 80, 80},
    {B::LeftForearm, 0.03f, {0, -0.18f, 0.01f}, 0.04f, 0.45f, 1, {1, 0, 0}, {0, 1, 0}, -130, 5, 5, 5},
    {B::RightArm, 0.035f, {0, -0.14f, -0.01f}, 0.05f, 0.38f, 1, {0, -1, 0}, {0, 0, 1}, -45, 45, 80, 80},
    {B::RightForearm, 0.03f, {0, -0.18f, 0.01f}, 0.04f, 0.45f, 1, {1, 0, 0}, {0, 1, 0}, -130, 5, 5, 5},
    {B::LeftThigh, 0.11f, {0, -0.21f, 0.015f}, 0.07f, 0.5f, 1, {0, -1, 0}, {0, 0, 1}, -30, 30, 40, 80},
    {B::LeftShin, 0.065f, {0, -0.2f, -0.015f}, 0.055f, 0.45f, 1, {1, 0, 0}, {0, 1, 0}, -5, 130, 5, 5},
    {B::RightThigh, 0.11f, {0, -0.21f, 0.015f}, 0.07f, 0.5f, 1, {0, -1, 0}, {0, 0, 1}, -30, 30, 40, 80},
    {B::RightShin, 0.065f, {0, -0.2f, -0.015f}, 0.055f, 0.45f, 1, {1, 0, 0}, {0, 1, 0}, -5, 130, 5, 5},
};

// The nearest ragdoll body above a bone.
int RagdollParentOf(B bone, const std::vector<HumanoidRagdollBone>& made, const Humanoid& h) {
    // Bones without a body are passed over: from the head the walk goes by the neck to the chest,
    // and from an upper arm by the shoulder to the chest. The hips find none and get -1.
    for (Transform* node = h.bone(bone)->parent(); node; node = node->parent()) {
        for (size_t i = 0; i < made.size(); ++i) {
            if (h.bone(made[i].bone) == node) return static_cast<int>(i);
        }
    }
    return -1;
}

// Serves both the ragdoll on the bones and the puppet's separate bodies, so it touches nothing but
// the object it is given.
Collider& AddShape(GameObject& object, const RagdollPiece& piece, float scale) {
    if (piece.height <= 0) {
        auto& sphere = object.AddComponent<SphereCollider>();
        sphere.SetCenter(piece.center * scale);
        sphere.SetRadius(piece.radius * scale);
        return sphere;
    }
    auto& capsule = object.AddComponent<CapsuleCollider>();
    capsule.SetCenter(piece.center * scale);
    capsule.SetRadius(piece.radius * scale);
    capsule.SetHeight(piece.height * scale);
    capsule.SetDirection(piece.direction);
    return capsule;
}

// The feet get a box but no Rigidbody or joint, which leaves the shin's as the nearest body above
// them. They are not listed in Humanoid::ragdoll either.
void AddFeet(const Humanoid& h, float scale, int layer) {
    for (B foot : {B::LeftFoot, B::RightFoot}) {
        GameObject& object = h.bone(foot)->gameObject();
        if (layer >= 0) object.SetLayer(layer);
        auto& box = object.AddComponent<BoxCollider>();
        box.SetCenter(Vector3(0, -0.04f, 0.06f) * scale);
        box.SetSize(Vector3(0.09f, 0.06f, 0.24f) * scale);
    }
}

} // namespace

const char* HumanoidBoneName(HumanoidBone bone) {
    return kBones[Index(bone)].name;
}

std::string HumanoidBonePath(HumanoidBone bone) {
    std::string path = kBones[Index(bone)].name;
    // Walks up to the hips and puts each parent in front: LeftShin becomes LeftThigh/LeftShin,
    // then Hips/LeftThigh/LeftShin. Root is not in the table and is added last.
    for (int parent = kBones[Index(bone)].parent; parent >= 0; parent = kBones[parent].parent)
        path = std::string(kBones[parent].name) + "/" + path;
    return "Root/" + path;
}

// Null for a bone that has no body, such as the neck, and for every bone when the humanoid was
// built without a ragdoll.
Rigidbody* Humanoid::body(HumanoidBone which) const {
    for (const HumanoidRagdollBone& bone : ragdoll) {
        if (bone.bone == which) return bone.body;
    }
    return nullptr;
}

// The result holds plain pointers to objects owned by the scene hierarchy, so it is of use just as
// long as the skin's objects exist.
Humanoid BuildHumanoid(GameObject& skin, const HumanoidOptions& options) {
    Humanoid h;
    h.skin = &skin;
    // A height of 0.9 gives 0.5, which halves offsets, radii and colliders alike. Mass is a
    // separate option and does not follow it.
    float scale = options.height / 1.8f;
    h.root = &GameObject::Create("Root", &skin.transform()).transform();
    for (const BoneLayout& piece : kBones) {
        Transform* parent = piece.parent < 0 ? h.root : h.bones[static_cast<size_t>(piece.parent)];
        Transform& bone = GameObject::Create(piece.name, parent).transform();
        bone.SetLocalPosition(piece.local * scale);
        h.bones[static_cast<size_t>(Index(piece.bone))] = &bone;
    }

    if (options.skinnedParts) {
        for (int part = 0; part < kHumanoidPartCount; ++part)
            h.parts[static_cast<size_t>(part)] =
                &MakePart(h, static_cast<HumanoidPart>(part), scale, options.material);
    }

    if (options.ragdoll) {
        for (const RagdollPiece& piece : kRagdoll) {
            GameObject& object = h.bone(piece.bone)->gameObject();
            if (options.ragdollLayer >= 0) object.SetLayer(options.ragdollLayer);
            HumanoidRagdollBone made;
            made.bone = piece.bone;
            made.collider = &AddShape(object, piece, scale);
            made.body = &object.AddComponent<Rigidbody>();
            made.body->SetMass(options.mass * piece.massShare);
            // Kinematic bodies follow the animated bones instead of falling; whoever switches the
            // ragdoll on has to clear this.
            made.body->SetKinematic(true);
            // The result indexes h.ragdoll, so it relies on one entry being pushed per row, in
            // table order.
            int parent = RagdollParentOf(piece.bone, h.ragdoll, h);
            if (parent >= 0) {
                auto& joint = object.AddComponent<CharacterJoint>();
                joint.SetConnectedBody(h.ragdoll[static_cast<size_t>(parent)].body);
                joint.SetAxis(piece.axis);
                joint.SetSecondaryAxis(piece.secondary);
                joint.SetTwistLimits(piece.lowTwist, piece.highTwist);
                joint.SetSwing1Limit(piece.swing1);
                joint.SetSwing2Limit(piece.swing2);
                made.joint = &joint;
            }
            h.ragdoll.push_back(made);
        }
        AddFeet(h, scale, options.ragdollLayer);
    }

    if (options.animation) {
        h.player = &skin.AddComponent<AnimationPlayer>();
        // A skin built inactive (a template's prototype) has not woken its player yet.
        if (!h.player->animator()) skin.AddComponent<Animator>();
        // Read again here because the animator may have been added just above.
        h.animator = h.player->animator();
        h.animator->SetRootMotionBone("Hips");
    }
    return h;
}

BipedReferences HumanoidBipedReferences(const Humanoid& h) {
    BipedReferences refs = BipedReferences::FindByNames(*h.root);
    // The name search starts at Root, but the reference is then set to the skin's object, which is
    // the one that stands for the whole figure.
    refs.root = Ref<Transform>(&h.skin->transform());
    return refs;
}

AvatarMaskPtr HumanoidUpperBodyMask() {
    return AvatarMask::Of({"Spine"});
}

AvatarMaskPtr HumanoidLowerBodyMask() {
    auto mask = std::make_shared<AvatarMask>();
    // The false keeps the first entry to the hips alone. The spine hangs from the hips too, so
    // taking in what is below them would pull the upper body into this mask.
    mask->Include("Hips", false).Include("LeftThigh").Include("RightThigh");
    return mask;
}

Puppet& BuildHumanoidPuppet(const Humanoid& h, Transform* parent, int layer, float mass) {
    GameObject& object = GameObject::Create(h.skin->name() + "Puppet", parent);
    if (layer >= 0) object.SetLayer(layer);
    Puppet& puppet = object.AddComponent<Puppet>();
    puppet.targetRoot = Ref<Transform>(&h.skin->transform());
    // Recovers the scale from the skeleton, since Humanoid does not store it: hips to chest is
    // 0.12 + 0.2 = 0.32 at a height of 1.8, so a distance of 0.16 gives 0.5. Being measured in
    // world space, it includes any scale on the skin's parents. The spine must be straight, as a
    // bend would shorten the distance.
    float scale = Vector3::Distance(h.bone(B::Hips)->position(), h.bone(B::Chest)->position()) / 0.32f;
    std::vector<HumanoidRagdollBone> made; // for the parent lookup
    for (const RagdollPiece& piece : kRagdoll) {
        int parentMuscle = RagdollParentOf(piece.bone, made, h);
        MuscleLimits limits;
        // An exact comparison is enough because the axes are literals in the table. The left
        // forearm goes this way and keeps -130 to 5, 5 and 5. The left thigh goes the other way,
        // and its twist of -30 to 30 with swings of 40 and 80 becomes -80 to 80, 30 and 40.
        if (piece.axis == Vector3(1, 0, 0)) {
            // Hinges (elbows, knees): the twist axis is the bone's X already.
            limits = MuscleLimits{piece.lowTwist, piece.highTwist, piece.swing1, piece.swing2};
        } else {
            // Along-the-bone joints: X is the forward swing, Y the twist, Z the side swing.
            limits =
                MuscleLimits{-piece.swing2, piece.swing2,
                             std::max(std::fabs(piece.lowTwist), std::fabs(piece.highTwist)), piece.swing1};
        }
        // Muscles and `made` grow together, one per row, so the index found in `made` is also the
        // index of the parent muscle.
        Muscle& muscle = puppet.AddMuscle(*h.bone(piece.bone), parentMuscle, mass * piece.massShare, limits);
        // The collider goes on the muscle's own object, not on the humanoid's bone. AddFeet is not
        // called here, so the puppet gets no foot boxes from this function.
        AddShape(muscle.rigidbody->gameObject(), piece, scale);
        made.push_back(HumanoidRagdollBone{piece.bone, muscle.rigidbody.get(), nullptr, nullptr});
    }
    return puppet;
}

} // namespace content
