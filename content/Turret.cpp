/*
 * Builds a tower with a twin-barrelled turret on top, its camera, its interface and a bay where
 * crates are turned into ammunition. The seat volume on the ground leads to the turret and its
 * mode, which holds the camera, the interface and the places for the rider; rotation and shooting
 * work on the same hierarchy of base, gun base and guns. A single TurretAmmo is shared by the
 * shooting, the interface and the refill, so it is created before them. The turret, the seat and
 * the refill parts are wired while inactive and switched on afterwards.
 */
#include "content/Turret.h"

#include "content/Layers.h"
#include "content/Props.h"
#include "content/Weapons.h"
#include "engine/camera/InputAxisController.h"
#include "engine/camera/PanTilt.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "weapons/TracerProjectile.h"
#include "world/triggers/ConsumeTrigger.h"
#include "world/triggers/TriggerObjectById.h"
#include "world/turret/Turret.h"
#include "world/turret/TurretAddAmmoTrigger.h"
#include "world/turret/TurretAim.h"
#include "world/turret/TurretAmmo.h"
#include "world/turret/TurretGun.h"
#include "world/turret/TurretMode.h"
#include "world/turret/TurretRotation.h"
#include "world/turret/TurretShooting.h"
#include "world/turret/TurretTrigger.h"
#include "world/zones/AvailableZoneDetectorKinds.h"

#include <array>
#include <string_view>

