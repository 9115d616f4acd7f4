/*
 * Registers the bot templates and builds the crowd object that spawns from them. A template's
 * builder runs BuildBot on an empty root, adding body, navigation, health, ragdoll, debris and
 * brain in turn; the armed and buildable kinds then add their extras. BuildBots finds those
 * templates by name, so RegisterBots has to run before it. Bots of one template share a single set
 * of animation clips, made when the first of them is built.
 */
#include "content/Bots.h"

#include "actors/bots/AttentionPoints.h"
#include "actors/bots/BotAutospawner.h"
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotExploder.h"
#include "actors/bots/BotHealth.h"
#include "actors/bots/BotLimiter.h"
#include "actors/bots/BotMovement.h"
#include "actors/bots/BotRagdollController.h"
#include "actors/bots/BotRagdollPart.h"
#include "actors/bots/BotRotation.h"
#include "actors/bots/BotTreyPart.h"
#include "actors/bots/PopulationController.h"
#include "content/ArmedBots.h"
#include "content/Humanoid.h"
#include "content/HumanoidClips.h"
#include "content/Layers.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "world/building/BTS_Object.h"

#include <memory>
#include <optional>
#include <string>

namespace content {

using namespace engine;
using namespace Korvane::Bots;
using B = HumanoidBone;

namespace {

// The height, in metres, drives the capsule, the skeleton, the clips and the debris alike, so a
// new size needs only a new look.
struct BotLook {
    const char* templateName;
    float height;
    Color body;
    Color trim;
};

constexpr BotLook kGrey{kBotGrey, 1.8f, Color(0.55f, 0.6f, 0.68f, 1), Color(0.2f, 0.22f, 0.26f, 1)};
constexpr BotLook kArmed{kBotArmed, 1.7f, Color(0.62f, 0.24f, 0.2f, 1), Color(0.25f, 0.1f, 0.08f, 1)};
constexpr BotLook kTeal{kBotTeal, 1.55f, Color(0.12f, 0.62f, 0.58f, 1), Color(0.06f, 0.25f, 0.24f, 1)};

// The hover: the body rides 3 cm below its rest on a stiff, nearly critically damped spring.
constexpr float kBodyMass = 50;
constexpr float kHoverHeight = 1;
// At a gravity of 9.81 the sag is 50 * 9.81 / 16000, about 0.03 m. A change of body mass alters
// both this and the damping ratio.
constexpr float kHoverSpring = 16000;
// Critical damping here is 2 * sqrt(16000 * 50), about 1789, so 1500 is roughly 0.84 of it.
constexpr float kHoverDamper = 1500;
constexpr int kBotHP = 100;

// Builds the bots' navigation mesh as the level stands up: its static geometry above the
// safety net (whose floor spans hundreds of metres far below, where nothing walks).
class LevelNavigation : public Component {
public:
    static constexpr float kLowestWalkable = -20;

    // Set before any bot wakes: the first agent to ask for a path builds the mesh with these,
    // and without the floor limit that build covers the whole safety net.
    void Awake() override {
        NavigationSystem& navigation = NavigationSystem::Get();
        navigation.walkableLayers = BotGroundLayers();
        navigation.lowestWalkable = kLowestWalkable;
    }

