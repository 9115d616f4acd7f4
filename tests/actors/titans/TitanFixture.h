/*
 * Builds the common scene for the titan tests on top of the player rig: the hand-over toggle, the
 * exit button and a parked titan with its attacks, boarding volume, exit point and camera. The
 * constructor wires the player's side first, then BuildTitan makes the titan, and a few fixed
 * steps let everything settle before a test begins. Board then hands control to the titan, and
 * Wait and Tap move simulated time on. Objects belong to the world; the pointers kept here are for
 * the tests to read and change.
 */
#pragma once

#include "actors/titans/TitanAnimationController.h"
#include "actors/titans/TitanAttackController.h"
#include "actors/titans/TitanController.h"
#include "actors/titans/TitanFlyingController.h"
#include "character/player/CurrentPlayerInstance.h"
#include "character/player/PlayerTP.h"
#include "character/player/ToggleCharacterController.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/feedback/FeedbackEntries.h"
#include "health/AttackDamageSourceAbstract.h"
#include "interface/controls/ExitButton.h"
#include "tests/character/PlayerRig.h"
#include "world/triggers/TriggerCooldown.h"

#include <string>
#include <vector>

namespace Korvane::testing {

// Left out of the titan's ground and explosion masks below, so it neither stands on its own hull
// nor hurts itself.
constexpr int kTitanLayer = 16;

// A damage source that writes down what it was asked to deal.
class RecordingDamageSource : public AttackDamageSourceAbstract {
public:
    // One entry for each hit, in order: "own" when the source was to use its own damage, otherwise
    // the amount as text. The size is thus the number of hits.
    std::vector<std::string> calls;
    int autoStarts = 0, autoStops = 0;
    void ProcessDamage() override { calls.push_back("own"); }
    void ProcessDamage(int damage) override { calls.push_back(std::to_string(damage)); }
    void AutoProcessDamageStart() override { ++autoStarts; }
    void AutoProcessDamageStop() override { ++autoStops; }
};

// Has to stay outside TitanScene. Inside it, the member initializers would not yet be usable for
// the `Options()` default argument of the constructor.
struct TitanOptions {
    bool flying = false;
    // Clips of these lengths, each with a damage event at its middle; none: no attacks.
    std::vector<float> attackClips{0.5f, 0.5f, 0.5f};
    // The spot on the ground. BuildTitan places the root 1 m above it, and the boarding volume 3 m
    // in front on the player's side.
    Vector3 at{0, 0, 8};
    float yaw = 0;
};

// The player rig beside a titan on flat ground: the hand-over, the exit button, the titan's
// boarding volume cooldown, its camera and its exit point. The titan is a 100 kg box that
// hovers 1 m up, 4 m up after a jump.
class TitanScene : public PlayerRig {
public:
    ToggleCharacterController* toggle = nullptr;
    GameObject* exitButton = nullptr;
    GameObject* titanObject = nullptr;
    TitanController* titan = nullptr;
    TitanAttackController* attacks = nullptr;
    AnimationPlayer* mixer = nullptr;
    Rigidbody* body = nullptr;
    GameObject* titanCamera = nullptr;
    Collider* volume = nullptr;
    Transform* exitPoint = nullptr;
    BoxCollider* ground = nullptr;

    using Options = TitanOptions;

    explicit TitanScene(const Options& options = Options()) : PlayerRig() {
        // Found by name, so the rig's floor must go on being called "Ground". Tests switch this
        // collider off to take the ground away.
        ground = GameObject::Find("Ground")->GetComponent<BoxCollider>();
        character->gameObject().AddComponent<CurrentPlayerInstance>();
        exitButton = &world.Create("ExitButton");
        exitButton->AddComponent<ExitButton>();

        GameObject& tpObject = world.Create("PlayerTP");
        // Inactive while its reference is filled in, so that the component does not enable with an
        // empty one. The toggle and the titan are built the same way.
        tpObject.SetActive(false);
        auto& tp = tpObject.AddComponent<PlayerTP>();
        tp._controllerRB = Ref<Rigidbody>(character->rigidbody());
        tpObject.SetActive(true);
        GameObject& followCamera = world.Create("FollowCamera");
        auto& follow = followCamera.AddComponent<VirtualCamera>();
        GameObject& toggleObject = world.Create("Toggle");
        toggleObject.SetActive(false);
        toggle = &toggleObject.AddComponent<ToggleCharacterController>();
        toggle->_userController = Ref<CharacterInput>(input);
        toggle->_charInput = Ref<CharacterInput>(input);
        toggle->_charRigidbody = Ref<Rigidbody>(character->rigidbody());
        toggle->_playerTP = Ref<PlayerTP>(&tp);
        toggle->_vCam = Ref<VirtualCameraBase>(&follow);
        toggleObject.SetActive(true);

        BuildTitan(options);
        // Lets the new objects start up, so tests find the titan already parked on the ground.
        world.FixedSteps(3);
    }

