#include "content/Props.h"

#include "character/inventory/InventoryDB.h"
#include "content/Items.h"
#include "content/Launchers.h"
#include "content/Layers.h"
#include "content/LevelMechanisms.h"
#include "content/Turret.h"
#include "content/Weapons.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "health/Health.h"
#include "world/triggers/TriggerObjectById.h"
#include "world/zones/AvailableZoneDetectorKinds.h"

#include <fmt/format.h>

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

constexpr const char* kDatabase = "items/LevelProps.json";

MaterialPtr Lit(float r, float g, float b) {
    return Material::Create(ShaderKind::Lit, Color(r, g, b, 1));
}

// The prop's look on its own root, so the pool and the tests find the body by the prop's name.
void Look(GameObject& root, PrimitiveType shape, const MaterialPtr& material) {
    root.AddComponent<MeshRenderer>(Mesh::Primitive(shape), material);
}

// A loose body on the props' layer.
Rigidbody& Loose(GameObject& root, float mass) {
    root.SetLayer(kPropLayer);
    auto& body = root.AddComponent<Rigidbody>();
    body.SetMass(mass);
    return body;
}

// A barrel's shape: the cylinder mesh is 2 high with radius 0.5, scaled to 1.2 high, 0.8 across.
void BarrelShape(GameObject& root) {
    root.transform().SetLocalScale(Vector3(0.8f, 0.6f, 0.8f));
    auto& shape = root.AddComponent<CapsuleCollider>();
    shape.SetRadius(0.5f);
    shape.SetHeight(2);
}

// A static crate or barrel that splinters into loose pieces when its health runs out.
class Breakable : public Component {
public:
    Ref<Health> health;
    MaterialPtr material;
    void Awake() override {
        if (Health* h = health.get()) _death = h->OnDeath.Add(this, [this] { Break(); });
    }

private:
    void Break() {
        const Vector3 centre = transform().position();
        const Vector3 size = transform().lossyScale();
        Transform* parent = transform().parent();
        for (int i = 0; i < 6; ++i) {
            GameObject& piece = CreatePrimitive(PrimitiveType::Cube, "Splinter", parent, material);
            piece.SetLayer(kPropLayer);
            const Vector3 offset(Random::Range(-0.3f, 0.3f) * size.x, Random::Range(-0.2f, 0.3f) * size.y,
                                 Random::Range(-0.3f, 0.3f) * size.z);
            piece.transform().SetPosition(centre + offset);
            piece.transform().SetLocalScale(size * 0.35f);
            piece.AddComponent<BoxCollider>();
            auto& body = piece.AddComponent<Rigidbody>();
            body.SetMass(2);
            body.SetVelocity(offset.Normalized() * 3 + Vector3(0, 2, 0));
        }
        Object::Destroy(gameObject());
    }
    Connection _death;
};

void MakeBreakable(GameObject& root, const MaterialPtr& material) {
    root.SetStatic(true);
    auto& health = root.AddComponent<Health>();
    health.HP = RangeLayout::kBreakableHealth;
    auto& breaks = root.AddComponent<Breakable>();
    breaks.health = Ref<Health>(&health);
    breaks.material = material;
}

// The yard's crate: 1 m, pushed by walking into it, carried by the grab hand.
void BuildCrate(GameObject& root) {
    Look(root, PrimitiveType::Cube, Lit(0.55f, 0.38f, 0.2f));
    root.AddComponent<BoxCollider>();
    Loose(root, 15);
}

// A barrel that explodes when its health runs out.
void BuildExplosiveBarrel(GameObject& root) {
    Look(root, PrimitiveType::Cylinder, Lit(0.75f, 0.18f, 0.1f));
    GameObject& band =
        CreatePrimitive(PrimitiveType::Cylinder, "Band", &root.transform(), Lit(0.95f, 0.8f, 0.15f));
    band.transform().SetLocalScale(Vector3(1.02f, 0.12f, 1.02f));
    BarrelShape(root);
    Loose(root, 20);
    ArmExplosiveBarrel(root);
}

// A plank hinged to the world about its X axis where it is placed: a see-saw on a stand.
void BuildSeesawPlank(GameObject& root) {
    Look(root, PrimitiveType::Cube, Lit(0.66f, 0.5f, 0.3f));
    root.transform().SetLocalScale(Vector3(0.9f, 0.12f, 4.5f));
    root.AddComponent<BoxCollider>();
    Loose(root, 12);
    auto& pivot = root.AddComponent<ConfigurableJoint>();
    pivot.SetAxis(Vector3::right);
    pivot.SetXMotion(ConfigurableJointMotion::Locked);
    pivot.SetYMotion(ConfigurableJointMotion::Locked);
    pivot.SetZMotion(ConfigurableJointMotion::Locked);
    pivot.SetAngularXMotion(ConfigurableJointMotion::Limited);
    pivot.SetAngularXLimits(-25, 25);
    pivot.SetAngularYMotion(ConfigurableJointMotion::Locked);
    pivot.SetAngularZMotion(ConfigurableJointMotion::Locked);
}

