/*
 * Builds the level's two titans, a walker and a flyer, out of primitives and wires them up ready
 * to board. BuildTitans prepares the physics layer and calls BuildTitan once per kind; that makes
 * the root, its body, controllers, colliders, skin, strikes, effects, camera and boarding pad,
 * with the root switched off until the last line. The animation clips come from Clips(), are
 * shared by both titans and find their bones by path, so the names used in BuildSkin, Arm and Leg
 * must agree with kPaths. The flyer flag picks the controller class and the parts and tuning that
 * differ.
 */
#include "content/Titans.h"

#include "actors/titans/TitanAnimationController.h"
#include "actors/titans/TitanAttackController.h"
#include "actors/titans/TitanController.h"
#include "actors/titans/TitanFlyingController.h"
#include "actors/titans/UltimateControllerTitan.h"
#include "character/player/ToggleCharacterController.h"
#include "content/Bots.h"
#include "content/GameSounds.h"
#include "content/Launchers.h"
#include "content/Layers.h"
#include "content/Level.h"
#include "content/TitanBay.h"
#include "content/Weapons.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/camera/InputAxisController.h"
#include "engine/camera/PanTilt.h"
#include "engine/camera/PositionComposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "health/AttackDamageSourceAbstract.h"
#include "weapons/ultimates/GreenSawUltimate.h"
#include "world/triggers/AbstractCharacterTrigger.h"
#include "world/triggers/TriggerCooldown.h"
#include "world/zones/AvailableZone.h"

#include <array>
#include <string>
#include <vector>

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

using L = TitansLayout;

// --- The skeleton and its clips ---

// The bones the clips move, as paths from the skin.
enum Bone { kPelvis, kTorso, kArmL, kForeL, kArmR, kForeR, kLegL, kShinL, kLegR, kShinR, kBoneCount };
// Indexed by Bone, so the order must be that of the enum: kForeL is 3 and entry 3 is its path. The
// last word of a path must be the name given to BoneAt when the skin is built, or the clip's keys
// have no bone to move.
const std::array<const char*, kBoneCount> kPaths{"Pelvis",
                                                 "Pelvis/Torso",
                                                 "Pelvis/Torso/ArmL",
                                                 "Pelvis/Torso/ArmL/ForeL",
                                                 "Pelvis/Torso/ArmR",
                                                 "Pelvis/Torso/ArmR/ForeR",
                                                 "Pelvis/LegL",
                                                 "Pelvis/LegL/ShinL",
                                                 "Pelvis/LegR",
                                                 "Pelvis/LegR/ShinR"};
// Used twice: as the pelvis's place in BuildSkin and as the height the clips' position keys start
// from. The legs are cut to this height, so changing it lifts or buries the feet unless Leg
// changes too.
constexpr float kPelvisHeight = 2.1f;

// One key of every bone: Euler angles, and how far the pelvis sinks.
struct Pose {
    // A bone that a pose does not name keeps the default angles and still gets a key from them,
    // which is what makes an empty Pose the rest pose.
    std::array<Vector3, kBoneCount> euler{};
    // Metres below kPelvisHeight, so a positive value lowers the body: 0.45 puts the pelvis at
    // 1.65.
    float sink = 0;
    // Replaces the bone's three angles rather than adding to them, and returns the pose itself so
    // that calls can be chained. A copied pose can therefore be changed bone by bone, as tuckedLow
    // does with the arms of tucked.
    Pose& Set(Bone bone, const Vector3& angles) {
        euler[bone] = angles;
        return *this;
    }
    Pose& Sink(float metres) {
        sink = metres;
        return *this;
    }
};

// Each pair is a time in seconds and a full pose. A pose gives ten rotation keys and one position
// key, so the three poses of the idle clip come to 30 rotations and 3 positions.
ClipPtr MakeClip(const char* name, bool loop, const std::vector<std::pair<float, Pose>>& keys) {
    ClipPtr clip = AnimationClip::Create(name);
    for (const auto& [time, pose] : keys) {
        // Bones at rest are keyed as well. Without those keys a bone moved by one pose would not
        // be brought back by the next: the torso leans 3 degrees at 1 s of the idle clip and needs
        // its zero key at 2 s.
        for (int b = 0; b < kBoneCount; ++b)
            clip->AddRotationKey(kPaths[static_cast<size_t>(b)], time, pose.euler[static_cast<size_t>(b)]);
        // The pelvis alone is moved; the other bones hang from it and follow, keeping the offsets
        // they were built with.
        clip->AddPositionKey(kPaths[kPelvis], time, Vector3(0, kPelvisHeight - pose.sink, 0));
    }
    clip->SetLooping(loop);
    return clip;
}

// One set serves both titans, so an event or key added to a clip later would show on both.
struct TitanClips {
    ClipPtr idle, walk, takeOff, hoverLoop, landing, punchRight, punchLeft, smash, brace;
};

