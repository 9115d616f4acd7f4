#pragma once

#include "character/equipment/LegsController.h"
#include "character/locomotion/CharacterThirdPerson.h"
#include "character/locomotion/Rail.h"
#include "engine/core/GameObject.h"
#include "engine/core/Spline.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korvane::testing {

using namespace engine;

constexpr int kPlayerLayer = 8;
constexpr int kRailLayer = 9;

// The numbers of the leg implant a test character wears: a spring that holds a body of
// 1 kg a few centimetres under its hover height, close to critically damped.
struct Tuning {
    float speed = 3;
    float strafeSpeed = 3;
    float jumpPower = 5;
    float hoverHeight = 1;
    float hoverSpring = 200;
    float hoverDamper = 20;
    float turnSpeed = 360;
};

// The names of the states the locomotion entered, in order, from their set-up hooks.
class StateTrace {
public:
    explicit StateTrace(CharacterThirdPerson& c) {
        Hook(c.SIdle().OnSetupAction, "Idle");
        Hook(c.SRun().OnSetupAction, "Run");
        Hook(c.SStrafe().OnSetupAction, "Strafe");
        Hook(c.SJump().OnSetupAction, "Jump");
        Hook(c.SAirborne().OnSetupAction, "Airborne");
        Hook(c.SRailed().OnSetupAction, "Railed");
    }
    const std::vector<std::string>& entered() const { return _entered; }
    std::string Joined() const {
        std::string out;
        for (const std::string& name : _entered)
            out += (out.empty() ? "" : " ") + name;
        return out;
    }
    void Clear() { _entered.clear(); }

private:
    void Hook(Event<>& hook, const char* name) {
        hook.Add([this, name] { _entered.emplace_back(name); });
    }
    std::vector<std::string> _entered;
};

// A test world with the builders of a character scene. Tests that need a fresh world per
// case make one of these per case.
class CharacterScene {
public:
    engine::testing::TestWorld world;

    CharacterScene() { Physics::IgnoreLayerCollision(kPlayerLayer, kRailLayer); }

    // A static floor whose top face is at `top`.
    BoxCollider& Ground(float top = 0, const Vector3& size = Vector3(200, 1, 200)) {
        GameObject& object = world.Create("Ground");
        object.transform().SetPosition(Vector3(0, top - 0.5f, 0));
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }

    Camera& MainCamera(const Vector3& euler = Vector3::zero) {
        GameObject& object = world.Create("Main Camera");
        object.SetTag(Camera::kMainCameraTag);
        object.transform().SetEulerAngles(euler);
        return object.AddComponent<Camera>();
    }

    // A character standing at `position`: a capsule body of 1 kg that cannot tip over (or no
    // body at all: the hover then only senses, and nothing moves it), legs with `tuning`,
    // the ground layers everything but its own.
    template <class Controller = CharacterThirdPerson>
    Controller& Character(const Vector3& position, bool withBody = true, const Tuning& tuning = {},
                          const std::string& name = "Player") {
        GameObject& object = world.Create(name);
        object.SetActive(false);
        object.SetLayer(kPlayerLayer);
        object.transform().SetPosition(position);
        if (withBody) {
            auto& capsule = object.AddComponent<CapsuleCollider>();
            capsule.SetCenter(Vector3(0, 0.3f, 0));
            capsule.SetRadius(0.3f);
            capsule.SetHeight(1.2f);
            auto& body = object.AddComponent<Rigidbody>();
            body.SetFreezeRotation(true);
        }
        GameObject& legs = world.Create("Legs", &object.transform());
        auto& implant = legs.AddComponent<LegsImplant>();
        implant.Speed = tuning.speed;
        implant.StrafeSpeed = tuning.strafeSpeed;
        implant._JumpPower = tuning.jumpPower;
        implant.HoverHeight = tuning.hoverHeight;
        implant.HoverSpring = tuning.hoverSpring;
        implant.HoverDamper = tuning.hoverDamper;
        implant.TurnSpeedDegPerSec = tuning.turnSpeed;
        auto& slot = object.AddComponent<LegsController>();
        slot.Implant = Ref<LegsImplant>(&implant);

        auto& controller = object.AddComponent<Controller>();
        controller._legsController = Ref<LegsController>(&slot);
        controller._groundLayers = LayerMask(~LayerMask::Layer(kPlayerLayer).value);
        controller._triggerLayerMask = LayerMask::Layer(kRailLayer);
        controller._triggerRadius = 1.5f;
        if (withBody) controller._rigidbody = Ref<Rigidbody>(object.GetComponent<Rigidbody>());
        object.SetActive(true);
        return controller;
    }

    // A straight rail from `from` to `to` with a thin box collider along it on the rail layer.
    Rail& StraightRail(const Vector3& from, const Vector3& to, bool closed = false,
                       std::string name = "Rail") {
        GameObject& object = world.Create(name);
        object.SetLayer(kRailLayer);
        auto& container = object.AddComponent<SplineContainer>();
        container.SetSpline(Spline::Linear({from, to}, closed));
        Vector3 mid = (from + to) * 0.5f;
        Vector3 extent = to - from;
        auto& box = object.AddComponent<BoxCollider>();
        box.SetCenter(mid);
        box.SetSize(
            Vector3(std::fabs(extent.x) + 0.1f, std::fabs(extent.y) + 0.1f, std::fabs(extent.z) + 0.1f));
        auto& rail = object.AddComponent<Rail>();
        rail.SplineContainer = Ref<SplineContainer>(&container);
        return rail;
    }

    static float Yaw(const CharacterThirdPerson& c) {
        return c.rigidbody() ? c.rigidbody()->rotation().eulerAngles().y : c.transform().eulerAngles().y;
    }
};

class CharacterTest : public ::testing::Test, public CharacterScene {};

} // namespace Korvane::testing
