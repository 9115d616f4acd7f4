/*
 * Builds the level's interactive parts under one root: BuildLevelMechanisms sets up the collision
 * layers, runs one builder per mechanism and last adds detectors to the player and props. Trigger
 * objects are made inactive, given their components and fields, and then activated, so the
 * components wake with their wiring complete. A delivery runs from the bay's trigger to a counter,
 * whose completion opens the gate to the nook and its button. Crossing a band on the ground tells
 * the zone switcher which half of the level is active. The level and the player must already
 * exist.
 */
#include "content/LevelMechanisms.h"

#include "content/Picker.h"
#include "engine/video/VideoClip.h"

#include "character/player/CharacterController.h"
#include "character/player/PlayerTP.h"
#include "content/Layers.h"
#include "content/Level.h"
#include "content/Props.h"
#include "content/UiParts.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/boot/SaveDestroy.h"
#include "foundation/input/GameControls.h"
#include "foundation/input/InputProvider.h"
#include "interface/controls/RaycastPanel.h"
#include "world/triggers/AbstractCharacterTrigger.h"
#include "world/triggers/ConsumeTrigger.h"
#include "world/triggers/RaycastInteractionTarget.h"
#include "world/triggers/SignalAdapters.h"
#include "world/triggers/TriggerCharacterDistanceCheck.h"
#include "world/triggers/TriggerObjectById.h"
#include "world/zones/AvailableZone.h"
#include "world/zones/AvailableZoneDetectorKinds.h"
#include "world/zones/PlayZone.h"

#include <memory>
#include <string>
#include <vector>

