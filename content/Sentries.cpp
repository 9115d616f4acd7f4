/*
 * Builds a marked square watched by two gun posts and wires a trigger volume to them. A character
 * entering the volume starts a routine that keeps handing the current player to both guns; leaving
 * stops the routine and clears the missile gun's target. Each gun, and then the volume, is
 * assembled on an inactive object and switched on when its fields are filled. The volume comes
 * last because its yard component refers to both guns.
 */
#include "content/Sentries.h"

#include "character/player/CurrentPlayerInstance.h"
#include "content/Launchers.h"
#include "content/Layers.h"
#include "engine/async/Behaviour.h"
#include "engine/async/Waits.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/ik/AimIK.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "foundation/objects/LerpFollower.h"
#include "health/LaserBeamVisual.h"
#include "weapons/AIAimGuns.h"
#include "world/triggers/AbstractCharacterTrigger.h"

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

using L = SentriesLayout;

// The yard's scene events: while the player is inside, both sentries get it as their target,
// the hitscan one again every kRetargetSeconds; leaving lowers the missile sentry.
class SentryYard : public Behaviour {
public:
    Ref<AIAimHitscanGun> hitscan;
    Ref<AIAimProjectileGun> missiles;

    // A repeated enter event returns early, so there is one Watch routine at a time. _inside is
    // set before the routine starts because Watch loops only while it is true.
    void Enter() {
        if (_inside) return;
        _inside = true;
        _watch = StartRoutine(Watch());
    }
    // The hitscan gun needs no clearing: it takes one shot per target handed over, and stopping
    // Watch ends the supply. With no routine running the handle is empty and StopRoutine is
    // skipped.
    void Exit() {
        _inside = false;
        if (_watch) StopRoutine(_watch);
        _watch = {};
        if (AIAimProjectileGun* gun = missiles.get()) gun->ClearTargetStart();
    }

private:
    // Hands the target over at once and then after each wait: a stay of 4 seconds gives it at 0,
    // 1.5 and 3. The player is looked up afresh every round, so a missing one costs that round
    // only and a replaced one is picked up.
    Routine Watch() {
        while (_inside) {
            Transform* player = CurrentPlayerInstance::T();
            if (player) {
                if (AIAimHitscanGun* gun = hitscan.get()) gun->SetTarget(player);
                if (AIAimProjectileGun* gun = missiles.get()) gun->SetTarget(player);
            }
            co_await Seconds{L::kRetargetSeconds};
        }
    }
    bool _inside = false;
    RoutineHandle _watch;
};

// A post with a turning head; returns the head's muzzle.
Transform& Post(Transform& root, const Vector3& at, const MaterialPtr& steel, const MaterialPtr& glow,
                GameObject*& head) {
    GameObject& post = CreatePrimitive(PrimitiveType::Cube, "SentryPost", &root, steel);
    // A cube is placed by its centre, so half the height lifts its base to `at`: 2.2 high, centre
    // at 1.1. The head then sits at 2.5, just above the top.
    post.transform().SetPosition(at + Vector3(0, L::kPostHeight / 2, 0));
    post.transform().SetLocalScale(Vector3(0.4f, L::kPostHeight, 0.4f));
    post.AddComponent<BoxCollider>();
    post.SetStatic(true);
    head = &GameObject::Create("SentryHead", &root);
    head->transform().SetPosition(at + Vector3(0, L::kPostHeight + 0.3f, 0));
    // The yard and the posts share the same y, so the head starts out level; from the hitscan post
    // the direction is (4, 0, -5).
    head->transform().SetRotation(Quaternion::LookRotation(L::kYard - at));
    GameObject& barrel = CreatePrimitive(PrimitiveType::Cube, "Barrel", &head->transform(), glow);
    barrel.transform().SetLocalPosition(Vector3(0, 0, 0.3f));
    barrel.transform().SetLocalScale(Vector3(0.25f, 0.25f, 0.8f));
    Transform& muzzle = GameObject::Create("Muzzle", &head->transform()).transform();
    // The barrel runs from -0.1 to 0.7 along the head's z, which puts the muzzle 0.1 in front of
    // its tip.
    muzzle.SetLocalPosition(Vector3(0, 0, 0.8f));
    return muzzle;
}

// The chain holds the head alone, so aiming turns it and leaves the post still. At weight 0 the
// head keeps the rotation Post gave it until the weight is raised.
AimIK& Aim(GameObject& head, Transform& muzzle) {
    auto& solver = head.AddComponent<AimIK>();
    solver.SetChain({&head.transform()});
    solver.SetAimTransform(&muzzle);
    solver.weight = 0;
    return solver;
}

} // namespace