// Hanging limbs: +X swings a leg or an arm back, -X forward; -Z lifts the left arm out, +Z
// the right.
TitanClips MakeClips() {
    // The rest pose opens and closes the idle, punch, smash and brace clips, so one can follow
    // another from the same stance.
    TitanClips c;
    Pose rest;
    Pose breathe = Pose().Set(kTorso, {3, 0, 0}).Set(kArmL, {0, 0, -6}).Set(kArmR, {0, 0, 6}).Sink(0.05f);
    c.idle = MakeClip("TitanIdle", true, {{0, rest}, {1, breathe}, {2, rest}});

    // The widest point of a step. With side 1 the left leg is 24 degrees forward, the right leg 24
    // back with its shin bent, and the arms swing against the legs: left 18 back, right 18
    // forward. Side -1 mirrors it.
    auto stride = [](float side) {
        Pose p;
        p.Set(kLegL, {-24 * side, 0, 0}).Set(kLegR, {24 * side, 0, 0});
        p.Set(side > 0 ? kShinR : kShinL, {20, 0, 0});
        p.Set(kArmL, {18 * side, 0, -4}).Set(kArmR, {-18 * side, 0, 4});
        p.Set(kTorso, {4, -5 * side, 0});
        return p;
    };
    auto passing = [](float side) {
        Pose p;
        p.Set(side > 0 ? kShinL : kShinR, {40, 0, 0}).Set(side > 0 ? kLegL : kLegR, {-10, 0, 0});
        p.Set(kTorso, {4, 0, 0}).Sink(0.12f);
        return p;
    };
    // The last key repeats the first, so the loop closes without a jump. The other stride falls at
    // 0.6, half of the 1.2 s cycle.
    c.walk = MakeClip(
        "TitanWalk", true,
        {{0, stride(1)}, {0.3f, passing(1)}, {0.6f, stride(-1)}, {0.9f, passing(-1)}, {1.2f, stride(1)}});
    // The two step events come 0.02 s after a stride key, when a leg is fully forward. They are
    // 0.6 s apart, so the steps keep an even beat as the clip loops; moving the stride keys means
    // moving these too.
    c.walk->AddEvent(0.02f, TitanAnimationController::kStepEvent);
    c.walk->AddEvent(0.62f, TitanAnimationController::kStepEvent);

    // The thighs go 35 degrees forward and the shins 70 back, which leaves the shins 35 back
    // overall and the feet roughly under the hips. Folding shortens the legs, so the pelvis has to
    // sink with it or the feet would leave the ground.
    Pose crouch = Pose()
                      .Set(kLegL, {-35, 0, 0})
                      .Set(kLegR, {-35, 0, 0})
                      .Set(kShinL, {70, 0, 0})
                      .Set(kShinR, {70, 0, 0})
                      .Set(kTorso, {14, 0, 0})
                      .Sink(0.45f);
    Pose tucked = Pose()
                      .Set(kLegL, {-25, 0, 0})
                      .Set(kLegR, {-15, 0, 0})
                      .Set(kShinL, {55, 0, 0})
                      .Set(kShinR, {45, 0, 0})
                      .Set(kArmL, {10, 0, -30})
                      .Set(kArmR, {10, 0, 30});
    // Starts as a copy, so the legs stay tucked as they were and the arms and the height alone bob
    // in the hover loop.
    Pose tuckedLow = tucked;
    tuckedLow.Set(kArmL, {14, 0, -24}).Set(kArmR, {14, 0, 24}).Sink(0.08f);
    // Ends on the tucked pose, the one the hover loop starts from, so the loop can take over
    // without a jump.
    c.takeOff = MakeClip("TitanTakeOff", false, {{0, rest}, {0.2f, crouch}, {0.5f, tucked}});
    c.hoverLoop = MakeClip("TitanHover", true, {{0, tucked}, {0.8f, tuckedLow}, {1.6f, tucked}});
    // The crouch is keyed twice to hold it for 0.15 s, which gives the landing its weight, before
    // the titan straightens up by 0.6 s.
    c.landing = MakeClip("TitanLanding", false, {{0, crouch}, {0.15f, crouch}, {0.6f, rest}});
    // Comes 0.02 s before the last key, when the titan is all but upright. If the landing is made
    // longer or shorter, this time has to move with it.
    c.landing->AddEvent(0.58f, TitanAnimationController::kResetBlockingEvent);

    // Side is 1 for the right arm and -1 for the left. The torso turns 25 degrees one way in the
    // wind-up and 22 the other way in the strike, a swing of 47, while the leg opposite the
    // punching arm steps forward.
    auto punch = [&](const char* name, Bone arm, Bone fore, float side) {
        Pose windUp = Pose().Set(arm, {35, 0, 0}).Set(fore, {-60, 0, 0}).Set(kTorso, {0, 25 * side, 0});
        Pose strike = Pose().Set(arm, {-88, 0, 0}).Set(fore, {0, 0, 0}).Set(kTorso, {6, -22 * side, 0});
        strike.Set(side > 0 ? kLegL : kLegR, {-15, 0, 0})
            .Set(side > 0 ? kShinL : kShinR, {20, 0, 0})
            .Sink(0.1f);
        ClipPtr clip = MakeClip(name, false,
                                {{0, rest}, {0.25f, windUp}, {0.4f, strike}, {0.55f, strike}, {0.85f, rest}});
        // Tied to the first strike key, where the arm reaches 88 degrees forward, so the damage
        // falls when the fist is seen to arrive. The strike is then held until 0.55 s.
        clip->AddEvent(0.4f, TitanAttackController::kProcessDamageEvent);
        return clip;
    };
    c.punchRight = punch("TitanPunchRight", kArmR, kForeR, 1);
    c.punchLeft = punch("TitanPunchLeft", kArmL, kForeL, -1);

    // At 160 degrees forward the arms are nearly straight overhead; the slam brings them down to
    // 55 while the torso goes from leaning 10 back to 28 forward.
    Pose raised = Pose().Set(kArmL, {-160, 0, -10}).Set(kArmR, {-160, 0, 10}).Set(kTorso, {-10, 0, 0});
    Pose slammed = Pose()
                       .Set(kArmL, {-55, 0, 8})
                       .Set(kArmR, {-55, 0, -8})
                       .Set(kTorso, {28, 0, 0})
                       .Set(kLegL, {-30, 0, 0})
                       .Set(kLegR, {-30, 0, 0})
                       .Set(kShinL, {55, 0, 0})
                       .Set(kShinR, {55, 0, 0})
                       .Sink(0.4f);
    c.smash = MakeClip("TitanSmash", false,
                       {{0, rest}, {0.45f, raised}, {0.6f, slammed}, {0.85f, slammed}, {1.15f, rest}});
    // The fists hit the ground, then grind what is under them for a quarter of a second.
    c.smash->AddEvent(0.6f, TitanAttackController::kProcessDamageEvent);
    // The window opens with the single hit and closes at 0.85 s, the same span for which the
    // slammed pose is held. The three events and those two keys have to be moved together.
    c.smash->AddEvent(0.6f, TitanAttackController::kStartProcessDamageEvent);
    c.smash->AddEvent(0.85f, TitanAttackController::kStopProcessDamageEvent);

    Pose braced =
        Pose().Set(kArmL, {-120, 0, -40}).Set(kArmR, {-120, 0, 40}).Set(kTorso, {-12, 0, 0}).Sink(0.2f);
    // Braced from 0.5 s to 4 s, which gives the ultimate 3.5 s of held pose before the arms come
    // down in the last 0.3 s.
    c.brace = MakeClip("TitanBrace", false, {{0, rest}, {0.5f, braced}, {4.0f, braced}, {4.3f, rest}});
    return c;
}

