#include "content/Building.h"

#include "actors/bots/Bot.h"
#include "character/inventory/InventoryDB.h"
#include "content/TouchControls.h"
#include "content/UiParts.h"
#include "engine/camera/InputAxisController.h"
#include "engine/camera/PanTilt.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "foundation/camera/AimTargetNoLock.h"
#include "interface/inventory/InventoryPanel.h"
#include "world/building/BTS_Aim.h"
#include "world/building/BTS_LocalMagnets.h"
#include "world/building/BTS_MagnetsList.h"
#include "world/building/BTS_Object.h"
#include "world/building/BTS_Target.h"
#include "world/building/BuildingTool.h"

#include <functional>
#include <vector>

namespace content {

using namespace engine;
using namespace Korvane::Building;

namespace {

struct Look {
    MaterialPtr concrete = Material::Create(ShaderKind::Lit, Color(0.7f, 0.7f, 0.72f, 1));
    MaterialPtr timber = Material::Create(ShaderKind::Lit, Color(0.72f, 0.52f, 0.3f, 1));
    MaterialPtr steel = Material::Create(ShaderKind::Lit, Color(0.35f, 0.4f, 0.48f, 1));
    MaterialPtr hazard = Material::Create(ShaderKind::Lit, Color(0.95f, 0.68f, 0.12f, 1));
    MaterialPtr crate = Material::Create(ShaderKind::Lit, Color(0.55f, 0.38f, 0.2f, 1));
    MaterialPtr drone = Material::Create(ShaderKind::Lit, Color(0.85f, 0.3f, 0.25f, 1));
    MaterialPtr pad = Material::Create(ShaderKind::Lit, Color(0.5f, 0.52f, 0.56f, 1));
    MaterialPtr preview = Material::Create(ShaderKind::Transparent, Color(0.35f, 0.85f, 1, 0.45f));
};

const Look& Looks() {
    static const Look look;
    return look;
}

struct Part {
    PrimitiveType shape;
    Vector3 centre, size;
    MaterialPtr material;
    Quaternion rotation = Quaternion::identity;
};

// A buildable: its shapes (each drawn and solid), a BTS_Object (off, as on every template),
// its magnet points and, when dynamic, a body. The root is where the aim point plus the
// anchor offset puts it.
void Piece(GameObject& root, const std::vector<Part>& parts, const std::vector<Vector3>& magnets,
           bool isStatic, float mass, Vector3 anchor) {
    Rigidbody* body = nullptr;
    if (mass > 0) {
        body = &root.AddComponent<Rigidbody>();
        body->SetMass(mass);
    }
    auto& piece = root.AddComponent<BTS_Object>();
    piece.SetEnabled(false);
    piece._buildingAnchorOffset = anchor;
    piece._previewMaterial = Looks().preview;
    if (body) piece._rb = Ref<Rigidbody>(body);
    for (const Part& part : parts) {
        GameObject& shape = CreatePrimitive(part.shape, "Shape", &root.transform(), part.material);
        shape.transform().SetLocalPosition(part.centre);
        shape.transform().SetLocalRotation(part.rotation);
        shape.transform().SetLocalScale(part.size);
        Collider* collider = part.shape == PrimitiveType::Cylinder
                                 ? static_cast<Collider*>(&shape.AddComponent<CapsuleCollider>())
                                 : &shape.AddComponent<BoxCollider>();
        piece._colliders.emplace_back(collider);
        piece._renderers.emplace_back(shape.GetComponent<Renderer>());
    }
    if (magnets.empty()) return;
    auto& set = root.AddComponent<BTS_LocalMagnets>();
    set.SetEnabled(false);
    set.IsStatic = isStatic;
    for (const Vector3& at : magnets) {
        GameObject& point = GameObject::Create("Magnet", &root.transform());
        point.transform().SetLocalPosition(at);
        set._localMagnets.emplace_back(&point.AddComponent<BTS_LocalMagnet>());
    }
    piece._localMagnets = Ref<BTS_LocalMagnets>(&set);
}

// Magnet points along the four edges of a w x d rectangle at height y, one every metre.
std::vector<Vector3> EdgeMagnets(float w, float d, float y) {
    std::vector<Vector3> points;
    for (float x = -w / 2 + 1; x <= w / 2 - 1 + 1e-3f; x += 2) {
        points.emplace_back(x, y, d / 2);
        points.emplace_back(x, y, -d / 2);
    }
    for (float z = -d / 2 + 1; z <= d / 2 - 1 + 1e-3f; z += 2) {
        points.emplace_back(w / 2, y, z);
        points.emplace_back(-w / 2, y, z);
    }
    return points;
}

void RegisterPieces() {
    using P = PrimitiveType;
    const Look& l = Looks();
    // Floor tile 2 x 2: a magnet on the middle of each edge, so tiles join edge to edge
    // and walls stand on their edges.
    Template::Register("Prop.Floor", [&l](GameObject& r) {
        Piece(r, {{P::Cube, {0, 0, 0}, {2, 0.2f, 2}, l.concrete}}, EdgeMagnets(2, 2, 0.1f), true, 0,
              {0, 0.1f, 0});
    });
    // Wall 2 wide, 2 high: its bottom edge middle, top edge middle and both sides.
    Template::Register("Prop.Wall", [&l](GameObject& r) {
        Piece(r,
              {{P::Cube, {0, 0, 0}, {2, 2, 0.2f}, l.concrete},
               {P::Cube, {0, 0.95f, 0}, {2.02f, 0.1f, 0.24f}, l.steel}},
              {{0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}}, true, 0, {0, 1, 0});
    });
    // Ramp: a 2 x 2.3 slab rising 1.15 m over 2 m, magnets on its low and high edges.
    Template::Register("Prop.Ramp", [&l](GameObject& r) {
        Piece(r, {{P::Cube, {0, 0.5f, 0}, {2, 0.15f, 2.3f}, l.timber, Quaternion::Euler(-30, 0, 0)}},
              {{0, 0, -1}, {0, 1, 1}}, true, 0, {0, 0, 0});
    });
    // Pillar 3 m high, magnets at its foot and its top.
    Template::Register("Prop.Pillar", [&l](GameObject& r) {
        Piece(r,
              {{P::Cube, {0, 0, 0}, {0.4f, 3, 0.4f}, l.concrete},
               {P::Cube, {0, 1.45f, 0}, {0.6f, 0.1f, 0.6f}, l.steel}},
              {{0, -1.5f, 0}, {0, 1.5f, 0}}, true, 0, {0, 1.5f, 0});
    });
    // Bridge plank 4 m long, its two ends.
    Template::Register("Prop.Plank", [&l](GameObject& r) {
        Piece(r,
              {{P::Cube, {0, 0, 0}, {0.8f, 0.1f, 4}, l.timber},
               {P::Cube, {0, 0.02f, 1.9f}, {0.84f, 0.12f, 0.1f}, l.steel},
               {P::Cube, {0, 0.02f, -1.9f}, {0.84f, 0.12f, 0.1f}, l.steel}},
              {{0, 0, 2}, {0, 0, -2}}, true, 0, {0, 0.05f, 0});
    });
    // Stairs: three steps rising 1 m over 1.5 m, magnets on the foot and the top edge.
    Template::Register("Prop.Stairs", [&l](GameObject& r) {
        std::vector<Part> steps;
        for (int i = 0; i < 3; ++i)
            steps.push_back(
                {P::Cube, {0, (i + 1) / 6.0f, -0.5f + i * 0.5f}, {2, (i + 1) / 3.0f, 0.5f}, l.concrete});
        Piece(r, steps, {{0, 0, -0.75f}, {0, 1, 0.75f}}, true, 0, {0, 0, 0});
    });
    // Box 1 m: dynamic, a magnet on each side face (searched while previewed, never registered).
    Template::Register("Prop.Box", [&l](GameObject& r) {
        Piece(
            r,
            {{P::Cube, {0, 0, 0}, {1, 1, 1}, l.crate}, {P::Cube, {0, 0, 0}, {1.04f, 0.12f, 1.04f}, l.steel}},
            {{0, -0.5f, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}}, false, 20,
            {0, 0.5f, 0});
    });
    // Barrier: a striped road block on two feet, dynamic.
    Template::Register("Prop.Barrier", [&l](GameObject& r) {
        Piece(r,
              {{P::Cube, {0, 0.7f, 0}, {2, 0.3f, 0.12f}, l.hazard},
               {P::Cube, {-0.8f, 0.35f, 0}, {0.12f, 0.7f, 0.5f}, l.steel},
               {P::Cube, {0.8f, 0.35f, 0}, {0.12f, 0.7f, 0.5f}, l.steel}},
              {{1, 0, 0}, {-1, 0, 0}}, false, 15, {0, 0, 0});
    });
    // A buildable drone: a body, a head and a bot brain that the preview switches off.
    Template::Register("Bot.Drone", [&l](GameObject& r) {
        auto& body = r.AddComponent<Rigidbody>();
        body.SetMass(30);
        auto& buildable = r.AddComponent<BotAsBuilding>();
        buildable.SetEnabled(false);
        buildable._rb = Ref<Rigidbody>(&body);
        buildable._previewMaterial = l.preview;
        buildable._buildingAnchorOffset = Vector3(0, 1, 0);
        for (const Part& part : {Part{P::Capsule, {0, 0, 0}, {0.8f, 0.9f, 0.8f}, l.drone},
                                 Part{P::Sphere, {0, 0.95f, 0.1f}, {0.5f, 0.5f, 0.5f}, l.steel}}) {
            GameObject& shape = CreatePrimitive(part.shape, "Shape", &r.transform(), part.material);
            shape.transform().SetLocalPosition(part.centre);
            shape.transform().SetLocalScale(part.size);
            buildable._renderers.emplace_back(shape.GetComponent<Renderer>());
        }
        r.AddComponent<CapsuleCollider>();
        buildable._botBehaviour = Ref<Korvane::Bots::Bot>(&r.AddComponent<Korvane::Bots::Bot>());
    });
}

GameObject& TextButton(Transform& parent, std::string_view caption, Vector2 anchor, Vector2 position,
                       std::function<void()> onClick, Color color = Color(0.09f, 0.11f, 0.15f, 0.85f)) {
    GameObject& object = ui::Box(caption, parent, anchor, position, Vector2(112, 40));
    ui::MakeButton(object, color).onClick.AddListener(&object, std::move(onClick));
    ui::FillText(object.transform(), caption, 17, Color(0.98f, 0.72f, 0.2f, 1));
    return object;
}

} // namespace

void RegisterBuilding() {
    RegisterPieces();
}

void BuildFoundationPad() {
    GameObject& pad = GameObject::Create("FoundationPad");
    pad.SetActive(false);
    pad.transform().SetPosition(Vector3(kPadX, 0, kPadZ));
    GameObject& slab = CreatePrimitive(PrimitiveType::Cube, "Slab", &pad.transform(), Looks().pad);
    slab.transform().SetLocalPosition(Vector3(0, 0.05f, 0));
    slab.transform().SetLocalScale(Vector3(kPadSize, 0.1f, kPadSize));
    slab.AddComponent<BoxCollider>();
    slab.SetStatic(true);
    auto& set = pad.AddComponent<BTS_LocalMagnets>();
    set.SetEnabled(false);
    set.IsStatic = true;
    for (const Vector3& at : EdgeMagnets(kPadSize, kPadSize, 0.1f)) {
        GameObject& point = GameObject::Create("Magnet", &pad.transform());
        point.transform().SetLocalPosition(at);
        set._localMagnets.emplace_back(&point.AddComponent<BTS_LocalMagnet>());
    }
    pad.AddComponent<BTS_LocalMagnetsStatic>()._localMagnets = Ref<BTS_LocalMagnets>(&set);
    pad.SetActive(true);
}

void BuildBuildingTool() {
    GameObject& registry = GameObject::Create("MagnetsList");
    registry.AddComponent<BTS_MagnetsList>();

    // The build aim point rides on the view point: the look point's target that always
    // follows the view (the other one stops when the view turns away from the body).
    auto* viewTarget = World::Current().FindFirstObjectOfType<::AimTargetNoLock>(true);
    GameObject& aimPoint = viewTarget ? viewTarget->gameObject() : GameObject::Create("BuildAim");
    auto& aim = aimPoint.AddComponent<BTS_Aim>();

    // The build camera: a free flying view, moved by Move along its own axes and turned
    // by the look input, above the character camera's priority while it is on.
    GameObject& camera = GameObject::Create("BuildCamera");
    camera.SetActive(false);
    auto& view = camera.AddComponent<VirtualCamera>();
    view.SetPriority(50);
    auto& panTilt = camera.AddComponent<PanTilt>();
    panTilt.referenceFrame = PanTilt::ReferenceFrame::World;
    camera.AddComponent<InputAxisController>();
    camera.AddComponent<BTS_Target>();

    GameObject& tool = GameObject::Create("BuildingTool");
    auto& building = tool.AddComponent<BuildingTool>();
    building.aim = Ref<BTS_Aim>(&aim);
    building._camera = Ref<GameObject>(&camera);
    building._cameraPanTilt = Ref<PanTilt>(&panTilt);
    if (auto* picker = World::Current().FindFirstObjectOfType<Korvane::UI::InventoryPanel>(true))
        building._inventoryPanel = Ref<Korvane::UI::InventoryPanel>(picker);
    building._propsDB = Ref<Korvane::InventoryDB>(Resources::Load<Korvane::InventoryDB>("items/Props.json"));

    // The build interface, right side; shown while the mode runs.
    GameObject& root = ui::OverlayCanvas("BuildInterface", 60);
    root.SetActive(false);
    building._canvas = Ref<GameObject>(&root);
    auto act = [](void (BuildingTool::*step)()) {
        return [step] {
            if (auto* mode = dynamic_cast<BuildingTool*>(BTS_Controller::Instance())) (mode->*step)();
        };
    };
    const Vector2 right(1, 0.5f);
    building._buildingButton = Ref<GameObject>(
        &TextButton(root.transform(), "Build (F)", right, Vector2(-16, 110), act(&BuildingTool::Build)));
    building._rotationButton =
        Ref<GameObject>(&TextButton(root.transform(), "Turn (E)", right, Vector2(-16, 60), [] {
            if (auto* mode = dynamic_cast<BuildingTool*>(BTS_Controller::Instance())) mode->Rotate(1, 0);
        }));
    building._magnetsButton = Ref<GameObject>(&TextButton(root.transform(), "Magnets (G)", right,
                                                          Vector2(-16, 10), act(&BuildingTool::ToggleGrid)));
    building._destroyButton =
        Ref<GameObject>(&TextButton(root.transform(), "Delete (X)", right, Vector2(-16, -40),
                                    act(&BuildingTool::Destroy), Color(0.6f, 0.2f, 0.18f, 0.9f)));
    TextButton(root.transform(), "Exit (J)", right, Vector2(-16, -90), [] { BTS_Controller::ExitS(); });

    // The way into camera mode from the HUD, beside the picker's openers; the touch layout has
    // its own "Build mode" button, so with it there is only that one.
    if (TouchControlsWanted()) return;
    GameObject& hud = ui::OverlayCanvas("BuildButton", 55);
    TextButton(hud.transform(), "Build", Vector2(0, 1), Vector2(358, -16),
               [] { BTS_Controller::EnableWIthCameraS(); });
}

} // namespace content
