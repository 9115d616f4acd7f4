/*
 * Sets up build mode in a test world so that tests can drive it through the tool or through the
 * static controller calls. The scene creates the registry, aim point, character and buttons first,
 * wires them into the tool's fields, registers three templates and then runs one frame. BuildPiece
 * assembles the floor and the crate, while the bot template carries a NotingBot that records how
 * it is treated. The raw pointers refer to objects of the scene's own world, so they must not be
 * used after that object is destroyed.
 */
#pragma once

#include "actors/bots/Bot.h"
#include "character/camera/CameraLookPoint.h"
#include "character/player/CharacterInput.h"
#include "character/player/ToggleCharacterController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"
#include "world/building/BTS_Aim.h"
#include "world/building/BTS_LocalMagnets.h"
#include "world/building/BTS_MagnetsList.h"
#include "world/building/BTS_Object.h"
#include "world/building/BuildingTool.h"

#include <vector>

namespace building::testing {

using namespace engine;
using namespace Korvane::Building;

// A bot that notes what the preview asked of it, and whether it woke as a preview.
class NotingBot final : public Korvane::Bots::Bot {
public:
    // Written once, in Awake, so it tells whether the object already counted as a preview at that
    // moment; marking it later leaves this false.
    bool wokeAsPreview = false;
    std::vector<const char*> calls;
    void Awake() override {
        // In the bot template the buildable sits on the bot's own object, so the lookup has to
        // start there and not at the parent.
        auto* buildable = gameObject().GetComponentInParent<BTS_Object>();
        wokeAsPreview = buildable && buildable->IsPreview();
    }
    void Deactivate() override { calls.push_back("Deactivate"); }
    void SetToPreview() override { calls.push_back("SetToPreview"); }
    void KillRagdoll() override { calls.push_back("KillRagdoll"); }
};

// A piece: a box collider, a BTS_Object (off, as on every template) and, when `magnets` is
// not empty, a magnet set (off) with one magnet child per local position.
inline void BuildPiece(GameObject& root, bool isStatic, bool withBody, std::vector<Vector3> magnets,
                       Vector3 anchor = Vector3::zero) {
    auto& collider = root.AddComponent<BoxCollider>();
    // Stays null without a body, and the piece's `_rb` is then left unset.
    Rigidbody* body = withBody ? &root.AddComponent<Rigidbody>() : nullptr;
    auto& piece = root.AddComponent<BTS_Object>();
    piece.SetEnabled(false);
    piece._colliders.emplace_back(&collider);
    if (body) piece._rb = Ref<Rigidbody>(body);
    piece._buildingAnchorOffset = anchor;
    // With no magnets the piece gets no set at all, and `_localMagnets` stays unset.
    if (magnets.empty()) return;
    auto& set = root.AddComponent<BTS_LocalMagnets>();
    set.SetEnabled(false);
    set.IsStatic = isStatic;
    for (const Vector3& local : magnets) {
        GameObject& point = GameObject::Create("Magnet", &root.transform());
        // Local to the piece, so the magnet moves and turns with it: local (1, 0, 0) on an
        // unturned piece at (7, 0, 0) lies at (8, 0, 0).
        point.transform().SetLocalPosition(local);
        set._localMagnets.emplace_back(&point.AddComponent<BTS_LocalMagnet>());
    }
    piece._localMagnets = Ref<BTS_LocalMagnets>(&set);
}

// Build mode in a small scene: the registry, the aim point, a character whose input the
// mode switches, the tool with its buttons, and three buildables.
class BuildScene {
public:
    engine::testing::TestWorld world;
    // Null when the scene is made without a registry.
    BTS_MagnetsList* registry = nullptr;
    GameObject* aimPoint = nullptr;
    Korvane::CharacterInput* input = nullptr;
    BuildingTool* tool = nullptr;
    GameObject *canvas = nullptr, *camera = nullptr, *buildButton = nullptr, *rotationButton = nullptr,
               *magnetsButton = nullptr, *destroyButton = nullptr;
    const Template* floor = nullptr;
    const Template* crate = nullptr;
    const Template* bot = nullptr;