// The clips are made once and kept for the run: the players' states point at them.
const TitanClips& Clips() {
    // Made at the first call, by the first titan built; the second titan gets the same clips back.
    static const TitanClips clips = MakeClips();
    return clips;
}

// --- The body ---

struct Colours {
    // BuildTitan fills these by position, so the order is part of the contract: hull and trim come
    // from the kind, dark and glow are the same colours for both titans.
    MaterialPtr hull, trim, dark, glow;
};

// The size goes into the local scale, which children would inherit. Parts are therefore kept as
// end pieces, and whatever has to carry others is an unscaled object such as a bone.
GameObject& Part(Transform& parent, PrimitiveType type, const char* name, const Vector3& at,
                 const Vector3& size, const MaterialPtr& material,
                 const Quaternion& rotation = Quaternion::identity) {
    GameObject& part = CreatePrimitive(type, name, &parent, material);
    part.transform().SetLocalPosition(at);
    part.transform().SetLocalRotation(rotation);
    part.transform().SetLocalScale(size);
    return part;
}

// An unscaled, unrotated joint. The clips' angles are keyed directly on it, so a turn given to it
// here would be overwritten once a clip plays.
Transform& BoneAt(Transform& parent, const char* name, const Vector3& at) {
    Transform& bone = GameObject::Create(name, &parent).transform();
    bone.SetLocalPosition(at);
    return bone;
}

struct Limbs {
    Transform* fistL = nullptr;
    Transform* fistR = nullptr;
};

// An arm hanging from the shoulder: pad, upper arm, elbow, forearm and a heavy fist.
Transform& Arm(Transform& torso, const char* arm, const char* fore, float side, const Colours& c) {
    // Side mirrors the arm across the middle, -1 for the left. The shoulder ends up 2.1 + 0.3 +
    // 1.45 = 3.85 above the origin, which leaves the middle of the fist at 1.75.
    Transform& shoulder = BoneAt(torso, arm, Vector3(1.45f * side, 1.45f, 0));
    Part(shoulder, PrimitiveType::Cube, "ShoulderPad", Vector3(0.1f * side, 0.1f, 0),
         Vector3(0.95f, 0.75f, 1.0f), c.trim);
    Part(shoulder, PrimitiveType::Cube, "UpperArm", Vector3(0, -0.6f, 0), Vector3(0.45f, 0.95f, 0.45f),
         c.dark);
    // A child of the shoulder, so the arm's key swings the whole limb and the fore key bends just
    // what hangs below the elbow.
    Transform& elbow = BoneAt(shoulder, fore, Vector3(0, -1.1f, 0));
    Part(elbow, PrimitiveType::Sphere, "Elbow", Vector3::zero, Vector3(0.5f, 0.5f, 0.5f), c.dark);
    Part(elbow, PrimitiveType::Cube, "Forearm", Vector3(0, -0.45f, 0.02f), Vector3(0.62f, 0.85f, 0.62f),
         c.hull);
    Part(elbow, PrimitiveType::Cube, "Fist", Vector3(0, -1.0f, 0.05f), Vector3(0.72f, 0.6f, 0.72f), c.trim);
    return elbow;
}

// A leg from the hip: thigh, knee, shin and a broad foot whose sole is at the titan's origin.
void Leg(Transform& pelvis, const char* leg, const char* shin, float side, const Colours& c) {
    // The hip is at 2.1 - 0.1 = 2.0 and the knee 1 m lower. The foot's middle is at 0.1 and the
    // foot is 0.22 high, which puts the sole at about zero, level with the bottom of the legs'
    // collider.
    Transform& hip = BoneAt(pelvis, leg, Vector3(0.58f * side, -0.1f, 0));
    Part(hip, PrimitiveType::Cube, "Thigh", Vector3(0, -0.5f, 0), Vector3(0.58f, 1.0f, 0.64f), c.hull);
    Transform& knee = BoneAt(hip, shin, Vector3(0, -1.0f, 0));
    Part(knee, PrimitiveType::Sphere, "Knee", Vector3(0, 0, 0.12f), Vector3(0.55f, 0.55f, 0.55f), c.trim);
    Part(knee, PrimitiveType::Cube, "Shin", Vector3(0, -0.45f, 0), Vector3(0.66f, 0.9f, 0.74f), c.hull);
    Part(knee, PrimitiveType::Cube, "Foot", Vector3(0, -0.9f, 0.18f), Vector3(0.85f, 0.22f, 1.3f), c.dark);
}