namespace content {

using namespace engine;
using namespace Korvane;
using M = MechanismsLayout;

namespace {

// One set of materials for a whole build, made in BuildLevelMechanisms and passed by reference to
// the builders, so boxes of one kind share a material. The two lamp materials are unlit, which
// keeps their colour the same whatever light falls on them.
struct Colours {
    MaterialPtr bay = Material::Create(ShaderKind::Lit, Color(0.85f, 0.7f, 0.15f, 1));
    MaterialPtr band = Material::Create(ShaderKind::Lit, Color(0.2f, 0.2f, 0.22f, 1));
    MaterialPtr gate = Material::Create(ShaderKind::Lit, Color(0.55f, 0.15f, 0.12f, 1));
    MaterialPtr wall = Material::Create(ShaderKind::Lit, Color(0.72f, 0.64f, 0.52f, 1));
    MaterialPtr button = Material::Create(ShaderKind::Lit, Color(0.15f, 0.7f, 0.3f, 1));
    MaterialPtr pad = Material::Create(ShaderKind::Lit, Color(0.35f, 0.3f, 0.85f, 1));
    MaterialPtr post = Material::Create(ShaderKind::Lit, Color(0.25f, 0.27f, 0.32f, 1));
    MaterialPtr southLamp = Material::Create(ShaderKind::Unlit, Color(1, 0.8f, 0.4f, 1));
    MaterialPtr northLamp = Material::Create(ShaderKind::Unlit, Color(0.5f, 0.8f, 1, 1));
};

// Places a cube by its world centre. The size goes in as local scale, so it is the real size only
// under a parent whose own scale is 1, like the roots used here. With solid false no collider is
// added, as for ground markings and lantern posts.
GameObject& Box(Transform& parent, std::string_view name, const Vector3& centre, const Vector3& size,
                const MaterialPtr& material, bool solid = true) {
    GameObject& box = CreatePrimitive(PrimitiveType::Cube, name, &parent, material);
    box.transform().SetPosition(centre);
    box.transform().SetLocalScale(size);
    if (solid) box.AddComponent<BoxCollider>();
    box.SetStatic(true);
    return box;
}

// An invisible trigger box on the trigger layer.
GameObject& Volume(Transform& parent, std::string_view name, const Vector3& centre, const Vector3& size,
                   int layer = kTriggerLayer) {
    GameObject& object = GameObject::Create(name, &parent);
    // Handed back inactive: the caller adds its components, fills their fields and then activates
    // it. Without that last step the trigger does nothing.
    object.SetActive(false);
    object.SetLayer(layer);
    object.SetStatic(true);
    object.transform().SetPosition(centre);
    auto& box = object.AddComponent<BoxCollider>();
    // The size goes to the collider, so the object's scale stays 1.
    box.SetSize(size);
    box.SetTrigger(true);
    return object;
}

// The gate of the nook: it sinks into the ground the first time the delivery task completes.
// A completion replayed at start (the task was done in an earlier run) opens it at once, and
// any later completion finds it open.
class DeliveryGate : public Component {
public:
    // The frame number kept here lets Open tell a completion replayed at start from one earned in
    // play.
    void Awake() override { _builtFrame = Time::frameCount(); }
    void Open() {
        if (_opened) return;
        _opened = true;
        // Built in frame 10, a call in frame 10 or 11 removes the gate without a slide; from frame
        // 12 on it sinks.
        if (Time::frameCount() <= _builtFrame + 1) {
            gameObject().SetActive(false);
            return;
        }
        Vector3 down = transform().position();
        // The gate travels its height plus a small margin: 2.5 + 0.1 = 2.6, from a centre at y
        // 1.25 to -1.35. Its top ends at -0.1, just under the ground.
        down.y -= M::kGateSize.y + 0.1f;
        // The tween finishes 1.2 s later, when the gate may be gone with its scene, so the
        // callback holds a Ref and tests it.
        Ref<GameObject> self(&gameObject());
        Tweens::Move(transform(), down, 1.2f).SetTarget(transform()).OnComplete([self] {
            if (self) self->SetActive(false);
        });
    }
    // True from the moment the gate starts to sink, not from when the way is clear.
    bool opened() const { return _opened; }

private:
    int _builtFrame = 0;
    bool _opened = false;
};

// Wires the delivery from end to end: bay trigger, crates, counter with its text and save, then
// the gate and the reward button behind it. The task object stays inactive until the gate listens
// to it.
void BuildDelivery(Transform& root, const Colours& colours, Canvas& hud) {
    // The bay: a yellow pad with a low rim, and the id volume above it.
    Box(root, "DeliveryBayPad", M::kBay + Vector3(0, 0.02f, 0), Vector3(M::kBaySize.x, 0.04f, M::kBaySize.z),
        colours.bay, false);
    // Raised by half its height, so the volume stands on the ground: y 0 to 1.5, over x 14.5 to
    // 17.5 and z -11.5 to -8.5.
    GameObject& volume = Volume(root, "DeliveryBay", M::kBay + Vector3(0, M::kBaySize.y / 2, 0), M::kBaySize);
    auto& byId = volume.AddComponent<TriggerObjectById>();
    byId._keys = {M::kCrateId};
    byId._trigger = Ref<Collider>(volume.GetComponent<Collider>());
    volume.SetActive(true);

    // A crate that cannot be placed is skipped and the others are still made; the names count from
    // 1.
    for (size_t i = 0; i < M::kCrates.size(); ++i) {
        if (GameObject* crate = PlaceProp(PropIds::kDeliveryCrate, root, M::kCrates[i]))
            crate->SetName("DeliveryCrate" + std::to_string(i + 1));
    }

    // The count on the screen, top left under its label.
    auto label = [&](std::string_view name, std::string_view text, float y) -> Text& {
        GameObject& object = CreateUIObject(name, &hud.transform());
        RectTransform& rect = GetRectTransform(object);
        // Anchor and pivot are both the top left corner, so x runs right and a negative y runs
        // down. The two rows at -16 and -44 are 28 apart, exactly one row height.
        rect.SetAnchors(Vector2(0, 1), Vector2(0, 1));
        rect.SetPivot(Vector2(0, 1));
        rect.SetAnchoredPosition(Vector2(16, y));
        rect.SetSizeDelta(Vector2(220, 28));
        auto& t = object.AddComponent<Text>();
        t.SetText(text);
        t.fontSize = 20;
        t.color = Color(1, 0.95f, 0.8f, 1);
        return t;
    };
    label("DeliveryLabel", "Crates to the yellow bay", -16);
    // Starts empty; the counter below gets it as its text field.
    Text& count = label("DeliveryCount", "", -44);

    GameObject& task = GameObject::Create("DeliveryTask", &root);
    task.SetActive(false);
    auto& counter = task.AddComponent<ConsumeTrigger>();
    counter.Trigger = Ref<Object>(&byId);
    // Three deliveries for the three crates in kCrates. These are separate constants: raising this
    // one alone would ask for more than the crates placed here.
    counter._targetCount = M::kDeliveries;
    counter._totalUsingCount = 1;
    counter._textField = Ref<Text>(&count);
    auto& saver = task.AddComponent<ConsumeTriggerCompleteSaver>();
    saver._consumeTrigger = Ref<ConsumeTrigger>(&counter);
    // The completion is kept between runs under this id, so changing it makes a finished task
    // start over.
    saver._saveId = M::kDeliverySaveId;

    // The nook and its gate.
    const float h = 3, t = 0.5f;
    Box(root, "NookWallWest", Vector3(M::kNookWestX, h / 2, (-20 + M::kNookNorthZ) / 2),
        Vector3(t, h, -M::kNookNorthZ - 20 + t), colours.wall);
    // The north wall leaves a gap as wide as the gate: 25 - 1 = 24 to 25 + 1 = 26. The western
    // piece fills x 22 to 24, the eastern one 26 to 30, where the level ends. Moving or resizing
    // the gate moves both pieces with it.
    const float gapWest = M::kGate.x - M::kGateSize.x / 2, gapEast = M::kGate.x + M::kGateSize.x / 2;
    Box(root, "NookWallNorthWest", Vector3((M::kNookWestX + gapWest) / 2, h / 2, M::kNookNorthZ),
        Vector3(gapWest - M::kNookWestX, h, t), colours.wall);
    Box(root, "NookWallNorthEast", Vector3((gapEast + 30) / 2, h / 2, M::kNookNorthZ),
        Vector3(30 - gapEast, h, t), colours.wall);
    // Made without Box, which would mark it static, since this piece has to move.
    GameObject& gate = CreatePrimitive(PrimitiveType::Cube, "DeliveryGate", &root, colours.gate);
    gate.transform().SetPosition(M::kGate);
    gate.transform().SetLocalScale(M::kGateSize);
    gate.AddComponent<BoxCollider>();
    // Kinematic, so the tween alone moves it: gravity and pushes from the player or props do not.
    gate.AddComponent<Rigidbody>().SetKinematic(true);
    auto& opener = gate.AddComponent<DeliveryGate>();
    // The gate is deactivated and not destroyed when it opens, so the captured component is still
    // there for a later completion, which Open then ignores.
    counter.OnCompleted.Add(&opener, [&opener] { opener.Open(); });
    // Activated only now that the gate is listening. A completion saved in an earlier run is
    // replayed at start and would otherwise find no listener, leaving the gate shut.
    task.SetActive(true);

    // The button inside: clicking it spawns a barrel, once (the spawner goes 2 s later).
    GameObject& spawnerObject = GameObject::Create("RewardSpawner", &root);
    spawnerObject.transform().SetPosition(M::kRewardSpawn);
    auto& spawner = spawnerObject.AddComponent<Spawner>();
    // If the template is not found the spawner's list stays empty.
    if (const Template* reward = PropTemplate(PropIds::kRewardBarrel)) spawner._buildingTemplates = {reward};
    spawner._count = 1;
    // The stand reaches from the ground to y 0.6. The button spans 0.59 to 0.71, so it sits
    // slightly in the stand with no gap under it.
    Box(root, "NookButtonStand", M::kButton - Vector3(0, 0.3f, 0), Vector3(0.5f, 0.6f, 0.5f), colours.post);
    // Solid by default, and it has to be: the click is a ray from the RaycastPanel, which needs a
    // collider to hit.
    GameObject& button = Box(root, "NookButton", M::kButton + Vector3(0, 0.05f, 0),
                             Vector3(0.4f, 0.12f, 0.4f), colours.button);
    auto& press = button.AddComponent<RaycastInteractionEvent>();
    // Used once: the spawner goes away after it spawned.
    auto once = std::make_shared<Ref<Spawner>>(&spawner);
    // The Ref sits behind a shared pointer because a captured copy would be const in this lambda,
    // and each copy of the lambda would have its own. The first press activates the spawner and
    // clears the shared Ref; later presses find it null and do nothing.
    press.OnActivation.AddListener(&press, [once] {
        if (Spawner* s = once->get()) s->Activate();
        once->Reset();
    });
}

// The visible disc and the trigger are separate objects. The trigger stands from the ground to y 2
// over the disc, and entering it activates the teleport on the same object.
void BuildTeleportPad(Transform& root, const Colours& colours) {
    GameObject& pad = CreatePrimitive(PrimitiveType::Cylinder, "TeleportPad", &root, colours.pad);
    pad.SetStatic(true);
    pad.transform().SetPosition(M::kTeleportPad + Vector3(0, 0.03f, 0));
    pad.transform().SetLocalScale(Vector3(2, 0.03f, 2));
    GameObject& volume =
        Volume(root, "TeleportPadVolume", M::kTeleportPad + Vector3(0, 1, 0), Vector3(1.6f, 2, 1.6f));
    auto& teleport = volume.AddComponent<TPRandom>();
    auto& onEnter = volume.AddComponent<CharaterTriggerEvent>();
    onEnter._onlyCharacter = true;
    onEnter._onTriggerEnter.AddListener(&teleport, [&teleport] { teleport.Activate(); });
    volume.SetActive(true);
}

void BuildRailHint(Transform& root) {
    GameObject& object = GameObject::Create("RailHint", &root);
    object.SetActive(false);
    object.SetStatic(true);
    object.transform().SetPosition(M::kRailHint);
    auto& hint = object.AddComponent<CharacterTriggerWithPopup>();
    // The field takes a squared distance, here 3 * 3 = 9. Passing the plain radius would shrink
    // the reach to about 1.7.
    hint._targetDistanceQuad = M::kRailHintRadius * M::kRailHintRadius;
    hint._popupText = "Jump onto the rail above the platform and ride it up.";
    // RailHintClip in content/Picker.cpp draws this clip and registers it under the same name.
    // BuildVideoPreloader calls it, so that has to run before this builder.
    hint._popupVideo = Resources::Load<VideoClip>(kRailHintClip);
    // Closed once, it stays quiet for the rest of the run; the one-shot keeps it from later runs.
    hint._onClose.AddListener(&hint, [&hint] { hint.SetEnabled(false); });
    object.AddComponent<SaveDestroy>()._saveId = M::kRailHintSaveId;
    object.SetActive(true);
}

// A legal volume of the play area, between two corners.
AvailableZone& Legal(Transform& root, std::string_view name, const Vector3& min, const Vector3& max,
                     bool on) {
    // The corners become a centre and a size, so min must be the smaller one on each axis. For the
    // whole level, (-30, -8, -20) and (30, 14, 60) give centre (0, 3, 20) and size (60, 22, 80).
    GameObject& object = Volume(root, name, (min + max) * 0.5f, max - min, AvailableZone::kEnabledLayer);
    auto& zone = object.AddComponent<AvailableZone>();
    // Volume was given the enabled layer, so the state is settled before activation; a zone meant
    // to be off would otherwise start out on.
    if (on) {
        zone.EnableZone();
    } else {
        zone.DisableZone();
    }
    object.SetActive(true);
    return zone;
}

// Lanterns along the side walls that show which part of the level the player is in.
GameObject& Lanterns(Transform& root, std::string_view name, float z, const Colours& colours,
                     const MaterialPtr& light) {
    // The group lets a zone switch all four lanterns as one object. It stays at its parent's
    // place, while posts and lamps are set in world space: for z 18 they stand at z 14 and 22 by
    // both walls.
    GameObject& group = GameObject::Create(name, &root);
    for (float x : {-27.0f, 27.0f}) {
        for (float dz : {-4.0f, 4.0f}) {
            Box(group.transform(), "LanternPost", Vector3(x, 1.2f, z + dz), Vector3(0.15f, 2.4f, 0.15f),
                colours.post, false);
            GameObject& lamp = CreatePrimitive(PrimitiveType::Sphere, "Lantern", &group.transform(), light);
            lamp.SetStatic(true);
            // The lamp's lower edge is at 2.6 - 0.225 = 2.375, a little inside the post that ends
            // at 2.4.
            lamp.transform().SetPosition(Vector3(x, 2.6f, z + dz));
            lamp.transform().SetLocalScale(Vector3(0.45f, 0.45f, 0.45f));
        }
    }
    return group;
}

void BuildZonesAndPlayArea(Transform& root, const Colours& colours) {
    const Vector3 levelMin(-30, M::kLegalBottom, -20), levelMax(30, M::kLegalTop, 60);
    Legal(root, "PlayAreaLevel", levelMin, levelMax, true);
    // The two upper volumes overlap: the south one ends at z 32, the north one begins at 29.
    // Between the bands the heights are therefore legal whichever zone is active.
    AvailableZone& southHeights = Legal(root, "PlayAreaSouthHeights", Vector3(-30, M::kLegalTop, -20),
                                        Vector3(30, 40, M::kToNorthZ), false);
    AvailableZone& northHeights = Legal(root, "PlayAreaNorthHeights",
                                        Vector3(-30, M::kLegalTop, M::kToSouthZ), Vector3(30, 40, 60), false);

    GameObject& southLights = Lanterns(root, "SouthLanterns", 18, colours, colours.southLamp);
    GameObject& northLights = Lanterns(root, "NorthLanterns", 50, colours, colours.northLamp);

    // The two calls pass mirrored arguments, so entering either zone lights its own lanterns, puts
    // out the other's and enables its own heights.
    auto zone = [&](std::string_view name, GameObject& lights, GameObject& otherLights,
                    AvailableZone& heights) -> PlayZone& {
        GameObject& object = GameObject::Create(name, &root);
        auto& z = object.AddComponent<PlayZone>();
        z._enableOnEnter.emplace_back(&lights);
        z._disableOnEnter.emplace_back(&otherLights);
        z._enableZoneOnEnter = Ref<AvailableZone>(&heights);
        return z;
    };
    PlayZone& south = zone("SouthZone", southLights, northLights, southHeights);
    PlayZone& north = zone("NorthZone", northLights, southLights, northHeights);
    GameObject& switcherObject = GameObject::Create("PlayZoneSwitcher", &root);
    auto& switcher = switcherObject.AddComponent<PlayZoneSwitcher>();
    switcher._zones = {Ref<PlayZone>(&south), Ref<PlayZone>(&north)};

    // Two bands across the level between the rail's end and the pit: crossing the northern one
    // northward enters the north, the southern one southward the south.
    auto band = [&](std::string_view name, float z, PlayZone& to) {
        Box(root, std::string(name) + "Mark", Vector3(0, 0.01f, z), Vector3(60, 0.02f, 0.4f), colours.band,
            false);
        // Two separate bands keep the zone from flickering at a single border. Walking north, z 29
        // asks for the south again and z 32 switches to the north; turning back at 31 changes
        // nothing until 29 is reached.
        GameObject& volume = Volume(root, name, Vector3(0, 6, z), Vector3(60, 12, 1));
        auto& onEnter = volume.AddComponent<CharaterTriggerEvent>();
        onEnter._onlyCharacter = true;
        Ref<PlayZone> target(&to);
        onEnter._onTriggerEnter.AddListener(&switcher,
                                            [&switcher, target] { switcher.GoToZone(target.get()); });
        volume.SetActive(true);
    };
    band("ToSouthBand", M::kToSouthZ, south);
    band("ToNorthBand", M::kToNorthZ, north);
    // As built, both lantern groups are on and both upper volumes are off, so a first zone must be
    // entered. This comes after the zones and the switcher's list are filled.
    switcher.GoToZone(&south);
}

// Everything that must stay in the play area: the player is put back at a spawn point, loose
// props are removed.
void AddDetectors(Transform& level) {
    if (auto* character = World::Current().FindFirstObjectOfType<CharacterController>()) {
        auto& detector = character->gameObject().AddComponent<AvailableZoneDetectorTP>();
        detector._rb = Ref<Rigidbody>(character->rigidbody());
    }
    // Goes through the level's direct children. A prop needs a rigidbody of its own to count as
    // loose, and one that already has a detector does not get a second.
    for (int i = 0; i < level.childCount(); ++i) {
        GameObject& object = level.GetChild(i)->gameObject();
        if (object.layer() == kPropLayer && object.GetComponent<Rigidbody>() &&
            !object.GetComponent<AvailableZoneDetector>())
            object.AddComponent<AvailableZoneDetectorDestroy>();
    }
}

} // namespace

void SetUpPlayAreaLayers() {
    LayerMask::SetLayerName(AvailableZone::kEnabledLayer, "PlayArea");
    LayerMask::SetLayerName(AvailableZone::kDisabledLayer, "PlayAreaOff");
    for (int layer = 0; layer < 32; ++layer) {
        const bool touches = layer == kPlayerLayer || layer == kPropLayer;
        // The last argument means ignore, hence the negation: for the player's layer touches is
        // true and the pair collides, for the ground's it is false and the pair is ignored. This
        // overwrites earlier settings for all 32 layers.
        Physics::IgnoreLayerCollision(AvailableZone::kEnabledLayer, layer, !touches);
        // The off layer meets nothing, so a zone moved to it stops counting while its object stays
        // active.
        Physics::IgnoreLayerCollision(AvailableZone::kDisabledLayer, layer, true);
    }
}

void BuildLevelMechanisms() {
    // Comes first, so the play volumes meet the right layers from the moment they are activated.
    SetUpPlayAreaLayers();
    const Colours colours;
    GameObject& root = GameObject::Create("LevelMechanisms");
    // Clicking (or tapping) an object on screen uses the interaction point it carries; the
    // player's own body never stands in the way of what it clicks.
    auto& taps = root.AddComponent<RaycastPanel>();
    taps._raycastDistance = 100;
    // Of sets the bits of the two layers and ~ turns the mask round: every layer except those two
    // can be hit.
    taps._layerMask = LayerMask(~LayerMask::Of({kPlayerLayer, kBoneLayer}).value);
    Transform& t = root.transform();

    // Scaled with the screen like the rest of the HUD, so the count keeps its place above the
    // picker's buttons at every window size.
    auto& hud = *ui::OverlayCanvas("MechanismsHud", 10).GetComponent<Canvas>();

    BuildDelivery(t, colours, hud);
    BuildTeleportPad(t, colours);
    BuildRailHint(t);
    BuildZonesAndPlayArea(t, colours);
    // Runs last and looks the level up by name. If no object is called Level, the player gets no
    // detector either, because AddDetectors handles both.
    if (GameObject* level = GameObject::Find("Level")) AddDetectors(level->transform());
}

} // namespace content