    // The build reads the layers and floor limit that Awake has set, and automatic building is
    // switched off only once this mesh exists.
    void Start() override {
        NavigationSystem& navigation = NavigationSystem::Get();
        navigation.BuildFromScene();
        // The level is built; the scenes that join it later (the shared look) add nothing to walk.
        navigation.autoBuild = false;
    }
};

// Called from registration, from the crowd and from each bot built; it writes the same names and
// pairs every time, so repeats change nothing.
void SetUpBotLayers() {
    LayerMask::SetLayerName(kBotLayer, "Bots");
    LayerMask::SetLayerName(kBotBoneLayer, "BotBones");
    // The body floats on its ray: it never rests on the level, nor on its own bones. Thrown
    // props and bodies pass it and strike the bones, which knock the bot over; the player
    // and other bots meet the body itself.
    Physics::IgnoreLayerCollision(kBotLayer, kBotBoneLayer);
    Physics::IgnoreLayerCollision(kBotLayer, kDefaultLayer);
    Physics::IgnoreLayerCollision(kBotLayer, kPropLayer);
    Physics::IgnoreLayerCollision(kBotLayer, kBoneLayer);
    // Rails are ignored by both the body and the bones, so a bot passes through them standing or
    // fallen.
    Physics::IgnoreLayerCollision(kBotLayer, kRailLayer);
    Physics::IgnoreLayerCollision(kBotBoneLayer, kRailLayer);
}

// The debris a blast leaves: hidden pieces shaped and coloured like the bot's parts.
void BuildDebris(GameObject& root, const BotLook& look, BotExploder& exploder) {
    // The pieces below are laid out for a 1.8 m bot. A 1.55 m one gets a factor of about 0.86,
    // which puts the head at 1.39 m instead of 1.62 m.
    const float s = look.height / 1.8f;
    MaterialPtr body = Material::Create(ShaderKind::Lit, look.body);
    MaterialPtr trim = Material::Create(ShaderKind::Lit, look.trim);
    struct Piece {
        PrimitiveType shape;
        const char* name;
        Vector3 at, size;
        bool trimmed;
    };
    const Piece pieces[] = {
        {PrimitiveType::Sphere, "DebrisHead", {0, 1.62f, 0}, {0.26f, 0.26f, 0.26f}, false},
        {PrimitiveType::Cube, "DebrisChest", {0, 1.25f, 0}, {0.42f, 0.36f, 0.24f}, false},
        {PrimitiveType::Cube, "DebrisHips", {0, 0.95f, 0}, {0.36f, 0.2f, 0.22f}, true},
        {PrimitiveType::Cube, "DebrisArmL", {-0.32f, 1.2f, 0}, {0.1f, 0.5f, 0.1f}, true},
        {PrimitiveType::Cube, "DebrisArmR", {0.32f, 1.2f, 0}, {0.1f, 0.5f, 0.1f}, true},
        {PrimitiveType::Cube, "DebrisLegL", {-0.12f, 0.45f, 0}, {0.13f, 0.8f, 0.13f}, false},
        {PrimitiveType::Cube, "DebrisLegR", {0.12f, 0.45f, 0}, {0.13f, 0.8f, 0.13f}, false},
    };
    for (const Piece& piece : pieces) {
        GameObject& part =
            CreatePrimitive(piece.shape, piece.name, &root.transform(), piece.trimmed ? trim : body);
        // Switched off before the collider and rigidbody are added, so the pieces take no part in
        // the physics while the bot is whole.
        part.SetActive(false);
        // On the prop layer the pieces pass through bot bodies, which ignore that layer, but can
        // still strike bot bones.
        part.SetLayer(kPropLayer);
        part.transform().SetLocalPosition(piece.at * s);
        part.transform().SetLocalScale(piece.size * s);
        if (piece.shape == PrimitiveType::Sphere) {
            part.AddComponent<SphereCollider>();
        } else {
            part.AddComponent<BoxCollider>();
        }
        auto& rb = part.AddComponent<Rigidbody>();
        rb.SetMass(4);
        auto& trey = part.AddComponent<BotTreyPart>();
        trey._parent = Ref<Transform>(&root.transform());
        trey.Rb = Ref<Rigidbody>(&rb);
        exploder._treys.emplace_back(&trey);
    }
}

// Fills an empty root with all that the bot kinds have in common. The clips holder belongs to one
// template and may still be empty; the first build fills it.
void BuildBot(GameObject& root, const BotLook& look,
              const std::shared_ptr<std::optional<HumanoidClips>>& clips) {
    SetUpBotLayers();
    root.SetLayer(kBotLayer);

    auto& body = root.AddComponent<Rigidbody>();
    body.SetMass(kBodyMass);
    // Locking X and Z keeps the body upright on its hover, while Y stays free for turning.
    body.SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    body.SetInterpolation(true);
    auto& capsule = root.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(look.height - 0.4f);
    // The capsule starts 0.3 m above the root and ends 0.1 m below the top of the head: for a 1.8
    // m bot it is 1.4 m tall, centred at 1 m, and spans 0.3 to 1.7 m. The gap beneath leaves room
    // for the hover.
    capsule.SetCenter(Vector3(0, 0.3f + (look.height - 0.4f) / 2, 0));

    auto& agent = root.AddComponent<NavAgent>();
    agent.speed = BotBehaviour::_walkSpeed;
    agent.angularSpeed = 360;
    auto& movement = root.AddComponent<BotMovement>();
    movement._mainBody = Ref<Rigidbody>(&body);
    root.AddComponent<BotRotation>();

    auto& health = root.AddComponent<BotHealth>();
    health.HP = kBotHP;
    health.Center = Ref<Transform>(&root.transform());

    GameObject& skin = GameObject::Create("Skin", &root.transform());
    HumanoidOptions options;
    options.height = look.height;
    options.material = Material::Create(ShaderKind::Lit, look.body);
    // The bones get their own layer, apart from the root's, because the collision rules treat the
    // body and the bones differently.
    options.ragdollLayer = kBotBoneLayer;
    options.mass = kBodyMass;
    Humanoid humanoid = BuildHumanoid(skin, options);

    auto& ragdoll = root.AddComponent<BotRagdollController>();
    ragdoll.Health = Ref<Korvane::Health>(&health);
    ragdoll._hips = Ref<Rigidbody>(humanoid.body(B::Hips));
    // Here the main body is the ragdoll's hips, unlike in the movement and the brain, which are
    // given the root's rigidbody.
    ragdoll._mainBody = Ref<Rigidbody>(humanoid.body(B::Hips));
    ragdoll._root = Ref<Transform>(humanoid.root);
    // Each physical bone gets a part that is listed with the controller; its default layer must
    // match the ragdoll layer given in the options above.
    for (const HumanoidRagdollBone& bone : humanoid.ragdoll) {
        auto& part = bone.body->gameObject().AddComponent<BotRagdollPart>();
        part._rigidbody = Ref<Rigidbody>(bone.body);
        part._collider = Ref<Collider>(bone.collider);
        part._defaultLayer = kBotBoneLayer;
        ragdoll._ragdollParts.emplace_back(&part);
    }

    auto& exploder = root.AddComponent<BotExploder>();
    BuildDebris(root, look, exploder);

    // Clips are made for a given height, so the holder may only be shared by bots of the same
    // look. Later builds skip this and reuse the stored set.
    if (!clips->has_value()) *clips = MakeHumanoidClips(look.height);
    const HumanoidClips& c = **clips;
    auto& brain = root.AddComponent<BotBehaviour>();
    brain._animator = Ref<Animator>(humanoid.animator);
    brain._animationMixer = Ref<AnimationPlayer>(humanoid.player);
    brain._onGroundMixer = c.onGround;
    brain._standUp = c.getUpProneTransition;
    brain._jump = c.jumpStartTransition;
    brain._fall = ClipTransition(c.fall, 0.2f);
    brain._rigidbody = Ref<Rigidbody>(&body);
    brain._armatureCenter = Ref<Transform>(humanoid.root);
    brain._hips = Ref<Transform>(humanoid.bone(B::Hips));
    // Bot layers are left out of this mask, so a bot does not take itself or another bot for
    // ground.
    brain._groundLayers = BotGroundLayers();
    brain._hoverHeight = kHoverHeight;
    brain._hoverSpring = kHoverSpring;
    brain._hoverDamper = kHoverDamper;
    brain._onDestroyPlayer = Ref<FeedbackPlayer>(
        &GameObject::Create("DestroyFeedback", &root.transform()).AddComponent<FeedbackPlayer>());
}

// The name is passed apart from the look because one look can serve several templates: the grey
// one is registered both as a plain and as a buildable bot.
void RegisterBot(const BotLook& look, const char* name, bool buildable) {
    auto clips = std::make_shared<std::optional<HumanoidClips>>();
    // The look is captured by value and the clips by shared pointer, so both outlive this call and
    // copies of the builder still use one clip set.
    Template::Register(name, [look, clips, buildable](GameObject& root) {
        BuildBot(root, look, clips);
        if (buildable) root.AddComponent<Korvane::Building::BotAsBuilding>();
    });
}

// Creates one child per position, in array order, and returns references to them; a count of zero
// gives an empty list.
std::vector<Ref<Transform>> Points(Transform& parent, const char* prefix, const Vector3* at, size_t count) {
    std::vector<Ref<Transform>> points;
    for (size_t i = 0; i < count; ++i) {
        GameObject& point = GameObject::Create(prefix + std::to_string(i), &parent);
        // Set in world space after parenting, so the positions hold wherever the parent stands.
        point.transform().SetPosition(at[i]);
        points.emplace_back(&point.transform());
    }
    return points;
}

} // namespace

// Takes the general ground mask and clears the two bot bits, leaving the other layers as they are.
// Both the navigation mesh and the bots' own ground checks use it.
LayerMask BotGroundLayers() {
    return LayerMask(GroundLayers().value &
                     ~(LayerMask::Layer(kBotLayer).value | LayerMask::Layer(kBotBoneLayer).value));
}

void RegisterBots() {
    SetUpBotLayers();
    RegisterBot(kGrey, kBotGrey, false);
    RegisterBot(kTeal, kBotTeal, false);
    RegisterBot(kGrey, kBuildableBot, true);
    // The bullet trail is registered ahead of the armed bot, since ArmBot looks it up by name
    // while building.
    RegisterArmedBotParts();
    auto armedClips = std::make_shared<std::optional<HumanoidClips>>();
    // Registered by hand instead of through RegisterBot, as the guns must go on after the common
    // parts are in place.
    Template::Register(kBotArmed, [armedClips](GameObject& root) {
        BuildBot(root, kArmed, armedClips);
        ArmBot(root);
    });
}

void BuildBots() {
    SetUpBotLayers();
    GameObject& crowd = GameObject::Create("Bots");
    // The crowd stays inactive while its parts are added and filled in, so no component wakes with
    // missing templates, points or limits.
    crowd.SetActive(false);
    Transform& t = crowd.transform();

    crowd.AddComponent<LevelNavigation>();
    GameObject& attention = GameObject::Create("AttentionPoints", &t);
    attention.AddComponent<AttentionPoints>().Points =
        Points(attention.transform(), "AttentionPoint", BotLayout::kAttentionPoints.data(),
               BotLayout::kAttentionPoints.size());
    GameObject& spawns = GameObject::Create("BotSpawnPoints", &t);
    auto spawnPoints = Points(spawns.transform(), "BotSpawnPoint", BotLayout::kSpawnPoints.data(),
                              BotLayout::kSpawnPoints.size());

    auto& limiter = crowd.AddComponent<BotLimiter>();
    limiter._maxBotsCount = BotLayout::kMaxBots;

    auto& spawner = crowd.AddComponent<BotAutospawner>();
    spawner._minimumBots = BotLayout::kMinimumBots;
    spawner.BotTemplates = {Template::Find(kBotGrey), Template::Find(kBotTeal), Template::Find(kBotArmed)};
    // The autospawner and the population controller each get a copy of the list, but both copies
    // refer to the same point objects.
    spawner._spawnPoints = spawnPoints;

    auto& population = crowd.AddComponent<PopulationController>();
    // The population controller draws only on the buildable bot, while the autospawner picks from
    // the grey, teal and armed ones.
    population._spawnable = {Template::Find(kBuildableBot)};
    population._spawnPoints = spawnPoints;
    population._targetPopulation = BotLayout::kTargetPopulation;

    // Wakes everything at once, by which time the navigation limits, spawn points and bot cap are
    // all assigned. Anything added to the crowd should be set up above this line.
    crowd.SetActive(true);
}

} // namespace content