    void BuildTitan(const Options& options) {
        GameObject& root = world.Create("Titan");
        titanObject = &root;
        // Stays off until the last line of this method. Everything in between, the attack list and
        // camera included, is in place when the components enable.
        root.SetActive(false);
        root.SetLayer(kTitanLayer);
        root.transform().SetPosition(options.at + Vector3(0, 1, 0));
        root.transform().SetRotation(Quaternion::Euler(0, options.yaw, 0));
        body = &root.AddComponent<Rigidbody>();
        body->SetMass(100);
        // Knocks cannot tip the titan over, so a change of facing comes from the code that turns
        // it.
        body->SetFreezeRotation(true);
        GameObject& hull = world.Create("Hull", &root.transform());
        hull.SetLayer(kTitanLayer);
        // The box is 2 m high around this point, so it spans 0.5 m to 2.5 m above the root. The
        // root can rest at ground height with the hull still clear of the floor.
        hull.transform().SetLocalPosition(Vector3(0, 1.5f, 0));
        hull.AddComponent<BoxCollider>().SetSize(Vector3(1.5f, 2, 1.5f));

        attacks = &root.AddComponent<TitanAttackController>();
        // Held as the base type in both cases. Casting it back to TitanFlyingController is valid
        // only in a scene built with flying set.
        titan = options.flying ? &root.AddComponent<TitanFlyingController>()
                               : &root.AddComponent<TitanController>();
        titan->_rigidbody = Ref<Rigidbody>(body);
        // Everything except titans, the player and the player's bones counts as ground. Without
        // the exclusions the titan could hover on its own hull or on its rider.
        titan->_groundLayers =
            LayerMask(~(LayerMask::Layer(kTitanLayer).value | LayerMask::Layer(kPlayerLayer).value |
                        LayerMask::Layer(kBoneLayer).value));
        titan->Speed = 6;
        titan->_turnSpeedDegPerSec = 360;
        titan->_defaultHeight = 1;
        titan->_defaultSpring = 20000;
        titan->_defaultDamper = 2200;
        titan->_hoverHeight = 4;
        titan->_hoverSpring = 3300;
        titan->_hoverDamper = 1000;
        titan->_hoverSpeed = 6;
        titan->_hoverTurnSpeed = 180;
        titan->_hoverJumpPower = 20;
        titan->SFall()._explosionMask = ~LayerMask::Layer(kTitanLayer).value;

        GameObject& skin = world.Create("Skin", &root.transform());
        mixer = &skin.AddComponent<AnimationPlayer>();
        // Added only when the player has no animator yet, so that the skin does not end up with
        // two.
        if (!mixer->animator()) skin.AddComponent<Animator>();
        titan->SkinT = Ref<Transform>(&skin.transform());

        attacks->_titanController = Ref<TitanController>(titan);
        attacks->ActivateDeactivateWith = Ref<Component>(titan);
        attacks->_animationMixer = Ref<AnimationPlayer>(mixer);
        for (size_t i = 0; i < options.attackClips.size(); ++i) {
            ClipPtr clip = AnimationClip::Create("Attack" + std::to_string(i));
            clip->SetLength(options.attackClips[i]);
            // A 0.5 s clip fires its hit at 0.25 s, which leaves room on both sides for tests that
            // interrupt it or add events.
            clip->AddEvent(options.attackClips[i] / 2, TitanAttackController::kProcessDamageEvent);
            auto& source = world.Create("Source" + std::to_string(i), &root.transform())
                               .AddComponent<RecordingDamageSource>();
            // Pushed in step with _attacksData, so sources[i] records the hits of attack i.
            sources.push_back(&source);
            attacks->_attacksData.push_back(
                {ClipTransition(clip, 0), {Ref<AttackDamageSourceAbstract>(&source)}, {-1}, {}});
        }

        GameObject& volumeObject = world.Create("BoardingVolume");
        // Not a child of the titan, so it stays where it is when the titan walks off. For the
        // default spot it is centred on (0, 1, 5).
        volumeObject.transform().SetPosition(options.at + Vector3(0, 1, -3));
        auto& box = volumeObject.AddComponent<BoxCollider>();
        box.SetTrigger(true);
        volume = &box;
        auto& cooldown = volumeObject.AddComponent<TriggerCooldown>();
        cooldown._collider = Ref<Collider>(&box);
        titan->_cooldown = Ref<TriggerCooldown>(&cooldown);
        // A child of the root, so it moves, turns and scales with the titan: at the ridden scale
        // of 0.78 its 3 m to the side become 2.34 m.
        exitPoint = &world.Create("ExitPoint", &root.transform()).transform();
        exitPoint->SetLocalPosition(Vector3(3, 1, 0));
        titan->_exitPoint = Ref<Transform>(exitPoint);
        titanCamera = &world.Create("TitanCamera");
        // Starts off, and the titan switches it on through _activateOnActivation. That makes the
        // object's active flag the test for which camera is in use.
        titanCamera->SetActive(false);
        titan->_camera = Ref<VirtualCameraBase>(&titanCamera->AddComponent<VirtualCamera>());
        titan->_activateOnActivation = {Ref<GameObject>(titanCamera)};
        root.SetActive(true);
    }

    // Uses the toggle rather than titan->Activate, so the player is switched off as well. The
    // fixed step lets the hand-over reach the physics before the test goes on.
    void Board() {
        toggle->DisableCharacterAndActivate(titanObject);
        world.FixedSteps(1);
    }
    // Seconds of 1/60 s frames.
    void Wait(float seconds) { world.Seconds(seconds); }
    // The press and the release each get a frame of their own, so both are seen. A tap therefore
    // costs two frames, about 0.03 s, which counts in tests with tight timing.
    void Tap(const char* key) {
        world.input().Press(key);
        world.Frames(1);
        world.input().Release(key);
        world.Frames(1);
    }
    // The height of the root and not of the hull, so a parked titan reads zero.
    float Height() const { return body->position().y; }
    bool ExitShown() const { return exitButton->activeSelf(); }

    std::vector<RecordingDamageSource*> sources;
};

} // namespace Korvane::testing