    explicit BuildScene(bool withRegistry = true) {
        if (withRegistry) registry = &world.Create("Magnets").AddComponent<BTS_MagnetsList>();
        aimPoint = &world.Create("Aim");
        auto& aim = aimPoint->AddComponent<BTS_Aim>();
        GameObject& character = world.Create("Character");
        input = &character.AddComponent<Korvane::CharacterInput>();
        world.Create("Toggle").AddComponent<Korvane::ToggleCharacterController>()._charInput =
            Ref<Korvane::CharacterInput>(input);
        GameObject& root = world.Create("Build");
        auto button = [&](const char* name) {
            GameObject& object = world.Create(name);
            // Starts switched off, so a test that finds the object active knows that build mode
            // switched it on.
            object.SetActive(false);
            return &object;
        };
        canvas = button("Canvas");
        camera = button("BuildCamera");
        buildButton = button("BuildButton");
        rotationButton = button("RotationButton");
        magnetsButton = button("MagnetsButton");
        destroyButton = button("DestroyButton");
        tool = &root.AddComponent<BuildingTool>();
        tool->aim = Ref<BTS_Aim>(&aim);
        tool->_canvas = Ref<GameObject>(canvas);
        tool->_camera = Ref<GameObject>(camera);
        tool->_buildingButton = Ref<GameObject>(buildButton);
        tool->_rotationButton = Ref<GameObject>(rotationButton);
        tool->_magnetsButton = Ref<GameObject>(magnetsButton);
        tool->_destroyButton = Ref<GameObject>(destroyButton);
        // A static piece without a body. Two unturned floors joined magnet to magnet have their
        // centres 2 m apart, because (1, 0, 0) of one meets (-1, 0, 0) of the other.
        floor = &Template::Register("BuildTest.Floor", [](GameObject& r) {
            BuildPiece(r, true, false, {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}});
        });
        // The dynamic counterpart: it has a body, and its single magnet sits half a metre above
        // the centre.
        crate = &Template::Register("BuildTest.Crate", [](GameObject& r) {
            BuildPiece(r, false, true, {{0, 0.5f, 0}});
        });
        bot = &Template::Register("BuildTest.Bot", [](GameObject& r) {
            r.AddComponent<CapsuleCollider>();
            auto& body = r.AddComponent<Rigidbody>();
            auto& buildable = r.AddComponent<BotAsBuilding>();
            buildable.SetEnabled(false);
            buildable._rb = Ref<Rigidbody>(&body);
            buildable._botBehaviour = Ref<Korvane::Bots::Bot>(&r.AddComponent<NotingBot>());
        });
        world.Frames(1);
    }

    // Moves only the aim point. The preview catches up during a frame, so run one before reading
    // its position or building.
    void AimAt(const Vector3& point) { aimPoint->transform().SetPosition(point); }
    // Null while nothing is chosen and after the mode is left.
    BTS_Object* preview() const { return tool->currentPreviewObject(); }
    // Places a copy of `buildable` at `where` the way a player does, and lets it settle in.
    GameObject& Place(const Template& buildable, const Vector3& where) {
        // The choice outlives this call: a preview of the same template stays in the scene until
        // the mode is exited or the choice changes.
        tool->SetObject(&buildable);
        AimAt(where);
        // A copy takes the preview's pose, so the preview must reach the new aim before Build;
        // otherwise the copy would land where the preview stood before.
        world.Frames(1);
        Transform* placed = nullptr;
        // The event hands over the copy's transform. The listener writes to a local, so it has to
        // be removed before this method returns, or a later build would write to a dead variable.
        auto connection = BTS_Controller::OnBuild->Add([&](Transform* t) { placed = t; });
        tool->Build();
        BTS_Controller::OnBuild->Remove(connection);
        world.Frames(2);
        // Relies on Build raising OnBuild before it returns; `placed` is still null if nothing was
        // built.
        return placed->gameObject();
    }
};

} // namespace building::testing