// The skin: about 4.7 m tall, two and a half times the character, with a lit cockpit visor.
Transform& BuildSkin(Transform& root, const Colours& c, bool flyer) {
    // The paths in kPaths start below this object, which also carries the animation player;
    // putting another object between it and the pelvis would break them.
    Transform& skin = GameObject::Create("Skin", &root).transform();
    Transform& pelvis = BoneAt(skin, "Pelvis", Vector3(0, kPelvisHeight, 0));
    Part(pelvis, PrimitiveType::Cube, "Hips", Vector3::zero, Vector3(1.55f, 0.5f, 1.05f), c.dark);
    Transform& torso = BoneAt(pelvis, "Torso", Vector3(0, 0.3f, 0));
    Part(torso, PrimitiveType::Cube, "Chest", Vector3(0, 0.95f, 0), Vector3(2.35f, 1.55f, 1.55f), c.hull);
    Part(torso, PrimitiveType::Cube, "ChestPlate", Vector3(0, 0.85f, 0.8f), Vector3(1.6f, 0.9f, 0.12f),
         c.trim);
    // The highest part of the body: 2.1 + 0.3 + 1.95 is its middle, and half of its 0.7 on top of
    // that gives the 4.7 m.
    Part(torso, PrimitiveType::Cube, "Cockpit", Vector3(0, 1.95f, 0.15f), Vector3(1.15f, 0.7f, 0.95f),
         c.trim);
    // The cockpit's front face is at 0.625 and the visor reaches 0.68, so it stands out a little
    // instead of being hidden inside.
    Part(torso, PrimitiveType::Cube, "Visor", Vector3(0, 2.0f, 0.64f), Vector3(0.9f, 0.24f, 0.08f), c.glow);
    Part(torso, PrimitiveType::Cube, "Backpack", Vector3(0, 1.05f, -0.95f), Vector3(1.5f, 1.15f, 0.55f),
         c.dark);
    Part(torso, PrimitiveType::Cylinder, "VentL", Vector3(-0.45f, 1.8f, -0.95f), Vector3(0.22f, 0.35f, 0.22f),
         c.dark);
    Part(torso, PrimitiveType::Cylinder, "VentR", Vector3(0.45f, 1.8f, -0.95f), Vector3(0.22f, 0.35f, 0.22f),
         c.dark);
    if (flyer) {
        // Swept wings and two thrusters on the back.
        Part(torso, PrimitiveType::Cube, "WingL", Vector3(-1.6f, 1.4f, -1.05f), Vector3(2.2f, 0.12f, 0.8f),
             c.trim, Quaternion::Euler(0, 20, 12));
        Part(torso, PrimitiveType::Cube, "WingR", Vector3(1.6f, 1.4f, -1.05f), Vector3(2.2f, 0.12f, 0.8f),
             c.trim, Quaternion::Euler(0, -20, -12));
        Part(torso, PrimitiveType::Cylinder, "ThrusterL", Vector3(-0.45f, 0.6f, -1.3f),
             Vector3(0.4f, 0.45f, 0.4f), c.dark);
        Part(torso, PrimitiveType::Cylinder, "ThrusterR", Vector3(0.45f, 0.6f, -1.3f),
             Vector3(0.4f, 0.45f, 0.4f), c.dark);
    }
    // The names are the ones at the end of the paths in kPaths, and the side must agree with them:
    // L goes with -1, R with 1.
    Arm(torso, "ArmL", "ForeL", -1, c);
    Arm(torso, "ArmR", "ForeR", 1, c);
    Leg(pelvis, "LegL", "ShinL", -1, c);
    Leg(pelvis, "LegR", "ShinR", 1, c);
    return skin;
}

// --- Effects ---

ParticleSystem& Burst(Transform& parent, const char* name, const Color& colour, int count, float speed,
                      float size, float lifetime) {
    // A one-off puff. The count, speed, size and lifetime given are upper bounds or totals: with
    // speed 9 and lifetime 1.1 the particles leave at 4.5 to 9 and last 0.66 to 1.1 s.
    auto& p = GameObject::Create(name, &parent).AddComponent<ParticleSystem>();
    p.SetSharedMaterial(Material::Create(ShaderKind::Particles, Color::white));
    p.main.loop = false;
    // The titan is switched on once it is built; with this set, the puff would go off at that
    // moment instead of waiting for its feedback.
    p.main.playOnAwake = false;
    p.main.duration = 0.2f;
    p.main.startLifetime = MinMax(lifetime * 0.6f, lifetime);
    p.main.startSpeed = MinMax(speed * 0.5f, speed);
    p.main.startSize = MinMax(size * 0.6f, size);
    p.main.startColor = colour;
    p.main.gravityModifier = 0.3f;
    // Simulated in the world, so dust already thrown stays where it is when the titan moves on.
    p.main.simulationSpace = ParticleSimulationSpace::World;
    // No steady stream: the whole count comes out in the single burst at time 0.
    p.emission.rateOverTime = 0;
    p.emission.bursts.push_back({0, count});
    p.shape.shapeType = ParticleShape::Hemisphere;
    p.shape.radius = 0.8f;
    p.colorOverLifetime.enabled = true;
    p.colorOverLifetime.end = colour.WithAlpha(0);
    p.sizeOverLifetime.enabled = true;
    p.sizeOverLifetime.end = 2.5f;
    return p;
}