namespace content {

using namespace engine;
using namespace Korvane;
using L = TurretLayout;

namespace {

// Every instance creates new materials, so BuildTurret keeps one set and hands it on to
// BuildRefill.
struct Colours {
    MaterialPtr tower = Material::Create(ShaderKind::Lit, Color(0.5f, 0.47f, 0.42f, 1));
    MaterialPtr metal = Material::Create(ShaderKind::Lit, Color(0.3f, 0.34f, 0.3f, 1));
    MaterialPtr barrel = Material::Create(ShaderKind::Lit, Color(0.15f, 0.15f, 0.17f, 1));
    MaterialPtr seat = Material::Create(ShaderKind::Lit, Color(0.8f, 0.2f, 0.15f, 1));
    MaterialPtr bay = Material::Create(ShaderKind::Lit, Color(0.9f, 0.4f, 0.1f, 1));
};

// Here the position is in the parent's axes. Under the tower's root, a place given in world
// coordinates has to be set again with SetPosition, as the refill bay does.
GameObject& Part(Transform& parent, PrimitiveType type, std::string_view name, const Vector3& localAt,
                 const Vector3& size, const MaterialPtr& material) {
    GameObject& part = CreatePrimitive(type, name, &parent, material);
    part.transform().SetLocalPosition(localAt);
    part.transform().SetLocalScale(size);
    return part;
}

// An empty marker that other components refer to by its transform.
Transform& Point(Transform& parent, std::string_view name, const Vector3& localAt) {
    Transform& point = GameObject::Create(name, &parent).transform();
    point.SetLocalPosition(localAt);
    return point;
}

// Returns the gun and hands its muzzle back through `muzzle`, because the caller needs that point
// again for the shooting component. `side` is the offset from the middle of the gun base, negative
// for the left gun.
TurretGun& Gun(Transform& gunBase, const char* name, float side, Transform*& muzzle) {
    GameObject& object = GameObject::Create(name, &gunBase);
    object.transform().SetLocalPosition(Vector3(side, 0, 0));
    // The cylinder stands along y, so it is turned 90 degrees about x to point forward. A y scale
    // of 0.7 makes it 1.4 long; centred at z = 0.7 it runs from 0 to 1.4, and the muzzle sits 0.05
    // ahead of its end.
    Part(object.transform(), PrimitiveType::Cylinder, "Barrel", Vector3(0, 0, 0.7f),
         Vector3(0.14f, 0.7f, 0.14f), Colours().barrel)
        .transform()
        .SetLocalRotation(Quaternion::Euler(90, 0, 0));
    muzzle = &Point(object.transform(), "Muzzle", Vector3(0, 0, 1.45f));
    auto& gun = object.AddComponent<TurretGun>();
    gun._damage = 20;
    gun._impulse = 8;
    gun._spread = 1;
    gun._shootDelay = 0.09f;
    gun.AimTransform = Ref<Transform>(muzzle);
    gun._layerMask = HitscanLayers();
    auto& tracers = object.AddComponent<TracerProjectile>();
    // The tracers follow the shots of this gun, so each gun carries its own component and its own
    // lines.
    tracers._hitscanWeapon = Ref<AbstractHitscan>(&gun);
    for (const char* line : {"Tracer0", "Tracer1", "Tracer2"}) {
        auto& renderer = GameObject::Create(line, &object.transform()).AddComponent<LineRenderer>();
        // Two points per line, one for each end of a straight streak. The lines start disabled so
        // that nothing is drawn before a shot.
        renderer.SetPositionCount(2);
        renderer.SetStartWidth(0.06f);
        renderer.SetEndWidth(0.04f);
        renderer.SetStartColor(Color(1, 0.8f, 0.3f, 0.2f));
        renderer.SetEndColor(Color(1, 0.85f, 0.4f, 1));
        renderer.SetEnabled(false);
        tracers._lines.emplace_back(&renderer);
    }
    return gun;
}

RectTransform& Anchored(GameObject& object, const Vector2& anchor, const Vector2& at, const Vector2& size) {
    RectTransform& rect = GetRectTransform(object);
    // With both anchors on the same point, the size is absolute, and the central pivot makes `at`
    // the place of the centre. The count, 60 above the bottom edge and 40 tall, spans 40 to 80;
    // the add button at 120 and 50 tall spans 95 to 145, so they do not overlap.
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(Vector2(0.5f, 0.5f));
    rect.SetAnchoredPosition(at);
    rect.SetSizeDelta(size);
    return rect;
}

Text& Label(GameObject& object, std::string_view text, int size, const Color& colour) {
    auto& label = object.AddComponent<Text>();
    label.SetText(text);
    label.fontSize = size;
    label.color = colour;
    return label;
}

// The interface shown while mounted: the count, the empty warning, the add button and the
// crosshair.
GameObject& BuildTurretHud(UI::TurretAmmo& ammo) {
    GameObject& canvasObject = CreateUIObject("TurretCanvas");
    canvasObject.AddComponent<Canvas>().sortingOrder = 5;
    // The canvas object stays active and only this child is shown and hidden. It starts hidden, so
    // a later search inside it must include inactive objects.
    GameObject& hud = CreateUIObject("TurretHud", &canvasObject.transform());
    hud.SetActive(false);
    RectTransform& full = GetRectTransform(hud);
    // Anchored to all four corners with zero offsets, the panel fills the canvas, so the anchors
    // of its children are fractions of the whole screen.
    full.SetAnchors(Vector2::zero, Vector2::one);
    full.SetOffsetMin(Vector2::zero);
    full.SetOffsetMax(Vector2::zero);

    GameObject& count = CreateUIObject("TurretAmmoCount", &hud.transform());
    Anchored(count, Vector2(0.5f, 0), Vector2(0, 60), Vector2(160, 40));
    Text& countText = Label(count, "", 30, Color(1, 0.9f, 0.6f, 1));

    GameObject& warning = CreateUIObject("TurretNoBullets", &hud.transform());
    Anchored(warning, Vector2(0.5f, 0.5f), Vector2(0, -80), Vector2(260, 40));
    Label(warning, "No bullets", 28, Color(1, 0.3f, 0.25f, 1));
    auto& warningGroup = warning.AddComponent<CanvasGroup>();
    // The warning is hidden by its alpha and not by switching the object off. It lies over the
    // view, so it must not catch clicks, least of all while it cannot be seen.
    warningGroup.alpha = 0;
    warningGroup.blocksRaycasts = false;

    GameObject& add = CreateUIObject("TurretAddAmmoButton", &hud.transform());
    Anchored(add, Vector2(0.5f, 0), Vector2(0, 120), Vector2(220, 50));
    add.AddComponent<Image>().color = Color(0.15f, 0.55f, 0.25f, 0.9f);
    auto& button = add.AddComponent<Button>();
    // The listener captures a reference that is tested on each click, so a button that outlives
    // the ammo component does nothing instead of calling a dead object.
    Ref<UI::TurretAmmo> ammoRef(&ammo);
    button.onClick.AddListener(&ammo, [ammoRef] {
        if (ammoRef) ammoRef->AddAmmoADSPressed();
    });
    // The button's object already carries the image, so its text goes on a child of the same size.
    GameObject& addLabel = CreateUIObject("Label", &add.transform());
    Anchored(addLabel, Vector2(0.5f, 0.5f), Vector2::zero, Vector2(220, 50));
    Label(addLabel, "Watch ad: ammo", 22, Color::white);

    GameObject& crosshair = CreateUIObject("TurretCrosshair", &hud.transform());
    Anchored(crosshair, Vector2(0.5f, 0.5f), Vector2::zero, Vector2(10, 10));
    auto& aim = crosshair.AddComponent<::TurretAim>();
    // Both halves start at the centre, one over the other; the aim component receives their
    // transforms so that it can place them.
    for (const char* half : {"Left", "Right"}) {
        GameObject& image = CreateUIObject(half, &crosshair.transform());
        Anchored(image, Vector2(0.5f, 0.5f), Vector2::zero, Vector2(24, 6));
        image.AddComponent<Image>().color = Color(1, 1, 1, 0.9f);
        (std::string_view(half) == "Left" ? aim._left : aim._right) = Ref<Transform>(&image.transform());
    }

    auto& ui = hud.AddComponent<UI::TurretUI>();
    ui._ammo = Ref<UI::TurretAmmo>(&ammo);
    ui._ammoTMP = Ref<Text>(&countText);
    ui._noBullets = Ref<CanvasGroup>(&warningGroup);
    ui._addAmmoButton = Ref<GameObject>(&add);
    return hud;
}

// Puts the refill's next crate out where nothing lies: a crate appearing inside a body (a bot
// lying on its spot, the player, a prop pushed there) is thrown out of it at speed and throws
// the body about. The crate takes the first clear place at its spot or beside it, and while
// all of them are taken it waits for one to clear.
class AmmoCrateDrop : public Component {
public:
    // Asks for one crate and tries at once; if no place is clear, the attempt is repeated on every
    // physics step. The request is a flag and not a count, so a second call while one is waiting
    // still yields a single crate.
    void Drop() {
        _waiting = true;
        TryDrop();
    }
    void FixedUpdate() override {
        if (_waiting) TryDrop();
    }

private:
    // True when no body touches a box around `at`. A static collider has no attached rigidbody, so
    // the floor under the crate does not count as an obstacle.
    static bool Clear(const Vector3& at) {
        // The crate's half size with a hand's breadth around it; only bodies count (the
        // ground and the walls are static), triggers not at all.
        std::array<Collider*, 8> found{};
        // The second argument is half the size, so the tested cube is 1.1 on each side.
        const int count =
            Physics::OverlapBoxNonAlloc(at, Vector3(0.55f, 0.55f, 0.55f), found, Quaternion::identity,
                                        Physics::AllLayers, QueryTriggerInteraction::Ignore);
        for (int i = 0; i < count; ++i)
            if (found[i] && found[i]->attachedRigidbody()) return false;
        return true;
    }
    void TryDrop() {
        // Places are tried in this order, the crate's own spot first. The steps of 1.2 are longer
        // than the tested cube's 1.1, so a side place is checked clear of the space at the middle
        // one.
        for (const Vector3& offset : {Vector3::zero, Vector3(1.2f, 0, 0), Vector3(-1.2f, 0, 0),
                                      Vector3(0, 0, -1.2f), Vector3(0, 0, 1.2f)}) {
            if (!Clear(L::kAmmoCrate + offset)) continue;
            // Cleared as soon as a place is found, so FixedUpdate stops trying and one request
            // puts out one crate.
            _waiting = false;
            SpawnProp(PropIds::kAmmoCrate, L::kAmmoCrate + offset);
            return;
        }
    }
    // True while a crate is still owed.
    bool _waiting = false;
};

// A delivery bay next to the tower: each crate brought there adds 150 bullets, and a new
// crate is put out. No progress saver: the refill must not pay again at every launch.
void BuildRefill(Transform& root, UI::TurretAmmo& ammo, const Colours& colours) {
    // The layout gives the bay in world coordinates but the root stands at the tower, so the final
    // SetPosition overrides the local place that Part has set.
    Part(root, PrimitiveType::Cube, "AmmoBayPad", L::kRefillBay + Vector3(0, 0.02f, 0),
         Vector3(2.5f, 0.04f, 2.5f), colours.bay)
        .transform()
        .SetPosition(L::kRefillBay + Vector3(0, 0.02f, 0));
    GameObject& bay = GameObject::Create("AmmoBay", &root);
    bay.SetActive(false);
    bay.SetLayer(kTriggerLayer);
    // A box 1.5 high centred 0.75 up stands on the ground and covers the same 2.5 by 2.5 as the
    // painted pad.
    bay.transform().SetPosition(L::kRefillBay + Vector3(0, 0.75f, 0));
    auto& box = bay.AddComponent<BoxCollider>();
    box.SetSize(Vector3(2.5f, 1.5f, 2.5f));
    box.SetTrigger(true);
    auto& byId = bay.AddComponent<TriggerObjectById>();
    // Only objects with this id count as a delivery, so it has to fit the crates that
    // AmmoCrateDrop spawns.
    byId._keys = {L::kAmmoCrateId};
    byId._trigger = Ref<Collider>(&box);
    bay.SetActive(true);

    // The delivery runs along a chain: the bay's trigger feeds the counter, and the counter's
    // completion feeds the refill, which adds to the shared ammo. The links are set before the
    // object is switched on.
    GameObject& task = GameObject::Create("AmmoRefill", &root);
    task.SetActive(false);
    auto& counter = task.AddComponent<ConsumeTrigger>();
    counter.Trigger = Ref<Object>(&byId);
    // A target of one makes every single crate a full delivery.
    counter._targetCount = 1;
    auto& refill = task.AddComponent<TurretAddAmmoTrigger>();
    refill.IAction = Ref<Object>(&counter);
    refill._ammo = Ref<UI::TurretAmmo>(&ammo);
    task.SetActive(true);

    // A fresh crate each time one is delivered (the delivered one dissolves).
    auto& drop = task.AddComponent<AmmoCrateDrop>();
    // Puts out the first crate as the level is built; later ones come from the counter's
    // completion.
    drop.Drop();
    // The crate dropper is captured as a reference and tested, so a completion after it is gone
    // has no effect.
    counter.OnCompleted.Add(&counter, [crate = Ref<AmmoCrateDrop>(&drop)] {
        if (crate) crate->Drop();
    });
}

} // namespace

void BuildTurret() {
    Colours colours;
    GameObject& root = GameObject::Create("TurretTower");
    // The root is moved but neither turned nor scaled, so a world place becomes a local one by
    // subtracting kTower, as the return place does below.
    root.transform().SetPosition(L::kTower);
    Transform& t = root.transform();
    // Centred at half its height, the tower stands on the ground and its top is at kTowerHeight,
    // where the turret is put.
    GameObject& tower = Part(t, PrimitiveType::Cube, "Tower", Vector3(0, L::kTowerHeight / 2, 0),
                             Vector3(3, L::kTowerHeight, 3), colours.tower);
    tower.AddComponent<BoxCollider>();
    tower.SetStatic(true);
    // Marks the spot to walk into, with its near edge 0.6 m from the tower's wall. The trigger
    // itself is placed separately from kSeatVolume, so moving the one means moving the other.
    Part(t, PrimitiveType::Cube, "TowerSeatSign", Vector3(0, 0.05f, -3), Vector3(1.8f, 0.1f, 1.8f),
         colours.seat);

    GameObject& turretObject = GameObject::Create("Turret", &t);
    // Inactive until the end of the wiring, since its components refer to each other and to the
    // interface built further down.
    turretObject.SetActive(false);
    turretObject.transform().SetLocalPosition(Vector3(0, L::kTowerHeight, 0));
    Transform& turretT = turretObject.transform();
    GameObject& base = GameObject::Create("TurretBase", &turretT);
    Part(base.transform(), PrimitiveType::Cylinder, "Ring", Vector3(0, 0.15f, 0), Vector3(1.4f, 0.15f, 1.4f),
         colours.metal);
    // A child of the base, so it takes over the base's turn and can add its own; the guns and the
    // handles hang from it and follow both.
    GameObject& gunBase = GameObject::Create("TurretGunBase", &base.transform());
    gunBase.transform().SetLocalPosition(Vector3(0, 1.2f, 0.3f));
    Part(gunBase.transform(), PrimitiveType::Cube, "Housing", Vector3::zero, Vector3(1.1f, 0.45f, 0.7f),
         colours.metal);
    // Filled in by the two Gun calls below and then used as the aim points of the shooting
    // component.
    Transform* leftMuzzle = nullptr;
    Transform* rightMuzzle = nullptr;
    TurretGun& left = Gun(gunBase.transform(), "LeftGun", -0.4f, leftMuzzle);
    TurretGun& right = Gun(gunBase.transform(), "RightGun", 0.4f, rightMuzzle);
    Transform& leftHandle = Point(gunBase.transform(), "LeftHandle", Vector3(-0.35f, -0.1f, -0.45f));
    Transform& rightHandle = Point(gunBase.transform(), "RightHandle", Vector3(0.35f, -0.1f, -0.45f));
    // A child of the turret and not of the turning base, so turning the base does not carry the
    // seat round.
    Transform& seat = Point(turretT, "SitPlace", Vector3(0, 1, -0.9f));

    Transform& returnPlace = Point(t, "TurretReturnPlace", L::kReturnPlace - L::kTower);

    // The turret's view, parented to the tower so it does not turn with what it aims.
    GameObject& cameraObject = GameObject::Create("TurretCamera", &t);
    cameraObject.transform().SetLocalPosition(Vector3(0, L::kTowerHeight + 2, -1.6f));
    auto& camera = cameraObject.AddComponent<VirtualCamera>();
    // Taken from the shooting component's constant, so that the camera and the code that aims
    // through it use the same angle.
    camera.lens.fieldOfView = TurretShooting::kFieldOfView;
    camera.SetPriority(0);
    auto& panTilt = cameraObject.AddComponent<PanTilt>();
    // The tilt is kept between -20 and 35 degrees.
    panTilt.tiltAxis = InputAxis::Angle(-20, 35, false);
    auto& cameraInput = cameraObject.AddComponent<InputAxisController>();
    // Sets the strength of each axis to 150 but keeps its sign, so an inverted axis stays
    // inverted: -1 becomes -150 and 1 becomes 150.
    for (auto& controller : cameraInput.controllers())
        controller.gain = controller.gain < 0 ? -150.0f : 150.0f;

    auto& turret = turretObject.AddComponent<::Turret>();
    // Made before the interface, the shooting and the refill, which all hold references to this
    // one component.
    auto& ammo = turretObject.AddComponent<UI::TurretAmmo>();
    auto& rotation = turretObject.AddComponent<TurretRotation>();
    rotation._base = Ref<Transform>(&base.transform());
    rotation._gunBase = Ref<Transform>(&gunBase.transform());
    rotation._turret = Ref<::Turret>(&turret);
    // Built before the shooting and the mode, which take parts of it.
    GameObject& hud = BuildTurretHud(ammo);
    auto& shooting = turretObject.AddComponent<TurretShooting>();
    // The `true` includes inactive objects; the interface is still hidden at this point, and its
    // crosshair would otherwise be passed over.
    shooting._aim = Ref<::TurretAim>(hud.GetComponentInChildren<::TurretAim>(true));
    shooting._turretCamera = Ref<VirtualCamera>(&camera);
    shooting._ammo = Ref<UI::TurretAmmo>(&ammo);
    shooting._ui = Ref<UI::TurretUI>(hud.GetComponent<UI::TurretUI>());
    shooting._leftGun = Ref<TurretGun>(&left);
    shooting._rightGun = Ref<TurretGun>(&right);
    shooting._leftAim = Ref<Transform>(leftMuzzle);
    shooting._rightAim = Ref<Transform>(rightMuzzle);
    auto& mode = turretObject.AddComponent<TurretMode>();
    mode._leftHandIkPoint = Ref<Transform>(&leftHandle);
    mode._rightHandIkPoint = Ref<Transform>(&rightHandle);
    // The objects that belong to the mounted state; the panel is hidden until the mode shows it.
    mode._turretUI = {Ref<GameObject>(&hud)};
    mode._camera = Ref<VirtualCameraBase>(&camera);
    mode._sitPlace = Ref<Transform>(&seat);
    mode._returnPlace = Ref<Transform>(&returnPlace);
    // From here on the components run, so anything they need at their start has to be set above.
    turretObject.SetActive(true);

    // A volume on the ground, apart from the turret on top, through which the player mounts. Its
    // trigger needs both the turret and the mode, so it is switched on only when the two are set.
    GameObject& seatVolume = GameObject::Create("TurretSeat", &t);
    seatVolume.SetActive(false);
    seatVolume.SetLayer(kTriggerLayer);
    seatVolume.transform().SetPosition(L::kSeatVolume);
    auto& seatBox = seatVolume.AddComponent<BoxCollider>();
    seatBox.SetSize(Vector3(1.8f, 2, 1.8f));
    seatBox.SetTrigger(true);
    auto& trigger = seatVolume.AddComponent<TurretTrigger>();
    trigger._turret = Ref<::Turret>(&turret);
    trigger._turretMode = Ref<TurretMode>(&mode);
    seatVolume.SetActive(true);

    // Comes last and receives the same ammo as the guns, so a delivered crate refills what they
    // fire.
    BuildRefill(t, ammo, colours);
}

} // namespace content