// A crate the delivery bay counts: one collider, so it counts once.
void BuildDeliveryCrate(GameObject& root) {
    Look(root, PrimitiveType::Cube, Lit(0.62f, 0.4f, 0.18f));
    root.transform().SetLocalScale(Vector3(0.9f, 0.9f, 0.9f));
    root.AddComponent<BoxCollider>();
    Loose(root, 12);
    root.AddComponent<TriggerId>().Id = MechanismsLayout::kCrateId;
    root.AddComponent<AvailableZoneDetectorDestroy>();
}

// The turret's ammunition: a green crate its bay counts.
void BuildAmmoCrate(GameObject& root) {
    Look(root, PrimitiveType::Cube, Lit(0.3f, 0.45f, 0.2f));
    root.transform().SetLocalScale(Vector3(0.8f, 0.8f, 0.8f));
    root.AddComponent<BoxCollider>();
    Loose(root, 10);
    root.AddComponent<TriggerId>().Id = TurretLayout::kAmmoCrateId;
    root.AddComponent<AvailableZoneDetectorDestroy>();
}

// The nook's reward: a blue barrel that goes when it strays.
void BuildRewardBarrel(GameObject& root) {
    Look(root, PrimitiveType::Cylinder, Lit(0.2f, 0.35f, 0.6f));
    BarrelShape(root);
    Loose(root, 20);
    root.AddComponent<AvailableZoneDetectorDestroy>();
}

// What the spawn gun drops: it goes back to the pool after a minute.
class ExpireToPool : public Component, public IPoolable {
public:
    void OnSpawn() override { Pool::Despawn(gameObject(), 60); }
};

void BuildSpawnCrate(GameObject& root) {
    Look(root, PrimitiveType::Cube, Lit(0.55f, 0.6f, 0.3f));
    root.AddComponent<BoxCollider>();
    Loose(root, 10);
    root.AddComponent<ExpireToPool>();
}

void BuildBreakableCrate(GameObject& root) {
    const MaterialPtr material = Lit(0.6f, 0.45f, 0.22f);
    Look(root, PrimitiveType::Cube, material);
    root.AddComponent<BoxCollider>();
    MakeBreakable(root, material);
}

void BuildBreakableBarrel(GameObject& root) {
    const MaterialPtr material = Lit(0.7f, 0.2f, 0.15f);
    Look(root, PrimitiveType::Cylinder, material);
    BarrelShape(root);
    MakeBreakable(root, material);
}

} // namespace

void RegisterProps() {
    // The scorch mark the barrels' blast leaves is the launchers' part; the barrel finds it
    // when it is built.
    Template::Register("Crate", BuildCrate);
    Template::Register("ExplosiveBarrel", BuildExplosiveBarrel);
    Template::Register("Plank", BuildSeesawPlank);
    Template::Register("DeliveryCrate", BuildDeliveryCrate);
    Template::Register("AmmoCrate", BuildAmmoCrate);
    Template::Register("RewardBarrel", BuildRewardBarrel);
    Template::Register(kSpawnCrateTemplate, BuildSpawnCrate);
    Template::Register("BreakableCrate", BuildBreakableCrate);
    Template::Register("BreakableBarrel", BuildBreakableBarrel);
}

const Template* PropTemplate(std::string_view id) {
    auto* db = Resources::Load<InventoryDB>(kDatabase);
    if (!db) {
        ItemDatabases(); // reads and keeps every database of data/items/
        db = Resources::Load<InventoryDB>(kDatabase);
    }
    if (db) {
        for (const auto& record : db->Items) {
            if (record && record->ItemId == id && record->ItemTemplate && record->ItemTemplate->valid())
                return record->ItemTemplate;
        }
    }
    Log::Error(fmt::format(
        "Level props: no record '{}' with a known template in data/{}; the prop is left out", id, kDatabase));
    return nullptr;
}

GameObject* PlaceProp(std::string_view id, Transform& parent, const Vector3& at, const Quaternion& rotation) {
    const Template* prop = PropTemplate(id);
    if (!prop) return nullptr;
    return &World::Current().Instantiate(*prop, at, rotation, &parent);
}

GameObject* SpawnProp(std::string_view id, const Vector3& at, const Quaternion& rotation, Transform* parent) {
    const Template* prop = PropTemplate(id);
    if (!prop) return nullptr;
    return &Pool::Spawn(*prop, at, rotation, parent);
}

} // namespace content