// A jet of flame that burns while its feedback plays.
ParticleSystem& Jet(Transform& parent, const char* name, const Vector3& at) {
    auto& p = GameObject::Create(name, &parent).AddComponent<ParticleSystem>();
    p.transform().SetLocalPosition(at);
    // The jet's forward points straight down. The usual up direction would lie on the same line
    // and leave the roll undefined, so forward is given as the up hint.
    p.transform().SetLocalRotation(Quaternion::LookRotation(Vector3::down, Vector3::forward));
    p.SetSharedMaterial(Material::Create(ShaderKind::Particles, Color::white));
    p.main.loop = true;
    p.main.playOnAwake = false;
    p.main.duration = 1;
    p.main.startLifetime = MinMax(0.2f, 0.35f);
    p.main.startSpeed = MinMax(5, 8);
    p.main.startSize = MinMax(0.25f, 0.45f);
    p.main.startColor = Color(1, 0.7f, 0.3f, 0.9f);
    p.main.simulationSpace = ParticleSimulationSpace::World;
    p.emission.rateOverTime = 60;
    p.shape.shapeType = ParticleShape::Cone;
    p.shape.angle = 12;
    p.shape.radius = 0.15f;
    p.colorOverLifetime.enabled = true;
    p.colorOverLifetime.end = Color(0.4f, 0.4f, 0.45f, 0);
    return p;
}

// Makes a separate child object for the player, so particles parented to it take their place from
// the offset given here.
FeedbackPlayer& Feedback(Transform& parent, const char* name, const Vector3& at = Vector3::zero) {
    GameObject& object = GameObject::Create(name, &parent);
    object.transform().SetLocalPosition(at);
    return object.AddComponent<FeedbackPlayer>();
}

void AddSound(FeedbackPlayer& player, const char* clip, float volume) {
    auto& sound = player.Add<FeedbackSound>();
    sound.label = clip;
    sound.clips = {Ref<AudioClip>(&GameClip(clip))};
    // The same lower and upper bound, so the sound is played at one fixed volume.
    sound.volumeMin = sound.volumeMax = volume;
}

// The frequency is common to the titans' shakes; strength and length set them apart: 0.7 for 0.5 s
// at a slam, 0.45 for 0.35 s at a pound, 0.12 for 0.15 s at a step.
void AddShake(FeedbackPlayer& player, float amplitude, float seconds) {
    auto& shake = player.Add<FeedbackCameraShake>();
    shake.amplitude = amplitude;
    shake.frequency = 14;
    shake.seconds = seconds;
}

void AddParticles(FeedbackPlayer& player, ParticleSystem& system, float seconds) {
    auto& entry = player.Add<FeedbackParticles>();
    entry.SetTarget(system);
    entry.seconds = seconds;
}

// The slam: a ring of dust and grit thrown out at the feet, a thump and a hard shake.
FeedbackPlayer& SlamFeedback(Transform& parent) {
    // A new player at each call, under the parent given: the fall state gets one at the titan's
    // feet, the ultimate one at the point its blasts are centred on.
    FeedbackPlayer& player = Feedback(parent, "SlamEffect", Vector3(0, 0.2f, 0));
    AddSound(player, kLandClip, 1);
    AddShake(player, 0.7f, 0.5f);
    AddParticles(player,
                 Burst(player.transform(), "SlamDust", Color(0.72f, 0.66f, 0.55f, 0.8f), 70, 9, 0.9f, 1.1f),
                 1.2f);
    AddParticles(player,
                 Burst(player.transform(), "SlamGrit", Color(0.35f, 0.3f, 0.26f, 1), 30, 12, 0.25f, 0.8f),
                 0.9f);
    return player;
}

// --- Wiring ---

LayerMask TitanLayer() {
    return LayerMask::Layer(L::kPhysicsLayer);
}

// What a titan stands on: the ground layers less itself, the bots and flying shots.
LayerMask TitanGroundLayers() {
    // TitanBay casts down with this mask from half a metre over the feet, which is inside the
    // titan's own legs collider, so the titan layer must stay out of it. Both titans share that
    // layer, so neither counts the other as ground.
    return LayerMask(GroundLayers().value &
                     ~(TitanLayer().value | LayerMask::Layer(kBotLayer).value |
                       LayerMask::Layer(kBotBoneLayer).value | LayerMask::Layer(kProjectileLayer).value));
}

// What a titan's blows and slam reach: what the weapons hit, less the titan.
int TitanHitLayers() {
    // Shared by the strikes, the slam, the ultimate and the flyer's thrust. As both titans are on
    // the one layer, a titan's blows leave the other titan out as well.
    return WeaponLayers().value & ~TitanLayer().value;
}

// A damage sphere that hangs from the titan, so its place is given in the titan's own axes and
// turns with it: z is the distance ahead.
AttackDamageSourceSphere& Strike(Transform& root, const char* name, const Vector3& at, float radius,
                                 int damage) {
    GameObject& object = GameObject::Create(name, &root);
    object.transform().SetLocalPosition(at);
    auto& source = object.AddComponent<AttackDamageSourceSphere>();
    source._radius = radius;
    source._damage = damage;
    source._impulse = 60;
    source._layerMask = TitanHitLayers();
    return source;
}