void BuildSentries() {
    // With the level's other mechanisms, whose volumes and posts have their own tests.
    GameObject* mechanisms = GameObject::Find("LevelMechanisms");
    Transform& root =
        GameObject::Create("SentryYard", mechanisms ? &mechanisms->transform() : nullptr).transform();
    MaterialPtr steel = Material::Create(ShaderKind::Lit, Color(0.3f, 0.32f, 0.36f, 1));
    MaterialPtr red = Material::Create(ShaderKind::Unlit, Color(1, 0.25f, 0.2f, 1));
    MaterialPtr floor = Material::Create(ShaderKind::Unlit, Color(0.8f, 0.2f, 0.15f, 0.8f));

    GameObject& mark = CreatePrimitive(PrimitiveType::Cube, "SentryYardMark", &root, floor);
    // Raised by half its 0.02 thickness, so the mark lies on the ground instead of sinking into
    // it.
    mark.transform().SetPosition(L::kYard + Vector3(0, 0.01f, 0));
    mark.transform().SetLocalScale(Vector3(L::kYardSize.x, 0.02f, L::kYardSize.z));
    mark.SetStatic(true);

    GameObject* hitscanHead = nullptr;
    Transform& hitscanMuzzle = Post(root, L::kHitscanPost, steel, red, hitscanHead);
    // Stays inactive until the aim solver, follower and laser below are all assigned.
    hitscanHead->SetActive(false);
    auto& hitscan = hitscanHead->AddComponent<AIAimHitscanGun>();
    hitscan.AimTransform = Ref<Transform>(&hitscanMuzzle);
    // A hit on the capsule finds no health: the ray looks for the player's bones.
    hitscan._layerMask = LayerMask::Of({kBoneLayer});
    hitscan._damage = L::kHitscanDamage;
    hitscan._shotDelay = 1;
    hitscan._aimIK = Ref<AimIK>(&Aim(*hitscanHead, hitscanMuzzle));
    // The aim point hangs under the yard's root and not under the head, so turning the head does
    // not drag it along.
    GameObject& follow = GameObject::Create("SentryAimPoint", &root);
    hitscan._targetFollower = Ref<::LerpFollower>(&follow.AddComponent<::LerpFollower>());
    // The laser flash: a red line from the muzzle to what the shot met.
    GameObject& laserObject = GameObject::Create("SentryLaser", &root);
    // Unlike the heads and the volume, the laser object is not switched on again here; the gun
    // gets it through _laser.
    laserObject.SetActive(false);
    auto& line = laserObject.AddComponent<LineRenderer>();
    line.SetPositionCount(2);
    line.SetStartWidth(0.06f);
    line.SetEndWidth(0.03f);
    line.SetStartColor(Color(1, 0.2f, 0.15f, 1));
    line.SetEndColor(Color(1, 0.5f, 0.3f, 1));
    auto& laser = laserObject.AddComponent<LaserBeamVisual>();
    laser.Laser = Ref<LineRenderer>(&line);
    // Long enough for the whole yard: its farthest corner is about 12 units from the hitscan post.
    laser.MaxLength = 40;
    // Everything except the player's capsule and trigger volumes, so the beam can pass the yard's
    // own volume and still meet the player's bones.
    laser.layerMask = ~LayerMask::Of({kPlayerLayer, kTriggerLayer}).value;
    hitscan._laser = Ref<LaserBeamVisual>(&laser);
    hitscanHead->SetActive(true);

    GameObject* missileHead = nullptr;
    Transform& missileMuzzle = Post(root, L::kMissilePost, steel, red, missileHead);
    missileHead->SetActive(false);
    auto& missiles = missileHead->AddComponent<AIAimProjectileGun>();
    missiles.AimTransform = Ref<Transform>(&missileMuzzle);
    // Looked up once, here, so the javelin template has to be registered before the sentries are
    // built.
    missiles._projectile = Template::Find(kJavelinTemplate);
    missiles._projectileSpeed = 14;
    missiles._shotDelay = 3;
    missiles._aimIK = Ref<AimIK>(&Aim(*missileHead, missileMuzzle));
    missileHead->SetActive(true);

    GameObject& volume = GameObject::Create("SentryYardVolume", &root);
    volume.SetActive(false);
    volume.SetLayer(kTriggerLayer);
    // Centred at half its height, the box covers y 0 to 3, x -26 to -18 and z 26 to 34; the posts
    // at z 35 stand just outside.
    volume.transform().SetPosition(L::kYard + Vector3(0, L::kYardSize.y / 2, 0));
    auto& box = volume.AddComponent<BoxCollider>();
    box.SetSize(L::kYardSize);
    box.SetTrigger(true);
    auto& yard = volume.AddComponent<SentryYard>();
    yard.hitscan = Ref<AIAimHitscanGun>(&hitscan);
    yard.missiles = Ref<AIAimProjectileGun>(&missiles);
    auto& events = volume.AddComponent<CharaterTriggerEvent>();
    events._onlyCharacter = true;
    events._onTriggerEnter.AddListener(&yard, [&yard] { yard.Enter(); });
    events._onTriggerExit.AddListener(&yard, [&yard] { yard.Exit(); });
    // Switched on only now, so that an enter event finds both guns and both listeners in place.
    volume.SetActive(true);
}

} // namespace content
