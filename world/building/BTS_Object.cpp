/*
 * Turns an instance into a build preview, moves it each frame and places copies of its template.
 * PreviewPiece stores the template and the aim, switches physics off and starts an async loop that
 * writes the latest nearest pair into _nearestMagnets. FollowAim reads that field each frame, so
 * between answers the piece goes by the last pair known. Build copies the stored template at the
 * preview's current pose and returns null until one is stored. Bots take a separate path without
 * the magnet loop.
 */
#include "world/building/BTS_Object.h"

#include "actors/bots/Bot.h"
#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "world/building/BTS_Aim.h"
#include "world/building/BTS_Controller.h"
#include "world/building/BTS_LocalMagnets.h"
#include "world/building/BTS_MagnetsList.h"

using namespace engine;

namespace Korvane::Building {

namespace {

constexpr int kPlacedFreezeMs = 500;

// A placed copy with a dynamic body is held still briefly, so it does not fall through or
// kick away the piece it was placed against before its contacts settle.
Task<> ReleaseAfterFreeze(Ref<Rigidbody> body) {
    co_await Delay(kPlacedFreezeMs, DelayType::Scaled);
    // The body may have been destroyed during the delay, so the reference is resolved only now.
    if (Rigidbody* rb = body.get()) rb->SetKinematic(false);
}

// The nearest-magnet loop of one preview. It is bound to the preview, so an answer that
// arrives after the preview went is never written.
Task<> NearestMagnetLoop(BTS_Object& piece, BTS_LocalMagnets& magnets, MagnetPair& result) {
    Ref<BTS_LocalMagnets> set(&magnets);
    while (piece.isActiveAndEnabled() && set) {
        set->Project();
        MagnetPair answer = co_await BTS_MagnetsList::GetNearestMagnetS(set->MagnetsPositions);
        result = answer;
        // Keeps the loop to one search a frame, even when an answer comes back without a wait.
        co_await NextFrame{};
    }
}

} // namespace

void BTS_Object::CacheTransform() {
    _t = Ref<Transform>(&transform());
}

void BTS_Object::UsePreviewLook() {
    if (!_previewMaterial) return;
    for (const Ref<Renderer>& renderer : _renderers) {
        Renderer* r = renderer.get();
        if (!r) continue;
        // Keeps the renderer's slot count; one with no slots still gets a single preview material.
        std::vector<MaterialPtr> slots(std::max<size_t>(1, r->sharedMaterials().size()), _previewMaterial);
        r->SetSharedMaterials(std::move(slots));
    }
}

void BTS_Object::PreviewPiece(BTS_Aim* aim, const Template* buildable) {
    SetEnabled(true);
    if (Rigidbody* rb = _rb.get()) rb->SetKinematic(true);
    // With these colliders off, the preview cannot push bodies aside as it is moved through them.
    for (const Ref<Collider>& collider : _colliders)
        if (Collider* c = collider.get()) c->SetEnabled(false);
    _selfTemplate = buildable;
    _aim = Ref<BTS_Aim>(aim);
    UsePreviewLook();
    if (BTS_LocalMagnets* magnets = _localMagnets.get()) {
        magnets->BuildingAnchorOffset = _buildingAnchorOffset;
        magnets->SetEnabled(true);
        StartNearestMagnetLoop();
    }
}

void BTS_Object::StartNearestMagnetLoop() {
    if (BTS_LocalMagnets* magnets = _localMagnets.get())
        NearestMagnetLoop(*this, *magnets, _nearestMagnets).Forget(this);
}

void BTS_Object::FollowAim() {
    if (!_aim) return;
    Transform& t = transform();
    const Quaternion rotation = t.rotation();
    BTS_LocalMagnets* magnets = _localMagnets.get();
    // The distance is in thousandths, so 5000 still snaps, 5001 does not, and the INT_MAX of no
    // pair never does. Without rotation, a registered magnet at x = 10 and a local position of x =
    // 2 put the origin at x = 8.
    if (BTS_Controller::IsMagnetEnabled && magnets && _nearestMagnets.distance <= _magnetDistance) {
        // The piece's magnet goes exactly onto the registered one; snapping never turns it.
        t.SetPosition(_nearestMagnets.position - rotation * magnets->MagnetLocalPos(_nearestMagnets.index));
    } else {
        t.SetPosition(BTS_Aim::Pos() + rotation * _buildingAnchorOffset);
    }
}

Transform* BTS_Object::Build() {
    if (!_selfTemplate || !_selfTemplate->valid()) return nullptr;
    Transform& t = transform();
    // Copied from the template, not from this preview, so the preview material and the disabled
    // colliders do not carry over.
    GameObject& copy = World::Current().Instantiate(*_selfTemplate, t.position(), t.rotation());
    BTS_Object* placed = copy.GetComponent<BTS_Object>();
    if (!placed) return &copy.transform();
    placed->Data = Data;
    BTS_LocalMagnets* magnets = placed->_localMagnets.get();
    // A piece with static magnets returns here, so its body never goes through the freeze below.
    if (magnets && magnets->IsStatic) {
        magnets->Registrate();
        return &copy.transform();
    }
    if (Rigidbody* rb = placed->_rb.get()) {
        rb->SetKinematic(true);
        ReleaseAfterFreeze(Ref<Rigidbody>(rb)).Forget(rb);
    }
    return &copy.transform();
}

void BTS_Object::Destroy() {
    Object::Destroy(gameObject());
}

void BotAsBuilding::PreviewBot(BTS_Aim* aim, const Template* buildable) {
    _selfTemplate = buildable;
    _aim = Ref<BTS_Aim>(aim);
    if (Bots::Bot* bot = _botBehaviour.get()) {
        bot->Deactivate();
        bot->SetToPreview();
        bot->KillRagdoll();
    }
    // Gathered from the hierarchy, not from the wired _colliders list that PreviewPiece uses.
    std::vector<Collider*> colliders;
    gameObject().GetComponentsInChildren(colliders, true);
    for (Collider* collider : colliders)
        collider->SetEnabled(false);
    if (Rigidbody* rb = _rb.get()) rb->SetKinematic(true);
    UsePreviewLook();
}

} // namespace Korvane::Building