// The titan's own view: orbiting the titan with the mouse, kept behind and above it.
GameObject& BuildCamera(Transform& follow, const char* name) {
    GameObject& object = GameObject::Create(name);
    // Off until the titan is taken over: its controller lists this object among those to activate.
    // It has no parent, so it is not carried round by the titan's turning.
    object.SetActive(false);
    auto& camera = object.AddComponent<VirtualCamera>();
    camera.SetFollow(&follow);
    auto& framing = object.AddComponent<PositionComposer>();
    framing.targetOffset = Vector3(0, 3.4f, 0);
    framing.cameraDistance = 10;
    framing.damping = Vector3(0.25f, 0.3f, 0.25f);
    auto& panTilt = object.AddComponent<PanTilt>();
    // The pan is measured against the world and not the titan, so the titan can turn without
    // dragging the view along.
    panTilt.referenceFrame = PanTilt::ReferenceFrame::World;
    panTilt.tiltAxis = InputAxis::Angle(-25, 55, false);
    // The titans face south: the view starts behind them, looking the same way, a little down.
    panTilt.panAxis.value = 180;
    panTilt.tiltAxis.value = 14;
    auto& input = object.AddComponent<InputAxisController>();
    // Sets the strength to 150 and keeps the sign found there, so an axis that was inverted stays
    // inverted.
    for (auto& controller : input.controllers())
        controller.gain = controller.gain < 0 ? -150.0f : 150.0f;
    return object;
}

struct TitanKind {
    const char* name;
    // The point on the floor under the feet. The titan is built a ground hover above it, while
    // TitanBay keeps the point itself.
    Vector3 at;
    bool flyer;
    Color hull, trim;
};

void BuildTitan(const TitanKind& kind) {
    const TitanClips& clips = Clips();
    Colours c{Material::Create(ShaderKind::Lit, kind.hull), Material::Create(ShaderKind::Lit, kind.trim),
              Material::Create(ShaderKind::Lit, Color(0.2f, 0.21f, 0.24f, 1)),
              Material::Create(ShaderKind::Unlit, Color(0.45f, 0.95f, 1, 1))};

    GameObject& root = GameObject::Create(kind.name);
    // Kept off while components are added and wired, so that they wake with their references in
    // place and not halfway through.
    root.SetActive(false);
    root.SetLayer(L::kPhysicsLayer);
    // The same height at which ReturnToBay puts a ridden titan, so the ground spring starts from
    // its rest height.
    root.transform().SetPosition(kind.at + Vector3(0, L::kGroundHover, 0));
    root.transform().SetRotation(Quaternion::Euler(0, 180, 0));
    Transform& t = root.transform();

    auto& body = root.AddComponent<Rigidbody>();
    body.SetMass(900);
    // Collisions cannot tip the titan over or spin it; its heading is set by code, as ReturnToBay
    // does.
    body.SetConstraints(RigidbodyConstraints::FreezeRotation);
    body.SetInterpolation(true);
    // The attack controller wakes first: its state must be there when the titan installs its own.
    auto& attacks = root.AddComponent<TitanAttackController>();
    // Both kinds are held through the base class, so the wiring below is written once; the flyer's
    // own fields are reached by a cast near the end.
    TitanController& titan =
        kind.flyer ? root.AddComponent<TitanFlyingController>() : root.AddComponent<TitanController>();
    auto& ultimates = root.AddComponent<UltimateControllerTitan>();

    // The hull and the legs; the sole is at the origin, so a parked titan stands on its feet.
    auto collider = [&](const char* name, const Vector3& centre, const Vector3& size) {
        // One child per box, each put on the titan layer itself, since the ground and hit masks
        // leave titans out by layer.
        GameObject& object = GameObject::Create(name, &t);
        object.SetLayer(L::kPhysicsLayer);
        object.transform().SetLocalPosition(centre);
        object.AddComponent<BoxCollider>().SetSize(size);
    };
    // The hull box spans 2.2 to 4.6 m and the legs box 0 to 2.2, so they meet without a gap and
    // the lower one ends at the sole.
    collider("HullCollider", Vector3(0, 3.4f, 0), Vector3(2.6f, 2.4f, 1.8f));
    collider("LegsCollider", Vector3(0, 1.1f, 0.05f), Vector3(1.9f, 2.2f, 1.3f));

    Transform& skin = BuildSkin(t, c, kind.flyer);
    auto& mixer = skin.gameObject().AddComponent<AnimationPlayer>();
    // Added where the player did not bring one, so the skin does not end up with two.
    if (!mixer.animator()) skin.gameObject().AddComponent<Animator>();

    // Tuning: a heavy body on a stiff ground spring, a softer one in the air.
    titan._rigidbody = Ref<Rigidbody>(&body);
    titan._groundLayers = TitanGroundLayers();
    titan.SkinT = Ref<Transform>(&skin);
    titan.Speed = kind.flyer ? 8 : 7;
    titan._turnSpeedDegPerSec = 150;
    titan._defaultHeight = L::kGroundHover;
    titan._defaultSpring = 110000;
    titan._defaultDamper = 16000;
    titan._hoverHeight = L::kRaisedHover;
    titan._hoverSpring = 18000;
    titan._hoverDamper = 7500;
    titan._hoverSpeed = kind.flyer ? 11 : 9;
    titan._hoverTurnSpeed = 110;
    titan._hoverJumpPower = 24;
    // These replace values set just above for both kinds, so the block has to come after them. The
    // spring drops to a quarter, 18000 to 4500, and the damper from 7500 to 2800.
    if (kind.flyer) {
        // A softer, taller hover that the thrust can climb out of while Jump is held.
        titan._hoverHeight = L::kRaisedHover + 2;
        titan._hoverSpring = 4500;
        titan._hoverDamper = 2800;
        titan._hoverJumpPower = 30;
        // The spring reaches far up, so a held thrust climbs about 6 m and holds there.
        titan._hoverRayOver = 8;
        // Leaving from high up still puts it on the ground rather than parking it in the air.
        titan._defaultHeight = 16;
    }
    // The slam from the air spares the titan itself.
    TitanController::FallState& fall = titan.SFall();
    // Written through a reference to the controller's own state; a copy here would lose the
    // settings.
    fall._explosionRadius = L::kSlamRadius;
    fall._explosionDamage = L::kSlamDamage;
    fall._explosionImpulse = L::kSlamImpulse;
    fall._explosionMask = TitanHitLayers();
    fall._explosionPlayer = Ref<FeedbackPlayer>(&SlamFeedback(t));

    // Boarding: the lit pad in front of the titan. It moves with the titan, and the exit point
    // beside the titan lies outside it.
    GameObject& pad = GameObject::Create("BoardingPad", &t);
    pad.SetLayer(kTriggerLayer);
    pad.transform().SetLocalPosition(L::kBoardingPad);
    auto& padBox = pad.AddComponent<BoxCollider>();
    padBox.SetSize(Vector3(2.4f, 2, 2.4f));
    padBox.SetTrigger(true);
    // The box reaches 1 m below the pad's middle and the disc lies 0.97 below it, so the light
    // marks the floor of the area that boards the titan.
    Part(pad.transform(), PrimitiveType::Cylinder, "PadLight", Vector3(0, -0.97f, 0),
         Vector3(2.2f, 0.03f, 2.2f),
         Material::Create(ShaderKind::Unlit,
                          kind.flyer ? Color(0.4f, 0.8f, 1, 1) : Color(1, 0.75f, 0.25f, 1)));
    auto& boarding = pad.AddComponent<CharaterTriggerEvent>();
    boarding._onlyCharacter = true;
    Ref<GameObject> titanObject(&root);
    // Both the hand-over controller and the titan are tested when somebody steps in, not when the
    // pad is built; if either is missing, stepping in does nothing.
    boarding._onTriggerEnter.AddListener(&pad, [titanObject] {
        ToggleCharacterController* handOver = ToggleCharacterController::Instance();
        if (handOver && titanObject) handOver->DisableCharacterAndActivate(titanObject.get());
    });
    // Holds the pad's trigger and its box, and is itself handed to the titan's controller, so the
    // controller can reach the pad without knowing how it is made.
    auto& cooldown = pad.AddComponent<TriggerCooldown>();
    cooldown._trigger = Ref<AbstractCharacterTrigger>(&boarding);
    cooldown._collider = Ref<Collider>(&padBox);
    cooldown.delay = 1.5f;
    titan._cooldown = Ref<TriggerCooldown>(&cooldown);
    // BoneAt serves here as a plain empty child. It hangs from the root and not from the skin, so
    // the clips do not move it.
    titan._exitPoint = Ref<Transform>(&BoneAt(t, "ExitPoint", L::kExitPoint));

    GameObject& camera = BuildCamera(t, kind.flyer ? "FlyingTitanCamera" : "TitanCamera");
    titan._camera = Ref<VirtualCameraBase>(camera.GetComponent<VirtualCamera>());
    // The camera was left switched off by BuildCamera; this list is what ties it to the titan
    // being taken over.
    titan._activateOnActivation = {Ref<GameObject>(&camera)};

    // The combo: a right and a left punch, then a two-fisted smash into the ground.
    attacks._titanController = Ref<TitanController>(&titan);
    attacks.ActivateDeactivateWith = Ref<Component>(&titan);
    attacks._animationMixer = Ref<AnimationPlayer>(&mixer);
    // Centred 2.6 m ahead with a radius of 2.2, the punch covers 0.4 to 4.8 m in front. The smash,
    // 3 m ahead with 3.2, reaches from just behind the origin to 6.2 m.
    auto& right = Strike(t, "StrikeRight", Vector3(0.7f, 1.4f, 2.6f), 2.2f, 450);
    auto& left = Strike(t, "StrikeLeft", Vector3(-0.7f, 1.4f, 2.6f), 2.2f, 450);
    auto& smash = Strike(t, "StrikeSmash", Vector3(0, 0.6f, 3.0f), 3.2f, 600);
    FeedbackPlayer& swing = Feedback(t, "SwingEffect", Vector3(0, 1, 2.8f));
    AddSound(swing, kJumpClip, 0.9f);
    FeedbackPlayer& pound = Feedback(t, "PoundEffect", Vector3(0, 0.2f, 3));
    AddSound(pound, kLandClip, 1);
    AddShake(pound, 0.45f, 0.35f);
    AddParticles(pound,
                 Burst(pound.transform(), "PoundDust", Color(0.72f, 0.66f, 0.55f, 0.8f), 40, 6, 0.7f, 0.9f),
                 0.9f);
    // The order is that of the combo. Each entry has its clip with a 0.12 s fade, its damage
    // source, one number to go with that source, and its effect. The smash is the entry with 900,
    // and its clip is the one that also carries the start and stop events.
    attacks._attacksData = {
        {ClipTransition(clips.punchRight, 0.12f),
         {Ref<AttackDamageSourceAbstract>(&right)},
         {-1},
         Ref<FeedbackPlayer>(&swing)},
        {ClipTransition(clips.punchLeft, 0.12f),
         {Ref<AttackDamageSourceAbstract>(&left)},
         {-1},
         Ref<FeedbackPlayer>(&swing)},
        {ClipTransition(clips.smash, 0.12f),
         {Ref<AttackDamageSourceAbstract>(&smash)},
         {900},
         Ref<FeedbackPlayer>(&pound)},
    };

    // The titan's ultimate: braced, three blasts ahead of it.
    GameObject& ultPoint = GameObject::Create("UltimatePoint", &t);
    // The blasts' centre, 5 m ahead. With the radius of 6 set below, they reach from 1 m behind
    // the titan's origin to 11 m ahead; the titan is spared by the mask, not by distance.
    ultPoint.transform().SetLocalPosition(Vector3(0, 1, 5));
    auto& ultimate = ultPoint.AddComponent<TitanUltimate>();
    ultimate._damagePoint = Ref<Transform>(&ultPoint.transform());
    ultimate._damageRadius = 6;
    ultimate._layerMask = TitanHitLayers();
    ultimate._impulse = 30;
    ultimate._impulsePlayer = Ref<FeedbackPlayer>(&SlamFeedback(ultPoint.transform()));
    ultimate._ultAnim = ClipTransition(clips.brace, 0.2f);
    ultimate.ActivateDeactivateWith = Ref<Component>(&titan);
    ultimates.ActivateDeactivateWith = Ref<Component>(&titan);
    ultimates._titanController = Ref<TitanController>(&titan);
    ultimates._animationMixer = Ref<AnimationPlayer>(&mixer);

    // The skin's animation and feedbacks.
    auto& animation = skin.gameObject().AddComponent<TitanAnimationController>();
    animation._titanController = Ref<TitanController>(&titan);
    animation._rb = Ref<Rigidbody>(&body);
    animation.AnimationMixer = Ref<AnimationPlayer>(&mixer);
    // Idle sits at 0 and walk at 1 on one blend, so standing and walking are mixed within a single
    // transition.
    animation._walkTransition.children = {{clips.idle, 0}, {clips.walk, 1}};
    animation._walkTransition.fadeDuration = 0.3f;
    animation._hoverStartClipTransition = ClipTransition(clips.takeOff, 0.15f);
    animation._hoverLoopClipTransition = ClipTransition(clips.hoverLoop, 0.3f);
    animation._fallEndClipTransition = ClipTransition(clips.landing, 0.1f);
    FeedbackPlayer& jets = Feedback(t, "HoverJets");
    // The same 0.58 to either side as the hips, just over the sole, so the flames come from under
    // the feet.
    AddParticles(jets, Jet(jets.transform(), "JetL", Vector3(-0.58f, 0.05f, 0.1f)), 0);
    AddParticles(jets, Jet(jets.transform(), "JetR", Vector3(0.58f, 0.05f, 0.1f)), 0);
    AddSound(jets, kJumpClip, 1);
    animation._hoverFB = Ref<FeedbackPlayer>(&jets);
    FeedbackPlayer& step = Feedback(t, "Steps");
    AddSound(step, kRunStepClip, 1);
    AddShake(step, 0.12f, 0.15f);
    animation._stepFB = Ref<FeedbackPlayer>(&step);

    if (kind.flyer) {
        // The cast is unchecked. It holds because the same flag chose TitanFlyingController when
        // the component was added; the two conditions must stay the same.
        auto& flyer = static_cast<TitanFlyingController&>(titan);
        FeedbackPlayer& fly = Feedback(t, "FlyJets");
        // The thrusters on the skin have their middle at 2.1 + 0.3 + 0.6 = 3.0, so the flames
        // start 0.4 below it. They hang from the root and do not follow the torso's sway.
        AddParticles(fly, Jet(fly.transform(), "ThrustL", Vector3(-0.45f, 2.6f, -1.3f)), 0);
        AddParticles(fly, Jet(fly.transform(), "ThrustR", Vector3(0.45f, 2.6f, -1.3f)), 0);
        AddSound(fly, kJumpClip, 1);
        flyer._flyPlayer = Ref<FeedbackPlayer>(&fly);
        // The thrust scorches what is under the titan, 300 points a second at the centre.
        flyer._flyDamageSource =
            Ref<AttackDamageSourceAbstract>(&Strike(t, "ThrustBurn", Vector3(0, -1, 0), 3, 300));
    }
    // Its place in the bay, which takes it back when it leaves the level.
    auto& bay = root.AddComponent<TitanBay>();
    bay._titan = Ref<TitanController>(&titan);
    // The floor point without the hover: ReturnToBay adds the hover itself when the titan is
    // ridden, and adding it here too would count it twice.
    bay._place = kind.at;
    // Read back from the root, so it has to come after the root's rotation is set.
    bay._facing = t.rotation();
    // SetDown looks for ground down to 1 m below this. A titan whose feet are on the pit's floor
    // casts 1.5 m: the half metre the ray starts above them plus that margin.
    bay._lowestGround = LevelLayout::kPitFloor;
    // Has to stay last. TitanBay, for one, subscribes to the titan's deactivation in Start if its
    // reference is set, and does not try again later.
    root.SetActive(true);
}

} // namespace

// Meant for one call per level: nothing looks for titans already there, so a second call would put
// another pair in the same places. The layer is set up before the first body exists, and the false
// passed below means the two layers do collide.
void BuildTitans() {
    LayerMask::SetLayerName(L::kPhysicsLayer, "Titans");
    // A titan counts the legal play area's volumes, as the player's body does.
    Physics::IgnoreLayerCollision(AvailableZone::kEnabledLayer, L::kPhysicsLayer, false);
    // Filled by position: name, floor point, flyer, hull colour, trim colour.
    BuildTitan({"Titan", L::kWalker, false, Color(0.78f, 0.52f, 0.16f, 1), Color(0.3f, 0.32f, 0.36f, 1)});
    BuildTitan({"FlyingTitan", L::kFlyer, true, Color(0.2f, 0.42f, 0.7f, 1), Color(0.85f, 0.86f, 0.88f, 1)});
}

} // namespace content
